#pragma once
// The simulated part a frame shows travels with its buffer through the camera pipeline as a
// small meta ("TorvanePartMeta"), which the pipeline's conversion and scaling copy along, so
// the slot that publishes the frame publishes its part number too.
#include <cstdint>
#include <gst/gst.h>

// Tags `buffer` (writable) with part `partNumber` (1 = first).
void AttachPartNumber(GstBuffer* buffer, std::int64_t partNumber);
// The part number a buffer carries, 0 when none (real cameras).
std::int64_t ReadPartNumber(GstBuffer* buffer);
