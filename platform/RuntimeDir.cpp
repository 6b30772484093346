/*
 * Finds a folder that belongs to the effective user and has mode 0700, trying the environment's
 * choice first and a folder below the home folder second. The checks pass their result as text: an
 * empty string means passed, anything else is the reason that ends up in ReportOnce. On the
 * fallback path each level is checked before the next one is made inside it. No result is kept, so
 * every call looks at the file system again.
 */
#include "RuntimeDir.h"

#include "Diagnostics.h"

#include "PathText.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pwd.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The first part must stay the ".cache" that FallbackFolder makes and checks on its own, since
// mkdir creates one level at a time.
constexpr const char* kFallbackBelowHome = ".cache/torvane-runtime";

// Each distinct complaint once per process: finders ask for the folder often.
void ReportOnce(const std::string& text) {
    static std::mutex s_mutex;
    static std::set<std::string> s_reported;
    std::lock_guard<std::mutex> lock(s_mutex);
    // The whole text is the key, so the same folder failing for a new reason is reported again.
    if (s_reported.insert(text).second)
        Report("%s\n", text.c_str());
}

std::string Octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof(text), "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// Why `path` cannot be our runtime folder, or "" when it can.
std::string PrivateFolderProblem(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return std::strerror(errno);
    if (!S_ISDIR(st.st_mode))
        return S_ISLNK(st.st_mode) ? "a link, not a folder" : "not a folder";
    if (st.st_uid != geteuid())
        return "owned by user " + std::to_string(st.st_uid);
    // The mask includes the set-id and sticky bits, so 01700 is refused just as 0750 is.
    if ((st.st_mode & 07777) != 0700)
        return "mode " + Octal(st.st_mode) + ", not 0700";
    return {};
}

// Why a folder on the way to the fallback could be changed by somebody else, or "".
std::string TrustedParentProblem(const std::string& path) {
    struct stat st {};
    // stat follows links, so a home folder that is a link is judged by its target.
    if (stat(path.c_str(), &st) != 0)
        return std::strerror(errno);
    if (!S_ISDIR(st.st_mode))
        return "not a folder";
    if (st.st_uid != geteuid() && st.st_uid != 0)
        return "owned by user " + std::to_string(st.st_uid);
    // 022 covers writing by group and others: 0755 passes, 0775 does not.
    if ((st.st_mode & 022) != 0)
        return "mode " + Octal(st.st_mode) + ", writable by others";
    return {};
}

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return home;
    // The entry's strings live in this buffer, so pw_dir has to be copied into the returned string
    // before the buffer goes.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir == '/')
        return found->pw_dir;
    return {};
}

// Makes `path` with mode 0700 unless it exists; a folder we make gets exactly that mode.
void MakePrivateFolder(const std::string& path) {
    // A failure is not reported here, whether the folder exists or cannot be made; the check the
    // caller runs next decides. An existing folder keeps its mode.
    if (mkdir(path.c_str(), 0700) == 0)
        chmod(path.c_str(), 0700); // whatever the umask took away
}

std::optional<std::string> FallbackFolder() {
    const std::string home = HomeFolder();
    if (home.empty()) {
        ReportOnce("no private runtime folder: no home folder is known");
        return std::nullopt;
    }
    const std::string cache = WithSlash(home) + ".cache";
    const std::string folder = WithSlash(home) + kFallbackBelowHome;
    std::string problem = TrustedParentProblem(home);
    if (problem.empty()) {
        MakePrivateFolder(cache);
        problem = TrustedParentProblem(cache);
        if (!problem.empty())
            problem = cache + ": " + problem;
    } else {
        problem = home + ": " + problem;
    }
    if (problem.empty()) {
        MakePrivateFolder(folder);
        problem = PrivateFolderProblem(folder);
        if (!problem.empty())
            problem = folder + ": " + problem;
    }
    if (!problem.empty()) {
        ReportOnce("no private runtime folder (" + problem + ")");
        return std::nullopt;
    }
    return WithSlash(folder);
}

} // namespace

std::optional<std::string> GetRuntimeFolder() {
    // Unset and empty both go to the fallback without a report.
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) {
        std::string problem = *xdg == '/' ? PrivateFolderProblem(xdg) : "not a full path";
        if (problem.empty())
            return WithSlash(xdg);
        ReportOnce("XDG_RUNTIME_DIR=" + std::string(xdg) + " is not used (" + problem + ")");
    }
    return FallbackFolder();
}
