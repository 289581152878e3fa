#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {

// The path made absolute (against the current folder) and clean: no "./",
// no "//", no trailing separator except for the root.
QString NormalPath(const QString &path);

// True when `a` and `b` name the same path by the platform's rule: compared
// after NormalPath, letter case mattering where the file system keeps it
// apart (Linux) and ignored where it does not (Windows).
bool SamePath(const QString &a, const QString &b);

// Why the system would not take `path` whole: made absolute, it is longer
// than the system allows, or one of its names is ("5000 bytes, at most
// 4095"). Empty when it fits. A path is refused rather than cut, since a
// shorter one names another file.
QString PathLengthProblem(const QString &path);

// True when the file name `raw` (bytes, as the system gives them) survives
// the trip to text and back: the text then names this very file. A name in
// another encoding would come back as other bytes, naming another file.
bool NameSurvivesAsText(const QByteArray &raw);

// The bytes of `raw` for a message: text as it is, bytes that are not
// UTF-8 as "\xff", control characters written out.
QString EscapedBytes(const QByteArray &raw);

// The entries of `folder` (links followed), as paths: those whose names
// survive as text in `paths`, the others' names (EscapedBytes) in
// `undecodable`; "." and ".." left out. Nothing when the folder cannot be
// read.
void ListFolder(const QString &folder, QStringList &paths, QStringList &undecodable);

} // namespace platform
