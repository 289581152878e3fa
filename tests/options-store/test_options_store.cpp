// Loading and saving the options record in the user's registry file.
#include "base/ProductNames.h"
#include "options/OptionsStore.h"
#include "platform/DataProtection.h"
#include "platform/Registry.h"
#include "tests/common/ScopedEnv.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using platform::RegRoot;
using platform::RegValue;

namespace {

class OptionsStore : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(config.isValid()); }

    QString regFile() const { return config.path() + QStringLiteral("/tessaline/HKEY_CURRENT_USER.reg"); }
    QByteArray regText() const
    {
        QFile f(regFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QString key() { return QString::fromLatin1(names::kOptionsKey); }
    static std::optional<RegValue> stored(const char *name)
    {
        return platform::registry().read(RegRoot::CurrentUser, key(), QString::fromLatin1(name));
    }
    static void store(const char *name, const RegValue &value)
    {
        ASSERT_TRUE(platform::registry().write(RegRoot::CurrentUser, key(), QString::fromLatin1(name), value));
    }
    static void erase(const char *name)
    {
        ASSERT_TRUE(platform::registry().remove(RegRoot::CurrentUser, key(), QString::fromLatin1(name)));
    }
    // A first run, then a record loaded afresh the way the next start does it.
    static ConversionOptions seededThenLoaded(const std::function<void()> &edit)
    {
        ConversionOptions first;
        LoadOptions(first);
        edit();
        ConversionOptions next;
        LoadOptions(next);
        return next;
    }
    static ConversionOptions defaults()
    {
        ConversionOptions d;
        d.ResetToDefaults();
        return d;
    }

    QTemporaryDir config;
    platform::testing::ScopedEnv env{"XDG_CONFIG_HOME", config.path().toLocal8Bit()};
};

TEST_F(OptionsStore, FirstRunWritesEveryDefaultInOrderAndTheNextRunReadsThemBack)
{
    ConversionOptions options;
    options.nLevel = 77; // whatever the record held is replaced by the defaults
    LoadOptions(options);
    EXPECT_EQ(options, defaults());

    // The names as they appear in the file, in file order.
    QStringList names;
    static const QRegularExpression valueLine(QStringLiteral("^\"([^\"]+)\"="), QRegularExpression::MultilineOption);
    auto it = valueLine.globalMatch(QString::fromUtf8(regText()));
    while (it.hasNext())
        names << it.next().captured(1);
    QStringList expected{QStringLiteral("bNotFirstRun")};
    for (const OptionField &field : OptionFields())
        expected << QString::fromLatin1(field.name);
    EXPECT_EQ(expected.size(), 48);
    EXPECT_EQ(names, expected);

    EXPECT_EQ(stored("bNotFirstRun"), RegValue::fromText(QStringLiteral("TRUE")));
    EXPECT_EQ(stored("bCompressText"), RegValue::fromText(QStringLiteral("TRUE")));
    EXPECT_EQ(stored("bUseSecurity"), RegValue::fromText(QStringLiteral("FALSE")));
    EXPECT_EQ(stored("nConvertArea"), RegValue::fromText(QStringLiteral("FALSE")));
    EXPECT_EQ(stored("bTaggedPdf"), RegValue::fromText(QStringLiteral("TRUE")));
    EXPECT_EQ(stored("nPdfA"), RegValue::fromDword(0));
    EXPECT_EQ(stored("nPercentFont"), RegValue::fromDword(100));
    EXPECT_EQ(stored("nCompatiblity"), RegValue::fromDword(2));
    EXPECT_EQ(stored("strFolder"), RegValue::fromText(defaults().strFolder));
    EXPECT_EQ(stored("strUserPassword")->type, platform::RegType::Binary);

    ConversionOptions next;
    LoadOptions(next);
    EXPECT_EQ(next, defaults());
}

TEST_F(OptionsStore, ChangedRecordRoundTrips)
{
    ConversionOptions first;
    LoadOptions(first);
    ConversionOptions changed = first;
    changed.nConvertArea = 1;
    changed.bExplorer = 1;
    changed.bCompressText = 0;
    changed.nFolder = 1;
    changed.strFolder = QStringLiteral("/home/ann/") + QString(250, QLatin1Char('x')) + QStringLiteral("/\u00e4\"\\");
    changed.nPercentFont = 55;
    changed.nColorImageResution = 4;
    changed.strUserPassword = QStringLiteral("open sesame \u00e9");
    changed.strOwnerPassword = QStringLiteral("owner-Secr3t");
    changed.bUseSecurity = 1;
    SaveOptions(changed);
    EXPECT_EQ(stored("nConvertArea"), RegValue::fromText(QStringLiteral("TRUE")));

    ConversionOptions next;
    LoadOptions(next);
    EXPECT_EQ(next, changed);
    // The long folder is read whole rather than dropped.
    EXPECT_EQ(next.strFolder.size(), changed.strFolder.size());
}

struct FlagCase {
    const char *label;
    std::optional<RegValue> stored; // nullopt: value deleted by hand
    int32_t expected;
};

class FlagReading : public OptionsStore, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(FlagReading, CompressTextReadsAs)
{
    // bCompressText defaults to 1, so a 0 shows that the stored value decided.
    ConversionOptions next = seededThenLoaded([] {
        if (GetParam().stored)
            store("bCompressText", *GetParam().stored);
        else
            erase("bCompressText");
    });
    EXPECT_EQ(next.bCompressText, GetParam().expected);
}

QByteArray utf16(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), (text.size() + 1) * 2);
}

