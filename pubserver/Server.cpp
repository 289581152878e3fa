#include "pubserver/Server.h"

#include "pubserver/Confinement.h"
#include "pubserver/Diagnostics.h"
#include "pubserver/DocumentLoader.h"
#include "pubserver/DocumentProperties.h"
#include "pubserver/Hyphenation.h"
#include "pubserver/PageRenderer.h"
#include "pubserver/PrintFile.h"
#include "platform/linux/cups/CupsDestinations.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace pubserver {

namespace dispid = publisher::dispid;

using wire::Kind;
using wire::Response;
using wire::Type;
using wire::Value;

/// One request in progress, with helpers for its answers.
struct Server::Call {
    const wire::Request &req;
    const char *objectName;

    Response ok(Value v = Value::empty()) const
    {
        Response r;
        r.requestId = req.requestId;
        r.result = std::move(v);
        return r;
    }
    Response fail(int32_t hresult, const std::string &description) const
    {
        Response r;
        r.requestId = req.requestId;
        r.ok = false;
        r.error.hresult = hresult;
        r.error.source = kErrorSource;
        r.error.description = wire::fromUtf8(description);
        r.error.helpContext = 0;
        return r;
    }
    Response error(const std::string &description) const { return fail(wire::E_DispException, description); }
    Response unknownMember() const
    {
        return fail(wire::E_MemberNotFound, std::string("The ") + objectName + " object has no member "
                    + std::to_string(req.dispatchId) + " of call kind " + std::to_string(int(req.kind)) + ".");
    }
    bool is(int32_t id, Kind kind) const { return req.dispatchId == id && req.kind == kind; }
    // Checks the argument count and types; on a mismatch fills `bad`.
    bool args(std::initializer_list<Type> types, Response &bad) const
    {
        if (req.args.size() != types.size()) {
            bad = fail(wire::E_BadParamCount, "Wrong number of arguments: expected " + std::to_string(types.size())
                       + ", got " + std::to_string(req.args.size()) + ".");
            return false;
        }
        size_t i = 0;
        for (Type t : types) {
            if (req.args[i].type != t) {
                bad = fail(wire::E_TypeMismatch, "Argument " + std::to_string(i + 1) + " has the wrong type.");
                return false;
            }
            ++i;
        }
        return true;
    }
};

namespace {

// The document's properties are read by the child that reads its pages,
// after them, not by a child of their own: a fork costs more than the
// reading, 5 % of the server's time on the corpus. The order still keeps
// a property set that upsets libgsf from costing the PDF its pages: a child
// that dies after its status line died on the properties. Reading them takes
// milliseconds, so a stall there must not hold up the opening for long.
constexpr unsigned kPropertiesSeconds = 10;

// The languages of the text, "en_AU,de" (letters only), "-" for none.
std::string languageList(const Recording &rec)
{
    std::string list;
    for (const auto &[language, country] : textLanguages(rec))
        list += (list.empty() ? "" : ",") + language + (country.empty() ? "" : "_" + country);
    return list.empty() ? "-" : list;
}

// Runs in the confined child: reads the document open as `docFd`. Its
// answer's first line is the status, the page count and the languages the
// server prepares hyphenation for; the properties follow.
int readInChild(int docFd, Recording &rec, int resultFd)
{
    std::vector<unsigned char> bytes;
    LoadStatus status = readDocument(docFd, bytes);
    if (status == LoadStatus::Ok)
        status = loadDocumentBytes(bytes, rec);
    const std::string line = std::to_string(int(status)) + " " + std::to_string(rec.pages.size()) + " "
                           + (status == LoadStatus::Ok ? languageList(rec) : std::string("-")) + "\n";
    if (write(resultFd, line.data(), line.size()) != ssize_t(line.size()))
        return 1;
    if (status != LoadStatus::Ok)
        return 0;
    // The child's own alarm, cut short for the properties and then set
    // again to what was left of it.
    const unsigned left = alarm(0);
    alarm(left > 0 ? std::min(left, kPropertiesSeconds) : kPropertiesSeconds);
    const auto begin = std::chrono::steady_clock::now();
    const std::string text = encodeProperties(readDocumentProperties(bytes));
    const auto spent = std::chrono::steady_clock::now() - begin;
    const unsigned spentSeconds = static_cast<unsigned>(std::chrono::ceil<std::chrono::seconds>(spent).count());
    alarm(left == 0 ? 0 : left > spentSeconds ? left - spentSeconds : 1);
    return write(resultFd, text.data(), text.size()) == ssize_t(text.size()) ? 0 : 1;
}

} // namespace

