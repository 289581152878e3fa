// CheckPrerequisites (what the user is told) and IsPrinterInstalled. The
// printer cases use the real CUPS queue "Inkwell" that scripts/install-driver
// creates; a missing printer is shown by pointing CUPS at a server that does
// not exist.

#include "engine/Prerequisites.h"
#include "ghostscript/GhostscriptLocate.h"
#include "tests/engine/EngineFixture.h"
#include "ui/main/ConversionDialogue.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using platform::PromptAnswer;

namespace {

std::vector<QString> openedAddresses;
Result<void> RecordAddress(const QString &url)
{
    openedAddresses.push_back(url);
    return {};
}

const QString kNoDriverText = QStringLiteral(
    "To convert documents, please install the Quillset Driver.\n"
    "If you have not downloaded it yet, you can download it free of charge from %1.\n"
    "Do you want to download it now?");
const QString kNoPrinterText =
    QStringLiteral("The virtual printer is not installed. Please reinstall the program.");

class Prerequisites : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        openedAddresses.clear();
        SetWebAddressOpener(&RecordAddress);
        m_libraryNames = gslocate::SystemLibraryNames();
    }
    void TearDown() override
    {
        SetWebAddressOpener(nullptr);
        gslocate::SetSystemLibraryNames(m_libraryNames);
        unsetenv("CUPS_SERVER");
        EngineFixture::TearDown();
    }
    // No settings file and no registry entry in this world; hide the system's library too.
    void HideGhostscript() { gslocate::SetSystemLibraryNames({QStringLiteral("libtessal-no-such-gs.so.0")}); }
    void HidePrinters() { setenv("CUPS_SERVER", path("no-cups.sock").toLocal8Bit().constData(), 1); }

    QStringList m_libraryNames;
};

struct DriverCase {
    const char *name;
    PromptAnswer answer;
    bool customAddresses;
};

class MissingInterpreter : public Prerequisites, public ::testing::WithParamInterface<DriverCase> {};

