#pragma once

// Text from outside (file names, what a server or a document says) with its
// control characters spelled out, so that it cannot start a line of its own
// in a log, drive a terminal or turn a message around. Plain C++, so that
// the server, which does not link Qt, uses it too.
//
// Shown as: "\n", "\r", "\t"; other C0 controls and DEL as "\x1b"; C1
// controls, the Unicode line and paragraph separators and the bidirectional
// embeddings, overrides and isolates as "\u202e"; bytes that are not UTF-8
// as "\xff". Backslashes stay as they are: a path keeps its look, and a
// backslash cannot break a line.

#include <string>
#include <string_view>

namespace escape_detail {

inline bool isHiddenControl(char32_t c)
{
    return (c >= 0x80 && c <= 0x9f) || c == 0x2028 || c == 0x2029 || (c >= 0x202a && c <= 0x202e) ||
           (c >= 0x2066 && c <= 0x2069);
}

// The length of the well-formed UTF-8 sequence at `s[i]` (0 when it is not
// one) and its code point.
inline std::size_t decode(std::string_view s, std::size_t i, char32_t *code)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    std::size_t length;
    char32_t c;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        c = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        c = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        c = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > s.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xc0) != 0x80)
            return 0;
        c = (c << 6) | (byte(i + k) & 0x3f);
    }
    // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
    if ((length == 3 && c < 0x800) || (length == 4 && (c < 0x10000 || c > 0x10ffff)) ||
        (c >= 0xd800 && c <= 0xdfff))
        return 0;
    *code = c;
    return length;
}

inline void appendHex(std::string &out, const char *prefix, unsigned value, int digits)
{
    static const char hex[] = "0123456789abcdef";
    out += prefix;
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += hex[(value >> shift) & 0xf];
}

} // namespace escape_detail

// `utf8` with every control character written out (see above).
inline std::string EscapeControls(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
            ++i;
        } else if (c == '\n') {
            out += "\\n";
            ++i;
        } else if (c == '\r') {
            out += "\\r";
            ++i;
        } else if (c == '\t') {
            out += "\\t";
            ++i;
        } else if (c < 0x80) {
            escape_detail::appendHex(out, "\\x", c, 2);
            ++i;
        } else {
            char32_t code = 0;
            const std::size_t length = escape_detail::decode(utf8, i, &code);
            if (length == 0) {
                escape_detail::appendHex(out, "\\x", c, 2);
                ++i;
            } else {
                if (escape_detail::isHiddenControl(code))
                    escape_detail::appendHex(out, "\\u", static_cast<unsigned>(code), 4);
                else
                    out.append(utf8.substr(i, length));
                i += length;
            }
        }
    }
    return out;
}
