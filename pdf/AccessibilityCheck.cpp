#include "pdf/AccessibilityCheck.h"

#include <qpdf/QPDFNumberTreeObjectHelper.hh>
#include <qpdf/QPDFPageLabelDocumentHelper.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace pdf {

namespace {

// The standard structure types of PDF 1.7 (ISO 32000-1, 14.8.4).
const std::set<std::string> kStandardTypes = {
    "Document", "Part", "Art", "Sect", "Div", "BlockQuote", "Caption", "TOC", "TOCI", "Index", "NonStruct",
    "Private", "P", "H", "H1", "H2", "H3", "H4", "H5", "H6", "L", "LI", "Lbl", "LBody", "Table", "TR", "TH", "TD",
    "THead", "TBody", "TFoot", "Span", "Quote", "Note", "Reference", "BibEntry", "Code", "Link", "Annot", "Ruby",
    "RB", "RT", "RP", "Warichu", "WT", "WP", "Figure", "Formula", "Form",
};

// The operators that put something on the page.
const std::set<std::string> kPainting = {"Tj", "TJ", "'", "\"", "Do", "sh", "EI", "S", "s", "f", "F", "f*",
                                         "B", "B*", "b", "b*"};

std::string where(int page)
{
    return "page " + std::to_string(page + 1);
}

std::string nameOf(QPDFObjectHandle o)
{
    return o.isName() ? o.getName().substr(1) : std::string();
}

std::string textOf(QPDFObjectHandle o)
{
    return o.isString() ? o.getUTF8Value() : std::string();
}

bool languageTag(const std::string &tag)
{
    if (tag.size() < 2 || tag.size() > 35)
        return false;
    for (size_t i = 0; i < tag.size(); ++i) {
        const auto c = static_cast<unsigned char>(tag[i]);
        if (!std::isalnum(c) && c != '-')
            return false;
    }
    return std::isalpha(static_cast<unsigned char>(tag[0])) && std::isalpha(static_cast<unsigned char>(tag[1]));
}

// What one page's content holds: its MCIDs, and what it paints outside
// marked content.
class ContentScan : public QPDFObjectHandle::ParserCallbacks {
public:
    explicit ContentScan(QPDFObjectHandle properties) : m_properties(properties) {}

    void handleObject(QPDFObjectHandle obj) override
    {
        if (!obj.isOperator()) {
            m_operands.push_back(obj);
            return;
        }
        operate(obj.getOperatorValue());
        m_operands.clear();
    }
    void handleEOF() override { unbalanced += static_cast<int>(m_stack.size()); }

    std::vector<int> mcids;
    int untagged = 0, nested = 0, unbalanced = 0;
    std::string firstUntagged;

private:
    struct Sequence {
        bool tagged = false, artifact = false;
    };

    void operate(const std::string &op)
    {
        if (op == "BMC" || op == "BDC") {
            Sequence s;
            if (!m_operands.empty())
                s.artifact = nameOf(m_operands[0]) == "Artifact";
            if (op == "BDC" && m_operands.size() >= 2) {
                QPDFObjectHandle props = m_operands[1];
                if (props.isName() && m_properties.isDictionary())
                    props = m_properties.getKey(props.getName());
                if (props.isDictionary() && props.getKey("/MCID").isInteger() && !s.artifact) {
                    s.tagged = true;
                    mcids.push_back(static_cast<int>(props.getKey("/MCID").getIntValue()));
                }
            }
            if (s.tagged && std::any_of(m_stack.begin(), m_stack.end(), [](const Sequence &q) { return q.tagged; }))
                ++nested;
            m_stack.push_back(s);
        } else if (op == "EMC") {
            if (m_stack.empty())
                ++unbalanced;
            else
                m_stack.pop_back();
        } else if (kPainting.count(op)) {
            const bool covered = std::any_of(m_stack.begin(), m_stack.end(),
                                             [](const Sequence &q) { return q.tagged || q.artifact; });
            if (!covered && untagged++ == 0)
                firstUntagged = op;
        }
    }

    QPDFObjectHandle m_properties;
    std::vector<QPDFObjectHandle> m_operands;
    std::vector<Sequence> m_stack;
};

class Checker {
public:
    explicit Checker(QPDF &pdf) : m_pdf(pdf)
    {
        int i = 0;
        for (QPDFPageObjectHelper &p : QPDFPageDocumentHelper(pdf).getAllPages()) {
            m_pages.push_back(p);
            m_pageIndex[p.getObjectHandle().getObjGen()] = i++;
        }
    }

