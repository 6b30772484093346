#include "display/Imlux.h"

#include "imaging/Imaging.h"

namespace {

// Set until an Init has bound a window in this process; decides who allocates the
// application context.
bool g_bFirstBinding = true;

// The static colours of the screen palette, packed R,G,B.
const unsigned char kLowColours[10 * 3] = {
    0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x80, 0x00, 0x80, 0x80, 0x00, 0x00, 0x00, 0x80,
    0x80, 0x00, 0x80, 0x00, 0x80, 0x80, 0xC0, 0xC0, 0xC0, 0xC0, 0xDC, 0xC0, 0xA6, 0xCA, 0xF0};
const unsigned char kHighColours[10 * 3] = {
    0xFF, 0xFB, 0xF0, 0xA0, 0xA0, 0xA4, 0x80, 0x80, 0x80, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00,
    0xFF, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// One entry of the screen palette: the static colours at 0..9 and 246..255, grey elsewhere
// (what a palette screen shows for those indices).
void ScreenPaletteEntry(long index, unsigned char rgb[3]) {
    for (int c = 0; c < 3; ++c) {
        if (index >= 0 && index < 10)
            rgb[c] = kLowColours[index * 3 + c];
        else if (index >= 246 && index < 256)
            rgb[c] = kHighColours[(index - 246) * 3 + c];
        else
            rgb[c] = static_cast<unsigned char>(index);
    }
}

constexpr long kImageAttribute = img::kAttrImage;

} // namespace

CImlux::CImlux()
    : m_lBands(0), m_lApplication(0), m_lSystem(0), m_lDisplay(0), m_lImage(0), m_lAttribute(0),
      m_lKeyColor(0), m_lWork{0, 0, 0, 0, 0}, m_lOverlay(0), m_lOverlayRed(0), m_lOverlayGreen(0),
      m_lOverlayBlue(0), m_lWidth(0), m_lHeight(0) {}

CImlux::CImlux(const CImlux& other) {
    *this = other;
}

CImlux& CImlux::operator=(const CImlux& other) {
    m_lBands = other.m_lBands;
    m_lApplication = other.m_lApplication;
    m_lSystem = other.m_lSystem;
    m_lDisplay = other.m_lDisplay;
    m_lImage = other.m_lImage;
    m_lAttribute = other.m_lAttribute;
    m_lKeyColor = other.m_lKeyColor;
    for (int i = 0; i < 5; ++i)
        m_lWork[i] = other.m_lWork[i];
    m_lOverlay = other.m_lOverlay;
    m_lOverlayRed = other.m_lOverlayRed;
    m_lOverlayGreen = other.m_lOverlayGreen;
    m_lOverlayBlue = other.m_lOverlayBlue;
    m_lWidth = other.m_lWidth;
    m_lHeight = other.m_lHeight;
    return *this;
}

CImlux::~CImlux() {
    Destroy();
}

int CImlux::Init(QWidget* window, long width, long height, int bands) {
    if (g_bFirstBinding)
        m_lApplication = img::NewContext();
    img::SetContextOption(img::kCtxPrintErrors, 0);
    m_lSystem = img::NewSystem();
    m_lDisplay = img::NewDisplay(m_lSystem, img::kDefault, "default", img::kDefault);

    m_lBands = bands;
    m_lWidth = width;
    m_lHeight = height;
    m_lAttribute = kImageAttribute;
    m_lImage = img::NewBuffer(m_lSystem, bands, width, height, 8, m_lAttribute);
    for (long& work : m_lWork)
        if (work == 0)
            work = img::NewBuffer(img::kDefault, 1, width, height, 8, m_lAttribute);

    if ((g_bFirstBinding && m_lApplication == 0) || m_lSystem == 0 || m_lDisplay == 0)
        return 0;
    if (!window)
        return 1;

    // The image is shown here on the calling (GUI) thread: widgets may not be touched from
    // another thread, so no helper thread is started and nothing needs to wait for one.
    img::ShowInWindow(m_lDisplay, m_lImage, window);
    g_bFirstBinding = false;
    PrepareOverlay(m_lSystem, m_lDisplay, m_lImage, &m_lOverlay, &m_lKeyColor, true);
    return 1;
}

void CImlux::SetOverLay(QWidget* window, long* system, long* display, long* image, long* overlay,
                        long* keyColor) {
    if (!system || !display || !image || !overlay || !keyColor)
        return;
    if (window && *display != 0 && *image != 0)
        img::ShowInWindow(*display, *image, window);
    PrepareOverlay(*system, *display, *image, overlay, keyColor, false);
}

void CImlux::PrepareOverlay(long system, long display, long image, long* overlay, long* keyColor,
                            bool makeBandChildren) {
    long mode = 0;
    if (!img::QueryDisplay(display, img::kDispMode, &mode) || mode != img::kModeWindowed ||
        image == 0 || display == 0)
        return;
    img::SetDisplayOption(display, img::kDispOverlayShow, img::kDisable);
    img::SetDisplayOption(display, img::kDispOverlay, img::kEnable);
    img::QueryDisplay(display, img::kDispOverlayId, overlay);
    img::QueryDisplay(display, img::kDispKeyColor, keyColor);
    img::Clear(*overlay, double(*keyColor));
    img::SetGraphicsOption(img::kDefault, img::kGfxTextBackground, img::kGfxTransparent);

    long overlayBands = 0;
    img::QueryBuffer(*overlay, img::kBufBands, &overlayBands);
    if (overlayBands == 1) {
        // Overlay values show through this table: static colours at both ends, grey between,
        // and the key entry exactly the screen colour that keys the overlay.
        img::Id lut = img::NewBuffer(system, 3, 256, 1, 8, img::kAttrTable);
        img::FillRamp(lut, 0, 0.0, 255, 255.0);
        img::Id low = img::NewSpan(lut, 0, 10);
        img::PutFrame(low, img::kPackedRgb, kLowColours);
        img::Id high = img::NewSpan(lut, 246, 10);
        img::PutFrame(high, img::kPackedRgb, kHighColours);
        // SetOverLay reads the palette at the object's own key; the views pass &m_lKeyColor,
        // so both are the key just inquired.
        const long keyIndex = makeBandChildren ? *keyColor : m_lKeyColor;
        unsigned char keyRgb[3];
        ScreenPaletteEntry(keyIndex, keyRgb);
        img::Id keyEntry = img::NewSpan(lut, keyIndex, 1);
        img::PutFrame(keyEntry, img::kPackedRgb, keyRgb);
        img::SetDisplayOption(display, img::kDispOverlayLut, lut);
        img::Release(keyEntry);
        img::Release(high);
        img::Release(low);
        img::Release(lut);
    } else if (makeBandChildren) {
        m_lOverlayRed = img::NewBandChild(*overlay, 0);
        m_lOverlayGreen = img::NewBandChild(*overlay, 1);
        m_lOverlayBlue = img::NewBandChild(*overlay, 2);
    }
    img::SetBufferOption(*overlay, img::kBufFollow, img::kDefault);
    img::SetDisplayOption(display, img::kDispOverlayShow, img::kEnable);
}

void CImlux::CKCopy(long buffer, unsigned char* data, int /*unused*/) {
    if (buffer != 0)
        img::PutBlock(buffer, 0, 0, m_lWidth, m_lHeight, data);
}

void CImlux::Destroy() {
    for (long work : m_lWork)
        if (work != 0)
            img::Release(work);
    if (m_lImage != 0)
        img::Release(m_lImage);
    if (m_lOverlay != 0)
        img::Release(m_lOverlay);
    if (m_lOverlayRed != 0)
        img::Release(m_lOverlayRed);
    if (m_lOverlayBlue != 0)
        img::Release(m_lOverlayBlue);
    if (m_lOverlayGreen != 0)
        img::Release(m_lOverlayGreen);
    if (m_lDisplay != 0) {
        img::Release(m_lDisplay);
        m_lDisplay = 0;
    }
    if (m_lSystem != 0)
        img::Release(m_lSystem);
    if (m_lApplication != 0)
        img::Release(m_lApplication);
}
