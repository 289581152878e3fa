#pragma once

// `tessal -d <folder> <PUB File>...`: many documents side by side, one line
// per document on stderr, a live "N/M" progress line when stderr is a
// terminal, and a summary line at the end.

#include "engine/Conversion.h"

#include <QString>
#include <QStringList>

#include <atomic>

struct CommandLinePlan;
class LogFile;

// The request of the command line for `source` into `output`.
ConversionRequest CommandLineRequest(const CommandLinePlan &plan, const QString &source, const QString &output);

// `path` as a full path (from the working folder when relative), as the log
// and the messages name it.
QString FullPath(const QString &path);

// Why `path` cannot be converted as a document, naming it: a folder, a
// missing file or one that cannot be read. Empty for a readable file.
QString SourceProblem(const QString &path);

// The documents a list of names stands for, as full paths: a file as it is,
// a folder for every PUB file in it (in name order). `problems` receives,
// for each name that is neither a readable file nor a folder, why;
// `undecodable` (may be null) the files of a folder whose names are not
// text, which no path could name (as the folder's path, then the name's
// bytes written out).
QStringList ExpandDocuments(const QStringList &names, QStringList *problems, QStringList *undecodable = nullptr);

// Converts every document of the plan into its folder, plan.jobs (else one
// per core) at a time, until done or `stop` is set. The exit code: 0 when
// all were converted, -3 when an output named a Publisher document, -2 when
// any failed, -1 when any was missing and none failed.
int ConvertManyDocuments(const CommandLinePlan &plan, LogFile &log, std::atomic<bool> &stop);
