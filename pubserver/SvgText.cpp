#include "pubserver/SvgText.h"

#include "pubserver/Fonts.h"
#include "pubserver/GlyphText.h"
#include "pubserver/TextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pubserver {

namespace {

// The value of attribute `name` in a start tag, or empty.
std::string attribute(const std::string &tag, const char *name)
{
    const size_t n = std::strlen(name);
    for (size_t at = tag.find(name); at != std::string::npos; at = tag.find(name, at + 1)) {
        if (at == 0 || !std::isspace(static_cast<unsigned char>(tag[at - 1])))
            continue;
        size_t p = at + n;
        while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p])))
            ++p;
        if (p >= tag.size() || tag[p] != '=')
            continue;
        ++p;
        while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p])))
            ++p;
        if (p >= tag.size() || (tag[p] != '"' && tag[p] != '\''))
            continue;
        const size_t end = tag.find(tag[p], p + 1);
        return end == std::string::npos ? std::string() : tag.substr(p + 1, end - p - 1);
    }
    return {};
}

// A property of the tag, from its attribute or else its style attribute.
std::string property(const std::string &tag, const char *name)
{
    std::string v = attribute(tag, name);
    if (!v.empty())
        return v;
    const std::string style = attribute(tag, "style");
    const std::string key = std::string(name) + ":";
    for (size_t at = style.find(key); at != std::string::npos; at = style.find(key, at + 1)) {
        if (at > 0 && style[at - 1] != ';' && !std::isspace(static_cast<unsigned char>(style[at - 1])))
            continue;
        const size_t from = at + key.size(), end = style.find(';', from);
        v = style.substr(from, end == std::string::npos ? std::string::npos : end - from);
        const size_t a = v.find_first_not_of(" \t'\""), b = v.find_last_not_of(" \t'\"");
        return a == std::string::npos ? std::string() : v.substr(a, b - a + 1);
    }
    return {};
}

// Applies an SVG transform list ("matrix(...) translate(...) ...") to `m`.
void applyTransform(const std::string &text, cairo_matrix_t &m)
{
    size_t p = 0;
    while (true) {
        const size_t open = text.find('(', p);
        if (open == std::string::npos)
            return;
        const size_t close = text.find(')', open);
        if (close == std::string::npos)
            return;
        std::string name = text.substr(p, open - p);
        name.erase(0, name.find_first_not_of(" \t\r\n,"));
        name.erase(name.find_last_not_of(" \t\r\n") + 1);
        std::vector<double> v;
        const std::string args = text.substr(open + 1, close - open - 1);
        const char *s = args.c_str();
        while (*s) {
            char *end = nullptr;
            const double d = std::strtod(s, &end);
            if (end == s) {
                ++s;
                continue;
            }
            v.push_back(d);
            s = end;
        }
        cairo_matrix_t t;
        cairo_matrix_init_identity(&t);
        if (name == "matrix" && v.size() == 6)
            cairo_matrix_init(&t, v[0], v[1], v[2], v[3], v[4], v[5]);
        else if (name == "translate" && !v.empty())
            cairo_matrix_init_translate(&t, v[0], v.size() > 1 ? v[1] : 0);
        else if (name == "scale" && !v.empty())
            cairo_matrix_init_scale(&t, v[0], v.size() > 1 ? v[1] : v[0]);
        else if (name == "rotate" && !v.empty()) {
            const double cx = v.size() > 2 ? v[1] : 0, cy = v.size() > 2 ? v[2] : 0;
            cairo_matrix_init_translate(&t, cx, cy);
            cairo_matrix_rotate(&t, v[0] * M_PI / 180);
            cairo_matrix_translate(&t, -cx, -cy);
        }
        // The later transform of a list applies first: m = t then m.
        cairo_matrix_multiply(&m, &t, &m);
        p = close + 1;
    }
}

// The characters of an element's content: CDATA as it is, tags dropped,
// entities decoded.
std::string contentText(const std::string &raw)
{
    std::string out;
    for (size_t i = 0; i < raw.size();) {
        if (raw.compare(i, 9, "<![CDATA[") == 0) {
            const size_t end = raw.find("]]>", i + 9);
            out += raw.substr(i + 9, end == std::string::npos ? std::string::npos : end - i - 9);
            i = end == std::string::npos ? raw.size() : end + 3;
        } else if (raw[i] == '<') {
            const size_t end = raw.find('>', i);
            i = end == std::string::npos ? raw.size() : end + 1;
        } else if (raw[i] == '&') {
            const size_t end = raw.find(';', i);
            const std::string e = end == std::string::npos ? std::string() : raw.substr(i + 1, end - i - 1);
            long code = -1;
            if (e == "amp")
                code = '&';
            else if (e == "lt")
                code = '<';
            else if (e == "gt")
                code = '>';
            else if (e == "quot")
                code = '"';
            else if (e == "apos")
                code = '\'';
            else if (e.size() > 1 && e[0] == '#')
                code = e[1] == 'x' ? std::strtol(e.c_str() + 2, nullptr, 16) : std::strtol(e.c_str() + 1, nullptr, 10);
            if (code > 0 && code < 0x110000 && end != std::string::npos) {
                char buf[8];
                out.append(buf, static_cast<size_t>(g_unichar_to_utf8(static_cast<gunichar>(code), buf)));
                i = end + 1;
            } else {
                out += raw[i++];
            }
        } else {
            out += raw[i++];
        }
    }
    return out;
}