OpenAnswer decodeOpenAnswer(const ChildOutcome &out)
{
    OpenAnswer a;
    // A child that tried what it may not has read a hostile document, or
    // a library broke: nothing it said counts.
    if (out.forbidden || out.unconfined) {
        a.status = out.forbidden ? LoadStatus::Forbidden : LoadStatus::Crashed;
        return a;
    }
    const size_t end = out.output.find('\n');
    int status = 0, pages = 0;
    char languages[256] = "";
    if (end == std::string::npos || std::sscanf(out.output.c_str(), "%d %d %255s", &status, &pages, languages) < 2
        || status < int(LoadStatus::Ok) || status > int(LoadStatus::Crashed))
        return a;
    const bool finished = out.exited && out.exitCode == 0;
    if (!finished && status != int(LoadStatus::Ok))
        return a;
    a.status = static_cast<LoadStatus>(status);
    a.pages = pages;
    for (const char *at = languages; *at && *at != '-';) {
        const char *stop = std::strchr(at, ',');
        const std::string tag(at, stop ? stop : at + std::strlen(at));
        const size_t under = tag.find('_');
        a.languages.emplace_back(tag.substr(0, under), under == std::string::npos ? std::string() : tag.substr(under + 1));
        at = stop ? stop + 1 : at + std::strlen(at);
    }
    if (a.status == LoadStatus::Ok && (!finished || !decodeProperties(out.output.substr(end + 1), a.properties))) {
        a.properties = {};
        a.propertiesLost = !finished;
    }
    return a;
}

namespace {

std::string docInfo(const DocumentProperties &props, const Recording &rec, const std::string &path)
{
    return docInfoPostScript(withTextLanguage(props, rec), std::string("Tessaline ") + TESSALINE_VERSION,
                             path.substr(path.find_last_of('/') + 1));
}

// What a print asks of the child that draws it.
struct PrintRequest {
    int first = 1, last = 1, copies = 1;
    bool collate = true;
    bool tagged = false;
    DocumentProperties properties;
};

std::string encodePrintRequest(const PrintRequest &job)
{
    return std::to_string(job.first) + " " + std::to_string(job.last) + " " + std::to_string(job.copies) + " "
         + (job.collate ? "1" : "0") + " " + (job.tagged ? "1" : "0") + "\n" + encodeProperties(job.properties);
}

bool decodePrintRequest(const std::string &text, PrintRequest &job)
{
    const size_t end = text.find('\n');
    int collate = 0, tagged = 0;
    if (end == std::string::npos
        || std::sscanf(text.c_str(), "%d %d %d %d %d", &job.first, &job.last, &job.copies, &collate, &tagged) != 5)
        return false;
    job.collate = collate != 0;
    job.tagged = tagged != 0;
    return decodeProperties(text.substr(end + 1), job.properties);
}

// Runs in the child: prints `rec`, read from `path` with status `st`, into
// `fd`; a failure's message goes to `resultFd`.
int printInChild(const Recording &rec, LoadStatus st, const std::string &path, const PrintRequest &job, int fd,
                 int resultFd)
{
    const Result<> written =
        st == LoadStatus::Ok
            ? writePostScript(rec, pageOrder(job.first, job.last, job.copies, job.collate), fd,
                              docInfo(job.properties, rec, path),
                              Tagging {job.tagged, withTextLanguage(job.properties, rec).language})
            : Result<>(std::string("Cannot read \"") + path + "\" again: " + statusReason(st) + ".");
    if (written)
        return 0;
    const std::string &message = written.error();
    return write(resultFd, message.data(), message.size()) < 0 ? 2 : 1;
}

} // namespace

