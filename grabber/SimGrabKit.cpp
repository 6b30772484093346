/*
 * Simulates cards by painting pictures into one shared memory block. A caller opens a card with
 * BeginCard and sets its picture size with SetOutputWindow, then either takes one picture with
 * SnapShot or registers a callback with OpenSnapEx and starts the card's thread with StartSnapEx.
 * Pixels are read between StaticMemLock and StaticMemUnlock. m_mutex guards the card states and
 * m_memoryMutex the pixels; CaptureLoop holds neither while it runs a callback, so the callback
 * can call the kit.
 */
#include "SimGrabKit.h"

#include "SimTestPicture.h"

#include <QCoreApplication>
#include <chrono>
#include <cstring>

namespace {

constexpr int kHandleBase = 0x4700; // handle = base + card number
constexpr int kFailed = -1;
// About the frame rate of an analogue camera.
constexpr auto kFramePeriod = std::chrono::milliseconds(40);

} // namespace

CSimGrabKit::CSimGrabKit(int cards, int pages)
    : m_memory(static_cast<std::size_t>(std::max(0, pages)) * kGrabPageBytes) {
    for (int n = 1; n <= cards; ++n) {
        // Each card has its own heap address because a capture thread keeps a Card pointer. The
        // list does not change after construction, so GetCardTotal reads its size without the
        // lock.
        m_cards.push_back(std::make_unique<Card>());
        m_cards.back()->nNumber = n;
    }
}

CSimGrabKit::~CSimGrabKit() {
    // The threads run on this object, so they are joined before the members they use are
    // destroyed.
    std::unique_lock<std::mutex> lock(m_mutex);
    for (auto& card : m_cards)
        StopCapture(*card, lock);
}

int CSimGrabKit::GetCardTotal(int* count) {
    *count = static_cast<int>(m_cards.size());
    return m_cards.empty() ? kGrabErrorNoCard : 0;
}

std::string CSimGrabKit::GetErrorString(int code) {
    if (code == kGrabErrorNoCard)
        return QCoreApplication::translate("CGrabKit", "The simulated card kit has no cards "
                                                       "(GRABLET_SIM_CARDS is 0).")
            .toStdString();
    return QCoreApplication::translate("CGrabKit", "Card kit error %1.").arg(code).toStdString();
}

CSimGrabKit::Card* CSimGrabKit::FindOpen(int handle) {
    // Undoes the numbering of BeginCard: card 2 has handle 0x4702, which gives index 1.
    const int index = handle - kHandleBase - 1;
    if (index < 0 || index >= static_cast<int>(m_cards.size()) || !m_cards[index]->bOpen)
        return nullptr;
    return m_cards[index].get();
}

int CSimGrabKit::BeginCard(int number, int* handle) {
    std::lock_guard<std::mutex> lock(m_mutex);
    *handle = 0;
    if (number < 1 || number > static_cast<int>(m_cards.size()))
        return kFailed;
    // Opening a card that is already open succeeds too, with the same handle and its settings
    // kept.
    m_cards[number - 1]->bOpen = true;
    *handle = kHandleBase + number;
    return 0;
}

int CSimGrabKit::EndCard(int handle) {
    std::unique_lock<std::mutex> lock(m_mutex);
    Card* card = FindOpen(handle);
    if (!card)
        return kFailed;
    // The thread has to be gone before the card is reset: assigning over a joinable std::thread
    // terminates the program.
    StopCapture(*card, lock);
    const int number = card->nNumber;
    *card = Card();
    card->nNumber = number;
    return 0;
}

// The settings a real card would take have no effect on the simulated picture; a call is
// accepted for an open card only.
#define SIM_ACCEPT_FOR_OPEN_CARD(handle)                                                           \
    std::lock_guard<std::mutex> lock(m_mutex);                                                     \
    return FindOpen(handle) ? 0 : kFailed

