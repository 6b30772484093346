#pragma once
// Profile ("INI") files read and written key by key.
//
// Sections and keys match ignoring ASCII case. Only the first copy of a section that appears
// more than once counts, for reads and writes alike; in it the first matching key wins.
// Lines may end in "\r\n", "\n" or a lone "\r"; a UTF-8 byte-order mark is skipped.
// Values lose their leading blanks (trailing blanks stay part of the value), and one pair of
// enclosing quotes is removed, then cut to bufferSize - 1 characters the way a fixed read buffer
// would cut them. A missing or unreadable file, a missing section or key yields the default.
// A value that is not valid UTF-8 is taken as GBK text (files written by older stations) and
// converted.
//
// A write changes that key (or adds it at the end of the section's first copy, or adds the
// section at the end of the file) and keeps every other line byte for byte; new lines get the
// file's line ending. Writers are serialised per folder, between threads and processes, and
// the file is replaced atomically (see AtomicFile.h); the folder is not created.
// Any thread may call; there is no cache, every call reads the file.
// Paths must be absolute; a relative path reads the default and is never written.
#include "AtomicFile.h"

#include <cstddef>
#include <string>

constexpr std::size_t kProfileBufferSize = 50;

std::string ReadProfileString(const std::string& path, const std::string& section,
                              const std::string& key, const std::string& defaultValue,
                              std::size_t bufferSize = kProfileBufferSize);

// False, with the old file untouched, when the file could not be written, when it exists but
// cannot be read (it is never taken for empty), or when the section, key or value could not
// be found again as written (see IsWritableProfileSection and friends in ProfileLines.h).
bool WriteProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value);
