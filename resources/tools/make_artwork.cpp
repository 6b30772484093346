// Draws the station's toolbar strips and banner pictures and writes them as 24-bit BMP files
// into the folder given as the only argument (the resources folder).
//
// Toolbar strips: eleven 48 x 48 buttons side by side. Everything that is not icon is the mask
// colour, which is also every corner pixel; no icon pixel has that colour. Icon edges are
// blended against the toolbar's background so they stay smooth on the skin without a fringe.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The icon functions below use fixed coordinates in a 48 x 48 cell with y pointing down; changing
// this size alone would resize the cells but not the drawings.
constexpr int kButton = 48;
const QColor kMask(255, 0, 255);
const QColor kToolbarBackground(0x3a, 0x3d, 0x40); // keep in step with eSkin.sdt's QToolBar
const QColor kBannerBackground(0x2b, 0x2e, 0x31);
const QColor kBannerText(0xe6, 0xe8, 0xea);
const QColor kAccent(0xe0, 0x8a, 0x1e);

// Fills a shape with a flat colour and outlines it in a darker shade of it.
void Shape(QPainter& p, const QPainterPath& path, const QColor& colour) {
    // The pen straddles the path, so the outline reaches 0.75 beyond the given coordinates. Pen
    // and brush stay set on return; code that draws directly after a Shape must choose its own.
    p.setPen(QPen(colour.darker(170), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(colour);
    p.drawPath(path);
}

QPainterPath Polygon(std::initializer_list<QPointF> points) {
    QPainterPath path;
    path.addPolygon(QPolygonF(QVector<QPointF>(points)));
    path.closeSubpath();
    return path;
}

QPainterPath Rounded(qreal x, qreal y, qreal w, qreal h, qreal r) {
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, w, h), r, r);
    return path;
}

QPainterPath Circle(qreal cx, qreal cy, qreal r) {
    QPainterPath path;
    path.addEllipse(QPointF(cx, cy), r, r);
    return path;
}

// Head and shoulders of a person whose head is centred at (cx, cy) with radius r.
void Person(QPainter& p, qreal cx, qreal cy, qreal r, const QColor& colour) {
    // All measures scale with r. The shoulder curve peaks 1.65 r below the head's centre, which
    // leaves a gap of 0.65 r under the head. For r = 6.5 at (31, 13) the body spans x 17.35 to
    // 44.65 and ends at y 41.6, inside the cell.
    QPainterPath body;
    body.moveTo(cx - 2.1 * r, cy + 4.4 * r);
    body.lineTo(cx - 2.1 * r, cy + 3.0 * r);
    body.cubicTo(cx - 2.1 * r, cy + 1.2 * r, cx + 2.1 * r, cy + 1.2 * r, cx + 2.1 * r,
                 cy + 3.0 * r);
    body.lineTo(cx + 2.1 * r, cy + 4.4 * r);
    body.closeSubpath();
    Shape(p, body, colour);
    Shape(p, Circle(cx, cy, r), colour);
}

// A thick arrow pointing right, from x0 to x1 at height y.
void ArrowRight(QPainter& p, qreal x0, qreal x1, qreal y, const QColor& colour) {
    // The head takes the last 9 units and is 20 high, the shaft is 8 high; x1 - x0 must exceed 9
    // or the shaft folds back on itself.
    Shape(p,
          Polygon({{x0, y - 4},
                   {x1 - 9, y - 4},
                   {x1 - 9, y - 10},
                   {x1, y},
                   {x1 - 9, y + 10},
                   {x1 - 9, y + 4},
                   {x0, y + 4}}),
          colour);
}

void OpenFile(QPainter& p) {
    Shape(p, Polygon({{5, 11}, {18, 11}, {21, 15}, {40, 15}, {40, 39}, {5, 39}}),
          QColor(0xd9, 0x9a, 0x1c));
    // Painted second so that the front hides the lower part of the back; both share the bottom
    // corners (5, 39) and (40, 39).
    Shape(p, Polygon({{12, 21}, {46, 21}, {40, 39}, {5, 39}}), QColor(0xf5, 0xc5, 0x42));
}

