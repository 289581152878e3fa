// The image and security blocks of the argument vector and the permission word.
#include "GsTestSupport.h"

#include "ghostscript/GhostscriptInstance.h"
#include "ghostscript/PdfWrite.h"

#include <functional>

namespace {

// The five fields of the colour or grayscale block.
struct ImageFields {
    int32_t compress = 1, type = 0, resample = 0, method = 1, resolution = 1;
};

struct ImageCase {
    const char *name;
    ImageFields fields;
    Args switches;        // with "Color"; the grayscale block says "Gray"
    std::string fragment; // empty when none
};

const std::string guard = "/.setpdfwrite where { pop .setpdfwrite } if";
std::string Fragment(const std::string &q, const std::string &s)
{
    return guard + " << /ColorImageDict <</QFactor " + q + " /Blend 1 /HSample [" + s + "] /VSample [" + s +
        "]>> >> setdistillerparams";
}

const ImageCase imageCases[] = {
    {"defaults", {}, {"-dEncodeColorImages=true", "-dAutoFilterColorImages=true"}, ""},
    {"compressOffIgnoresTheRest", {0, 2, 1, 1, 0}, {"-dEncodeColorImages=false"}, ""},
    {"automaticIgnoresResampling", {1, 0, 1, 0, 3}, {"-dEncodeColorImages=true", "-dAutoFilterColorImages=true"}, ""},
    {"jpegHighAverage150",
     {1, 2, 1, 1, 0},
     {"-dEncodeColorImages=true", "-dAutoFilterColorImages=false", "-dDownsampleColorImages=true",
      "-dColorImageDownsampleType=/Average", "-dColorImageResolution=150", "-dColorImageFilter=/DCTEncode"},
     Fragment("0.9", "2 1 1 2")},
    {"jpegMaximumSubsample2400",
     {1, 1, 1, 0, 5},
     {"-dEncodeColorImages=true", "-dAutoFilterColorImages=false", "-dDownsampleColorImages=true",
      "-dColorImageDownsampleType=/Subsample", "-dColorImageResolution=2400", "-dColorImageFilter=/DCTEncode"},
     Fragment("2", "2 1 1 2")},
    {"jpegMedium",
     {1, 3, 0, 1, 1},
     {"-dEncodeColorImages=true", "-dAutoFilterColorImages=false", "-dDownsampleColorImages=false",
      "-dColorImageFilter=/DCTEncode"},
     Fragment("0.5", "2 1 1 2")},
    {"jpegLow",
     {1, 4, 0, 1, 1},
     {"-dEncodeColorImages=true", "-dAutoFilterColorImages=false", "-dDownsampleColorImages=false",
      "-dColorImageFilter=/DCTEncode"},
     Fragment("0.25", "2 1 1 2")},
    {"jpegMinimumFullChroma",
     {1, 5, 0, 1, 1},
     {"-dEncodeColorImages=true", "-dAutoFilterColorImages=false", "-dDownsampleColorImages=false",
      "-dColorImageFilter=/DCTEncode"},
     Fragment("0.1", "1 1 1 1")},
    {"zipHasNoFragment",
     {1, 6, 1, 0, 2},
     {"-dEncodeColorImages=true", "-dAutoFilterColorImages=false", "-dDownsampleColorImages=true",
      "-dColorImageDownsampleType=/Subsample", "-dColorImageResolution=600", "-dColorImageFilter=/FlateEncode"},
     ""},
    {"typeAboveListAddsNoFilter",
     {1, 7, 0, 1, 1},
     {"-dEncodeColorImages=true", "-dAutoFilterColorImages=false", "-dDownsampleColorImages=false"},
     ""},
    {"typeBelowListAddsNoFilter",
     {1, -1, 0, 1, 1},
     {"-dEncodeColorImages=true", "-dAutoFilterColorImages=false", "-dDownsampleColorImages=false"},
     ""},
    {"methodAndResolutionOutsideLists",
     {1, 6, 1, 2, 6},
     {"-dEncodeColorImages=true", "-dAutoFilterColorImages=false", "-dDownsampleColorImages=true",
      "-dColorImageFilter=/FlateEncode"},
     ""},
};

std::string ToGray(std::string s)
{
    for (auto [from, to] : {std::pair{"ColorImageDict", "GrayImageDict"}, std::pair{"Color", "Gray"}}) {
        for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1))
            s.replace(at, std::string(from).size(), to);
    }
    return s;
}

