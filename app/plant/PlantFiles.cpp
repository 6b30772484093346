/*
 * Reads small files whole, or says in a sentence why it will not. The kind and size are checked on
 * the opened descriptor, not on the name, so the file checked is the file read. SmallFileProblem
 * runs the same read and throws the text away, and FirstLine cuts a password out of text read
 * here.
 */
#include "PlantFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

SSmallFile ReadSmallFile(const std::string& path, std::size_t maxBytes) {
    SSmallFile out;
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        out.strProblem = path + ": " + std::strerror(errno);
        return out;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        out.strProblem = path + " is not a regular file; refused";
    } else if (static_cast<std::size_t>(st.st_size) > maxBytes) {
        out.strProblem = path + " is larger than " + std::to_string(maxBytes) + " bytes; refused";
    } else {
        out.bOthersMayRead = (st.st_mode & (S_IRGRP | S_IROTH)) != 0;
        // One byte beyond the cap tells a file that is exactly full from one that is too large:
        // with a cap of 4096, a 4097th byte means refusal.
        std::string text(maxBytes + 1, '\0');
        std::size_t got = 0;
        for (;;) { // the size is read again: the file may have grown since fstat
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
            if (got == text.size())
                break;
        }
        if (got > maxBytes) {
            out.strProblem =
                path + " is larger than " + std::to_string(maxBytes) + " bytes; refused";
        } else {
            text.resize(got);
            out.strText = std::move(text);
            out.bRead = true;
        }
    }
    ::close(fd);
    return out;
}

std::string SmallFileProblem(const std::string& path, std::size_t maxBytes) {
    SSmallFile f = ReadSmallFile(path, maxBytes);
    return f.bRead ? std::string() : f.strProblem;
}

// Text without a line feed is returned whole, as find gives npos. "abc\r\nxyz" gives "abc", and
// empty text stays empty.
std::string FirstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}
