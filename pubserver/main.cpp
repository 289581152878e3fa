// tessal-pubserver: answers automation calls on standard input and output
// (docs/automation.md). "--dump FILE" lists what the reader makes of a
// document, "--drawing FILE" what its drawing streams hold, for diagnosis.

#include "pubserver/DocumentLoader.h"
#include "pubserver/DocumentProperties.h"
#include "pubserver/Server.h"
#include "pubserver/officeart/Drawing.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--dump") == 0) {
        pubserver::Recording rec;
        pubserver::LoadStatus status = pubserver::loadDocumentFile(argv[2], rec);
        if (status != pubserver::LoadStatus::Ok) {
            std::fprintf(stderr, "%s: %s\n", argv[2], pubserver::statusReason(status));
            return 1;
        }
        const pubserver::DocumentProperties props =
            pubserver::withTextLanguage(pubserver::readDocumentProperties(argv[2]), rec);
        const std::pair<const char *, const std::string *> fields[] = {
            {"title", &props.title},     {"author", &props.author},     {"subject", &props.subject},
            {"keywords", &props.keywords}, {"created", &props.created}, {"modified", &props.modified},
            {"language", &props.language},
        };
        for (const auto &[name, value] : fields)
            if (!value->empty())
                std::cout << "property " << name << ": " << *value << "\n";
        std::cout << pubserver::dumpRecording(rec);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--drawing") == 0) {
        librevenge::RVNGFileStream input(argv[2]);
        std::cout << pubserver::officeart::describe(pubserver::officeart::loadDrawing(input));
        return 0;
    }
    if (argc > 1) {
        std::fprintf(stderr, "usage: %s (speaks the automation protocol on stdin/stdout)\n"
                             "       %s --dump FILE.pub\n"
                             "       %s --drawing FILE.pub\n", argv[0], argv[0], argv[0]);
        return 2;
    }
    // A client that went away shows as a failed write, not a signal.
    std::signal(SIGPIPE, SIG_IGN);
    return pubserver::serve(STDIN_FILENO, STDOUT_FILENO);
}
