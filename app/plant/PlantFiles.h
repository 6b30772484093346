#pragma once
// The small files a setting names (a password, TLS certificates and keys): read or checked with
// a size cap and from regular files only, so a device or a FIFO named by mistake (or on purpose)
// is refused with a sentence instead of blocking or filling memory. Any thread; never blocks on
// the file's kind.
#include <cstddef>
#include <string>

struct SSmallFile {
    bool bRead = false;
    std::string strText;
    std::string strProblem;      // why it was refused, when not read
    bool bOthersMayRead = false; // group or world may read it
};

inline constexpr std::size_t kSmallFileMax = 1 << 20;

// Reads the whole file when it is a regular file of at most `maxBytes`.
SSmallFile ReadSmallFile(const std::string& path, std::size_t maxBytes = kSmallFileMax);

// The same checks without keeping the text, for files another library opens by name: empty
// when the file is fit, else why not.
std::string SmallFileProblem(const std::string& path, std::size_t maxBytes = kSmallFileMax);

// The first line of a password file (without its line end).
std::string FirstLine(const std::string& text);
