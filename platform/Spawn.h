#pragma once
// Starting programs detached from the caller: own session, no terminal, standard input,
// output and error on /dev/null, reparented away from us (no zombie is left behind).
#include <optional>
#include <string>
#include <sys/types.h>

// Starts the executable at `path` without arguments. Returns the new process id, or -1 when
// the program could not be started (missing, not executable, a relative path, which would
// mean the current folder); the reason goes to stderr.
pid_t LaunchDetached(const std::string& path);

// Like LaunchDetached (own session, standard streams on /dev/null), but the program stays the
// caller's child, so that its exit status can be read with ReapChild. -1 when it could not be
// started (reason on stderr).
pid_t LaunchChild(const std::string& path);

// The wait status (as waitpid gives it) of the caller's child `pid` once it has ended, which
// also reaps it; nothing while it runs or when it is not a child of the caller.
std::optional<int> ReapChild(pid_t pid);

// True when the process has ended (gone, or a zombie waiting for its parent).
bool HasProcessEnded(pid_t pid);

// Ends the first running process whose executable is named `exeName`, waits until it is gone
// (at most 1 s) and at least 1 ms more, then launches `path` detached. Returns the new pid or -1.
// Only processes of the caller's own user are ended (see Prokill.h). A relative `path` is
// refused before anything is ended.
pid_t RestartProcess(const std::string& exeName, const std::string& path);
