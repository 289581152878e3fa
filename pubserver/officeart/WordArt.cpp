#include "pubserver/officeart/WordArt.h"

#include "pubserver/Fonts.h"
#include "pubserver/GlyphText.h"
#include "pubserver/Props.h"
#include "pubserver/Shapes.h"
#include "pubserver/TextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace pubserver::officeart {

namespace {

constexpr double kEmuPerPoint = 12700;
// Lines are laid out at this size and then stretched to their place.
constexpr double kNominalSize = 36;

props::Colour resolved(const Scheme &scheme, ColourRef ref, props::Colour fallback)
{
    return scheme.resolve(ref).value_or(fallback);
}

void putFill(librevenge::RVNGPropertyList &p, const Shape &s, const Scheme &scheme)
{
    if (!s.filled) {
        p.insert("draw:fill", "none");
        return;
    }
    const props::Colour colour = resolved(scheme, s.fill.colour, {1, 1, 1});
    p.insert("draw:fill-color", hexColour(colour).c_str());
    p.insert("draw:opacity", s.fill.opacity, librevenge::RVNG_PERCENT);
    if (s.fill.kind != Fill::Kind::Gradient) {
        // Pictures, textures and patterns are drawn in their fill colour.
        p.insert("draw:fill", "solid");
        return;
    }
    p.insert("draw:fill", "gradient");
    p.insert("draw:angle", s.fill.angle, librevenge::RVNG_GENERIC);
    if (s.fill.stops.size() >= 2) {
        librevenge::RVNGPropertyListVector stops;
        for (const auto &[ref, position] : s.fill.stops) {
            librevenge::RVNGPropertyList stop;
            stop.insert("svg:offset", position, librevenge::RVNG_PERCENT);
            stop.insert("svg:stop-color", hexColour(resolved(scheme, ref, colour)).c_str());
            stop.insert("svg:stop-opacity", s.fill.opacity, librevenge::RVNG_PERCENT);
            stops.append(stop);
        }
        p.insert("svg:linearGradient", stops);
    } else {
        p.insert("draw:start-color", hexColour(colour).c_str());
        p.insert("draw:end-color", hexColour(resolved(scheme, s.fill.backColour, {1, 1, 1})).c_str());
    }
}

void putFillAndLine(librevenge::RVNGPropertyList &p, const Shape &shape, const Scheme &scheme)
{
    putFill(p, shape, scheme);
    if (shape.line.visible) {
        p.insert("draw:stroke", "solid");
        p.insert("svg:stroke-color", hexColour(resolved(scheme, shape.line.colour, {0, 0, 0})).c_str());
        p.insert("svg:stroke-width", shape.line.width, librevenge::RVNG_POINT);
        p.insert("svg:stroke-opacity", shape.line.opacity, librevenge::RVNG_PERCENT);
    } else {
        p.insert("draw:stroke", "none");
    }
}

std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> out(1);
    for (char c : text) {
        if (c == '\n')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

// The lines of one WordArt text, laid out at the nominal size one under the
// other, and where each goes in the shape's box. Publisher fits the ink of
// the whole block to the box's height (an empty line counting with its full
// height) and the widest line's advance to the box's width, the other lines
// aligned within it; a stretched text fits each line to the width.
class Block {
public:
    Block(PangoContext *ctx, const PangoFontDescription *font, const std::vector<std::string> &rows)
    {
        // Ligature glyphs would lose their letters when the PDF's text is extracted.
        PangoAttrList *attrs = pango_attr_list_new();
        pango_attr_list_insert(attrs, pango_attr_font_features_new("liga 0, clig 0, dlig 0, hlig 0"));
        for (const std::string &row : rows) {
            PangoLayout *layout = pango_layout_new(ctx);
            pango_layout_set_font_description(layout, font);
            pango_layout_set_attributes(layout, attrs);
            pango_layout_set_text(layout, row.c_str(), -1);
            m_layouts.push_back(layout);
        }
        pango_attr_list_unref(attrs);
    }
    ~Block()
    {
        for (PangoLayout *l : m_layouts)
            g_object_unref(l);
    }
    Block(const Block &) = delete;
    Block &operator=(const Block &) = delete;

    size_t size() const { return m_layouts.size(); }
    PangoLayout *layout(size_t i) const { return m_layouts[i]; }
    const cairo_matrix_t &matrix(size_t i) const { return m_matrices[i]; }

    /// Places the lines in a box `width` x `height` for gtextAlign `align`;
    /// false when there is no ink to place.
    bool place(double width, double height, int align)
    {
        double top = 0, bottom = 0, widest = 0, pitch = 0;
        bool inked = false;
        std::vector<double> widths;
        for (size_t i = 0; i < m_layouts.size(); ++i) {
            PangoRectangle ink, logical;
            pango_layout_get_extents(m_layouts[i], &ink, &logical);
            if (i == 0)
                pitch = double(logical.height) / PANGO_SCALE;
            const bool empty = ink.width <= 0 || ink.height <= 0;
            const PangoRectangle &r = empty ? logical : ink;
            const double t = double(i) * pitch + double(r.y) / PANGO_SCALE;
            const double b = t + double(r.height) / PANGO_SCALE;
            top = i == 0 ? t : std::min(top, t);
            bottom = i == 0 ? b : std::max(bottom, b);
            inked = inked || !empty;
            widths.push_back(double(logical.width) / PANGO_SCALE);
            widest = std::max(widest, widths.back());
        }
        if (!inked || bottom - top < 1e-3 || widest < 1e-3)
            return false;
        const double sy = height / (bottom - top);
        const bool stretch = align == 0 || align == 4 || align == 5;
        m_matrices.clear();
        for (size_t i = 0; i < m_layouts.size(); ++i) {
            const double sx = stretch && widths[i] > 1e-3 ? width / widths[i] : width / widest;
            double x = 0;
            if (!stretch && align == 1)
                x = (width - sx * widths[i]) / 2;
            else if (!stretch && align == 3)
                x = width - sx * widths[i];
            cairo_matrix_t m;
            cairo_matrix_init_translate(&m, x, (double(i) * pitch - top) * sy);
            cairo_matrix_scale(&m, sx, sy);
            m_matrices.push_back(m);
        }
        return true;
    }

private:
    std::vector<PangoLayout *> m_layouts;
    std::vector<cairo_matrix_t> m_matrices;
};

void setSource(cairo_t *cr, const librevenge::RVNGPropertyList &p, const char *colourKey, const char *opacityKey,
               props::Colour fallback)
{
    const props::Colour c = props::colour(p, colourKey, fallback);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, std::clamp(props::number(p, opacityKey, 1), 0.0, 1.0));
}

} // namespace

