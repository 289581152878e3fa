// Options confirmed with OK are on disk at once: a window killed by SIGTERM
// afterwards (no clean exit, which also saves them) keeps them.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

#include <gtest/gtest.h>

namespace {

struct Case {
    const char *button;
    const char *stored; // what bExplorer reads in the settings file afterwards
};

void PrintTo(const Case &c, std::ostream *out) { *out << c.button; }

class OptionsSurviveSigterm : public ::testing::TestWithParam<Case> {};

TEST_P(OptionsSurviveSigterm, AfterTheDialogCloses)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_STATE_HOME", home.filePath("state"));
    env.insert("TESSALINE_SYSTEM_DIR", home.filePath("system"));
    // Stored options that differ from the defaults: "View the converted
    // PDF." is on.
    ASSERT_TRUE(QDir().mkpath(home.filePath("config/tessaline")));
    QFile seed(home.filePath("config/tessaline/HKEY_CURRENT_USER.reg"));
    ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
    seed.write("Windows Registry Editor Version 5.00\r\n\r\n"
               "[HKEY_CURRENT_USER\\Software\\Corvanta\\vellumkit\\Option]\r\n"
               "\"bNotFirstRun\"=\"TRUE\"\r\n"
               "\"bExplorer\"=\"TRUE\"\r\n");
    seed.close();
    QProcess window;
    window.setProcessEnvironment(env);
    window.start(QStringLiteral(TESSALINE_OPTIONS_HELPER), {QString::fromLatin1(GetParam().button)});
    ASSERT_TRUE(window.waitForStarted());
    QByteArray said;
    while (!said.contains("closed\n") && window.waitForReadyRead(60000))
        said += window.readAllStandardOutput();
    ASSERT_TRUE(said.contains("closed\n")) << window.readAllStandardError().toStdString();

    window.terminate(); // SIGTERM
    ASSERT_TRUE(window.waitForFinished(60000));
    EXPECT_EQ(window.exitStatus(), QProcess::CrashExit);

    QFile settings(home.filePath("config/tessaline/HKEY_CURRENT_USER.reg"));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray text = settings.readAll();
    EXPECT_TRUE(text.contains(QByteArray("\"bExplorer\"=\"") + GetParam().stored + "\"")) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Buttons, OptionsSurviveSigterm,
                         ::testing::Values(Case{"ok", "FALSE"},
                                           // Cancel keeps what was there.
                                           Case{"cancel", "TRUE"},
                                           // Set Default changes the options at once (the
                                           // default is off), Cancel or not.
                                           Case{"reset", "FALSE"}),
                         [](const auto &info) { return std::string(info.param.button); });

} // namespace
