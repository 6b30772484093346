#pragma once
// Every background colour the results view paints text on, in one table: the grids' cells and
// the verdict at a glance. Text on each is black or white, whichever reads better
// (ReadableTextColor), so every pair keeps the contrast readability guidelines ask of body text.
#include <QColor>

#include <vector>

namespace colours {
// The grids.
inline const QColor kHeader(0xDE, 0xE0, 0xDD);
inline const QColor kCell(Qt::white); // a cell nothing else colours
inline const QColor kCcd1Name(0x9D, 0xDA, 0xDB);
inline const QColor kCcd2Name(0x9B, 0xAE, 0xD2);
inline const QColor kCcd3Name(0xAA, 0xCC, 0xBA);
inline const QColor kCcd2Row(0x00, 0xFF, 0x00);
inline const QColor kCameraTitle(0xE6, 0xD8, 0xD8);
inline const QColor kPartTitle(0x78, 0xE6, 0x78);
inline const QColor kItemEven(0xE6, 0xF0, 0xE6);
inline const QColor kItemOdd(0xA0, 0xE6, 0xA0);
inline const QColor kPassValue(0x00, 0xFF, 0x00);
inline const QColor kFailValue(0xFF, 0x40, 0x40);
inline const QColor kCountsSince(0xDE, 0xE0, 0xDD);
inline const QColor kLogMark(0xD0, 0x00, 0x00); // the part log cannot be written
// The verdict at a glance.
inline const QColor kGlancePanel(0xF4, 0xF4, 0xF4);
inline const QColor kGlanceOk(0x1E, 0x7B, 0x34);
inline const QColor kGlanceNg(0xC6, 0x28, 0x28);
inline const QColor kGlanceNoPart(0xF2, 0xC2, 0x00);
inline const QColor kGlanceNone(0xE0, 0xE0, 0xE0); // nothing judged (yet, or by that camera)
inline const QColor kGlanceOld(0xBD, 0xBD, 0xBD);
} // namespace colours

// The table above, for whoever has to check every pair.
const std::vector<QColor>& ResultBackgrounds();
