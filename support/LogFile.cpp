#include "support/LogFile.h"

#include "platform/SystemPaths.h"
#include "support/ShellHelpers.h"
#include "support/SupportLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const char kClosingMarker[] = "\n===============Finish Loging================\n\n";
// A line, with its line end, stays within 255 UTF-16 units: longer messages
// are cut rather than losing the line end.
constexpr qsizetype kLineLimit = 255;

// Cuts `text` to at most `limit` units without splitting a surrogate pair.
QString cut(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    qsizetype n = limit;
    if (n > 0 && text[n - 1].isHighSurrogate())
        --n;
    return text.left(n);
}

std::FILE *openForAppend(const QString &path)
{
    return std::fopen(QFile::encodeName(path).constData(), "ae");
}

} // namespace

LogFile::LogFile()
    : LogFile(QStringLiteral("demo.log"))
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

// A full path is used as it is; a bare name lives beside the program.
bool LogFile::Open(const QString &name)
{
    QString path = QDir::isAbsolutePath(name) ? name : WithTrailingSeparator(ProgramFolder()) + name;
    std::FILE *stream = openForAppend(path);
    if (!stream) {
        // A program folder that is not writable stays so: only the file's
        // own missing folders are created.
        QDir().mkpath(QFileInfo(path).absolutePath());
        stream = openForAppend(path);
    }
    if (!stream)
        qCInfo(lcSupport) << "cannot open the log" << path;
    std::lock_guard guard(m_lock);
    m_name = name;
    m_stream.reset(stream);
    m_fullPath = stream ? path : QString();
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
    m_stream.reset();
}

void LogFile::Write(const QString &message)
{
    std::lock_guard guard(m_lock);
    if (!m_stream)
        return;
    const QDateTime now = m_clock();
    const QDate d = now.date();
    const QTime t = now.time();
    QString line = QString::asprintf("%04d/%02d/%02d %02d:%02d:%02d:%03d \t", d.year(), d.month(), d.day(),
                                     t.hour(), t.minute(), t.second(), t.msec());
    line += cut(message, kLineLimit - line.size() - 1);
    line += QLatin1Char('\n');
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, bytes.size(), m_stream.get());
    std::fflush(m_stream.get());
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

void LogFile::SetClock(Clock clock)
{
    std::lock_guard guard(m_lock);
    m_clock = std::move(clock);
}