void SaveFile(QPainter& p) {
    Shape(p, Polygon({{7, 7}, {36, 7}, {41, 12}, {41, 41}, {7, 41}}), QColor(0x2f, 0x6f, 0xb5));
    Shape(p, Rounded(14, 7, 19, 12, 1), QColor(0xc8, 0xd0, 0xd8));
    p.fillRect(QRectF(26, 9.5, 4, 7), QColor(0x2f, 0x6f, 0xb5));
    Shape(p, Rounded(12, 25, 24, 16, 1.5), QColor(0xf4, 0xf6, 0xf8));
    p.fillRect(QRectF(16, 30, 16, 1.5), QColor(0x9a, 0xa3, 0xad));
    p.fillRect(QRectF(16, 35, 16, 1.5), QColor(0x9a, 0xa3, 0xad));
}

void LogIn(QPainter& p) {
    Person(p, 31, 13, 6.5, QColor(0x3b, 0x7d, 0xd8));
    // Painted over the figure's left shoulder, pointing towards it; in LogOut the arrow starts on
    // the right shoulder and points away.
    ArrowRight(p, 3, 25, 33, QColor(0x2f, 0xa8, 0x4f));
}

void LogOut(QPainter& p) {
    Person(p, 17, 13, 6.5, QColor(0x3b, 0x7d, 0xd8));
    ArrowRight(p, 24, 46, 33, QColor(0xd9, 0x41, 0x2b));
}

void Users(QPainter& p) {
    Person(p, 12, 14, 5, QColor(0x7f, 0x9c, 0xc4));
    Person(p, 36, 14, 5, QColor(0x7f, 0x9c, 0xc4));
    // The middle figure comes last because it overlaps both others: it spans x 10.98 to 37.02,
    // while they end at 22.5 and begin at 25.5.
    Person(p, 24, 17, 6.2, QColor(0x3b, 0x7d, 0xd8));
}

void Products(QPainter& p) {
    // The three faces meet at (24, 23) and darken from top to left to right, which gives the box
    // its depth.
    Shape(p, Polygon({{24, 5}, {43, 14}, {24, 23}, {5, 14}}), QColor(0xe3, 0xb8, 0x78));
    Shape(p, Polygon({{5, 14}, {24, 23}, {24, 43}, {5, 34}}), QColor(0xc4, 0x8a, 0x45));
    Shape(p, Polygon({{24, 23}, {43, 14}, {43, 34}, {24, 43}}), QColor(0xa8, 0x72, 0x2f));
    Shape(p, Polygon({{13, 9}, {17, 7}, {36, 16.5}, {32, 18.5}}), QColor(0xf3, 0xe2, 0xc0));
}

void Ports(QPainter& p) {
    Shape(p, Circle(5, 24, 3.5), QColor(0x9a, 0xa3, 0xad));
    Shape(p, Circle(43, 24, 3.5), QColor(0x9a, 0xa3, 0xad));
    Shape(p, Polygon({{9, 13}, {39, 13}, {35, 35}, {13, 35}}), QColor(0xb4, 0xbc, 0xc4));
    Shape(p, Polygon({{12.5, 16.5}, {35.5, 16.5}, {32.5, 31.5}, {15.5, 31.5}}),
          QColor(0x1f, 0x3b, 0x5c));
    // Shape left its dark outline pen set; without this the small dots would get a rim.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf2, 0xc9, 0x4c));
    // Five dots at x 16 to 32 above four at 18 to 30: the lower row is shifted by half a step, so
    // both are centred on 24.
    for (int i = 0; i < 5; ++i)
        p.drawEllipse(QPointF(16 + 4 * i, 21), 1.7, 1.7);
    for (int i = 0; i < 4; ++i)
        p.drawEllipse(QPointF(18 + 4 * i, 27), 1.7, 1.7);
}

