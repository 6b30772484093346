#pragma once
// Diagnostics on standard error, prefixed with the running program's name ("Torvane_E.exe: ",
// "Lensway.exe: ", "Dorvik: "), so a shared layer speaks for whichever program uses it.
// Written as well to the program's diagnostic log once it is open (DiagnosticLog.h).
// Any thread.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void Report(const char* format, ...);
