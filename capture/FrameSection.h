#pragma once
// The frame section: the named shared memory through which the capture service hands the
// latest frame of each camera to the station. Both programs include this header, so every
// number of the layout is defined once, here.
//
// Layout: two slots back to back and nothing else (no header, counter or flag). A slot holds
// one 640 x 480 frame, 3 bytes per pixel in the order blue, green, red, rows top first and
// packed (row r starts at byte kFrameRowBytes * r of its slot). There is no lock: a reader
// may see parts of two consecutive frames, which is accepted.
//
// The mapping is process-wide. Map, unmap and the slot helpers are meant for one thread (the
// capture loop or the station's GUI thread); they hold no lock of their own.
#include <cstddef>
#include <string>

constexpr int kFrameWidth = 640;
constexpr int kFrameHeight = 480;
constexpr int kFrameBytesPerPixel = 3;
constexpr std::size_t kFrameRowBytes = kFrameWidth * kFrameBytesPerPixel; // 1,920
constexpr std::size_t kFrameSlotBytes = kFrameRowBytes * kFrameHeight;    // 921,600
constexpr int kFrameSlotCount = 2;
constexpr std::size_t kFrameSectionBytes = kFrameSlotBytes * kFrameSlotCount; // 1,843,200

// Channel offsets inside one pixel.
constexpr int kFrameBlue = 0;
constexpr int kFrameGreen = 1;
constexpr int kFrameRed = 2;

static_assert(kFrameSlotBytes == 921600, "one slot is one 640 x 480 frame of 3 bytes a pixel");
static_assert(kFrameSectionBytes == 1843200, "the section is exactly two slots");

// The section's name, "/Shared_Memory_File". The environment variable TORVANE_FRAME_SECTION
// names another one (tests, or two stations side by side); it must be "/" followed by a
// name without "/", otherwise it is ignored.
constexpr const char* kFrameSectionName = "/Shared_Memory_File";
std::string GetFrameSectionName();

// Byte offset of channel `channel` of the pixel at column x, row y of slot `slot`, counted from
// the start of the section. No range check: callers pass coordinates inside the frame.
constexpr std::size_t FramePixelOffset(int slot, int x, int y, int channel = kFrameBlue) {
    return kFrameSlotBytes * static_cast<std::size_t>(slot) +
           kFrameRowBytes * static_cast<std::size_t>(y) +
           static_cast<std::size_t>(kFrameBytesPerPixel) * static_cast<std::size_t>(x) +
           static_cast<std::size_t>(channel);
}

// Creates the section (mode 0600) or opens the existing one, gives it its exact size, maps the
// whole of it read-write and fills it with zero bytes: whichever program maps second blanks,
// once, what the other one has written so far. An existing object is used only when it belongs
// to the effective user and can be made 0600 (a stranger's could feed pictures in or be
// truncated under the mapping); its size is set and read back before it is mapped. Returns false
// when the section cannot be created, opened, claimed, sized or mapped; nothing is mapped then.
// A second call maps afresh.
bool MapFrameSection();

// Unmaps the section and closes its handle (the station's shut-down). Harmless when nothing is
// mapped. The name stays, so a running writer and later readers still meet.
void UnmapFrameSection();

// Removes the section's name: the name of the last successful MapFrameSection of this process
// (mapped or already unmapped), else GetFrameSectionName(). Only an object of the effective user
// is removed. Processes that have it mapped keep their mapping. For the last holder at its
// shut-down (the station, after it has ended the capture service). Returns true when a name was
// removed.
bool UnlinkFrameSection();

// Start of the mapped section, or nullptr when it is not mapped.
unsigned char* GetFrameSection();

// Start of slot 0 or 1, or nullptr when the section is not mapped or the slot does not exist.
unsigned char* GetFrameSlot(int slot);

// Copies min(bytes, kFrameSlotBytes) bytes of `data` to the start of the slot; a shorter frame
// leaves the rest of the slot as it was. Returns the number of bytes copied: 0 when the section
// is not mapped (nothing is written anywhere), the slot does not exist or data is null.
std::size_t WriteFrameSlot(int slot, const void* data, std::size_t bytes);