void Camera(QPainter& p) {
    Shape(p, Rounded(14, 9, 14, 9, 2), QColor(0x4a, 0x4f, 0x57));
    // Covers the lower part of the hump drawn before it, from y 14 down, so the two read as one
    // housing.
    Shape(p, Rounded(4, 14, 40, 27, 4), QColor(0x5c, 0x63, 0x6d));
    Shape(p, Circle(24, 27.5, 10.5), QColor(0xc8, 0xd0, 0xd8));
    Shape(p, Circle(24, 27.5, 7), QColor(0x2f, 0x6f, 0xb5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe8, 0xf1, 0xfb));
    p.drawEllipse(QPointF(21.5, 25), 2.2, 2.2);
    p.setBrush(QColor(0xf2, 0xc9, 0x4c));
    p.drawRect(QRectF(35, 17.5, 5, 3.5));
}

void Teach(QPainter& p) {
    QPainterPath band;
    band.moveTo(12, 20);
    band.lineTo(12, 32);
    band.cubicTo(16, 38, 32, 38, 36, 32);
    band.lineTo(36, 20);
    band.closeSubpath();
    Shape(p, band, QColor(0x4a, 0x5a, 0x8c));
    // The board must follow the band, whose upper edge it hides.
    Shape(p, Polygon({{24, 7}, {46, 17}, {24, 27}, {2, 17}}), QColor(0x5d, 0x6f, 0xa8));
    p.setPen(QPen(QColor(0xf2, 0xc9, 0x4c), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({{24, 17}, {40, 21}, {40, 32}}));
    Shape(p, Rounded(37.5, 31, 5, 8, 1.5), QColor(0xf2, 0xc9, 0x4c));
}

void RunMeasurement(QPainter& p) {
    Shape(p, Circle(24, 24, 19.5), QColor(0x2f, 0xa8, 0x4f));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf4, 0xf6, 0xf8));
    p.drawPolygon(QPolygonF({{19, 13}, {35, 24}, {19, 35}}));
}

void About(QPainter& p) {
    Shape(p, Circle(24, 24, 19.5), QColor(0x3b, 0x7d, 0xd8));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf4, 0xf6, 0xf8));
    p.drawEllipse(QPointF(24, 14), 3.3, 3.3);
    p.drawRoundedRect(QRectF(21, 20, 6, 16), 1.5, 1.5);
}

// Every icon pixel that is at least half opaque, blended over the toolbar background; the rest
// the mask colour. A pixel that would come out as the mask colour is moved off it.
QImage Flatten(const QImage& icons, bool disabled) {
    QImage out(icons.size(), QImage::Format_RGB32);
    for (int y = 0; y < icons.height(); ++y) {
        for (int x = 0; x < icons.width(); ++x) {
            QColor c = icons.pixelColor(x, y);
            // The output has no alpha, so each pixel is either mask or solid. The limit is 96 of
            // 255, about 38 percent: fainter edge pixels become mask, stronger ones a blend.
            if (c.alpha() < 96) {
                out.setPixelColor(x, y, kMask);
                continue;
            }
            // Example: red 200 at alpha 128 gives a = 0.502 and 200 * 0.502 + 58 * 0.498, rounded
            // to 129.
            double a = c.alphaF();
            int r = qRound(c.red() * a + kToolbarBackground.red() * (1 - a));
            int g = qRound(c.green() * a + kToolbarBackground.green() * (1 - a));
            int b = qRound(c.blue() * a + kToolbarBackground.blue() * (1 - a));
            if (disabled) {
                // The weights add up to 1, so the greys run from 80 for black to 195 for white.
                // Equal channels can never form the mask colour.
                int grey = qRound(80 + (0.30 * r + 0.59 * g + 0.11 * b) * 0.45);
                r = g = b = grey;
            }
            if (r == 255 && g == 0 && b == 255)
                g = 1;
            out.setPixelColor(x, y, QColor(r, g, b));
        }
    }
    return out;
}

