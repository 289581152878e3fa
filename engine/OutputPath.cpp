#include "engine/Conversion.h"

#include "options/ConversionOptions.h"

#include <QDir>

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

QString DefaultOutputPath(const QString &source)
{
    const ConversionOptions &options = Options();
    return MakeOutputPath(source, options.nFolder == 1 ? options.strFolder : QString(), QStringLiteral(".pdf"));
}
