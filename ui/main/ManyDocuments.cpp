#include "ui/main/ManyDocuments.h"

#include "app/CommandLine.h"
#include "engine/ParallelConversions.h"
#include "platform/EscapedText.h"
#include "platform/Paths.h"
#include "support/LogFile.h"
#include "support/ShellHelpers.h"
#include "ui/main/ConversionDialogue.h"
#include "ui/main/UiLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kConverted = 0;
constexpr int kSourceMissing = -1;
constexpr int kNotConverted = -2;
constexpr int kBadCommandLine = -3;

// The context of the command line's texts in the catalogs.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(CommandLine)
};

// stderr of a run with many documents: whole lines from any worker, and on
// a terminal a progress line that stays below them.
class Console {
public:
    explicit Console(int total) : m_total(total), m_live(::isatty(STDERR_FILENO) == 1) {}

    void Line(const QString &text)
    {
        std::lock_guard lock(m_mutex);
        Clear();
        // Document names are outside text: no control characters reach the terminal.
        std::fprintf(stderr, "%s\n", EscapeControls(text).toLocal8Bit().constData());
        Draw();
    }

    // "N/M" (documents done of all) and the documents in flight.
    void Progress(int done, const QStringList &inFlight)
    {
        std::lock_guard lock(m_mutex);
        if (!m_live)
            return;
        m_progress = QStringLiteral("%1/%2").arg(done).arg(m_total);
        if (!inFlight.isEmpty())
            m_progress += QLatin1Char(' ') + Text::tr("converting %1").arg(EscapeControls(inFlight.join(QStringLiteral(", "))));
        Clear();
        Draw();
    }

    void Finish()
    {
        std::lock_guard lock(m_mutex);
        Clear();
        m_progress.clear();
        std::fflush(stderr);
    }

private:
    void Clear()
    {
        if (m_live && !m_progress.isEmpty())
            std::fputs("\r\033[K", stderr);
    }
    void Draw()
    {
        if (m_live && !m_progress.isEmpty()) {
            // One line: cut to the terminal's width.
            winsize size {};
            const int width = ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1 ? size.ws_col - 1 : 79;
            std::fputs(m_progress.left(width).toLocal8Bit().constData(), stderr);
        }
        std::fflush(stderr);
    }

    std::mutex m_mutex;
    const int m_total;
    const bool m_live;
    QString m_progress;
};

// What happened to the documents of the run.
struct Tally {
    std::mutex mutex;
    int done = 0;
    int converted = 0;
    int failed = 0;
    int skipped = 0;
    int stopped = 0;
    std::map<std::size_t, QString> inFlight;
    std::set<QString> toldUser; // user texts already shown once
    bool protectedFile = false; // an output named a document, which was kept
};

} // namespace

