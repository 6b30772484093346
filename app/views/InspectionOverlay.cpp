/*
 * Draws one inspected part's shapes and failed item names, or a mark for the whole part, over the
 * camera picture in a widget that an event filter keeps on the control's geometry. ShowFigures
 * stores the data and starts the fresh timer. When that runs out, or MarkAged is called sooner,
 * the drawing fades and a one-second tick repaints its growing age until new figures or Clear stop
 * it. Painting converts image pixels using the current widget size, so a zoom needs no new
 * figures.
 */
#include "InspectionOverlay.h"

#include "ShownNames.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// Points beyond this many are an edge's samples: drawn as dots, not crosses.
constexpr std::size_t kMaxCrossedPoints = 4;
constexpr int kCrossArmPx = 5;
// A past part's figures are drawn this strong.
constexpr double kAgedOpacity = 0.3;

} // namespace

// The control must already have a parent, which becomes the overlay's parent and owner too;
// InspectionOverlayOf checks this before making one.
CInspectionOverlay::CInspectionOverlay(QWidget* displayControl)
    : QWidget(displayControl->parentWidget()), m_pControl(displayControl) {
    setObjectName("InspectionOverlay");
    // The overlay is raised above the picture, so without this it would take the mouse input meant
    // for what lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    FollowControl();
    displayControl->installEventFilter(this);
    m_fresh.setSingleShot(true);
    m_fresh.setInterval(kFreshMs);
    connect(&m_fresh, &QTimer::timeout, this, &CInspectionOverlay::MarkAged);
    m_ageTick.setInterval(1000);
    connect(&m_ageTick, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    hide();
}

void CInspectionOverlay::FollowControl() {
    // Both widgets share a parent, so the geometry can be copied without mapping.
    if (m_pControl)
        setGeometry(m_pControl->geometry());
}

const QColor& CInspectionOverlay::PassColor() {
    static const QColor color(0x00, 0xE0, 0x00);
    return color;
}

const QColor& CInspectionOverlay::FailColor() {
    static const QColor color(0xFF, 0x20, 0x20);
    return color;
}

void CInspectionOverlay::ShowFigures(const std::vector<SItemFigure>& figures, EPartMark mark,
                                     QSize imageSize, std::int64_t part) {
    // A mark without figures is still shown, since PaintMark needs none.
    if (figures.empty() && mark == EPartMark::kNone) { // nothing measured on this frame
        Clear();
        return;
    }
    m_figures = figures;
    m_eMark = mark;
    m_nPart = part;
    // An empty size leaves the last one in place, because ToWidget divides by it.
    if (!imageSize.isEmpty())
        m_imageSize = imageSize;
    m_bShown = true;
    m_bAged = false;
    // A new part turns an aged overlay fresh again. Starting a running timer restarts it, so a
    // part that arrives early still gets the full fresh period.
    m_ageTick.stop();
    m_since.start();
    m_fresh.start();
    FollowControl();
    raise(); // above the picture and the target windows
    show();
    update();
}

void CInspectionOverlay::Clear() {
    m_fresh.stop();
    m_ageTick.stop();
    if (!m_bShown)
        return;
    m_bShown = false;
    m_bAged = false;
    m_figures.clear();
    m_eMark = EPartMark::kNone;
    hide();
}

// Reached from the fresh timer and from AgeInspectionFigures; whichever comes second returns at
// once. m_since is not restarted, so the age counts from when the figures were shown, not from
// when they faded.
void CInspectionOverlay::MarkAged() {
    if (!m_bShown || m_bAged)
        return;
    m_bAged = true;
    m_fresh.stop();
    m_ageTick.start();
    update();
}

QString CInspectionOverlay::AgeText() const {
    if (!m_bShown || !m_bAged)
        return QString();
    // Whole seconds, rounded down: 2999 ms reads as 2 s.
    const qint64 seconds = m_since.isValid() ? m_since.elapsed() / 1000 : 0;
    return tr("Part %1, %2 s ago").arg(m_nPart).arg(seconds);
}

// Image coordinates name pixel centres, hence the half. With a 640 pixel wide image shown 1280
// wide, x = 0 lands at 0.5 * 1280 / 640 = 1, the middle of the two widget pixels that cover it.
QPointF CInspectionOverlay::ToWidget(double x, double y) const {
    const double w = m_imageSize.width(), h = m_imageSize.height();
    return {(x + 0.5) * width() / w, (y + 0.5) * height() / h};
}

bool CInspectionOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pControl && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        FollowControl(); // a zoom step resizes the control, a scroll moves it
    return QWidget::eventFilter(watched, event);
}

QRect CInspectionOverlay::VisibleRect() const {
    const QWidget* pane = parentWidget();
    if (!pane)
        return rect();
    // A zoomed control can reach beyond the pane, and text placed by rect() would then be out of
    // sight. With a pane 800 wide and the control at x = -300, 1600 wide, the visible part starts
    // at 300 and is 800 wide.
    const QRect visible = rect() & QRect(mapFrom(pane, QPoint(0, 0)), pane->size());
    return visible.isEmpty() ? rect() : visible;
}

