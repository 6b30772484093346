#pragma once
// Test cameras for the code that lists and opens real devices (CDeviceSource, Lensway.exe with
// Source=devices). The test-only GStreamer plugin in fakedevices/ lists the cameras of a
// description file; this helper writes that file and points this process at plugin and file.
// The environment it sets is inherited by child processes (a Lensway.exe started by the test).
//
//   CFakeDevices devices;
//   devices.SetCameras({{"/dev/fake-video0", "Bench A", "SN-A1", kFakeCapsYuy2Vga, ""},
//                       {"/dev/fake-video1", "Bench B", "", kFakeCapsYuy2Hd, "pattern=ball"}});
//   devices.Unplug("/dev/fake-video1"); // gone from the list; its running source errors out
//   devices.Plug("/dev/fake-video1");   // listed again; a new pipeline of it streams
//
// Link the CMake target torvane_fake_devices (it builds the plugin and says where it lies).
#include "../support/TempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <gst/gst.h>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Caps of typical cameras (what the device offers; the capture pipeline makes BGR of it).
inline const char* const kFakeCapsYuy2Vga =
    "video/x-raw,format=YUY2,width=640,height=480,framerate=30/1";
inline const char* const kFakeCapsYuy2Hd =
    "video/x-raw,format=YUY2,width=1280,height=720,framerate=10/1";
inline const char* const kFakeCapsBgrVga =
    "video/x-raw,format=BGR,width=640,height=480,framerate=30/1";
inline const char* const kFakeCapsMjpegVga = "image/jpeg,width=640,height=480,framerate=30/1";
inline const char* const kFakeCapsMjpegHd = "image/jpeg,width=1280,height=720,framerate=30/1";

struct SFakeCamera {
    std::string strPath;   // e.g. "/dev/fake-video0"; the order of the list is the devices' own
    std::string strName;   // display name; empty: the device names none (its path is shown)
    std::string strSerial; // empty: the device gives none
    std::string strCaps;   // what it offers, a GStreamer caps string ("a; b" for alternatives)
    std::string strExtras; // videotestsrc properties ("pattern=snow"); "stall" is SetStalled's
};

class CFakeDevices {
public:
    // Makes the plugin known to GStreamer in this process (also when gst_init already ran),
    // and points TORVANE_FAKE_DEVICES at an empty description file in a private folder.
    CFakeDevices() {
        Remember("GST_PLUGIN_PATH", TORVANE_FAKE_DEVICES_PLUGIN_DIR);
        Remember("GST_REGISTRY", TORVANE_FAKE_DEVICES_REGISTRY);
        Remember("TORVANE_FAKE_DEVICES", m_folder / "cameras.txt");
        WriteFile();
        gst_init(nullptr, nullptr);
        GstRegistry* registry = gst_registry_get();
        if (GstPlugin* plugin = gst_registry_find_plugin(registry, "torvanefakedevices")) {
            gst_object_unref(plugin);
        } else {
            gst_registry_scan_path(registry, TORVANE_FAKE_DEVICES_PLUGIN_DIR);
        }
    }
    // Gives the environment back as it was; the cameras vanish with their file.
    ~CFakeDevices() {
        for (const auto& [name, value] : m_previous) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    CFakeDevices(const CFakeDevices&) = delete;
    CFakeDevices& operator=(const CFakeDevices&) = delete;

    // The cameras present from now on (all plugged, none stalled).
    void SetCameras(const std::vector<SFakeCamera>& cameras) {
        m_cameras = cameras;
        m_unplugged.clear();
        m_stalled.clear();
        WriteFile();
    }
    // The camera vanishes: no longer listed, and its running source posts an error and ends its
    // stream within about 50 ms. Plug brings it back as it was.
    void Unplug(const std::string& path) {
        m_unplugged.insert(path);
        WriteFile();
    }
    void Plug(const std::string& path) {
        m_unplugged.erase(path);
        WriteFile();
    }
    // A stalled camera stays listed and its pipeline stays healthy, but no frame comes out.
    void SetStalled(const std::string& path, bool stalled) {
        if (stalled) {
            m_stalled.insert(path);
        } else {
            m_stalled.erase(path);
        }
        WriteFile();
    }

    // The description file (for a test that writes it by hand).
    std::string GetFile() const { return m_folder / "cameras.txt"; }
    // "NAME=value" entries a child process needs to see these cameras, for a test that builds
    // the child's environment itself instead of passing its own on.
    std::vector<std::string> GetEnvironment() const {
        return {std::string("GST_PLUGIN_PATH=") + TORVANE_FAKE_DEVICES_PLUGIN_DIR,
                std::string("GST_REGISTRY=") + TORVANE_FAKE_DEVICES_REGISTRY,
                "TORVANE_FAKE_DEVICES=" + GetFile()};
    }

private:
    void Remember(const std::string& name, const std::string& value) {
        const char* previous = std::getenv(name.c_str());
        m_previous.emplace_back(name, previous ? std::optional<std::string>(previous)
                                               : std::optional<std::string>());
        setenv(name.c_str(), value.c_str(), 1);
    }

    // A new file renamed over the old one, so that a probe never reads half a file.
    void WriteFile() const {
        std::string text;
        for (const SFakeCamera& camera : m_cameras) {
            if (m_unplugged.count(camera.strPath) != 0) {
                continue;
            }
            text += camera.strPath + " | " + camera.strName + " | " + camera.strSerial + " | " +
                    camera.strCaps + " | " + camera.strExtras +
                    (m_stalled.count(camera.strPath) != 0 ? " stall" : "") + "\n";
        }
        const std::string temporary = GetFile() + ".new";
        WriteFileText(temporary, text);
        std::rename(temporary.c_str(), GetFile().c_str());
    }

    CTempFolder m_folder;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_previous;
    std::vector<SFakeCamera> m_cameras;
    std::set<std::string> m_unplugged;
    std::set<std::string> m_stalled;
};
