#pragma once
// Find and end a running process by the bare file name of its executable.
#ifdef __cplusplus
extern "C" {
#endif

// Process id of the first process (in ascending id order, the first one skipped) whose
// executable file name equals `name` exactly; 0 when none matches. A name with a "/" or an
// empty name matches nothing.
// Only processes of the caller's own user take part (real and effective user id both the
// caller's effective one), so a process of another user that happens to carry the name can
// neither be ended nor hide ours; a caller running as root sees every process.
unsigned long GetProcessIdFromName(const char* name);

// Ends (SIGKILL) the process GetProcessIdFromName finds. 0 when none matched or the kill
// failed, non-zero on success.
int EndProcess(const char* name);

#ifdef __cplusplus
}
#endif
