#include "pdf/MarkedContent.h"

#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <set>
#include <string>
#include <vector>

namespace pdf {

namespace {

// The operators that put something on the page.
bool paints(const std::string &op)
{
    static const std::set<std::string> painting = {"Tj", "TJ", "'", "\"", "Do", "sh", "EI", "S", "s", "f",
                                                   "F", "f*", "B", "B*", "b", "b*"};
    return painting.count(op) > 0;
}

bool buildsPath(const std::string &op)
{
    static const std::set<std::string> path = {"m", "l", "c", "v", "y", "h", "re", "W", "W*"};
    return path.count(op) > 0;
}

// Passes the content through, with two changes:
// - "/Tag /Name BDC" where /Name is a property list of the page's holding
//   an MCID: that list is written inline;
// - on a page of the structure, what is painted before the first
//   marked-content sequence and after the last becomes an artifact. Before the first, cairo keeps no mark
//   that comes ahead of an opaque paint of the whole page (a background),
//   so the drawing opens no artifact there; after the last, cairo puts the
//   parts of a page it renders as images (translucent content), which show
//   what tagged content, in its own marked content, holds already.
class PageContentFilter : public QPDFObjectHandle::TokenFilter {
public:
    // `tagged`: the page is one of the structure's (it has StructParents),
    // so all it paints outside marked content is an artifact, even when it
    // has no tagged content at all.
    PageContentFilter(QPDFObjectHandle properties, bool tagged) : m_properties(properties), m_tagged(tagged) {}

    void handleToken(QPDFTokenizer::Token const &token) override
    {
        using T = QPDFTokenizer;
        m_held.push_back(token);
        if (token.getType() == T::tt_word) {
            const std::string op = token.getValue();
            if (op == "BDC")
                rewrite();
            operation(op);
        } else if (token.getType() == T::tt_inline_image || token.getType() == T::tt_bad) {
            operation("");
        }
    }

    void handleEOF() override
    {
        if (!m_held.empty())
            operation("");
        finishTail();
    }

    int count() const { return m_count; }
    int wrapped() const { return m_wrapped; }
    const std::set<std::string> &used() const { return m_used; }

private:
    struct Op {
        std::string name, text;
    };

    // The tokens since the last operator end with "name name BDC".
    void rewrite()
    {
        using T = QPDFTokenizer;
        std::vector<size_t> operands;
        for (size_t i = 0; i + 1 < m_held.size(); ++i)
            if (m_held[i].getType() != T::tt_space && m_held[i].getType() != T::tt_comment)
                operands.push_back(i);
        if (operands.size() != 2 || m_held[operands[0]].getType() != T::tt_name
            || m_held[operands[1]].getType() != T::tt_name || !m_properties.isDictionary())
            return;
        const std::string key = m_held[operands[1]].getValue();
        QPDFObjectHandle list = m_properties.getKey(key);
        if (!list.isDictionary() || !list.getKey("/MCID").isInteger())
            return;
        m_held[operands[1]] = QPDFTokenizer::Token(T::tt_word, list.unparseResolved());
        m_used.insert(key);
        ++m_count;
    }

    // One operation (its operands and operator) in `m_held`.
    void operation(const std::string &name)
    {
        std::string text;
        for (const auto &t : m_held)
            text += t.getType() == QPDFTokenizer::tt_word ? t.getValue() : t.getRawValue();
        m_held.clear();
        if (m_depth == 0 && name != "BMC" && name != "BDC") {
            m_tail.push_back({name, std::move(text)});
            return;
        }
        if (name == "BMC" || name == "BDC") {
            // What comes before the first sequence is an artifact too;
            // content between sequences stays as it is.
            if (m_sequences) {
                for (const Op &op : m_tail)
                    write(op.text);
                m_tail.clear();
            } else {
                wrapPainted();
            }
            ++m_depth;
            m_sequences = true;
        } else if (name == "EMC") {
            --m_depth;
        }
        write(text);
    }

    // A page without any sequence that is not the structure's stays as it
    // is, for the check to see.
    void finishTail()
    {
        if (!m_sequences && !m_tagged) {
            for (const Op &op : m_tail)
                write(op.text);
            m_tail.clear();
            return;
        }
        wrapPainted();
    }

    // Writes the held content, each painted part of it (a path up to its
    // painting, a text object, a picture) an artifact.
    void wrapPainted()
    {
        size_t i = 0;
        while (i < m_tail.size()) {
            size_t end = i + 1;
            const std::string &first = m_tail[i].name;
            if (first == "BT") {
                while (end < m_tail.size() && m_tail[end - 1].name != "ET")
                    ++end;
            } else if (first == "BI") {
                while (end < m_tail.size() && m_tail[end - 1].name != "EI")
                    ++end;
            } else if (buildsPath(first)) {
                while (end < m_tail.size() && buildsPath(m_tail[end - 1].name))
                    ++end;
            }
            bool painted = false;
            for (size_t k = i; k < end; ++k)
                painted = painted || paints(m_tail[k].name);
            if (painted) {
                write("/Artifact BMC\n");
                ++m_wrapped;
            }
            for (size_t k = i; k < end; ++k)
                write(m_tail[k].text);
            if (painted)
                write("\nEMC\n");
            i = end;
        }
        m_tail.clear();
    }

    QPDFObjectHandle m_properties;
    bool m_tagged = false;
    std::vector<QPDFTokenizer::Token> m_held;
    std::vector<Op> m_tail; ///< operations at the page's level since the last sequence
    int m_depth = 0;
    bool m_sequences = false; ///< the page has marked content
    std::set<std::string> m_used;
    int m_count = 0, m_wrapped = 0;
};

} // namespace

int inlineMarkedContent(QPDF &pdf)
{
    int total = 0;
    for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        QPDFObjectHandle resources = page.getAttribute("/Resources", false);
        if (!resources.isDictionary())
            continue;
        QPDFObjectHandle properties = resources.getKey("/Properties");
        PageContentFilter filter(properties, page.getObjectHandle().getKey("/StructParents").isInteger());
        Pl_Buffer out("inline marked content");
        page.filterContents(&filter, &out);
        if (filter.count() == 0 && filter.wrapped() == 0)
            continue;
        auto data = out.getBufferSharedPointer();
        page.getObjectHandle().replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, data));
        total += filter.count();
        if (filter.used().empty())
            continue;
        // A resources dictionary may be shared: the page gets its own copy.
        QPDFObjectHandle own = resources.shallowCopy();
        QPDFObjectHandle ownProperties = properties.shallowCopy();
        for (const std::string &key : filter.used())
            ownProperties.removeKey(key);
        if (ownProperties.getKeys().empty())
            own.removeKey("/Properties");
        else
            own.replaceKey("/Properties", ownProperties);
        page.getObjectHandle().replaceKey("/Resources", own);
    }
    return total;
}

} // namespace pdf
