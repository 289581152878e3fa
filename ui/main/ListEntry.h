#pragma once

#include <QString>

#include <list>
#include <memory>

// Conversion status of a listed document.
enum class EntryStatus { Ready, Converting, Completed, Failed };

struct ListEntry;
// The conversion list: appended at the tail, never reordered; a node keeps its
// position for the entry's whole life, so rows can refer to it.
using FileList = std::list<std::unique_ptr<ListEntry>>;

// One listed document.
struct ListEntry {
    QString name;     // file name with extension
    QString path;     // full path as it was added
    QString sizeText; // SizeText when added; empty when the size could not be read
    EntryStatus status = EntryStatus::Ready;
    FileList::iterator node; // the entry's own node in the list
};
