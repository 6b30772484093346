#pragma once
// The description file of the test cameras, named by the environment variable
// TORVANE_FAKE_DEVICES. One camera per line, fields separated by "|" and trimmed:
//
//   path | display name | serial | caps | extras
//   /dev/fake-video0 | Bench camera A | SN-A1 | video/x-raw,format=YUY2,width=640,height=480 |
//   pattern=ball
//
// path and caps are required; name, serial and extras may be empty, extras may be left out.
// The caps are what the camera offers (any GStreamer caps string; ";" separates alternatives):
// raw structures are served by videotestsrc directly, a camera whose caps hold only image/jpeg
// encodes with jpegenc. Extras are words separated by blanks: "key=value" sets a property of
// the camera's videotestsrc (pattern=snow, foreground-color=0xff00ff00 ...); the word "stall"
// makes a running camera drop every frame, silently, while the word stays in its line.
// Empty lines and lines starting with "#" are ignored, as is a line without path or caps.
#include <string>
#include <vector>

struct SFakeDeviceLine {
    std::string strPath;
    std::string strName;
    std::string strSerial;
    std::string strCaps;
    std::vector<std::string> properties; // "key=value" for videotestsrc
    bool bStall = false;
};

// The cameras of the file that TORVANE_FAKE_DEVICES names now; empty when it is unset, missing or
// unreadable. Reads the file on every call: the file may change at any time.
std::vector<SFakeDeviceLine> ReadFakeDevices();

// The cameras of the text of a description file.
std::vector<SFakeDeviceLine> ParseFakeDevices(const std::string& text);
