#pragma once

#include <QDateTime>
#include <QString>

#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>

// The conversion log: one time-stamped line per Write, from any thread,
// flushed at once. Construction opens "demo.log" beside the program.
class LogFile {
public:
    // Gives the local time of a line; tests fix it.
    using Clock = std::function<QDateTime()>;

    LogFile();
    // Opens `name` instead of "demo.log" (tests, and callers that know their file).
    explicit LogFile(const QString &name);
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
    // The folder that holds the log file, created when missing; empty when
    // no log is open.
    QString LogFolder() const;
    // Hands the log's folder to the desktop and waits a few seconds for its
    // verdict: false when no program opened it (or there is no log).
    bool OpenLogFolder();
    // The full path of the open log, empty when none.
    QString FullPath() const;
    // Replaces the clock (the local time by default).
    void SetClock(Clock clock);

private:
    // Appends the closing marker and closes the stream, if one is open.
    void Close();

    struct FileCloser {
        void operator()(std::FILE *f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, FileCloser> m_stream;
    mutable std::mutex m_lock; // one whole line per Write
    QString m_name;            // as passed to the last Open
    QString m_fullPath;        // the file actually opened
    Clock m_clock;
};
