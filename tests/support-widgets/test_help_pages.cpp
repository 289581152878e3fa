#include "app/CommandLine.h"
#include "platform/SystemPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

namespace {

QString helpDir()
{
    if (!qEnvironmentVariableIsEmpty("TESSALINE_SOURCE_DIR"))
        return qEnvironmentVariable("TESSALINE_SOURCE_DIR") + QStringLiteral("/help");
    return QStringLiteral(TESSALINE_HELP_DIR);
}

QString readPage(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList pages()
{
    return QDir(helpDir()).entryList({QStringLiteral("*.html")}, QDir::Files);
}

TEST(HelpPages, TheOverviewThatShowHelpOpensExists)
{
    EXPECT_TRUE(QFileInfo(helpDir() + QStringLiteral("/overview.html")).isFile());
    EXPECT_GE(pages().size(), 6);
}

// Every local link, image and style sheet points at a file of the help
// folder, and every "#anchor" at an id of its page.
TEST(HelpPages, LocalLinksAndImagesResolve)
{
    ASSERT_FALSE(pages().isEmpty()) << helpDir().toStdString();
    static const QRegularExpression ref(QStringLiteral(R"re((?:href|src)="([^"]+)")re"));
    for (const QString &page : pages()) {
        const QString text = readPage(helpDir() + u'/' + page);
        ASSERT_FALSE(text.isEmpty()) << page.toStdString();
        for (auto it = ref.globalMatch(text); it.hasNext();) {
            const QString link = it.next().captured(1);
            if (link.startsWith(QStringLiteral("http://")) || link.startsWith(QStringLiteral("https://")))
                continue;
            const qsizetype hash = link.indexOf(u'#');
            const QString file = hash < 0 ? link : link.left(hash);
            const QString target = file.isEmpty() ? page : file;
            const QString targetPath = helpDir() + u'/' + target;
            ASSERT_TRUE(QFileInfo(targetPath).isFile()) << page.toStdString() << " -> " << link.toStdString();
            EXPECT_FALSE(QDir::cleanPath(targetPath).contains(QStringLiteral("..")));
            if (hash >= 0) {
                const QString id = link.mid(hash + 1);
                EXPECT_TRUE(readPage(targetPath).contains(QStringLiteral("id=\"%1\"").arg(id)))
                    << page.toStdString() << " -> " << link.toStdString();
            }
        }
    }
}

QString manPage()
{
    const QString root = qEnvironmentVariableIsEmpty("TESSALINE_SOURCE_DIR") ? QStringLiteral(TESSALINE_HELP_DIR "/..")
                                                                             : qEnvironmentVariable("TESSALINE_SOURCE_DIR");
    return readPage(root + QStringLiteral("/packaging/tessal.1"));
}

// Every option the parser knows is in the help page and in the man page,
// with every exit code.
TEST(HelpPages, CommandLinePageAndManPageNameEveryOptionAndExitCode)
{
    const QString text = readPage(helpDir() + QStringLiteral("/command-line.html"));
    const QString man = manPage();
    ASSERT_FALSE(text.isEmpty());
    ASSERT_FALSE(man.isEmpty());
    QStringList options;
    for (const ArgOption &row : ArgOptions())
        options << QString::fromLatin1(row.name);
    options << QStringLiteral("--");
    for (const QString &option : options) {
        EXPECT_TRUE(text.contains(QStringLiteral("<code>%1</code>").arg(option))) << option.toStdString();
        // roff writes a minus sign as "\-".
        QString roff = option;
        roff.replace(u'-', QStringLiteral("\\-"));
        EXPECT_TRUE(man.contains(roff)) << roff.toStdString();
    }
    for (const char *code : {"<td>0</td>", "<td>-1</td><td>255</td>", "<td>-2</td><td>254</td>", "<td>-3</td><td>253</td>"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(code))) << code;
    for (const char *code : {".B 0\n", ".B 255\n", ".B 254\n", ".B 253\n"})
        EXPECT_TRUE(man.contains(QString::fromUtf8(code))) << code;
}

// The log is where the program writes it, as the help and the man page say.
TEST(HelpPages, TheLogIsWhereThePagesSayItIs)
{
    qunsetenv("XDG_STATE_HOME");
    const QString home = QDir::homePath();
    const QString folder = platform::userStateFolder();
    ASSERT_TRUE(folder.startsWith(home + u'/')) << folder.toStdString();
    const QString shown = QStringLiteral("~") + folder.mid(home.size()) + QStringLiteral("/log");
    EXPECT_TRUE(readPage(helpDir() + QStringLiteral("/log.html")).contains(shown)) << shown.toStdString();
    EXPECT_TRUE(manPage().contains(shown)) << shown.toStdString();
    for (const QString &page : pages())
        EXPECT_FALSE(readPage(helpDir() + u'/' + page).contains(QStringLiteral("demo.log"))) << page.toStdString();
}

} // namespace
