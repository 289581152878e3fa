#include "pubserver/tags/PdfMarks.h"

#include "pubserver/DocumentProperties.h"
#include "pubserver/PostScriptCode.h"

#include <glib.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace pubserver::tags {

PdfMarks &PdfMarks::raw(std::string_view token)
{
    if (!m_code.empty() && m_code.back() != '\n')
        m_code += ' ';
    m_code += token;
    return *this;
}

PdfMarks &PdfMarks::name(std::string_view name)
{
    std::string out = "/";
    for (char c : name)
        if (g_ascii_isalnum(c) || c == '_')
            out += c;
    return raw(out);
}

PdfMarks &PdfMarks::text(const std::string &utf8)
{
    // Cut at a character boundary of what is valid UTF-8; pdfTextString
    // makes the rest valid and escapes it.
    const char *end = nullptr;
    g_utf8_validate(utf8.data(), static_cast<gssize>(utf8.size()), &end);
    std::string valid(utf8.data(), static_cast<std::size_t>(end - utf8.data()));
    if (static_cast<std::size_t>(g_utf8_strlen(valid.c_str(), -1)) > kMaxTextChars)
        valid.resize(static_cast<std::size_t>(g_utf8_offset_to_pointer(valid.c_str(), kMaxTextChars) - valid.c_str()));
    return raw(pdfTextString(valid));
}

PdfMarks &PdfMarks::integer(long long value)
{
    return raw(std::to_string(value));
}

PdfMarks &PdfMarks::number(double value)
{
    if (!std::isfinite(value))
        value = 0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", value);
    return raw(buf);
}

PdfMarks &PdfMarks::object(char kind, int id)
{
    const char letter = g_ascii_isalpha(kind) ? kind : 'X';
    return raw("{ts" + std::string(1, letter) + std::to_string(id) + "}");
}

PdfMarks &PdfMarks::page(int n)
{
    return raw("{Page" + std::to_string(n) + "}");
}

PdfMarks &PdfMarks::end(std::string_view kind)
{
    name(kind);
    m_code += " pdfmark\n";
    return *this;
}

void emit(cairo_t *cr, const PdfMarks &marks, double x, double y)
{
    if (marks.empty())
        return;
    std::string code = marks.code();
    if (marks.defaultSpace())
        code = "gsave matrix defaultmatrix setmatrix\n" + code + "grestore\n";
    code = "/pdfmark where {pop\n" + code + "} if\n";
    placePostScript(cr, code, x, y);
}

} // namespace pubserver::tags
