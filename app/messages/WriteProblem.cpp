#include "WriteProblem.h"

#include "OperatorMessage.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {
// Less room than this is a full disk: a database or settings write needs a few pages.
constexpr unsigned long long kFullBelowBytes = 256 * 1024;

std::string Folder(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}
} // namespace

int WriteProblem(const std::string& path) {
    // The nearest folder that exists says what the file system allows.
    std::string folder = Folder(path);
    while (access(folder.c_str(), F_OK) != 0 && folder != "/" && folder != ".")
        folder = Folder(folder);
    struct statvfs fs {};
    if (statvfs(folder.c_str(), &fs) == 0) {
        if (fs.f_flag & ST_RDONLY)
            return EROFS;
        if (static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize < kFullBelowBytes)
            return ENOSPC;
    }
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return EISDIR; // a folder in the file's place
    if (access(path.c_str(), F_OK) == 0 ? access(path.c_str(), W_OK) != 0
                                        : access(folder.c_str(), W_OK | X_OK) != 0)
        return errno == EROFS ? EROFS : EACCES;
    return 0;
}

QString PathWithWriteProblem(const QString& path) {
    const int problem = WriteProblem(path.toStdString());
    return problem == 0 ? path : path + QStringLiteral(": ") + SystemErrorText(problem);
}

QString PathsWithWriteProblems(const QStringList& paths) {
    QStringList lines;
    for (const QString& path : paths)
        lines << PathWithWriteProblem(path);
    return lines.join(QLatin1Char('\n'));
}
