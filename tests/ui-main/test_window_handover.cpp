// One window per user: a second start of the real program hands its files to
// the window of the first and ends.
#include "base/ProductNames.h"
#include "platform/InstanceGuard.h"
#include "ui/main/MainWindowBase.h"
#include "ui/main/WindowHandOver.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

const QString kDocument = QStringLiteral("pub2007_poi_Simple.pub");

QString corpusFolder()
{
    return qEnvironmentVariable("TESSALINE_CORPUS_DIR") + QStringLiteral("/pub");
}

struct SecondStart {
    int exitCode = -1000;
    QByteArray stderrText;
};

// Runs `tessal args` from `folder` while this process keeps its events going.
SecondStart startTessal(const QStringList &args, const QString &folder)
{
    QProcess tessal;
    tessal.setProgram(qEnvironmentVariable("TESSALINE_BIN_DIR") + QStringLiteral("/tessal"));
    tessal.setArguments(args);
    tessal.setWorkingDirectory(folder);
    // A desktop session: bare names make a window start only where a window
    // could be shown. The display is never opened: the first window answers.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":tessal-test"));
    tessal.setProcessEnvironment(environment);
    tessal.start();
    QElapsedTimer clock;
    clock.start();
    while (tessal.state() != QProcess::NotRunning && clock.elapsed() < 30000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        tessal.waitForFinished(10);
    }
    if (tessal.state() != QProcess::NotRunning) {
        tessal.kill();
        tessal.waitForFinished();
        return {};
    }
    return {tessal.exitStatus() == QProcess::NormalExit ? tessal.exitCode() : -1, tessal.readAllStandardError()};
}

class HandOver : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(guard.acquired());
        window.initialise();
    }

    QStringList listed() const
    {
        QStringList paths;
        for (const auto &entry : window.fileList())
            paths << entry->path;
        return paths;
    }

    // What the running window holds.
    platform::InstanceGuard guard{QString::fromLatin1(names::kInstanceName)};
    MainWindowBase window;
};

TEST_F(HandOver, SecondStartsFilesAppearInTheFirstsList)
{
    WindowHandOverServer server(WindowSocketPath());
    ASSERT_TRUE(server.listening());
    server.onFiles = [this](const QStringList &files) { window.OnFilesHandedOver(files); };

    // A name relative to the second start's folder, as typed in a terminal.
    const SecondStart second = startTessal({kDocument}, corpusFolder());
    EXPECT_EQ(second.exitCode, 0) << second.stderrText.toStdString();
    // The second start makes the name absolute against its working folder,
    // where links above it are already resolved.
    EXPECT_EQ(listed(), QStringList{QFileInfo(QDir(corpusFolder()).absoluteFilePath(kDocument)).canonicalFilePath()});

    // A start without files only brings the window forward; one with the same
    // file again adds nothing; other files than documents are not taken.
    EXPECT_EQ(startTessal({}, corpusFolder()).exitCode, 0);
    EXPECT_EQ(startTessal({QStringLiteral("--"), kDocument, QStringLiteral("notes.txt")}, corpusFolder()).exitCode, 0);
    EXPECT_EQ(listed().size(), 1);
    window.close();
}

TEST_F(HandOver, CommandLineConversionIsNotHandedOver)
{
    QStringList handed;
    WindowHandOverServer server(WindowSocketPath());
    server.onFiles = [&](const QStringList &files) { handed = files; };
    // Command-line runs take no guard: this one goes its own way (to a
    // missing source here, so nothing is written beside the corpus).
    const SecondStart second = startTessal({QStringLiteral("-i"), QStringLiteral("missing.pub")}, corpusFolder());
    EXPECT_EQ(second.exitCode, 255) << second.stderrText.toStdString();
    EXPECT_FALSE(second.stderrText.contains("Another Tessaline is running"));
    EXPECT_TRUE(handed.isEmpty());
    EXPECT_TRUE(listed().isEmpty());
}

TEST_F(HandOver, WindowThatDoesNotAnswerGivesAFailure)
{
    // The guard is held but nobody listens: the second start gives up.
    const SecondStart second = startTessal({kDocument}, corpusFolder());
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_TRUE(second.stderrText.contains("did not answer")) << second.stderrText.toStdString();
}

TEST_F(HandOver, ServerReplacesASocketLeftByACrashedWindow)
{
    const QString path = WindowSocketPath();
    {
        QFile stale(path);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    WindowHandOverServer server(path);
    EXPECT_TRUE(server.listening());
    // Only this user may connect.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther), 0);
}

} // namespace
