#pragma once

// The objects of the Publisher server and the dispatch of calls to them
// (docs/automation.md): application (id 0), documents and pages collections.

#include "pubserver/DocumentLoader.h"
#include "pubserver/DocumentProperties.h"
#include "pubserver/Sandbox.h"
#include "platform/automation/PublisherIds.h"
#include "platform/automation/Wire.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pubserver {

/// Source of every dispatch error this server raises.
inline constexpr char16_t kErrorSource[] = u"Tessaline Publisher Server";

/// Answers requests; one instance per server process.
class Server {
public:
    /// `limits` bound the reading and drawing of each document.
    explicit Server(Limits limits = Limits::fromEnvironment()) : m_limits(limits) {}

    /// Answers one request. Sets `quit` after QuitServer has been answered.
    wire::Response handle(const wire::Request &request, bool &quit);

private:
    struct Document {
        std::string path;
        std::u16string printer;
        int pageCount = 0;
        bool closed = false;
        /// Prints carry marked content and a structure tree for a tagged PDF.
        bool tagged = false;
        /// Read at the opening, with the pages; every print of the
        /// document carries them.
        DocumentProperties properties;
        /// The child that read the document at its opening and waits to
        /// print it; none once it has printed, or when another document was
        /// opened since.
        std::unique_ptr<KeptChild> reader;
    };
    struct Object {
        enum class Type { Document, Pages } type;
        std::shared_ptr<Document> doc;
    };
    struct Call;

    wire::Response application(Call &c, bool &quit);
    wire::Response document(Call &c, Document &doc);
    wire::Response pages(Call &c, Document &doc);
    wire::Response openDoc(Call &c);
    wire::Response printRange(Call &c, Document &doc);
    uint32_t add(Object::Type type, std::shared_ptr<Document> doc);

    Limits m_limits;
    std::map<uint32_t, Object> m_objects;
    std::shared_ptr<Document> m_active;
    uint32_t m_nextId = 1;
};

/// What the child that reads a document at its opening answers: how the
/// reading went, the page count, then the document's properties.
struct OpenAnswer {
    LoadStatus status = LoadStatus::Crashed;
    int pages = 0;
    DocumentProperties properties;
    /// The child read the pages and then died or ran out of time on the
    /// properties: the document opens without them, and without its child.
    bool propertiesLost = false;
    /// The languages of its text (language, country), for hyphenation.
    std::vector<std::pair<std::string, std::string>> languages;
};

/// Reads the answer from the reading child's outcome.
OpenAnswer decodeOpenAnswer(const ChildOutcome &out);

/// Reads requests from `in` and writes responses to `out` until QuitServer
/// or end of input; writes the hello first. Returns the process exit code.
int serve(int in, int out);

} // namespace pubserver
