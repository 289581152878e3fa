// Draws the main window's art: the toolbar strip (65 images of 16 x 16 on
// magenta, which the window takes as transparent), the same images at 32 and
// 48 pixels with true transparency (for larger buttons and screens of more
// dots per inch), and the application icon.
// Build and run by hand when the art changes:
//   g++ -std=c++20 -fPIC make-art.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/make-art
//   QT_QPA_PLATFORM=offscreen /tmp/make-art resources/main
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <functional>
#include <vector>

namespace {
using Draw = std::function<void(QPainter &)>;

const QColor ink(40, 44, 52);
const QColor paperEdge(110, 116, 128);
const QColor green(46, 160, 67);
const QColor greenDark(26, 110, 44);
const QColor blue(38, 110, 200);
const QColor blueDark(22, 70, 140);
const QColor red(205, 45, 45);
const QColor gold(240, 190, 60);
const QColor goldDark(176, 128, 24);

QPen Pen(const QColor &c, qreal w = 1.0)
{
    QPen p(c, w);
    p.setJoinStyle(Qt::RoundJoin);
    p.setCapStyle(Qt::RoundCap);
    return p;
}

// A sheet of paper with a folded corner.
void Page(QPainter &p, QRectF r, const QColor &fill = QColor(252, 252, 250), bool lines = true)
{
    const qreal fold = 3.5;
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, fill);
    g.setColorAt(1, fill.darker(112));
    p.setPen(Pen(paperEdge));
    p.setBrush(g);
    p.drawPath(path);
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    p.setBrush(QColor(215, 218, 224));
    p.drawPath(corner);
    if (lines) {
        p.setPen(Pen(QColor(150, 170, 200), 1.0));
        for (qreal y = r.top() + 5.5; y < r.bottom() - 1.5; y += 2.5)
            p.drawLine(QPointF(r.left() + 2.5, y), QPointF(r.right() - 2.5, y));
    }
}

// A green badge with a white plus, bottom right.
void PlusBadge(QPainter &p)
{
    QRadialGradient g(QPointF(11, 10.5), 6);
    g.setColorAt(0, green.lighter(130));
    g.setColorAt(1, green);
    p.setPen(Pen(greenDark));
    p.setBrush(g);
    p.drawEllipse(QRectF(8.5, 8.5, 7, 7));
    p.setPen(Pen(Qt::white, 1.6));
    p.drawLine(QPointF(12, 10), QPointF(12, 14));
    p.drawLine(QPointF(10, 12), QPointF(14, 12));
}

void Folder(QPainter &p, QRectF r, const QColor &c = gold)
{
    QPainterPath back;
    back.moveTo(r.left(), r.top() + 1);
    back.lineTo(r.left() + 5, r.top() + 1);
    back.lineTo(r.left() + 6.5, r.top() + 2.5);
    back.lineTo(r.right(), r.top() + 2.5);
    back.lineTo(r.right(), r.bottom());
    back.lineTo(r.left(), r.bottom());
    back.closeSubpath();
    p.setPen(Pen(c.darker(150)));
    p.setBrush(c.darker(115));
    p.drawPath(back);
    QLinearGradient g(0, r.top() + 4, 0, r.bottom());
    g.setColorAt(0, c.lighter(125));
    g.setColorAt(1, c);
    p.setBrush(g);
    p.drawRect(QRectF(r.left(), r.top() + 4.5, r.width(), r.height() - 4.5));
}

void Circle(QPainter &p, const QColor &c)
{
    QRadialGradient g(QPointF(6, 5), 9);
    g.setColorAt(0, c.lighter(150));
    g.setColorAt(1, c);
    p.setPen(Pen(c.darker(150)));
    p.setBrush(g);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
}

void Glyph(QPainter &p, const QString &text, qreal size, const QColor &c = Qt::white)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(int(size));
    p.setFont(f);
    p.setPen(c);
    p.drawText(QRectF(1.5, 1.0, 13, 13.5), Qt::AlignCenter, text);
}

