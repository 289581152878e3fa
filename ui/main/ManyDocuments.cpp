#include "ui/main/ManyDocuments.h"

#include "app/CommandLine.h"
#include "engine/ParallelConversions.h"
#include "platform/EscapedText.h"
#include "platform/Paths.h"
#include "support/LogFile.h"
#include "support/ShellHelpers.h"
#include "ui/main/ConversionDialogue.h"
#include "ui/main/UiLog.h"

#include <QDir>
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

    void Progress(int done, const QStringList &inFlight)
    {
        std::lock_guard lock(m_mutex);
        if (!m_live)
            return;
        m_progress = QStringLiteral("%1 of %2 done").arg(done).arg(m_total);
        if (!inFlight.isEmpty())
            m_progress += QStringLiteral(", converting ") + EscapeControls(inFlight.join(QStringLiteral(", ")));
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
    int failed = 0;
    std::map<std::size_t, QString> inFlight;
    std::set<QString> toldUser; // user texts already shown once
    bool protectedFile = false; // an output named a document, which was kept
};

} // namespace

QStringList ExpandDocuments(const QStringList &names, QStringList *missing, QStringList *undecodable)
{
    QStringList documents;
    for (const QString &name : names) {
        const QFileInfo info(name);
        if (info.isDir()) {
            QStringList files, strange;
            platform::ListFolder(name, files, strange);
            for (const QString &file : files) {
                const QFileInfo found(file);
                if (found.isFile() && found.isReadable() && IsDocumentFile(found.fileName()))
                    documents << file;
            }
            if (undecodable)
                for (const QString &bytes : strange)
                    if (IsDocumentFile(bytes))
                        *undecodable << QDir(name).filePath(bytes);
        } else if (FileIsReadable(name)) {
            documents << name;
        } else if (missing) {
            *missing << name;
        }
    }
    return documents;
}

int ConvertManyDocuments(const CommandLinePlan &plan, LogFile &log, std::atomic<bool> &stop)
{
    QStringList missing, undecodable;
    const QStringList documents = ExpandDocuments(plan.documents, &missing, &undecodable);
    Console console(int(documents.size()));
    for (const QString &name : missing)
        console.Line(QStringLiteral("%1: The source file doesn't exist.").arg(name));
    // Converting such a name as text would read another file, if any.
    for (const QString &name : undecodable)
        console.Line(QStringLiteral("%1: not converted: its name is not text (UTF-8); rename it.").arg(name));
    const int lost = !undecodable.isEmpty() ? kNotConverted : missing.isEmpty() ? kConverted : kSourceMissing;
    if (documents.isEmpty())
        return lost;
    if (!QDir().mkpath(plan.folder)) {
        console.Line(QStringLiteral("tessal: cannot make the folder %1; nothing was converted.").arg(plan.folder));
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
            const QString pdf = platform::NormalPath(MakeOutputPath(documents[i], plan.folder, QStringLiteral(".pdf")));
            auto [it, fresh] = firstFor.emplace(pdf, documents[i]);
            if (!fresh)
                sameOutputAs[std::size_t(i)] = it->second;
        }
    }

    Tally tally;
    const auto report = [&](std::size_t index, const QString &line, bool failed) {
        std::lock_guard lock(tally.mutex);
        ++tally.done;
        if (failed)
            ++tally.failed;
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
            CommandLineRequest(plan, source, MakeOutputPath(source, plan.folder, QStringLiteral(".pdf")));
        if (!sameOutputAs[index].isEmpty()) {
            report(index, QStringLiteral("%1: not converted: %2 is the PDF of %3 too.")
                              .arg(source, request.output, sameOutputAs[index]), true);
            return std::nullopt;
        }
        bool protectedFile = false;
        if (Result<void> prepared = PrepareOutputPath(request, &protectedFile); !prepared) {
            if (protectedFile) {
                std::lock_guard lock(tally.mutex);
                tally.protectedFile = true;
            }
            report(index, QStringLiteral("%1: not converted: %2").arg(source, prepared.error().logText), true);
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
            report(index, QStringLiteral("%1: converted into %2").arg(request.source, request.output), false);
        else if (stopped)
            report(index, QStringLiteral("%1: stopped").arg(request.source), true);
        else
            report(index, QStringLiteral("%1: not converted: %2").arg(request.source, result.error().logText), true);
    };

    const int workers = plan.jobs > 0 ? plan.jobs : engine::DefaultWorkers();
    qCInfo(lcUi) << documents.size() << "documents into" << plan.folder << "with" << workers << "workers";
    engine::ParallelConversions run(workers, stop);
    run.Run(std::size_t(documents.size()), hooks);
    console.Finish();

    if (tally.protectedFile)
        return kBadCommandLine;
    if (tally.failed > 0 || run.Stopped())
        return kNotConverted;
    return lost;
}
