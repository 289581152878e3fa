#include "pdf/ArchivalCheck.h"

#include "pdf/TaggedPdf.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <QDateTime>
#include <QRegularExpression>
#include <QString>
#include <QXmlStreamReader>

#include <algorithm>
#include <set>

namespace pdf {

namespace {

constexpr char kRdf[] = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr char kDc[] = "http://purl.org/dc/elements/1.1/";
constexpr char kPdfAId[] = "http://www.aiim.org/pdfa/ns/id/";
constexpr char kPdfUaId[] = "http://www.aiim.org/pdfua/ns/id/";
constexpr char kPdfASchema[] = "http://www.aiim.org/pdfa/ns/schema#";

// The schemas PDF/A-2 knows without a declaration ([ISO 19005-2], metadata:
// those of XMP 2005), with the prefixes this check calls them by.
const std::map<std::string, std::string> kPredefined = {
    {kDc, "dc"},
    {"http://ns.adobe.com/xap/1.0/", "xmp"},
    {"http://ns.adobe.com/xap/1.0/rights/", "xmpRights"},
    {"http://ns.adobe.com/xap/1.0/mm/", "xmpMM"},
    {"http://ns.adobe.com/xap/1.0/bj/", "xmpBJ"},
    {"http://ns.adobe.com/xap/1.0/t/pg/", "xmpTPg"},
    {"http://ns.adobe.com/xmp/1.0/DynamicMedia/", "xmpDM"},
    {"http://ns.adobe.com/xap/1.0/sType/ResourceEvent#", "stEvt"},
    {"http://ns.adobe.com/xap/1.0/sType/ResourceRef#", "stRef"},
    {"http://ns.adobe.com/xap/1.0/sType/Version#", "stVer"},
    {"http://ns.adobe.com/xap/1.0/sType/Job#", "stJob"},
    {"http://ns.adobe.com/xmp/Identifier/qual/1.0/", "xmpidq"},
    {"http://ns.adobe.com/pdf/1.3/", "pdf"},
    {"http://ns.adobe.com/photoshop/1.0/", "photoshop"},
    {"http://ns.adobe.com/tiff/1.0/", "tiff"},
    {"http://ns.adobe.com/exif/1.0/", "exif"},
    {"http://ns.adobe.com/exif/1.0/aux/", "aux"},
    {"http://ns.adobe.com/camera-raw-settings/1.0/", "crs"},
    {kPdfAId, "pdfaid"},
    {"http://www.aiim.org/pdfa/ns/extension/", "pdfaExtension"},
    {kPdfASchema, "pdfaSchema"},
    {"http://www.aiim.org/pdfa/ns/property#", "pdfaProperty"},
    {"http://www.aiim.org/pdfa/ns/type#", "pdfaType"},
    {"http://www.aiim.org/pdfa/ns/field#", "pdfaField"},
};

// Prefixes for schemas PDF/A-2 does not know without a declaration.
const std::map<std::string, std::string> kDeclaredPrefixes = {
    {kPdfUaId, "pdfuaid"},
};

// Document information entries and the XMP property each must equal
// ([ISO 19005-2], metadata, after XMP's own mapping).
const std::pair<const char *, const char *> kInfoToXmp[] = {
    {"/Title", "dc:title"},         {"/Author", "dc:creator"},      {"/Subject", "dc:description"},
    {"/Keywords", "pdf:Keywords"},  {"/Creator", "xmp:CreatorTool"}, {"/Producer", "pdf:Producer"},
    {"/CreationDate", "xmp:CreateDate"}, {"/ModDate", "xmp:ModifyDate"},
};

const std::set<std::string> kForbiddenActions = {"JavaScript", "Launch",      "Sound",     "Movie",
                                                 "ResetForm",  "ImportData",  "Hide",      "SetOCGState",
                                                 "Rendition",  "Trans",       "GoTo3DView"};

std::string nameOf(QPDFObjectHandle o)
{
    return o.isName() ? o.getName().substr(1) : std::string();
}

std::string keyFor(const QString &ns, const QString &name)
{
    const std::string uri = ns.toStdString();
    if (const auto known = kPredefined.find(uri); known != kPredefined.end())
        return known->second + ":" + name.toStdString();
    if (const auto known = kDeclaredPrefixes.find(uri); known != kDeclaredPrefixes.end())
        return known->second + ":" + name.toStdString();
    return uri + ":" + name.toStdString();
}

// A PDF date (D:YYYYMMDDHHmmSSOHH'mm') or an XMP date as an instant;
// invalid when it is neither.
QDateTime instant(const std::string &text)
{
    const QString t = QString::fromStdString(text).trimmed();
    static const QRegularExpression pdfDate(
        QStringLiteral("^D:(\\d{4})(\\d{2})?(\\d{2})?(\\d{2})?(\\d{2})?(\\d{2})?(?:([Zz+-])(\\d{2})?'?(\\d{2})?'?)?$"));
    if (const auto m = pdfDate.match(t); m.hasMatch()) {
        auto num = [&](int i, int fallback) { return m.captured(i).isEmpty() ? fallback : m.captured(i).toInt(); };
        QDateTime at(QDate(num(1, 1), num(2, 1), num(3, 1)), QTime(num(4, 0), num(5, 0), num(6, 0)), Qt::UTC);
        const QString sign = m.captured(7);
        const int offset = (num(8, 0) * 60 + num(9, 0)) * 60;
        if (sign == QLatin1String("+"))
            at = at.addSecs(-offset);
        else if (sign == QLatin1String("-"))
            at = at.addSecs(offset);
        return at;
    }
    QDateTime xmp = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!xmp.isValid())
        xmp = QDateTime::fromString(t, Qt::ISODate);
    return xmp.toUTC();
}

bool sameValue(const std::string &infoKey, const std::string &info, const std::string &xmp)
{
    if (infoKey == "/CreationDate" || infoKey == "/ModDate") {
        const QDateTime a = instant(info), b = instant(xmp);
        return a.isValid() && b.isValid() && a == b;
    }
    return info == xmp;
}

// `o` and the direct objects inside it; an indirect one it refers to is
// visited as an object of its own.
template <typename Visit>
void walk(QPDFObjectHandle o, Visit &visit, int depth)
{
    // Direct objects nest only as deep as the file's bytes allow; a hostile
    // file's nesting is cut off well before the stack.
    if (depth > 200)
        return;
    visit(o);
    if (o.isArray()) {
        for (QPDFObjectHandle item : o.getArrayAsVector())
            if (!item.isIndirect())
                walk(item, visit, depth + 1);
    } else if (o.isDictionary() || o.isStream()) {
        for (auto &[key, value] : (o.isStream() ? o.getDict() : o).ditems())
            if (!value.isIndirect())
                walk(value, visit, depth + 1);
    }
}

// Every object of the file, indirect or nested in one, and the trailer.
template <typename Visit>
void eachObject(QPDF &pdf, Visit visit)
{
    walk(pdf.getTrailer(), visit, 0);
    for (QPDFObjectHandle o : pdf.getAllObjects())
        walk(o, visit, 0);
}

std::vector<std::string> filtersOf(QPDFObjectHandle dict)
{
    std::vector<std::string> out;
    QPDFObjectHandle f = dict.getKey("/Filter");
    if (f.isName())
        out.push_back(nameOf(f));
    else if (f.isArray())
        for (const QPDFObjectHandle &item : f.getArrayAsVector())
            out.push_back(nameOf(item));
    return out;
}

// The device colour space a colour space names, or empty.
std::string deviceSpace(QPDFObjectHandle cs)
{
    if (cs.isArray() && cs.getArrayNItems() > 0)
        cs = cs.getArrayItem(0);
    const std::string n = nameOf(cs);
    if (n == "DeviceRGB" || n == "RGB")
        return "DeviceRGB";
    if (n == "DeviceCMYK" || n == "CMYK")
        return "DeviceCMYK";
    if (n == "DeviceGray" || n == "G")
        return "DeviceGray";
    return {};
}

struct Checker {
    QPDF &pdf;
    PdfALevel level;
    AccessibilityReport report;

