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

    static QString corpus(const QString &name);
    static QString tessal();

private:
    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
    QString m_tag;
};
