#pragma once
// Profile ("INI") files read and written key by key.
//
// Sections and keys match ignoring ASCII case; the first matching section and key win.
// Values lose their leading blanks (trailing blanks stay part of the value), and one pair of
// enclosing quotes is removed, then cut to bufferSize - 1 characters the way a fixed read buffer
// would cut them. A missing file, section or key yields the default. A value that is not valid
// UTF-8 is taken as GBK text (files written by older stations) and converted.
//
// A write changes the first matching key (or adds it at the end of its section, or adds the
// section at the end of the file) and keeps every other line byte for byte. The file is
// replaced atomically: temporary file in the same folder, fsync, rename. The folder is not
// created. Any thread may call; there is no cache, every call reads the file.
#include <cstddef>
#include <string>

constexpr std::size_t kProfileBufferSize = 50;

std::string ReadProfileString(const std::string& path, const std::string& section,
                              const std::string& key, const std::string& defaultValue,
                              std::size_t bufferSize = kProfileBufferSize);

// Returns false when the file could not be written; the old file is then left untouched.
bool WriteProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value);

// Writes a whole file atomically (temporary file, fsync, rename). False on any failure.
bool WriteFileAtomically(const std::string& path, const std::string& content);
