// Conversions through the system's Ghostscript library, loaded at run time,
// checked with pdfinfo, pdfimages, pdftotext and qpdf.
#include "GsTestSupport.h"
#include "tests/common/PdfCheck.h"
#include "PostScriptFixture.h"

#include "ghostscript/GhostscriptInstance.h"
#include "ghostscript/GhostscriptLocate.h"
#include "ghostscript/PdfWrite.h"

#include <QFileInfo>

#include <clocale>
#include <csignal>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class PdfWrite : public GsTest {
protected:
    static void SetUpTestSuite()
    {
        fixtureDir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(fixtureDir->isValid());
        imagePage = fixtureDir->filePath(QStringLiteral("page.ps"));
        ASSERT_TRUE(fixture::Write(imagePage, fixture::ImagePage()));
    }
    static void TearDownTestSuite() { fixtureDir.reset(); }

    // Converts `ps` with a fresh binding, as the pipeline does per document.
    bool Convert(const QString &pdf, const QString &ps = imagePage)
    {
        GhostscriptInstance binding;
        EXPECT_TRUE(binding.IsReady());
        return RunPdfWrite(ps, binding, pdf, Options()).ok();
    }
    // Converts with the current options and returns colour, grayscale and
    // monochrome image, in that order.
    std::vector<PdfImage> ConvertImages(const QString &name)
    {
        const QString pdf = path(name);
        EXPECT_TRUE(Convert(pdf));
        std::vector<PdfImage> images = ListImages(pdf);
        EXPECT_EQ(images.size(), 3u);
        if (images.size() == 3) {
            EXPECT_EQ(images[0].components, 3);
            EXPECT_EQ(images[1].components, 1);
            EXPECT_EQ(images[1].bpc, 8);
            EXPECT_EQ(images[2].components, 1);
        }
        images.resize(3);
        return images;
    }

    static inline std::unique_ptr<QTemporaryDir> fixtureDir;
    static inline QString imagePage;
};

TEST_F(PdfWrite, DefaultsWriteAPdf14WithTextAndThreeImages)
{
    const QString pdf = path(QStringLiteral("out.pdf"));
    ASSERT_TRUE(Convert(pdf));
    EXPECT_EQ(PdfInfo(pdf, QStringLiteral("PDF version")), QStringLiteral("1.4"));
    EXPECT_EQ(PdfInfo(pdf, QStringLiteral("Pages")), QStringLiteral("1"));
    EXPECT_EQ(PdfInfo(pdf, QStringLiteral("Encrypted")), QStringLiteral("no"));
    EXPECT_TRUE(RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).out.contains(QLatin1String(fixture::pageText)));
    const std::vector<PdfImage> images = ListImages(pdf);
    ASSERT_EQ(images.size(), 3u);
    // Monochrome defaults to CCITT fax compression.
    EXPECT_EQ(images[2].enc, QStringLiteral("ccitt"));
    EXPECT_EQ(images[2].bpc, 1);
}

TEST_F(PdfWrite, VersionFollowsCompatibility)
{
    const std::pair<int32_t, const char *> cases[] = {{0, "1.2"}, {1, "1.3"}, {2, "1.4"}};
    for (const auto &[compatibility, version] : cases) {
        Options().nCompatiblity = compatibility;
        const QString pdf = path(QStringLiteral("v%1.pdf").arg(compatibility));
        ASSERT_TRUE(Convert(pdf)) << compatibility;
        EXPECT_EQ(PdfInfo(pdf, QStringLiteral("PDF version")), QLatin1String(version));
    }
}

TEST_F(PdfWrite, ColorModelReachesThePageContent)
{
    // The colour image of the fixture is RGB; the chosen model converts it.
    const std::pair<int32_t, int> cases[] = {{0, 3}, {1, 4}, {2, 1}};
    for (const auto &[model, components] : cases) {
        Options().nColorModel = model;
        const QString pdf = path(QStringLiteral("model%1.pdf").arg(model));
        ASSERT_TRUE(Convert(pdf)) << model;
        const std::vector<PdfImage> images = ListImages(pdf);
        ASSERT_EQ(images.size(), 3u) << model;
        EXPECT_EQ(images[0].components, components) << model;
    }
}

