// latency_probe: how long a new camera frame takes from its slot to the screen.
//
// It stands in for the capture service: the service is frozen (SIGSTOP), then the probe writes
// markers into slot 0 of the frame section (CCD1) under the slot's sequence lock, each a whole
// slot of one colour (red and blue by turns), and polls a small region of the X screen where
// CCD1 shows with XGetImage until every pixel of it has the marker's colour. It prints the
// median, p90, p99 and maximum of slot changed -> screen changed over all markers. Markers are
// spaced by a random 20..60 ms, so they fall on every phase of the station's timers.
//
// Usage: latency_probe PID X Y [MARKERS]
//   PID      the capture service (Lensway.exe) of the station to measure; the probe stops it
//            and lets it go on at the end (a service already stopped stays stopped)
//   X Y      a screen point inside CCD1's picture, away from overlay figures; the probe watches
//            the 4 x 4 pixels from there
//   MARKERS  how many markers are timed (default 200); one more comes first, untimed
// The frame and status sections are found as the station finds them (TORVANE_FRAME_SECTION
// names another frame section; the status section is its name with "-status"). Without a
// status section the markers are written without the lock. A marker not on the screen after
// 2 s counts as missed.
//
// Example, on a private X server with simulated cameras (run it in its own pid and mount
// namespace, so the station's kill-by-name of capture services cannot hit other stations):
//   unshare --pid --fork --mount-proc --mount bash -c 'mount -t tmpfs tmpfs /dev/shm &&
//     Xvfb :77 -screen 0 1024x768x24 -nolisten tcp & export DISPLAY=:77 QT_QPA_PLATFORM=xcb;
//     sleep 1; cd APPFOLDER && ./Torvane_E.exe & sleep 8;
//     build/bench/latency_probe $(pidof Lensway.exe) 300 400 200'
// APPFOLDER is an application folder (e.g. demo/ of scripts/run-station) whose Data/setup.ini
// says [Capture] Source=simulated. In the layout "左右" at zoom 1 on a 1024 x 768 screen, CCD1's
// picture starts 144 pixels down at x 0, so (300, 400) lies inside it.
#include "CaptureStatus.h"
#include "FrameSection.h"
#include "ProbeSections.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRegion = 4;
constexpr std::int64_t kMissedNs = 2000000000;

volatile std::sig_atomic_t g_bInterrupted = 0;

void OnInterrupt(int) {
    g_bInterrupted = 1;
}

bool ParseNumber(const char* text, long* value) {
    char* end = nullptr;
    errno = 0;
    *value = std::strtol(text, &end, 10);
    return errno == 0 && end != text && *end == '\0';
}

// True when /proc says the process is stopped already.
bool IsStopped(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof(path), "/proc/%d/stat", static_cast<int>(pid));
    std::FILE* file = std::fopen(path, "re");
    if (!file)
        return false;
    char line[512] = {};
    const std::size_t length = std::fread(line, 1, sizeof(line) - 1, file);
    std::fclose(file);
    line[length] = '\0';
    const char* close = std::strrchr(line, ')');
    return close && close[1] == ' ' && (close[2] == 'T' || close[2] == 't');
}

void SleepNs(std::int64_t ns) {
    struct timespec pause {
        static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)
    };
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR && !g_bInterrupted) {
    }
}

// Every pixel of the region has the colour 0xRRGGBB.
bool RegionShows(Display* display, Window root, int x, int y, unsigned long rgb) {
    XImage* image = XGetImage(display, root, x, y, kRegion, kRegion, AllPlanes, ZPixmap);
    if (!image)
        return false;
    bool all = true;
    for (int row = 0; row < kRegion && all; ++row)
        for (int column = 0; column < kRegion && all; ++column)
            all = (XGetPixel(image, column, row) & 0xFFFFFFul) == rgb;
    XDestroyImage(image);
    return all;
}

std::vector<unsigned char> MarkerFrame(unsigned long rgb) {
    std::vector<unsigned char> frame(kFrameSlotBytes);
    for (std::size_t i = 0; i < frame.size(); i += kFrameBytesPerPixel) {
        frame[i + kFrameBlue] = static_cast<unsigned char>(rgb & 0xFF);
        frame[i + kFrameGreen] = static_cast<unsigned char>((rgb >> 8) & 0xFF);
        frame[i + kFrameRed] = static_cast<unsigned char>((rgb >> 16) & 0xFF);
    }
    return frame;
}

double Percentile(const std::vector<double>& sorted, double fraction) {
    // Nearest rank.
    std::size_t rank =
        static_cast<std::size_t>(fraction * static_cast<double>(sorted.size()) + 0.999999);
    rank = std::max<std::size_t>(1, std::min(rank, sorted.size()));
    return sorted[rank - 1];
}

} // namespace

