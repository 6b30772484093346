/*
 * Finds the program's own folder, looks up and creates paths, and guards against a second station.
 * LocateFile builds on GetAppFolder and FolderContains, and IsAlreadyRunning on
 * CheckSingleInstance. An unknown application folder travels as an empty string, which must be
 * tested before anything is appended or searched, because FolderContains takes empty to mean the
 * root. The folder override is shared state, read and written under a mutex.
 */
#include "AppUtil.h"

#include "Diagnostics.h"

#include "NamedLock.h"
#include "PathText.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex g_overrideMutex;
std::string g_strAppFolderOverride;

// Any kind of entry counts, not just folders. stat follows links, so a dangling link counts as
// missing.
bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

} // namespace

std::string CAppUtil::GetAppFolder() {
    {
        // The inner block releases the lock before the link is read.
        std::lock_guard<std::mutex> lock(g_overrideMutex);
        if (!g_strAppFolderOverride.empty())
            return g_strAppFolderOverride;
    }
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer));
    // readlink cuts a long path silently and adds no terminator, so a completely filled buffer may
    // hold only part of the path and is refused.
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof(buffer) || buffer[0] != '/') {
        Report("cannot tell the program's own folder (/proc/self/exe: %s); "
               "its files are not looked for in the current folder instead\n",
               n < 0 ? std::strerror(errno) : "no usable path");
        return {};
    }
    std::string exe(buffer, static_cast<std::size_t>(n));
    // The + 1 keeps the slash: "/opt/app/run" gives "/opt/app/".
    return exe.substr(0, exe.rfind('/') + 1);
}

void CAppUtil::OverrideAppFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(g_overrideMutex);
    // Empty is stored as it is, since GetAppFolder takes an empty override to mean none.
    g_strAppFolderOverride = folder.empty() ? std::string() : WithSlash(folder);
}

void CAppUtil::CreateFolderPath(const std::string& path) {
    if (path.empty() || path[0] != '/') {
        Report("will not create \"%s\": not a full path\n", path.c_str());
        return;
    }
    std::string prefix;
    for (char c : path) {
        // Each slash closes one level. For "/a/b" the first slash meets an empty prefix, the
        // second creates "/a", and the step after the loop creates "/a/b".
        if (c == '/' && !prefix.empty() && !Exists(prefix))
            mkdir(prefix.c_str(), 0755);
        prefix += c;
    }
    if (!prefix.empty() && !Exists(prefix))
        mkdir(prefix.c_str(), 0755);
}

bool CAppUtil::FolderContains(const std::string& folder, const std::string& name) {
    if (name.empty())
        return false;
    DIR* dir = opendir(WithSlash(folder).c_str());
    if (!dir)
        return false;
    bool found = false;
    while (dirent* entry = readdir(dir)) {
        // Comparing the listed names keeps the match exact in case even on a file system that
        // ignores case, where stat would accept another spelling.
        if (name == entry->d_name) {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

std::string CAppUtil::LocateFile(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty())
        return {};
    const std::string appFolder = GetAppFolder();
    const bool absolute = path[0] == '/';
    // The folder part: none means the root folder; a relative one lies below the app folder.
    std::string folder;
    if (slash == std::string::npos)
        folder = "/";
    else if (absolute)
        folder = path.substr(0, slash + 1);
    else if (!appFolder.empty())
        folder = appFolder + path.substr(0, slash + 1);
    // The folder is still empty for a relative path when the application folder is unknown;
    // searching it would look in the root.
    if (!folder.empty() && FolderContains(folder, name))
        return folder + name;
    // From here on only the bare name counts: "Data/x.ini" is looked for as "x.ini" directly in
    // each folder.
    if (!appFolder.empty() && FolderContains(appFolder, name))
        return appFolder + name;
    for (const char* systemFolder : kSystemDataFolders) {
        if (FolderContains(systemFolder, name))
            return std::string(systemFolder) + name;
    }
    if (absolute)
        return path;
    return appFolder.empty() ? std::string() : appFolder + path;
}

CAppUtil::SingleInstance CAppUtil::CheckSingleInstance() {
    // Held until the process ends; the kernel releases the flock then.
    static CNamedLock s_lock(kStationLockName);
    switch (s_lock.TryAcquire()) {
    case CNamedLock::Result::Acquired:
        return SingleInstance::Alone;
    case CNamedLock::Result::HeldElsewhere:
        return SingleInstance::AlreadyRunning;
    case CNamedLock::Result::Unavailable:
        break;
    }
    return SingleInstance::Unchecked;
}

bool CAppUtil::IsAlreadyRunning() {
    const SingleInstance state = CheckSingleInstance();
    // Both other states return true below; only this one is reported here, which tells the two
    // causes apart.
    if (state == SingleInstance::Unchecked)
        Report("the single-instance lock cannot be taken (see above), so "
               "another station may be running; not starting\n");
    return state != SingleInstance::Alone;
}
