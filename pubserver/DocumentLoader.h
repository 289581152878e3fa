#pragma once

// Reading a Publisher document with libmspub into a Recording, with the
// failures sorted into what a user can act on.

#include "pubserver/Recording.h"

#include <librevenge-stream/librevenge-stream.h>

#include <string>
#include <vector>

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
    Forbidden,           ///< the reader made a system call its sandbox forbids
};

/// Short reason for a status ("not a Publisher document", ...).
const char *statusReason(LoadStatus status);

/// Reads a document from a stream. On Ok the recording holds at least one
/// page: a document without pages gets one blank page of the default size.
LoadStatus loadDocument(librevenge::RVNGInputStream &input, Recording &out);

/// Reads the document at `path`.
LoadStatus loadDocumentFile(const std::string &path, Recording &out);

/// Opens the document at `path` for reading, without waiting on a pipe or
/// device: Ok and the descriptor (close-on-exec) in `fd`, or why not
/// (NotFound, Unreadable, NotPublisher for anything but a regular file).
/// A confined reader works from the descriptor it was handed.
LoadStatus openDocument(const std::string &path, int &fd);

/// The whole document open as `fd`, read from its start into `bytes`.
LoadStatus readDocument(int fd, std::vector<unsigned char> &bytes);

/// Reads a document held in memory.
LoadStatus loadDocumentBytes(const std::vector<unsigned char> &bytes, Recording &out);

} // namespace pubserver
