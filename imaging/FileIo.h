// Whole-file reads and atomic replacements for image and model files. Internal to the imaging
// library; nothing here takes the library lock, so callers run it outside.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace img::detail {

// Reads a regular file whole. Anything else under the path (a FIFO, a device, a folder) is
// refused without opening it for a blocking read; so is a file larger than maxBytes. False with
// the reason in *why.
bool ReadRegularFile(const std::string& path, std::size_t maxBytes,
                     std::vector<std::uint8_t>* bytes, std::string* why);

// Replaces the file at path with bytes: writes "<path>.partXXXXXX" (mode 0644, locked with
// flock while it is written), flushes it to disk and renames it over path, so readers see the
// old file or the new one, never a part, and a failed write leaves the old file as it was.
// Before that, removes the stale temporaries that interrupted writes left in the folder.
bool WriteAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes,
                     std::string* why);

// Temporaries that a write interrupted by a kill or a crash left behind in folder: regular
// files named "<name>.part" followed by six letters or digits, owned by the effective user,
// unchanged for at least minAge and not locked by a writer that is still at work. Removes them
// and returns how many went.
int RemoveStaleTemporaries(const std::string& folder, std::chrono::seconds minAge);

constexpr std::chrono::seconds kStaleTemporaryAge{60};

} // namespace img::detail
