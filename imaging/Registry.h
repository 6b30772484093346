// The object registry behind the identifiers: object records, ownership, the library lock and
// error reporting. Internal to the imaging library.
#pragma once

#include "imaging/Imaging.h"

#include <opencv2/core.hpp>

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace img::detail {

enum class Kind { Context, System, Display, Buffer, Graphics, Pattern };

// A new value of the library-wide change stamp; no two calls give the same value.
std::uint64_t NextStamp();

// Pixel memory shared by a buffer and all its children.
struct Storage {
    cv::Mat mat;              // CV_8UC1, or CV_8UC3 packed B,G,R
    bool followWrites = true; // displays repaint after each write
    bool pendingWrite = false;
    // Renewed by every write: a display's composed picture is current while the stamps it was
    // composed from are.
    std::uint64_t stamp = NextStamp();
    // 0..255 while every pixel of a one-band storage holds that value (a clear of the whole
    // storage sets it), -1 after any other write: an overlay cleared to its key is empty.
    int uniform = -1;
};

struct Object {
    Kind kind;
    Id owner = kNone;
    std::vector<Id> owned;
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
};

struct BufferObj : Object {
    std::shared_ptr<Storage> storage;
    cv::Rect rect; // region of storage->mat
    int band = -1; // -1: all bands; else the storage channel of a band child
    long attribute = 0;
    BufferObj() : Object(Kind::Buffer) {}
    cv::Mat Region() const { return storage->mat(rect); }
    int Bands() const { return band >= 0 ? 1 : storage->mat.channels(); }
};

// Implemented by the widget side: asks for a repaint on the GUI thread.
struct Presenter {
    virtual ~Presenter() = default;
    virtual void Invalidate() = 0;
};

struct DisplayObj : Object {
    Id shown = kNone;
    Id overlay = kNone;
    bool overlayWanted = false;
    bool overlayShown = true;
    long zoomX = 1, zoomY = 1;
    long key = 0;
    std::array<std::uint32_t, 256> lut{}; // 0xFFRRGGBB
    std::uint64_t stamp = NextStamp();    // renewed by every change of the fields above
    std::unique_ptr<Presenter> presenter;
    QSize viewSize; // of the widget that shows the display, as it last painted
    // The shown part of the picture (from the widget's top-left corner) in the layout Qt draws
    // directly, and the stamps of display, image and overlay it was composed from.
    QImage composed;
    std::array<std::uint64_t, 3> composedFrom{};
    DisplayObj() : Object(Kind::Display) {}
};

struct GraphicsObj : Object {
    double colour = 255;
    double backColour = 0;
    bool opaqueText = false;
    GraphicsObj() : Object(Kind::Graphics) {}
};

struct PatternObj : Object {
    cv::Mat grey; // CV_8UC1 template
    long type = kPatternGrey;
    std::map<long, double> values; // model values and controls
    PatternObj() : Object(Kind::Pattern) {}
};

// The library lock; every public function holds it for its whole run.
std::recursive_mutex& Lock();
using Guard = std::lock_guard<std::recursive_mutex>;

// Records the refusal (and prints it unless switched off); returns false for chaining.
bool Fail(const char* op, const std::string& why);

// Registers an object owned by `owner` (kNone or kDefault: nobody) and gives its identifier.
Id Add(std::unique_ptr<Object> object, Id owner);
// The object of that kind, or nullptr after Fail(op, ...).
Object* Find(Id id, Kind kind, const char* op);
BufferObj* FindBuffer(Id id, const char* op);
DisplayObj* FindDisplay(Id id, const char* op);
GraphicsObj* FindGraphics(Id id, const char* op);
PatternObj* FindPattern(Id id, const char* op);
// The same lookups without reporting a refusal (for painting).
DisplayObj* PeekDisplay(Id id);
BufferObj* PeekBuffer(Id id);
// kDefault or a live system.
bool CheckSystem(Id system, const char* op);
// Frees the object and everything it owns.
bool Remove(Id id);
// All live displays (for write notification).
std::vector<DisplayObj*> Displays();

// After a write into a buffer's pixels: renews the storage's stamp, forgets that it was
// uniform, and repaints the displays that show the pixels (their overlay only while shown).
void Touched(const BufferObj& buffer);
void Touched(Storage& storage);
// Repaints the displays that show the storage's pixels (a deferred write, see kBufFollow).
void RepaintShowing(const Storage& storage);

// After a change of what a display paints other than pixels (zoom, table, key, shown buffer or
// overlay): renews its stamp and repaints it.
void Changed(DisplayObj& display);

// The 256-entry default overlay table: static colours at 0..9 and 246..255, grey elsewhere.
const std::array<std::uint32_t, 256>& StandardPalette();

} // namespace img::detail