    void add(const std::string &rule, const std::string &detail) { report.findings.push_back({rule, detail}); }

    std::string where(QPDFObjectHandle o) const
    {
        return o.isIndirect() ? "object " + std::to_string(o.getObjectID()) : std::string("a direct object");
    }

    int checkOutputIntent()
    {
        QPDFObjectHandle intents = pdf.getRoot().getKey("/OutputIntents");
        std::set<QPDFObjGen> profiles;
        int components = 0;
        if (intents.isArray()) {
            for (QPDFObjectHandle intent : intents.getArrayAsVector()) {
                if (!intent.isDictionary() || nameOf(intent.getKey("/S")) != "GTS_PDFA1")
                    continue;
                QPDFObjectHandle profile = intent.getKey("/DestOutputProfile");
                if (!profile.isStream()) {
                    add("output-intent", "the PDF/A output intent embeds no ICC profile");
                    continue;
                }
                profiles.insert(profile.getObjGen());
                const int n = profile.getDict().getKey("/N").isInteger()
                                  ? static_cast<int>(profile.getDict().getKey("/N").getIntValue())
                                  : 0;
                std::string data;
                try {
                    auto buffer = profile.getStreamData(qpdf_dl_generalized);
                    data.assign(reinterpret_cast<const char *>(buffer->getBuffer()), buffer->getSize());
                } catch (const std::exception &e) {
                    add("output-intent", std::string("the ICC profile cannot be read: ") + e.what());
                    continue;
                }
                // An ICC header: "acsp" at byte 36, the data colour space at 16.
                if (data.size() < 128 || data.compare(36, 4, "acsp") != 0) {
                    add("output-intent", "the output intent's profile is no ICC profile");
                    continue;
                }
                const std::string space = data.substr(16, 4);
                const int expected = space == "RGB " ? 3 : space == "CMYK" ? 4 : space == "GRAY" ? 1 : 0;
                if (expected == 0 || expected != n)
                    add("output-intent", "the profile's colour space \"" + space + "\" disagrees with its /N "
                                             + std::to_string(n));
                components = expected;
            }
        }
        if (profiles.empty() && report.of("output-intent").empty())
            add("output-intent", "no PDF/A output intent (GTS_PDFA1)");
        if (profiles.size() > 1)
            add("output-intent", "the PDF/A output intents name different profiles");
        return components;
    }

