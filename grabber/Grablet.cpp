#include "Grablet.h"

#include "GrabKitSelect.h"
#include "GrabletCanvas.h"
#include "GrabletMessage.h"

#include <QCoreApplication>
#include <QImage>
#include <QMetaObject>
#include <QThread>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

QString Tr(const char* text) {
    return QCoreApplication::translate("CGrablet", text);
}

void ShowNotEnoughMemory() {
    ShowGrabletMessage(Tr("not enough memory, Please alloc memory anew!"), Tr("error"),
                       GrabletIcon::Warning);
}

// Frames handed to GUI threads and not yet drawn or dropped, over all windows.
constexpr int kMaxQueuedFrames = 8;
std::atomic<int> g_nQueuedFrames{0};

// Counts one queued frame for as long as the queued call exists, run or discarded.
struct CQueuedFrame {
    ~CQueuedFrame() { --g_nQueuedFrames; }
};

// Set while this thread runs a frame callback. A capture thread cannot stop itself (the kit
// would wait for the thread that asks), and stopping another card's thread from there can wait
// on that thread stopping this one, so every call that stops or starts capture is refused
// there.
thread_local bool t_bInFrameCallback = false;

bool RefusedInFrameCallback(const char* operation) {
    if (!t_bInFrameCallback)
        return false;
    std::fprintf(stderr,
                 "%s: Grablet: %s called from the frame callback is refused; call it from "
                 "the thread that owns the CGrablet\n",
                 program_invocation_short_name, operation);
    return true;
}

long long StaticMemoryBytes(CGrabKit& kit) {
    int pages = 0;
    return kit.GetStaticMem(&pages) == 0 ? static_cast<long long>(pages) * kGrabPageBytes : 0;
}

long long FrameBytes(const CardRecord& card) {
    return 3LL * card.nWidth * card.nHeight;
}

} // namespace

CGrablet::CGrablet()
    : m_pCards(nullptr), m_nTransformFlag(0), m_nCards(0), m_hWnd{}, m_bSnapping(0) {}

CGrablet::CGrablet(const CGrablet& other) : m_hWnd{} {
    CopyFrom(other);
}

CGrablet& CGrablet::operator=(const CGrablet& other) {
    if (this != &other)
        CopyFrom(other);
    return *this;
}

void CGrablet::CopyFrom(const CGrablet& other) {
    m_pCards = other.m_pCards;
    m_nTransformFlag = other.m_nTransformFlag;
    m_nCards = other.m_nCards;
    for (int i = 0; i < 4; ++i)
        m_hWnd[i] = other.m_hWnd[i].load();
    m_bSnapping = other.m_bSnapping;
}

CGrablet::~CGrablet() {
    SnapEx(0); // the kit's threads have ended: nothing reads the records any more
    if (!m_pCards)
        return;
    for (int n = 0; n < m_nCards; ++n) {
        GrabKit().EndCard(m_pCards[n].nHandle);
        delete[] m_pCards[n].pBuffer;
    }
    delete[] m_pCards;
}

