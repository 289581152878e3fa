#include "support/LogFile.h"

#include "platform/EscapedText.h"
#include "platform/SystemPaths.h"
#include "support/ShellHelpers.h"
#include "support/SupportLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace {

const char kClosingMarker[] = "\n===============Finish Loging================\n\n";
std::FILE *openForAppend(const QString &path)
{
    return std::fopen(QFile::encodeName(path).constData(), "ae");
}

} // namespace

LogFile::LogFile()
    : m_clock([] { return QDateTime::currentDateTime(); })
{
}

LogFile::LogFile(const QString &name)
    : m_clock([] { return QDateTime::currentDateTime(); })
{
    Open(name);
}

LogFile::~LogFile()
{
    Close();
}

bool LogFile::Open(const QString &name)
{
    QString problem;
    std::FILE *stream = nullptr;
    if (!QDir::isAbsolutePath(name)) {
        problem = QStringLiteral("The log %1 is not a full path.").arg(name);
    } else {
        stream = openForAppend(name);
        if (!stream) {
            QDir().mkpath(QFileInfo(name).absolutePath());
            stream = openForAppend(name);
        }
        if (!stream)
            problem = QStringLiteral("Cannot open the log %1: %2.").arg(name, QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (!stream)
        qCWarning(lcSupport).noquote() << problem;
    std::lock_guard guard(m_lock);
    m_name = name;
    m_stream.reset(stream);
    m_fullPath = stream ? name : QString();
    m_problem = problem;
    return stream != nullptr;
}

void LogFile::SetPath(const QString &name)
{
    if (name == m_name)
        return;
    Close();
    Open(name);
}

void LogFile::Close()
{
    std::lock_guard guard(m_lock);
    if (!m_stream)
        return;
    std::fputs(kClosingMarker, m_stream.get());
    // Closing flushes what is left; a failure there lost the marker only.
    if (std::fclose(m_stream.release()) != 0)
        qCWarning(lcSupport) << "cannot close the log" << m_fullPath << std::strerror(errno);
}

bool LogFile::Write(const QString &message)
{
    std::lock_guard guard(m_lock);
    if (!m_stream)
        return false;
    const QDateTime now = m_clock();
    const QDate d = now.date();
    const QTime t = now.time();
    QString line = QString::asprintf("%04d/%02d/%02d %02d:%02d:%02d:%03d \t", d.year(), d.month(), d.day(),
                                     t.hour(), t.minute(), t.second(), t.msec());
    // A file name with a line end in it must not pass for a line of its own;
    // a long one is kept whole, since a path cut short names another file.
    line += EscapeControls(message);
    line += QLatin1Char('\n');
    const QByteArray bytes = line.toUtf8();
    errno = 0;
    const bool written = std::fwrite(bytes.constData(), 1, bytes.size(), m_stream.get()) == std::size_t(bytes.size())
                      && std::fflush(m_stream.get()) == 0;
    if (!written) {
        m_problem = QStringLiteral("Cannot write the log %1: %2.")
                        .arg(m_fullPath, QString::fromLocal8Bit(std::strerror(errno ? errno : EIO)));
        qCWarning(lcSupport).noquote() << m_problem;
        // The next line starts clean rather than after a half-written one.
        std::clearerr(m_stream.get());
    }
    return written;
}

QString LogFile::LogFolder() const
{
    const QString path = FullPath();
    if (path.isEmpty())
        return {};
    const QString folder = QFileInfo(path).absolutePath();
    QDir().mkpath(folder);
    return folder;
}

bool LogFile::OpenLogFolder()
{
    const QString folder = LogFolder();
    return !folder.isEmpty() && platform::openWithDesktop(folder, true);
}

QString LogFile::FullPath() const
{
    std::lock_guard guard(m_lock);
    return m_fullPath;
}

QString LogFile::Problem() const
{
    std::lock_guard guard(m_lock);
    return m_problem;
}

void LogFile::SetClock(Clock clock)
{
    std::lock_guard guard(m_lock);
    m_clock = std::move(clock);
}