void Arrow(QPainter &p, QPointF from, QPointF to, const QColor &c, qreal w = 2.0)
{
    p.setPen(Pen(c, w));
    p.drawLine(from, to);
    const qreal a = std::atan2(to.y() - from.y(), to.x() - from.x());
    const qreal h = 3.2;
    QPainterPath head;
    head.moveTo(to + QPointF(std::cos(a), std::sin(a)) * 1.2);
    head.lineTo(to + QPointF(std::cos(a + 2.5), std::sin(a + 2.5)) * h);
    head.lineTo(to + QPointF(std::cos(a - 2.5), std::sin(a - 2.5)) * h);
    head.closeSubpath();
    p.setPen(Pen(c, 1));
    p.setBrush(c);
    p.drawPath(head);
}

void Gear(QPainter &p, QPointF c, qreal outer, qreal inner, const QColor &col)
{
    QPainterPath path;
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        const qreal a0 = M_PI * i / teeth;
        const qreal a1 = M_PI * (i + 1) / teeth;
        const qreal r = (i % 2 == 0) ? outer : outer - 1.8;
        const QPointF p0 = c + QPointF(std::cos(a0), std::sin(a0)) * r;
        const QPointF p1 = c + QPointF(std::cos(a1), std::sin(a1)) * r;
        if (i == 0)
            path.moveTo(p0);
        else
            path.lineTo(p0);
        path.lineTo(p1);
    }
    path.closeSubpath();
    path.addEllipse(c, inner, inner);
    path.setFillRule(Qt::OddEvenFill);
    QRadialGradient g(c - QPointF(2, 2), outer * 1.6);
    g.setColorAt(0, col.lighter(150));
    g.setColorAt(1, col);
    p.setPen(Pen(col.darker(170)));
    p.setBrush(g);
    p.drawPath(path);
}

// --- the images the toolbar uses ---
void Help(QPainter &p) { Circle(p, blue); Glyph(p, QStringLiteral("?"), 11); }
void About(QPainter &p) { Circle(p, QColor(30, 140, 170)); Glyph(p, QStringLiteral("i"), 11); }
void AddFiles(QPainter &p)
{
    Page(p, QRectF(3.5, 0.5, 8, 10.5), QColor(240, 244, 250));
    Page(p, QRectF(1.5, 2.5, 9, 12));
    PlusBadge(p);
}
void AddFolder(QPainter &p)
{
    Folder(p, QRectF(0.5, 2.5, 13, 10));
    PlusBadge(p);
}
void Convert(QPainter &p)
{
    // The document behind, the PDF in front, and the arrow between them.
    Page(p, QRectF(0.5, 0.5, 7, 9), QColor(236, 242, 252));
    Page(p, QRectF(8.5, 4.5, 7, 11), QColor(255, 252, 252), false);
    p.setPen(Qt::NoPen);
    p.setBrush(red);
    p.drawRect(QRectF(9, 10, 6, 4));
    p.setPen(Pen(Qt::white));
    p.drawLine(QPointF(10.5, 12), QPointF(13.5, 12));
    p.setPen(Pen(QColor(210, 130, 130)));
    p.drawLine(QPointF(10.5, 7.5), QPointF(13, 7.5));
    Arrow(p, QPointF(1.5, 13), QPointF(6, 13), green, 2.2);
}
void OptionsImage(QPainter &p)
{
    Gear(p, QPointF(8, 8), 7, 2.3, QColor(120, 130, 145));
}
void Log(QPainter &p)
{
    // A clipboard with a written sheet.
    p.setPen(Pen(QColor(110, 70, 30)));
    p.setBrush(QColor(170, 115, 60));
    p.drawRoundedRect(QRectF(2.5, 1.5, 11, 14), 1.5, 1.5);
    p.setPen(Pen(paperEdge));
    p.setBrush(QColor(252, 252, 250));
    p.drawRect(QRectF(4, 3.5, 8, 10.5));
    p.setPen(Pen(QColor(60, 70, 90)));
    for (qreal y = 6.5; y < 13.5; y += 2)
        p.drawLine(QPointF(5.5, y), QPointF(y > 11 ? 8.5 : 10.5, y));
    p.setPen(Pen(QColor(100, 104, 110)));
    p.setBrush(QColor(200, 204, 210));
    p.drawRoundedRect(QRectF(5.5, 0.5, 5, 2.5), 1, 1);
}
void Exit(QPainter &p)
{
    // An open door with an arrow leaving through it.
    p.setPen(Pen(QColor(90, 60, 30)));
    p.setBrush(QColor(60, 60, 66));
    p.drawRect(QRectF(1.5, 1.5, 8, 13));
    QPainterPath door;
    door.moveTo(1.5, 1.5);
    door.lineTo(6, 3);
    door.lineTo(6, 15.5);
    door.lineTo(1.5, 14.5);
    door.closeSubpath();
    QLinearGradient g(1.5, 0, 6, 0);
    g.setColorAt(0, QColor(196, 140, 80));
    g.setColorAt(1, QColor(150, 100, 50));
    p.setBrush(g);
    p.drawPath(door);
    p.setPen(Pen(gold));
    p.drawPoint(QPointF(5, 9));
    Arrow(p, QPointF(8, 8.5), QPointF(14, 8.5), red, 2.0);
}

