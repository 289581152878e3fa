#pragma once

// Helpers shared by the server tests: temporary folders, running
// Ghostscript on PostScript, reading its PNG output.

#include "pubserver/Recording.h"
#include "pubserver/Result.h"

#include <cairo.h>

#include <string>
#include <vector>

namespace pstest {

/// A temporary folder removed with its files at destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    /// The folder's path.
    const std::string &path() const { return m_path; }
    /// `path()/name`.
    std::string file(const std::string &name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

/// Runs a program with an argument vector; returns its exit status (-1 when
/// it could not start) and its standard output in `out` when given.
int run(const std::vector<std::string> &argv, std::string *out = nullptr);

/// Writes the pages of `rec` in `order` as PostScript to the file `ps`;
/// returns "" on success, else what went wrong.
pubserver::Result<> writePages(const pubserver::Recording &rec, const std::vector<int> &order, const std::string &ps);

/// Renders page `page` (1-based) of a PostScript file to an RGB image at
/// `dpi` with Ghostscript's png16m device; nullptr on failure.
cairo_surface_t *renderPage(const std::string &ps, int page, int dpi, const std::string &workDir);

/// Turns a PostScript file into a PDF with Ghostscript's pdfwrite, as the
/// converter does; false when Ghostscript fails.
bool makePdf(const std::string &ps, const std::string &pdf);

/// A word of a PDF page as `pdftotext -bbox` finds it, in points from the
/// page's top left.
struct PdfWord {
    std::string text;
    double x0, y0, x1, y1;
};
/// The words of page `page` (1-based) of a PDF.
std::vector<PdfWord> pdfWords(const std::string &pdf, int page);

/// The text Ghostscript finds in a PostScript file (txtwrite device).
std::string extractText(const std::string &ps, const std::string &workDir);

/// RGB of a pixel of an image surface, 0..255 each.
struct Rgb {
    int r, g, b;
};
/// The pixel at x, y.
Rgb pixel(cairo_surface_t *img, int x, int y);

/// Count of "%%Page:" comments (pages written) in a PostScript file.
int countPages(const std::string &ps);

/// The file's content.
std::string readFile(const std::string &path);

/// Where the corpus documents are (TESSALINE_CORPUS_DIR/pub).
std::string corpusDoc(const std::string &name);

} // namespace pstest
