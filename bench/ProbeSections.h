// Read-write mappings of the capture service's existing shared sections for the latency probe,
// which writes into them as if it were the service (MapFrameSection would blank the frames and
// CreateCaptureStatus would start the status afresh).
#pragma once

#include <cstddef>
#include <string>

// Maps the named shared memory object read-write as it is. nullptr (with the reason on
// standard error) when it is missing, not a regular file of this user, or not `bytes` long.
void* MapExistingSection(const std::string& name, std::size_t bytes);

void UnmapSection(void* view, std::size_t bytes);
