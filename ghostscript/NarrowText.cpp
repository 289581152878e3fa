#include "ghostscript/NarrowText.h"

#include <climits>
#include <cwchar>

std::string ToLocaleNarrow(const QString &text, bool *lost)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    std::mbstate_t state{};
    char buffer[MB_LEN_MAX];
    // One code point at a time, so a character the locale cannot encode is
    // replaced on its own instead of spoiling the rest of the text.
    for (char32_t c : text.toStdU32String()) {
        std::size_t n = std::wcrtomb(buffer, static_cast<wchar_t>(c), &state);
        if (n == static_cast<std::size_t>(-1)) {
            state = std::mbstate_t{};
            out += '?';
            if (lost)
                *lost = true;
            continue;
        }
        out.append(buffer, n);
    }
    return out;
}