TEST_F(PdfWrite, JpegQualityChoicesOrderTheImageSizes)
{
    // From "JPEG-Maximum" (strongest compression) to "JPEG-Minimum".
    qint64 previousColour = 0, previousGray = 0;
    for (int32_t type = 1; type <= 5; ++type) {
        Options().nColorImageCompressType = type;
        Options().nGreyImageCompressType = type;
        const auto images = ConvertImages(QStringLiteral("q%1.pdf").arg(type));
        const PdfImage *colour = &images[0], *gray = &images[1];
        EXPECT_EQ(colour->filter, QStringLiteral("/DCTDecode"));
        EXPECT_EQ(gray->filter, QStringLiteral("/DCTDecode"));
        EXPECT_GT(colour->length, previousColour) << "type " << type;
        EXPECT_GT(gray->length, previousGray) << "type " << type;
        previousColour = colour->length;
        previousGray = gray->length;
    }
}

struct DownsampleCase {
    const char *name;
    int32_t resample, method, resolution;
    int colourWidth, colourPpi, monoWidth;
};

const DownsampleCase downsampleCases[] = {
    {"off", 0, 1, 0, 600, 300, 1200},
    {"average150", 1, 1, 0, 300, 150, 300},
    {"subsample150", 1, 0, 0, 300, 150, 300},
    {"average300KeepsColourHalvesMono", 1, 1, 1, 600, 300, 600},
};

class Downsample : public PdfWrite, public ::testing::WithParamInterface<DownsampleCase> {};

TEST_P(Downsample, ImagesGetTheAskedResolution)
{
    const DownsampleCase &c = GetParam();
    ConversionOptions &o = Options();
    o.nColorImageCompressType = o.nGreyImageCompressType = 2; // downsampling needs a chosen filter
    o.bColorImageResample = o.bGreyImageResample = o.bMonoImageResample = c.resample;
    o.nColorImageResample = o.nGreyImageResample = o.nMonoImageResample = c.method;
    o.nColorImageResution = o.nGreyImageResution = o.nMonoImageResution = c.resolution;
    const std::vector<PdfImage> images = ConvertImages(QStringLiteral("d.pdf"));
    for (int i : {0, 1}) { // colour, then grayscale
        EXPECT_EQ(images[i].enc, QStringLiteral("jpeg")) << i;
        EXPECT_EQ(images[i].width, c.colourWidth) << i;
        EXPECT_EQ(images[i].xppi, c.colourPpi) << i;
    }
    EXPECT_EQ(images[2].width, c.monoWidth);
    EXPECT_EQ(images[2].xppi, c.monoWidth / 2);
}