int main(int argc, char** argv) {
    long pid = 0, x = 0, y = 0, markers = 200;
    if (argc < 4 || argc > 5 || !ParseNumber(argv[1], &pid) || pid <= 0 ||
        !ParseNumber(argv[2], &x) || !ParseNumber(argv[3], &y) || x < 0 || y < 0 ||
        (argc == 5 && (!ParseNumber(argv[4], &markers) || markers < 1))) {
        std::fprintf(stderr, "usage: latency_probe PID X Y [MARKERS]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "latency_probe: cannot open the X display \"%s\"\n",
                     std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XWindowAttributes screen{};
    XGetWindowAttributes(display, root, &screen);
    if (x + kRegion > screen.width || y + kRegion > screen.height) {
        std::fprintf(stderr, "latency_probe: (%ld, %ld) is outside the %d x %d screen\n", x, y,
                     screen.width, screen.height);
        XCloseDisplay(display);
        return 2;
    }
    auto* frames =
        static_cast<unsigned char*>(MapExistingSection(GetFrameSectionName(), kFrameSectionBytes));
    if (!frames) {
        XCloseDisplay(display);
        return 1;
    }
    auto* status = static_cast<SCaptureStatus*>(
        MapExistingSection(GetCaptureStatusName(), kCaptureStatusBytes));
    if (status &&
        __atomic_load_n(&status->header.nMagic, __ATOMIC_ACQUIRE) != kCaptureStatusMagic) {
        std::fprintf(stderr, "latency_probe: the status section is not ready; not using it\n");
        UnmapSection(status, kCaptureStatusBytes);
        status = nullptr;
    }
    if (!status)
        std::fprintf(stderr, "latency_probe: markers are written without the sequence lock\n");

    const bool wasStopped = IsStopped(static_cast<pid_t>(pid));
    if (kill(static_cast<pid_t>(pid), SIGSTOP) != 0) {
        std::fprintf(stderr, "latency_probe: cannot stop %ld: %s\n", pid, std::strerror(errno));
        UnmapSection(frames, kFrameSectionBytes);
        UnmapSection(status, kCaptureStatusBytes);
        XCloseDisplay(display);
        return 1;
    }
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    SleepNs(100000000); // a frame copy under way in the service has ended by now

    const unsigned long colours[2] = {0xFF0000ul, 0x0000FFul};
    const std::vector<unsigned char> marker[2] = {MarkerFrame(colours[0]), MarkerFrame(colours[1])};
    std::mt19937 random(static_cast<unsigned>(CaptureClockNs()));
    std::uniform_int_distribution<std::int64_t> gapNs(20000000, 60000000);
    std::vector<double> latencyMs;
    long missed = 0;
    for (long i = 0; i <= markers && !g_bInterrupted; ++i) {
        const int which = static_cast<int>(i % 2);
        if (status)
            BeginSlotWrite(*status, 0);
        std::memcpy(frames, marker[which].data(), kFrameSlotBytes);
        if (status)
            EndSlotWrite(*status, 0);
        const std::int64_t written = CaptureClockNs();
        std::int64_t seen = 0;
        while (!g_bInterrupted) {
            const bool shows = RegionShows(display, root, int(x), int(y), colours[which]);
            const std::int64_t now = CaptureClockNs();
            if (shows) {
                seen = now;
                break;
            }
            if (now - written > kMissedNs)
                break;
        }
        if (i > 0) { // the first marker only brings the screen to a known state
            if (seen)
                latencyMs.push_back(static_cast<double>(seen - written) / 1e6);
            else if (!g_bInterrupted)
                ++missed;
        }
        SleepNs(gapNs(random));
    }

    if (!wasStopped)
        kill(static_cast<pid_t>(pid), SIGCONT);
    UnmapSection(frames, kFrameSectionBytes);
    UnmapSection(status, kCaptureStatusBytes);
    XCloseDisplay(display);

    if (latencyMs.empty()) {
        std::fprintf(stderr, "latency_probe: no marker reached the screen (%ld missed)\n", missed);
        return 1;
    }
    std::sort(latencyMs.begin(), latencyMs.end());
    std::printf("markers %zu, missed %ld; slot changed -> screen changed (ms): median %.2f, "
                "p90 %.2f, p99 %.2f, max %.2f\n",
                latencyMs.size(), missed, Percentile(latencyMs, 0.5), Percentile(latencyMs, 0.9),
                Percentile(latencyMs, 0.99), latencyMs.back());
    return missed == 0 ? 0 : 1;
}
