#pragma once

#include <QString>

#include <cstdint>
#include <list>
#include <memory>

// Conversion status of a listed document.
enum ListStatus : int32_t {
    STATUS_READY = 0,
    STATUS_CONVERTING = 1,
    STATUS_COMPLETED = 2,
    STATUS_FAILED = 3,
};

struct ListParams;
// The conversion list: appended at the tail, never reordered; a node keeps its
// position for the entry's whole life, so rows can refer to it.
using FileList = std::list<std::unique_ptr<ListParams>>;

// One listed document.
struct ListParams {
    QString strName;  // file name with extension
    QString strPath;  // full path as it was added
    QString strSize;  // SizeText when added; empty when the size could not be read
    int32_t nStatus = STATUS_READY;
    FileList::iterator posNode; // the entry's own node in the list
};
