/*
 * Sends diagnostic text to standard error and to a size-bounded log file. Text arrives through
 * WriteDiagnosticLines, either directly or from the stdio stream, whose StreamWrite gathers
 * partial lines first; there it is stamped, the file is rotated if needed and the lines are
 * appended. All of this shares one SLogState behind a mutex that is not recursive, so code holding
 * it must not call Report. Until OpenDiagnosticLog succeeds, and again after CloseDiagnosticLog,
 * text goes to standard error alone.
 */
#include "DiagnosticLog.h"

#include "AppUtil.h"
#include "RuntimeDir.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// The mutex guards every other field. A negative nFd means that no log is open; bStderrIsLog means
// that descriptor 2 refers to the log, so a line must not be written to both.
struct SLogState {
    std::mutex mutex;
    int nFd = -1;
    std::string strPath;
    std::size_t nBytes = 0; // the file's size as far as we know
    SDiagnosticLogLimits limits;
    bool bStderrIsLog = false;
};

SLogState& State() {
    static SLogState* state = new SLogState; // never destroyed: used until the very end
    return *state;
}

// A write may take just part of the text, so the loop goes on from where it stopped; an
// interrupted call is repeated.
bool WriteAll(int fd, const char* text, std::size_t bytes) {
    while (bytes > 0) {
        const ssize_t n = write(fd, text, bytes);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        text += n;
        bytes -= static_cast<std::size_t>(n);
    }
    return true;
}

// Said before the log exists, so straight to standard error.
void Say(const std::string& text) {
    const std::string line = std::string(program_invocation_short_name) + ": " + text + "\n";
    WriteAll(STDERR_FILENO, line.data(), line.size());
}

// Compares device numbers rather than names, since a descriptor does not tell which path it was
// opened by.
bool IsDevNull(int fd) {
    struct stat fdStat {};
    struct stat nullStat {};
    return fstat(fd, &fdStat) == 0 && stat("/dev/null", &nullStat) == 0 &&
           S_ISCHR(fdStat.st_mode) && fdStat.st_rdev == nullStat.st_rdev;
}

std::string ProgramName() {
    std::string name = program_invocation_short_name;
    const std::string suffix = ".exe";
    // "Lensway.exe" becomes "Lensway"; a name that is nothing but ".exe" is kept, so the result is
    // not emptied.
    if (name.size() > suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.resize(name.size() - suffix.size());
    return name;
}

// A folder of ours for the logs (made 0700 when missing), or false.
bool UsableFolder(const std::string& folder) {
    // An existing folder is fine here, but the checks below still apply to it: lstat does not
    // follow a symbolic link, so a link in the folder's place is refused, as is a folder of
    // another user.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    return lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           access(folder.c_str(), W_OK | X_OK) == 0;
}

int OpenFile(const std::string& path) {
    // O_APPEND puts each write at the current end of the file, which matters because other
    // processes and redirected standard error may write to it too.
    return open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
}

// Under the state's mutex: the current file becomes ".1", the older ones move up.
void Rotate(SLogState& state) {
    const std::string& path = state.strPath;
    // Runs from the oldest number down so that no rename lands on a file still needed. With
    // nKeptFiles 3: ".3" is removed, ".2" becomes ".3", ".1" becomes ".2" and the current file
    // becomes ".1". With 0 the loop does nothing and the current file is removed below.
    for (int n = state.limits.nKeptFiles; n >= 1; --n) {
        const std::string to = path + "." + std::to_string(n);
        const std::string from = n == 1 ? path : path + "." + std::to_string(n - 1);
        if (n == state.limits.nKeptFiles)
            unlink(to.c_str());
        rename(from.c_str(), to.c_str());
    }
    if (state.limits.nKeptFiles < 1)
        unlink(path.c_str());
    const int fd = OpenFile(path);
    close(state.nFd);
    state.nFd = fd;
    state.nBytes = 0;
    // Descriptor 2 still refers to the renamed file, so it has to be pointed at the new one or
    // library output would go on into ".1".
    if (fd >= 0 && state.bStderrIsLog)
        dup2(fd, STDERR_FILENO);
}

// "2026-12-16 22:13:01.123 4711 "
std::string LinePrefix() {
    timeval now{};
    gettimeofday(&now, nullptr);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char text[64];
    const std::size_t n = std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &local);
    // Continues at the end of the strftime text; 123456 microseconds give ".123".
    std::snprintf(text + n, sizeof(text) - n, ".%03d %d ", static_cast<int>(now.tv_usec / 1000),
                  static_cast<int>(getpid()));
    return text;
}

// The folder for the log, ending in "/", or empty. Outside the state's lock: finding the
// folders may itself report.
std::string LogFolder() {
    const std::string app = CAppUtil::GetAppFolder();
    if (!app.empty() && UsableFolder(app + "Log"))
        return app + "Log/";
    const std::optional<std::string> runtime = GetRuntimeFolder();
    if (runtime && UsableFolder(*runtime + "log")) {
        Say("the application folder's Log folder cannot be used: the diagnostic log is in " +
            *runtime + "log/");
        return *runtime + "log/";
    }
    Say("no folder for the diagnostic log: messages go to standard error only");
    return std::string();
}

} // namespace