    AccessibilityReport run()
    {
        scanContent();
        QPDFObjectHandle catalog = m_pdf.getRoot();
        QPDFObjectHandle markInfo = catalog.getKey("/MarkInfo");
        if (!markInfo.isDictionary() || !markInfo.getKey("/Marked").isBool() || !markInfo.getKey("/Marked").getBoolValue())
            add("tagged", "the catalogue has no /MarkInfo with /Marked true");
        QPDFObjectHandle root = catalog.getKey("/StructTreeRoot");
        if (!root.isDictionary()) {
            add("tagged", "no structure tree");
        } else {
            m_roleMap = root.getKey("/RoleMap");
            QPDFObjectHandle k = root.getKey("/K");
            const int kids = k.isArray() ? k.getArrayNItems() : k.isDictionary() ? 1 : 0;
            if (kids != 1)
                add("tagged", "the structure tree's root has " + std::to_string(kids) + " kids, not one");
            walk(k, QPDFObjectHandle::newNull(), 0);
            checkOwnership();
            checkParentTree(root.getKey("/ParentTree"));
        }
        checkHeadings();
        checkAnnotations();
        checkDocument(catalog);
        checkFonts();
        return std::move(m_report);
    }

    std::vector<FigureWithoutAlt> figures;

private:
    struct Seen {
        QPDFObjGen element;
        std::string type; // resolved to a standard type
    };

    void add(const std::string &rule, const std::string &detail) { m_report.findings.push_back({rule, detail}); }

    int pageOf(QPDFObjectHandle pg) const
    {
        if (!pg.isIndirect())
            return -1;
        auto it = m_pageIndex.find(pg.getObjGen());
        return it == m_pageIndex.end() ? -1 : it->second;
    }

    void scanContent()
    {
        for (size_t i = 0; i < m_pages.size(); ++i) {
            QPDFObjectHandle resources = m_pages[i].getAttribute("/Resources", false);
            ContentScan scan(resources.isDictionary() ? resources.getKey("/Properties") : QPDFObjectHandle::newNull());
            try {
                m_pages[i].parseContents(&scan);
            } catch (const std::exception &e) {
                add("content", where(static_cast<int>(i)) + ": the content cannot be read (" + e.what() + ")");
                continue;
            }
            if (scan.untagged > 0)
                add("content", where(static_cast<int>(i)) + ": " + std::to_string(scan.untagged)
                                   + " painting operators outside tagged content and artifacts (first: "
                                   + scan.firstUntagged + ")");
            if (scan.nested > 0)
                add("content", where(static_cast<int>(i)) + ": tagged content inside tagged content");
            if (scan.unbalanced > 0)
                add("content", where(static_cast<int>(i)) + ": marked content not closed or closed twice");
            for (int mcid : scan.mcids)
                if (++m_contentMcids[{static_cast<int>(i), mcid}] == 2)
                    add("ownership", where(static_cast<int>(i)) + ": MCID " + std::to_string(mcid) + " marks two sequences");
        }
    }

    std::string resolve(const std::string &type)
    {
        std::string t = type;
        for (int depth = 0; depth < 10 && !kStandardTypes.count(t); ++depth) {
            if (!m_roleMap.isDictionary())
                break;
            QPDFObjectHandle mapped = m_roleMap.getKey("/" + t);
            if (!mapped.isName())
                break;
            t = nameOf(mapped);
        }
        return t;
    }

