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

TEST(HelpPages, CommandLinePageNamesEveryOptionAndExitCode)
{
    const QString text = readPage(helpDir() + QStringLiteral("/command-line.html"));
    ASSERT_FALSE(text.isEmpty());
    for (const char *option : {"-f", "-l", "-i", "-o", "-r", "-h", "-?", "--"})
        EXPECT_TRUE(text.contains(QStringLiteral("<code>%1</code>").arg(QString::fromUtf8(option)))) << option;
    for (const char *code : {"<td>0</td>", "<td>-1</td><td>255</td>", "<td>-2</td><td>254</td>", "<td>-3</td><td>253</td>"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(code))) << code;
}

} // namespace
