#pragma once
// Starting programs detached from the caller: own session, no terminal, standard input,
// output and error on /dev/null, reparented away from us (no zombie is left behind).
#include <string>
#include <sys/types.h>

// Starts the executable at `path` without arguments. Returns the new process id, or -1 when
// the program could not be started (missing, not executable, a relative path, which would
// mean the current folder); the reason goes to stderr.
pid_t LaunchDetached(const std::string& path);

// True when the process has ended (gone, or a zombie waiting for its parent).
bool HasProcessEnded(pid_t pid);

// Ends the first running process whose executable is named `exeName`, waits until it is gone
// (at most 1 s) and at least 1 ms more, then launches `path` detached. Returns the new pid or -1.
// Only processes of the caller's own user are ended (see Prokill.h). A relative `path` is
// refused before anything is ended.
pid_t RestartProcess(const std::string& exeName, const std::string& path);
