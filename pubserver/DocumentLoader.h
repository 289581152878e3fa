#pragma once

// Reading a Publisher document with libmspub into a Recording, with the
// failures sorted into what a user can act on.

#include "pubserver/Recording.h"

#include <librevenge-stream/librevenge-stream.h>

#include <string>

namespace pubserver {

/// Outcome of reading a document.
enum class LoadStatus : int {
    Ok = 0,
    NotFound,            ///< no such file, or not a regular file
    Unreadable,          ///< exists, but cannot be read (permissions, I/O)
    Empty,               ///< zero bytes
    NotPublisher,        ///< some other kind of file
    UnsupportedVersion,  ///< Publisher 1.0, which libmspub does not read
    Damaged,             ///< a Publisher document that cannot be read fully
    Crashed,             ///< the reader died or ran out of its time or memory
};

/// Short reason for a status ("not a Publisher document", ...).
const char *statusReason(LoadStatus status);

/// Reads a document from a stream. On Ok the recording holds at least one
/// page: a document without pages gets one blank page of the default size.
LoadStatus loadDocument(librevenge::RVNGInputStream &input, Recording &out);

/// Reads the document at `path`.
LoadStatus loadDocumentFile(const std::string &path, Recording &out);

} // namespace pubserver
