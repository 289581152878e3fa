// Which programs and libraries named in the settings may run: the file and
// every folder above it in the hands of root or the user alone.
#include "platform/TrustedPath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using platform::TrustedPath;

namespace {

// Builds the case in `base` (a private folder) and returns the path to check.
using Setup = std::function<QString(const QString &base)>;

// The setup is a function because the base folder is known only when the test runs, long after the
// list of cases has been built.
struct TrustCase {
    const char *name;
    Setup setup;
    // Empty: trusted. Otherwise a part of the reason given.
    QString refusedBecause;
    // For a trusted case: the real path it must give, relative to base.
    QString realPath = {};
};

// gtest calls this to print the parameter. Without it a failure would show the struct as raw
// bytes.
void PrintTo(const TrustCase &c, std::ostream *os) { *os << c.name; }

// The mode is set by a separate chmod because the rights given at creation are cut down by the
// umask; 0775 could otherwise lose the very group bit a case is about.
QString makeFile(const QString &path, mode_t mode = 0755)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write("#!/bin/sh\n");
    f.close();
    ::chmod(QFile::encodeName(path).constData(), mode);
    return path;
}

// mkpath also succeeds for a folder that exists already, so cases can create a file first and then
// call this to change the rights of a folder above it.
QString makeFolder(const QString &path, mode_t mode)
{
    QDir().mkpath(path);
    ::chmod(QFile::encodeName(path).constData(), mode);
    return path;
}

class Trust : public ::testing::TestWithParam<TrustCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Start from a folder that itself passes: ours, closed to others.
        ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0700), 0);
        // The temporary folder may itself be reached through a link. TrustedPath gives the real
        // path, so the comparisons need a base that is already resolved.
        m_base = QFileInfo(m_dir.path()).canonicalFilePath();
    }
    QTemporaryDir m_dir;
    QString m_base;
};

TEST_P(Trust, DecidesAndSaysWhy)
{
    const TrustCase &c = GetParam();
    // The setup must run before the check, as it creates the files that are judged.
    const QString path = c.setup(m_base);
    const Result<QString> result = TrustedPath(path, QStringLiteral("The test program"));
    if (c.refusedBecause.isEmpty()) {
        ASSERT_TRUE(result) << result.error().logText.toStdString();
        // The result is the resolved path, which differs from the one passed in when a link is
        // involved.
        EXPECT_EQ(*result, m_base + "/" + c.realPath);
        return;
    }
    ASSERT_FALSE(result) << c.name;
    const QString text = result.error().userText;
    EXPECT_EQ(result.error().logText, text);
    // The message opens with the path as it was asked for; the reason after it may name another
    // file or folder, such as the target of a link.
    EXPECT_TRUE(text.startsWith(QStringLiteral("The test program %1 is not used: ").arg(path))) << text.toStdString();
    // BASE in the expected reason stands for the temporary folder, whose name differs on every
    // run.
    EXPECT_TRUE(text.contains(QString(c.refusedBecause).replace("BASE", m_base))) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Trust,
    ::testing::Values(
        TrustCase{"own_file_in_own_folder", [](const QString &b) { return makeFile(b + "/bin/server"); }, {},
                  "bin/server"},
        TrustCase{"sticky_folder_above_own_folder",
                  [](const QString &b) {
                      // In a folder with the sticky bit, only an entry's owner, the folder's owner
                      // or root may rename or delete the entry. Others can write to it but cannot
                      // swap what is ours, so mode 01777 is accepted where 0777 is refused.
                      makeFolder(b + "/shared", 01777);
                      return makeFile(b + "/shared/mine/server");
                  },
                  {}, "shared/mine/server"},
        TrustCase{"own_file_straight_in_a_sticky_folder",
                  [](const QString &b) {
                      // Here the file itself is the entry in the sticky folder, with no folder of
                      // our own in between.
                      makeFolder(b + "/shared", 01777);
                      return makeFile(b + "/shared/server");
                  },
                  {}, "shared/server"},
        TrustCase{"link_from_an_open_folder_to_a_safe_file",
                  [](const QString &b) {
                      // The target is judged, not the place of the link. Someone could replace the
                      // link in the open folder, but the caller gets the resolved bin/server and
                      // no longer depends on it.
                      makeFile(b + "/bin/server");
                      makeFolder(b + "/open", 0777);
                      QFile::link(b + "/bin/server", b + "/open/server");
                      return b + "/open/server";
                  },
                  {}, "bin/server"},
        TrustCase{"file_writable_by_its_group",
                  [](const QString &b) { return makeFile(b + "/bin/server", 0775); },
                  "the file BASE/bin/server can be written by its group"},
        TrustCase{"file_writable_by_everyone",
                  [](const QString &b) { return makeFile(b + "/bin/server", 0757); },
                  "the file BASE/bin/server can be written by everyone"},
        TrustCase{"folder_writable_by_its_group",
                  [](const QString &b) {
                      // The file is made first, with sound rights of its own, so the folder is the
                      // only thing left to refuse.
                      makeFile(b + "/bin/server");
                      makeFolder(b + "/bin", 0775);
                      return b + "/bin/server";
                  },
                  "the folder BASE/bin can be written by its group"},
        TrustCase{"open_folder_further_up",
                  [](const QString &b) {
                      // The open folder is three levels above the file. Whoever can write there
                      // could put another "deep" in its place, so checking only the nearest folder
                      // would not be enough.
                      makeFile(b + "/open/deep/bin/server");
                      makeFolder(b + "/open", 0777);
                      return b + "/open/deep/bin/server";
                  },
                  "the folder BASE/open can be written by everyone"},
        TrustCase{"link_to_a_file_in_an_open_folder",
                  [](const QString &b) {
                      // The reverse of the link case above: the link lies in a closed folder, but
                      // its target does not, and the reason must name the target's folder.
                      makeFile(b + "/open/server");
                      makeFolder(b + "/open", 0777);
                      QDir().mkpath(b + "/bin");
                      QFile::link(b + "/open/server", b + "/bin/server");
                      return b + "/bin/server";
                  },
                  "the folder BASE/open can be written by everyone"},
        TrustCase{"relative_path", [](const QString &) { return QStringLiteral("bin/server"); },
                  "it is not a full path"},
        TrustCase{"missing_file", [](const QString &b) { return b + "/missing/server"; }, "it cannot be found"},
        TrustCase{"folder_not_file", [](const QString &b) { return makeFolder(b + "/bin", 0755); },
                  "it is not a regular file"}),
    [](const auto &info) { return std::string(info.param.name); });

