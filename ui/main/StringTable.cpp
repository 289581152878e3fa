#include "ui/main/StringTable.h"

#include "ui/main/CommandIds.h"

#include <QCoreApplication>

namespace {
struct Entry {
    int id;
    const char *text;
};

// Trailing spaces of the pane texts reserve the room the counts need later.
constexpr Entry table[] = {
    {textid::About, QT_TRANSLATE_NOOP("StringTable", "&About Tessaline...")},
    {textid::Notice, QT_TRANSLATE_NOOP("StringTable", "Add Publisher documents, then press Convert to make PDF files.")},
    {textid::Files, QT_TRANSLATE_NOOP("StringTable", "Files:           ")},
    {textid::Converted, QT_TRANSLATE_NOOP("StringTable", "0 files converted successfully.             ")},
    {cmd::AddFiles, QT_TRANSLATE_NOOP("StringTable", "Add files to the convert list")},
    {cmd::AddFolder, QT_TRANSLATE_NOOP("StringTable", "Add the whole files in the folder to the convert list")},
    {cmd::Convert, QT_TRANSLATE_NOOP("StringTable", "Convert the files now")},
    {cmd::Options, QT_TRANSLATE_NOOP("StringTable", "Settings for converting")},
    {cmd::Log, QT_TRANSLATE_NOOP("StringTable", "Open the log folder")},
    {cmd::Help, QT_TRANSLATE_NOOP("StringTable", "Get help")},
    {cmd::About, QT_TRANSLATE_NOOP("StringTable", "Who make this program")},
    {cmd::Exit, QT_TRANSLATE_NOOP("StringTable", "Exits application")},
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
