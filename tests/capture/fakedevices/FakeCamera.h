#pragma once
// The source element of one test camera: a bin of a live videotestsrc and a capsfilter with
// the camera's caps (plus jpegenc for a camera that offers only JPEG), with one "src" pad.
//
// While it streams it re-reads the description file at most every 50 ms. When its path has left
// the file it behaves like an unplugged camera: it posts a resource error ("... has gone") on
// the bus and stops streaming (the flow error ends the stream); it does not come back by
// itself, a new element must be made. While its line holds the word "stall" it drops every
// frame without a word, like a camera that hangs.
#include "FakeDeviceList.h"

#include <gst/gst.h>

// A new, floating element; nullptr when the caps do not parse or an element is missing.
GstElement* MakeFakeCameraElement(const SFakeDeviceLine& device, const gchar* name);