// --- the rest of the strip: a consistent set in the same style ---
std::vector<Draw> Generic()
{
    std::vector<Draw> set;
    const QColor tints[] = {blue, green, red, QColor(130, 90, 180), QColor(230, 130, 40), QColor(30, 150, 150)};
    for (const QColor &c : tints) {
        set.push_back([](QPainter &p) { Page(p, QRectF(2.5, 0.5, 11, 15)); });
        set.push_back([c](QPainter &p) { Folder(p, QRectF(0.5, 2.5, 15, 11), c.lighter(110)); });
        set.push_back([c](QPainter &p) { Arrow(p, QPointF(2, 8), QPointF(13, 8), c, 2.4); });
        set.push_back([c](QPainter &p) { Arrow(p, QPointF(14, 8), QPointF(3, 8), c, 2.4); });
        set.push_back([c](QPainter &p) { Arrow(p, QPointF(8, 14), QPointF(8, 3), c, 2.4); });
        set.push_back([c](QPainter &p) { Arrow(p, QPointF(8, 2), QPointF(8, 13), c, 2.4); });
        set.push_back([c](QPainter &p) {
            // A diskette.
            p.setPen(Pen(c.darker(160)));
            p.setBrush(c);
            p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
            p.setBrush(QColor(245, 245, 245));
            p.drawRect(QRectF(4, 1.5, 8, 5));
            p.setBrush(QColor(220, 220, 225));
            p.drawRect(QRectF(4, 9.5, 8, 5));
        });
        set.push_back([c](QPainter &p) {
            // A magnifier.
            p.setPen(Pen(c.darker(150), 1.6));
            p.setBrush(QColor(220, 235, 250));
            p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
            p.setPen(Pen(QColor(90, 70, 50), 2.6));
            p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
        });
        set.push_back([c](QPainter &p) {
            // A check mark.
            p.setPen(Pen(c, 2.6));
            p.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6, 12.5), QPointF(13.5, 3.5)}));
        });
        set.push_back([c](QPainter &p) {
            // A star.
            QPolygonF star;
            for (int i = 0; i < 10; ++i) {
                const qreal a = -M_PI / 2 + M_PI * i / 5;
                const qreal r = i % 2 ? 3 : 7;
                star << QPointF(8 + r * std::cos(a), 8.5 + r * std::sin(a));
            }
            p.setPen(Pen(c.darker(150)));
            p.setBrush(c.lighter(120));
            p.drawPolygon(star);
        });
    }
    return set;
}