    void walk(QPDFObjectHandle k, QPDFObjectHandle pg, int depth)
    {
        if (depth > 200)
            return;
        if (k.isArray()) {
            for (int i = 0; i < k.getArrayNItems(); ++i)
                walk(k.getArrayItem(i), pg, depth);
            return;
        }
        if (!k.isDictionary())
            return;
        const std::string kind = nameOf(k.getKey("/Type"));
        if (kind == "MCR") {
            if (k.hasKey("/Stm"))
                return; // marked content of a form, not of the page
            const int page = pageOf(k.hasKey("/Pg") ? k.getKey("/Pg") : pg);
            addOwner(page, k.getKey("/MCID"));
            return;
        }
        if (kind == "OBJR") {
            QPDFObjectHandle obj = k.getKey("/Obj");
            if (obj.isIndirect())
                m_annotationOwner[obj.getObjGen()] = m_current;
            return;
        }
        if (!k.hasKey("/S"))
            return;
        if (k.isIndirect() && !m_visited.insert(k.getObjGen()).second) {
            add("types", "a structure element is reached twice");
            return;
        }
        const std::string raw = nameOf(k.getKey("/S"));
        const std::string type = resolve(raw);
        if (!kStandardTypes.count(type))
            add("types", "\"" + raw + "\" is neither a standard structure type nor mapped to one");
        const QPDFObjGen saved = m_current;
        m_current = k.getObjGen();
        m_types[m_current] = type;
        if (type.size() == 2 && type[0] == 'H' && type[1] >= '1' && type[1] <= '6')
            m_headings.push_back(type[1] - '0');
        if (type == "Figure" && textOf(k.getKey("/Alt")).empty() && textOf(k.getKey("/ActualText")).empty()) {
            const int page = pageOf(k.hasKey("/Pg") ? k.getKey("/Pg") : pg);
            figures.push_back({page + 1, textOf(k.getKey("/T"))});
            add("figures", (page >= 0 ? where(page) : std::string("a figure")) + ": a Figure"
                               + (textOf(k.getKey("/T")).empty() ? "" : " (" + textOf(k.getKey("/T")) + ")")
                               + " has no alternative text");
        }
        if (type == "Table")
            checkTable(k);
        if (type == "L" || type == "LI")
            checkList(k, type);
        QPDFObjectHandle kids = k.getKey("/K");
        QPDFObjectHandle ownPg = k.hasKey("/Pg") ? k.getKey("/Pg") : pg;
        auto mcid = [&](QPDFObjectHandle item) {
            if (item.isInteger())
                addOwner(pageOf(ownPg), item);
            else
                walk(item, ownPg, depth + 1);
        };
        if (kids.isArray())
            for (int i = 0; i < kids.getArrayNItems(); ++i)
                mcid(kids.getArrayItem(i));
        else
            mcid(kids);
        m_current = saved;
    }

    void addOwner(int page, QPDFObjectHandle mcid)
    {
        if (!mcid.isInteger())
            return;
        const int m = static_cast<int>(mcid.getIntValue());
        if (page < 0) {
            add("ownership", "MCID " + std::to_string(m) + " of an element that names no page");
            return;
        }
        m_owners[{page, m}].push_back(m_current);
    }

    std::vector<std::string> kidTypes(QPDFObjectHandle element)
    {
        std::vector<std::string> out;
        QPDFObjectHandle kids = element.getKey("/K");
        auto one = [&](QPDFObjectHandle k) {
            if (k.isDictionary() && k.hasKey("/S"))
                out.push_back(resolve(nameOf(k.getKey("/S"))));
            else
                out.push_back(""); // content
        };
        if (kids.isArray())
            for (int i = 0; i < kids.getArrayNItems(); ++i)
                one(kids.getArrayItem(i));
        else if (!kids.isNull())
            one(kids);
        return out;
    }

    std::vector<QPDFObjectHandle> kidElements(QPDFObjectHandle element)
    {
        std::vector<QPDFObjectHandle> out;
        QPDFObjectHandle kids = element.getKey("/K");
        auto one = [&](QPDFObjectHandle k) {
            if (k.isDictionary() && k.hasKey("/S"))
                out.push_back(k);
        };
        if (kids.isArray())
            for (int i = 0; i < kids.getArrayNItems(); ++i)
                one(kids.getArrayItem(i));
        else
            one(kids);
        return out;
    }

    static int attribute(QPDFObjectHandle element, const char *key)
    {
        QPDFObjectHandle a = element.getKey("/A");
        std::vector<QPDFObjectHandle> lists;
        if (a.isArray())
            for (int i = 0; i < a.getArrayNItems(); ++i)
                lists.push_back(a.getArrayItem(i));
        else
            lists.push_back(a);
        for (QPDFObjectHandle &l : lists)
            if (l.isDictionary() && l.getKey(key).isInteger())
                return std::clamp(static_cast<int>(l.getKey(key).getIntValue()), 1, 10000);
        return 1;
    }

