#include "ui/main/StringTable.h"

#include "ui/main/CommandIds.h"

#include <QCoreApplication>

namespace {
struct Entry {
    int id;
    const char *text;
};

constexpr Entry table[] = {
    {textid::About, QT_TRANSLATE_NOOP("StringTable", "&About Tessaline...")},
    {textid::Notice, QT_TRANSLATE_NOOP("StringTable", "Add Publisher documents, then press Convert to make PDF files.")},
    {textid::Files, QT_TRANSLATE_NOOP("StringTable", "Files: 0")},
    {textid::Converted, QT_TRANSLATE_NOOP("StringTable", "0 converted, 0 failed, 0 skipped")},
    {cmd::AddFiles, QT_TRANSLATE_NOOP("StringTable", "Add documents to the conversion list")},
    {cmd::AddFolder, QT_TRANSLATE_NOOP("StringTable", "Add every document of a folder to the conversion list")},
    {cmd::Convert, QT_TRANSLATE_NOOP("StringTable", "Convert the files now")},
    {cmd::Options, QT_TRANSLATE_NOOP("StringTable", "Settings for converting")},
    {cmd::Log, QT_TRANSLATE_NOOP("StringTable", "Open the log folder")},
    {cmd::Help, QT_TRANSLATE_NOOP("StringTable", "Get help")},
    {cmd::About, QT_TRANSLATE_NOOP("StringTable", "About this program")},
    {cmd::Exit, QT_TRANSLATE_NOOP("StringTable", "Exit the program")},
};
} // namespace

QString StringTableText(int id)
{
    for (const Entry &entry : table) {
        if (entry.id == id)
            return QCoreApplication::translate("StringTable", entry.text);
    }
    return QString();
}