INSTANTIATE_TEST_SUITE_P(Table, Downsample, ::testing::ValuesIn(downsampleCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PdfWrite, ZipAndMonochromeFiltersReachTheFile)
{
    struct Case {
        int32_t colourType, monoType;
        const char *colourFilter, *monoFilter;
    };
    const Case cases[] = {
        {6, 1, "/FlateDecode", "/FlateDecode"},
        {6, 0, "/FlateDecode", "/CCITTFaxDecode"},
        {1, 2, "/DCTDecode", "/RunLengthDecode"},
    };
    int n = 0;
    for (const Case &c : cases) {
        Options().nColorImageCompressType = Options().nGreyImageCompressType = c.colourType;
        Options().nMonoImageCompressType = c.monoType;
        const auto images = ConvertImages(QStringLiteral("z%1.pdf").arg(n++));
        const PdfImage *colour = &images[0], *gray = &images[1], *mono = &images[2];
        EXPECT_EQ(colour->filter, QLatin1String(c.colourFilter)) << n;
        EXPECT_EQ(gray->filter, QLatin1String(c.colourFilter)) << n;
        EXPECT_EQ(mono->filter, QLatin1String(c.monoFilter)) << n;
    }
}

struct EncryptionCase {
    const char *name;
    int32_t level, compatibility;
    const char *user;
    const char *revision;
    int keyBits;
    const char *permissions;
};

const EncryptionCase encryptionCases[] = {
    {"highPdf14", 1, 2, "open sesame", "3", 128, "-2068"},
    {"lowPdf14", 0, 2, "", "3", 40, "-20"},
    {"lowPdf12", 0, 0, "u", "2", 40, "-20"},
};

class Encryption : public PdfWrite, public ::testing::WithParamInterface<EncryptionCase> {};

TEST_P(Encryption, RevisionKeyAndPermissionsOfTheOptions)
{
    const EncryptionCase &c = GetParam();
    ConversionOptions &o = Options();
    o.bUseSecurity = 1;
    o.strOwnerPassword = QStringLiteral("own3r");
    o.strUserPassword = QString::fromUtf8(c.user);
    o.nLevel = c.level;
    o.nCompatiblity = c.compatibility;
    const QString pdf = path(QStringLiteral("e.pdf"));
    ASSERT_TRUE(Convert(pdf));
    EXPECT_TRUE(prompts.requests().empty());

    const QString open = *c.user ? QString::fromUtf8(c.user) : QStringLiteral("own3r");
    const ToolResult shown = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--show-encryption"),
                                                             QStringLiteral("--show-encryption-key"),
                                                             QStringLiteral("--password=") + open, pdf});
    ASSERT_EQ(shown.exitCode, 0);
    EXPECT_TRUE(shown.out.contains(QStringLiteral("R = %1\n").arg(QLatin1String(c.revision)))) << shown.out.toStdString();
    EXPECT_TRUE(shown.out.contains(QStringLiteral("P = %1\n").arg(QLatin1String(c.permissions)))) << shown.out.toStdString();
    const QString key = shown.out.section(QStringLiteral("Encryption key = "), 1).section(u'\n', 0, 0).trimmed();
    EXPECT_EQ(key.size() * 4, c.keyBits) << key.toStdString();

    // The user password opens the document; without it nothing does.
    const QStringList userPassword = *c.user ? QStringList{QStringLiteral("-upw"), open} : QStringList{};
    const ToolResult text = RunTool(QStringLiteral("pdftotext"), userPassword + QStringList{pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.out.contains(QLatin1String(fixture::pageText)));
    if (*c.user) {
        EXPECT_EQ(RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), QStringLiteral("--password=") + open, pdf}).exitCode, 0);
        EXPECT_NE(RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), QStringLiteral("--password=wrong"), pdf}).exitCode, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Encryption, ::testing::ValuesIn(encryptionCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PdfWrite, RefusedEncryptionWritesNothing)
{
    struct Case {
        const char *owner;
        int32_t level, compatibility;
    };
    // No owner password; a 128-bit key with PDF 1.2 and with PDF 1.3.
    const Case cases[] = {{"", 1, 2}, {"owner", 1, 0}, {"owner", 1, 1}};
    for (const Case &c : cases) {
        prompts.clear();
        Options().bUseSecurity = 1;
        Options().strOwnerPassword = QString::fromUtf8(c.owner);
        Options().nLevel = c.level;
        Options().nCompatiblity = c.compatibility;
        const QString pdf = path(QStringLiteral("refused.pdf"));
        GhostscriptInstance binding;
        const Result<void> written = RunPdfWrite(imagePage, binding, pdf, Options());
        ASSERT_FALSE(written) << c.owner << c.compatibility;
        EXPECT_FALSE(written.error().userText.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(pdf));
        EXPECT_TRUE(prompts.requests().empty());
    }
}

// The library of Debian 12 (Ghostscript 10) runs several instances in one
// process; each conversion has its own, side by side.
TEST_F(PdfWrite, InterpretersRunSideBySide)
{
    constexpr int kRuns = 4;
    std::vector<std::unique_ptr<GhostscriptInstance>> bindings;
    for (int i = 0; i < kRuns; ++i) {
        bindings.push_back(std::make_unique<GhostscriptInstance>());
        ASSERT_TRUE(bindings.back()->IsReady()) << i;
    }
    EXPECT_EQ(LiveInterpreters(), kRuns);
    std::vector<std::thread> threads;
    std::atomic<int> written{0};
    const ConversionOptions options = Options();
    for (int i = 0; i < kRuns; ++i)
        threads.emplace_back([&, i] {
            if (RunPdfWrite(imagePage, *bindings[std::size_t(i)], path(QStringLiteral("side-%1.pdf").arg(i)), options))
                ++written;
        });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(written.load(), kRuns);
    bindings.clear();
    EXPECT_EQ(LiveInterpreters(), 0);
    for (int i = 0; i < kRuns; ++i) {
        const QString pdf = path(QStringLiteral("side-%1.pdf").arg(i));
        EXPECT_EQ(RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}).exitCode, 0) << i;
        EXPECT_TRUE(RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).out.contains(QLatin1String(fixture::pageText)))
            << i;
    }
    EXPECT_TRUE(prompts.requests().empty());
}