void CInspectionOverlay::paintEvent(QPaintEvent*) {
    if (!m_bShown)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_bAged ? kAgedOpacity : 1.0);
    // A mark replaces the shapes and names altogether.
    if (m_eMark != EPartMark::kNone) {
        PaintMark(painter);
    } else {
        // Items share figures (the head circle serves several): the failed ones go on top.
        for (const bool pass : {true, false})
            for (const SItemFigure& figure : m_figures)
                if (figure.bPass == pass)
                    PaintItem(painter, figure);
        PaintFailedNames(painter);
    }
    if (m_bAged) {
        // The age stays at full strength so that it can be read over the faded figures.
        painter.setOpacity(1.0);
        PaintAge(painter);
    }
}

void CInspectionOverlay::PaintAge(QPainter& painter) const {
    const QString text = AgeText();
    QFont font = painter.font();
    font.setPixelSize(14);
    font.setBold(true);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const QRect visible = VisibleRect();
    // Bottom left: clear of the failed names (top right) and the camera's own marks (top left).
    const QSize size(metrics.horizontalAdvance(text) + 12, metrics.height() + 4);
    const QRect box(QPoint(visible.left() + 4, visible.bottom() - 4 - size.height()), size);
    painter.fillRect(box, QColor(0, 0, 0, 190));
    painter.setPen(QColor(255, 210, 60)); // amber: neither a pass nor a failure
    painter.drawText(box, Qt::AlignCenter, text);
}

void CInspectionOverlay::PaintItem(QPainter& painter, const SItemFigure& figure) const {
    const QColor& color = figure.bPass ? PassColor() : FailColor();
    painter.setPen(QPen(color, 2));
    painter.setBrush(Qt::NoBrush);
    // Radii are lengths, so they are scaled without ToWidget's half pixel, and per axis because
    // the two scales can differ.
    const double scaleX = width() / double(m_imageSize.width());
    const double scaleY = height() / double(m_imageSize.height());
    for (const SInspectCircle& circle : figure.geometry.circles) {
        const QPointF centre = ToWidget(circle.centre.x, circle.centre.y);
        painter.drawEllipse(centre, circle.dRadius * scaleX, circle.dRadius * scaleY);
    }
    for (const SInspectLine& line : figure.geometry.lines)
        painter.drawLine(ToWidget(line.from.x, line.from.y), ToWidget(line.to.x, line.to.y));
    const std::vector<cv::Point2d>& points = figure.geometry.points;
    // Four points still get crosses; a fifth turns them all into dots.
    if (points.size() > kMaxCrossedPoints) {
        painter.setPen(QPen(color, 1.5));
        for (const cv::Point2d& p : points)
            painter.drawPoint(ToWidget(p.x, p.y));
        return;
    }
    for (const cv::Point2d& p : points) { // centres: a cross of fixed size at every zoom
        const QPointF at = ToWidget(p.x, p.y);
        painter.drawLine(at - QPointF(kCrossArmPx, 0), at + QPointF(kCrossArmPx, 0));
        painter.drawLine(at - QPointF(0, kCrossArmPx), at + QPointF(0, kCrossArmPx));
    }
}

// Keeps the figures' order and merges nothing, so two failed figures give two entries even under
// one name.
QStringList FailedItemTexts(const std::vector<SItemFigure>& figures) {
    QStringList names;
    for (const SItemFigure& figure : figures)
        if (!figure.bPass)
            names << ItemWithTeachHint(figure.strName, figure.strReason);
    return names;
}

void CInspectionOverlay::PaintFailedNames(QPainter& painter) const {
    const QStringList names = FailedItemTexts(m_figures);
    if (names.isEmpty())
        return;
    QFont font = painter.font();
    font.setPixelSize(16);
    font.setBold(true);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const QRect visible = VisibleRect();
    int y = visible.top() + 4;
    for (const QString& name : names) {
        // Each box is as wide as its own text and lines up on the right. With text 100 wide and
        // visible.right() at 799, it starts at 687, is 108 wide and ends at 794.
        const QRect box(visible.right() - metrics.horizontalAdvance(name) - 12, y,
                        metrics.horizontalAdvance(name) + 8, metrics.height() + 2);
        painter.fillRect(box, QColor(0, 0, 0, 160));
        painter.setPen(FailColor());
        painter.drawText(box, Qt::AlignCenter, name);
        y += box.height() + 2;
    }
}

// Call only with a mark set: anything but kNoPart, even kNone, would read as the time-out.
void CInspectionOverlay::PaintMark(QPainter& painter) const {
    const QString text = m_eMark == EPartMark::kNoPart ? tr("NO PART") : tr("TIME-OUT");
    QFont font = painter.font();
    const QRect visible = VisibleRect();
    // An eighth of the visible height, held within 14 to 48: 240 gives 30, 80 gives 14 and 800
    // gives 48.
    font.setPixelSize(std::max(14, std::min(48, visible.height() / 8)));
    font.setBold(true);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const QSize size(metrics.horizontalAdvance(text) + 24, metrics.height() + 12);
    QRect box(QPoint(), size);
    box.moveCenter(visible.center());
    painter.fillRect(box, QColor(0, 0, 0, 160));
    painter.setPen(QPen(FailColor(), 3));
    painter.drawRect(box);
    painter.drawText(box, Qt::AlignCenter, text);
}
