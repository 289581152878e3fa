// Three corpus documents converted from the main window by the real
// Publisher server and Ghostscript, on the offscreen platform.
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
    platform::testing::RecordingPrompts prompts;
    platform::testing::ScopedPrompts scoped(prompts);
    dialog.initialise();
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
    EXPECT_EQ(asked, QStringList{QStringLiteral("Convert operation completed.")});
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(dialog.documentList()->item(row, 3)->text(), QStringLiteral("Completed")) << row;
    EXPECT_EQ(dialog.paneText(2), QStringLiteral("3 files converted successfully."));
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
    ASSERT_EQ(lines.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QString pdf = out.filePath(QString::fromLatin1(documents[i].name) + QStringLiteral(".pdf"));
        EXPECT_EQ(QDir::cleanPath(lines[i].section(QStringLiteral(" was converted into "), 1).chopped(13)),
                  QDir::cleanPath(pdf));
        EXPECT_TRUE(lines[i].startsWith(sources[i] + QStringLiteral(" was converted into ")));
        EXPECT_TRUE(lines[i].endsWith(QStringLiteral(" successfully")));
    }
}

} // namespace