    void checkColour(int components)
    {
        const std::string allowed = components == 3 ? "DeviceRGB" : components == 4 ? "DeviceCMYK" : "";
        auto judge = [&](QPDFObjectHandle cs, const std::string &what) {
            const std::string device = deviceSpace(cs);
            // DeviceGray goes with any output intent.
            if (device.empty() || device == "DeviceGray" || device == allowed)
                return;
            add("colour", what + " uses " + device + ", which the output intent does not describe");
        };
        eachObject(pdf, [&](QPDFObjectHandle o) {
            QPDFObjectHandle dict = o.isStream() ? o.getDict() : o;
            if (!dict.isDictionary())
                return;
            if (o.isStream() && nameOf(dict.getKey("/Subtype")) == "Image" && !dict.getKey("/ImageMask").isBool())
                judge(dict.getKey("/ColorSpace"), "the image " + where(o));
            if (nameOf(dict.getKey("/S")) == "Transparency" && dict.hasKey("/CS"))
                judge(dict.getKey("/CS"), "a transparency group (" + where(o) + ")");
            QPDFObjectHandle spaces = dict.getKey("/ColorSpace");
            if (!o.isStream() && spaces.isDictionary())
                for (const auto &[name, cs] : spaces.ditems())
                    judge(cs, "the colour space " + name + " of " + where(o));
        });
    }

    void checkFonts()
    {
        eachObject(pdf, [&](QPDFObjectHandle font) {
            if (!font.isDictionary() || nameOf(font.getKey("/Type")) != "Font")
                return;
            const std::string subtype = nameOf(font.getKey("/Subtype"));
            // A Type 3 font is its own program; a Type 0 font's program is
            // its descendant's, which is a font object of its own.
            if (subtype == "Type3" || subtype == "Type0")
                return;
            const std::string name = nameOf(font.getKey("/BaseFont"));
            QPDFObjectHandle descriptor = font.getKey("/FontDescriptor");
            if (!descriptor.isDictionary() || !(descriptor.getKey("/FontFile").isStream()
                                                || descriptor.getKey("/FontFile2").isStream()
                                                || descriptor.getKey("/FontFile3").isStream())) {
                add("fonts", "the font " + (name.empty() ? where(font) : name) + " is not embedded");
                return;
            }
            QPDFObjectHandle widths = font.getKey("/Widths");
            QPDFObjectHandle first = font.getKey("/FirstChar"), last = font.getKey("/LastChar");
            if (widths.isArray() && first.isInteger() && last.isInteger()
                && widths.getArrayNItems() != last.getIntValue() - first.getIntValue() + 1)
                add("fonts", "the font " + name + " has " + std::to_string(widths.getArrayNItems())
                                 + " widths for codes " + std::to_string(first.getIntValue()) + " to "
                                 + std::to_string(last.getIntValue()));
        });
    }

