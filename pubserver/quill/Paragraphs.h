#pragma once

// Completing the reading library's paragraphs with what the text stream
// holds and the library leaves out: list markers, and the spacing, indents
// and alignment of the paragraph style a paragraph inherits.

#include "pubserver/Recording.h"
#include "pubserver/quill/TextStream.h"

namespace pubserver::quill {

/// The Unicode character of a marker stored as `code` in the font `font`:
/// the symbol fonts' codes become the characters they draw.
std::string markerCharacter(unsigned code, const std::string &font);

/// Gives each paragraph of the text objects of `rec` whose text matches a
/// story of `text` the properties the library did not report: the list
/// marker ("text:bullet-char" or "style:num-format" with "style:num-prefix",
/// "style:num-suffix" and "text:start-value", the marker's font and size),
/// and the style's spacing, indents and alignment where it gave none; and
/// "fo:hyphenate" false in a story whose box does not hyphenate.
void complete(Recording &rec, const TextStream &text);

} // namespace pubserver::quill