QImage Render(const Draw &draw, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(size / 16.0, size / 16.0);
    draw(p);
    return image;
}

// The application icon: a page turning into a PDF, drawn on a 256 grid.
void AppIcon(QPainter &p)
{
    p.scale(16.0 / 256.0, 16.0 / 256.0);
    QRectF page(40, 16, 176, 224);
    QPainterPath path;
    path.moveTo(page.left(), page.top());
    path.lineTo(page.right() - 52, page.top());
    path.lineTo(page.right(), page.top() + 52);
    path.lineTo(page.right(), page.bottom());
    path.lineTo(page.left(), page.bottom());
    path.closeSubpath();
    QLinearGradient g(page.topLeft(), page.bottomRight());
    g.setColorAt(0, QColor(255, 255, 255));
    g.setColorAt(1, QColor(222, 228, 238));
    p.setPen(QPen(QColor(70, 80, 100), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(g);
    p.drawPath(path);
    QPainterPath fold;
    fold.moveTo(page.right() - 52, page.top());
    fold.lineTo(page.right() - 52, page.top() + 52);
    fold.lineTo(page.right(), page.top() + 52);
    p.setBrush(QColor(196, 204, 218));
    p.drawPath(fold);
    // Text lines in the teal of the product.
    p.setPen(QPen(QColor(40, 150, 160), 12, Qt::SolidLine, Qt::RoundCap));
    for (int y = 90; y <= 130; y += 20)
        p.drawLine(QPointF(70, y), QPointF(y == 130 ? 140 : 186, y));
    // The PDF band.
    QLinearGradient band(0, 160, 0, 224);
    band.setColorAt(0, QColor(226, 60, 56));
    band.setColorAt(1, QColor(180, 30, 30));
    p.setPen(Qt::NoPen);
    p.setBrush(band);
    p.drawRoundedRect(QRectF(20, 156, 200, 68), 14, 14);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(52);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(20, 156, 200, 68), Qt::AlignCenter, QStringLiteral("PDF"));
}
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");

    std::vector<Draw> images = Generic();
    images.resize(65, [](QPainter &p) { Page(p, QRectF(2.5, 0.5, 11, 15)); });
    images[5] = Help;
    images[24] = Convert;
    images[34] = OptionsImage;
    images[44] = AddFiles;
    images[45] = Exit;
    images[49] = AddFolder;
    images[57] = Log;
    images[61] = About;

    // 24-bit strip on magenta: pixels that are mostly transparent become the
    // mask colour, the rest are blended over the button face colour.
    QImage strip(65 * 16, 16, QImage::Format_RGB32);
    strip.fill(QColor(255, 0, 255));
    const QColor face(239, 239, 239);
    for (int i = 0; i < 65; ++i) {
        const QImage icon = Render(images[i], 16).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const QColor c = icon.pixelColor(x, y);
                if (c.alpha() < 96)
                    continue;
                const qreal a = c.alphaF();
                strip.setPixelColor(i * 16 + x, y,
                                    QColor::fromRgbF(c.redF() * a + face.redF() * (1 - a),
                                                     c.greenF() * a + face.greenF() * (1 - a),
                                                     c.blueF() * a + face.blueF() * (1 - a)));
            }
        }
    }
    strip.save(out + QStringLiteral("/toolbar.png"));
    for (int size : {32, 48}) {
        QImage large(65 * size, size, QImage::Format_ARGB32_Premultiplied);
        large.fill(Qt::transparent);
        QPainter p(&large);
        for (int i = 0; i < 65; ++i)
            p.drawImage(i * size, 0, Render(images[i], size));
        p.end();
        large.save(out + QStringLiteral("/toolbar-%1.png").arg(size));
    }
    for (int size : {16, 32, 48, 256})
        Render(AppIcon, size).save(out + QStringLiteral("/tessaline-%1.png").arg(size));
    return 0;
}
