#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Runs the built tessal as a script would: no display, a private home for
// its settings, guard, log and temporary files.
class CliRunner {
public:
    CliRunner();

    struct Result {
        int exitCode = -1000;
        QByteArray stderrText;
    };

    // Runs tessal with `args`, in `workingDir` when one is given.
    Result run(const QStringList &args, int timeoutMs = 300000, const QString &workingDir = {}) const;
    // Runs `script` with /bin/sh in `workingDir`, "$TESSAL" naming tessal:
    // for arguments that are bytes rather than text (printf makes them).
    Result runShell(const QString &script, const QString &workingDir, int timeoutMs = 300000) const;

    QString dir() const { return m_dir.path(); }
    // Sets a variable of the environment tessal runs in (LANG is C.UTF-8).
    void setEnv(const QString &name, const QString &value);
    QProcessEnvironment environment() const { return m_env; }
    // The user settings file the program writes.
    QString registryFile() const;
    // Today's log file.
    QString logFile() const;
    // Processes still running that were started by this runner's tessal.
    int leftoverProcesses() const;
    // Those of them whose command line holds `program`.
    int processesOf(const QByteArray &program) const;

    static QString corpus(const QString &name);
    static QString tessal();

private:
    static Result start(const QString &program, const QStringList &args, int timeoutMs, const QString &workingDir,
                        const QProcessEnvironment &env);

    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
    QString m_tag;
};
