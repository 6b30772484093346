// The station's imaging library: image buffers, displays with an overlay, overlay graphics,
// image files and pattern models, all behind signed 32-bit identifiers.
//
// Identifiers: 0 is "none"; kDefault names the built-in default system or graphics context.
// Every object belongs to the object it was allocated on (a buffer to its system, a child to its
// parent buffer, an overlay to its display); Release frees an object together with everything it
// owns. A freed or unknown identifier is refused: the call returns false (or 0 for allocations)
// and records a message in LastError(); it never crashes and never touches memory.
//
// Threads: every function may be called from any thread; one library-wide lock serialises them
// (file reading, decoding and writing run outside it, so a slow disk does not stop painting).
// Widgets are only touched on the GUI thread: call ShowInWindow and Release of a shown display
// on the GUI thread. Writes from other threads repaint through Qt's event queue.
//
// Pixels: buffers hold 8 bits per band. A colour buffer has 3 bands, stored packed B,G,R per
// pixel, rows top first; band 0 is red, band 1 green, band 2 blue. Colour values for colour
// buffers are 0xRRGGBB; for one-band buffers they are 0..255 (clamped).
//
// Bad input (a short or malformed file, a wrong size, a region outside the buffer) is refused
// with false and leaves the target buffer exactly as it was.
#pragma once

#include <QImage>

#include <cstdint>
#include <string>

class QWidget;

