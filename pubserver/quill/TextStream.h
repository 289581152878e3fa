#pragma once

// The reader of a Publisher document's text stream ("Quill/QuillSub/CONTENTS"):
// the stories, their paragraphs with the paragraph properties as stored
// (lists, indents, spacing, the style each paragraph names) and the
// document's paragraph styles. The reading library reads the same stream
// but passes on neither lists nor the style of a paragraph that names none.

#include "pubserver/officeart/Records.h"

#include <librevenge-stream/librevenge-stream.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pubserver::quill {

/// A list paragraph's marker, as stored in its list property (0x57).
struct ListMarker {
    unsigned numbering = 0;      ///< 0x17 bullet; 0 1, 1 I, 2 i, 3 A, 4 a
    unsigned bulletChar = 0;     ///< the bullet's character code in its font
    std::optional<unsigned> delimiter; ///< 0x58's high word: 0 "1)", 1 "(1)", 2 "1.", 4 "1]", 5 "1:", 6 "[1]", 7 "-1-"
    bool bullet() const { return numbering == 0x17; }
};

/// Paragraph properties; each is set only where the document stores it.
struct ParagraphProps {
    std::optional<unsigned> style;         ///< 0x19: the paragraph style it is based on
    std::optional<unsigned> align;         ///< 0x04: 0 left, 1 right, 2 centre, 6 justify
    std::optional<uint32_t> lineSpacing;   ///< 0x34, as stored (low bits tell points from lines)
    std::optional<int32_t> spaceBefore, spaceAfter;              ///< 0x12, 0x13, EMUs
    std::optional<int32_t> firstIndent, leftIndent, rightIndent; ///< 0x0C, 0x0D, 0x0E, EMUs
    std::optional<ListMarker> list;        ///< 0x57
    std::optional<unsigned> markerFont;    ///< 0x03: index of the marker's font
    std::optional<int32_t> markerSize;     ///< 0x02: the marker's size, EMUs
    std::optional<unsigned> restartAt;     ///< 0x15: the number the list starts again at

    /// These properties with what `style` has and they lack.
    ParagraphProps over(const ParagraphProps &style) const;
};

/// One paragraph: its text (UTF-8, the paragraph end included) and properties.
struct Paragraph {
    std::string text;
    ParagraphProps props;
    uint32_t start = 0; ///< where its text begins in the stream's text, in UTF-16 units
};

/// A hyperlink: where its text begins in the stream's text (UTF-16 units,
/// from the first story's start) and the address it leads to.
struct Hyperlink {
    uint32_t at = 0;
    std::string uri;
};

/// One story (the text of a text box, or of several linked ones).
struct Story {
    std::vector<Paragraph> paragraphs;
    std::optional<uint32_t> id; ///< the id its text boxes name it by
    bool hyphenate = true;      ///< its box's setting, Publisher's default on
};

/// What the text stream holds.
struct TextStream {
    std::vector<Story> stories;
    std::vector<ParagraphProps> styles; ///< paragraph styles by index
    /// The built-in style each paragraph style is, by the same index: the
    /// application's style number (-1 "Normal", -2 to -10 "Heading 1" to
    /// "Heading 9"), or 0 for a style of the document's own.
    std::vector<int32_t> builtInStyles;
    std::vector<std::string> fonts;     ///< font names by index
    std::vector<Hyperlink> links;       ///< in the order of their text
    /// False when the stories' lengths do not add up to the text the stream
    /// holds: Publisher writes the stories one after another and nothing
    /// else, so a reader going by those lengths would lose text or read
    /// other bytes as text.
    bool storiesCoverText = true;
    /// How many characters of the text are NUL, which Publisher does not
    /// write (zeros where a copy lost its text), and how many are neither
    /// NUL, blank nor a control character.
    size_t nulCharacters = 0, visibleCharacters = 0;
};

/// The heading level (1 to 9) of the built-in style `id`, or 0 when it is
/// no heading style.
int headingLevel(int32_t builtInStyle);

/// Reads the bytes of a text stream. Every count and offset is checked
/// against the bytes; what does not fit is left out.
TextStream readTextStream(const officeart::Bytes &stream);

/// Reads the text stream of a Publisher document (empty when it has none).
TextStream loadTextStream(librevenge::RVNGInputStream &document);

} // namespace pubserver::quill
