#include "pubserver/Fonts.h"

#include "pubserver/Props.h"
#include "pubserver/WholeIo.h"

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <strings.h>
#include <sys/mman.h>
#include <unistd.h>

namespace pubserver {

namespace {

struct CaseLess {
    bool operator()(const std::string &a, const std::string &b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

// Families that fontconfig's own aliases (Liberation, Carlito, Caladea) do
// not already cover, with Debian packages' look-alikes.
const std::map<std::string, std::string, CaseLess> &substitutes()
{
    static const std::map<std::string, std::string, CaseLess> table = {


        {"Fira Sans", "Lato"},
        {"Arial Black", "Lato Black"},
        {"Gill Sans MT", "Gillius ADF"},
        {"Gill Sans", "Gillius ADF"},
        {"Gill Sans MT Condensed", "Gillius ADF Cond"},
        {"Garamond", "EB Garamond"},
        {"Comic Sans MS", "Comic Neue"},
        {"Century Gothic", "URW Gothic"},
        {"Book Antiqua", "P052"},
        {"Palatino Linotype", "P052"},
        {"Palatino", "P052"},
        {"Century Schoolbook", "C059"},
        {"Bookman Old Style", "URW Bookman"},
        {"Verdana", "DejaVu Sans"},
        {"Tahoma", "DejaVu Sans Condensed"},
        {"Lucida Sans", "DejaVu Sans"},
        {"Lucida Console", "DejaVu Sans Mono"},
        {"Consolas", "Inconsolata"},
        {"Segoe UI", "Open Sans"},
        {"Trebuchet MS", "DejaVu Sans Condensed"},
        // Measured against the fonts of Publisher's PDFs: Liberation Sans
        // Narrow sets Franklin Gothic Medium Cond at its widths, Lato the
        // wider cuts within 1 %; Z003 is a calligraphic script of about
        // Pristina's width, where a sans serif is half as wide again.
        {"Franklin Gothic Medium Cond", "Liberation Sans Narrow"},
        {"Franklin Gothic Book", "Lato"},
        {"Franklin Gothic Medium", "Lato Medium"},
        {"Franklin Gothic Demi", "Lato Semibold"},
        {"Franklin Gothic Heavy", "Lato Heavy"},
        {"Pristina", "Z003"},
        // Palatino's letters are as wide as Georgia's (P052 sets Publisher's
        // Georgia lines at their width); Noto Serif is 8 % wider.
        {"Georgia", "P052"},
    };
    return table;
}

struct KnownMetrics {
    int unitsPerEm;
    int ascent, descent, gap;             // horizontal header
    int typoAscent, typoDescent, typoGap; // OS/2 typographic metrics
};

// Vertical metrics of fonts Publisher's users have, in font units. Georgia
// (Windows) and Fira Sans are drawn with look-alikes of other metrics
// (Fira Sans as Publisher places its lines: 1.2 em, the baseline 0.935 em
// below the top); Debian's Roboto is a later version whose typographic
// metrics are those of its header.
const std::map<std::string, KnownMetrics, CaseLess> &knownMetrics()
{
    static const std::map<std::string, KnownMetrics, CaseLess> table = {
        {"Georgia", {2048, 1878, 449, 0, 1549, 444, 198}},
        {"Fira Sans", {1000, 935, 265, 0, 935, 265, 0}},
        {"Roboto", {2048, 1900, 500, 0, 1536, 512, 102}},
        {"Roboto Medium", {2048, 1900, 500, 0, 1536, 512, 102}},
        {"Roboto Black", {2048, 1900, 500, 0, 1536, 512, 102}},
    };
    return table;
}

uint32_t le32(const unsigned char *p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool isSfnt(const std::vector<unsigned char> &d)
{
    return d.size() >= 12
        && ((d[0] == 0 && d[1] == 1 && d[2] == 0 && d[3] == 0) || std::memcmp(d.data(), "OTTO", 4) == 0
            || std::memcmp(d.data(), "true", 4) == 0);
}

// Font data of an embedded font: plain sfnt, or an uncompressed (optionally
// XOR-obscured) embedded OpenType wrapper. Empty when neither.
std::vector<unsigned char> fontData(const unsigned char *p, size_t n)
{
    std::vector<unsigned char> d(p, p + n);
    if (isSfnt(d))
        return d;
    if (n < 36)
        return {};
    const uint32_t eotSize = le32(p), dataSize = le32(p + 4), version = le32(p + 8), flags = le32(p + 12);
    const bool knownVersion = version == 0x00010000 || version == 0x00020001 || version == 0x00020002;
    if (!knownVersion || (flags & 0x4) || eotSize > n || dataSize > eotSize || dataSize == 0)
        return {}; // compressed (MicroType Express) fonts are not unpacked
    d.assign(p + (eotSize - dataSize), p + eotSize);
    if (flags & 0x10000000)
        for (unsigned char &c : d)
            c ^= 0x50;
    return isSfnt(d) ? d : std::vector<unsigned char>();
}

} // namespace

std::string familyList(const std::string &family)
{
    auto it = substitutes().find(family);
    return it == substitutes().end() ? family : family + "," + it->second;
}

bool originalLineMetrics(const std::string &family, bool typographic, FontLineMetrics &out)
{
    auto it = knownMetrics().find(family);
    if (it == knownMetrics().end())
        return false;
    const KnownMetrics &k = it->second;
    const double em = k.unitsPerEm;
    out = typographic ? FontLineMetrics {k.typoAscent / em, k.typoDescent / em, k.typoGap / em}
                      : FontLineMetrics {k.ascent / em, k.descent / em, k.gap / em};
    return true;
}

EmbeddedFonts::EmbeddedFonts(const Recording &rec)
{
    // Each font goes into a file in memory, reached by its descriptor's
    // name: the child that draws may write no file on disk.
    for (const librevenge::RVNGPropertyList &font : rec.embeddedFonts) {
        librevenge::RVNGBinaryData raw = props::binary(font, "office:binary-data");
        if (!raw.getDataBuffer())
            continue;
        const std::vector<unsigned char> data = fontData(raw.getDataBuffer(), raw.size());
        if (data.empty())
            continue;
        const int fd = memfd_create("tessal-font", MFD_CLOEXEC);
        if (fd < 0)
            continue;
        m_files.push_back(fd);
        if (!writeAll(fd, data.data(), data.size()))
            continue;
        const std::string path = "/proc/self/fd/" + std::to_string(fd);
        if (FcConfigAppFontAddFile(FcConfigGetCurrent(), reinterpret_cast<const FcChar8 *>(path.c_str())))
            ++m_added;
    }
}

EmbeddedFonts::~EmbeddedFonts()
{
    for (int fd : m_files)
        close(fd);
}

} // namespace pubserver
