#pragma once

// Writing a file that takes the place of another one (the PDF over an older
// PDF) without ever writing through a name someone else controls: the new
// file is made under a fresh name in the target's folder, written through
// its open handle, and put in place in one rename.

#include "platform/Result.h"

#include <QString>

#include <memory>

namespace platform {

class ReplacementFile {
public:
    // Makes the new, empty file beside `target` (never through a link, never
    // a file that was there before). The failure says why in words a user can
    // act on ("permission denied", "read-only file system", ...).
    static Result<std::unique_ptr<ReplacementFile>> Create(const QString &target);
    // Removes the new file unless it was put in place.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile &) = delete;
    ReplacementFile &operator=(const ReplacementFile &) = delete;

    // A path by which this very file can be opened and written by another
    // part of this process, whatever happens meanwhile to the names in the
    // folder.
    QString WritablePath() const;
    // The new file, open for writing; -1 once it is put in place or removed.
    int Descriptor() const { return m_fd; }

    // Puts the new file in place of the target. With `replace`, whatever
    // stands there goes (a link is replaced as a link; its target is never
    // touched), and the new file reaches the disk before it does. Without it,
    // anything standing there by now stays, and this fails. The failure says
    // why; the new file is then removed.
    Result<void> Commit(bool replace);

    // When writing the file went wrong, what the file system says about it:
    // "not enough disk space", "read-only file system", "the folder no longer
    // exists"; empty when it shows nothing wrong.
    QString WriteProblem() const;

    const QString &Target() const { return m_target; }

private:
    ReplacementFile() = default;
    void Discard();

    QString m_target;
    QString m_folder;
    QByteArray m_name;          // the target's name in its folder
    QByteArray m_temporaryName; // the new file's name in the same folder
    int m_folderFd = -1;
    int m_fd = -1;
    bool m_committed = false;
};

// A system error number in the words a user reads: "not enough disk space",
// "permission denied", "read-only file system", else the system's own text.
QString WriteErrorText(int error);

// Why nothing can be written into the folder of `path` (read-only file
// system, permission denied, no such folder); empty when nothing shows.
QString OutputFolderProblem(const QString &path);

} // namespace platform
