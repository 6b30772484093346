#pragma once
// Who holds a shared memory section by its name: the station refuses a section of another
// user (it could feed pictures in or be truncated under the mapping), and then says so.
#include <string>
#include <sys/types.h>

// True when the shared memory object `name` ("/..." as for shm_open) exists and belongs to
// another user than the effective one; `owner` then receives that user's id.
bool IsHeldByAnotherUser(const std::string& name, uid_t* owner = nullptr);
