// Three corpus documents converted side by side from the main window by the
// real Publisher server and Ghostscript (three workers in one process, each
// with its own server and interpreter), on the offscreen platform.
#include "tests/ui-main/QtPrinters.h"
#include "tests/common/PdfCheck.h"
#include "ui/main/MainWindow.h"

#include "app/CommandLineArgs.h"
#include "options/ConversionOptions.h"
#include "tests/common/RecordingPrompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class Dialog : public MainWindow {
public:
    using MainWindow::m_log;
};

TEST(BatchEndToEnd, ConvertsThreeCorpusDocumentsFromTheWindow)
{
    const QString corpus = qEnvironmentVariable("TESSALINE_CORPUS_DIR") + QStringLiteral("/pub/");
    const struct {
        const char *name;
        int pages;
    } documents[] = {{"pub2003-07_poi_SampleBrochure", 2}, {"pub2007_poi_Simple", 1}, {"pub2000fmt_poi_Sample2000", 3}};

    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    commandLineMode = false;
    Options().ResetToDefaults();
    Options().nFolder = 1; // into one chosen folder: the corpus stays untouched
    Options().strFolder = out.path();
    Options().bExplorer = 0;

    Dialog dialog;
    dialog.workers = 3;
    platform::testing::RecordingPrompts prompts;
    platform::testing::ScopedPrompts scoped(prompts);
    dialog.initialise();
    // A log of this test alone: tests running beside it write the daily one.
    ASSERT_TRUE(dialog.m_log.Open(out.filePath(QStringLiteral("batch.log"))));
    const qint64 logStart = QFileInfo(dialog.m_log.FullPath()).size();
    QStringList sources;
    for (const auto &d : documents) {
        sources.append(corpus + QString::fromLatin1(d.name) + QStringLiteral(".pub"));
        ASSERT_TRUE(QFile::exists(sources.last())) << sources.last().toStdString();
    }
    dialog.chooseFiles = [&](QWidget *) { return std::optional<QStringList>(sources); };
    dialog.OnAddFiles();

    dialog.OnConvert();

    QStringList asked;
    for (const auto &r : prompts.requests())
        asked.append(r.text);
    ASSERT_EQ(asked.size(), 1) << asked.join(u'|').toStdString();
    EXPECT_TRUE(asked[0].contains(QStringLiteral("3 converted, 0 failed, 0 skipped"))) << asked[0].toStdString();
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(dialog.documentList()->item(row, 3)->text(), QStringLiteral("Completed")) << row;
    EXPECT_EQ(dialog.paneText(2), MainWindowBase::CountText(3, 0, 0));
    for (const auto &d : documents) {
        const QString pdf = out.filePath(QString::fromLatin1(d.name) + QStringLiteral(".pdf"));
        EXPECT_EQ(PdfPageCount(pdf), d.pages) << d.name;
    }

    QFile log(dialog.m_log.FullPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    log.seek(logStart);
    QStringList lines;
    for (const QByteArray &line : log.readAll().split('\n'))
        if (line.contains('\t'))
            lines.append(QString::fromLocal8Bit(line.mid(line.indexOf('\t') + 1)).trimmed());
    // One line per document, in the order they finished.
    ASSERT_EQ(lines.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QString pdf = out.filePath(QString::fromLatin1(documents[i].name) + QStringLiteral(".pdf"));
        const QString expected = sources[i] + QStringLiteral(" was converted into ") + QDir::cleanPath(pdf) +
                                 QStringLiteral(" successfully");
        QStringList cleaned;
        for (const QString &line : lines) {
            // What the conversion noted (pictures without alternative text)
            // follows " successfully".
            QString into = line.section(QStringLiteral(" was converted into "), 1);
            into.truncate(into.lastIndexOf(QStringLiteral(" successfully")));
            cleaned << line.section(QStringLiteral(" was converted into "), 0, 0) + QStringLiteral(" was converted into ") +
                           QDir::cleanPath(into) + QStringLiteral(" successfully");
        }
        EXPECT_TRUE(cleaned.contains(expected)) << expected.toStdString();
    }
}

} // namespace