std::optional<std::string> OpenDiagnosticLog(const SDiagnosticLogLimits& limits) {
    SLogState& state = State();
    {
        // The lock is released before LogFolder, because a Report from there would take the same
        // mutex and deadlock. Another thread may open the log in that gap, hence the second test
        // of nFd below.
        std::lock_guard<std::mutex> lock(state.mutex);
        if (state.nFd >= 0)
            return state.strPath;
    }
    const std::string folder = LogFolder();
    if (folder.empty())
        return std::nullopt;
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.nFd >= 0)
        return state.strPath;
    state.limits = limits;
    state.strPath = folder + ProgramName() + ".log";
    state.nFd = OpenFile(state.strPath);
    if (state.nFd < 0) {
        Say("cannot open the diagnostic log " + state.strPath + ": " + std::strerror(errno));
        state.strPath.clear();
        return std::nullopt;
    }
    struct stat st {};
    fchmod(state.nFd, 0600); // a file left by an older run may be open to others
    // Text from earlier runs counts towards the limit, as the file is appended to.
    state.nBytes = fstat(state.nFd, &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
    // Standard error is redirected only when its output would be lost; a terminal or pipe keeps it
    // and gets its own copy of each line.
    if (IsDevNull(STDERR_FILENO) && dup2(state.nFd, STDERR_FILENO) >= 0)
        state.bStderrIsLog = true;
    return state.strPath;
}

void CloseDiagnosticLog() {
    SLogState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.nFd < 0)
        return;
    // Closing nFd alone would leave descriptor 2 holding the log open.
    if (state.bStderrIsLog) {
        const int devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (devnull >= 0) {
            dup2(devnull, STDERR_FILENO);
            close(devnull);
        }
        state.bStderrIsLog = false;
    }
    close(state.nFd);
    state.nFd = -1;
    state.strPath.clear();
}

void WriteDiagnosticLines(const char* text, std::size_t bytes) {
    SLogState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.nFd < 0) {
        WriteAll(STDERR_FILENO, text, bytes);
        return;
    }
    if (!state.bStderrIsLog)
        WriteAll(STDERR_FILENO, text, bytes);
    // Each line with its time, in one write, so lines of other processes do not interleave.
    std::string lines;
    const std::string prefix = LinePrefix();
    for (std::size_t start = 0; start < bytes;) {
        const char* end = static_cast<const char*>(std::memchr(text + start, '\n', bytes - start));
        // One past the line break, or the end of the text when the last line has none; that line
        // gets its break after the loop.
        const std::size_t stop = end ? static_cast<std::size_t>(end - text) + 1 : bytes;
        lines += prefix;
        lines.append(text + start, stop - start);
        start = stop;
    }
    if (lines.empty() || lines.back() != '\n')
        lines += '\n';
    // Writes that went to standard error directly count as well.
    struct stat st {};
    if (fstat(state.nFd, &st) == 0)
        state.nBytes = static_cast<std::size_t>(st.st_size);
    // An empty file is not rotated, so a batch larger than the limit goes whole into a fresh file.
    // With a limit of 1000, 950 bytes present and 80 to add, rotation comes first.
    if (state.nBytes > 0 && state.nBytes + lines.size() > state.limits.nMaxFileBytes)
        Rotate(state);
    if (state.nFd >= 0 && WriteAll(state.nFd, lines.data(), lines.size()))
        state.nBytes += lines.size();
}

namespace {

// The stream's pending partial line; whole lines are written at once.
ssize_t StreamWrite(void*, const char* data, size_t size) {
    static std::mutex s_mutex;
    static std::string s_pending;
    std::lock_guard<std::mutex> lock(s_mutex);
    s_pending.append(data, size);
    // After "ab\ncd" the part "ab\n" is passed on and "cd" waits for the next call. s_mutex stays
    // held meanwhile, so the order of locks is s_mutex, then the state's mutex.
    const std::size_t end = s_pending.rfind('\n');
    if (end != std::string::npos) {
        WriteDiagnosticLines(s_pending.data(), end + 1);
        s_pending.erase(0, end + 1);
    }
    // Claims all bytes even when some are just kept, otherwise stdio would take it for a short
    // write.
    return static_cast<ssize_t>(size);
}

} // namespace

FILE* DiagnosticStream() {
    static FILE* stream = [] {
        cookie_io_functions_t functions{};
        functions.write = StreamWrite;
        FILE* file = fopencookie(nullptr, "w", functions);
        if (file)
            setvbuf(file, nullptr, _IOLBF, 0);
        return file ? file : stderr;
    }();
    return stream;
}
