// The pdfwrite argument vector, built without running the interpreter.
#include "GsTestSupport.h"

#include "ghostscript/GhostscriptInstance.h"
#include "ghostscript/PdfWrite.h"

#include <algorithm>
#include <climits>
#include <clocale>
#include <functional>

namespace {

const QString psIn = QStringLiteral("/work/in.ps");
const QString pdfOut = QStringLiteral("/work/out.pdf");

class Arguments : public GsTest {
protected:
    // The whole vector for the current options.
    Args Build(const QString &pdf = pdfOut)
    {
        GhostscriptInstance binding{GhostscriptInstance::ArgumentsOnly{}};
        binding.Library().location.resourcePath = QStringLiteral("/opt/gs/lib");
        EXPECT_TRUE(BuildPdfWriteArguments(psIn, binding, pdf, Options()));
        return binding.Arguments();
    }
};

// The switches of the defaults, security off, with a library path.
const Args defaultVector = {
    "-q", "-dNOPAUSE", "-dSAFER", "-dBATCH", "-sDEVICE=pdfwrite", "-dPDFSETTINGS=/printer", "-I/opt/gs/lib",
    "-dCompatibilityLevel=1.4", "-r300x300", "-dProcessColorModel=/DeviceRGB",
    "-sColorConversionStrategy=RGB", "-dAutoRotatePages=/All",
    "-dCompressPages=true", "-dEmbedAllFonts=true", "-dSubsetFonts=true", "-dMaxSubsetPct=100",
    "-dConvertCMYKImagesToRGB=false", "-dUCRandBGInfo=/Preserve", "-dUseFlateCompression=true",
    "-dParseDSCCommentsForDocInfo=true", "-dParseDSCComments=true", "-dOPM=0", "-dOffOptimizations=0",
    "-dLockDistillerParams=false", "-dGrayImageDepth=-1", "-dDefaultRenderingIntent=/Default",
    "-dASCII85EncodePages=false", "-dTransferFunctionInfo=/Remove", "-dPreserveHalftoneInfo=false",
    "-dOptimize=true", "-dDetectBlends=true", "-q", "-sOutputFile=/work/out.pdf",
    // image blocks: colour, grayscale, monochrome
    "-dEncodeColorImages=true", "-dAutoFilterColorImages=true", "-dEncodeGrayImages=true",
    "-dAutoFilterGrayImages=true", "-dEncodeMonoImages=true", "-dMonoImageFilter=/CCITTFaxEncode",
    "-dDownsampleMonoImages=false",
    // no fragments; the input comes last so every switch reaches the device
    "-c", "-f", "/work/in.ps"};

TEST_F(Arguments, DefaultsGiveTheWholeVectorInOrder)
{
    EXPECT_EQ(Build(), defaultVector);
}

TEST_F(Arguments, OptionsTheBuilderDoesNotReadChangeNothing)
{
    Options().nPreserveOverprintSettings = 0;
    Options().bColorsPreserveOverprint = 1;
    Options().nConvertArea = 7;
    Options().bFeedBack = 1;
    Options().strFolder = QStringLiteral("/elsewhere/");
    EXPECT_EQ(Build(), defaultVector);
}

// One general option changed: the switch that starts with `prefix` must be
// exactly `expected`, or absent when `expected` is empty (a position outside
// its list is left to the interpreter's default).
struct GeneralCase {
    const char *name;
    std::function<void(ConversionOptions &)> change;
    std::string prefix;
    std::string expected;
};

const GeneralCase generalCases[] = {
    {"pdf12", [](ConversionOptions &o) { o.nCompatiblity = 0; }, "-dCompatibilityLevel=", "-dCompatibilityLevel=1.2"},
    {"pdf13", [](ConversionOptions &o) { o.nCompatiblity = 1; }, "-dCompatibilityLevel=", "-dCompatibilityLevel=1.3"},
    {"pdfAbove", [](ConversionOptions &o) { o.nCompatiblity = 3; }, "-dCompatibilityLevel=", ""},
    {"pdfBelow", [](ConversionOptions &o) { o.nCompatiblity = -1; }, "-dCompatibilityLevel=", ""},
    {"dpi72", [](ConversionOptions &o) { o.nSolution = 0; }, "-r", "-r72x72"},
    {"dpi1800", [](ConversionOptions &o) { o.nSolution = 5; }, "-r", "-r1800x1800"},
    {"dpiAbove", [](ConversionOptions &o) { o.nSolution = 6; }, "-r", ""},
    {"dpiMin", [](ConversionOptions &o) { o.nSolution = INT_MIN; }, "-r", ""},
    {"rotateNone", [](ConversionOptions &o) { o.nAutoRotatePage = 0; }, "-dAutoRotatePages=", "-dAutoRotatePages=/None"},
    {"rotatePage", [](ConversionOptions &o) { o.nAutoRotatePage = 2; }, "-dAutoRotatePages=", "-dAutoRotatePages=/PageByPage"},
    {"rotateAbove", [](ConversionOptions &o) { o.nAutoRotatePage = 3; }, "-dAutoRotatePages=", ""},
    {"compressText", [](ConversionOptions &o) { o.bCompressText = 0; }, "-dCompressPages=", "-dCompressPages=false"},
    {"embedAll", [](ConversionOptions &o) { o.bEmbedAllFont = 0; }, "-dEmbedAllFonts=", "-dEmbedAllFonts=false"},
    {"subset", [](ConversionOptions &o) { o.bEmbedPercentFont = 0; }, "-dSubsetFonts=", "-dSubsetFonts=false"},
    {"percentAbove", [](ConversionOptions &o) { o.nPercentFont = 150; }, "-dMaxSubsetPct=", "-dMaxSubsetPct=100"},
    {"percentBelow", [](ConversionOptions &o) { o.nPercentFont = -5; }, "-dMaxSubsetPct=", "-dMaxSubsetPct=100"},
    {"percentZero", [](ConversionOptions &o) { o.nPercentFont = 0; }, "-dMaxSubsetPct=", "-dMaxSubsetPct=0"},
    {"percent37", [](ConversionOptions &o) { o.nPercentFont = 37; }, "-dMaxSubsetPct=", "-dMaxSubsetPct=37"},
    {"cmykToRgb", [](ConversionOptions &o) { o.bColorsCMYKToRGB = 1; }, "-dConvertCMYKImagesToRGB=", "-dConvertCMYKImagesToRGB=true"},
    {"transfer", [](ConversionOptions &o) { o.bColorsPreserveTransfer = 1; }, "-dTransferFunctionInfo=", "-dTransferFunctionInfo=/Preserve"},
    {"halftone", [](ConversionOptions &o) { o.bColorsPreserveHalftone = 1; }, "-dPreserveHalftoneInfo=", "-dPreserveHalftoneInfo=true"},
    {"flagAnyNonZero", [](ConversionOptions &o) { o.bCompressText = -3; }, "-dCompressPages=", "-dCompressPages=true"},
};

class GeneralSwitch : public Arguments, public ::testing::WithParamInterface<GeneralCase> {};

TEST_P(GeneralSwitch, TakesTheOptionAndLeavesTheRestAlone)
{
    const GeneralCase &c = GetParam();
    c.change(Options());
    const Args args = Build();
    Args matching;
    std::copy_if(args.begin(), args.end(), std::back_inserter(matching),
                 [&](const std::string &a) { return a.rfind(c.prefix, 0) == 0; });
    if (c.expected.empty())
        EXPECT_TRUE(matching.empty()) << matching.front();
    else
        EXPECT_EQ(matching, Args{c.expected});
    // Everything else is the default vector.
    Args rest = args, defaults = defaultVector;
    std::erase_if(rest, [&](const std::string &a) { return a.rfind(c.prefix, 0) == 0; });
    std::erase_if(defaults, [&](const std::string &a) { return a.rfind(c.prefix, 0) == 0; });
    EXPECT_EQ(rest, defaults);
}

INSTANTIATE_TEST_SUITE_P(Table, GeneralSwitch, ::testing::ValuesIn(generalCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Arguments, ColorModelSetsTheModelAndTheConversionTogether)
{
    // The conversion strategy goes with the model so that page colours follow it.
    const std::pair<int32_t, Args> cases[] = {
        {0, {"-dProcessColorModel=/DeviceRGB", "-sColorConversionStrategy=RGB"}},
        {1, {"-dProcessColorModel=/DeviceCMYK", "-sColorConversionStrategy=CMYK"}},
        {2, {"-dProcessColorModel=/DeviceGray", "-sColorConversionStrategy=Gray"}},
        {3, {}},
        {-1, {}},
    };
    auto isColorSwitch = [](const std::string &a) {
        return a.rfind("-dProcessColorModel=", 0) == 0 || a.rfind("-sColorConversionStrategy=", 0) == 0;
    };
    for (const auto &[model, expected] : cases) {
        Options().nColorModel = model;
        const Args args = Build();
        Args matching;
        std::copy_if(args.begin(), args.end(), std::back_inserter(matching), isColorSwitch);
        EXPECT_EQ(matching, expected) << model;
        Args rest = args, defaults = defaultVector;
        std::erase_if(rest, isColorSwitch);
        std::erase_if(defaults, isColorSwitch);
        EXPECT_EQ(rest, defaults) << model;
    }
}

// PDF/A: Ghostscript's mode, version 1.7 and RGB whatever was chosen, and
// the output intent with the installed sRGB profile, which the interpreter
// may read and nothing else besides.
TEST_F(Arguments, PdfAAddsItsModeTheProfileAndTheOutputIntent)
{
    Options().nPdfA = 2;
    Options().nColorModel = 1;
    Options().nCompatiblity = 0;
    GhostscriptInstance probe{GhostscriptInstance::ArgumentsOnly{}};
    probe.Library().location.resourcePath = QStringLiteral("/opt/gs/lib");
    const std::string profile = SrgbProfilePath(probe).toStdString();
    ASSERT_FALSE(profile.empty());
    const Args args = Build();
    for (const std::string &expected : {std::string("-dPDFA=2"), std::string("-dPDFACompatibilityPolicy=0"),
                                        "--permit-file-read=" + profile, std::string("-dCompatibilityLevel=1.7"),
                                        std::string("-dProcessColorModel=/DeviceRGB"),
                                        std::string("-sColorConversionStrategy=RGB")})
        EXPECT_EQ(std::count(args.begin(), args.end(), expected), 1) << expected;
    EXPECT_EQ(std::count(args.begin(), args.end(), std::string("-dCompatibilityLevel=1.2")), 0);
    EXPECT_EQ(std::count_if(args.begin(), args.end(), [](const std::string &a) { return a.rfind("--permit", 0) == 0; }), 1);
    const auto code = std::find(args.begin(), args.end(), std::string("-c"));
    ASSERT_NE(code, args.end());
    ASSERT_NE(code + 1, args.end());
    const std::string &intent = *(code + 1);
    EXPECT_NE(intent.find("/S /GTS_PDFA1"), std::string::npos) << intent;
    EXPECT_NE(intent.find("(" + profile + ") (r) file"), std::string::npos) << intent;
    EXPECT_EQ(args.back(), "/work/in.ps");
}

TEST_F(Arguments, PdfAWithEncryptionBuildsNothingAndSaysWhy)
{
    Options().nPdfA = 1;
    Options().bUseSecurity = 1;
    Options().strOwnerPassword = QStringLiteral("owner");
    GhostscriptInstance binding{GhostscriptInstance::ArgumentsOnly{}};
    const Result<void> built = BuildPdfWriteArguments(psIn, binding, pdfOut, Options());
    ASSERT_FALSE(built);
    EXPECT_TRUE(built.error().userText.startsWith(QStringLiteral("PDF/A-2b cannot be encrypted")))
        << built.error().userText.toStdString();
    EXPECT_TRUE(binding.Arguments().empty());
}

TEST_F(Arguments, EmptyLibraryPathSearchesTheSystemFolder)
{
    GhostscriptInstance binding{GhostscriptInstance::ArgumentsOnly{}};
    ASSERT_TRUE(BuildPdfWriteArguments(psIn, binding, pdfOut, Options()));
    const std::string system = systemDir.toStdString();
    EXPECT_EQ(binding.Arguments().at(6), "-I" + system + "/lib/:" + system + "/fonts/");
}

TEST_F(Arguments, PercentInTheOutputPathIsDoubled)
{
    const Args args = Build(QStringLiteral("/work/50%off %d.pdf"));
    EXPECT_NE(std::find(args.begin(), args.end(), "-sOutputFile=/work/50%%off %%d.pdf"), args.end());
}

TEST_F(Arguments, EmptyPathsBuildNothing)
{
    GhostscriptInstance binding{GhostscriptInstance::ArgumentsOnly{}};
    EXPECT_FALSE(BuildPdfWriteArguments(QString(), binding, pdfOut, Options()));
    EXPECT_TRUE(binding.Arguments().empty());
    EXPECT_FALSE(BuildPdfWriteArguments(psIn, binding, QString(), Options()));
    EXPECT_TRUE(binding.Arguments().empty());
    EXPECT_FALSE(RunPdfWrite(psIn, binding, QString(), Options()));
}

TEST_F(Arguments, NotReadyBindingReportsFailureAndKeepsNoArguments)
{
    GhostscriptInstance binding{GhostscriptInstance::ArgumentsOnly{}};
    EXPECT_FALSE(binding.IsReady());
    EXPECT_FALSE(RunPdfWrite(psIn, binding, pdfOut, Options()));
    EXPECT_TRUE(binding.Arguments().empty());
    EXPECT_TRUE(binding.PostScript().empty());
    EXPECT_EQ(binding.Run(), GhostscriptInstance::NotReadyCode);
}

TEST_F(Arguments, StoppableRunReadsItsInputThroughStandardInput)
{
    std::atomic<bool> stop{false};
    GhostscriptInstance binding{GhostscriptInstance::ArgumentsOnly{}};
    binding.SetStopFlag(&stop);
    ASSERT_TRUE(BuildPdfWriteArguments(psIn, binding, pdfOut, Options()));
    const Args &args = binding.Arguments();
    EXPECT_EQ(Args(args.end() - 2, args.end()), (Args{"-f", "-_"}));
}

TEST(BoolText, AnyNonZeroIsTrue)
{
    const std::pair<int32_t, const char *> cases[] = {{0, "false"}, {1, "true"}, {-1, "true"}, {2, "true"}};
    for (const auto &[flag, text] : cases)
        EXPECT_EQ(GhostscriptInstance::BoolText(flag), QLatin1String(text)) << flag;
}

// Narrow conversion follows the C library's locale; restored afterwards.
class LocaleArguments : public Arguments {
protected:
    void TearDown() override
    {
        std::setlocale(LC_CTYPE, "C");
        Arguments::TearDown();
    }
};

TEST_F(LocaleArguments, CharactersOutsideTheNarrowEncodingBecomeQuestionMarks)
{
    ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    GhostscriptInstance binding{GhostscriptInstance::ArgumentsOnly{}};
    binding.Library().location.resourcePath = QStringLiteral("/opt/gs");
    ASSERT_TRUE(BuildPdfWriteArguments(psIn, binding, QString::fromUtf8("/work/r\u00e9sum\u00e9 \u20ac.pdf"), Options()));
    const Args &args = binding.Arguments();
    EXPECT_NE(std::find(args.begin(), args.end(), "-sOutputFile=/work/r?sum? ?.pdf"), args.end());
    EXPECT_TRUE(binding.LostCharacters());
    binding.ClearArguments();
    EXPECT_FALSE(binding.LostCharacters());
}

TEST_F(LocaleArguments, Utf8LocaleKeepsEveryCharacter)
{
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    GhostscriptInstance binding{GhostscriptInstance::ArgumentsOnly{}};
    binding.AddArgument(QString::fromUtf8("-sOutputFile=/work/r\u00e9sum\u00e9 \u20ac \U0001F600.pdf"));
    EXPECT_EQ(binding.Arguments(), Args{"-sOutputFile=/work/r\u00e9sum\u00e9 \u20ac \U0001F600.pdf"});
    EXPECT_FALSE(binding.LostCharacters());
}

TEST_F(LocaleArguments, EmptyTextsAreNotAdded)
{
    GhostscriptInstance binding{GhostscriptInstance::ArgumentsOnly{}};
    binding.AddArgument(QString());
    binding.AddPostScript(QStringLiteral(""));
    EXPECT_TRUE(binding.Arguments().empty());
    EXPECT_TRUE(binding.PostScript().empty());
}

} // namespace
