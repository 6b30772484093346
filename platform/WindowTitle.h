#pragma once
// Windows addressed by their title: each such window listens on a local socket
// <runtime folder>/windows/<title>/<name> (see CWindowEndpoint). These functions are the
// caller's side: plain blocking POSIX calls, usable from any thread and without an event loop.
// Never send to an endpoint served by the calling thread's own event loop: nobody could
// answer, and the send would only end at its time-out.
#include "WindowMessage.h"

#include <optional>
#include <string>
#include <vector>

// A title can name a folder: not empty, no "/" or NUL, not "." or "..", at most 200 bytes.
bool IsValidWindowTitle(const std::string& title);

// The folder of the title's endpoints, ending in "/". With `create` the missing levels are
// made with mode 0700. Nothing for an invalid title, without a private runtime folder, or
// when a level exists but is not a folder of ours open to nobody else (reported on stderr).
std::optional<std::string> GetWindowTitleFolder(const std::string& title, bool create);

// Socket paths of the live endpoints of `title`, sorted. A socket whose connect is refused and
// whose process (named by the socket, "<pid>" or "<pid>-<n>") is gone has its file removed on
// the way.
std::vector<std::string> ListWindowEndpoints(const std::string& title);

// Removes the stale sockets (as above) of one endpoint folder.
void RemoveStaleWindowEndpoints(const std::string& folder);

// True if at least one live endpoint of `title` exists.
bool FindWindowByTitle(const std::string& title);

// Delivers the message to one endpoint (a path from ListWindowEndpoints) and waits until the
// receiver has handled it. False if the endpoint cannot be reached, refuses the message,
// goes away or does not answer within `timeoutMs`.
bool SendWindowMessage(const std::string& endpoint, unsigned message, long wParam, long lParam,
                       int timeoutMs);

// Queues the message at one endpoint; true once the receiver has accepted it, which is before
// it is handled. Failures as for SendWindowMessage.
bool PostWindowMessage(const std::string& endpoint, unsigned message, long wParam, long lParam,
                       int timeoutMs = 1000);