    void checkForbidden()
    {
        if (pdf.getTrailer().hasKey("/Encrypt"))
            add("encryption", "the PDF is encrypted");
        QPDFObjectHandle names = pdf.getRoot().getKey("/Names");
        if (names.isDictionary() && names.hasKey("/JavaScript"))
            add("actions", "the catalogue names document JavaScript");
        if (names.isDictionary() && names.hasKey("/EmbeddedFiles"))
            add("embedded-files", "the catalogue names embedded files");
        eachObject(pdf, [&](QPDFObjectHandle o) {
            QPDFObjectHandle dict = o.isStream() ? o.getDict() : o;
            if (!dict.isDictionary())
                return;
            const std::string action = nameOf(dict.getKey("/S"));
            if (kForbiddenActions.count(action) && (nameOf(dict.getKey("/Type")) == "Action" || !dict.hasKey("/Type")))
                add("actions", "a " + action + " action (" + where(o) + ")");
            if (dict.hasKey("/JS"))
                add("actions", "JavaScript (" + where(o) + ")");
            if (dict.hasKey("/AA"))
                add("actions", "additional actions (" + where(o) + ")");
            if (o.isStream() && (dict.hasKey("/F") || dict.hasKey("/FFilter") || dict.hasKey("/FDecodeParms")))
                add("external", "a stream whose data lies in another file (" + where(o) + ")");
            if (o.isStream() && nameOf(dict.getKey("/Subtype")) == "PS")
                add("external", "a PostScript XObject (" + where(o) + ")");
            if (o.isStream() && nameOf(dict.getKey("/Subtype")) == "Form" && dict.hasKey("/Ref"))
                add("external", "a reference XObject (" + where(o) + ")");
            if (dict.hasKey("/OPI"))
                add("external", "OPI (" + where(o) + ")");
            if (dict.hasKey("/EF") || nameOf(dict.getKey("/Subtype")) == "FileAttachment")
                add("embedded-files", "an embedded file (" + where(o) + ")");
            if (o.isStream())
                for (const std::string &f : filtersOf(dict))
                    if (f == "LZWDecode" || f == "LZW")
                        add("lzw", "an LZW-compressed stream (" + where(o) + ")");
        });
    }

    void checkMetadata()
    {
        const std::string xmp = xmpOf(pdf);
        if (xmp.empty()) {
            add("metadata", "no XMP metadata");
            add("identification", "no XMP metadata names PDF/A");
            return;
        }
        static const QRegularExpression header(QStringLiteral("<\\?xpacket[^>]*\\b(bytes|encoding)\\s*="));
        if (header.match(QString::fromStdString(xmp.substr(0, std::min<size_t>(xmp.size(), 400)))).hasMatch())
            add("metadata", "the xpacket header has a bytes or encoding attribute");
        const XmpProperties props = readXmp(xmp);
        if (!props.wellFormed) {
            add("metadata", "the XMP packet is not well formed: " + props.error);
            add("identification", "no readable PDF/A identification");
            return;
        }
        auto value = [&](const std::string &key) {
            const auto found = props.values.find(key);
            return found == props.values.end() ? std::string() : found->second;
        };
        if (value("pdfaid:part") != "2")
            add("identification", "the XMP does not name PDF/A-2 (pdfaid:part \"" + value("pdfaid:part") + "\")");
        const std::string conformance = value("pdfaid:conformance");
        const std::string wanted = level == PdfALevel::A ? "A" : "B";
        if (conformance != wanted)
            add("identification", "pdfaid:conformance is \"" + conformance + "\", not " + wanted);
        for (const std::string &ns : props.namespaces)
            if (!kPredefined.count(ns)
                && std::find(props.declaredNamespaces.begin(), props.declaredNamespaces.end(), ns)
                       == props.declaredNamespaces.end())
                add("metadata", "the schema " + ns + " is neither predefined nor declared");
        QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
        if (info.isDictionary()) {
            for (const auto &[infoKey, xmpKey] : kInfoToXmp) {
                QPDFObjectHandle entry = info.getKey(infoKey);
                if (!entry.isString())
                    continue;
                const std::string text = entry.getUTF8Value();
                if (!props.values.count(xmpKey))
                    add("metadata", std::string("the information's ") + (infoKey + 1) + " has no " + xmpKey);
                else if (!sameValue(infoKey, text, value(xmpKey)))
                    add("metadata", std::string("the information's ") + (infoKey + 1) + " \"" + text + "\" differs from "
                                        + xmpKey + " \"" + value(xmpKey) + "\"");
            }
        }
        QPDFObjectHandle lang = pdf.getRoot().getKey("/Lang");
        if (lang.isString() && !lang.getUTF8Value().empty()
            && std::find(props.languages.begin(), props.languages.end(), lang.getUTF8Value()) == props.languages.end())
            add("metadata", "the language " + lang.getUTF8Value() + " is not the XMP's dc:language");
    }

