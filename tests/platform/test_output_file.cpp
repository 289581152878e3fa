// The file that takes an output's place: written under a name of its own,
// put in place whole, never through a link, never over a file that
// appeared meanwhile unless asked to replace.
#include "platform/OutputFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

bool writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class OutputFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

TEST_F(OutputFile, ComesInPlaceWholeAndOnlyThen)
{
    auto file = platform::ReplacementFile::Create(path("out.pdf"));
    ASSERT_TRUE(file) << file.error().logText.toStdString();
    ASSERT_TRUE(writeAll((*file)->WritablePath(), "new"));
    EXPECT_FALSE(QFile::exists(path("out.pdf")));
    ASSERT_TRUE((*file)->Commit(false));
    EXPECT_EQ(readAll(path("out.pdf")), "new");
    file->reset();
    EXPECT_EQ(entries(dir.path()), QStringList{"out.pdf"});
}

// Dropped without Commit (a failed conversion): the new file goes, the old
// one stays.
TEST_F(OutputFile, AFileNeverCommittedLeavesNothingAndTheOldOneStays)
{
    ASSERT_TRUE(writeAll(path("out.pdf"), "old"));
    {
        auto file = platform::ReplacementFile::Create(path("out.pdf"));
        ASSERT_TRUE(file);
        ASSERT_TRUE(writeAll((*file)->WritablePath(), "half"));
    }
    EXPECT_EQ(entries(dir.path()), QStringList{"out.pdf"});
    EXPECT_EQ(readAll(path("out.pdf")), "old");
}

// Without replace, a file appearing while the PDF was written is kept; with
// it, the file is replaced.
TEST_F(OutputFile, AFileThatAppearedMeanwhileIsKeptUnlessReplacing)
{
    for (const bool replace : {false, true}) {
        QFile::remove(path("out.pdf"));
        auto file = platform::ReplacementFile::Create(path("out.pdf"));
        ASSERT_TRUE(file);
        ASSERT_TRUE(writeAll((*file)->WritablePath(), "new"));
        ASSERT_TRUE(writeAll(path("out.pdf"), "someone else's"));
        const Result<void> committed = (*file)->Commit(replace);
        EXPECT_EQ(committed.ok(), replace);
        EXPECT_EQ(readAll(path("out.pdf")), replace ? QByteArray("new") : QByteArray("someone else's"));
        if (!replace)
            EXPECT_TRUE(committed.error().logText.contains("appeared")) << committed.error().logText.toStdString();
        file->reset();
        EXPECT_EQ(entries(dir.path()), QStringList{"out.pdf"});
    }
}

// A link at the output is replaced as a link; its target keeps its bytes.
// Without replace, a link there is kept like any file.
TEST_F(OutputFile, ALinkIsReplacedItselfNeverItsTarget)
{
    ASSERT_TRUE(writeAll(path("private"), "secret"));
    for (const bool replace : {false, true}) {
        QFile::remove(path("out.pdf"));
        ASSERT_TRUE(QFile::link(path("private"), path("out.pdf")));
        auto file = platform::ReplacementFile::Create(path("out.pdf"));
        ASSERT_TRUE(file);
        ASSERT_TRUE(writeAll((*file)->WritablePath(), "new"));
        EXPECT_EQ((*file)->Commit(replace).ok(), replace);
        EXPECT_EQ(QFileInfo(path("out.pdf")).isSymLink(), !replace);
        EXPECT_EQ(readAll(path("private")), "secret");
    }
    EXPECT_EQ(readAll(path("out.pdf")), "new");
}

TEST_F(OutputFile, AFolderThatVanishedFailsWithItsReason)
{
    ASSERT_TRUE(QDir().mkpath(path("gone")));
    auto file = platform::ReplacementFile::Create(path("gone/out.pdf"));
    ASSERT_TRUE(file);
    ASSERT_TRUE(writeAll((*file)->WritablePath(), "new"));
    ASSERT_TRUE(QDir(path("gone")).removeRecursively());
    EXPECT_EQ((*file)->WriteProblem(), QStringLiteral("the folder no longer exists"));
    const Result<void> committed = (*file)->Commit(true);
    ASSERT_FALSE(committed);
    EXPECT_TRUE(committed.error().logText.contains("the folder no longer exists")) << committed.error().logText.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("gone")));

    const auto never = platform::ReplacementFile::Create(path("never/out.pdf"));
    ASSERT_FALSE(never);
    EXPECT_TRUE(never.error().logText.contains("the folder does not exist")) << never.error().logText.toStdString();
}

// Conversions side by side into one folder each get a file of their own.
TEST_F(OutputFile, ManyAtOnceEachGetAFileOfTheirOwn)
{
    std::vector<std::unique_ptr<platform::ReplacementFile>> files;
    for (int i = 0; i < 20; ++i) {
        auto file = platform::ReplacementFile::Create(path("out.pdf"));
        ASSERT_TRUE(file);
        files.push_back(std::move(*file));
    }
    EXPECT_EQ(entries(dir.path()).size(), 20);
    files.clear();
    EXPECT_TRUE(entries(dir.path()).isEmpty());
}

} // namespace