int CSimGrabKit::SetVideoStandard(int handle, int) {
    SIM_ACCEPT_FOR_OPEN_CARD(handle);
}
int CSimGrabKit::SetVideoSource(int handle, int, int) {
    SIM_ACCEPT_FOR_OPEN_CARD(handle);
}
int CSimGrabKit::SetVideoFormat(int handle, int) {
    SIM_ACCEPT_FOR_OPEN_CARD(handle);
}
int CSimGrabKit::SetScanMode(int handle, int) {
    SIM_ACCEPT_FOR_OPEN_CARD(handle);
}
int CSimGrabKit::AdjustVideo(int handle, int, unsigned char) {
    SIM_ACCEPT_FOR_OPEN_CARD(handle);
}
int CSimGrabKit::SetPLLFrequency(int handle, int) {
    SIM_ACCEPT_FOR_OPEN_CARD(handle);
}
int CSimGrabKit::SelectCryOSC(int handle, int) {
    SIM_ACCEPT_FOR_OPEN_CARD(handle);
}
int CSimGrabKit::SetInputWindow(int handle, int, int, int, int) {
    SIM_ACCEPT_FOR_OPEN_CARD(handle);
}
#undef SIM_ACCEPT_FOR_OPEN_CARD

// The output window is the picture the card writes into its memory.
int CSimGrabKit::SetOutputWindow(int handle, int, int, int width, int height) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Card* card = FindOpen(handle);
    // The size is refused while a capture is attached, because StartSnapEx checked the memory
    // range against the old one.
    if (!card || width <= 0 || height <= 0 || card->thread.joinable())
        return kFailed;
    card->nWidth = width;
    card->nHeight = height;
    return 0;
}

int CSimGrabKit::GetStaticMem(int* pages) {
    *pages = static_cast<int>(m_memory.size() / kGrabPageBytes);
    return 0;
}

bool CSimGrabKit::FitsInMemory(long long offset, long long bytes) const {
    // The end may touch the end of the memory: with one page of 4096 bytes, offset 4096 still fits
    // 0 bytes but not 1.
    return offset >= 0 && bytes >= 0 && offset + bytes <= static_cast<long long>(m_memory.size());
}

void CSimGrabKit::PaintFrame(const Card& card, int offset, int frameCount) {
    std::lock_guard<std::mutex> memoryLock(m_memoryMutex);
    PaintSimTestPicture(m_memory.data() + offset, card.nWidth, card.nHeight, card.nNumber,
                        frameCount);
}

int CSimGrabKit::SnapShot(int handle, int offset, int, int, int) {
    // Painting works from a copy so that m_mutex is free meanwhile; PaintFrame may have to wait
    // for a reader that holds the memory lock.
    Card copy;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Card* card = FindOpen(handle);
        if (!card || card->thread.joinable() || card->nWidth <= 0 ||
            !FitsInMemory(offset, 3LL * card->nWidth * card->nHeight))
            return kFailed;
        copy.nNumber = card->nNumber;
        copy.nWidth = card->nWidth;
        copy.nHeight = card->nHeight;
    }
    PaintFrame(copy, offset, 0);
    return 0;
}

int CSimGrabKit::OpenSnapEx(int handle, GrabSnapCallback callback, void* context) {
    std::unique_lock<std::mutex> lock(m_mutex);
    Card* card = FindOpen(handle);
    if (!card || !callback)
        return kFailed;
    StopCapture(*card, lock); // a new callback never meets a running old capture
    card->pCallback = callback;
    card->pContext = context;
    return 0;
}

int CSimGrabKit::StartSnapEx(int handle, int offset, int, int) {
    std::unique_lock<std::mutex> lock(m_mutex);
    Card* card = FindOpen(handle);
    // Both frames must fit behind the offset: at 320 x 240 one takes 230400 bytes, so 460800 are
    // needed.
    if (!card || !card->pCallback || card->nWidth <= 0 ||
        !FitsInMemory(offset, 2LL * 3 * card->nWidth * card->nHeight))
        return kFailed;
    StopCapture(*card, lock);
    if (card->thread.joinable())
        return kFailed; // asked from the card's own callback: that thread goes on
    card->nOffset = offset;
    // StopCapture leaves the flag set; without this reset the new thread would end at its first
    // wait.
    card->bStop = false;
    card->thread = std::thread(&CSimGrabKit::CaptureLoop, this, card);
    return 0;
}

