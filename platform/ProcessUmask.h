#pragma once
// The process's file-creation mask, read without changing it (umask() would change it for every
// thread at once while it is read back). Header only, so a library can use it without linking
// the platform library.
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/types.h>

inline mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "Umask:") == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    }
    return 022;
}
