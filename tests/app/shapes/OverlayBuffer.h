/*
 * Gives tests a real 8-bit pixel surface to draw on and read back. Drawing code reaches it through
 * its id, and the readers fetch the pixels anew on each call, so they show what has been drawn up
 * to that moment.
 */
#pragma once
// A one-band overlay buffer of the imaging library, cleared to a key colour, for drawing tests.
#include "imaging/Imaging.h"

#include <vector>

class COverlayBuffer {
public:
    static constexpr long kKey = 0;

    COverlayBuffer(long width = 640, long height = 480) : m_lWidth(width), m_lHeight(height) {
        img::SetContextOption(img::kCtxPrintErrors, 0);
        m_system = img::NewSystem();
        m_buffer = img::NewBuffer(m_system, 1, width, height, 8, img::kAttrImage);
        img::Clear(m_buffer, kKey);
    }
    ~COverlayBuffer() { img::Release(m_system); }
    // A copy would hold the same system id and release it a second time.
    COverlayBuffer(const COverlayBuffer&) = delete;
    COverlayBuffer& operator=(const COverlayBuffer&) = delete;

    long Id() const { return m_buffer; }
    std::vector<unsigned char> Pixels() const {
        std::vector<unsigned char> pixels(static_cast<size_t>(m_lWidth * m_lHeight));
        img::GetBlock(m_buffer, 0, 0, m_lWidth, m_lHeight, pixels.data());
        return pixels;
    }
    int At(long x, long y) const {
        unsigned char value = 0;
        img::GetBlock(m_buffer, x, y, 1, 1, &value);
        return value;
    }
    // Takes an int, so the long key colour and byte pixels compare as plain numbers.
    long CountNot(int value) const {
        long n = 0;
        for (unsigned char p : Pixels())
            n += p != value;
        return n;
    }

private:
    long m_lWidth, m_lHeight;
    img::Id m_system = 0;
    img::Id m_buffer = 0;
};