// A PDF cut short (a full disk, a stopped writer) never passes for one.
TEST_F(PdfWrite, OnlyACompletePdfPassesTheCheck)
{
    const QString pdf = path(QStringLiteral("whole.pdf"));
    ASSERT_TRUE(Convert(pdf));
    EXPECT_TRUE(CheckPdfComplete(pdf));
    QFile whole(pdf);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const struct {
        const char *name;
        QByteArray content;
    } cases[] = {
        {"empty", QByteArray()},
        {"cut_in_half", bytes.left(bytes.size() / 2)},
        {"cut_before_the_end_mark", bytes.left(bytes.lastIndexOf("%%EOF"))},
        {"cross_reference_past_the_end", bytes.left(bytes.lastIndexOf("startxref")) + "startxref\n99999999\n%%EOF\n"},
        {"cross_reference_elsewhere", bytes.left(bytes.lastIndexOf("startxref")) + "startxref\n3\n%%EOF\n"},
    };
    for (const auto &c : cases) {
        const QString cut = path(QStringLiteral("cut.pdf"));
        ASSERT_TRUE(fixture::Write(cut, c.content));
        EXPECT_FALSE(CheckPdfComplete(cut)) << c.name;
    }
}

TEST_F(PdfWrite, StopFlagInterruptsTheRun)
{
    std::atomic<bool> stop{false};
    const QString pdf = path(QStringLiteral("stoppable.pdf"));
    {
        GhostscriptInstance binding;
        binding.SetStopFlag(&stop);
        ASSERT_TRUE(RunPdfWrite(imagePage, binding, pdf, Options()));
    }
    EXPECT_TRUE(RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).out.contains(QLatin1String(fixture::pageText)));
    EXPECT_EQ(ListImages(pdf).size(), 3u);
    // DSC comments are still read from the stream.
    EXPECT_EQ(PdfInfo(pdf, QStringLiteral("Title")), QStringLiteral("Tessaline fixture"));

    stop = true;
    const QString stopped = path(QStringLiteral("stopped.pdf"));
    {
        GhostscriptInstance binding;
        binding.SetStopFlag(&stop);
        ASSERT_TRUE(binding.IsReady());
        EXPECT_FALSE(RunPdfWrite(imagePage, binding, stopped, Options()));
    }
    EXPECT_FALSE(QFileInfo::exists(stopped));
    // The interpreter is usable again afterwards.
    EXPECT_TRUE(Convert(path(QStringLiteral("after.pdf"))));
}

TEST_F(PdfWrite, StopFlagSetDuringTheRunEndsIt)
{
    // The input comes through a pipe: the interpreter has read half of the
    // page when the flag is set, and cannot finish without the other half.
    std::signal(SIGPIPE, SIG_IGN);
    const QString fifo = path(QStringLiteral("input.fifo"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QByteArray page = fixture::ImagePage();
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        QFile out(fifo);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        const qsizetype half = page.size() / 2;
        out.write(page.constData(), half);
        stop = true;
        // Fails once the binding has closed its end.
        out.write(page.constData() + half, page.size() - half);
    });
    const QString pdf = path(QStringLiteral("stopped.pdf"));
    bool written = true;
    {
        GhostscriptInstance binding;
        binding.SetStopFlag(&stop);
        written = RunPdfWrite(fifo, binding, pdf, Options()).ok();
    }
    // Should the run never have opened the pipe, open and close it here so
    // the writer is not left waiting.
    const int unblock = open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    if (unblock >= 0)
        close(unblock);
    writer.join();
    EXPECT_TRUE(stop.load());
    EXPECT_FALSE(written);
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

TEST_F(PdfWrite, PercentInTheOutputNameWritesThatFile)
{
    ASSERT_TRUE(Convert(path(QStringLiteral("50%off %d.pdf"))));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("50%off %d.pdf"))));
    EXPECT_EQ(QDir(path(QString())).entryList(QDir::Files), QStringList{QStringLiteral("50%off %d.pdf")});
}