DrawCall wordArtCall(const Shape &shape, const Scheme &scheme, double pageWidth, double pageHeight)
{
    DrawCall call {DrawCall::Op::WordArt, {}, shape.text ? shape.text->text : std::string()};
    librevenge::RVNGPropertyList &p = call.props;
    p.insert("svg:x", pageWidth / 2 + shape.bounds.left / kEmuPerPoint, librevenge::RVNG_POINT);
    p.insert("svg:y", pageHeight / 2 + shape.bounds.top / kEmuPerPoint, librevenge::RVNG_POINT);
    p.insert("svg:width", shape.bounds.width() / kEmuPerPoint, librevenge::RVNG_POINT);
    p.insert("svg:height", shape.bounds.height() / kEmuPerPoint, librevenge::RVNG_POINT);
    if (shape.rotation != 0)
        p.insert("librevenge:rotate", shape.rotation, librevenge::RVNG_GENERIC);
    if (!shape.description.empty())
        p.insert("tessal:alt", shape.description.c_str());
    if (!shape.name.empty())
        p.insert("tessal:name", shape.name.c_str());
    if (shape.flipH())
        p.insert("draw:mirror-horizontal", true);
    if (shape.flipV())
        p.insert("draw:mirror-vertical", true);
    if (shape.text) {
        p.insert("style:font-name", shape.text->font.c_str());
        p.insert("fo:font-size", shape.text->size, librevenge::RVNG_POINT);
        if (shape.text->bold)
            p.insert("fo:font-weight", "bold");
        if (shape.text->italic)
            p.insert("fo:font-style", "italic");
        p.insert("tessal:wordart-align", shape.text->align);
    }
    putFillAndLine(p, shape, scheme);
    if (shape.shadow.visible) {
        p.insert("draw:shadow", "visible");
        p.insert("draw:shadow-color", hexColour(resolved(scheme, shape.shadow.colour, {0.5, 0.5, 0.5})).c_str());
        p.insert("draw:shadow-opacity", shape.shadow.opacity, librevenge::RVNG_PERCENT);
        p.insert("draw:shadow-offset-x", shape.shadow.offsetX, librevenge::RVNG_POINT);
        p.insert("draw:shadow-offset-y", shape.shadow.offsetY, librevenge::RVNG_POINT);
    }
    return call;
}