// Only root can give a file away; as anyone else the case cannot be built.
TEST(TrustOwner, FileOrFolderOfAnotherUserIsRefused)
{
    // Skipped rather than failed, so an ordinary user's run stays green without testing this.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file to another user";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    const QByteArray file = QFile::encodeName(makeFile(base + "/theirs/server"));
    const QByteArray folder = QFile::encodeName(base + "/theirs");
    // Any user other than root would do. The check on "uid 65534" below repeats the number and
    // must change with it.
    constexpr uid_t kNobody = 65534;

    // Only the file changes hands; its folder still belongs to root, so the reason has to name the
    // file.
    ASSERT_EQ(::chown(file.constData(), kNobody, kNobody), 0);
    auto result = TrustedPath(QFile::decodeName(file), QStringLiteral("The test program"));
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().userText.contains(QStringLiteral("the file %1 belongs to ").arg(QFile::decodeName(file))))
        << result.error().userText.toStdString();
    EXPECT_TRUE(result.error().userText.contains("uid 65534")) << result.error().userText.toStdString();

    // The file goes back to root first, leaving the folder as the only possible reason for the
    // second refusal.
    ASSERT_EQ(::chown(file.constData(), 0, 0), 0);
    ASSERT_EQ(::chown(folder.constData(), kNobody, kNobody), 0);
    result = TrustedPath(QFile::decodeName(file), QStringLiteral("The test program"));
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().userText.contains(QStringLiteral("the folder %1 belongs to ").arg(QFile::decodeName(folder))))
        << result.error().userText.toStdString();
}

// The message is shown and logged: a path cannot bring control characters into it.
TEST(TrustMessage, PathIsEscaped)
{
    // The path need not exist: being refused is what brings it into the message. It holds a line
    // break and an escape character.
    const auto result = TrustedPath(QStringLiteral("/nonexistent/a\nb\x1b[2J"), QStringLiteral("The test program"));
    ASSERT_FALSE(result);
    EXPECT_FALSE(result.error().userText.contains(QLatin1Char('\n')));
    EXPECT_FALSE(result.error().userText.contains(QChar(0x1b)));
    // The control characters must appear as readable escapes, backslash n and backslash x1b, and
    // not simply vanish; the rest of the path stays as it was.
    EXPECT_TRUE(result.error().userText.contains(QStringLiteral("/nonexistent/a\\nb\\x1b[2J")));
}

} // namespace
