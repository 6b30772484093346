#pragma once
// The program's diagnostic log: every line said through Report (Diagnostics.h) or written to
// DiagnosticStream goes to standard error as before and to a log file as well, so messages
// survive when the program runs with standard error on /dev/null (as the launcher starts it).
//
// Where: "<application folder>/Log/<program>.log", the program's file name without ".exe"
// (Log/Lensway.log, Log/Dorvik.log, Log/Torvane_E.log). The folder is made 0700, the files
// 0600. When that folder cannot be used, "<runtime folder>/log/<program>.log" instead (lost
// at reboot; said on standard error).
//
// Bounded: before a line would take the file past nMaxFileBytes, the file becomes
// "<program>.log.1" (the older ones move up to ".2", ".3" ...; the one past nKeptFiles is
// removed), so one program's log never takes more than (nKeptFiles + 1) x nMaxFileBytes.
// Each line in the file starts with the local time and the process id.
//
// When standard error is /dev/null, it is pointed at the log file itself, so what libraries
// write there directly lands in the log too (those writes are counted at the next line of
// ours).
//
// Any thread.
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>

struct SDiagnosticLogLimits {
    std::size_t nMaxFileBytes = 1024 * 1024;
    int nKeptFiles = 3;
};

// Opens the log (once per process; later calls answer the same path). The path of the file,
// or nothing when no log can be written (the reason on standard error; Report then writes to
// standard error only).
std::optional<std::string> OpenDiagnosticLog(const SDiagnosticLogLimits& limits = {});

// Ends the log: later lines go to standard error only. Standard error pointed at the log goes
// back to /dev/null. For tests and for a clean end.
void CloseDiagnosticLog();

// Writes one or more whole lines (each ending in "\n") to standard error and, while open, to
// the log. Used by Report.
void WriteDiagnosticLines(const char* text, std::size_t bytes);

// A line-buffered stream whose lines go through WriteDiagnosticLines, for code that reports
// to a FILE* (the capture service). Never null; lives as long as the process.
FILE* DiagnosticStream();
