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
        {"Franklin Gothic Book", "Carlito"},
        {"Franklin Gothic Demi Cond", "Liberation Sans Narrow"},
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

// Families of other scripts, under the names documents store: the English
// name and the name in the font's own script, as a document saved on a
// Chinese, Japanese or Korean system names it. Debian's Noto CJK faces
// have the same em-square ideographs; the variant follows the region, as
// the forms of many ideographs do.
const std::map<std::string, std::string, CaseLess> &scriptSubstitutes()
{
    static const std::map<std::string, std::string, CaseLess> table = [] {
        std::map<std::string, std::string, CaseLess> t;
        const std::pair<const char *, std::vector<const char *>> groups[] = {
            {"Noto Serif CJK TC",
             {"PMingLiU", "新細明體", "MingLiU", "細明體", "PMingLiU-ExtB", "MingLiU-ExtB", "MingLiU_HKSCS",
              "細明體_HKSCS", "DFKai-SB", "標楷體"}},
            {"Noto Sans CJK TC", {"Microsoft JhengHei", "微軟正黑體", "Microsoft JhengHei UI", "Microsoft JhengHei Light"}},
            {"Noto Serif CJK SC",
             {"SimSun", "宋体", "NSimSun", "新宋体", "SimSun-ExtB", "FangSong", "仿宋", "KaiTi", "楷体", "STSong",
              "华文宋体"}},
            {"Noto Sans CJK SC",
             {"SimHei", "黑体", "Microsoft YaHei", "微软雅黑", "Microsoft YaHei UI", "DengXian", "等线", "STHeiti",
              "华文黑体"}},
            {"Noto Serif CJK JP", {"MS Mincho", "ＭＳ 明朝", "MS PMincho", "ＭＳ Ｐ明朝", "Yu Mincho", "游明朝"}},
            {"Noto Sans CJK JP",
             {"MS Gothic", "ＭＳ ゴシック", "MS PGothic", "ＭＳ Ｐゴシック", "MS UI Gothic", "Meiryo", "メイリオ",
              "Meiryo UI", "Yu Gothic", "游ゴシック", "Yu Gothic UI"}},
            {"Noto Sans CJK KR",
             {"Malgun Gothic", "맑은 고딕", "Gulim", "굴림", "GulimChe", "굴림체", "Dotum", "돋움", "DotumChe", "돋움체"}},
            {"Noto Serif CJK KR",
             {"Batang", "바탕", "BatangChe", "바탕체", "Gungsuh", "궁서", "GungsuhChe", "궁서체"}},
        };
        for (const auto &[standIn, names] : groups)
            for (const char *name : names)
                t.emplace(name, standIn);
        return t;
    }();
    return table;
}

struct ScaledStandIn {
    const char *family;
    double scale; // of the document's size
};

// Look-alikes that are the same design at another scale. Laksaman (TLWG)
// is TH Sarabun PSK enlarged by half: its advances are TH Sarabun New's,
// as Publisher's PDFs embed them, times 1.503 (the three romewarrier
// documents' text, measured glyph by glyph; the mean difference after
// scaling is 0.0002 em).
const std::map<std::string, ScaledStandIn, CaseLess> &scaledStandIns()
{
    static const std::map<std::string, ScaledStandIn, CaseLess> table = {
        {"TH Sarabun New", {"Laksaman", 0.6654}},
        {"TH SarabunPSK", {"Laksaman", 0.6654}},
        {"TH Sarabun PSK", {"Laksaman", 0.6654}},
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
        // Franklin Gothic, every cut alike, as Publisher's PDFs embed it:
        // Lato's lines are 1.2 em either way, a twelfth taller than
        // Franklin's typographic 1.07 em.
        {"Franklin Gothic Book", {2048, 1877, 445, 0, 1434, 389, 368}},
        {"Franklin Gothic Medium", {2048, 1877, 445, 0, 1434, 389, 368}},
        {"Franklin Gothic Demi", {2048, 1877, 445, 0, 1434, 389, 368}},
        {"Franklin Gothic Heavy", {2048, 1877, 445, 0, 1434, 389, 368}},
        {"Franklin Gothic Medium Cond", {2048, 1877, 445, 0, 1434, 389, 368}},
        {"Franklin Gothic Demi Cond", {2048, 1877, 445, 0, 1434, 389, 368}},
        // East Asian fonts as Publisher's PDFs embed them, their lines set as
        // Office sets them: 1.3 times the Windows ascent and descent, the
        // extra split evenly above and below (TextLayout.cpp).
        {"Microsoft JhengHei", {2048, 2612, 930, 0, 2612, 930, 0}},
        {"微軟正黑體", {2048, 2612, 930, 0, 2612, 930, 0}},
        {"PMingLiU", {1024, 974, 358, 0, 974, 358, 0}},
        {"新細明體", {1024, 974, 358, 0, 974, 358, 0}},
        {"Batang", {1024, 1033, 299, 0, 1033, 299, 0}},
        {"Microsoft YaHei UI", {2048, 2470, 911, 0, 2470, 911, 0}},
        {"바탕", {1024, 1033, 299, 0, 1033, 299, 0}},
        // As Publisher's PDFs embed it (Laksaman's gaps are two thirds of these).
        {"TH Sarabun New", {1000, 844, 457, 30, 850, 250, 60}},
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

bool fontInstalled(const std::string &family)
{
    // Asked often (each span), and the answer changes only when fonts are
    // added: embedded fonts are application fonts.
    static std::map<std::string, bool, CaseLess> known;
    static int applicationFonts = -1;
    FcConfig *config = FcConfigGetCurrent();
    FcFontSet *app = FcConfigGetFonts(config, FcSetApplication);
    const int count = app ? app->nfont : 0;
    if (count != applicationFonts) {
        known.clear();
        applicationFonts = count;
    }
    if (auto it = known.find(family); it != known.end())
        return it->second;
    bool found = false;
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.c_str()));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern *match = FcFontMatch(config, pattern, &result)) {
        FcChar8 *name = nullptr;
        for (int i = 0; !found && FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
            found = strcasecmp(reinterpret_cast<const char *>(name), family.c_str()) == 0;
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    known.emplace(family, found);
    return found;
}

double sizeFactor(const std::string &family)
{
    auto it = scaledStandIns().find(family);
    return it == scaledStandIns().end() || fontInstalled(family) ? 1.0 : it->second.scale;
}

std::string familyList(const std::string &family)
{
    if (auto it = scaledStandIns().find(family); it != scaledStandIns().end())
        // The look-alike alone: with the family's name in the list,
        // fontconfig's own rules may scale it a second time.
        return fontInstalled(family) ? family : it->second.family;
    for (const auto *table : {&substitutes(), &scriptSubstitutes()})
        if (auto it = table->find(family); it != table->end())
            return family + "," + it->second;
    return family;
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