int CGrablet::InitCard(int width, int height, int count, int standard, int input, int format) {
    if (RefusedInFrameCallback("InitCard"))
        return 0;
    CGrabKit& kit = GrabKit();
    int present = 0;
    kit.GetCardTotal(&present);
    if (present <= 0) {
        ShowGrabletMessage(QString::fromStdString(kit.GetErrorString(kGrabErrorNoCard)),
                           Tr("Error message"), GrabletIcon::Warning);
        return 0;
    }
    width = width / 4 * 4;
    height = height / 2 * 2;
    // Two frames of every card must be addressable by the kit's 32-bit memory offsets.
    if (count < 1 || count > 64 || width <= 0 || height <= 0 ||
        3LL * width * height * 2 * count > INT_MAX) {
        std::fprintf(stderr, "%s: Grablet: cannot open %d card(s) of %d x %d pixels\n",
                     program_invocation_short_name, count, width, height);
        return 0;
    }
    if (m_pCards) { // opened before: close those cards first
        CardRecord* old = m_pCards;
        SnapEx(0);
        for (int n = 0; n < m_nCards; ++n) {
            kit.EndCard(old[n].nHandle);
            delete[] old[n].pBuffer;
        }
        m_pCards = nullptr;
        delete[] old;
    }
    m_nCards = count;
    m_pCards = new (std::nothrow) CardRecord[count]();
    if (!m_pCards) {
        m_nCards = 0;
        return 0;
    }
    for (int n = 0; n < count; ++n) {
        CardRecord& card = m_pCards[n];
        kit.BeginCard(n + 1, &card.nHandle);
        const int handle = card.nHandle;
        std::memset(card.ucAdjust, 128, sizeof(card.ucAdjust));
        card.nWindowIndex = n;
        card.pOwner = this;
        card.bShow = true;
        kit.SetVideoStandard(handle, standard);
        card.nWidth = width;
        card.nHeight = height;
        kit.SetVideoSource(handle, 0, input);
        kit.SetVideoFormat(handle, format);
        kit.SetScanMode(handle, 0);
        kit.AdjustVideo(handle, 1, card.ucAdjust[1]);
        kit.AdjustVideo(handle, 2, card.ucAdjust[2]);
        kit.AdjustVideo(handle, 3, card.ucAdjust[0]);
        kit.AdjustVideo(handle, 4, card.ucAdjust[3]);
        kit.SetPLLFrequency(handle, 245);
        kit.SelectCryOSC(handle, 0);
        kit.SetInputWindow(handle, 0, 0, width, height);
        kit.SetOutputWindow(handle, 0, 0, width, height);
        card.pInfo = &card.bmpInfo;
        BitmapInfoHeader& header = card.bmpInfo.bmiHeader;
        header = BitmapInfoHeader{};
        header.biSize = sizeof(BitmapInfoHeader);
        header.biWidth = width;
        header.biHeight = height;
        header.biPlanes = 1;
        header.biBitCount = 24;
        card.pBuffer = new (std::nothrow) std::uint8_t[FrameBytes(card)]();
    }
    return 1;
}

void CGrablet::SnapEx(int on) {
    if (RefusedInFrameCallback(on ? "SnapEx(1)" : "SnapEx(0)"))
        return;
    m_bSnapping = on;
    if (on) {
        StartCapture(true);
        return;
    }
    if (!m_pCards)
        return;
    for (int n = 0; n < m_nCards; ++n) {
        GrabKit().StopSnapEx(m_pCards[n].nHandle);
        GrabKit().CloseSnapEx(m_pCards[n].nHandle);
    }
}

void CGrablet::SnapExPause(int pause) {
    if (RefusedInFrameCallback("SnapExPause"))
        return;
    if (!pause) {
        StartCapture(m_bSnapping == 0);
        return;
    }
    if (!m_pCards)
        return;
    for (int n = 0; n < m_nCards; ++n)
        GrabKit().StopSnapEx(m_pCards[n].nHandle);
}

// Lays the cards' frame pairs one after the other from offset 0 and starts each card.
void CGrablet::StartCapture(bool open) {
    if (!m_pCards)
        return;
    CGrabKit& kit = GrabKit();
    const long long memory = StaticMemoryBytes(kit);
    long long offset = 0;
    long long frame = 0;
    for (int n = 0; n < m_nCards; ++n) {
        CardRecord& card = m_pCards[n];
        if (open)
            kit.OpenSnapEx(card.nHandle, &CGrablet::SnapThreadCallbackEx, &card);
        card.nMemOffset = static_cast<std::int32_t>(offset);
        if (kit.StartSnapEx(card.nHandle, card.nMemOffset, 1, 2) == 0) {
            frame = FrameBytes(card);
            offset += 2 * frame;
        }
        if (m_nCards * frame * 2 > memory) {
            ShowNotEnoughMemory();
            kit.CloseSnapEx(card.nHandle);
            break;
        }
    }
}

int CGrablet::SnapThreadCallbackEx(GrabSnapInfo* info) {
    auto* card = info ? static_cast<CardRecord*>(info->pContext) : nullptr;
    if (!card || !card->pOwner)
        return 1;
    struct CInCallback {
        CInCallback() { t_bInFrameCallback = true; }
        ~CInCallback() { t_bInFrameCallback = false; }
    } inCallback;
    const long long source = card->nMemOffset + info->nFrameIndex * FrameBytes(*card);
    card->pOwner->DeliverFrame(*card, static_cast<int>(source));
    card->pOwner->OnFrame();
    return 1;
}

