// Draws the pictures of the option pages (32 x 32, flat, in the colours of
// the program's icon) into the current folder. Rebuild them with:
//   g++ -std=c++20 -fPIC draw-icons.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw-icons
//   QT_QPA_PLATFORM=offscreen /tmp/draw-icons
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

const QColor ink(0x37, 0x3f, 0x51);
const QColor paper(0xfb, 0xfc, 0xfe);
const QColor fold(0xc9, 0xd2, 0xe3);
const QColor red(0xe5, 0x39, 0x35);
const QColor blue(0x3f, 0x51, 0xb5);
const QColor green(0x2e, 0x9d, 0x4f);
const QColor amber(0xf6, 0xb2, 0x2b);

void save(const char *file, const std::function<void(QPainter &)> &draw)
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    p.end();
    image.save(QString::fromLatin1(file));
}

// A sheet of paper with a folded corner, its left edge at x.
void sheet(QPainter &p, qreal x, qreal y, qreal w, qreal h)
{
    QPainterPath page;
    page.moveTo(x, y);
    page.lineTo(x + w - 7, y);
    page.lineTo(x + w, y + 7);
    page.lineTo(x + w, y + h);
    page.lineTo(x, y + h);
    page.closeSubpath();
    p.setPen(QPen(ink, 1.2));
    p.setBrush(paper);
    p.drawPath(page);
    QPainterPath corner;
    corner.moveTo(x + w - 7, y);
    corner.lineTo(x + w - 7, y + 7);
    corner.lineTo(x + w, y + 7);
    corner.closeSubpath();
    p.setBrush(fold);
    p.drawPath(corner);
}

void lines(QPainter &p, qreal x, qreal y, qreal w, int count, qreal gap = 3.5)
{
    p.setPen(QPen(fold.darker(130), 1.6, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(x, y + i * gap), QPointF(x + w - (i % 2) * 4, y + i * gap));
}

void arrow(QPainter &p, QPointF from, QPointF to, const QColor &colour, qreal width)
{
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    const QPointF d = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF n(-d.y(), d.x());
    const qreal head = width * 1.9;
    QPolygonF tip({to + d * head * 0.6, to - d * head + n * head, to - d * head - n * head});
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(tip);
}

// 213: a folder that converted files go into.
void output(QPainter &p)
{
    QLinearGradient back(0, 6, 0, 28);
    back.setColorAt(0, amber.darker(105));
    back.setColorAt(1, amber.darker(125));
    QPainterPath tab;
    tab.addRoundedRect(QRectF(2.5, 7.5, 12, 6), 1.5, 1.5);
    p.setPen(QPen(amber.darker(160), 1));
    p.setBrush(back);
    p.drawPath(tab);
    p.drawRoundedRect(QRectF(2.5, 10.5, 27, 18), 2, 2);
    sheet(p, 9, 4.5, 15, 16);
    QLinearGradient front(0, 14, 0, 29);
    front.setColorAt(0, amber.lighter(125));
    front.setColorAt(1, amber);
    p.setPen(QPen(amber.darker(160), 1));
    p.setBrush(front);
    QPainterPath flap;
    flap.moveTo(2.5, 28.5);
    flap.lineTo(5, 15.5);
    flap.lineTo(29.5, 15.5);
    flap.lineTo(29.5, 28.5);
    flap.closeSubpath();
    p.drawPath(flap);
    arrow(p, QPointF(16.5, 17.5), QPointF(16.5, 24), green, 2.6);
}

// 214: a page pressed together from both sides.
void compress(QPainter &p)
{
    sheet(p, 9.5, 3.5, 13, 25);
    lines(p, 12, 12, 8, 4);
    arrow(p, QPointF(1, 16), QPointF(6.5, 16), blue, 2.4);
    arrow(p, QPointF(31, 16), QPointF(25.5, 16), blue, 2.4);
    // The squeeze shown as a zip on the page.
    p.setPen(QPen(ink, 1.2));
    for (int i = 0; i < 4; ++i) {
        p.drawLine(QPointF(15, 5.5 + i * 1.8), QPointF(17.5, 5.5 + i * 1.8));
    }
}

// 215: a letter set on a page.
void fonts(QPainter &p)
{
    sheet(p, 4.5, 2.5, 20, 26);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(22);
    font.setBold(true);
    p.setFont(font);
    p.setPen(blue);
    p.drawText(QRectF(4.5, 6, 20, 22), Qt::AlignCenter, QStringLiteral("A"));
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(11);
    small.setBold(true);
    p.setFont(small);
    p.setPen(red);
    p.drawText(QRectF(19, 17, 13, 14), Qt::AlignCenter, QStringLiteral("a"));
}

// 216: three overlapping inks.
void colors(QPainter &p)
{
    p.setPen(QPen(ink, 1));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const qreal r = 8.5;
    const struct {
        QPointF centre;
        QColor colour;
    } inks[] = {{{11.5, 12}, QColor(0xe5, 0x39, 0x35, 200)},
                {{20.5, 12}, QColor(0x2e, 0x9d, 0x4f, 200)},
                {{16, 20}, QColor(0x3f, 0x51, 0xb5, 200)}};
    for (const auto &i : inks) {
        p.setBrush(i.colour);
        p.drawEllipse(i.centre, r, r);
    }
}

// 218: a PDF document.
void pdfFormat(QPainter &p)
{
    sheet(p, 6.5, 2.5, 19, 27);
    lines(p, 9.5, 8, 10, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(red);
    p.drawRoundedRect(QRectF(3, 15, 22, 10), 2, 2);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(8);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(3, 15, 22, 10), Qt::AlignCenter, QStringLiteral("PDF"));
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    save("output.png", output);
    save("compress.png", compress);
    save("fonts.png", fonts);
    save("colors.png", colors);
    save("pdfformat.png", pdfFormat);
    return 0;
}