    void checkTable(QPDFObjectHandle table)
    {
        std::vector<QPDFObjectHandle> rows;
        for (QPDFObjectHandle &kid : kidElements(table)) {
            const std::string t = resolve(nameOf(kid.getKey("/S")));
            if (t == "TR")
                rows.push_back(kid);
            else if (t == "THead" || t == "TBody" || t == "TFoot")
                for (QPDFObjectHandle &r : kidElements(kid))
                    if (resolve(nameOf(r.getKey("/S"))) == "TR")
                        rows.push_back(r);
                    else
                        add("tables", "a " + t + " holds a " + resolve(nameOf(r.getKey("/S"))) + ", not rows");
            else if (t != "Caption")
                add("tables", "a Table holds a " + t + ", not rows");
        }
        if (rows.empty()) {
            add("tables", "a Table without rows");
            return;
        }
        // Rows of one width, counting cells that span into them from above.
        std::vector<int> carried; // per column: rows a cell above still spans, this one included
        std::set<int> widths;
        for (QPDFObjectHandle &row : rows) {
            int width = 0;
            for (size_t c = 0; c < carried.size(); ++c)
                if (carried[c] > 0)
                    width = static_cast<int>(c) + 1;
            int column = 0;
            auto skipCarried = [&] {
                while (column < static_cast<int>(carried.size()) && carried[static_cast<size_t>(column)] > 0)
                    ++column;
            };
            std::vector<int> next = carried;
            for (int &c : next)
                c = std::max(0, c - 1);
            for (QPDFObjectHandle &cell : kidElements(row)) {
                const std::string t = resolve(nameOf(cell.getKey("/S")));
                if (t != "TH" && t != "TD") {
                    add("tables", "a row holds a " + t + ", not cells");
                    continue;
                }
                skipCarried();
                const int cols = attribute(cell, "/ColSpan"), span = attribute(cell, "/RowSpan");
                for (auto *v : {&carried, &next})
                    if (v->size() < static_cast<size_t>(column + cols))
                        v->resize(static_cast<size_t>(column + cols), 0);
                for (int c = column; c < column + cols; ++c) {
                    carried[static_cast<size_t>(c)] = 1; // taken in this row
                    next[static_cast<size_t>(c)] = span - 1;
                }
                column += cols;
            }
            widths.insert(std::max(width, column));
            carried = next;
        }
        if (widths.size() > 1)
            add("tables", "a Table's rows differ in width");
    }

    void checkList(QPDFObjectHandle element, const std::string &type)
    {
        for (const std::string &t : kidTypes(element)) {
            if (type == "L" && t != "LI" && t != "L" && t != "Caption")
                add("lists", "a list holds " + (t.empty() ? std::string("content") : "a " + t) + ", not items");
            if (type == "LI" && t != "Lbl" && t != "LBody")
                add("lists", "a list item holds " + (t.empty() ? std::string("content") : "a " + t)
                                 + ", not a label and a body");
        }
    }

    void checkOwnership()
    {
        for (const auto &[key, count] : m_contentMcids) {
            auto it = m_owners.find(key);
            if (it == m_owners.end())
                add("ownership", where(key.first) + ": MCID " + std::to_string(key.second) + " is owned by no element");
        }
        for (const auto &[key, owners] : m_owners) {
            if (owners.size() > 1)
                add("ownership", where(key.first) + ": MCID " + std::to_string(key.second) + " is owned by "
                                     + std::to_string(owners.size()) + " elements");
            if (!m_contentMcids.count(key))
                add("ownership", where(key.first) + ": the tree names MCID " + std::to_string(key.second)
                                     + ", which the content lacks");
        }
    }

    void checkParentTree(QPDFObjectHandle tree)
    {
        if (!tree.isDictionary()) {
            add("parent-tree", "the structure tree has no parent tree");
            return;
        }
        QPDFNumberTreeObjectHelper parents(tree, m_pdf);
        std::map<int, std::set<int>> byPage;
        for (const auto &[key, count] : m_contentMcids)
            byPage[key.first].insert(key.second);
        for (const auto &[page, mcids] : byPage) {
            QPDFObjectHandle key = m_pages[static_cast<size_t>(page)].getObjectHandle().getKey("/StructParents");
            if (!key.isInteger()) {
                add("parent-tree", where(page) + " has marked content but no /StructParents");
                continue;
            }
            QPDFObjectHandle array;
            if (!parents.findObject(key.getIntValue(), array) || !array.isArray()) {
                add("parent-tree", where(page) + ": the parent tree has no array for it");
                continue;
            }
            for (int m : mcids) {
                QPDFObjectHandle owner = m < array.getArrayNItems() ? array.getArrayItem(m) : QPDFObjectHandle::newNull();
                auto it = m_owners.find({page, m});
                if (it == m_owners.end())
                    continue; // owned by no element: the ownership rule tells
                if (!owner.isIndirect()
                    || std::find(it->second.begin(), it->second.end(), owner.getObjGen()) == it->second.end())
                    add("parent-tree", where(page) + ": the parent tree does not lead MCID " + std::to_string(m)
                                           + " to its element");
            }
        }
        for (size_t p = 0; p < m_pages.size(); ++p) {
            QPDFObjectHandle annots = m_pages[p].getObjectHandle().getKey("/Annots");
            for (int i = 0; annots.isArray() && i < annots.getArrayNItems(); ++i) {
                QPDFObjectHandle a = annots.getArrayItem(i);
                if (!a.isDictionary() || !a.getKey("/StructParent").isInteger())
                    continue;
                QPDFObjectHandle owner;
                auto it = a.isIndirect() ? m_annotationOwner.find(a.getObjGen()) : m_annotationOwner.end();
                if (!parents.findObject(a.getKey("/StructParent").getIntValue(), owner) || !owner.isIndirect()
                    || it == m_annotationOwner.end() || owner.getObjGen() != it->second)
                    add("parent-tree", where(static_cast<int>(p)) + ": an annotation's StructParent does not lead to its element");
            }
        }
    }

