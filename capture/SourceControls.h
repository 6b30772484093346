#pragma once
// The controls behind a pipeline's source element: v4l2src's open device (its read-only
// "device-fd" property), the GenICam camera that feeds an appsrc, or the controls a simulated
// camera carries.
#include "CameraControls.h"

#include <memory>

typedef struct _GstElement GstElement;

// nullptr when the element offers no controls (another kind of source, or a v4l2src that has
// not opened its device). The result borrows the element's file descriptor: use it at once,
// while the pipeline runs, and never keep it past the element's next state change.
std::unique_ptr<CControlDevice> FindControlDevice(GstElement* source);
