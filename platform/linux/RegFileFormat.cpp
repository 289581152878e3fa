#include "platform/linux/RegFileFormat.h"

#include <QStringDecoder>

namespace platform::regfile {

namespace {

const QString kHeader = QStringLiteral("Windows Registry Editor Version 5.00");
// regedit wraps hex data so that no line is longer than this.
constexpr qsizetype kLineWidth = 80;

QString decode(const QByteArray &bytes)
{
    if (bytes.startsWith("\xff\xfe")) {
        QStringDecoder utf16(QStringDecoder::Utf16LE);
        return utf16(bytes.mid(2));
    }
    if (bytes.startsWith("\xef\xbb\xbf"))
        return QString::fromUtf8(bytes.mid(3));
    return QString::fromUtf8(bytes);
}

// Reads a quoted text starting at `pos` (on the opening quote); leaves
// `pos` after the closing quote. nullopt when the quote is never closed.
std::optional<QString> readQuoted(const QString &line, qsizetype &pos)
{
    QString out;
    for (qsizetype i = pos + 1; i < line.size(); ++i) {
        QChar c = line[i];
        if (c == QLatin1Char('\\') && i + 1 < line.size()
            && (line[i + 1] == QLatin1Char('\\') || line[i + 1] == QLatin1Char('"'))) {
            out += line[++i];
        } else if (c == QLatin1Char('"')) {
            pos = i + 1;
            return out;
        } else {
            out += c;
        }
    }
    return std::nullopt;
}

QString quote(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('"');
}

std::optional<QByteArray> parseHexBytes(const QString &text)
{
    QByteArray out;
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        bool ok = false;
        uint byte = part.trimmed().toUInt(&ok, 16);
        if (!ok || byte > 0xff)
            return std::nullopt;
        out.append(char(byte));
    }
    return out;
}

QString utf16Text(const QByteArray &bytes)
{
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
    qsizetype zero = text.indexOf(QChar(0));
    return zero < 0 ? text : text.left(zero);
}

// A value line: "name"=data or @=data. False when the line is not one.
bool splitValueLine(const QString &line, QString &name, QString &data)
{
    qsizetype pos = 0;
    if (line.startsWith(QLatin1Char('@'))) {
        name.clear();
        pos = 1;
    } else if (line.startsWith(QLatin1Char('"'))) {
        auto quoted = readQuoted(line, pos);
        if (!quoted)
            return false;
        name = *quoted;
    } else {
        return false;
    }
    while (pos < line.size() && line[pos].isSpace())
        ++pos;
    if (pos >= line.size() || line[pos] != QLatin1Char('='))
        return false;
    data = line.mid(pos + 1).trimmed();
    return true;
}

bool isHexData(const QString &data)
{
    return data.startsWith(QLatin1String("hex"), Qt::CaseInsensitive);
}

// Breaks a long hex value line after a comma, continuing with a backslash
// and two spaces of indent on the next line, as regedit does.
QString wrapHex(const QString &line)
{
    QString out;
    qsizetype lineStart = 0;
    qsizetype pos = 0;
    while (pos < line.size()) {
        qsizetype comma = line.indexOf(QLatin1Char(','), pos);
        qsizetype end = comma < 0 ? line.size() : comma + 1;
        // Room for the next byte and its comma, plus the backslash.
        if (out.size() - lineStart + (end - pos) + 1 > kLineWidth && out.size() > lineStart + 2) {
            out += QStringLiteral("\\\n  ");
            lineStart = out.size() - 2;
        }
        out += line.mid(pos, end - pos);
        pos = end;
    }
    return out;
}

} // namespace

QString rootName(RegRoot root)
{
    switch (root) {
    case RegRoot::CurrentUser: return QStringLiteral("HKEY_CURRENT_USER");
    case RegRoot::LocalMachine: return QStringLiteral("HKEY_LOCAL_MACHINE");
    case RegRoot::ClassesRoot: return QStringLiteral("HKEY_CLASSES_ROOT");
    }
    return {};
}

QString fullPath(RegRoot root, const QString &key)
{
    QString k = key;
    while (k.startsWith(QLatin1Char('\\')))
        k.remove(0, 1);
    while (k.endsWith(QLatin1Char('\\')))
        k.chop(1);
    return k.isEmpty() ? rootName(root) : rootName(root) + QLatin1Char('\\') + k;
}