TEST_F(PdfWrite, PathTheLocaleCannotEncodeIsNotConverted)
{
    ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    // Replaced by '?', the name would point at another file.
    const QString pdf = path(QString::fromUtf8("r\u00e9sum\u00e9.pdf"));
    EXPECT_FALSE(Convert(pdf));
    EXPECT_TRUE(QDir(path(QString())).entryList(QDir::Files).isEmpty());
    // The same name converts under a UTF-8 locale.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    EXPECT_TRUE(Convert(pdf));
    EXPECT_TRUE(QFileInfo::exists(pdf));
    std::setlocale(LC_CTYPE, "C");
}

TEST_F(PdfWrite, InterpreterOutputNeverReachesTheConsole)
{
    const QString noisy = path(QStringLiteral("noisy.ps"));
    ASSERT_TRUE(fixture::Write(noisy, "%!PS\n(TESSALINE-NOISE-OUT) print flush\n"
                                      "(TESSALINE-NOISE-ERR) =\n72 72 moveto 100 100 lineto stroke showpage\n"));
    const QString broken = path(QStringLiteral("broken.ps"));
    ASSERT_TRUE(fixture::Write(broken, "%!PS\n/TesslineUndefinedOperator load exec\nshowpage\n"));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool noisyOk = Convert(path(QStringLiteral("noisy.pdf")), noisy);
    const bool brokenOk = Convert(path(QStringLiteral("broken.pdf")), broken);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(noisyOk);
    // An interpreter error is a failed conversion.
    EXPECT_FALSE(brokenOk);
    EXPECT_EQ(out.find("TESSALINE"), std::string::npos) << out;
    EXPECT_EQ(err.find("TESSALINE"), std::string::npos) << err;
    EXPECT_EQ(err.find("Error"), std::string::npos) << err;
}

TEST_F(PdfWrite, MissingInputIsAFailure)
{
    const QString pdf = path(QStringLiteral("none.pdf"));
    EXPECT_FALSE(Convert(pdf, path(QStringLiteral("missing.ps"))));
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

TEST_F(PdfWrite, LibraryFromTheSettingsFileOrTheRegistry)
{
    const auto loader = gslocate::FromSystemLoader({QStringLiteral("libgs.so.10")});
    ASSERT_TRUE(loader);
    const QString system = loader->libraryPath;
    // Through quillset.ini, with a resource path for "-I".
    ASSERT_TRUE(fixture::Write(systemDir + QStringLiteral("/quillset.ini"),
                               "[QUILLSETDriver]\nDLL=" + system.toUtf8() + "\nLIB=/usr/share/ghostscript\n"));
    {
        GhostscriptInstance binding;
        ASSERT_TRUE(binding.IsReady());
        EXPECT_EQ(binding.Library().location.resourcePath, QStringLiteral("/usr/share/ghostscript"));
        EXPECT_TRUE(RunPdfWrite(imagePage, binding, path(QStringLiteral("ini.pdf")), Options()));
    }
    ASSERT_TRUE(QFile::remove(systemDir + QStringLiteral("/quillset.ini")));
    // Through the registry.
    const QString key = QStringLiteral("Software\\GPL Ghostscript\\10.00");
    registry.write(platform::RegRoot::LocalMachine, key, QStringLiteral("GS_DLL"), platform::RegValue::fromText(system));
    registry.write(platform::RegRoot::LocalMachine, key, QStringLiteral("GS_LIB"),
                   platform::RegValue::fromText(QStringLiteral("/usr/share/ghostscript")));
    {
        GhostscriptInstance binding;
        ASSERT_TRUE(binding.IsReady());
        // The path loaded is the real one the trust check approved.
        EXPECT_EQ(binding.Library().location.libraryPath.toStdString(),
                  QFileInfo(system).canonicalFilePath().toStdString());
        EXPECT_TRUE(RunPdfWrite(imagePage, binding, path(QStringLiteral("reg.pdf")), Options()));
    }
    EXPECT_EQ(PdfInfo(path(QStringLiteral("reg.pdf")), QStringLiteral("Pages")), QStringLiteral("1"));
}

} // namespace