class ImageBlock : public GsTest, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(ImageBlock, ColourBlockFollowsItsOptions)
{
    const ImageCase &c = GetParam();
    ConversionOptions &o = Options();
    o.bColorImageCompress = c.fields.compress;
    o.nColorImageCompressType = c.fields.type;
    o.bColorImageResample = c.fields.resample;
    o.nColorImageResample = c.fields.method;
    o.nColorImageResution = c.fields.resolution;
    GhostscriptInstance binding{GhostscriptInstance::ArgumentsOnly{}};
    AddColorImageSwitches(binding, Options());
    EXPECT_EQ(binding.Arguments(), c.switches);
    EXPECT_EQ(binding.PostScript(), c.fragment.empty() ? Args{} : Args{c.fragment});
}

TEST_P(ImageBlock, GrayscaleBlockFollowsItsOwnOptions)
{
    const ImageCase &c = GetParam();
    ConversionOptions &o = Options();
    o.bGreyImageCompress = c.fields.compress;
    o.nGreyImageCompressType = c.fields.type;
    o.bGreyImageResample = c.fields.resample;
    o.nGreyImageResample = c.fields.method;
    o.nGreyImageResution = c.fields.resolution;
    // The colour fields must not leak into the grayscale block.
    o.bColorImageCompress = 0;
    o.nColorImageCompressType = 3;
    GhostscriptInstance binding{GhostscriptInstance::ArgumentsOnly{}};
    AddGrayImageSwitches(binding, Options());
    Args expected;
    for (const std::string &s : c.switches)
        expected.push_back(ToGray(s));
    EXPECT_EQ(binding.Arguments(), expected);
    EXPECT_EQ(binding.PostScript(), c.fragment.empty() ? Args{} : Args{ToGray(c.fragment)});
}

