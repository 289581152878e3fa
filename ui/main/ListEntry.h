#pragma once

#include <QString>

#include <list>
#include <memory>

// Conversion status of a listed document. Skipped: the user kept an existing
// PDF, so the document was not converted; the next Convert takes it again.
enum class EntryStatus { Ready, Converting, Completed, Failed, Skipped };

struct ListEntry;
// The conversion list: appended at the tail, never reordered; a node keeps its
// position for the entry's whole life, so rows can refer to it.
using FileList = std::list<std::unique_ptr<ListEntry>>;

// One listed document.
struct ListEntry {
    QString name;     // file name with extension
    QString path;     // full path (a relative name is made full when added)
    QString sizeText; // SizeText when added; empty when the size could not be read
    EntryStatus status = EntryStatus::Ready;
    QString failure;  // why the last conversion failed or was skipped; empty otherwise
    FileList::iterator node; // the entry's own node in the list
};
