#pragma once

// Hyphenation points from the pattern dictionaries the system installs
// (libhyphen with Debian's hyphen-* packages in /usr/share/hyphen).

#include "pubserver/Recording.h"

#include <pango/pango.h>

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

/// Publisher's hyphenation zone: of each line of `layout` (over `text`,
/// with soft hyphens) that ends in a hyphenated word starting less than
/// `zone` points before the line's end (`width`, the first line `indent`
/// further in), the word goes to the next line whole: its soft hyphens
/// become combining grapheme joiners, which keep every index and draw nothing.
void applyHyphenationZone(PangoLayout *layout, std::string &text, double width, double indent, double zone);

/// Where a line of `layout` (over `text`) ends inside a word only for want
/// of room, not at a dictionary point, no hyphen is drawn: such a word's
/// hyphens and dictionary points are taken out (its soft hyphens become
/// joiners, as for the zone) and the layout laid out again.
void plainForcedBreaks(PangoLayout *layout, std::string &text);

/// Puts a hyphen (U+002D) where a line of `layout` ends at a soft hyphen
/// and takes the other soft hyphens and joiners out of `text` and the
/// layout, which keeps its lines; `hyphens` gets the offsets of the hyphens
/// put in, in order. (The hyphen Pango draws itself carries the soft hyphen
/// as its text, which a PDF's text then lacks.) False, and nothing
/// changed, where no line ends at a soft hyphen.
bool settleHyphens(PangoLayout *layout, std::string &text, std::vector<size_t> &hyphens);

/// The size most of the document's text is set in (by characters), in
/// points; 0 when it has no text of a known size.
double bodyTextSize(const Recording &rec);

/// Marks the paragraphs that are not hyphenated whatever their box says
/// ("fo:hyphenate" false): headings, of at most 12 words whose every
/// letter is set at least 1.3 times the document's body text. A stand-in
/// font wider than the original would otherwise break a masthead Publisher
/// sets whole ("OP-TIMYSTIC").
void keepHeadingsWhole(Recording &rec);

/// Where the dictionaries are looked for; tests point it elsewhere.
void setHyphenationFolder(const std::string &folder);

/// Where built dictionaries are kept between processes (empty: nowhere);
/// by default the user's cache folder.
void setHyphenationCacheFolder(const std::string &folder);

/// For a confined child: built dictionaries are read from then on through
/// the cache folder opened now (the descriptor returned, which the child
/// must keep; -1 when there is none) and never written; a missing one is
/// built for the child alone.
int readOnlyHyphenationCache();

/// Builds the dictionary of `language` and `country` into the cache folder
/// when no current copy is there, so that confined children read it ready.
void prepareHyphenation(const std::string &language, const std::string &country);

} // namespace pubserver