Response Server::handle(const wire::Request &request, bool &quit)
{
    Call c {request, "application"};
    if (request.op == wire::Op::Release) {
        if (request.objectId != wire::kApplicationId)
            m_objects.erase(request.objectId);
        return c.ok();
    }
    if (request.objectId == wire::kApplicationId)
        return application(c, quit);
    auto it = m_objects.find(request.objectId);
    if (it == m_objects.end())
        return c.fail(wire::E_Fail, "Unknown object " + std::to_string(request.objectId) + ".");
    // Keep the document alive across the call even if released meanwhile.
    std::shared_ptr<Document> doc = it->second.doc;
    if (it->second.type == Object::Type::Pages) {
        c.objectName = "pages";
        return pages(c, *doc);
    }
    c.objectName = "document";
    return document(c, *doc);
}

Response Server::application(Call &c, bool &quit)
{
    Response bad;
    if (c.is(dispid::OpenDoc, Kind::Method))
        return openDoc(c);
    if (c.is(dispid::ActiveDoc, Kind::Get)) {
        if (!c.args({}, bad))
            return bad;
        if (!m_active || m_active->closed)
            return c.error("No document is open. Open a document first.");
        return c.ok(Value::fromObject(add(Object::Type::Document, m_active)));
    }
    if (c.is(dispid::QuitServer, Kind::Method)) {
        if (!c.args({}, bad))
            return bad;
        quit = true;
        return c.ok();
    }
    return c.unknownMember();
}

Response Server::openDoc(Call &c)
{
    Response bad;
    if (!c.args({Type::BStr, Type::Bool, Type::Bool, Type::I4}, bad))
        return bad;
    const std::string path = wire::toUtf8(c.req.args[0].str);
    if (path.empty())
        return c.error("No document was named. Give the path of a .pub file.");

    // One child reads the document and, when the document is printed next,
    // prints what it read: the reading is not done twice. Only the document
    // opened last keeps its child. The document is opened here and handed
    // to the child, which opens nothing for writing and, under root, could
    // not open it by name.
    if (m_active)
        m_active->reader.reset();
    Recording rec;
    std::unique_ptr<KeptChild> reader;
    int docFd = -1;
    OpenAnswer answer;
    answer.status = openDocument(path, docFd);
    ChildOutcome out;
    if (answer.status == LoadStatus::Ok) {
        out = KeptChild::start(
            m_limits,
            [&](int resultFd) { return readInChild(docFd, rec, resultFd); },
            [&rec, path](const std::string &request, int printFd, int resultFd) {
                PrintRequest job;
                if (!decodePrintRequest(request, job))
                    return 3;
                return printInChild(rec, LoadStatus::Ok, path, job, printFd, resultFd);
            },
            reader, {docFd});
        ::close(docFd);
        answer = decodeOpenAnswer(out);
    }
    if (out.forbidden)
        note("the reader of " + path + " made a forbidden system call, "
             + (out.forbiddenCall >= 0 ? systemCallName(out.forbiddenCall) : std::string("which is not known"))
             + ", and was ended");
    else if (out.unconfined)
        note("the reader of " + path + " could not be confined and was ended");
    LoadStatus st = answer.status;
    const int count = answer.pages;
    if (st == LoadStatus::Ok && count < 1)
        st = LoadStatus::Damaged;
    if (st != LoadStatus::Ok) {
        static const std::map<LoadStatus, const char *> advice = {
            {LoadStatus::NotFound, "Check the file name and its folder."},
            {LoadStatus::Unreadable, "Check that you may read the file."},
            {LoadStatus::Empty, "The file holds nothing; use the original document."},
            {LoadStatus::NotPublisher, "Choose a document saved by Publisher (.pub)."},
            {LoadStatus::UnsupportedVersion, "Open it in a later Publisher version, save it and convert that copy."},
            {LoadStatus::Damaged, "The file may be truncated or corrupted; try another copy of it."},
            {LoadStatus::Crashed, "The file may be truncated or corrupted; try another copy of it."},
            {LoadStatus::Forbidden, "Do not open it elsewhere either; try another copy of it."},
        };
        auto a = advice.find(st);
        note("cannot open " + path + ": " + statusReason(st));
        return c.error("Cannot open \"" + path + "\": " + statusReason(st) + ". "
                       + (a != advice.end() ? a->second : advice.at(LoadStatus::Damaged)));
    }
    auto doc = std::make_shared<Document>();
    doc->path = path;
    doc->pageCount = count;
    doc->properties = answer.properties;
    doc->printer = wire::fromUtf8(platform::cups::defaultDestination());
    doc->reader = std::move(reader);
    m_active = doc;
    // Confined children read built dictionaries but write none: the
    // document's languages are built here, once, for its print.
    for (const auto &[language, country] : answer.languages)
        prepareHyphenation(language, country);
    note("opened " + path + ", " + std::to_string(count) + " pages"
         + (answer.propertiesLost ? " (its properties could not be read)" : ""));
    return c.ok(Value::fromObject(add(Object::Type::Document, doc)));
}