    void checkHeadings()
    {
        int previous = 0;
        for (int level : m_headings) {
            if (previous == 0 && level != 1) {
                add("headings", "the first heading is H" + std::to_string(level) + ", not H1");
            } else if (level > previous + 1 && previous > 0) {
                add("headings", "H" + std::to_string(level) + " follows H" + std::to_string(previous));
            }
            previous = level;
        }
    }

    void checkAnnotations()
    {
        for (size_t p = 0; p < m_pages.size(); ++p) {
            QPDFObjectHandle page = m_pages[p].getObjectHandle();
            QPDFObjectHandle annots = page.getKey("/Annots");
            if (!annots.isArray() || annots.getArrayNItems() == 0)
                continue;
            if (nameOf(page.getKey("/Tabs")) != "S")
                add("annotations", where(static_cast<int>(p)) + " has annotations but no /Tabs /S");
            for (int i = 0; i < annots.getArrayNItems(); ++i) {
                QPDFObjectHandle a = annots.getArrayItem(i);
                const std::string subtype = nameOf(a.getKey("/Subtype"));
                if (subtype == "Popup")
                    continue;
                auto it = a.isIndirect() ? m_annotationOwner.find(a.getObjGen()) : m_annotationOwner.end();
                if (it == m_annotationOwner.end()) {
                    add("annotations", where(static_cast<int>(p)) + ": a " + subtype + " annotation is not tagged");
                    continue;
                }
                if (subtype == "Link" && m_types[it->second] != "Link")
                    add("annotations", where(static_cast<int>(p)) + ": a Link annotation outside a Link element");
                if (subtype == "Link" && textOf(a.getKey("/Contents")).empty())
                    add("annotations", where(static_cast<int>(p)) + ": a Link annotation without /Contents");
            }
        }
    }

    void checkDocument(QPDFObjectHandle catalog)
    {
        const std::string lang = textOf(catalog.getKey("/Lang"));
        if (!languageTag(lang))
            add("language", lang.empty() ? "the catalogue names no language" : "\"" + lang + "\" is no language tag");
        QPDFObjectHandle prefs = catalog.getKey("/ViewerPreferences");
        if (!prefs.isDictionary() || !prefs.getKey("/DisplayDocTitle").isBool()
            || !prefs.getKey("/DisplayDocTitle").getBoolValue())
            add("title", "DisplayDocTitle is not true");
        QPDFObjectHandle metadata = catalog.getKey("/Metadata");
        std::string xmp;
        if (metadata.isStream()) {
            try {
                auto data = metadata.getStreamData(qpdf_dl_generalized);
                xmp.assign(reinterpret_cast<const char *>(data->getBuffer()), data->getSize());
            } catch (const std::exception &) {
            }
        }
        const size_t title = xmp.find("<dc:title>");
        const size_t li = title == std::string::npos ? title : xmp.find("<rdf:li", title);
        const size_t text = li == std::string::npos ? li : xmp.find('>', li);
        if (text == std::string::npos || xmp.compare(text + 1, 9, "</rdf:li>") == 0)
            add("title", "the XMP metadata has no dc:title");
        int revision = 0, permissions = 0;
        if (m_pdf.isEncrypted(revision, permissions) && !(permissions & 0x200))
            add("security", "the encryption keeps assistive technology from the content (permission bit 10)");
    }