std::optional<RegValue> parseData(const QString &data)
{
    if (data.startsWith(QLatin1Char('"'))) {
        qsizetype pos = 0;
        auto text = readQuoted(data, pos);
        if (!text || !data.mid(pos).trimmed().isEmpty())
            return std::nullopt;
        return RegValue::fromText(*text);
    }
    if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
        QString digits = data.mid(6).trimmed();
        bool ok = false;
        uint32_t number = digits.toUInt(&ok, 16);
        if (!ok || digits.size() > 8)
            return std::nullopt;
        return RegValue::fromDword(number);
    }
    if (!isHexData(data))
        return std::nullopt;
    qsizetype colon = data.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return std::nullopt;
    QString kind = data.left(colon).toLower();
    int type = 3; // hex: is binary
    if (kind != QLatin1String("hex")) {
        if (!kind.startsWith(QLatin1String("hex(")) || !kind.endsWith(QLatin1Char(')')))
            return std::nullopt;
        bool ok = false;
        type = kind.mid(4, kind.size() - 5).toInt(&ok, 16);
        if (!ok)
            return std::nullopt;
    }
    auto bytes = parseHexBytes(data.mid(colon + 1));
    if (!bytes)
        return std::nullopt;
    switch (type) {
    case 1: // text, and text with variables to expand
    case 2:
        return RegValue::fromText(utf16Text(*bytes));
    case 4: // little-endian 32-bit number
        if (bytes->size() != 4)
            return std::nullopt;
        return RegValue::fromDword(uint32_t(uchar(bytes->at(0))) | uint32_t(uchar(bytes->at(1))) << 8
                                   | uint32_t(uchar(bytes->at(2))) << 16 | uint32_t(uchar(bytes->at(3))) << 24);
    default: // binary, and kinds with no type of their own here: their bytes
        return RegValue::fromBinary(*bytes);
    }
}

QString formatData(const RegValue &value)
{
    QByteArray bytes;
    QString prefix;
    switch (value.type) {
    case RegType::Dword:
        return QStringLiteral("dword:%1").arg(value.dword, 8, 16, QLatin1Char('0'));
    case RegType::Text:
        // A line cannot carry line breaks or zeros; regedit writes such text as hex(1).
        if (!value.text.contains(QLatin1Char('\n')) && !value.text.contains(QLatin1Char('\r'))
            && !value.text.contains(QChar(0)))
            return quote(value.text);
        prefix = QStringLiteral("hex(1):");
        bytes = QByteArray(reinterpret_cast<const char *>(value.text.utf16()), value.text.size() * 2);
        bytes.append(2, '\0');
        break;
    case RegType::Binary:
        prefix = QStringLiteral("hex:");
        bytes = value.binary;
        break;
    }
    QString out = prefix;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        out += QStringLiteral("%1").arg(uchar(bytes[i]), 2, 16, QLatin1Char('0'));
    }
    return out;
}

Document parse(const QByteArray &bytes)
{
    Document doc;
    QStringList lines = decode(bytes).split(QLatin1Char('\n'));
    Key *current = nullptr;
    bool headerSeen = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        if (!headerSeen && current == nullptr && doc.leading.isEmpty()) {
            headerSeen = true;
            if (line == kHeader || line == QLatin1String("REGEDIT4"))
                continue;
        }
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            doc.keys.push_back(Key{line.mid(1, line.size() - 2).trimmed(), {}, {}});
            current = &doc.keys.back();
            continue;
        }
        QStringList &kept = current ? current->kept : doc.leading;
        QString name, data;
        if (line.startsWith(QLatin1Char(';')) || current == nullptr || !splitValueLine(line, name, data)) {
            kept << line;
            continue;
        }
        // Hex data continues on the next lines while a line ends with a backslash.
        if (isHexData(data)) {
            while (data.endsWith(QLatin1Char('\\')) && i + 1 < lines.size()) {
                data.chop(1);
                data += lines[++i].trimmed();
            }
        }
        current->values.push_back(Value{name, data, parseData(data)});
    }
    return doc;
}

QByteArray serialize(const Document &doc)
{
    QString out = kHeader + QStringLiteral("\n\n");
    for (const QString &line : doc.leading)
        out += line + QLatin1Char('\n');
    if (!doc.leading.isEmpty())
        out += QLatin1Char('\n');
    for (const Key &key : doc.keys) {
        out += QLatin1Char('[') + key.path + QStringLiteral("]\n");
        for (const Value &value : key.values) {
            QString line = value.name.isEmpty() ? QStringLiteral("@") : quote(value.name);
            line += QLatin1Char('=') + value.data;
            out += (isHexData(value.data) ? wrapHex(line) : line) + QLatin1Char('\n');
        }
        for (const QString &line : key.kept)
            out += line + QLatin1Char('\n');
        out += QLatin1Char('\n');
    }
    return out.toUtf8();
}

} // namespace platform::regfile
