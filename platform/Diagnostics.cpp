#include "Diagnostics.h"

#include "DiagnosticLog.h"

#include <algorithm>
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
    char line[1200];
    const int n = std::snprintf(line, sizeof(line), "%s: %s", program_invocation_short_name, text);
    if (n > 0)
        WriteDiagnosticLines(line, std::min(static_cast<std::size_t>(n), sizeof(line) - 1));
}