Response Server::document(Call &c, Document &doc)
{
    Response bad;
    if (doc.closed)
        return c.error("The document \"" + doc.path + "\" is closed. Open it again.");
    if (c.is(dispid::DocPrinter, Kind::Get)) {
        if (!c.args({}, bad))
            return bad;
        return c.ok(Value::fromText(doc.printer));
    }
    if (c.is(dispid::DocPrinter, Kind::Put)) {
        if (!c.args({Type::BStr}, bad))
            return bad;
        const std::string wanted = wire::toUtf8(c.req.args[0].str);
        const std::optional<std::string> found = platform::cups::findDestination(wanted);
        if (!found)
            return c.error("\"" + wanted + "\" is not an installed printer. Install it, or choose an installed printer.");
        doc.printer = wire::fromUtf8(*found);
        return c.ok();
    }
    if (c.is(dispid::DocTagged, Kind::Get)) {
        if (!c.args({}, bad))
            return bad;
        return c.ok(Value::fromBool(doc.tagged));
    }
    if (c.is(dispid::DocTagged, Kind::Put)) {
        if (!c.args({Type::Bool}, bad))
            return bad;
        doc.tagged = c.req.args[0].b;
        return c.ok();
    }
    if (c.is(dispid::DocPages, Kind::Get)) {
        if (!c.args({}, bad))
            return bad;
        return c.ok(Value::fromObject(add(Object::Type::Pages, m_objects.at(c.req.objectId).doc)));
    }
    if (c.is(dispid::PrintRange, Kind::Method))
        return printRange(c, doc);
    if (c.is(dispid::CloseDoc, Kind::Method)) {
        if (!c.args({}, bad))
            return bad;
        doc.closed = true;
        doc.reader.reset();
        return c.ok();
    }
    return c.unknownMember();
}

Response Server::pages(Call &c, Document &doc)
{
    Response bad;
    if (doc.closed)
        return c.error("The document \"" + doc.path + "\" is closed. Open it again.");
    if (c.is(dispid::PageCount, Kind::Get)) {
        if (!c.args({}, bad))
            return bad;
        return c.ok(Value::fromInt(doc.pageCount));
    }
    return c.unknownMember();
}