    void fontsOf(QPDFObjectHandle resources, std::set<QPDFObjGen> &seen, std::map<QPDFObjGen, QPDFObjectHandle> &out,
                 std::vector<QPDFObjectHandle> &direct)
    {
        if (!resources.isDictionary())
            return;
        QPDFObjectHandle fonts = resources.getKey("/Font");
        for (const std::string &key : fonts.isDictionary() ? fonts.getKeys() : std::set<std::string>()) {
            QPDFObjectHandle f = fonts.getKey(key);
            if (f.isIndirect())
                out[f.getObjGen()] = f;
            else
                direct.push_back(f);
        }
        QPDFObjectHandle xobjects = resources.getKey("/XObject");
        for (const std::string &key : xobjects.isDictionary() ? xobjects.getKeys() : std::set<std::string>()) {
            QPDFObjectHandle x = xobjects.getKey(key);
            if (x.isStream() && nameOf(x.getDict().getKey("/Subtype")) == "Form" && seen.insert(x.getObjGen()).second)
                fontsOf(x.getDict().getKey("/Resources"), seen, out, direct);
        }
    }

    void checkFonts()
    {
        std::set<QPDFObjGen> seen;
        std::map<QPDFObjGen, QPDFObjectHandle> fonts;
        std::vector<QPDFObjectHandle> direct;
        for (QPDFPageObjectHelper &p : m_pages)
            fontsOf(p.getAttribute("/Resources", false), seen, fonts, direct);
        for (auto &[gen, f] : fonts)
            direct.push_back(f);
        for (QPDFObjectHandle &f : direct) {
            if (!f.isDictionary())
                continue;
            const std::string name = nameOf(f.getKey("/BaseFont")).empty() ? "a font" : nameOf(f.getKey("/BaseFont"));
            const std::string subtype = nameOf(f.getKey("/Subtype"));
            if (!f.hasKey("/ToUnicode"))
                add("fonts", name + " has no ToUnicode map");
            if (subtype == "Type3")
                continue;
            QPDFObjectHandle descriptor = f.getKey("/FontDescriptor");
            if (subtype == "Type0") {
                QPDFObjectHandle d = f.getKey("/DescendantFonts");
                descriptor = d.isArray() && d.getArrayNItems() > 0 ? d.getArrayItem(0).getKey("/FontDescriptor")
                                                                   : QPDFObjectHandle::newNull();
            }
            if (!descriptor.isDictionary()
                || (!descriptor.hasKey("/FontFile") && !descriptor.hasKey("/FontFile2") && !descriptor.hasKey("/FontFile3")))
                add("fonts", name + " is not embedded");
        }
    }

    QPDF &m_pdf;
    AccessibilityReport m_report;
    std::vector<QPDFPageObjectHelper> m_pages;
    std::map<QPDFObjGen, int> m_pageIndex;
    std::map<std::pair<int, int>, int> m_contentMcids;
    std::map<std::pair<int, int>, std::vector<QPDFObjGen>> m_owners;
    std::map<QPDFObjGen, QPDFObjGen> m_annotationOwner;
    std::map<QPDFObjGen, std::string> m_types;
    std::set<QPDFObjGen> m_visited;
    std::vector<int> m_headings;
    QPDFObjectHandle m_roleMap;
    QPDFObjGen m_current;
};

} // namespace

std::vector<Finding> AccessibilityReport::of(const std::string &rule) const
{
    std::vector<Finding> out;
    for (const Finding &f : findings)
        if (f.rule == rule)
            out.push_back(f);
    return out;
}

AccessibilityReport checkAccessible(QPDF &pdf)
{
    return Checker(pdf).run();
}

std::vector<FigureWithoutAlt> figuresWithoutAlt(QPDF &pdf)
{
    Checker checker(pdf);
    checker.run();
    // A page's number in the document is its label, where the PDF holds a
    // part of it.
    QPDFPageLabelDocumentHelper labels(pdf);
    for (FigureWithoutAlt &f : checker.figures) {
        if (f.page < 1 || !labels.hasPageLabels())
            continue;
        QPDFObjectHandle label = labels.getLabelForPage(f.page - 1);
        if (!label.isDictionary())
            continue;
        const std::string prefix = textOf(label.getKey("/P"));
        if (!label.hasKey("/S") && !prefix.empty() && prefix.size() < 9
            && prefix.find_first_not_of("0123456789") == std::string::npos)
            f.page = std::stoi(prefix);
        else if (nameOf(label.getKey("/S")) == "D" && prefix.empty() && label.getKey("/St").isInteger())
            f.page = static_cast<int>(label.getKey("/St").getIntValue());
    }
    return checker.figures;
}

} // namespace pdf