librevenge::RVNGPropertyList shapeStyle(const Shape &shape, const Scheme &scheme)
{
    librevenge::RVNGPropertyList p;
    putFillAndLine(p, shape, scheme);
    return p;
}

void drawWordArt(cairo_t *cr, const DrawCall &call)
{
    const librevenge::RVNGPropertyList &p = call.props;
    const double x = props::length(p, "svg:x"), y = props::length(p, "svg:y");
    const double w = props::length(p, "svg:width"), h = props::length(p, "svg:height");
    const std::vector<std::string> rows = lines(call.text);
    if (!(w > 0 && h > 0 && w < 1e5 && h < 1e5) || rows.empty())
        return;
    const bool filled = props::string(p, "draw:fill", "none") != "none";
    const bool stroked = props::string(p, "draw:stroke", "none") != "none";
    const bool shadowed = props::string(p, "draw:shadow") == "visible";

    PangoContext *ctx = createTextContext(cr);
    PangoFontDescription *font = pango_font_description_new();
    pango_font_description_set_family(font, familyList(props::string(p, "style:font-name", "Arial")).c_str());
    pango_font_description_set_weight(font, props::string(p, "fo:font-weight") == "bold" ? PANGO_WEIGHT_BOLD
                                                                                         : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(font, props::string(p, "fo:font-style") == "italic" ? PANGO_STYLE_ITALIC
                                                                                        : PANGO_STYLE_NORMAL);
    pango_font_description_set_size(font, static_cast<int>(kNominalSize * PANGO_SCALE));

    cairo_save(cr);
    // Turned and mirrored about the box's centre.
    cairo_translate(cr, x + w / 2, y + h / 2);
    cairo_rotate(cr, props::number(p, "librevenge:rotate") * M_PI / 180);
    cairo_scale(cr, props::boolean(p, "draw:mirror-horizontal") ? -1 : 1, props::boolean(p, "draw:mirror-vertical") ? -1 : 1);
    cairo_translate(cr, -w / 2, -h / 2);
    Block block(ctx, font, rows);
    const int align = props::integer(p, "tessal:wordart-align", 1);
    const bool placed = block.place(w, h, align);
    for (size_t i = 0; placed && i < block.size(); ++i) {
        PangoLayout *layout = block.layout(i);
        const cairo_matrix_t &m = block.matrix(i);
        if (shadowed) {
            // The shadow is a shape, not text: the words are in the PDF once.
            cairo_save(cr);
            cairo_translate(cr, props::length(p, "draw:shadow-offset-x"), props::length(p, "draw:shadow-offset-y"));
            cairo_transform(cr, &m);
            pango_cairo_layout_path(cr, layout);
            cairo_restore(cr);
            setSource(cr, p, "draw:shadow-color", "draw:shadow-opacity", {0.5, 0.5, 0.5});
            cairo_fill(cr);
        }
        if (filled || stroked) {
            // The words themselves as text, in the fill colour (the outline's
            // colour when there is no fill); a gradient goes over them.
            cairo_save(cr);
            cairo_transform(cr, &m);
            if (filled)
                setSource(cr, p, "draw:fill-color", "draw:opacity", {1, 1, 1});
            else
                setSource(cr, p, "svg:stroke-color", "svg:stroke-opacity", {0, 0, 0});
            showLayout(cr, layout);
            if (props::string(p, "draw:fill") == "gradient") {
                pango_cairo_layout_path(cr, layout);
                fillPath(cr, p);
                cairo_new_path(cr);
            }
            cairo_restore(cr);
        }
        if (stroked) {
            cairo_save(cr);
            cairo_transform(cr, &m);
            pango_cairo_layout_path(cr, layout);
            cairo_restore(cr);
            setSource(cr, p, "svg:stroke-color", "svg:stroke-opacity", {0, 0, 0});
            cairo_set_line_width(cr, std::max(props::length(p, "svg:stroke-width", 0.75), 0.1));
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke(cr);
        }
    }
    cairo_restore(cr);
    pango_font_description_free(font);
    g_object_unref(ctx);
}

} // namespace pubserver::officeart