    void checkAnnotations()
    {
        static const std::set<std::string> kForbidden = {"3D", "Sound", "Screen", "Movie", "FileAttachment"};
        int page = 0;
        for (QPDFObjectHandle p : pdf.getAllPages()) {
            ++page;
            QPDFObjectHandle annots = p.getKey("/Annots");
            if (!annots.isArray())
                continue;
            for (QPDFObjectHandle a : annots.getArrayAsVector()) {
                if (!a.isDictionary())
                    continue;
                const std::string subtype = nameOf(a.getKey("/Subtype"));
                const std::string at = "a " + subtype + " annotation on page " + std::to_string(page);
                if (kForbidden.count(subtype)) {
                    add("annotations", at + " is not allowed");
                    continue;
                }
                // Printed, never hidden ([ISO 19005-2], annotations).
                QPDFObjectHandle flags = a.getKey("/F");
                const long long f = flags.isInteger() ? flags.getIntValue() : 0;
                if (subtype != "Popup" && ((f & 4) == 0 || (f & (1 | 2 | 32 | 256)) != 0))
                    add("annotations", at + " has flags " + std::to_string(f) + " (must print and not hide)");
                QPDFObjectHandle rect = a.getKey("/Rect");
                const bool hasArea = rect.isArray() && rect.getArrayNItems() == 4
                                     && rect.getArrayItem(0).getNumericValue() != rect.getArrayItem(2).getNumericValue()
                                     && rect.getArrayItem(1).getNumericValue() != rect.getArrayItem(3).getNumericValue();
                QPDFObjectHandle ap = a.getKey("/AP");
                if (subtype != "Popup" && subtype != "Link" && hasArea
                    && !(ap.isDictionary() && ap.hasKey("/N")))
                    add("annotations", at + " has no normal appearance");
            }
        }
    }

