#pragma once

// Small OLE documents for tests, written with libgsf: property-set streams
// built byte by byte (so that they can be damaged on purpose), alone or in
// place of the summary information of a real document.

#include <gsf/gsf.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace olefixture {

inline const std::string kSummary = "\005SummaryInformation";
inline const std::string kDocSummary = "\005DocumentSummaryInformation";

/// One property: its id and its typed value as stored ([MS-OLEPS] 2.15).
struct Property {
    uint32_t id;
    std::string value;
};

inline void putU16(std::string &s, uint16_t v)
{
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>(v >> 8);
}
inline void putU32(std::string &s, uint32_t v)
{
    putU16(s, static_cast<uint16_t>(v & 0xffff));
    putU16(s, static_cast<uint16_t>(v >> 16));
}

/// PID 1, the code page of the section's 8-bit strings.
inline Property codePage(uint16_t cp)
{
    std::string v;
    putU16(v, 2); // VT_I2
    putU16(v, 0);
    putU16(v, cp);
    putU16(v, 0);
    return {1, v};
}

/// An 8-bit string (VT_LPSTR) of `bytes` in the section's code page.
inline Property text(uint32_t id, const std::string &bytes)
{
    std::string v;
    putU16(v, 0x1e);
    putU16(v, 0);
    putU32(v, static_cast<uint32_t>(bytes.size() + 1));
    v += bytes;
    v += '\0';
    while (v.size() % 4)
        v += '\0';
    return {id, v};
}

/// A FILETIME (VT_FILETIME): 100 ns steps since 1601.
inline Property fileTime(uint32_t id, uint64_t ticks)
{
    std::string v;
    putU16(v, 0x40);
    putU16(v, 0);
    putU32(v, static_cast<uint32_t>(ticks & 0xffffffff));
    putU32(v, static_cast<uint32_t>(ticks >> 32));
    return {id, v};
}

/// The FILETIME of a time_t.
inline uint64_t ticksOf(int64_t unixSeconds) { return static_cast<uint64_t>(unixSeconds + 11644473600ll) * 10000000ull; }

/// A property-set stream with one section: the summary information's, or
/// with `documentSummary` the document summary information's.
inline std::string propertySet(const std::vector<Property> &props, bool documentSummary = false)
{
    static const unsigned char summary[16] = {0xe0, 0x85, 0x9f, 0xf2, 0xf9, 0x4f, 0x68, 0x10,
                                              0xab, 0x91, 0x08, 0x00, 0x2b, 0x27, 0xb3, 0xd9};
    static const unsigned char docSummary[16] = {0x02, 0xd5, 0xcd, 0xd5, 0x9c, 0x2e, 0x1b, 0x10,
                                                 0x93, 0x97, 0x08, 0x00, 0x2b, 0x2c, 0xf9, 0xae};
    std::string s;
    putU16(s, 0xfffe);
    putU16(s, 0);
    putU32(s, 0x00020006);
    s.append(16, '\0');
    putU32(s, 1);
    s.append(reinterpret_cast<const char *>(documentSummary ? docSummary : summary), 16);
    putU32(s, 48);

    std::string table, values;
    const uint32_t start = 8 + 8 * static_cast<uint32_t>(props.size());
    for (const Property &p : props) {
        putU32(table, p.id);
        putU32(table, start + static_cast<uint32_t>(values.size()));
        values += p.value;
    }
    putU32(s, start + static_cast<uint32_t>(values.size()));
    putU32(s, static_cast<uint32_t>(props.size()));
    return s + table + values;
}

namespace detail {

inline bool copyTree(GsfInfile *from, GsfOutfile *to, const std::vector<std::pair<std::string, std::string>> &replace,
                     const std::set<std::string> &drop, bool top)
{
    for (int i = 0; i < gsf_infile_num_children(from); ++i) {
        const char *name = gsf_infile_name_by_index(from, i);
        if (top && (drop.count(name) || std::find_if(replace.begin(), replace.end(), [&](const auto &r) {
                                            return r.first == name;
                                        }) != replace.end()))
            continue;
        GsfInput *child = gsf_infile_child_by_index(from, i);
        const bool folder = GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0;
        GsfOutput *out = gsf_outfile_new_child(to, name, folder);
        bool ok = child && out;
        if (ok && folder)
            ok = copyTree(GSF_INFILE(child), GSF_OUTFILE(out), {}, {}, false);
        else if (ok)
            ok = gsf_input_copy(child, out);
        if (out) {
            gsf_output_close(out);
            g_object_unref(out);
        }
        if (child)
            g_object_unref(child);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace detail

/// Writes an OLE file at `path`: every stream and storage of the OLE file
/// `from` (none when empty) except those named in `drop` or `streams`, then
/// `streams` (name, bytes) at the top level. False when anything failed.
inline bool writeOle(const std::string &path, const std::vector<std::pair<std::string, std::string>> &streams,
                     const std::string &from = {}, const std::set<std::string> &drop = {})
{
    GsfOutput *sink = gsf_output_stdio_new(path.c_str(), nullptr);
    if (!sink)
        return false;
    GsfOutfile *ole = gsf_outfile_msole_new(sink);
    g_object_unref(sink);
    bool ok = ole != nullptr;
    if (ok && !from.empty()) {
        GsfInput *in = gsf_input_stdio_new(from.c_str(), nullptr);
        GsfInfile *source = in ? gsf_infile_msole_new(in, nullptr) : nullptr;
        ok = source && detail::copyTree(source, ole, streams, drop, true);
        if (source)
            g_object_unref(source);
        if (in)
            g_object_unref(in);
    }
    for (const auto &[name, bytes] : streams) {
        if (!ok)
            break;
        GsfOutput *child = gsf_outfile_new_child(ole, name.c_str(), FALSE);
        ok = child && gsf_output_write(child, bytes.size(), reinterpret_cast<const guint8 *>(bytes.data()));
        if (child) {
            gsf_output_close(child);
            g_object_unref(child);
        }
    }
    if (ole) {
        ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
        g_object_unref(ole);
    }
    return ok;
}

} // namespace olefixture