Response Server::printRange(Call &c, Document &doc)
{
    Response bad;
    if (!c.args({Type::I4, Type::I4, Type::BStr, Type::I4, Type::Bool}, bad))
        return bad;
    const int first = c.req.args[0].i4;
    int last = c.req.args[1].i4;
    const std::string file = wire::toUtf8(c.req.args[2].str);
    const int copies = c.req.args[3].i4;
    const bool collate = c.req.args[4].b;
    const std::string range = std::to_string(first) + " to " + std::to_string(last);
    if (first < 1)
        return c.error("The page range " + range + " is not valid: pages are counted from 1.");
    if (last < first)
        return c.error("The page range " + range + " is empty or runs backwards: the last page must not come before the first.");
    if (first > doc.pageCount)
        return c.error("The page range " + range + " starts beyond the end: the document has "
                       + std::to_string(doc.pageCount) + (doc.pageCount == 1 ? " page." : " pages."));
    if (copies < 1 || copies > 999)
        return c.error("The number of copies (" + std::to_string(copies) + ") must be between 1 and 999.");
    if (file.empty())
        return c.error("No print file was named. Give the path of the PostScript file to write.");
    // A last page past the end prints to the end, as a printer dialog does.
    last = std::min(last, doc.pageCount);
    // Printing into the document itself would empty it before it is read again.
    struct stat docStat {}, fileStat {};
    if (::stat(doc.path.c_str(), &docStat) == 0 && ::stat(file.c_str(), &fileStat) == 0
        && docStat.st_dev == fileStat.st_dev && docStat.st_ino == fileStat.st_ino)
        return c.error("The print file \"" + file + "\" is the document itself. Name another file.");

    const PrintRequest job {first, last, copies, collate, doc.tagged, doc.properties};
    const std::string path = doc.path;
    const Limits limits = m_limits;
    Result<> printed = writeLocked(file, [&](int fd) -> Result<> {
        ChildOutcome out;
        const bool kept = doc.reader && doc.reader->finish(encodePrintRequest(job), fd, out);
        doc.reader.reset();
        if (!kept) {
            int docFd = -1;
            const LoadStatus opened = openDocument(path, docFd);
            out = runLimited(
                limits,
                [&](int resultFd) {
                    Recording rec;
                    std::vector<unsigned char> bytes;
                    LoadStatus st = opened == LoadStatus::Ok ? readDocument(docFd, bytes) : opened;
                    if (st == LoadStatus::Ok)
                        st = loadDocumentBytes(bytes, rec);
                    return printInChild(rec, st, path, job, fd, resultFd);
                },
                {fd, docFd});
            if (docFd >= 0)
                ::close(docFd);
        }
        if (out.forbidden) {
            note("the drawer of " + path + " made a forbidden system call, "
                 + (out.forbiddenCall >= 0 ? systemCallName(out.forbiddenCall) : std::string("which is not known"))
                 + ", and was ended");
            return "Printing \"" + path + "\" was stopped: its drawer tried something forbidden. The document may be "
                   "damaged or hostile.";
        }
        if (out.exited && out.exitCode == 0)
            return {};
        if (!out.output.empty())
            return out.output;
        if (out.timedOut)
            return "Printing \"" + path + "\" took too long and was stopped. The document may be damaged.";
        return "Printing \"" + path + "\" failed: the document may be damaged or too large for the memory limit.";
    });
    if (!printed) {
        note("printing " + range + " of " + path + " failed: " + printed.error());
        return c.error(printed.error());
    }
    note("printed " + range + " of " + path + " into " + file);
    return c.ok();
}

uint32_t Server::add(Object::Type type, std::shared_ptr<Document> doc)
{
    const uint32_t id = m_nextId++;
    m_objects.emplace(id, Object {type, std::move(doc)});
    return id;
}

int serve(int in, int out)
{
    if (!wire::writeFrame(out, wire::encodeHello()))
        return 1;
    note("ready, protocol " + std::to_string(wire::kProtocolVersion));
    // Fonts are set up once, here, and not again in every document's child:
    // the children inherit the configuration and its caches.
    FcInit();
    prepareConfinement();
    Server server;
    std::string payload;
    while (wire::readFrame(in, payload)) {
        std::optional<wire::Request> req = wire::decodeRequest(payload);
        if (!req) {
            note("a malformed request; leaving");
            return 2; // the client sees the pipe close: a failed call of its own
        }
        bool quit = false;
        Response resp = server.handle(*req, quit);
        if (!wire::writeFrame(out, wire::encodeResponse(resp)))
            return 1;
        if (quit) {
            note("quit");
            return 0;
        }
    }
    note("end of input");
    return 0;
}

} // namespace pubserver
