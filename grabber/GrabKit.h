// CGrabKit: the frame-grabber card kit that CGrablet drives. One process-wide kit, chosen
// explicitly (GrabKitSelect.h); a real card backend and the simulated kit sit behind the same
// calls, so CGrablet never knows which it got.
//
// Results: 0 is success wherever a call returns a status. Card handles are the kit's; a call
// with a handle the kit did not give out fails and changes nothing.
#pragma once

#include <cstdint>
#include <string>

// What the kit hands to the frame callback, once per captured frame of a card.
struct GrabSnapInfo {
    std::int32_t nCard;       // 1-based card number
    std::int32_t nFrameCount; // frames delivered since the capture started
    std::int32_t nFrameIndex; // which of the card's two frames was just filled: 0 or 1
    void* pContext;           // the context given to OpenSnapEx
};

// Runs on the kit's capture thread of the card; the result is not used.
using GrabSnapCallback = int (*)(GrabSnapInfo* info);

// The kit's error code for "no card present".
inline constexpr int kGrabErrorNoCard = -8;
// Card memory is reserved and reported in pages of this many bytes.
inline constexpr int kGrabPageBytes = 4096;

class CGrabKit {
public:
    virtual ~CGrabKit() = default;

    virtual int GetCardTotal(int* count) = 0;
    virtual std::string GetErrorString(int code) = 0;
    virtual int BeginCard(int number, int* handle) = 0; // number is 1-based
    virtual int EndCard(int handle) = 0;

    virtual int SetVideoStandard(int handle, int standard) = 0;
    virtual int SetVideoSource(int handle, int bank, int input) = 0;
    virtual int SetVideoFormat(int handle, int format) = 0;
    virtual int SetScanMode(int handle, int mode) = 0;
    virtual int AdjustVideo(int handle, int code, unsigned char value) = 0;
    virtual int SetPLLFrequency(int handle, int frequency) = 0;
    virtual int SelectCryOSC(int handle, int oscillator) = 0;
    virtual int SetInputWindow(int handle, int left, int top, int width, int height) = 0;
    virtual int SetOutputWindow(int handle, int left, int top, int width, int height) = 0;

    // Size of the card memory in 4096-byte pages.
    virtual int GetStaticMem(int* pages) = 0;
    // One frame into the card memory at `offset`; returns when it is there.
    virtual int SnapShot(int handle, int offset, int field, int first, int count) = 0;

    // Continuous capture: OpenSnapEx registers the callback, StartSnapEx fills the two frames
    // at `offset` in turn and calls it after each one, StopSnapEx halts (the callback stays
    // registered), CloseSnapEx halts and forgets it. Stop and Close return only when the
    // capture thread has ended, so no callback runs after them.
    virtual int OpenSnapEx(int handle, GrabSnapCallback callback, void* context) = 0;
    virtual int StartSnapEx(int handle, int offset, int interlace, int frames) = 0;
    virtual int StopSnapEx(int handle) = 0;
    virtual int CloseSnapEx(int handle) = 0;

    // Access to `bytes` of card memory from `offset`; the kit does not write that part until
    // StaticMemUnlock. Lock and unlock on the same thread.
    virtual int StaticMemLock(int offset, int bytes, std::uintptr_t* lock,
                              const unsigned char** address) = 0;
    virtual int StaticMemUnlock(std::uintptr_t lock) = 0;

    // Card memory (rows top first) into a 24-bit bitmap with bottom-up rows.
    virtual int DataTransform(unsigned char* destination, const unsigned char* source, int width,
                              int height, int bits, int flag) = 0;
};
