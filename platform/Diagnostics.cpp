#include "Diagnostics.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string>

void Report(const char* format, ...) {
    // One write per line, so lines of several threads do not interleave.
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    std::fprintf(stderr, "%s: %s", program_invocation_short_name, text);
}
