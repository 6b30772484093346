/*
 * Paints the last part's verdict as coloured boxes and text, with its number and age. ShowPart
 * reduces the part to m_verdict and restarts two timers: the one-shot greys the result when no
 * newer part comes, and the one-second tick repaints so that the age advances. paintEvent asks the
 * text and colour methods anew each time, so a change of state needs just update(). The widget can
 * be placed from outside, or FollowCorner keeps it in its parent's lower right corner.
 */
#include "VerdictGlance.h"

#include "GridMetrics.h"
#include "ResultColours.h"
#include "ShownNames.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

int Clamp(double px, int low, int high) {
    return std::clamp(static_cast<int>(px), low, high);
}

// The largest pixel size up to `px` (not below 12) at which `text` fits `box` on one line.
int FittedPx(const QString& text, QFont font, const QRect& box, int px) {
    // Size 12 is taken without measuring, so a very long text may still be wider than the box. The
    // 8 leaves about 4 pixels on either side.
    for (; px > kMinCellTextPx; --px) {
        font.setPixelSize(px);
        if (QFontMetrics(font).horizontalAdvance(text) <= box.width() - 8)
            break;
    }
    return px;
}

void DrawBox(QPainter& painter, const QRect& box, const QColor& background, const QString& text,
             int px, bool bold) {
    painter.fillRect(box, background);
    QFont font = painter.font();
    font.setBold(bold);
    // Bold is set before the fitting, as bold text is usually wider.
    font.setPixelSize(FittedPx(text, font, box, px));
    painter.setFont(font);
    painter.setPen(ReadableTextColor(background));
    painter.drawText(box, Qt::AlignCenter, text);
}

} // namespace

// At 400 x 200 the upper band ends at 116 and the camera row takes 40: the mark is 194 x 110, the
// cameras are 128 wide at x 4, 136 and 268, and the failed items get a height of 42.
SGlanceLayout GlanceLayoutFor(QSize size) {
    SGlanceLayout layout;
    const int w = size.width(), h = size.height();
    const int top = h * 58 / 100;
    const int cameraHeight = h * 20 / 100;
    layout.mark = QRect(4, 4, w / 2 - 6, top - 6);
    layout.part = QRect(w / 2 + 4, 4, w - w / 2 - 8, top - 6);
    // The 16 is two outer margins and two gaps of 4 pixels each.
    const int tile = (w - 16) / 3;
    for (int camera = 0; camera < 3; ++camera)
        layout.cameras[camera] = QRect(4 + camera * (tile + 4), top + 2, tile, cameraHeight - 4);
    layout.failed = QRect(6, top + cameraHeight, w - 12, h - top - cameraHeight - 2);
    layout.nMarkPx = Clamp(layout.mark.height() * 0.62, kMinCellTextPx, 96);
    layout.nPartPx = Clamp(layout.part.height() / 4.0, kMinCellTextPx, 24);
    layout.nCameraPx = Clamp(layout.cameras[0].height() * 0.55, kMinCellTextPx, 22);
    layout.nFailedPx = Clamp(h * 0.085, 13, 18);
    return layout;
}

