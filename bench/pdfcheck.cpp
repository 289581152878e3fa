// tessal-bench-pdfcheck FILE.pdf...: the accessibility check of
// pdf/AccessibilityCheck.h on each PDF, one line per PDF ("ok" or the
// rules it breaks), then each finding. With --quiet only the lines per PDF.
// Exit status: 0 when every PDF passes, 1 when one does not, 2 when one
// cannot be read.

#include "pdf/AccessibilityCheck.h"

#include <qpdf/QPDF.hh>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

int main(int argc, char **argv)
{
    bool quiet = false;
    int status = 0, files = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quiet") == 0) {
            quiet = true;
            continue;
        }
        ++files;
        pdf::AccessibilityReport report;
        try {
            QPDF doc;
            doc.setSuppressWarnings(true);
            doc.processFile(argv[i]);
            report = pdf::checkAccessible(doc);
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
        std::fprintf(stderr, "usage: tessal-bench-pdfcheck [--quiet] FILE.pdf...\n");
        return 2;
    }
    return status;
}
