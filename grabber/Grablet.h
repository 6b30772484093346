// CGrablet: frame-grabber cards for a station. Opens one or more cards of the process's card
// kit (GrabKitSelect.h), captures continuously or one frame at a time into the card memory,
// converts every frame into a 24-bit bitmap with bottom-up rows in main memory, draws it into
// a window per card when asked, and calls OnFrame, which a derived class supplies. Saves and
// loads such bitmaps as BMP files.
//
// Threads: the operations are called on one thread (the GUI thread when windows are used).
// During continuous capture the kit's capture threads convert the frames, hand them to the GUI
// thread for drawing (never touching a widget themselves) and call OnFrame, so OnFrame must be
// safe on those threads. A frame buffer may be read while a capture thread writes it.
// From OnFrame (or anything else running in a frame callback), InitCard, SnapEx, SnapExPause
// and ShotOne are refused: they return at once without any effect (InitCard with 0) and say
// so on standard error. A capture thread cannot stop itself, and two cards stopping each
// other would wait on each other; to stop from OnFrame, signal the owner's thread (e.g. a
// queued call) and stop there.
// A derived class whose OnFrame uses its own members calls SnapEx(0) in its own destructor:
// by the time ~CGrablet stops the capture, the derived part is gone.
// Windows given to SetWindow must outlive the capture (or be replaced by null first).
#pragma once

#include "GrabKit.h"
#include "GrabletBitmap.h"

#include <atomic>
#include <cstdint>

class QWidget;
class CGrablet;

// One card in use.
struct CardRecord {
    std::int32_t nHandle;      // the kit's handle
    std::uint8_t ucAdjust[4];  // video adjustment values, 128 after InitCard
    std::int32_t nWidth;       // pixels, a multiple of 4
    std::int32_t nHeight;      // pixels, a multiple of 2
    BitmapInfo* pInfo;         // points to bmpInfo
    std::uint8_t* pBuffer;     // nWidth x nHeight x 3 bytes, rows bottom-up; may be null
    BitmapInfo bmpInfo;        // 40-byte header, 24 bits, and colour table room
    std::int32_t nMemOffset;   // this card's two frames in the card memory
    std::int32_t nWindowIndex; // which m_hWnd this card draws into
    CGrablet* pOwner;          // the object that opened the card
    std::atomic<bool> bShow;   // draw this card's frames
};

class CGrablet {
public:
    CGrablet();
    // Copies every member one by one: the copies share one card array, and only one of them
    // may be destroyed while the cards are open.
    CGrablet(const CGrablet& other);
    CGrablet& operator=(const CGrablet& other);
    // Stops capture (the kit's threads have ended when it returns), closes the cards and frees
    // their buffers.
    virtual ~CGrablet();

    // Called after every delivered frame: on a capture thread during continuous capture, on
    // the caller's thread after ShotOne.
    virtual void OnFrame() = 0;

    // Opens cards 1..count for a width x height picture (width rounded down to a multiple of
    // 4, height to a multiple of 2). 1 on success; 0 when the kit has no card (its error text
    // is shown), the count is not 1 or more, or the records cannot be allocated.
    int InitCard(int width, int height, int count, int standard, int input, int format);
    // Non-zero starts continuous capture on every card, 0 stops and closes it.
    void SnapEx(int on);
    // Non-zero halts continuous capture without closing it, 0 starts it again.
    void SnapExPause(int pause);
    // Ends continuous capture, captures one frame on every card, calls OnFrame once. The shots
    // lie where continuous capture puts each card's first frame (card n after the frame pairs
    // of the cards before it); when the last one would not end inside the card memory, the
    // memory message is shown and nothing is captured. A card that takes no picture, or whose
    // picture cannot be read, is said on standard error, and OnFrame is then not called.
    void ShotOne();
    // Windows for cards 0..count-1 (at most 4); nothing is stored when count exceeds the cards.
    void SetWindow(QWidget* const* windows, int count);
    // Draw card n's frames (when it has a window) or not; other n are ignored.
    void EnableShowImage(int card, bool show);
    // Pixel data in memory (frame buffers, ShowImage, SaveImage, LoadImageA): 24-bit rows of
    // exactly width x 3 bytes, bottom-up, without padding. In BMP files every row is padded
    // to a multiple of 4 bytes, as BMP readers expect.
    //
    // Draws the bitmap at the window's top-left corner at its own size. From a thread other
    // than the window's, the picture is copied and drawn later on the window's thread.
    void ShowImage(QWidget* window, const std::uint8_t* data, const BitmapInfo* info);
    void AdjustVideo(int handle, int code, std::uint8_t value);
    // Writes a BMP file (replacing the file atomically); the header's image size becomes the
    // padded rows' byte count. 1 written, 0 failed (message shown).
    int SaveImage(const char* path, BitmapInfo* info, const std::uint8_t* data);
    // Reads a BMP file into `info` (room for a BitmapInfo) and `data` (room for the width x
    // height x 3 bytes that `info` gives on entry). A file whose header describes a picture
    // larger than that room is refused, even when the file itself holds fewer bytes (the
    // header handed back would describe more than the buffer holds); a file shorter than its
    // header says fills what it holds. 1 read, 0 failed (message shown; the buffers are then
    // unchanged).
    int LoadImageA(const char* path, BitmapInfo* info, std::uint8_t* data);

    // The frame callback handed to the kit; the context is the card's record. Always 1.
    static int SnapThreadCallbackEx(GrabSnapInfo* info);

    CardRecord* m_pCards;
    std::int32_t m_nTransformFlag;
    std::int32_t m_nCards;
    std::atomic<QWidget*> m_hWnd[4];
    std::int32_t m_bSnapping;

private:
    void StartCapture(bool open);
    bool DeliverFrame(CardRecord& card, int offset);
    void CopyFrom(const CGrablet& other);
};