// A run started before its input exists: the print file is written only
// after Start(), as the server does while the interpreter starts up.
TEST_F(PdfWrite, EarlyStartedRunReadsTheFileHandedOverLater)
{
    std::atomic<bool> stop{false};
    const QString ps = path(QStringLiteral("later.ps"));
    const QString pdf = path(QStringLiteral("early.pdf"));
    {
        GhostscriptInstance binding;
        binding.SetStopFlag(&stop);
        PdfWriteRun run(binding);
        ASSERT_TRUE(run.Start(ps, pdf, Options()));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(fixture::Write(ps, fixture::ImagePage()));
        EXPECT_TRUE(run.Finish());
        // Complete as soon as the run says so, not only once the binding is gone.
        EXPECT_EQ(RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}).exitCode, 0);
    }
    EXPECT_TRUE(RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).out.contains(QLatin1String(fixture::pageText)));
    EXPECT_EQ(PdfInfo(pdf, QStringLiteral("Title")), QStringLiteral("Tessaline fixture"));
    EXPECT_EQ(LiveInterpreters(), 0);
}

TEST_F(PdfWrite, EarlyStartedRunEndsWithoutInput)
{
    // Abandoned (the print failed), stopped while waiting, and a print file
    // that cannot be read: each ends the run with no PDF left.
    enum class End { Abandon, Stop, Unreadable };
    for (End end : {End::Abandon, End::Stop, End::Unreadable}) {
        std::atomic<bool> stop{false};
        const QString pdf = path(QStringLiteral("abandoned.pdf"));
        {
            GhostscriptInstance binding;
            binding.SetStopFlag(&stop);
            PdfWriteRun run(binding);
            ASSERT_TRUE(run.Start(path(QStringLiteral("missing.ps")), pdf, Options()));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (end == End::Abandon) {
                run.Abandon();
            } else if (end == End::Stop) {
                stop = true;
                EXPECT_FALSE(run.Finish());
            } else {
                EXPECT_FALSE(run.Finish());
            }
        }
        EXPECT_FALSE(QFileInfo::exists(pdf)) << static_cast<int>(end);
        EXPECT_EQ(LiveInterpreters(), 0);
    }
    // The interpreter is usable again afterwards.
    EXPECT_TRUE(Convert(path(QStringLiteral("after-abandon.pdf"))));
}

TEST_F(PdfWrite, EarlyStartNeedsAStopFlagAndRunnableOptions)
{
    {
        // Without a stop flag the input would be read from a path that does
        // not exist yet.
        GhostscriptInstance binding;
        PdfWriteRun run(binding);
        EXPECT_FALSE(run.Start(imagePage, path(QStringLiteral("noflag.pdf")), Options()));
        EXPECT_FALSE(run.Finish());
    }
    // Options that cannot be produced refuse the start with words for the user.
    prompts.clear();
    Options().bUseSecurity = 1;
    Options().strOwnerPassword = QStringLiteral("owner");
    Options().nLevel = 1;
    Options().nCompatiblity = 0;
    std::atomic<bool> stop{false};
    GhostscriptInstance binding;
    binding.SetStopFlag(&stop);
    PdfWriteRun run(binding);
    const Result<void> started = run.Start(imagePage, path(QStringLiteral("refused-early.pdf")), Options());
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().userText,
              QStringLiteral("128-bit encryption needs PDF 1.4. Choose \"Adobe Acrobat 5.0 (PDF 1.4)\" or "
                             "\"Low (40Bit)\" in the options."));
    EXPECT_TRUE(prompts.requests().empty());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("refused-early.pdf"))));
}
