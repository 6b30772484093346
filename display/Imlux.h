// CImlux: the imaging objects that put one camera image into one window, with a transparent
// overlay on top for the station's graphics.
//
// Use: construct, Init(window, width, height, bands), SetOverLay(window, &m_lSystem,
// &m_lDisplay, &m_lImage, &m_lOverlay, &m_lKeyColor), then work on the identifiers directly
// with the imaging library (imaging/Imaging.h, exported by this library as well). Destruction
// frees everything the object allocated. All calls on the GUI thread.
//
// Identifiers are 32-bit values held in `long` members so that the members can be handed to
// SetOverLay by address.
#pragma once

class QWidget;

class CImlux {
public:
    CImlux();
    // Copies every member one by one (both objects then name the same imaging objects; only
    // one of them may be destroyed without refused frees).
    CImlux(const CImlux& other);
    CImlux& operator=(const CImlux& other);
    // Calls Destroy.
    virtual ~CImlux();

    // Allocates the imaging objects for a width x height image of `bands` (1 or 3) bands and,
    // with a window, shows the image in it and prepares the overlay. Returns 1 on success, 0
    // when the application context (first binding in the process), the system or the display
    // could not be allocated. A null window allocates only and returns 1.
    int Init(QWidget* window, long width, long height, int bands);

    // Shows *image on *display in the window and prepares the overlay as Init does, with
    // *system for the look-up table; writes the overlay and its key colour through the two
    // out pointers. Does nothing to the overlay unless the display offers one and both the
    // image and display identifiers are non-zero.
    void SetOverLay(QWidget* window, long* system, long* display, long* image, long* overlay,
                    long* keyColor);

    // Copies m_lWidth x m_lHeight bytes from data into the one-band buffer from pixel (0, 0);
    // nothing when buffer is 0. The third argument is not used.
    void CKCopy(long buffer, unsigned char* data, int unused);

    // Frees the work buffers, image, overlay, overlay children, display (m_lDisplay becomes
    // 0), system and application context, each only where non-zero.
    void Destroy();

    long m_lBands;
    long m_lApplication; // non-zero only in the object whose Init bound the first window
    long m_lSystem;
    long m_lDisplay;
    long m_lImage;     // m_lBands bands, m_lWidth x m_lHeight, 8 bits
    long m_lAttribute; // attribute for buffers compatible with m_lImage (0x34)
    long m_lKeyColor;  // overlay value that is transparent
    long m_lWork[5];   // one-band work buffers of the image size
    long m_lOverlay;
    long m_lOverlayRed;
    long m_lOverlayGreen;
    long m_lOverlayBlue;
    long m_lWidth;
    long m_lHeight;

private:
    void PrepareOverlay(long system, long display, long image, long* overlay, long* keyColor,
                        bool makeBandChildren);
};
