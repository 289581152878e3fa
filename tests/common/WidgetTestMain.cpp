// Widget tests need a QApplication before any widget exists, and must leave
// no window open behind them: a window left over would catch the next test's
// clicks and keys.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class NoWindowLeftOpen : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        // Windows deleted with deleteLater() are gone once their events ran.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList open;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            open << QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(window->metaObject()->className()),
                                                  window->windowTitle());
            window->close();
        }
        EXPECT_TRUE(open.isEmpty()) << "windows left open: " << open.join(QStringLiteral(", ")).toStdString();
    }
};

} // namespace

int main(int argc, char **argv)
{
    // Listing the tests at build time runs without the test environment.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A screen of a given size and dots per inch, as the offscreen platform
    // reads it from a file (tests/ui-main/screens).
    if (const QByteArray screen = qgetenv("TESSALINE_TEST_SCREEN"); !screen.isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screen);
    // The dated log and the settings land in folders of this run only.
    QTemporaryDir home;
    qputenv("TMPDIR", home.filePath(QStringLiteral("tmp")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("TESSALINE_SYSTEM_DIR", home.filePath(QStringLiteral("system")).toLocal8Bit());
    QDir().mkpath(home.filePath(QStringLiteral("tmp")));
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new NoWindowLeftOpen);
    return RUN_ALL_TESTS();
}