INSTANTIATE_TEST_SUITE_P(Table, ImageBlock, ::testing::ValuesIn(imageCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct MonoCase {
    const char *name;
    int32_t compress, type, resample, method, resolution;
    Args switches;
};

const MonoCase monoCases[] = {
    {"defaults", 1, 0, 0, 1, 1,
     {"-dEncodeMonoImages=true", "-dMonoImageFilter=/CCITTFaxEncode", "-dDownsampleMonoImages=false"}},
    {"compressOff", 0, 1, 1, 1, 1, {"-dEncodeMonoImages=false"}},
    {"zipFilterBeforeDownsampling", 1, 1, 1, 0, 2,
     {"-dEncodeMonoImages=true", "-dMonoImageFilter=/FlateEncode", "-dDownsampleMonoImages=true",
      "-dMonoImageDownsampleType=/Subsample", "-dMonoImageResolution=600"}},
    {"runLengthAverage", 1, 2, 1, 1, 0,
     {"-dEncodeMonoImages=true", "-dMonoImageFilter=/RunLengthEncode", "-dDownsampleMonoImages=true",
      "-dMonoImageDownsampleType=/Average", "-dMonoImageResolution=150"}},
    {"outsideLists", 1, 3, 1, -1, 6, {"-dEncodeMonoImages=true", "-dDownsampleMonoImages=true"}},
};

class MonoBlock : public GsTest, public ::testing::WithParamInterface<MonoCase> {};

TEST_P(MonoBlock, FollowsItsOptions)
{
    const MonoCase &c = GetParam();
    ConversionOptions &o = Options();
    o.bMonoImageCompress = c.compress;
    o.nMonoImageCompressType = c.type;
    o.bMonoImageResample = c.resample;
    o.nMonoImageResample = c.method;
    o.nMonoImageResution = c.resolution;
    GhostscriptInstance binding{GhostscriptInstance::ArgumentsOnly{}};
    AddMonoImageSwitches(binding, Options());
    EXPECT_EQ(binding.Arguments(), c.switches);
    EXPECT_TRUE(binding.PostScript().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, MonoBlock, ::testing::ValuesIn(monoCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(GsTest, BothJpegFragmentsFollowDashCColourFirstThenTheInput)
{
    Options().nColorImageCompressType = 2;
    Options().nGreyImageCompressType = 5;
    GhostscriptInstance binding{GhostscriptInstance::ArgumentsOnly{}};
    binding.Library().location.resourcePath = QStringLiteral("/opt/gs");
    ASSERT_TRUE(BuildPdfWriteArguments(QStringLiteral("/in.ps"), binding, QStringLiteral("/out.pdf"), Options()));
    const Args &a = binding.Arguments();
    ASSERT_GE(a.size(), 5u);
    EXPECT_EQ(Args(a.end() - 5, a.end()),
              (Args{"-c", Fragment("0.9", "2 1 1 2"), ToGray(Fragment("0.1", "1 1 1 1")), "-f", "/in.ps"}));
    EXPECT_TRUE(binding.PostScript().empty());
}

// Security: the switches right after "-dPDFSETTINGS=/printer" and before "-I".
class Security : public GsTest {
protected:
    // The switches between the two, or nullopt when the build was refused
    // (`refusal` then says why).
    std::optional<Args> SecuritySwitches()
    {
        GhostscriptInstance binding{GhostscriptInstance::ArgumentsOnly{}};
        binding.Library().location.resourcePath = QStringLiteral("/opt/gs");
        const Result<void> built = BuildPdfWriteArguments(QStringLiteral("/in.ps"), binding, QStringLiteral("/out.pdf"), Options());
        if (!built) {
            EXPECT_TRUE(binding.Arguments().empty());
            refusal = built.error();
            return std::nullopt;
        }
        const Args &a = binding.Arguments();
        auto from = std::find(a.begin(), a.end(), "-dPDFSETTINGS=/printer");
        auto to = std::find(a.begin(), a.end(), "-I/opt/gs");
        EXPECT_TRUE(from != a.end() && to != a.end() && from < to);
        return Args(from + 1, to);
    }

    Failure refusal;
};

TEST_F(Security, OffAddsNothingWhateverThePasswords)
{
    Options().strOwnerPassword = QStringLiteral("owner");
    Options().strUserPassword = QStringLiteral("user");
    EXPECT_EQ(SecuritySwitches(), Args{});
    EXPECT_TRUE(prompts.requests().empty());
}

struct SecurityCase {
    const char *name;
    const char *user;
    int32_t level, compatibility;
    Args switches;
};

const SecurityCase securityCases[] = {
    {"ownerOnly", "", 1, 2, {"-sOwnerPassword=own er", "-dPermissions=-2068", "-dEncryptionR=3", "-dKeyLength=128"}},
    {"bothPasswords", "us%1er", 1, 2,
     {"-sUserPassword=us%1er", "-sOwnerPassword=own er", "-dPermissions=-2068", "-dEncryptionR=3",
      "-dKeyLength=128"}},
    {"lowLevelPdf14", "", 0, 2, {"-sOwnerPassword=own er", "-dPermissions=-20", "-dEncryptionR=3", "-dKeyLength=40"}},
    {"lowLevelPdf12", "", 0, 0, {"-sOwnerPassword=own er", "-dPermissions=-20", "-dEncryptionR=2", "-dKeyLength=40"}},
    {"lowLevelPdf13", "", 0, 1, {"-sOwnerPassword=own er", "-dPermissions=-20", "-dEncryptionR=2", "-dKeyLength=40"}},
};

class SecurityOn : public Security, public ::testing::WithParamInterface<SecurityCase> {};

TEST_P(SecurityOn, SwitchesInOrder)
{
    const SecurityCase &c = GetParam();
    ConversionOptions &o = Options();
    o.bUseSecurity = 1;
    o.strOwnerPassword = QStringLiteral("own er");
    o.strUserPassword = QString::fromUtf8(c.user);
    o.nLevel = c.level;
    o.nCompatiblity = c.compatibility;
    EXPECT_EQ(SecuritySwitches(), c.switches);
    EXPECT_TRUE(prompts.requests().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, SecurityOn, ::testing::ValuesIn(securityCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Security, EmptyOwnerPasswordRefusesTheRunWithWordsForTheUser)
{
    Options().bUseSecurity = 1;
    Options().strUserPassword = QStringLiteral("user");
    EXPECT_EQ(SecuritySwitches(), std::nullopt);
    EXPECT_EQ(refusal.userText, QStringLiteral("The owner password cannot be empty. Please set it in the PDF options (Security)."));
    EXPECT_TRUE(refusal.caption.isEmpty()); // the product's name
    EXPECT_EQ(refusal.icon, platform::PromptIcon::Information);
    EXPECT_FALSE(refusal.logText.contains(QStringLiteral("user")));
    // The builder shows nothing itself.
    EXPECT_TRUE(prompts.requests().empty());
}

TEST_F(Security, StrongKeyBeforePdf14RefusesTheRunWithWordsForTheUser)
{
    for (int32_t compatibility : {0, 1, 7}) {
        refusal = {};
        Options().bUseSecurity = 1;
        Options().strOwnerPassword = QStringLiteral("owner");
        Options().nLevel = 1;
        Options().nCompatiblity = compatibility;
        EXPECT_EQ(SecuritySwitches(), std::nullopt) << compatibility;
        EXPECT_EQ(refusal.userText,
                  QStringLiteral("128-bit encryption needs PDF 1.4. Choose \"Adobe Acrobat 5.0 (PDF 1.4)\" or "
                                 "\"Low (40Bit)\" in the options."));
        EXPECT_TRUE(refusal.caption.isEmpty());
        EXPECT_FALSE(refusal.logText.contains(QStringLiteral("owner")));
    }
    EXPECT_TRUE(prompts.requests().empty());
}

struct PermissionCase {
    const char *name;
    std::function<void(ConversionOptions &)> change;
    int32_t expected;
};

void SetAll(ConversionOptions &o, int32_t deny, int32_t allow)
{
    o.bDisallowPrint = o.bDisallowCopy = o.bDisallowModifyDoc = o.bDisallowModifyComment = deny;
    o.bAllowPrintLow = o.bAllowFillForm = o.bAllowScreen = o.bAllowAssembly = allow;
}

void GrantAll(ConversionOptions &o)
{
    SetAll(o, 0, 0);
    o.bAllowFillForm = o.bAllowScreen = o.bAllowAssembly = 1;
}

const PermissionCase permissionCases[] = {
    {"defaultsHigh", [](ConversionOptions &) {}, -2068},
    {"defaultsLow", [](ConversionOptions &o) { o.nLevel = 0; }, -20},
    {"allEightOffHigh", [](ConversionOptions &o) { SetAll(o, 0, 0); }, -1796},
    {"allEightOnHigh", [](ConversionOptions &o) { SetAll(o, 1, 1); }, -2112},
    {"allGrantedHigh", [](ConversionOptions &o) { GrantAll(o); }, -4},
    {"allGrantedLow", [](ConversionOptions &o) { GrantAll(o); o.nLevel = 0; }, -4},
    {"allDeniedHigh", [](ConversionOptions &o) { SetAll(o, 1, 0); o.bAllowPrintLow = 1; }, -3904},
    {"allDeniedLow", [](ConversionOptions &o) { SetAll(o, 1, 0); o.nLevel = 0; }, -64},
    // Single bits: deny comments clears bit 6; allow assembly sets bit 11.
    {"denyCommentsClearsBit6", [](ConversionOptions &o) { o.bDisallowModifyComment = 1; }, -2068 - 0x20},
    {"noAssemblyClearsBit11", [](ConversionOptions &o) { o.bAllowAssembly = 0; }, -2068 - 0x400},
    {"noPrintLowSetsBit12", [](ConversionOptions &o) { o.bAllowPrintLow = 0; }, -2068 + 0x800},
    {"allowOptionsIgnoredAtLowLevel", [](ConversionOptions &o) { SetAll(o, 0, 0); o.nLevel = 0; }, -4},
    // Fill-form and screen-reader grant only for exactly 1.
    {"fillFormTwoDoesNotGrant", [](ConversionOptions &o) { o.bAllowFillForm = 2; }, -2068 - 0x100},
    {"screenTwoDoesNotGrant", [](ConversionOptions &o) { o.bAllowScreen = 2; }, -2068 - 0x200},
    {"levelTwoActsLikeLow", [](ConversionOptions &o) { SetAll(o, 0, 0); o.nLevel = 2; }, -4},
};

class Permission : public GsTest, public ::testing::WithParamInterface<PermissionCase> {};

TEST_P(Permission, WordFollowsTheLabels)
{
    GetParam().change(Options());
    EXPECT_EQ(PermissionValue(Options()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, Permission, ::testing::ValuesIn(permissionCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
