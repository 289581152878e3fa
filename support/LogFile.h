#pragma once

#include <QDateTime>
#include <QString>

#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>

// The conversion log: one time-stamped line per Write, from any thread,
// flushed at once. It writes nowhere until a file is opened: never beside
// the program, which may be a system folder.
class LogFile {
public:
    // Gives the local time of a line; tests fix it.
    using Clock = std::function<QDateTime()>;

    LogFile();
    // Opens `name` at once.
    explicit LogFile(const QString &name);
    ~LogFile();
    LogFile(const LogFile &) = delete;
    LogFile &operator=(const LogFile &) = delete;

    // Opens `name` (a full path) for appending, making its missing folders.
    // False, with Problem() saying why, when it cannot.
    bool Open(const QString &name);
    // Switches to another file; the same name as the last Open does nothing.
    void SetPath(const QString &name);
    // Appends one line "YYYY/MM/DD hh:mm:ss:mmm \t<message>". Callers build
    // the message with QString::arg, never by using a path as a format.
    // False when no file is open or the line did not reach it whole.
    bool Write(const QString &message);
    // The folder that holds the log file, created when missing; empty when
    // no log is open.
    QString LogFolder() const;
    // Hands the log's folder to the desktop and waits a few seconds for its
    // verdict: false when no program opened it (or there is no log).
    bool OpenLogFolder();
    // The full path of the open log, empty when none.
    QString FullPath() const;
    // Why the last Open or Write failed; empty when they did not.
    QString Problem() const;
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
    QString m_problem;
    Clock m_clock;
};
