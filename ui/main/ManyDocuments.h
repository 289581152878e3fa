#pragma once

// `tessal -d <folder> <PUB File>...`: many documents side by side, one line
// per document on stderr, and a live progress line when stderr is a terminal.

#include "engine/Conversion.h"

#include <QString>
#include <QStringList>

#include <atomic>

struct CommandLinePlan;
class LogFile;

// The request of the command line for `source` into `output`.
ConversionRequest CommandLineRequest(const CommandLinePlan &plan, const QString &source, const QString &output);

// The documents a list of names stands for: a file as it is, a folder for
// every PUB file in it (in name order). `missing` receives the names that
// are neither a readable file nor a folder; `undecodable` (may be null)
// the files of a folder whose names are not text, which no path could name
// (as the folder's path, then the name's bytes written out).
QStringList ExpandDocuments(const QStringList &names, QStringList *missing, QStringList *undecodable = nullptr);

// Converts every document of the plan into its folder, plan.jobs (else one
// per core) at a time, until done or `stop` is set. The exit code: 0 when
// all were converted, -3 when an output named a Publisher document, -2 when
// any failed, -1 when any was missing and none failed.
int ConvertManyDocuments(const CommandLinePlan &plan, LogFile &log, std::atomic<bool> &stop);
