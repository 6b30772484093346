// CSimGrabKit: a card kit without hardware. It has a fixed number of cards and a block of card
// memory; each capturing card has its own thread that paints a moving test picture with the
// card number into its two frames in turn (rows top first, BGR) and calls the frame callback.
// Safe to call from any thread. From a card's own frame callback, StopSnapEx and CloseSnapEx
// cannot stop that card's thread (it would wait for itself): a close there ends the thread
// after the callback returns, a stop does nothing, and StartSnapEx fails. EndCard must not be
// called from a frame callback.
#pragma once

#include "GrabKit.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CSimGrabKit : public CGrabKit {
public:
    // `cards` cards and `pages` x 4096 bytes of card memory (both at least 0).
    CSimGrabKit(int cards, int pages);
    ~CSimGrabKit() override; // stops every capture thread

    int GetCardTotal(int* count) override;
    std::string GetErrorString(int code) override;
    int BeginCard(int number, int* handle) override;
    int EndCard(int handle) override;

    int SetVideoStandard(int handle, int standard) override;
    int SetVideoSource(int handle, int bank, int input) override;
    int SetVideoFormat(int handle, int format) override;
    int SetScanMode(int handle, int mode) override;
    int AdjustVideo(int handle, int code, unsigned char value) override;
    int SetPLLFrequency(int handle, int frequency) override;
    int SelectCryOSC(int handle, int oscillator) override;
    int SetInputWindow(int handle, int left, int top, int width, int height) override;
    int SetOutputWindow(int handle, int left, int top, int width, int height) override;

    int GetStaticMem(int* pages) override;
    int SnapShot(int handle, int offset, int field, int first, int count) override;

    int OpenSnapEx(int handle, GrabSnapCallback callback, void* context) override;
    int StartSnapEx(int handle, int offset, int interlace, int frames) override;
    int StopSnapEx(int handle) override;
    int CloseSnapEx(int handle) override;

    int StaticMemLock(int offset, int bytes, std::uintptr_t* lock,
                      const unsigned char** address) override;
    int StaticMemUnlock(std::uintptr_t lock) override;

    int DataTransform(unsigned char* destination, const unsigned char* source, int width,
                      int height, int bits, int flag) override;

private:
    struct Card {
        int nNumber = 0;
        bool bOpen = false;
        int nWidth = 0;
        int nHeight = 0;
        GrabSnapCallback pCallback = nullptr;
        void* pContext = nullptr;
        int nOffset = 0;
        bool bStop = false;
        std::thread thread;
    };

    Card* FindOpen(int handle); // under m_mutex
    void StopCapture(Card& card, std::unique_lock<std::mutex>& lock);
    void CaptureLoop(Card* card);
    bool FitsInMemory(long long offset, long long bytes) const;
    void PaintFrame(const Card& card, int offset, int frameCount);

    std::mutex m_mutex; // card states
    std::condition_variable m_wake;
    std::vector<std::unique_ptr<Card>> m_cards;

    std::mutex m_memoryMutex; // held from StaticMemLock to StaticMemUnlock and while painting
    std::vector<unsigned char> m_memory;
    std::uintptr_t m_nLockToken = 0;
};
