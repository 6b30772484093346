#pragma once
// The user's private runtime folder: $XDG_RUNTIME_DIR when set and usable, else
// /tmp/runtime-<uid> created with mode 0700 and checked to belong to us.
#include <optional>
#include <string>

// The folder, ending in "/", or nothing when no private folder can be had.
std::optional<std::string> GetRuntimeFolder();
