#pragma once

// Text drawn so that a PDF made from the print file gives back the words:
// each glyph cairo shows carries the text it stands for, and glyphs go onto
// the page from left to right.
//
// cairo's PostScript names a glyph after the character its font's cmap maps
// to it, or after the text of the cluster it was shown with when that is one
// glyph for some characters; Ghostscript's pdfwrite builds the PDF's
// ToUnicode maps from those names. Shaped forms (Arabic joining forms, Thai
// marks moved clear of others, ligatures) have no cmap entry and often sit in
// clusters of several glyphs, so they came out unnamed and a reader lost
// their letters; and a right-to-left run, handed over with its clusters,
// was shown from right to left, which pdftotext splits into one word per
// letter. Here each run is shown as plain glyphs in visual order, and where
// a glyph's text is not what its name says, the page tells Ghostscript
// through the FontInfo dictionary's GlyphNames2Unicode, which pdfwrite reads
// before the glyph's name.

#include <cairo.h>
#include <pango/pango.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pubserver {

/// PostScript to run after cairo's prolog: cairo's text operators (Tj, TJ)
/// enter the texts the page announced for the glyphs they show into the
/// font's GlyphNames2Unicode. Harmless to a printer: the announced list is
/// empty unless the page fills it just before a run.
std::string glyphTextProlog();

/// Edits to cairo's font definitions, on the print file as it is written.
/// Each font gets a FontInfo dictionary with an empty GlyphNames2Unicode
/// (pdfwrite reads it only from a font that has it when it is defined,
/// and a Type 1 font's definition runs inside eexec, out of reach of any
/// redefined operator). And as cairo gives every subset of a font the
/// font's own FontName, a later subset gets the name with ".1", ".2"
/// added: pdfwrite took subsets of one name for one font and, where their
/// glyph numbers clashed (a digit of the Latin subset before a Thai letter
/// of the next), drew the glyphs as bitmaps in a Type 3 font without text.
/// Also puts `afterProlog` (our own code, never text of a document) after
/// the first line "%%EndProlog": cairo writes nothing of the document
/// before it, and definitions there outlast every page.
class FontDefinitionEdits {
public:
    explicit FontDefinitionEdits(std::string afterProlog = {}) : m_afterProlog(std::move(afterProlog)) {}
    /// The bytes to write for the next `length` bytes of the stream; an
    /// unfinished line is held back.
    std::string feed(const char *data, size_t length);
    /// What was held back, at the stream's end.
    std::string finish();

private:
    void edit(std::string_view line, std::string &out);
    std::string m_pending;
    std::string m_afterProlog; ///< empty once placed
    bool m_inFont = false, m_beforeDict = false;
    std::map<std::string, int> m_names;
};

/// What a glyph of a run stands for.
struct GlyphText {
    std::string text;  ///< UTF-8; empty where the font's own name for it is right
    int group = -1;    ///< the glyphs of one letter and its marks share a group
    int position = -1; ///< where its text begins in the run's text
};

/// The text each glyph of `run` stands for (one entry per glyph of its
/// glyph string; no text for glyphs that draw nothing), from the layout's
/// `text`. Glyphs are taken by grapheme (a letter and its marks): a group
/// of one glyph stands for the whole grapheme; in a group of several, a
/// glyph that the font maps from one of its characters takes that
/// character, a glyph the font maps from a character the group lacks (a
/// part of a decomposed character, such as Thai SARA AM's NIKHAHIT and
/// SARA AA) takes that one, and the others take the remaining characters
/// in turn. In a right-to-left run a glyph of several characters has them
/// right to left, the order readers expect them in. At most eight UTF-16
/// units each.
std::vector<GlyphText> glyphTexts(const char *text, const PangoGlyphItem *run);

/// Draws `layout` with its top left at the current point, as
/// pango_cairo_show_layout does; colours the layout does not set come from
/// the current source.
void showLayout(cairo_t *cr, PangoLayout *layout);

/// Draws `line` with its baseline's left end at the current point, as
/// pango_cairo_show_layout_line does.
void showLayoutLine(cairo_t *cr, PangoLayoutLine *line);

} // namespace pubserver
