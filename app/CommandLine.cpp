#include "app/CommandLine.h"

#include <limits>

namespace {

constexpr int kPathBytes = 1040;

// A text target keeps what fits its buffer: bytes / 2 UTF-16 units minus the terminator.
QString cutToCapacity(const QString &value, int bytes)
{
    int units = bytes / 2 - 1;
    return value.size() > units ? value.left(units) : value;
}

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
        {"-f", ArgKind::Integer, nullptr, &a.firstPage},
        {"-l", ArgKind::Integer, nullptr, &a.lastPage},
        {"-i", ArgKind::Text, nullptr, nullptr, nullptr, &a.sourcePath, kPathBytes},
        {"-o", ArgKind::Text, nullptr, nullptr, nullptr, &a.destPath, kPathBytes},
        {"-r", ArgKind::Flag, &a.overwrite},
        {"-h", ArgKind::Flag, &a.showUsage},
        {"-?", ArgKind::Flag, &a.showUsage},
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

bool ApplyArgOption(QStringList &argv, const ArgOption &row, int index)
{
    const bool hasValue = index + 1 < argv.size();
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
        break;
    }
    case ArgKind::Real:
        if (hasValue && IsRealText(argv[index + 1])) {
            *row.real = argv[index + 1].toDouble();
            consume(argv, index, 2);
            return true;
        }
        break;
    case ArgKind::Text:
        if (hasValue) {
            *row.text = cutToCapacity(argv[index + 1], row.size);
            consume(argv, index, 2);
            return true;
        }
        break;
    }
    // The rejected value stays and is later skipped as a bare argument.
    consume(argv, index, 1);
    return false;
}

bool ParseArguments(QStringList &argv)
{
    bool result = true;
    int index = 1;
    while (index < argv.size()) {
        if (argv[index] == QLatin1String("--")) {
            consume(argv, index, 1);
            break;
        }
        if (const ArgOption *row = FindArgOption(argv[index])) {
            // The consumed arguments are gone: the next one stands at `index`.
            if (!ApplyArgOption(argv, *row, index))
                result = false;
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
        if (!optionsEnded && FindArgOption(argument))
            return std::nullopt;
        files.append(argument);
    }
    return files;
}

QString UsageText()
{
    return QStringLiteral(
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
        "\ttessal -f 1 -l 1 -r -i /home/me/a.pub -o /home/me/a.pdf\r\n");
}
