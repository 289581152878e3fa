#include "app/CommandLine.h"

#include <QCoreApplication>

#include <limits>

namespace {

// The context of the command line's texts in the catalogs.
struct CommandLineText {
    Q_DECLARE_TR_FUNCTIONS(CommandLine)
};

void consume(QStringList &argv, int index, int count)
{
    for (int i = 0; i < count && index < argv.size(); ++i)
        argv.removeAt(index);
}

// Reads an optional sign and digits as a 32-bit number. A value that does not
// fit is unusable rather than wrapped. An empty text or a lone sign reads as 0.
bool readInt(const QString &text, int *out)
{
    qint64 value = 0;
    int i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    for (; i < text.size(); ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return false;
    *out = static_cast<int>(value);
    return true;
}

} // namespace

const std::vector<ArgOption> &ArgOptions()
{
    CommandLineArgs &a = commandLineArgs();
    static const std::vector<ArgOption> table = {
        {"-f", ArgKind::Integer, nullptr, &a.firstPage, nullptr, nullptr,
         QT_TRANSLATE_NOOP("CommandLine", "-f needs the number of the first page to convert.")},
        {"-l", ArgKind::Integer, nullptr, &a.lastPage, nullptr, nullptr,
         QT_TRANSLATE_NOOP("CommandLine", "-l needs the number of the last page to convert.")},
        {"-i", ArgKind::Text, nullptr, nullptr, nullptr, &a.sourcePath,
         QT_TRANSLATE_NOOP("CommandLine", "-i needs the name of the PUB file to convert.")},
        {"-o", ArgKind::Text, nullptr, nullptr, nullptr, &a.destPath,
         QT_TRANSLATE_NOOP("CommandLine", "-o needs the name of the PDF file to write.")},
        {"-r", ArgKind::Flag, &a.overwrite},
        {"-h", ArgKind::Flag, &a.showUsage},
        {"-?", ArgKind::Flag, &a.showUsage},
        {"-d", ArgKind::Text, nullptr, nullptr, nullptr, &a.outputFolder,
         QT_TRANSLATE_NOOP("CommandLine", "-d needs the folder that takes the PDF files.")},
        {"-j", ArgKind::Integer, nullptr, &a.jobs, nullptr, nullptr,
         QT_TRANSLATE_NOOP("CommandLine", "-j needs how many documents to convert at a time.")},
        {"--help", ArgKind::Flag, &a.showHelp},
        {"--version", ArgKind::Flag, &a.showVersion},
        {"--no-tags", ArgKind::Flag, &a.noTags},
        {"--pdfa", ArgKind::Text, nullptr, nullptr, nullptr, &a.pdfa,
         QT_TRANSLATE_NOOP("CommandLine", "--pdfa needs the conformance level: 2b or 2a.")},
    };
    return table;
}

const ArgOption *FindArgOption(const QString &text)
{
    for (const ArgOption &row : ArgOptions()) {
        if (text == QLatin1String(row.name))
            return &row;
    }
    return nullptr;
}

bool IsIntText(const QString &text)
{
    int i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
        ++i;
    return i == text.size();
}

bool IsRealText(const QString &text)
{
    int i = 0;
    const int n = text.size();
    auto isDigit = [&](int k) { return k < n && text[k] >= u'0' && text[k] <= u'9'; };
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    int digits = 0;
    while (isDigit(i)) { ++i; ++digits; }
    if (i < n && text[i] == u'.') {
        ++i;
        while (isDigit(i)) { ++i; ++digits; }
    }
    if (digits > 0 && i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'-' || text[i] == u'+'))
            ++i;
        if (!isDigit(i))
            return false;
        while (isDigit(i))
            ++i;
    }
    return i == n;
}