QString FullPath(const QString &path)
{
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

QString SourceProblem(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return Text::tr("%1 is a folder, not a PUB file. To convert the PUB files in it: "
                        "tessal -d <folder for the PDF files> %1")
            .arg(path);
    if (!info.exists())
        return Text::tr("%1 does not exist.").arg(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Text::tr("%1 cannot be read: %2.").arg(path, file.errorString());
    return {};
}

QStringList ExpandDocuments(const QStringList &names, QStringList *problems, QStringList *undecodable)
{
    QStringList documents;
    for (const QString &name : names) {
        const QString path = FullPath(name);
        const QFileInfo info(path);
        if (info.isDir()) {
            QStringList files, strange;
            platform::ListFolder(path, files, strange);
            for (const QString &file : files) {
                const QFileInfo found(file);
                if (found.isFile() && found.isReadable() && IsDocumentFile(found.fileName()))
                    documents << file;
            }
            if (undecodable)
                for (const QString &bytes : strange)
                    if (IsDocumentFile(bytes))
                        *undecodable << QDir(path).filePath(bytes);
        } else if (const QString problem = SourceProblem(path); problem.isEmpty()) {
            documents << path;
        } else if (problems) {
            *problems << problem;
        }
    }
    return documents;
}

int ConvertManyDocuments(const CommandLinePlan &plan, LogFile &log, std::atomic<bool> &stop)
{
    QStringList problems, undecodable;
    const QStringList documents = ExpandDocuments(plan.documents, &problems, &undecodable);
    const QString folder = FullPath(plan.folder);
    Console console(int(documents.size()));
    for (const QString &problem : problems)
        console.Line(QStringLiteral("tessal: ") + problem);
    // Converting such a name as text would read another file, if any.
    for (const QString &name : undecodable)
        console.Line(Text::tr("tessal: %1: not converted: its name is not text (UTF-8); rename it.").arg(name));
    const int lost = !undecodable.isEmpty() ? kNotConverted : problems.isEmpty() ? kConverted : kSourceMissing;
    if (documents.isEmpty())
        return lost;
    if (!QDir().mkpath(folder)) {
        console.Line(Text::tr("tessal: cannot make the folder %1; nothing was converted.").arg(folder));
        return kNotConverted;
    }
    if (!CheckPrerequisites())
        return kNotConverted;

    // Two documents of one name (from two folders) would write one PDF: the
    // first keeps it, the others are not converted.
    std::vector<QString> sameOutputAs(std::size_t(documents.size()));
    {
        std::map<QString, QString> firstFor;
        for (qsizetype i = 0; i < documents.size(); ++i) {
            const QString pdf = platform::NormalPath(MakeOutputPath(documents[i], folder, QStringLiteral(".pdf")));
            auto [it, fresh] = firstFor.emplace(pdf, documents[i]);
            if (!fresh)
                sameOutputAs[std::size_t(i)] = it->second;
        }
    }

    Tally tally;
    enum class Outcome { Converted, Failed, Skipped, Stopped };
    const auto report = [&](std::size_t index, const QString &line, Outcome outcome) {
        std::lock_guard lock(tally.mutex);
        ++tally.done;
        switch (outcome) {
        case Outcome::Converted: ++tally.converted; break;
        case Outcome::Failed: ++tally.failed; break;
        case Outcome::Skipped: ++tally.skipped; break;
        case Outcome::Stopped: ++tally.stopped; break;
        }
        tally.inFlight.erase(index);
        console.Line(line);
        QStringList names;
        for (const auto &entry : tally.inFlight)
            names << entry.second;
        console.Progress(tally.done, names);
    };

    engine::ParallelConversions::Hooks hooks;
    hooks.prepare = [&](std::size_t index) -> std::optional<ConversionRequest> {
        const QString &source = documents[qsizetype(index)];
        ConversionRequest request =
            CommandLineRequest(plan, source, MakeOutputPath(source, folder, QStringLiteral(".pdf")));
        if (!sameOutputAs[index].isEmpty()) {
            report(index, Text::tr("%1: skipped: %2 is the PDF of %3 too.")
                              .arg(source, request.output, sameOutputAs[index]), Outcome::Skipped);
            return std::nullopt;
        }
        if (Result<void> prepared = PrepareOutputPath(request); !prepared) {
            const Failure &refused = prepared.error();
            const bool kept = refused.kind == FailureKind::Declined;
            if (refused.kind == FailureKind::Protected) {
                std::lock_guard lock(tally.mutex);
                tally.protectedFile = true;
            }
            report(index,
                   kept ? Text::tr("%1: skipped: %2 exists; -r replaces it.").arg(source, request.output)
                        : Text::tr("%1: failed: %2").arg(source, refused.logText),
                   kept ? Outcome::Skipped : Outcome::Failed);
            return std::nullopt;
        }
        return request;
    };
    hooks.cost = [&](std::size_t index) { return std::uint64_t(QFileInfo(documents[qsizetype(index)]).size()); };
    hooks.started = [&](std::size_t index, const ConversionRequest &request) {
        std::lock_guard lock(tally.mutex);
        tally.inFlight[index] = QFileInfo(request.source).fileName();
        QStringList names;
        for (const auto &entry : tally.inFlight)
            names << entry.second;
        console.Progress(tally.done, names);
    };
    hooks.finished = [&](std::size_t index, const ConversionRequest &request, const Result<void> &result,
                         bool stopped) {
        log.Write(ConversionLogLine(request.source, request.output, result, request.notes));
        if (!result && !result.error().userText.isEmpty()) {
            bool first = false;
            {
                std::lock_guard lock(tally.mutex);
                first = tally.toldUser.insert(result.error().userText).second;
            }
            if (first)
                TellUser(result.error());
        }
        if (result)
            report(index, Text::tr("%1: converted into %2").arg(request.source, request.output), Outcome::Converted);
        else if (stopped)
            report(index, Text::tr("%1: stopped").arg(request.source), Outcome::Stopped);
        else
            report(index, Text::tr("%1: failed: %2").arg(request.source, FailureReason(result.error())),
                   Outcome::Failed);
    };

    const int workers = plan.jobs > 0 ? plan.jobs : engine::DefaultWorkers();
    qCInfo(lcUi) << documents.size() << "documents into" << folder << "with" << workers << "workers";
    engine::ParallelConversions run(workers, stop);
    run.Run(std::size_t(documents.size()), hooks);
    console.Finish();

    // What a run that was stopped never reached counts as stopped too.
    const int notReached = int(documents.size()) - tally.done;
    QString summary = Text::tr("tessal: %1 converted, %2 failed, %3 skipped")
                          .arg(tally.converted)
                          .arg(tally.failed)
                          .arg(tally.skipped);
    if (!problems.isEmpty())
        summary += Text::tr(", %1 could not be read").arg(problems.size());
    if (!undecodable.isEmpty())
        summary += Text::tr(", %1 not converted for their names").arg(undecodable.size());
    if (tally.stopped + notReached > 0)
        summary += Text::tr(", %1 stopped").arg(tally.stopped + notReached);
    summary += Text::tr("; the PDF files are in %1").arg(folder);
    console.Line(summary);

    if (tally.protectedFile)
        return kBadCommandLine;
    if (tally.failed > 0 || tally.skipped > 0 || run.Stopped())
        return kNotConverted;
    return lost;
}
