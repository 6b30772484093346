#pragma once
// Reading a new password for the maintenance tool, never echoed and never printed.
#include <QString>

#include <cstddef>

// The longest password read; a longer line is refused without reading the rest.
inline constexpr std::size_t kMaxPasswordBytes = 4096;

// From a terminal on standard input: asks twice on standard error with echo off and requires
// both entries to agree. Otherwise: one line of standard input (its line end removed).
// False with `error` set when nothing could be read, the entries differ, the password is
// empty, longer than kMaxPasswordBytes or holds a NUL byte.
bool ReadNewPassword(QString& password, QString& error);
