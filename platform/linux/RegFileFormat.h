#pragma once

#include "platform/Registry.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The text form of one registry root as regedit writes it: a header line,
// then "[ROOT\key]" sections with one value a line. Other tools and people
// edit these files too, so everything that is read is kept, including what
// this program does not understand, and written back unchanged.
namespace platform::regfile {

struct Value {
    QString name;                  // empty for the default value "@"
    QString data;                  // the text after '=', as stored (continuations joined)
    std::optional<RegValue> value; // nullopt when the data is not a form we read
};

struct Key {
    QString path;        // as written between the brackets, root name included
    std::vector<Value> values;
    QStringList kept;    // comments and unreadable lines, written back after the values
};

struct Document {
    QStringList leading; // comments and stray lines before the first key
    std::vector<Key> keys;
};

// Reads the file's bytes (UTF-8, or UTF-16 with its byte-order mark). Never
// fails: lines that are not understood are kept in the document.
Document parse(const QByteArray &bytes);

// The file's bytes: UTF-8, regedit's header, a blank line between keys.
QByteArray serialize(const Document &doc);

// The data text for a value ("..." / dword:... / hex:...).
QString formatData(const RegValue &value);
// The value that a data text stands for, or nullopt.
std::optional<RegValue> parseData(const QString &data);

// The full path as written in a section header: "HKEY_CURRENT_USER\Software\...".
QString fullPath(RegRoot root, const QString &key);
QString rootName(RegRoot root);

} // namespace platform::regfile
