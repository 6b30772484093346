#pragma once
// Small helpers for folder strings.
#include <string>

// The path with one "/" at its end ("" becomes "/").
inline std::string WithSlash(std::string path) {
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}