INSTANTIATE_TEST_SUITE_P(Table, FlagReading, ::testing::Values(
    FlagCase{"UpperCase", RegValue::fromText(QStringLiteral("TRUE")), 1},
    FlagCase{"LowerCase", RegValue::fromText(QStringLiteral("true")), 0},
    FlagCase{"MixedCase", RegValue::fromText(QStringLiteral("True")), 0},
    FlagCase{"DigitOne", RegValue::fromText(QStringLiteral("1")), 0},
    FlagCase{"SpacesAround", RegValue::fromText(QStringLiteral(" TRUE ")), 1},
    FlagCase{"TabsAndLineBreaks", RegValue::fromText(QStringLiteral("\tTRUE\r\n")), 1},
    FlagCase{"False", RegValue::fromText(QStringLiteral("FALSE")), 0},
    FlagCase{"Deleted", std::nullopt, 0},
    FlagCase{"NumberOne", RegValue::fromDword(1), 0},
    FlagCase{"BinaryHoldingTheWord", RegValue::fromBinary(utf16(QStringLiteral("TRUE"))), 1},
    FlagCase{"TooLongForTheBuffer", RegValue::fromText(QStringLiteral("TRUE") + QString(300, QLatin1Char(' '))), 0}),
    [](const auto &info) { return std::string(info.param.label); });

struct NumberCase {
    const char *label;
    std::optional<RegValue> stored;
    int32_t expected; // the fresh record holds 0
};

