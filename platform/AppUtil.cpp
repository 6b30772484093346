#include "AppUtil.h"

#include "NamedLock.h"
#include "PathText.h"

#include <climits>
#include <dirent.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex g_overrideMutex;
std::string g_strAppFolderOverride;

bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

} // namespace

std::string CAppUtil::GetAppFolder() {
    {
        std::lock_guard<std::mutex> lock(g_overrideMutex);
        if (!g_strAppFolderOverride.empty())
            return g_strAppFolderOverride;
    }
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return "./";
    std::string exe(buffer, static_cast<std::size_t>(n));
    return exe.substr(0, exe.rfind('/') + 1);
}

void CAppUtil::OverrideAppFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(g_overrideMutex);
    g_strAppFolderOverride = folder.empty() ? std::string() : WithSlash(folder);
}

void CAppUtil::CreateFolderPath(const std::string& path) {
    std::string prefix;
    for (char c : path) {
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
        if (name == entry->d_name) {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

std::string CAppUtil::LocateFile(const std::string& path) {
    std::size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (FolderContains(folder, name))
        return path;
    std::string appFolder = GetAppFolder();
    if (FolderContains(appFolder, name))
        return appFolder + name;
    for (const char* systemFolder : kSystemDataFolders) {
        if (FolderContains(systemFolder, name))
            return std::string(systemFolder) + name;
    }
    return path;
}

bool CAppUtil::IsAlreadyRunning() {
    // Held until the process ends; the kernel releases the flock then.
    static CNamedLock s_lock(kStationLockName);
    return s_lock.TryAcquire() == CNamedLock::Result::HeldElsewhere;
}
