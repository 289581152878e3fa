#include "platform/Paths.h"

#include "base/EscapeControls.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <dirent.h>

namespace platform {

bool NameSurvivesAsText(const QByteArray &raw)
{
    return QFile::encodeName(QFile::decodeName(raw)) == raw;
}

QString EscapedBytes(const QByteArray &raw)
{
    return QString::fromStdString(EscapeControls(std::string_view(raw.constData(), std::size_t(raw.size()))));
}

void ListFolder(const QString &folder, QStringList &paths, QStringList &undecodable)
{
    // Read as bytes: Qt's own listing hands out names already turned into
    // text, where one that is not UTF-8 has become another name.
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return;
    QStringList found;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        if (NameSurvivesAsText(name))
            found << QDir(folder).filePath(QFile::decodeName(name));
        else
            undecodable << EscapedBytes(name);
    }
    ::closedir(dir);
    found.sort();
    undecodable.sort();
    paths << found;
}

} // namespace platform
