#pragma once
// Why a file cannot be written, found by looking at it and its folder after a write failed (the
// writers report only that it failed): the file system is mounted read-only, the file or its
// folder is not writable for this process, the file system has no room left, or a folder
// stands in the file's place. Any thread.
#include <QString>
#include <QStringList>
#include <string>

// EROFS, EACCES, ENOSPC or EISDIR for what stops writing `path` (a file that may not exist yet); 0
// when none of them is found.
int WriteProblem(const std::string& path);

// `path` and, where one is found, why it cannot be written ("/data/BMP.ini: disk full"), the
// reason as SystemErrorText says it.
QString PathWithWriteProblem(const QString& path);
// Each of `paths` so, one a line.
QString PathsWithWriteProblems(const QStringList& paths);
