#pragma once

// Writes the PostScript page the conversion tests run on: a line of text and
// three large images drawn 2 inches wide: colour 600 x 600 and grayscale
// 600 x 600 (300 dpi), 1-bit 1200 x 1200 (600 dpi). The samples mix a
// gradient with noise, so that JPEG quality shows in the data size.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>

namespace fixture {

inline const char *const pageText = "Tessaline fixture page";

class Noise {
public:
    uint8_t next()
    {
        state = state * 1103515245u + 12345u;
        return static_cast<uint8_t>(state >> 16);
    }

private:
    uint32_t state = 20261215u;
};

inline void AppendHex(QByteArray &out, const QByteArray &data)
{
    const QByteArray hex = data.toHex();
    for (qsizetype i = 0; i < hex.size(); i += 120)
        out += hex.mid(i, 120) + '\n';
    out += ">\n";
}

inline QByteArray ImagePage(const QByteArray &extraCode = {})
{
    Noise noise;
    QByteArray ps = "%!PS-Adobe-3.0\n%%Title: Tessaline fixture\n%%Pages: 1\n%%BoundingBox: 0 0 612 792\n"
                    "%%EndComments\n%%Page: 1 1\n";
    ps += extraCode;
    ps += "/Helvetica findfont 20 scalefont setfont 72 740 moveto (";
    ps += pageText;
    ps += ") show\n";

    QByteArray rgb;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 600; ++x) {
            rgb += char(x * 255 / 600);
            rgb += char(y * 255 / 600);
            rgb += char((noise.next() / 2) + ((x + y) % 128));
        }
    ps += "gsave 72 480 translate 144 144 scale\n"
          "600 600 8 [600 0 0 -600 0 600] currentfile /ASCIIHexDecode filter false 3 colorimage\n";
    AppendHex(ps, rgb);
    ps += "grestore\n";

    QByteArray gray;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 600; ++x)
            gray += char(((x * 3 + y) % 192) + noise.next() / 4);
    ps += "gsave 320 480 translate 144 144 scale\n"
          "600 600 8 [600 0 0 -600 0 600] currentfile /ASCIIHexDecode filter image\n";
    AppendHex(ps, gray);
    ps += "grestore\n";

    QByteArray mono;
    for (int y = 0; y < 1200; ++y)
        for (int x = 0; x < 1200; x += 8) {
            uint8_t bits = 0;
            for (int b = 0; b < 8; ++b) {
                const int dx = x + b - 600, dy = y - 600;
                const bool ring = ((dx * dx + dy * dy) / 4000) % 2 == 0;
                bits = static_cast<uint8_t>(bits << 1 | (ring ? 1 : 0));
            }
            mono += char(bits);
        }
    ps += "gsave 72 200 translate 144 144 scale\n"
          "1200 1200 1 [1200 0 0 -1200 0 1200] currentfile /ASCIIHexDecode filter image\n";
    AppendHex(ps, mono);
    ps += "grestore\nshowpage\n%%EOF\n";
    return ps;
}

inline bool Write(const QString &path, const QByteArray &content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

} // namespace fixture
