#include "Prokill.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace {

std::vector<pid_t> ListProcessIds() {
    std::vector<pid_t> ids;
    DIR* proc = opendir("/proc");
    if (!proc)
        return ids;
    while (dirent* entry = readdir(proc)) {
        const char* name = entry->d_name;
        if (*name == '\0' || !std::all_of(name, name + std::strlen(name), [](char c) {
                return std::isdigit(static_cast<unsigned char>(c));
            }))
            continue;
        ids.push_back(static_cast<pid_t>(std::strtol(name, nullptr, 10)));
    }
    closedir(proc);
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::string BaseName(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The bare file name of the process's executable: from /proc/PID/exe where we may read it,
// else from argv[0]. Empty for zombies and kernel threads.
std::string ExecutableName(pid_t pid) {
    const std::string base = "/proc/" + std::to_string(pid);
    char target[PATH_MAX];
    ssize_t n = readlink((base + "/exe").c_str(), target, sizeof(target) - 1);
    if (n > 0) {
        std::string path(target, static_cast<std::size_t>(n));
        const std::string deleted = " (deleted)"; // the file was replaced while it ran
        if (path.size() > deleted.size() &&
            path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
            path.resize(path.size() - deleted.size());
        return BaseName(path);
    }
    std::ifstream cmdline(base + "/cmdline", std::ios::binary);
    std::string argv0;
    std::getline(cmdline, argv0, '\0');
    return BaseName(argv0);
}

// True if the process runs as `user`: its real and its effective user id both are `user`.
// False when its status cannot be read (it is gone).
bool RunsAs(pid_t pid, uid_t user) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 4, "Uid:") == 0) {
            std::istringstream ids(line.substr(4));
            unsigned long real = 0, effective = 0;
            return static_cast<bool>(ids >> real >> effective) && real == user && effective == user;
        }
    }
    return false;
}

} // namespace

extern "C" unsigned long GetProcessIdFromName(const char* name) {
    if (name == nullptr || *name == '\0' || std::strchr(name, '/') != nullptr)
        return 0;
    const uid_t caller = geteuid();
    const std::vector<pid_t> ids = ListProcessIds();
    // The first process of the list (init) never takes part in the comparison.
    for (std::size_t i = 1; i < ids.size(); ++i) {
        if ((caller == 0 || RunsAs(ids[i], caller)) && ExecutableName(ids[i]) == name)
            return static_cast<unsigned long>(ids[i]);
    }
    return 0;
}

extern "C" int EndProcess(const char* name) {
    unsigned long id = GetProcessIdFromName(name);
    if (id == 0)
        return 0;
    return kill(static_cast<pid_t>(id), SIGKILL) == 0 ? 1 : 0;
}
