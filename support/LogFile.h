#pragma once

#include <QString>

#include <cstdio>
#include <memory>
#include <mutex>

// The conversion log: one time-stamped line per Write, from any thread,
// flushed at once. Construction opens "demo.log" beside the program.
class LogFile {
public:
    LogFile();
    ~LogFile();
    LogFile(const LogFile &) = delete;
    LogFile &operator=(const LogFile &) = delete;

    // Opens `name` for appending (see the .cpp for the naming rules).
    bool Open(const QString &name);
    // Switches to another file; the same name as the last Open does nothing.
    void SetPath(const QString &name);
    // Appends one line "YYYY/MM/DD hh:mm:ss:mmm \t<message>". Callers build
    // the message with QString::arg, never by using a path as a format.
    void Write(const QString &message);
    // Opens the folder that holds the log file.
    void OpenLogFolder();
    // The full path of the open log, empty when none.
    QString FullPath() const;

private:
    // (state of the open stream and its lock)
};
