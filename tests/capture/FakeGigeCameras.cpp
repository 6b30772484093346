/*
 * Runs simulated GigE cameras as child processes on loopback addresses, inside a network namespace
 * that this process enters before main. A static initializer sets up the namespace and keeps its
 * error text; Start refuses to run unless that text is empty. Start then forks the camera program
 * and waits for its control port to appear in the kernel's UDP table. Children are kept by serial
 * until Stop or the destructor ends them.
 */
#include "FakeGigeCameras.h"

#include "../support/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs a program with arguments and waits for it; its exit status, or -1.
int RunAndWait(const std::vector<std::string>& argv) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        std::vector<char*> args;
        for (const std::string& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached only if execvp failed. _exit skips the exit handlers and stdio buffers copied
        // from the parent, and 127 reaches the caller as a failure.
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// Before main: one thread only, so the whole process (and every child) lands in the new
// namespace.
std::string EnterOwnNetwork() {
    if (unshare(CLONE_NEWNET) != 0) {
        return std::string("unshare(CLONE_NEWNET) refused: ") + std::strerror(errno);
    }
    // A new network namespace starts with its loopback interface down, so no address on it works
    // before this.
    if (RunAndWait({"ip", "link", "set", "lo", "up"}) != 0) {
        return "`ip link set lo up` failed";
    }
    if (RunAndWait({"ip", "addr", "add", "127.0.0.2/8", "dev", "lo"}) != 0) {
        return "`ip addr add 127.0.0.2/8 dev lo` failed";
    }
    return std::string();
}

const std::string g_namespaceError = EnterOwnNetwork();

// True when a UDP socket is bound to `address`:3956 (GVCP) in this namespace.
bool ControlPortOpen(const std::string& address) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (std::sscanf(address.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d) != 4) {
        return false;
    }
    char wanted[32];
    std::snprintf(wanted, sizeof(wanted), "%02X%02X%02X%02X:0F74", d, c, b, a);
    std::ifstream table("/proc/net/udp");
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local;
        fields >> slot >> local;
        if (local == wanted) {
            return true;
        }
    }
    return false;
}

} // namespace

const std::string& CFakeGigeCameras::NamespaceError() {
    return g_namespaceError;
}

CFakeGigeCameras::~CFakeGigeCameras() {
    for (const auto& [serial, pid] : m_pids) {
        EndChild(pid);
    }
}

bool CFakeGigeCameras::Start(const std::string& serial, const std::string& address) {
    if (!g_namespaceError.empty() || m_pids.count(serial) != 0) {
        return false;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        execlp("arv-fake-gv-camera-0.8", "arv-fake-gv-camera-0.8", "-i", address.c_str(), "-s",
               serial.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid < 0) {
        return false;
    }
    // Recorded before the wait, so the destructor also ends a child that never opened its port.
    // That serial stays taken until Stop.
    m_pids[serial] = pid;
    m_addresses[serial] = address;
    // The wait also ends when the child dies, so a missing program need not use up the 5 seconds;
    // the last check turns that case into false.
    return WaitFor([&] { return ControlPortOpen(address) || !IsAlive(pid); }, 5000) && IsAlive(pid);
}

bool CFakeGigeCameras::StartBoth() {
    return Start("GV01", "127.0.0.1") && Start("GV02", "127.0.0.2");
}

void CFakeGigeCameras::Stop(const std::string& serial) {
    const auto found = m_pids.find(serial);
    // An unknown serial is ignored. Erasing the entry lets the same serial be started again.
    if (found != m_pids.end()) {
        EndChild(found->second);
        m_pids.erase(found);
    }
}
