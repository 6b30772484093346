#pragma once
// The capture service's work: map the frame section, find two cameras, then copy the newest
// frame of camera 0 into slot 0 and of camera 1 into slot 1, over and over.
#include "CameraSource.h"

#include <cstddef>
#include <cstdio>
#include <functional>
#include <opencv2/core.hpp>

// Copies min(frame bytes, one slot) of a grabbed frame (CV_8UC3, rows top first) to the start of
// the slot, row by row when the image is not packed. Returns the bytes copied; 0 when the
// section is not mapped (the copy is skipped), the slot does not exist or the frame is empty
// or of another type.
std::size_t PublishFrame(int slot, const cv::Mat& frame);

// Runs the service with the cameras of `source`. Messages go to `out` and `err` exactly as the
// operator knows them. Returns -1 when fewer than two cameras can be opened; otherwise loops
// (grab both, publish both, sleep 1 ms) while keepRunning() says so and then returns 0. The
// program passes a keepRunning that is always true: it ends only by being killed.
int RunCaptureService(CCameraSource& source, std::FILE* out, std::FILE* err,
                      const std::function<bool()>& keepRunning);