namespace img {

using Id = std::int32_t;

constexpr Id kNone = 0;
constexpr Id kDefault = 0x10000000;

// Control values for switches.
constexpr double kEnable = -9997.0;
constexpr double kDisable = -9999.0;

// --- errors -------------------------------------------------------------------------------
// Text of the last refused call on this thread ("" when none yet).
std::string LastError();

// --- application context ------------------------------------------------------------------
constexpr long kCtxPrintErrors = 0x40000000; // value 0: refused calls print nothing to stderr

Id NewContext();
// Application-wide option; kCtxPrintErrors is the only code (default: print).
bool SetContextOption(long code, double value);

// --- system -------------------------------------------------------------------------------
// A system on the screen driver. Buffers, displays, graphics contexts and models allocated on
// it are freed with it. kDefault may be passed wherever a system is asked for.
Id NewSystem();

// Frees any object and everything it owns. Freeing a buffer that a display shows makes the
// display show nothing; freeing a display removes its widget. Release(kNone) is refused.
bool Release(Id id);

// --- buffers ------------------------------------------------------------------------------
constexpr long kAttrImage = 0x34;  // attribute of image buffers (stored, no other effect)
constexpr long kAttrTable = 0x100; // attribute of look-up tables (stored, no other effect)

// A buffer of 1 or 3 bands, width x height >= 1 x 1, bits must be 8. Cleared to 0.
Id NewBuffer(Id system, long bands, long width, long height, long bits, long attribute);
// Children share their parent's pixels and are freed with it.
Id NewBandChild(Id buffer, long band);                            // one band: 0 R, 1 G, 2 B
Id NewRegion(Id buffer, long x, long y, long width, long height); // must lie inside
Id NewSpan(Id buffer, long offset, long size);                    // entries of row 0

constexpr long kBufSizeX = 1002;
constexpr long kBufSizeY = 1003;
constexpr long kBufBands = 1005;
bool QueryBuffer(Id buffer, long code, long* value);

// kBufFollow: kDefault (the default) repaints the displays that show the buffer after each
// write; 0 defers those repaints until the option is set back to kDefault.
constexpr long kBufFollow = 5042;
bool SetBufferOption(Id buffer, long code, double value);

// --- pixels -------------------------------------------------------------------------------
bool Clear(Id buffer, double colour);
// Linear ramp along the entries (x) of every row, all bands: startValue at startIndex to
// endValue at endIndex, rounded; entries outside the range are left as they were.
bool FillRamp(Id buffer, long startIndex, double startValue, long endIndex, double endValue);

// Put formats: width x height x 3 bytes are read from data, never more; colour buffers only.
constexpr long kPackedBgr = 0x21000;         // B,G,R per pixel, rows top first
constexpr long kPackedBgrBottomUp = 0x31000; // the same with rows bottom first
constexpr long kPackedRgb = 0x20800;         // R,G,B per pixel, rows top first (tables)
bool PutFrame(Id buffer, long format, const void* data);

// A width x height block at (x, y) in the buffer's own layout (B,G,R for colour, one byte per
// pixel for one band). The block must lie inside the buffer.
bool PutBlock(Id buffer, long x, long y, long width, long height, const void* data);
bool GetBlock(Id buffer, long x, long y, long width, long height, void* data);

// Reads the pixels on the line from (x0, y0) to (x1, y1), in order, skipping points outside
// the buffer, as many as fit in `capacity` bytes. Each pixel gives its bands in band order
// (red first for colour). Returns the number of pixels read, 0 on error.
long ReadLine(Id buffer, long x0, long y0, long x1, long y1, unsigned char* out, long capacity);

// --- files --------------------------------------------------------------------------------
// Loads a BMP, TIFF or raw file (bytes of the buffer's size: packed B,G,R for colour, rows top
// first) into an existing buffer of the same size. The format is chosen by the extension
// (".raw", ".bmp"/".dib", ".tif"/".tiff"), whose first bytes must agree ("BM", a TIFF
// signature), otherwise by the file's first bytes; no other decoder sees the file. The size is
// taken from the header and checked before any pixel is decoded. A BMP variant that cannot be
// decoded with its true colours is refused. Only regular files are read: a FIFO or a device
// is refused at once. Grey files fill all bands of a colour buffer; colour files load as grey
// into a one-band buffer.
bool LoadFile(const std::string& path, Id buffer);

constexpr long kFileBmp = 4;
// Writes the buffer as a BMP file (format kFileBmp only); replaces the file atomically through
// a temporary "<path>.partXXXXXX", and first removes the temporaries that interrupted writes
// left in the folder (ours, unchanged for a minute and not locked by a live writer).
bool SaveFile(Id buffer, const std::string& path, long format);

// --- processing ---------------------------------------------------------------------------
constexpr long kMirrorUpDown = 1;
constexpr long kMirrorLeftRight = 2;
// Source and destination of equal size and bands; they may be the same buffer.
bool Mirror(Id source, Id destination, long mode);

// --- graphics -----------------------------------------------------------------------------
Id NewGraphics(Id system);
// Drawing colour for the following figures (0..255 on one band, 0xRRGGBB on colour).
bool SetDrawColor(Id graphics, double colour);
constexpr long kGfxTextBackground = 12;
constexpr double kGfxTransparent = 0x1000059; // text leaves the pixels around glyphs alone
constexpr double kGfxOpaque = 0x1000058;      // text fills its box with the background colour
constexpr long kGfxBackColor = 13;
bool SetGraphicsOption(Id graphics, long code, double value);

// Figures are one pixel wide, clipped to the buffer, ends included.
bool DrawLine(Id graphics, Id buffer, long x0, long y0, long x1, long y1);
bool DrawRect(Id graphics, Id buffer, long x0, long y0, long x1, long y1); // two corners
bool DrawRectSized(Id graphics, Id buffer, long x, long y, long width, long height);
// Elliptic arc around (cx, cy) from startDeg to endDeg, counter-clockwise on screen. Angles of
// any size count modulo 360; an end at least 360 past the start gives the whole ellipse; a NaN
// or infinite angle is refused.
bool DrawArc(Id graphics, Id buffer, long cx, long cy, long rx, long ry, double startDeg,
             double endDeg);
// The same sector filled.
bool FillArc(Id graphics, Id buffer, long cx, long cy, long rx, long ry, double startDeg,
             double endDeg);
// UTF-8 text whose box has its top-left corner at (x, y), 13-pixel font with CJK glyphs. Needs
// a QGuiApplication for CJK; without one, ASCII is drawn in a built-in stroke font.
bool DrawText(Id graphics, Id buffer, long x, long y, const std::string& utf8);

// --- pattern models -----------------------------------------------------------------------
constexpr long kPatternGrey = 2; // the one model type: normalised grey template
// A model from a region of a buffer (a colour region is taken as grey). The region must lie
// inside the buffer and be at least 2 x 2.
Id NewPattern(Id system, Id image, long type, long x, long y, long width, long height);

// Model values (stored and saved with the model).
constexpr long kPatCount = 1;     // occurrences to look for
constexpr long kPatPrecision = 2; // sub-pixel precision level
constexpr long kPatMinScore = 3;  // acceptance score, 0..100
constexpr long kPatSureScore = 4; // score that ends a search early, 0..100
constexpr long kPatEffort = 5;    // search effort level
bool SetPatternValue(Id model, long which, double value);

// Model controls (kEnable / kDisable or a number).
constexpr long kPatPrepare = 0x22;    // prepare the model for searching
constexpr long kPatRotation = 0x80;   // search over rotations
constexpr long kPatAngleUp = 0x200;   // rotation range counter-clockwise, degrees
constexpr long kPatAngleDown = 0x400; // rotation range clockwise, degrees
bool SetPatternControl(Id model, long code, double value);

constexpr long kPatWidth = 10;
constexpr long kPatHeight = 11;
// kPatCount..kPatEffort, kPatWidth, kPatHeight and the control codes.
bool QueryPattern(Id model, long what, double* value);

// Writes the model's template into the buffer from (0, 0), clipped (grey into every band).
bool DrawPattern(Id model, Id buffer);

// Replaces the file atomically as SaveFile does: a failed save keeps the file saved before.
bool SavePattern(Id model, const std::string& path);
// A new model from a file of SavePattern; 0 for a missing, corrupt or foreign file, or for
// anything but a regular file.
Id RestorePattern(Id system, const std::string& path);

struct Match {
    double x = 0, y = 0; // top-left corner of the best match in the image
    double score = 0;    // 0..100
};
// Best match of the model in the buffer (normalised correlation); false when the buffer is
// smaller than the model.
bool FindPattern(Id model, Id image, Match* match);

// --- displays -----------------------------------------------------------------------------
// One display format exists: number, format text and init are accepted as given and ignored.
Id NewDisplay(Id system, long number, const char* format, long init);

// Shows the buffer in the window through a child widget that covers the window and paints the
// buffer at the display's zoom with the overlay on top; buffer kNone stops showing. The
// display follows every later write to the buffer and the overlay. GUI thread only; the window
// must outlive the call (the widget goes away with the window or the display).
bool ShowInWindow(Id display, Id buffer, QWidget* window);

// Zoom factors: n > 0 shows each pixel n x n, n < 0 every |n|-th pixel, 0 and +-1 mean 1:1.
bool ZoomDisplay(Id display, long zoomX, long zoomY);

constexpr long kDispKeyColor = 3010;    // query (and set): overlay value that is transparent
constexpr long kDispOverlayId = 3015;   // query: the overlay buffer, 0 while there is none
constexpr long kDispOverlay = 3016;     // set kEnable: the display keeps a one-band overlay of
                                        // the shown buffer's size, cleared to the key colour
constexpr long kDispOverlayLut = 3022;  // set to a 256-entry table buffer: overlay colours
constexpr long kDispOverlayShow = 3023; // set kEnable / kDisable: paint the overlay or not
constexpr long kDispMode = 3029;        // query: kModeWindowed
constexpr long kModeWindowed = 0x1000000;
constexpr long kDispZoomX = 3100; // query
constexpr long kDispZoomY = 3101; // query
bool SetDisplayOption(Id display, long code, double value);
bool QueryDisplay(Id display, long code, long* value);

// A copy of the buffer as an RGB32 image (grey for one band), at the zoom as displays use it;
// a null image on error. For painting a buffer yourself.
QImage ToImage(Id buffer, long zoom = 1);

} // namespace img