int CSimGrabKit::StopSnapEx(int handle) {
    std::unique_lock<std::mutex> lock(m_mutex);
    Card* card = FindOpen(handle);
    if (!card)
        return kFailed;
    StopCapture(*card, lock);
    return 0;
}

int CSimGrabKit::CloseSnapEx(int handle) {
    std::unique_lock<std::mutex> lock(m_mutex);
    Card* card = FindOpen(handle);
    if (!card)
        return kFailed;
    StopCapture(*card, lock);
    // When called from the card's own callback, StopCapture has returned without joining, and this
    // null is what makes CaptureLoop end on its next pass.
    card->pCallback = nullptr;
    card->pContext = nullptr;
    return 0;
}

// Called with `lock` held; releases it while the thread ends.
void CSimGrabKit::StopCapture(Card& card, std::unique_lock<std::mutex>& lock) {
    // A thread that ended by itself is still joinable, so a later call joins it here.
    if (!card.thread.joinable())
        return;
    if (card.thread.get_id() == std::this_thread::get_id())
        return; // from the card's own callback: joining would wait for ourselves
    // Set under m_mutex, so the capture thread cannot miss it between testing the flag and going
    // to sleep.
    card.bStop = true;
    m_wake.notify_all();
    // Moving the thread out first leaves nothing for a second caller to join once the lock is
    // released. The release is needed because the ending thread takes m_mutex to see bStop, and
    // its callback may be waiting for it in another call.
    std::thread thread = std::move(card.thread);
    lock.unlock();
    thread.join();
    lock.lock();
}

void CSimGrabKit::CaptureLoop(Card* card) {
    GrabSnapInfo info{card->nNumber, 0, 0, nullptr};
    GrabSnapCallback callback = nullptr;
    for (int frame = 0;; ++frame) {
        Card now;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // The wait is also the frame clock: a timeout returns false and leads to the next
            // frame, while bStop returns true at once and ends the thread.
            if (m_wake.wait_for(lock, kFramePeriod, [card] { return card->bStop; }))
                return;
            now.nNumber = card->nNumber;
            now.nWidth = card->nWidth;
            now.nHeight = card->nHeight;
            info.pContext = card->pContext;
            callback = card->pCallback;
        }
        if (!callback)
            return; // closed from its own callback: nothing left to call
        // Even frames go to the first half and odd ones to the second, 230400 bytes further on at
        // 320 x 240, so the previous frame stays whole while this one is painted. The callback
        // gets the half as nFrameIndex and a count that starts at 1.
        const int index = frame % 2;
        PaintFrame(now, card->nOffset + index * 3 * now.nWidth * now.nHeight, frame);
        info.nFrameCount = frame + 1;
        info.nFrameIndex = index;
        callback(&info);
    }
}

int CSimGrabKit::StaticMemLock(int offset, int bytes, std::uintptr_t* lock,
                               const unsigned char** address) {
    *lock = 0;
    *address = nullptr;
    if (!FitsInMemory(offset, bytes))
        return kFailed;
    // Stays locked on return, so painting for all cards waits until StaticMemUnlock. That call
    // must come from the same thread, as a std::mutex requires, and this thread must not lock
    // again before it.
    m_memoryMutex.lock();
    *lock = ++m_nLockToken;
    *address = m_memory.data() + offset;
    return 0;
}

int CSimGrabKit::StaticMemUnlock(std::uintptr_t lock) {
    // Only the holder of the memory lock can name its current token.
    if (lock == 0 || lock != m_nLockToken)
        return kFailed;
    m_memoryMutex.unlock();
    return 0;
}

int CSimGrabKit::DataTransform(unsigned char* destination, const unsigned char* source, int width,
                               int height, int bits, int) {
    if (!destination || !source || bits != 24 || width <= 0 || height <= 0)
        return kFailed;
    // Rows are tight and their order is reversed: at height 240, source row 0 lands in destination
    // row 239. The two buffers must not overlap, since rows are copied directly without a
    // temporary.
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height; ++y)
        std::memcpy(destination + (height - 1 - y) * row, source + y * row, row);
    return 0;
}
