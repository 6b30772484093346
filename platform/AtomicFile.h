#pragma once
// Whole files read and replaced atomically, one writer at a time per folder.
//
// A write takes a lock on the folder first: a std::mutex for the threads of this process and
// an flock on the file ".torvane-write.lock" in the folder for other processes (made on the
// first write, never removed). Under that lock no other writer is busy in the folder, so any
// temporary file of our naming there was left by a writer that died; it is removed. Temporary
// files of older builds ("<name>.XXXXXX" beside the file being written) are removed once they
// are more than a minute old, as those writers did not take the lock.
//
// Paths must be absolute: files are found from the application folder, never from the
// current one. Relative paths are refused (reported on standard error).
#include <functional>
#include <string>

// The lock file each writing folder gets.
inline constexpr const char* kFolderWriteLockName = ".torvane-write.lock";

enum class FileReadResult { Read, Missing, Failed };

// Reads a whole regular file into `content`. Missing: the file does not exist (content is
// then empty). Failed: any other problem (no permission, not a regular file, a read error
// part-way, a relative path); the reason goes to standard error.
FileReadResult ReadWholeFile(const std::string& path, std::string& content);

// Replaces the file with `content` (temporary file in the same folder, fsync, rename). The
// mode of an existing file is kept. False on any failure; the old file is then untouched.
bool WriteFileAtomically(const std::string& path, const std::string& content);

// As WriteFileAtomically, without waiting for the disk (no fsync): a reader still sees the old
// or the new content whole, but after a power cut the file may hold either. For files that show
// a live state many times a second (a simulated device's outputs), where a flush to the disk
// would cost milliseconds on the thread that writes.
bool WriteFileAtomicallyUnsynced(const std::string& path, const std::string& content);

// Read-modify-write under the folder lock: reads the file (empty when missing), passes its
// content to `change` and writes the result atomically. Refused (false, file untouched) when
// an existing file cannot be read, or when `change` returns false.
bool UpdateFileAtomically(
    const std::string& path,
    const std::function<bool(const std::string& old, std::string& updated)>& change);