bool ApplyArgOption(QStringList &argv, const ArgOption &row, int index, QString *problem)
{
    const bool hasValue = index + 1 < argv.size();
    QString why;
    switch (row.kind) {
    case ArgKind::Flag:
        *row.flag = true;
        consume(argv, index, 1);
        return true;
    case ArgKind::Integer: {
        int value = 0;
        if (hasValue && IsIntText(argv[index + 1]) && readInt(argv[index + 1], &value)) {
            *row.integer = value;
            consume(argv, index, 2);
            return true;
        }
        if (hasValue && IsIntText(argv[index + 1]))
            why = CommandLineText::tr("%1 %2: the number is too large.").arg(QLatin1String(row.name), argv[index + 1]);
        else if (hasValue)
            why = CommandLineText::tr("%1 %2: \"%2\" is not a whole number.").arg(QLatin1String(row.name), argv[index + 1]);
        break;
    }
    case ArgKind::Real:
        if (hasValue && IsRealText(argv[index + 1])) {
            *row.real = argv[index + 1].toDouble();
            consume(argv, index, 2);
            return true;
        }
        if (hasValue)
            why = CommandLineText::tr("%1 %2: \"%2\" is not a number.").arg(QLatin1String(row.name), argv[index + 1]);
        break;
    case ArgKind::Text:
        if (hasValue) {
            // Kept whole: a path cut short names another file.
            *row.text = argv[index + 1];
            consume(argv, index, 2);
            return true;
        }
        break;
    }
    if (why.isEmpty())
        why = row.needs ? QCoreApplication::translate("CommandLine", row.needs)
                        : CommandLineText::tr("%1 needs a value.").arg(QLatin1String(row.name));
    if (problem)
        *problem = why;
    // The rejected value stays and is later skipped as a bare argument.
    consume(argv, index, 1);
    return false;
}

bool ParseArguments(QStringList &argv, QStringList *problems)
{
    bool result = true;
    int index = 1;
    while (index < argv.size()) {
        if (argv[index] == QLatin1String("--")) {
            consume(argv, index, 1);
            commandLineArgs().namesFrom = index;
            break;
        }
        if (const ArgOption *row = FindArgOption(argv[index])) {
            // The consumed arguments are gone: the next one stands at `index`.
            QString problem;
            if (!ApplyArgOption(argv, *row, index, &problem)) {
                result = false;
                if (problems)
                    problems->append(problem);
            }
        } else {
            ++index;
        }
    }
    return result;
}

