// Prints the Ghostscript argument vector tessal would use to turn a print
// file into a PDF with the current options, one argument per line, so that
// bench/speed can time Ghostscript alone with the same switches.
//
// usage: tessal-bench-gsargs INPUT.ps OUTPUT.pdf
#include "ghostscript/GhostscriptInstance.h"
#include "ghostscript/PdfWrite.h"
#include "options/OptionsStore.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fputs("usage: tessal-bench-gsargs INPUT.ps OUTPUT.pdf\n", stderr);
        return 2;
    }
    LoadOptions();
    GhostscriptInstance binding{GhostscriptInstance::ArgumentsOnly{}};
    // The real run names the interpreter's resource folder it located.
    const std::optional<GhostscriptLocation> found = LocateGhostscript();
    if (!found) {
        std::fputs("Ghostscript was not found\n", stderr);
        return 1;
    }
    binding.Library().location = *found;
    if (Result<void> built = BuildPdfWriteArguments(QString::fromLocal8Bit(argv[1]), binding,
                                                    QString::fromLocal8Bit(argv[2]));
        !built) {
        std::fprintf(stderr, "the options allow no run: %s\n", built.error().logText.toLocal8Bit().constData());
        return 1;
    }
    // Entry 0 stands for the program name.
    for (const std::string &argument : binding.Arguments())
        std::printf("%s\n", argument.c_str());
    return 0;
}