    void checkStructure()
    {
        // PDF/A-2a asks for a language only as a valid tag where one is
        // given; PDF/UA asks for one always.
        static const std::set<std::string> kStructureRules = {"tagged", "content", "ownership", "parent-tree",
                                                              "types", "fonts"};
        for (const Finding &f : checkAccessible(pdf).findings)
            if (kStructureRules.count(f.rule))
                add("structure", f.rule + ": " + f.detail);
        QPDFObjectHandle lang = pdf.getRoot().getKey("/Lang");
        static const QRegularExpression tag(QStringLiteral("^[A-Za-z]{2,8}(-[A-Za-z0-9]{1,8})*$"));
        if (lang.isString() && !tag.match(QString::fromStdString(lang.getUTF8Value())).hasMatch())
            add("structure", "language: the catalogue's /Lang \"" + lang.getUTF8Value() + "\" is no language tag");
    }
};

// The XMP packet with `description` added before its RDF ends.
std::string withDescription(const std::string &xmp, const std::string &description)
{
    const size_t end = xmp.rfind("</rdf:RDF>");
    if (end == std::string::npos)
        return xmp;
    std::string out = xmp;
    out.insert(end, description);
    return out;
}

std::string xmlEscaped(const std::string &text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

// The declaration PDF/A-2 needs before a packet may use the PDF/UA
// identification ([ISO 19005-2], extension schemas).
constexpr char kUaSchemaDeclaration[] =
    "<rdf:Description rdf:about=\"\" xmlns:pdfaExtension=\"http://www.aiim.org/pdfa/ns/extension/\" "
    "xmlns:pdfaSchema=\"http://www.aiim.org/pdfa/ns/schema#\" xmlns:pdfaProperty=\"http://www.aiim.org/pdfa/ns/property#\">"
    "<pdfaExtension:schemas><rdf:Bag><rdf:li rdf:parseType=\"Resource\">"
    "<pdfaSchema:schema>PDF/UA Universal Accessibility Schema</pdfaSchema:schema>"
    "<pdfaSchema:namespaceURI>http://www.aiim.org/pdfua/ns/id/</pdfaSchema:namespaceURI>"
    "<pdfaSchema:prefix>pdfuaid</pdfaSchema:prefix>"
    "<pdfaSchema:property><rdf:Seq><rdf:li rdf:parseType=\"Resource\">"
    "<pdfaProperty:name>part</pdfaProperty:name><pdfaProperty:valueType>Integer</pdfaProperty:valueType>"
    "<pdfaProperty:category>internal</pdfaProperty:category>"
    "<pdfaProperty:description>Part of ISO 14289 the file conforms to</pdfaProperty:description>"
    "</rdf:li></rdf:Seq></pdfaSchema:property></rdf:li></rdf:Bag></pdfaExtension:schemas></rdf:Description>\n";

} // namespace

XmpProperties readXmp(const std::string &xmp)
{
    XmpProperties out;
    // The packet's processing instructions and padding are no hindrance.
    QXmlStreamReader xml(QByteArray::fromStdString(xmp));
    const QString rdf = QString::fromLatin1(kRdf);
    const QString xmlNs = QStringLiteral("http://www.w3.org/XML/1998/namespace");
    auto noteNamespace = [&](const QString &ns) {
        if (std::find(out.namespaces.begin(), out.namespaces.end(), ns.toStdString()) == out.namespaces.end())
            out.namespaces.push_back(ns.toStdString());
    };
    auto record = [&](const std::string &key, const QString &value) {
        if (!out.values.count(key))
            out.values[key] = value.toStdString();
    };
    // Depth of the outermost rdf:Description (-1 outside one), and the
    // top-level property being read: its key and the depth it began at.
    int depth = 0, descriptionDepth = -1, propertyDepth = -1;
    std::string property;
    bool hadItem = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const QString ns = xml.namespaceUri().toString();
            const bool isRdf = ns == rdf;
            if (isRdf && xml.name() == QLatin1String("Description") && descriptionDepth < 0) {
                descriptionDepth = depth;
                for (const QXmlStreamAttribute &a : xml.attributes()) {
                    const QString ans = a.namespaceUri().toString();
                    if (ans.isEmpty() || ans == rdf || ans == xmlNs)
                        continue;
                    noteNamespace(ans);
                    record(keyFor(ans, a.name().toString()), a.value().toString());
                }
                continue;
            }
            if (descriptionDepth >= 0 && !isRdf) {
                // Any property inside a description, nested ones included,
                // names a schema that must be known.
                noteNamespace(ns);
                if (ns == QLatin1String(kPdfASchema) && xml.name() == QLatin1String("namespaceURI")) {
                    out.declaredNamespaces.push_back(xml.readElementText().trimmed().toStdString());
                    --depth;
                } else if (depth == descriptionDepth + 1) {
                    property = keyFor(ns, xml.name().toString());
                    propertyDepth = depth;
                    hadItem = false;
                    record(property, QString());
                }
                continue;
            }
            // A structured item (the schema declarations) is read into,
            // not taken as text.
            const bool structured = xml.attributes().value(rdf, QStringLiteral("parseType")) == QLatin1String("Resource");
            if (isRdf && xml.name() == QLatin1String("li") && !structured && propertyDepth >= 0
                && depth <= propertyDepth + 2) {
                const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                --depth;
                if (!hadItem)
                    out.values[property] = text.toStdString();
                hadItem = true;
                if (property == "dc:language")
                    out.languages.push_back(text.toStdString());
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == propertyDepth)
                propertyDepth = -1;
            if (depth == descriptionDepth)
                descriptionDepth = -1;
            --depth;
        } else if (token == QXmlStreamReader::Characters && propertyDepth == depth && !xml.isWhitespace()) {
            out.values[property] = xml.text().toString().trimmed().toStdString();
        }
    }
    out.wellFormed = !xml.hasError();
    if (xml.hasError())
        out.error = xml.errorString().toStdString() + " at line " + std::to_string(xml.lineNumber());
    return out;
}