TEST_P(MissingInterpreter, AsksAndOpensTheDownloadPageOnlyOnYes)
{
    const DriverCase &c = GetParam();
    HideGhostscript();
    HidePrinters(); // the interpreter is reported first all the same
    QString maker = QStringLiteral("https://www.corvanta.com");
    QString download = QStringLiteral("https://www.corvanta.com/quillset/download");
    if (c.customAddresses) {
        maker = QStringLiteral("https://drivers.example.org");
        download = QStringLiteral("https://drivers.example.org/get?id=7");
        ASSERT_TRUE(platform::registry().write(platform::RegRoot::LocalMachine,
                                               QStringLiteral("Software\\Corvanta\\vellumkit"),
                                               {{QStringLiteral("DriverMakerUrl"), platform::RegValue::fromText(maker)},
                                                {QStringLiteral("DriverDownloadUrl"),
                                                 platform::RegValue::fromText(download)}}));
    }
    prompts.script({c.answer});

    EXPECT_EQ(MissingPrerequisite(), Prerequisite::Ghostscript);
    EXPECT_FALSE(CheckPrerequisites());
    ASSERT_EQ(prompts.requests().size(), 1u);
    EXPECT_EQ(prompts.requests()[0].text, kNoDriverText.arg(maker));
    EXPECT_EQ(prompts.requests()[0].caption, QStringLiteral("No Quillset Driver found"));
    EXPECT_EQ(prompts.requests()[0].icon, platform::PromptIcon::Information);
    EXPECT_EQ(prompts.requests()[0].buttons, platform::PromptButtons::YesNo);
    if (c.answer == PromptAnswer::Yes)
        EXPECT_EQ(openedAddresses, std::vector<QString>{download});
    else
        EXPECT_TRUE(openedAddresses.empty());
    EXPECT_TRUE(ServerPids().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, MissingInterpreter,
                         ::testing::Values(DriverCase{"no", PromptAnswer::No, false},
                                           DriverCase{"yes", PromptAnswer::Yes, false},
                                           DriverCase{"yes_with_stored_addresses", PromptAnswer::Yes, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// The message is shown in both modes (the check knows no modes); no server
// is started.
TEST_F(Prerequisites, AMissingPrinterIsReportedAndNothingStarts)
{
    HidePrinters();
    EXPECT_EQ(MissingPrerequisite(), Prerequisite::VirtualPrinter);
    EXPECT_FALSE(CheckPrerequisites());
    ASSERT_EQ(prompts.requests().size(), 1u);
    EXPECT_EQ(prompts.requests()[0].text, kNoPrinterText);
    EXPECT_EQ(prompts.requests()[0].caption, QStringLiteral("Tessaline"));
    EXPECT_EQ(prompts.requests()[0].icon, platform::PromptIcon::Information);
    EXPECT_EQ(prompts.requests()[0].buttons, platform::PromptButtons::Ok);
    EXPECT_TRUE(ServerPids().empty());
}

TEST_F(Prerequisites, AMissingServerFailsWithoutAMessage)
{
    ASSERT_TRUE(RegisterServer(path("nowhere/tessal-pubserver")));
    // The check is about what is installed; the server fails where it starts.
    EXPECT_TRUE(CheckPrerequisites());
    EXPECT_TRUE(prompts.requests().empty());
    // The engine says why, for the log only.
    const Result<void> started = ::StartServer(session);
    ASSERT_FALSE(started);
    EXPECT_TRUE(started.error().userText.isEmpty());
    EXPECT_TRUE(started.error().logText.contains(QStringLiteral("nowhere/tessal-pubserver")))
        << started.error().logText.toStdString();
}

Result<void> CannotOpen(const QString &url)
{
    openedAddresses.push_back(url);
    return Failure{QStringLiteral("Type %1 yourself.").arg(url), QString(), QString(), platform::PromptIcon::Question};
}

TEST_F(Prerequisites, ADownloadPageThatCannotBeOpenedIsToldToo)
{
    HideGhostscript();
    SetWebAddressOpener(&CannotOpen);
    prompts.script({PromptAnswer::Yes});
    EXPECT_FALSE(CheckPrerequisites());
    ASSERT_EQ(prompts.requests().size(), 2u);
    EXPECT_EQ(prompts.requests()[1].text, QStringLiteral("Type https://www.corvanta.com/quillset/download yourself."));
    EXPECT_EQ(prompts.requests()[1].caption, QStringLiteral("Tessaline"));
    EXPECT_EQ(prompts.requests()[1].icon, platform::PromptIcon::Question);
    EXPECT_EQ(prompts.requests()[1].buttons, platform::PromptButtons::Ok);
}

TEST_F(Prerequisites, AllPresentLetsASessionStartItsServerAndQuitEndsIt)
{
    EXPECT_EQ(MissingPrerequisite(), std::nullopt);
    ASSERT_TRUE(CheckPrerequisites());
    EXPECT_TRUE(prompts.requests().empty());
    EXPECT_TRUE(ServerPids().empty());
    ASSERT_TRUE(::StartServer(session));
    ASSERT_TRUE(session.application);
    ASSERT_EQ(ServerPids().size(), 1u);
    ShutDownServer(session);
    EXPECT_FALSE(session.application);
    EXPECT_EQ(Calls(), std::vector<std::string>{"QuitServer()"});
    EXPECT_TRUE(NoServerLeft());
}

struct PrinterName {
    const char *name;
    bool installed;
};

class PrinterNames : public ::testing::TestWithParam<PrinterName> {};

TEST_P(PrinterNames, CompareWholeNamesIgnoringCase)
{
    EXPECT_EQ(IsPrinterInstalled(QString::fromUtf8(GetParam().name)), GetParam().installed)
        << "needs the CUPS queue of scripts/install-driver";
}

INSTANTIATE_TEST_SUITE_P(Cases, PrinterNames,
                         ::testing::Values(PrinterName{"Inkwell", true}, PrinterName{"inkwell", true},
                                           PrinterName{"INKWELL", true}, PrinterName{"Inkwell 2", false},
                                           PrinterName{"Inkwel", false}, PrinterName{"", false}));

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
