#pragma once

// Hyphenation points from the pattern dictionaries the system installs
// (libhyphen with Debian's hyphen-* packages in /usr/share/hyphen).

#include <string>
#include <vector>

namespace pubserver {

/// The byte offsets into `word` (UTF-8, letters only) after which the
/// dictionary of `language` ("en") and `country` ("US") allows a break;
/// empty when there is no dictionary for the language or no point.
std::vector<size_t> hyphenationPoints(const std::string &word, const std::string &language, const std::string &country);

/// `text` with a soft hyphen (U+00AD) at each hyphenation point of its
/// words. Only words of letters are hyphenated (not addresses, numbers or
/// words with other signs inside). `inserted` gets the byte offsets in the
/// result where a soft hyphen was put, in order.
std::string insertSoftHyphens(const std::string &text, const std::string &language, const std::string &country,
                              std::vector<size_t> &inserted);

/// Where the dictionaries are looked for; tests point it elsewhere.
void setHyphenationFolder(const std::string &folder);

} // namespace pubserver
