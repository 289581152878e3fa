#include "pdf/FontUnicode.h"

#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <cstdio>
#include <set>
#include <string>

namespace pdf {

namespace {

// WinAnsiEncoding's codes 0x80 to 0x9F (PDF 1.7, Annex D); 0 where it has none.
constexpr uint32_t kWinAnsi80[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

uint32_t winAnsi(int code)
{
    if (code >= 0x20 && code < 0x7F)
        return static_cast<uint32_t>(code);
    if (code >= 0x80 && code < 0xA0)
        return kWinAnsi80[code - 0x80];
    if (code == 0xA0)
        return 0x20; // the encoding's "space" at 0xA0
    if (code == 0xAD)
        return 0x2D;
    if (code > 0xA0 && code <= 0xFF)
        return static_cast<uint32_t>(code);
    return 0;
}

// "uniXXXX" and "uXXXX[XX]" glyph names; 0 for any other.
uint32_t namedCharacter(const std::string &name)
{
    unsigned value = 0;
    char tail = 0;
    if (name.size() == 8 && name.compare(1, 3, "uni") == 0
        && std::sscanf(name.c_str() + 4, "%4x%c", &value, &tail) == 1)
        return value;
    if ((name.size() == 6 || name.size() == 8) && name.compare(1, 1, "u") == 0
        && std::sscanf(name.c_str() + 2, "%x%c", &value, &tail) == 1 && value <= 0x10FFFF)
        return value;
    return 0;
}

std::string cmap(const std::map<int, uint32_t> &codes)
{
    std::string out =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
    auto it = codes.begin();
    while (it != codes.end()) {
        std::string block;
        int n = 0;
        for (; it != codes.end() && n < 100; ++it, ++n) {
            char line[40];
            if (it->second > 0xFFFF) {
                const uint32_t v = it->second - 0x10000;
                std::snprintf(line, sizeof line, "<%02X> <%04X%04X>\n", it->first, 0xD800 + (v >> 10), 0xDC00 + (v & 0x3FF));
            } else {
                std::snprintf(line, sizeof line, "<%02X> <%04X>\n", it->first, it->second);
            }
            block += line;
        }
        out += std::to_string(n) + " beginbfchar\n" + block + "endbfchar\n";
    }
    return out + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

void fontsOf(QPDFObjectHandle resources, std::set<QPDFObjGen> &seenForms, std::vector<QPDFObjectHandle> &out)
{
    if (!resources.isDictionary())
        return;
    QPDFObjectHandle fonts = resources.getKey("/Font");
    if (fonts.isDictionary())
        for (const std::string &key : fonts.getKeys())
            out.push_back(fonts.getKey(key));
    QPDFObjectHandle xobjects = resources.getKey("/XObject");
    if (!xobjects.isDictionary())
        return;
    for (const std::string &key : xobjects.getKeys()) {
        QPDFObjectHandle x = xobjects.getKey(key);
        if (!x.isStream() || x.getDict().getKey("/Subtype").unparse() != "/Form")
            continue;
        if (!seenForms.insert(x.getObjGen()).second)
            continue;
        fontsOf(x.getDict().getKey("/Resources"), seenForms, out);
    }
}

} // namespace

std::map<int, uint32_t> encodingUnicode(QPDFObjectHandle font)
{
    std::map<int, uint32_t> out;
    if (!font.isDictionary())
        return out;
    const std::string subtype = font.getKey("/Subtype").unparse();
    if (subtype != "/Type1" && subtype != "/TrueType" && subtype != "/MMType1")
        return out;
    QPDFObjectHandle encoding = font.getKey("/Encoding");
    QPDFObjectHandle differences;
    if (encoding.isDictionary()) {
        differences = encoding.getKey("/Differences");
        encoding = encoding.getKey("/BaseEncoding");
    }
    if (!encoding.isName() || encoding.getName() != "/WinAnsiEncoding")
        return out;
    const int first = font.getKey("/FirstChar").isInteger() ? static_cast<int>(font.getKey("/FirstChar").getIntValue()) : 0;
    const int last = font.getKey("/LastChar").isInteger() ? static_cast<int>(font.getKey("/LastChar").getIntValue()) : 255;
    for (int code = std::max(first, 0); code <= std::min(last, 255); ++code)
        if (const uint32_t u = winAnsi(code))
            out[code] = u;
    if (differences.isArray()) {
        int code = 0;
        for (int i = 0; i < differences.getArrayNItems(); ++i) {
            QPDFObjectHandle item = differences.getArrayItem(i);
            if (item.isInteger()) {
                code = static_cast<int>(item.getIntValue());
            } else if (item.isName()) {
                const uint32_t u = namedCharacter(item.getName());
                if (u == 0)
                    return {}; // a glyph we cannot name: no map rather than a wrong one
                if (code >= 0 && code <= 255)
                    out[code] = u;
                ++code;
            }
        }
    }
    return out;
}

int addToUnicodeMaps(QPDF &pdf)
{
    std::vector<QPDFObjectHandle> fonts;
    std::set<QPDFObjGen> seenForms;
    for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(pdf).getAllPages())
        fontsOf(page.getAttribute("/Resources", false), seenForms, fonts);
    std::set<QPDFObjGen> done;
    int added = 0;
    for (QPDFObjectHandle &font : fonts) {
        if (!font.isDictionary() || font.hasKey("/ToUnicode"))
            continue;
        if (font.isIndirect() && !done.insert(font.getObjGen()).second)
            continue;
        const std::map<int, uint32_t> codes = encodingUnicode(font);
        if (codes.empty())
            continue;
        font.replaceKey("/ToUnicode", QPDFObjectHandle::newStream(&pdf, cmap(codes)));
        ++added;
    }
    return added;
}

} // namespace pdf
