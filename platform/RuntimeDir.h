#pragma once
// The user's private runtime folder, home of the named locks and the window-title endpoints.
//
// $XDG_RUNTIME_DIR when it is set, absolute, a real folder (not a link) of ours and exactly
// mode 0700. Otherwise, always the same folder: "$HOME/.cache/torvane-runtime" (home from
// $HOME when absolute, else from the user database), made with mode 0700 if missing. It is
// used only when it is a real folder of ours, exactly 0700, and the home folder and ".cache"
// are ours (or root's) and open to nobody else for writing. Folders in /tmp are never used:
// any user can make them first. The fallback keeps socket paths short for a usual home.
//
// A $XDG_RUNTIME_DIR that is set but not used is reported once on standard error.
#include <optional>
#include <string>

// The folder, ending in "/", or nothing when no safe folder exists; the reason is reported on
// standard error. Callers then refuse whatever needed it.
std::optional<std::string> GetRuntimeFolder();
