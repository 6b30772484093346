/*
 * Turns an alignment estimate into signed figures and a colour, and keeps that label pinned to one
 * corner of its parent. SetTolerance and ShowEstimate store their input and then call Refresh,
 * which derives state, style, text, size and position from the two stored values. When the parent
 * is resized, the event filter repeats just the placing.
 */
#include "AlignmentBadge.h"

#include <QEvent>

#include <cmath>

namespace {

constexpr int kMarginPx = 6;

// One decimal with its sign: "+3.2", "−1.0" (U+2212); what rounds to zero shows "0.0".
QString Signed(double value) {
    // Rounding comes before the sign is chosen: -0.04 becomes -0.0, which compares equal to 0 and
    // so shows no sign, while -0.96 becomes -1.0 and keeps it.
    const double rounded = std::round(value * 10) / 10;
    if (rounded == 0) {
        return QStringLiteral("0.0");
    }
    const QString digits = QString::number(std::abs(rounded), 'f', 1);
    return (rounded > 0 ? QStringLiteral("+") : QStringLiteral("\u2212")) + digits;
}

} // namespace

CAlignmentBadge::CAlignmentBadge(QWidget* parent, Qt::Corner corner)
    : QLabel(parent), m_eCorner(corner) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextFormat(Qt::PlainText);
    QFont font = this->font();
    font.setBold(true);
    setFont(font);
    if (parent) {
        parent->installEventFilter(this);
    }
    Refresh();
}

void CAlignmentBadge::SetTolerance(const SAlignTolerance& tolerance) {
    m_tolerance = tolerance;
    Refresh();
}

void CAlignmentBadge::ShowEstimate(const SAlignment& seen) {
    m_shown = seen;
    Refresh();
}

void CAlignmentBadge::ShowNone() {
    ShowEstimate(SAlignment{});
}

QString CAlignmentBadge::FiguresText(const SAlignment& seen) {
    if (!seen.bValid) {
        return tr("—");
    }
    return tr("Δx %1 px  Δy %2 px  ∠ %3°")
        .arg(Signed(seen.dx), Signed(seen.dy), Signed(seen.angleDeg));
}

void CAlignmentBadge::Refresh() {
    // The tolerance is tested on the unrounded figures, so with a tolerance of 2.0 px a dx of 2.04
    // reads "+2.0" and is still outside.
    m_eState = !m_shown.bValid                           ? EState::kNone
               : IsWithinTolerance(m_shown, m_tolerance) ? EState::kWithin
                                                         : EState::kOutside;
    // The badge's own style sheet wins over the application's skin. A dark backing keeps
    // the figures readable over bright and dark pictures alike.
    const char* colour = m_eState == EState::kWithin    ? "#30e040"
                         : m_eState == EState::kOutside ? "#ff4040"
                                                        : "#e0e0e0";
    setStyleSheet(QStringLiteral("QLabel { color: %1; background-color: rgba(0, 0, 0, 160); "
                                 "padding: 2px 6px; border-radius: 3px; }")
                      .arg(QLatin1String(colour)));
    setText(FiguresText(m_shown));
    // Must follow setText and precede PlaceInCorner, because the right and bottom corners are
    // worked out from the label's new width and height.
    adjustSize();
    PlaceInCorner();
}

void CAlignmentBadge::PlaceInCorner() {
    const QWidget* parent = parentWidget();
    if (!parent) {
        return;
    }
    const bool bRight = m_eCorner == Qt::TopRightCorner || m_eCorner == Qt::BottomRightCorner;
    const bool bBottom = m_eCorner == Qt::BottomLeftCorner || m_eCorner == Qt::BottomRightCorner;
    // In a parent 640 wide, a badge 200 wide at the right goes to x = 640 - 200 - 6 = 434.
    move(bRight ? parent->width() - width() - kMarginPx : kMarginPx,
         bBottom ? parent->height() - height() - kMarginPx : kMarginPx);
    raise();
}

bool CAlignmentBadge::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        PlaceInCorner();
    }
    // The event is passed on rather than consumed, so the parent still handles its own resize.
    return QLabel::eventFilter(watched, event);
}
