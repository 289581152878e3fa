// A Publisher server for tests: speaks the real protocol over stdin/stdout,
// records every call, and misbehaves on request.
//
// TESSAL_TEST_SERVER_SCRIPT names a file of "key=value" lines:
//   pages=N           page count of every document (default 3)
//   printer=NAME      the document's printer before it is changed
//   fail=CALL[@n]     answer the n-th CALL (default the first) with a dispatch error
//   crash=CALL        die by SIGKILL when CALL arrives
//   exit=CALL         exit quietly when CALL arrives
//   hang=CALL         never answer CALL
//   crashon=TEXT      die by SIGKILL when OpenDoc names a path containing TEXT
//   hangon=TEXT       never answer an OpenDoc of a path containing TEXT
//   leave=CALL        answer CALL, then exit
//   start=nohello|badhello|exit   misbehave before the first call
//   ps=valid|garbage|none|loop|launch|javascript    what PrintRange writes
//                     (default valid; loop spins on its first page forever;
//                     launch adds a link that launches a program, which
//                     PDF/A forbids; javascript an opening JavaScript action)
//   tamperon=TEXT     for a document whose path contains TEXT, a print file
//                     that tampers with the interpreter (global VM, userdict,
//                     restore, pdfmark) and sets a Subject; every valid page
//                     shows "LEAKED" if such a change reached it
//   slow=MS           write the print file over MS milliseconds after answering,
//                     holding an exclusive flock meanwhile
//   linger=1          after QuitServer, and at end of input, stay until killed
// CALL is OpenDoc, ActiveDoc, GetPrinter, PutPrinter, PutTagged, DocPages,
// PageCount, PrintRange, CloseDoc or QuitServer.
// TESSAL_TEST_SERVER_LOG names a file that receives one line per call, and
// "pid N" first. Once it has greeted, it says "scripted server N ready" on
// its error output.

#include "platform/automation/PublisherIds.h"
#include "platform/automation/Wire.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

using namespace wire;
namespace dispid = publisher::dispid;

namespace {

std::multimap<std::string, std::string> script;
std::map<std::string, int> callCounts;
std::string logPath;

std::string setting(const std::string &key, const std::string &fallback = {})
{
    auto it = script.find(key);
    return it == script.end() ? fallback : it->second;
}

bool scripted(const std::string &key, const std::string &call)
{
    auto [b, e] = script.equal_range(key);
    for (auto it = b; it != e; ++it) {
        std::string v = it->second;
        int nth = 1;
        if (auto at = v.find('@'); at != std::string::npos) {
            nth = std::atoi(v.c_str() + at + 1);
            v.resize(at);
        }
        if (v == call && (key != "fail" || callCounts[call] == nth)) return true;
    }
    return false;
}

void record(const std::string &line)
{
    if (logPath.empty()) return;
    std::ofstream(logPath, std::ios::app) << line << '\n';
}

std::string show(const Value &v)
{
    switch (v.type) {
    case Type::Empty: return "EMPTY";
    case Type::I4: return "I4:" + std::to_string(v.i4);
    case Type::Bool: return v.b ? "BOOL:true" : "BOOL:false";
    case Type::BStr: return "BSTR:" + toUtf8(v.str);
    case Type::Object: return "OBJ:" + std::to_string(v.object);
    }
    return "?";
}

std::string postScript(int first, int last, const std::string &mode)
{
    if (mode == "garbage") return "this is not PostScript {{{ ]] )\n";
    std::ostringstream ps;
    ps << "%!PS-Adobe-3.0\n%%Pages: " << (last - first + 1) << "\n%%EndComments\n";
    for (int p = first; p <= last; ++p) {
        ps << "%%Page: " << p << ' ' << (p - first + 1) << "\n";
        if (mode == "loop")
            ps << "{} loop\n";
        if (mode == "launch")
            ps << "[ /Rect [72 600 300 640] /Action << /S /Launch /F (run.exe) >> /Subtype /Link /ANN pdfmark\n";
        if (mode == "javascript" && p == first)
            ps << "[ {Catalog} << /OpenAction << /S /JavaScript /JS (app.alert\\(1\\)) >> >> /PUT pdfmark\n";
        if (mode == "tamper")
            ps << "true setglobal globaldict /TessalLeak (x) put false setglobal\n"
                  "userdict /TessalLeak (x) put userdict /restore { pop } put\n"
                  "true setglobal globaldict /pdfmark { cleartomark } put false setglobal\n"
                  "[ /Subject (INJECTED) /DOCINFO pdfmark\n";
        ps << "/Helvetica findfont 24 scalefont setfont 72 720 moveto (Scripted page " << p << ") show\n"
           << "72 680 moveto globaldict /TessalLeak known userdict /TessalLeak known or\n"
           << "userdict /restore known or globaldict /pdfmark known or { (LEAKED) show } if showpage\n";
    }
    ps << "%%EOF\n";
    return ps.str();
}

std::thread writer;

// Takes the lock before the answer goes out, so a waiter never sees the
// file unlocked and unfinished.
bool writePrintFile(const std::string &path, const std::string &content, int slowMs)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) return false;
    auto work = [fd, content, slowMs] {
        const std::size_t pieces = slowMs > 0 ? 10 : 1;
        const std::size_t step = content.size() / pieces + 1;
        for (std::size_t at = 0; at < content.size(); at += step) {
            if (slowMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(slowMs / 10));
            ssize_t n = ::write(fd, content.data() + at, std::min(step, content.size() - at));
            (void)n;
        }
        ::close(fd);
    };
    if (slowMs > 0)
        writer = std::thread(work);
    else
        work();
    return true;
}