// Neither timer runs until the first ShowPart. Mouse events pass through to the widget beneath.
CVerdictGlance::CVerdictGlance(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("VerdictGlance"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_fresh.setSingleShot(true);
    m_fresh.setInterval(kPartFreshMs);
    connect(&m_fresh, &QTimer::timeout, this, &CVerdictGlance::MarkAged);
    m_ageTick.setInterval(1000);
    connect(&m_ageTick, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

// Starting a running timer restarts it, so each part gets a full fresh period. Parts that timed
// out or were not present are numbered too.
void CVerdictGlance::ShowPart(const SInspectedPart& part) {
    m_verdict = MakeGlanceVerdict(part);
    ++m_nPart;
    m_bAged = false;
    m_since.start();
    m_fresh.start();
    m_ageTick.start();
    update();
}

// Without a verdict there is nothing to age. m_ageTick goes on, so the age shown keeps counting.
void CVerdictGlance::MarkAged() {
    if (m_verdict.eMark == EGlanceMark::kNone || m_bAged)
        return;
    m_bAged = true;
    m_fresh.stop();
    update();
}

void CVerdictGlance::Clear() {
    m_verdict = SGlanceVerdict();
    m_nPart = 0;
    m_bAged = false;
    m_fresh.stop();
    m_ageTick.stop();
    update();
}

QString CVerdictGlance::MarkText() const {
    switch (m_verdict.eMark) {
    case EGlanceMark::kNone:
        return QStringLiteral("–");
    case EGlanceMark::kOk:
        return tr("OK");
    case EGlanceMark::kNg:
        return tr("NG");
    case EGlanceMark::kNoPart:
        return tr("NO PART");
    case EGlanceMark::kTimedOut:
        return tr("TIME-OUT");
    }
    return QString();
}

QString CVerdictGlance::CameraText(int camera) const {
    if (camera < 0 || camera > 2)
        return QString();
    const QString name = tr("CCD%1").arg(camera + 1);
    switch (m_verdict.cameras[camera]) {
    case ECameraMark::kOk:
        return tr("%1 OK").arg(name);
    case ECameraMark::kNg:
        return tr("%1 NG").arg(name);
    case ECameraMark::kNone:
        break;
    }
    return tr("%1 –").arg(name);
}

QString CVerdictGlance::FailedText() const {
    switch (m_verdict.eMark) {
    case EGlanceMark::kNone:
        return tr("No part judged yet");
    case EGlanceMark::kNoPart:
        return tr("The head pattern was not found: no item was judged");
    case EGlanceMark::kTimedOut:
        return tr("The inspection did not finish in time: no item was judged");
    case EGlanceMark::kOk:
        return QString();
    case EGlanceMark::kNg:
        break;
    }
    // Only a failed part gets here. The result is one line per camera with failures, such as
    // "CCD1: A, B" and below it "CCD3: C".
    QStringList lines;
    for (int camera = 0; camera < 3; ++camera) {
        if (m_verdict.failed[camera].empty())
            continue;
        QStringList names;
        for (const std::string& name : m_verdict.failed[camera])
            names << ShownItemName(name);
        // The number goes in first, so a percent sign in an item name is not taken for a
        // placeholder.
        lines << tr("CCD%1: %2").arg(camera + 1).arg(names.join(QStringLiteral(", ")));
    }
    return lines.join(QLatin1Char('\n'));
}

QString CVerdictGlance::PartText() const {
    return m_nPart > 0 ? tr("Part %1").arg(m_nPart) : QString();
}

QString CVerdictGlance::AgeText() const {
    if (m_nPart <= 0 || !m_since.isValid())
        return QString();
    const qint64 seconds = m_since.elapsed() / 1000;
    return m_bAged ? tr("%1 s ago, old").arg(seconds) : tr("%1 s ago").arg(seconds);
}

// Age outranks the verdict: an old result loses its colour while MarkText still names it.
QColor CVerdictGlance::MarkColour() const {
    if (m_bAged)
        return colours::kGlanceOld;
    switch (m_verdict.eMark) {
    case EGlanceMark::kOk:
        return colours::kGlanceOk;
    case EGlanceMark::kNg:
    case EGlanceMark::kTimedOut:
        return colours::kGlanceNg;
    case EGlanceMark::kNoPart:
        return colours::kGlanceNoPart;
    case EGlanceMark::kNone:
        break;
    }
    return colours::kGlanceNone;
}

// Unlike the mark, a camera that judged nothing keeps its own colour when the result ages.
QColor CVerdictGlance::CameraColour(int camera) const {
    if (camera < 0 || camera > 2)
        return colours::kGlanceNone;
    switch (m_verdict.cameras[camera]) {
    case ECameraMark::kOk:
        return m_bAged ? colours::kGlanceOld : colours::kGlanceOk;
    case ECameraMark::kNg:
        return m_bAged ? colours::kGlanceOld : colours::kGlanceNg;
    case ECameraMark::kNone:
        break;
    }
    return colours::kGlanceNone;
}

void CVerdictGlance::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const SGlanceLayout layout = GlanceLayoutFor(size());
    painter.fillRect(rect(), colours::kGlancePanel);
    DrawBox(painter, layout.mark, MarkColour(), MarkText(), layout.nMarkPx, true);
    for (int camera = 0; camera < 3; ++camera)
        DrawBox(painter, layout.cameras[camera], CameraColour(camera), CameraText(camera),
                layout.nCameraPx, true);

    // DrawBox leaves its own pen and font on the painter, so both are set again here.
    const QColor text = ReadableTextColor(colours::kGlancePanel);
    painter.setPen(text);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(layout.nPartPx);
    painter.setFont(font);
    const QRect upper = layout.part.adjusted(0, 0, 0, -layout.part.height() / 2);
    const QRect lower = layout.part.adjusted(0, layout.part.height() / 2, 0, 0);
    painter.drawText(upper, Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, PartText());
    font.setBold(false);
    font.setPixelSize(std::max(kMinCellTextPx, layout.nPartPx - 4));
    painter.setFont(font);
    painter.drawText(lower, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, AgeText());

    // Many failed items: smaller text, down to 12 pixels, before any is cut off at the bottom.
    const QString failed = FailedText();
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
    // The wrapped height is measured with the flags used for drawing. If no size fits, the loop
    // ends with 12 still set.
    for (int px = layout.nFailedPx; px >= kMinCellTextPx; --px) {
        font.setPixelSize(px);
        if (QFontMetrics(font).boundingRect(layout.failed, flags, failed).height() <=
            layout.failed.height())
            break;
    }
    painter.setFont(font);
    painter.drawText(layout.failed, flags, failed);
}

// Needs a parent at the time of the call. Qt does not call a filter twice when it is installed
// twice, so calling again just changes size and margin.
void CVerdictGlance::FollowCorner(QSize size, int bottomMarginPx) {
    m_cornerSize = size;
    m_nBottomMarginPx = bottomMarginPx;
    if (parentWidget())
        parentWidget()->installEventFilter(this);
    PlaceInCorner();
}

void CVerdictGlance::PlaceInCorner() {
    QWidget* host = parentWidget();
    if (!host || m_cornerSize.isEmpty())
        return;
    // In an 800 x 600 host, 300 x 200 with a margin of 30 lies at (500, 370). A host only 150 high
    // cuts the height to 150 and holds y at 0.
    const QSize size = m_cornerSize.boundedTo(host->size());
    const int bottom = std::max(0, host->height() - m_nBottomMarginPx);
    setGeometry(
        QRect(QPoint(host->width() - size.width(), std::max(0, bottom - size.height())), size));
    raise();
}

// A resize event comes after the host's size has changed, so PlaceInCorner reads the new one. The
// base class returns false, so the host still handles the event.
bool CVerdictGlance::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        PlaceInCorner();
    return QWidget::eventFilter(watched, event);
}