QImage Icons() {
    // The position here is the button's position in the strip: the first drawing lands at x 0, the
    // eleventh at 480. Reordering the list moves pictures to other buttons.
    const std::vector<std::function<void(QPainter&)>> icons = {
        OpenFile, SaveFile, LogIn, LogOut,         Users, Products,
        Ports,    Camera,   Teach, RunMeasurement, About};
    QImage strip(kButton * int(icons.size()), kButton, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, and Flatten needs alpha 0 wherever nothing is drawn.
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    for (std::size_t i = 0; i < icons.size(); ++i) {
        // Undoes the shift, clip, pen and brush after each icon; otherwise the shifts would add
        // up. The clip follows the shift, so it is in the cell's own coordinates and keeps a
        // drawing out of its neighbours.
        p.save();
        p.translate(kButton * int(i), 0);
        p.setClipRect(QRect(0, 0, kButton, kButton));
        icons[i](p);
        p.restore();
    }
    return strip;
}

// Steel head of a cross-recessed screw, seen from above.
void ScrewHead(QPainter& p, QPointF centre, qreal r) {
    // The bright spot lies r / 3 left of and above the centre; radius 1.4 r carries the shading
    // almost to the opposite rim, 1.47 r away.
    QRadialGradient steel(centre - QPointF(r / 3, r / 3), r * 1.4);
    steel.setColorAt(0, QColor(0xe4, 0xe8, 0xec));
    steel.setColorAt(1, QColor(0x7d, 0x86, 0x90));
    p.setPen(QPen(QColor(0x50, 0x56, 0x5e), 2));
    p.setBrush(steel);
    p.drawEllipse(centre, r, r);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x33, 0x38, 0x3e));
    qreal arm = r * 0.58, half = r * 0.11;
    p.drawRoundedRect(QRectF(centre.x() - arm, centre.y() - half, 2 * arm, 2 * half), half, half);
    p.drawRoundedRect(QRectF(centre.x() - half, centre.y() - arm, 2 * half, 2 * arm), half, half);
}

QImage Banner(int width, int height, const std::function<void(QPainter&)>& draw) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(kBannerBackground);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(QColor(0x4a, 0x4f, 0x55));
    p.setBrush(Qt::NoBrush);
    // The half-unit offset puts the one-pixel line on pixel centres, so it stays sharp under
    // antialiasing: at width 111 it runs from 0.5 to 110.5.
    p.drawRect(QRectF(0.5, 0.5, width - 1, height - 1));
    draw(p);
    return image;
}

QFont BannerFont(int pixels, bool bold) {
    QFont font("DejaVu Sans");
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

void SquareBanner(QPainter& p) {
    // Centred on 111 / 2; with its rim the head ends at y 73, clear of the text box that starts at
    // 78.
    ScrewHead(p, QPointF(55.5, 44), 28);
    p.setPen(kBannerText);
    p.setFont(BannerFont(18, true));
    p.drawText(QRectF(0, 78, 111, 26), Qt::AlignCenter, "Torvane");
}

void WideBanner(QPainter& p) {
    p.setFont(BannerFont(27, true));
    p.setPen(kBannerText);
    p.drawText(QRectF(0, 24, 413, 44), Qt::AlignCenter, "Torvane camera station");
    // Centred under the text: 146 + 121 / 2 = 206.5, half of the width 413.
    p.fillRect(QRectF(146, 74, 121, 3), kAccent);
}

// The simulated cameras' mark of the Chinese build, the size of their banner (176 x 36), white
// on the banner's red as the English word is drawn.
QImage ChineseSimulatedMark() {
    QImage image(176, 36, QImage::Format_RGB888);
    image.fill(QColor(200, 0, 0));
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font("Noto Sans CJK SC");
    font.setPixelSize(24);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(8, 0, 168, 36), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf8("模拟画面"));
    return image;
}

bool WriteBmp(const QImage& image, const QString& path) {
    if (image.convertToFormat(QImage::Format_RGB888).save(path, "BMP"))
        return true;
    std::fprintf(stderr, "make_artwork: cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_artwork <resources folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + "/";
    QImage icons = Icons();
    bool ok = WriteBmp(Flatten(icons, false), folder + "toolbar_normal.bmp");
    ok = WriteBmp(Flatten(icons, true), folder + "toolbar_disabled.bmp") && ok;
    ok = WriteBmp(Banner(111, 111, SquareBanner), folder + "banner_square.bmp") && ok;
    ok = WriteBmp(Banner(413, 111, WideBanner), folder + "banner_wide.bmp") && ok;
    ok = WriteBmp(ChineseSimulatedMark(), folder + "simulated_zh.bmp") && ok;
    return ok ? 0 : 1;
}