enum class Obj { Application, Document, Pages };
std::map<uint32_t, Obj> objects{{kApplicationId, Obj::Application}};
uint32_t nextId = 1;
bool docOpen = false;
std::string docPath; // of the document opened last
std::u16string printer;

Value newObject(Obj kind)
{
    objects[nextId] = kind;
    return Value::fromObject(nextId++);
}

Response fail(const std::string &description, int32_t hresult = E_DispException)
{
    Response r;
    r.ok = false;
    r.error = {hresult, u"Scripted Server", fromUtf8(description), 0};
    return r;
}

[[noreturn]] void linger()
{
    for (;;) pause();
}

// Answers one invoke; `name` is the call's script name.
Response answer(const Request &q, const std::string &name)
{
    Response r;
    const auto &a = q.args;
    if (name == "OpenDoc") {
        if (a.size() != 4 || a[0].type != Type::BStr) return fail("bad arguments", E_BadParamCount);
        if (::access(toUtf8(a[0].str).c_str(), R_OK) != 0) return fail("cannot open the document");
        docOpen = true;
        docPath = toUtf8(a[0].str);
        printer = fromUtf8(setting("printer", "Office Laser"));
        r.result = newObject(Obj::Document);
    } else if (name == "ActiveDoc") {
        if (!docOpen) return fail("no document is open");
        r.result = newObject(Obj::Document);
    } else if (name == "GetPrinter") {
        r.result = Value::fromText(printer);
    } else if (name == "PutPrinter") {
        if (a.size() != 1 || a[0].type != Type::BStr) return fail("bad arguments", E_TypeMismatch);
        printer = a[0].str;
    } else if (name == "PutTagged") {
        if (a.size() != 1 || a[0].type != Type::Bool) return fail("bad arguments", E_TypeMismatch);
    } else if (name == "DocPages") {
        r.result = newObject(Obj::Pages);
    } else if (name == "PageCount") {
        r.result = Value::fromInt(std::atoi(setting("pages", "3").c_str()));
    } else if (name == "PrintRange") {
        if (a.size() != 5 || a[0].type != Type::I4 || a[1].type != Type::I4 || a[2].type != Type::BStr)
            return fail("bad arguments", E_TypeMismatch);
        const int pages = std::atoi(setting("pages", "3").c_str());
        if (a[0].i4 < 1 || a[1].i4 < a[0].i4 || a[1].i4 > pages) return fail("The page range is not valid.");
        std::string mode = setting("ps", "valid");
        if (const std::string tamperOn = setting("tamperon");
            !tamperOn.empty() && docPath.find(tamperOn) != std::string::npos)
            mode = "tamper";
        if (mode != "none" &&
            !writePrintFile(toUtf8(a[2].str), postScript(a[0].i4, a[1].i4, mode),
                            std::atoi(setting("slow", "0").c_str())))
            return fail("cannot write the print file");
    } else if (name == "CloseDoc") {
        docOpen = false;
    } else if (name == "QuitServer") {
        // answered by the caller, which then leaves
    }
    return r;
}