// The local name of the element a tag starts ("svg:text" gives "text"), and
// whether the tag closes one.
std::string elementName(const std::string &svg, size_t lt, bool &closing)
{
    size_t p = lt + 1;
    closing = p < svg.size() && svg[p] == '/';
    if (closing)
        ++p;
    size_t end = p;
    while (end < svg.size() && (std::isalnum(static_cast<unsigned char>(svg[end])) || svg[end] == ':' || svg[end] == '-'))
        ++end;
    std::string name = svg.substr(p, end - p);
    const size_t colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

double number(const std::string &s, double fallback)
{
    char *end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    return end != s.c_str() && std::isfinite(v) ? v : fallback;
}

props::Colour colourOf(const std::string &fill)
{
    props::Colour c;
    int r = 0, g = 0, b = 0;
    if (fill.size() == 7 && fill[0] == '#')
        props::parseColour(fill, c);
    else if (std::sscanf(fill.c_str(), "rgb(%d,%d,%d)", &r, &g, &b) == 3)
        c = {r / 255.0, g / 255.0, b / 255.0};
    return c;
}

} // namespace

std::vector<SvgText> liftSvgTexts(std::string &svg)
{
    std::vector<SvgText> texts;
    std::vector<cairo_matrix_t> stack(1);
    cairo_matrix_init_identity(&stack.back());
    for (size_t lt = svg.find('<'); lt != std::string::npos; lt = svg.find('<', lt)) {
        if (svg.compare(lt, 4, "<!--") == 0) {
            const size_t end = svg.find("-->", lt);
            lt = end == std::string::npos ? svg.size() : end + 3;
            continue;
        }
        const size_t gt = svg.find('>', lt);
        if (gt == std::string::npos)
            break;
        bool closing = false;
        const std::string name = elementName(svg, lt, closing);
        const std::string tag = svg.substr(lt, gt - lt + 1);
        const bool empty = gt > 0 && svg[gt - 1] == '/';
        if (name == "svg" && !closing && !attribute(tag, "viewBox").empty())
            return {};
        if (name == "g" && closing) {
            if (stack.size() > 1)
                stack.pop_back();
        } else if (name == "g" && !empty) {
            cairo_matrix_t m = stack.back();
            applyTransform(attribute(tag, "transform"), m);
            stack.push_back(m);
        } else if (name == "text" && !closing) {
            size_t end = gt + 1;
            std::string raw;
            if (!empty) {
                // The element ends at the first closing text tag outside CDATA.
                for (size_t p = gt + 1; p < svg.size();) {
                    const size_t c = svg.find("</", p), cdata = svg.find("<![CDATA[", p);
                    if (c == std::string::npos)
                        return texts;
                    if (cdata != std::string::npos && cdata < c) {
                        const size_t close = svg.find("]]>", cdata);
                        if (close == std::string::npos)
                            return texts;
                        p = close + 3;
                        continue;
                    }
                    bool cl = false;
                    if (elementName(svg, c, cl) == "text") {
                        raw = svg.substr(gt + 1, c - gt - 1);
                        const size_t close = svg.find('>', c);
                        end = close == std::string::npos ? svg.size() : close + 1;
                        break;
                    }
                    p = c + 2;
                }
            }
            SvgText t;
            t.transform = stack.back();
            applyTransform(attribute(tag, "transform"), t.transform);
            t.x = number(attribute(tag, "x"), 0);
            t.y = number(attribute(tag, "y"), 0);
            t.size = number(property(tag, "font-size"), 12);
            t.family = property(tag, "font-family");
            t.weight = property(tag, "font-weight");
            t.style = property(tag, "font-style");
            t.anchor = property(tag, "text-anchor");
            t.colour = colourOf(property(tag, "fill"));
            t.content = contentText(raw);
            if (!t.content.empty() && property(tag, "fill") != "none")
                texts.push_back(std::move(t));
            svg.erase(lt, end - lt);
            continue;
        }
        lt = gt + 1;
    }
    return texts;
}

void drawSvgTexts(cairo_t *cr, const std::vector<SvgText> &texts)
{
    for (const SvgText &t : texts) {
        if (t.size <= 0 || t.size > 10000)
            continue;
        cairo_save(cr);
        cairo_transform(cr, &t.transform);
        PangoContext *ctx = createTextContext(cr);
        PangoLayout *layout = pango_layout_new(ctx);
        PangoFontDescription *fd = pango_font_description_new();
        const std::string family = t.family.empty() ? "Arial" : t.family;
        pango_font_description_set_family(fd, familyList(family).c_str());
        pango_font_description_set_absolute_size(fd, t.size * sizeFactor(family) * PANGO_SCALE);
        const int weight = t.weight == "bold" ? 700 : static_cast<int>(number(t.weight, 400));
        pango_font_description_set_weight(fd, static_cast<PangoWeight>(std::clamp(weight, 100, 1000)));
        if (t.style == "italic" || t.style == "oblique")
            pango_font_description_set_style(fd, PANGO_STYLE_ITALIC);
        pango_layout_set_font_description(layout, fd);
        pango_font_description_free(fd);
        pango_layout_set_text(layout, t.content.c_str(), static_cast<int>(t.content.size()));
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        double x = t.x;
        if (t.anchor == "middle")
            x -= logical.width / 2.0 / PANGO_SCALE;
        else if (t.anchor == "end")
            x -= static_cast<double>(logical.width) / PANGO_SCALE;
        cairo_set_source_rgb(cr, t.colour.r, t.colour.g, t.colour.b);
        cairo_move_to(cr, x, t.y - static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE);
        showLayout(cr, layout);
        g_object_unref(layout);
        g_object_unref(ctx);
        cairo_restore(cr);
    }
}

} // namespace pubserver
