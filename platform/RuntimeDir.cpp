#include "RuntimeDir.h"

#include "PathText.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder only we can use: a real directory, ours, not open to group or others.
bool IsPrivateFolder(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 077) == 0;
}

} // namespace

std::optional<std::string> GetRuntimeFolder() {
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg == '/') {
        if (IsPrivateFolder(xdg))
            return WithSlash(xdg);
    }
    std::string fallback = "/tmp/runtime-" + std::to_string(geteuid());
    mkdir(fallback.c_str(), 0700);
    if (IsPrivateFolder(fallback))
        return WithSlash(fallback);
    std::fprintf(stderr, "Torvane: no private runtime folder (%s is not ours or not 0700)\n",
                 fallback.c_str());
    return std::nullopt;
}