std::string xmpOf(QPDF &pdf)
{
    QPDFObjectHandle metadata = pdf.getRoot().getKey("/Metadata");
    if (!metadata.isStream())
        return {};
    try {
        auto data = metadata.getStreamData(qpdf_dl_generalized);
        return std::string(reinterpret_cast<const char *>(data->getBuffer()), data->getSize());
    } catch (const std::exception &) {
        return {};
    }
}

AccessibilityReport checkArchival(QPDF &pdf, PdfALevel level)
{
    Checker c{pdf, level, {}};
    c.checkMetadata();
    const int components = c.checkOutputIntent();
    c.checkColour(components);
    c.checkFonts();
    c.checkForbidden();
    c.checkAnnotations();
    if (level == PdfALevel::A)
        c.checkStructure();
    return c.report;
}

bool finishArchivalPdf(const std::string &path, PdfALevel level, ArchivalOutcome &outcome, std::string &error)
{
    outcome = {};
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(path.c_str());
        const std::string xmp = xmpOf(pdf);
        const XmpProperties props = readXmp(xmp);
        outcome.identified = props.wellFormed && props.values.count("pdfaid:part");
        if (!outcome.identified) {
            outcome.report = checkArchival(pdf, level);
            return true;
        }
        std::string finished = xmp;
        QPDFObjectHandle lang = pdf.getRoot().getKey("/Lang");
        if (lang.isString() && !lang.getUTF8Value().empty() && props.languages.empty())
            finished = withDescription(finished, std::string("<rdf:Description rdf:about=\"\" xmlns:dc=\"") + kDc
                                                     + "\"><dc:language><rdf:Bag><rdf:li>"
                                                     + xmlEscaped(lang.getUTF8Value())
                                                     + "</rdf:li></rdf:Bag></dc:language></rdf:Description>\n");
        if (props.values.count("pdfuaid:part")
            && std::find(props.declaredNamespaces.begin(), props.declaredNamespaces.end(), kPdfUaId)
                   == props.declaredNamespaces.end())
            finished = withDescription(finished, kUaSchemaDeclaration);
        // Ghostscript 10.0 writes text beyond Latin-1 into the XMP as
        // replacement characters ("趙妍" as "��"): the title, author and
        // subject are written again from the document information, which
        // holds them whole.
        if (QPDFObjectHandle info = pdf.getTrailer().getKey("/Info"); info.isDictionary())
            for (const auto &[infoKey, element] :
                 {std::pair {"/Title", "dc:title"}, {"/Author", "dc:creator"}, {"/Subject", "dc:description"}}) {
                QPDFObjectHandle entry = info.getKey(infoKey);
                const auto found = props.values.find(element);
                if (!entry.isString() || found == props.values.end() || found->second == entry.getUTF8Value())
                    continue;
                const QRegularExpression first(QStringLiteral("(<%1>\\s*<rdf:(?:Alt|Seq|Bag)>\\s*<rdf:li[^>]*>)[^<]*(</rdf:li>)")
                                                   .arg(QLatin1String(element)));
                finished = QString::fromStdString(finished)
                               .replace(first, QStringLiteral("\\1") + QString::fromStdString(xmlEscaped(entry.getUTF8Value()))
                                                   .replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                                               + QStringLiteral("\\2"))
                               .toStdString();
            }
        if (level == PdfALevel::A) {
            // Ghostscript knows conformance B only; A is ours to claim.
            static const QRegularExpression conformance(QStringLiteral("pdfaid:conformance(=['\"]|>)B(['\"]|<)"));
            finished = QString::fromStdString(finished)
                           .replace(conformance, QStringLiteral("pdfaid:conformance\\1A\\2"))
                           .toStdString();
        }
        QPDFObjectHandle metadata = pdf.getRoot().getKey("/Metadata");
        if (finished != xmp)
            metadata.replaceStreamData(finished, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
        outcome.report = checkArchival(pdf, level);
        if (!outcome.report.passed())
            return true;
        outcome.claims = true;
        if (finished == xmp)
            return true;
        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setCompressStreams(true);
        writer.write();
        std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
        return writeWholeFile(path, out->getBuffer(), out->getSize(), error);
    } catch (const std::exception &e) {
        error = e.what();
        return false;
    }
}

} // namespace pdf
