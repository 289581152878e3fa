#include "engine/Conversion.h"

#include "options/ConversionOptions.h"

#include <QDir>
#include <QFile>

#include <cstring>
#include <filesystem>
#include <system_error>

QString MakeOutputPath(const QString &source, const QString &folder, const QString &extension)
{
    const QChar separator = QDir::separator();
    const int cut = source.lastIndexOf(separator) + 1;
    QString name = source.mid(cut);
    // The extension is the last dot part of the file name.
    if (const int dot = name.lastIndexOf(QLatin1Char('.')); dot >= 0) name.truncate(dot);
    if (!folder.isEmpty()) {
        QString out = folder;
        if (!out.endsWith(separator)) out += separator;
        return out + name + extension;
    }
    return source.left(cut) + name + extension;
}

QString DefaultOutputPath(const QString &source, const ConversionOptions &options)
{
    return MakeOutputPath(source, options.nFolder == 1 ? options.strFolder : QString(), QStringLiteral(".pdf"));
}

namespace {

// The first bytes of a Publisher document: every version from Publisher 2
// on is an OLE compound file ([MS-CFB] 2.2); Publisher 1 wrote its own.
bool HoldsPublisherDocument(const QString &path)
{
    std::error_code ec;
    // A pipe or device is never read here: opening one could wait forever.
    if (!std::filesystem::is_regular_file(std::filesystem::path(QFile::encodeName(path).toStdString()), ec))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(8);
    static const char kCompoundFile[8] = {'\xd0', '\xcf', '\x11', '\xe0', '\xa1', '\xb1', '\x1a', '\xe1'};
    return (head.size() == 8 && std::memcmp(head.constData(), kCompoundFile, 8) == 0)
           || (head.size() >= 2 && uchar(head[0]) == 0xe7 && uchar(head[1]) == 0xac);
}

} // namespace

QString ProtectedOutput(const QString &output, const QString &source)
{
    const std::filesystem::path out(QFile::encodeName(output).toStdString());
    const std::filesystem::path in(QFile::encodeName(source).toStdString());
    std::error_code ec;
    if (!source.isEmpty() && std::filesystem::equivalent(out, in, ec) && !ec)
        return QStringLiteral("%1 is the document being converted; it is never replaced by its PDF.").arg(output);
    if (HoldsPublisherDocument(output))
        return QStringLiteral("%1 is a Publisher document; it is never replaced by a PDF.").arg(output);
    return {};
}
