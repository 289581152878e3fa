#pragma once

// Damaged copies of corpus documents, made at test time from their bytes:
// cut short, or with one byte of a structure changed.

#include <ostream>
#include <string>

namespace corpusdamage {

struct Damage {
    const char *document;
    double share = 1;      // of its bytes that are kept
    std::string find = {}; // bytes of the document, found once...
    size_t at = 0;         // ...and the byte this far into them...
    char becomes = 0;      // ...changed to this
    const char *what = "";
};

inline Damage cutTo(const char *document, double share) { return {document, share}; }

// Publisher 2000's text stream lists one story of 68 characters ("STRS": a
// count, the bytes up to the lengths, then the lengths); one more byte
// before the lengths made libmspub read it as 0 characters, and the
// document printed as one blank page.
inline const Damage kStoryLengthShifted {"pub2000_libmspubtest_text-style.pub", 1,
                                         std::string("\x01\0\0\0\x08\0\0\0\xff\0\0\0\x44\0\0\0", 16), 4, '\x09',
                                         "with its story lengths shifted by a byte"};

inline std::ostream &operator<<(std::ostream &os, const Damage &d)
{
    os << d.document << " ";
    return d.find.empty() ? os << "cut to " << d.share : os << d.what;
}

/// The document's bytes with the damage done; empty when the bytes to
/// change are not found exactly once.
inline std::string damaged(const Damage &d, std::string bytes)
{
    bytes.resize(static_cast<size_t>(bytes.size() * d.share));
    if (d.find.empty())
        return bytes;
    const size_t at = bytes.find(d.find);
    if (at == std::string::npos || bytes.find(d.find, at + 1) != std::string::npos)
        return {};
    bytes[at + d.at] = d.becomes;
    return bytes;
}

} // namespace corpusdamage