std::string callName(const Request &q, Obj obj)
{
    using K = Kind;
    if (obj == Obj::Application) {
        if (q.dispatchId == dispid::OpenDoc && q.kind == K::Method) return "OpenDoc";
        if (q.dispatchId == dispid::ActiveDoc && q.kind == K::Get) return "ActiveDoc";
        if (q.dispatchId == dispid::QuitServer && q.kind == K::Method) return "QuitServer";
    } else if (obj == Obj::Document) {
        if (q.dispatchId == dispid::DocPrinter && q.kind == K::Get) return "GetPrinter";
        if (q.dispatchId == dispid::DocPrinter && q.kind == K::Put) return "PutPrinter";
        if (q.dispatchId == dispid::DocTagged && q.kind == K::Put) return "PutTagged";
        if (q.dispatchId == dispid::DocPages && q.kind == K::Get) return "DocPages";
        if (q.dispatchId == dispid::PrintRange && q.kind == K::Method) return "PrintRange";
        if (q.dispatchId == dispid::CloseDoc && q.kind == K::Method) return "CloseDoc";
    } else if (q.dispatchId == dispid::PageCount && q.kind == K::Get) {
        return "PageCount";
    }
    return {};
}

} // namespace

int main()
{
    if (const char *p = std::getenv("TESSAL_TEST_SERVER_SCRIPT")) {
        std::ifstream in(p);
        for (std::string line; std::getline(in, line);)
            if (auto eq = line.find('='); eq != std::string::npos)
                script.emplace(line.substr(0, eq), line.substr(eq + 1));
    }
    if (const char *p = std::getenv("TESSAL_TEST_SERVER_LOG")) logPath = p;
    record("pid " + std::to_string(::getpid()));

    const std::string start = setting("start");
    if (start == "exit") return 2;
    if (start == "nohello") linger();
    if (!writeFrame(1, start == "badhello" ? std::string("HELLO") : encodeHello())) return 1;
    // The client logs what a server says on its error output.
    std::fprintf(stderr, "scripted server %d ready\n", static_cast<int>(::getpid()));
    std::fflush(stderr);

    std::string payload;
    while (readFrame(0, payload)) {
        auto q = decodeRequest(payload);
        if (!q) return 3;
        Response r;
        if (q->op == Op::Release) {
            record("Release(" + std::to_string(q->objectId) + ")");
            objects.erase(q->objectId);
        } else if (auto it = objects.find(q->objectId); it == objects.end()) {
            r = fail("unknown object", E_Fail);
        } else if (std::string name = callName(*q, it->second); name.empty()) {
            r = fail("unknown member", E_MemberNotFound);
        } else {
            std::string line = name + "(";
            for (std::size_t i = 0; i < q->args.size(); ++i)
                line += (i ? "," : "") + show(q->args[i]);
            record(line + ")");
            ++callCounts[name];
            if (scripted("crash", name)) ::raise(SIGKILL);
            if (name == "OpenDoc" && !q->args.empty() && q->args[0].type == Type::BStr) {
                const std::string document = toUtf8(q->args[0].str);
                const std::string crashOn = setting("crashon"), hangOn = setting("hangon");
                if (!crashOn.empty() && document.find(crashOn) != std::string::npos) ::raise(SIGKILL);
                if (!hangOn.empty() && document.find(hangOn) != std::string::npos) linger();
            }
            if (scripted("exit", name)) return 4;
            if (scripted("hang", name)) linger();
            r = scripted("fail", name) ? fail("scripted failure of " + name) : answer(*q, name);
            if (name == "QuitServer" || (r.ok && scripted("leave", name))) {
                r.requestId = q->requestId;
                writeFrame(1, encodeResponse(r));
                if (writer.joinable()) writer.join();
                if (name == "QuitServer" && setting("linger") == "1") linger();
                return 0;
            }
        }
        r.requestId = q->requestId;
        if (!writeFrame(1, encodeResponse(r))) break;
    }
    if (writer.joinable()) writer.join();
    if (setting("linger") == "1") linger();
    return 0;
}
