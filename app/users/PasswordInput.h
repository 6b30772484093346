#pragma once
// Reading a new password for the maintenance tool, never echoed and never printed.
#include <QString>

// From a terminal on standard input: asks twice on standard error with echo off and requires
// both entries to agree. Otherwise: one line of standard input (its line end removed).
// False with `error` set when nothing could be read, the entries differ or the password is
// empty.
bool ReadNewPassword(QString& password, QString& error);