std::optional<QStringList> WindowStartFiles(const QStringList &arguments)
{
    QStringList files;
    bool optionsEnded = false;
    for (const QString &argument : arguments) {
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // Any option, known or not, makes a command line; so does a PDF
        // named after its document ("tessal a.pub a.pdf").
        if (!optionsEnded && argument.startsWith(QLatin1Char('-')))
            return std::nullopt;
        if (argument.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            return std::nullopt;
        files.append(argument);
    }
    return files;
}

QString UsageText()
{
    // The one-document lines first, as they have always been; the options
    // for many documents follow them. A translation keeps the colons lined up.
    return CommandLineText::tr(
        "Usage: tessal [Option] <PUB File> [<PDF File>]\r\n"
        "-f <page number> : First page to be converted\r\n"
        "-l <page number> : Last page to be converted\r\n"
        "-r               : Overwrite an existing destination file without prompting to confirm\r\n"
        "-h or -?         : Print usage information\r\n"
        "-i <input PUB file name>   : PUB file will be converted\r\n"
        "-o <output PDF file name>  : PDF file will be generated\r\n"
        "\r\n"
        "For example      : \r\n"
        "\ttessal -i /home/me/a.pub\r\n"
        "\ttessal -i /home/me/a.pub -o /home/me/a.pdf\r\n"
        "\ttessal -f 5 -l 8 -i /home/me/a.pub -o /home/me/a.pdf\r\n"
        "\ttessal -f 1 -l 1 -r -i /home/me/a.pub -o /home/me/a.pdf\r\n"
        "\r\n"
        "-d <folder>      : Convert every PUB file named, and every one in a named\r\n"
        "                   folder, into this folder\r\n"
        "-j <number>      : Documents converted at a time (default: one per core)\r\n"
        "--help           : Print usage information on standard output\r\n"
        "--version        : Print the version\r\n"
        "--no-tags        : Write the PDF without tags for accessibility\r\n"
        "--pdfa <2b|2a>   : Write an archival PDF/A-2b or PDF/A-2a file\r\n"
        "\r\n"
        "For example      : \r\n"
        "\ttessal -d /home/me/pdf /home/me/a.pub /home/me/b.pub\r\n"
        "\ttessal -j 4 -r -d /home/me/pdf /home/me/documents\r\n");
}

QString VersionText()
{
    return QStringLiteral("tessal " TESSALINE_VERSION "\n");
}

CommandLinePlan PlanCommandLine(QStringList argv)
{
    commandLineArgs() = CommandLineArgs{};
    CommandLinePlan plan;
    QStringList problems;
    const bool parsed = ParseArguments(argv, &problems);
    const CommandLineArgs &a = commandLineArgs();
    if (a.showHelp) {
        plan.run = CommandLinePlan::Run::Help;
        return plan;
    }
    if (a.showVersion) {
        plan.run = CommandLinePlan::Run::Version;
        return plan;
    }
    const auto bad = [&](const QString &problem) {
        plan.run = CommandLinePlan::Run::Usage;
        plan.problem = problem;
        return plan;
    };
    if (!parsed || a.showUsage)
        return bad(problems.join(QLatin1Char('\n')));

    // What no option took: names, or options we do not know, which are
    // named but stop nothing.
    QStringList names;
    for (int i = 1; i < argv.size(); ++i) {
        const QString &arg = argv[i];
        const bool afterDashDash = a.namesFrom >= 0 && i >= a.namesFrom;
        if (!afterDashDash && arg.size() > 1 && arg.startsWith(QLatin1Char('-')))
            plan.warnings << CommandLineText::tr("unknown option %1 is ignored").arg(arg);
        else
            names << arg;
    }

    if (a.jobs != CommandLineArgs::kDefaultJobs && a.jobs < 1)
        return bad(CommandLineText::tr("-j needs a number of at least 1."));
    plan.firstPage = a.firstPage;
    plan.lastPage = a.lastPage;
    // "-l 3" means the pages up to 3: without a first page the engine would
    // print the whole document.
    if (plan.firstPage < 1 && plan.lastPage != CommandLineArgs{}.lastPage)
        plan.firstPage = 1;
    if (plan.firstPage >= 1 && plan.lastPage < plan.firstPage) {
        plan.run = CommandLinePlan::Run::Refused;
        plan.problem = CommandLineText::tr("The first page (%1) comes after the last page (%2): nothing to convert.")
                           .arg(plan.firstPage)
                           .arg(plan.lastPage);
        return plan;
    }
    plan.overwrite = a.overwrite;
    plan.noTags = a.noTags;
    if (!a.pdfa.isNull()) {
        if (a.pdfa.compare(QLatin1String("2b"), Qt::CaseInsensitive) == 0)
            plan.pdfa = 1;
        else if (a.pdfa.compare(QLatin1String("2a"), Qt::CaseInsensitive) == 0)
            plan.pdfa = 2;
        else
            return bad(CommandLineText::tr("--pdfa %1: the conformance level is 2b or 2a.").arg(a.pdfa));
    }
    if (!a.outputFolder.isEmpty()) {
        if (!a.destPath.isEmpty())
            return bad(CommandLineText::tr("-o names one PDF; with -d every PDF is named after its document."));
        plan.folder = a.outputFolder;
        plan.jobs = a.jobs == CommandLineArgs::kDefaultJobs ? 0 : a.jobs;
        if (!a.sourcePath.isEmpty())
            plan.documents << a.sourcePath;
        plan.documents << names;
        plan.run = plan.documents.isEmpty() ? CommandLinePlan::Run::Nothing : CommandLinePlan::Run::ManyDocuments;
        return plan;
    }
    if (!a.sourcePath.isEmpty()) {
        for (const QString &name : names)
            plan.warnings << CommandLineText::tr("%1 is ignored: -i names the document").arg(name);
        plan.run = CommandLinePlan::Run::OneDocument;
        plan.documents << a.sourcePath;
        plan.output = a.destPath;
        return plan;
    }
    if (names.size() > 2)
        return bad(CommandLineText::tr("Three or more documents need a folder for their PDFs: "
                         "tessal -d <folder> <PUB File>..."));
    if (names.size() == 2 && !a.destPath.isEmpty())
        return bad(CommandLineText::tr("The PDF is named twice: by -o and after the document."));
    if (names.isEmpty()) {
        plan.run = CommandLinePlan::Run::Nothing;
        return plan;
    }
    plan.run = CommandLinePlan::Run::OneDocument;
    plan.documents << names[0];
    plan.output = names.size() == 2 ? names[1] : a.destPath;
    return plan;
}
