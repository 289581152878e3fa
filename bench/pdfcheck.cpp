// tessal-bench-pdfcheck [--quiet] [--pdfa 2b|2a] FILE.pdf...: the
// accessibility check of pdf/AccessibilityCheck.h on each PDF, or with
// --pdfa the PDF/A-2 check of pdf/ArchivalCheck.h at that conformance; one
// line per PDF ("ok" or the rules it breaks), then each finding. With
// --quiet only the lines per PDF.
// Exit status: 0 when every PDF passes, 1 when one does not, 2 when one
// cannot be read.

#include "pdf/AccessibilityCheck.h"
#include "pdf/ArchivalCheck.h"

#include <qpdf/QPDF.hh>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

int main(int argc, char **argv)
{
    bool quiet = false;
    int archival = 0; // 0 accessibility, 1 PDF/A-2b, 2 PDF/A-2a
    int status = 0, files = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quiet") == 0) {
            quiet = true;
            continue;
        }
        if (std::strcmp(argv[i], "--pdfa") == 0 && i + 1 < argc) {
            const std::string level = argv[++i];
            archival = level == "2b" ? 1 : level == "2a" ? 2 : -1;
            if (archival < 0) {
                std::fprintf(stderr, "--pdfa takes 2b or 2a\n");
                return 2;
            }
            continue;
        }
        ++files;
        pdf::AccessibilityReport report;
        try {
            QPDF doc;
            doc.setSuppressWarnings(true);
            doc.processFile(argv[i]);
            report = archival == 0 ? pdf::checkAccessible(doc)
                                   : pdf::checkArchival(doc, archival == 2 ? pdf::PdfALevel::A : pdf::PdfALevel::B);
        } catch (const std::exception &e) {
            std::printf("%s: cannot be read: %s\n", argv[i], e.what());
            status = 2;
            continue;
        }
        if (report.passed()) {
            std::printf("%s: ok\n", argv[i]);
            continue;
        }
        std::map<std::string, int> rules;
        for (const pdf::Finding &f : report.findings)
            ++rules[f.rule];
        std::string broken;
        for (const auto &[rule, count] : rules)
            broken += " " + rule + "(" + std::to_string(count) + ")";
        std::printf("%s: fails%s\n", argv[i], broken.c_str());
        if (!quiet)
            for (const pdf::Finding &f : report.findings)
                std::printf("  %s: %s\n", f.rule.c_str(), f.detail.c_str());
        if (status == 0)
            status = 1;
    }
    if (files == 0) {
        std::fprintf(stderr, "usage: tessal-bench-pdfcheck [--quiet] [--pdfa 2b|2a] FILE.pdf...\n");
        return 2;
    }
    return status;
}