// Converts the frame at `offset` of the card memory into the card's buffer and draws it when
// the card has a window and its show flag is set. False when the frame could not be converted.
bool CGrablet::DeliverFrame(CardRecord& card, int offset) {
    CGrabKit& kit = GrabKit();
    bool converted = false;
    if (card.pBuffer) {
        std::uintptr_t lock = 0;
        const unsigned char* address = nullptr;
        if (kit.StaticMemLock(offset, static_cast<int>(FrameBytes(card)), &lock, &address) == 0) {
            converted = kit.DataTransform(card.pBuffer, address, card.nWidth, card.nHeight, 24,
                                          m_nTransformFlag) == 0;
            kit.StaticMemUnlock(lock);
        }
    }
    const int index = card.nWindowIndex;
    if (index < 0 || index >= 4 || index >= m_nCards || !card.pBuffer)
        return converted;
    QWidget* window = m_hWnd[index];
    if (window && m_pCards[index].bShow)
        ShowImage(window, card.pBuffer, card.pInfo);
    return converted;
}

void CGrablet::ShotOne() {
    if (RefusedInFrameCallback("ShotOne"))
        return;
    SnapEx(0);
    if (!m_pCards)
        return;
    CGrabKit& kit = GrabKit();
    bool complete = true;
    int pages = 0;
    if (kit.GetStaticMem(&pages) == 0) {
        const long long memory = static_cast<long long>(pages) * kGrabPageBytes;
        // Card n's shot lies where continuous capture puts its first frame, after the frame
        // pairs of the cards before it: the last shot must end inside the memory.
        long long offset = 0;
        long long end = 0;
        for (int n = 0; n < m_nCards; ++n) {
            end = offset + FrameBytes(m_pCards[n]);
            offset += 2 * FrameBytes(m_pCards[n]);
        }
        if (end > memory) {
            ShowNotEnoughMemory();
            return;
        }
        offset = 0;
        for (int n = 0; n < m_nCards; ++n) {
            CardRecord& card = m_pCards[n];
            card.nMemOffset = static_cast<std::int32_t>(offset);
            if (kit.SnapShot(card.nHandle, card.nMemOffset, 0, 1, 2) != 0) {
                std::fprintf(stderr, "%s: Grablet: card %d took no picture\n",
                             program_invocation_short_name, n + 1);
                complete = false;
            }
            offset += 2 * FrameBytes(card);
        }
    }
    for (int n = 0; n < m_nCards; ++n) {
        if (!DeliverFrame(m_pCards[n], m_pCards[n].nMemOffset)) {
            std::fprintf(stderr, "%s: Grablet: card %d: its picture could not be read\n",
                         program_invocation_short_name, n + 1);
            complete = false;
        }
    }
    // OnFrame promises a new frame of every card; a buffer left from before is none.
    if (complete)
        OnFrame();
}

void CGrablet::SetWindow(QWidget* const* windows, int count) {
    if (!windows || count < 0 || count > m_nCards)
        return;
    for (int i = 0; i < count && i < 4; ++i)
        m_hWnd[i] = windows[i];
}

void CGrablet::EnableShowImage(int card, bool show) {
    if (m_pCards && card >= 0 && card < m_nCards)
        m_pCards[card].bShow = show;
}

void CGrablet::ShowImage(QWidget* window, const std::uint8_t* data, const BitmapInfo* info) {
    if (!window || !data || !info)
        return;
    const BitmapInfoHeader& header = info->bmiHeader;
    if (header.biBitCount != 24 || header.biWidth <= 0 || header.biHeight == 0)
        return;
    const int width = header.biWidth;
    const int height = header.biHeight > 0 ? header.biHeight : -header.biHeight;
    // The buffer's rows are packed (width x 3 bytes each, as the frame buffers and
    // LoadImageA keep them); only the file rows are padded to 4 bytes.
    const qsizetype stride = static_cast<qsizetype>(width) * 3;
    // A deep copy in top-first row order: the caller's buffer changes with the next frame.
    const QImage view(data, width, height, stride, QImage::Format_BGR888);
    const QImage frame = header.biHeight > 0 ? view.mirrored(false, true) : view.copy();
    if (QThread::currentThread() == window->thread()) {
        CGrabletCanvas::Of(window)->SetFrame(frame);
        return;
    }
    // Queued to the window's thread; dropped if the window is gone by then. While the GUI
    // thread lags, frames are dropped here rather than piling up in its queue.
    if (g_nQueuedFrames.fetch_add(1) >= kMaxQueuedFrames) {
        --g_nQueuedFrames;
        return;
    }
    auto queued = std::make_shared<CQueuedFrame>();
    QMetaObject::invokeMethod(
        window, [window, frame, queued] { CGrabletCanvas::Of(window)->SetFrame(frame); },
        Qt::QueuedConnection);
}

void CGrablet::AdjustVideo(int handle, int code, std::uint8_t value) {
    GrabKit().AdjustVideo(handle, code, value);
}
