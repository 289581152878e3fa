#include "engine/Conversion.h"
#include "options/ConversionOptions.h"
#include "tests/common/RecordingPrompts.h"
#include "ui/main/ConversionDialogue.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/file.h>

using platform::PromptAnswer;
using platform::PromptButtons;
using platform::PromptIcon;

namespace {

struct NameCase {
    const char *source, *folder, *expected;
};

class OutputName : public ::testing::TestWithParam<NameCase> {};

TEST_P(OutputName, FollowsTheSourceOrTheFolder)
{
    const NameCase &c = GetParam();
    EXPECT_EQ(MakeOutputPath(QString::fromUtf8(c.source), QString::fromUtf8(c.folder), QStringLiteral(".pdf")),
              QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputName,
                         ::testing::Values(NameCase{"/docs/a.pub", "", "/docs/a.pdf"},
                                           NameCase{"/docs/a.b.pub", "", "/docs/a.b.pdf"},
                                           NameCase{"/docs/a.pub", "/out", "/out/a.pdf"},
                                           NameCase{"/docs/a.pub", "/out/", "/out/a.pdf"},
                                           NameCase{"a.pub", "", "a.pdf"},
                                           NameCase{"/dir.x/noext", "", "/dir.x/noext.pdf"},
                                           NameCase{"/docs/Ünï 50%.PUB", "", "/docs/Ünï 50%.pdf"}),
                         [](const auto &info) { return "case" + std::to_string(info.index); });

enum class Existing { None, Plain, Locked, Link };
enum class Mode { Window, CommandLine };

struct PrepareCase {
    const char *name;
    Existing existing;
    Mode mode;
    bool overwrite;
    PromptAnswer answer;
    bool expected;
    const char *prompt; // "replace", "in use" or "" for none
};

class Prepare : public ::testing::TestWithParam<PrepareCase> {};

TEST_P(Prepare, AsksRefusesOrClearsTheWay)
{
    const PrepareCase &c = GetParam();
    QTemporaryDir dir;
    QString output = dir.filePath("a.pdf");
    // A link stands for the output; the old PDF is where it points.
    const QString target = c.existing == Existing::Link ? dir.filePath("elsewhere.pdf") : output;
    if (c.existing == Existing::Link)
        ASSERT_TRUE(QFile::link(target, output));
    QFile old(target);
    if (c.existing != Existing::None) {
        ASSERT_TRUE(old.open(QIODevice::ReadWrite));
        old.write("%PDF old");
        old.flush();
        if (c.existing == Existing::Locked) {
            // Held like a program that writes it: an exclusive lock on its own descriptor.
            ASSERT_EQ(::flock(old.handle(), LOCK_EX), 0);
        } else {
            old.close();
        }
    }
    ConversionRequest request;
    request.source = dir.filePath("a.pub");
    request.output = output;
    request.mayAsk = c.mode == Mode::Window;
    request.replace = c.overwrite ? ReplaceRule::Replace : ReplaceRule::Keep;
    platform::testing::RecordingPrompts prompts;
    platform::testing::ScopedPrompts scopedPrompts{prompts};
    prompts.script({c.answer});

    const Result<void> prepared = PrepareOutputPath(request);
    EXPECT_EQ(prepared.ok(), c.expected);
    EXPECT_EQ(request.output, output); // a given name is used unchanged
    if (prepared)
        // Replacing only what the user or -r allowed; an absent file stays absent.
        EXPECT_EQ(request.replace == ReplaceRule::Replace, c.existing != Existing::None);
    else {
        EXPECT_FALSE(prepared.error().logText.isEmpty());
        // A file kept on purpose is not a failure of the conversion.
        const bool kept = c.existing != Existing::Locked;
        EXPECT_EQ(prepared.error().kind == FailureKind::Declined, kept) << prepared.error().logText.toStdString();
    }

    const std::string prompt = c.prompt;
    if (prompt.empty()) {
        EXPECT_TRUE(prompts.requests().empty());
    } else {
        ASSERT_EQ(prompts.requests().size(), 1u);
        const auto p = prompts.requests()[0];
        if (prompt == "replace") {
            EXPECT_EQ(p.text, QStringLiteral("Do you want to replace the file %1?").arg(output));
            EXPECT_EQ(p.caption, QStringLiteral("Tessaline"));
            EXPECT_EQ(p.icon, PromptIcon::None);
            EXPECT_EQ(p.buttons, PromptButtons::YesNo);
        } else if (prompt == "replace link") {
            // What will be replaced: the link, and where it points stays.
            EXPECT_TRUE(p.text.startsWith(QStringLiteral("Do you want to replace the file %1?").arg(output)));
            EXPECT_TRUE(p.text.contains(output + QStringLiteral(" is a link to ") + target)) << p.text.toStdString();
            EXPECT_TRUE(p.text.contains(target + QStringLiteral(" stays as it is"))) << p.text.toStdString();
            EXPECT_EQ(p.caption, QStringLiteral("Tessaline"));
            EXPECT_EQ(p.icon, PromptIcon::None);
            EXPECT_EQ(p.buttons, PromptButtons::YesNo);
        } else {
            // Which file, and that it is busy rather than broken.
            EXPECT_TRUE(p.text.contains(output)) << p.text.toStdString();
            EXPECT_TRUE(p.text.contains(QStringLiteral("in use"))) << p.text.toStdString();
            EXPECT_EQ(p.caption, QStringLiteral("tessal.exe"));
            EXPECT_EQ(p.icon, PromptIcon::Information);
            EXPECT_EQ(p.buttons, PromptButtons::Ok);
        }
    }
    // The old file stays until a new PDF takes its place.
    if (c.existing != Existing::None) {
        QFile check(target);
        ASSERT_TRUE(check.open(QIODevice::ReadOnly));
        EXPECT_EQ(check.readAll(), QByteArray("%PDF old"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Prepare,
    ::testing::Values(
        PrepareCase{"absent", Existing::None, Mode::Window, false, PromptAnswer::No, true, ""},
        PrepareCase{"absent_command_line", Existing::None, Mode::CommandLine, false, PromptAnswer::No, true, ""},
        PrepareCase{"replace_yes", Existing::Plain, Mode::Window, false, PromptAnswer::Yes, true, "replace"},
        PrepareCase{"replace_no", Existing::Plain, Mode::Window, false, PromptAnswer::No, false, "replace"},
        PrepareCase{"command_line_refuses", Existing::Plain, Mode::CommandLine, false, PromptAnswer::Yes, false, ""},
        PrepareCase{"command_line_r", Existing::Plain, Mode::CommandLine, true, PromptAnswer::No, true, ""},
        PrepareCase{"in_use_window", Existing::Locked, Mode::Window, false, PromptAnswer::Yes, false, "in use"},
        PrepareCase{"in_use_command_line", Existing::Locked, Mode::CommandLine, true, PromptAnswer::Yes, false, ""},
        PrepareCase{"in_use_beats_r", Existing::Locked, Mode::Window, true, PromptAnswer::Yes, false, "in use"},
        PrepareCase{"link_asks_naming_its_target", Existing::Link, Mode::Window, false, PromptAnswer::Yes, true,
                    "replace link"},
        PrepareCase{"link_kept_without_r", Existing::Link, Mode::CommandLine, false, PromptAnswer::Yes, false, ""},
        PrepareCase{"link_replaced_with_r", Existing::Link, Mode::CommandLine, true, PromptAnswer::No, true, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// An output that names a Publisher document, or the very document being
// converted, is never replaced: not with -r, not after a Yes, and no
// question is asked.
struct ProtectedCase {
    const char *name;
    // Makes what stands at the output; returns the output path.
    std::function<QString(const QString &folder, const QString &source)> setUp;
    const char *why;
};

class ProtectedOutputs : public ::testing::TestWithParam<ProtectedCase> {};

TEST_P(ProtectedOutputs, AreRefusedWhateverTheUserAllows)
{
    const ProtectedCase &c = GetParam();
    QTemporaryDir dir;
    const QString source = dir.filePath("card.pub");
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("TESSALINE_CORPUS_DIR") + "/pub/pub2007_poi_Simple.pub", source));
    const QString output = c.setUp(dir.path(), source);
    QFile before(output);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    for (const Mode mode : {Mode::Window, Mode::CommandLine}) {
        ConversionRequest request;
        request.source = source;
        request.output = output;
        request.mayAsk = mode == Mode::Window;
        request.replace = ReplaceRule::Replace;
        platform::testing::RecordingPrompts prompts;
        platform::testing::ScopedPrompts scopedPrompts{prompts};
        prompts.script({PromptAnswer::Yes});
        const Result<void> prepared = PrepareOutputPath(request);
        ASSERT_FALSE(prepared);
        EXPECT_EQ(prepared.error().kind, FailureKind::Protected);
        EXPECT_EQ(prepared.error().logText.toStdString(), (output + QString::fromUtf8(c.why)).toStdString());
        EXPECT_TRUE(prompts.requests().empty());
    }
    QFile after(output);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
}

QString Copied(const QString &from, const QString &to)
{
    EXPECT_TRUE(QFile::copy(from, to));
    return to;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProtectedOutputs,
    ::testing::Values(
        ProtectedCase{"another_publisher_document",
                      [](const QString &folder, const QString &source) {
                          return Copied(source, folder + "/brochure.pub");
                      },
                      " is a Publisher document; it is never replaced by a PDF."},
        // By its content, not its name.
        ProtectedCase{"a_publisher_document_named_pdf",
                      [](const QString &folder, const QString &source) {
                          return Copied(source, folder + "/brochure.pdf");
                      },
                      " is a Publisher document; it is never replaced by a PDF."},
        ProtectedCase{"a_publisher_1_document",
                      [](const QString &folder, const QString &) {
                          QFile f(folder + "/old.pub");
                          EXPECT_TRUE(f.open(QIODevice::WriteOnly));
                          f.write(QByteArray("\xe7\xac\x00\x00 Publisher 1.0", 18));
                          return f.fileName();
                      },
                      " is a Publisher document; it is never replaced by a PDF."},
        ProtectedCase{"the_source_itself", [](const QString &, const QString &source) { return source; },
                      " is the document being converted; it is never replaced by its PDF."},
        ProtectedCase{"a_link_to_the_source",
                      [](const QString &folder, const QString &source) {
                          EXPECT_TRUE(QFile::link(source, folder + "/link.pdf"));
                          return folder + "/link.pdf";
                      },
                      " is the document being converted; it is never replaced by its PDF."}),
    [](const auto &info) { return std::string(info.param.name); });

struct DerivedCase {
    const char *name;
    int32_t nFolder;
    const char *strFolder;
    const char *expectedFolder; // "" for the source's own
};

class DerivedName : public ::testing::TestWithParam<DerivedCase> {};

TEST_P(DerivedName, ComesFromTheOptionsWhenNoneIsGiven)
{
    QTemporaryDir dir;
    const DerivedCase &c = GetParam();
    ConversionRequest request;
    request.source = dir.filePath("brochure.pub");
    request.mayAsk = true;
    request.options.nFolder = c.nFolder;
    request.options.strFolder = QString::fromUtf8(c.strFolder);
    platform::testing::RecordingPrompts prompts;
    platform::testing::ScopedPrompts scopedPrompts{prompts};
    EXPECT_TRUE(PrepareOutputPath(request));
    const QString folder = *c.expectedFolder ? QString::fromUtf8(c.expectedFolder) : dir.path() + "/";
    EXPECT_EQ(request.output, folder + "brochure.pdf");
    EXPECT_TRUE(prompts.requests().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, DerivedName,
                         ::testing::Values(DerivedCase{"beside_source", 0, "/elsewhere/", ""},
                                           DerivedCase{"chosen_folder", 1, "/nonexistent/out/", "/nonexistent/out/"},
                                           DerivedCase{"chosen_folder_without_separator", 1, "/nonexistent/out",
                                                       "/nonexistent/out/"},
                                           DerivedCase{"other_value_means_source", 2, "/elsewhere/", ""}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
