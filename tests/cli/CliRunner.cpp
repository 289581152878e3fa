#include "tests/cli/CliRunner.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QUuid>

#include <unistd.h>

CliRunner::CliRunner() : m_env(QProcessEnvironment::systemEnvironment())
{
    m_tag = QUuid::createUuid().toString(QUuid::WithoutBraces);
    for (const char *sub : {"config", "runtime", "tmp", "system", "state"})
        QDir(m_dir.path()).mkpath(sub);
    QFile::setPermissions(m_dir.path() + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                         QFileDevice::ExeOwner);
    m_env.remove("DISPLAY");
    m_env.remove("WAYLAND_DISPLAY");
    m_env.remove("QT_QPA_PLATFORM");
    m_env.insert("XDG_CONFIG_HOME", m_dir.path() + "/config");
    m_env.insert("XDG_RUNTIME_DIR", m_dir.path() + "/runtime");
    m_env.insert("XDG_STATE_HOME", m_dir.path() + "/state");
    m_env.insert("TMPDIR", m_dir.path() + "/tmp");
    // No settings file: the system's Ghostscript and the server beside tessal.
    m_env.insert("TESSALINE_SYSTEM_DIR", m_dir.path() + "/system");
    m_env.insert("TESSALINE_TEST_TAG", m_tag);
    // The program's own language: English, whatever the machine's is.
    m_env.remove("LANGUAGE");
    m_env.remove("LC_ALL");
    m_env.remove("LC_MESSAGES");
    m_env.insert("LANG", "C.UTF-8");
}

void CliRunner::setEnv(const QString &name, const QString &value)
{
    m_env.insert(name, value);
}

CliRunner::Result CliRunner::run(const QStringList &args, int timeoutMs, const QString &workingDir) const
{
    return start(tessal(), args, timeoutMs, workingDir, m_env);
}

CliRunner::Result CliRunner::runShell(const QString &script, const QString &workingDir, int timeoutMs) const
{
    QProcessEnvironment env = m_env;
    env.insert(QStringLiteral("TESSAL"), tessal());
    return start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, timeoutMs, workingDir, env);
}

CliRunner::Result CliRunner::start(const QString &program, const QStringList &args, int timeoutMs,
                                   const QString &workingDir, const QProcessEnvironment &env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    if (!workingDir.isEmpty())
        process.setWorkingDirectory(workingDir);
    process.setProgram(program);
    process.setArguments(args);
    process.start();
    Result result;
    if (!process.waitForStarted(10000))
        return result;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -999;
    result.stderrText = process.readAllStandardError();
    return result;
}

QString CliRunner::registryFile() const
{
    return m_dir.path() + "/config/tessaline/HKEY_CURRENT_USER.reg";
}

QString CliRunner::logFile() const
{
    return QStringLiteral("%1/state/tessaline/log/log_%2.txt")
        .arg(m_dir.path())
        .arg(QDate::currentDate().toString("yyyyMMdd"));
}

int CliRunner::leftoverProcesses() const
{
    return processesOf({});
}

int CliRunner::processesOf(const QByteArray &program) const
{
    int count = 0;
    const QByteArray needle = "TESSALINE_TEST_TAG=" + m_tag.toUtf8();
    for (const QString &pid : QDir("/proc").entryList(QDir::Dirs)) {
        if (!QRegularExpression("^\\d+$").match(pid).hasMatch() || pid.toLongLong() == getpid())
            continue;
        QFile environ("/proc/" + pid + "/environ");
        if (!environ.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> vars = environ.readAll().split('\0');
        if (!vars.contains(needle))
            continue;
        QFile cmdline("/proc/" + pid + "/cmdline");
        if (program.isEmpty() || (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(program)))
            ++count;
    }
    return count;
}

QString CliRunner::corpus(const QString &name)
{
    return qEnvironmentVariable("TESSALINE_CORPUS_DIR") + "/pub/" + name;
}

QString CliRunner::tessal()
{
    return qEnvironmentVariable("TESSALINE_BIN_DIR") + "/tessal";
}