class NumberReading : public OptionsStore, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(NumberReading, SolutionReadsAs)
{
    ConversionOptions next = seededThenLoaded([] {
        if (GetParam().stored)
            store("nSolution", *GetParam().stored);
        else
            erase("nSolution");
    });
    EXPECT_EQ(next.nSolution, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, NumberReading, ::testing::Values(
    NumberCase{"Number", RegValue::fromDword(4), 4},
    NumberCase{"NegativeNumber", RegValue::fromDword(0xffffffffu), -1},
    NumberCase{"DeletedGivesZeroNotTheDefault", std::nullopt, 0},
    NumberCase{"FourBytesOfBinary", RegValue::fromBinary(QByteArray("\x03\0\0\0", 4)), 3},
    NumberCase{"LongerTextIsNotRead", RegValue::fromText(QStringLiteral("300")), 0}),
    [](const auto &info) { return std::string(info.param.label); });

// A store written before tagging existed lacks its value: the user never
// turned it off, so it reads as on, while every other missing flag still
// reads as 0. Turned off and saved, it stays off.
TEST_F(OptionsStore, TaggingMissingFromAnOlderStoreReadsAsOnAndAStoredOffStaysOff)
{
    ConversionOptions older = seededThenLoaded([] {
        erase("bTaggedPdf");
        erase("bCompressText");
    });
    EXPECT_EQ(older.bTaggedPdf, 1);
    EXPECT_EQ(older.bCompressText, 0);

    older.bTaggedPdf = 0;
    SaveOptions(older);
    EXPECT_EQ(stored("bTaggedPdf"), RegValue::fromText(QStringLiteral("FALSE")));
    ConversionOptions next;
    LoadOptions(next);
    EXPECT_EQ(next.bTaggedPdf, 0);

    // Any stored form that is not the word reads as off, as for every flag.
    store("bTaggedPdf", RegValue::fromText(QStringLiteral("yes")));
    ConversionOptions odd;
    LoadOptions(odd);
    EXPECT_EQ(odd.bTaggedPdf, 0);
}

// A store written before PDF/A existed reads as no PDF/A; a choice made is
// stored as its position and read back.
TEST_F(OptionsStore, PdfAMissingFromAnOlderStoreReadsAsNoneAndAChoiceIsKept)
{
    ConversionOptions older = seededThenLoaded([] { erase("nPdfA"); });
    EXPECT_EQ(older.nPdfA, 0);
    older.nPdfA = 2;
    SaveOptions(older);
    EXPECT_EQ(stored("nPdfA"), RegValue::fromDword(2));
    ConversionOptions next;
    LoadOptions(next);
    EXPECT_EQ(next.nPdfA, 2);
}

TEST_F(OptionsStore, MissingOrWrongFirstRunMarkResetsEverythingToDefaults)
{
    for (const char *mark : {"", "true", "1"}) {
        ConversionOptions next = seededThenLoaded([mark] {
            store("nLevel", RegValue::fromDword(0));
            store("bCompressText", RegValue::fromText(QStringLiteral("FALSE")));
            if (*mark)
                store("bNotFirstRun", RegValue::fromText(QString::fromLatin1(mark)));
            else
                erase("bNotFirstRun");
        });
        EXPECT_EQ(next, defaults()) << mark;
        EXPECT_EQ(stored("nLevel"), RegValue::fromDword(1)) << mark;
        EXPECT_EQ(stored("bNotFirstRun"), RegValue::fromText(QStringLiteral("TRUE"))) << mark;
    }
}

// An oversized settings file is not read: the defaults apply, and the file,
// which may hold what its owner wants back, is left exactly as it was.
TEST_F(OptionsStore, FileOverOneMegabyteGivesTheDefaultsAndStaysAsItWas)
{
    ConversionOptions first;
    LoadOptions(first);
    store("nLevel", RegValue::fromDword(0));
    QFile f(regFile());
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(";" + QByteArray(1024 * 1024, 'p') + "\n");
    f.close();
    const QByteArray before = regText();

    ConversionOptions next;
    next.nLevel = 7;
    LoadOptions(next);
    SaveOptions(next);
    EXPECT_EQ(next, defaults());
    EXPECT_EQ(regText(), before);
}

TEST_F(OptionsStore, PasswordsAreNeverStoredInClear)
{
    ConversionOptions first;
    LoadOptions(first);
    first.strUserPassword = QStringLiteral("PlainUserWord");
    first.strOwnerPassword = QStringLiteral("PlainOwnerWord");
    SaveOptions(first);
    const QByteArray once = regText();
    SaveOptions(first);
    const QByteArray twice = regText();

    for (const QByteArray &text : {once, twice}) {
        for (const QString &word : {first.strUserPassword, first.strOwnerPassword}) {
            EXPECT_FALSE(text.contains(word.toUtf8()));
            // Nor as the hex of its UTF-8 or UTF-16 bytes.
            QByteArray hex8 = word.toUtf8().toHex(',');
            QByteArray hex16 = utf16(word).left(word.size() * 2).toHex(',');
            EXPECT_FALSE(text.contains(hex8));
            EXPECT_FALSE(text.contains(hex16));
        }
    }
    // A fresh nonce on every save.
    EXPECT_NE(stored("strUserPassword"), std::nullopt);
    EXPECT_NE(once, twice);

    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(platform::protectionKeyPath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(OptionsStore, PlainTextPasswordFromAnEarlierStoreIsStillRead)
{
    ConversionOptions next = seededThenLoaded([] {
        store("strUserPassword", RegValue::fromText(QStringLiteral("old plain")));
        store("strOwnerPassword", RegValue::fromDword(5)); // not a password form: ignored
    });
    EXPECT_EQ(next.strUserPassword, QStringLiteral("old plain"));
    EXPECT_EQ(next.strOwnerPassword, QString());
}

TEST_F(OptionsStore, KeyFileReadableByOthersIsRefused)
{
    ConversionOptions first;
    LoadOptions(first);
    first.strUserPassword = QStringLiteral("sealed");
    SaveOptions(first);
    const auto sealed = stored("strUserPassword");
    const QByteArray keyPath = QFile::encodeName(platform::protectionKeyPath());
    ASSERT_EQ(::chmod(keyPath.constData(), 0644), 0);

    // Not read with that key ...
    ConversionOptions next;
    LoadOptions(next);
    EXPECT_EQ(next.strUserPassword, QString());
    // ... and a save neither writes the password in clear nor replaces the sealed value.
    next.strUserPassword = QStringLiteral("NewWordInClear");
    SaveOptions(next);
    EXPECT_FALSE(regText().contains("NewWordInClear"));
    EXPECT_EQ(stored("strUserPassword"), sealed);

    // Once the key is private again, the sealed value reads as before.
    ASSERT_EQ(::chmod(keyPath.constData(), 0600), 0);
    ConversionOptions mended;
    LoadOptions(mended);
    EXPECT_EQ(mended.strUserPassword, QStringLiteral("sealed"));
}

TEST_F(OptionsStore, AlteredBlobKeepsTheField)
{
    ConversionOptions next = seededThenLoaded([] {
        auto blob = platform::protectData("secret");
        ASSERT_TRUE(blob.has_value());
        QByteArray altered = *blob;
        altered[altered.size() - 1] = char(altered.back() ^ 1);
        store("strOwnerPassword", RegValue::fromBinary(altered));
    });
    EXPECT_EQ(next.strOwnerPassword, QString());
}

} // namespace
