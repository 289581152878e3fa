// Where the interpreter library is found: settings file, registry families,
// the system's own library.
#include "GsTestSupport.h"

#include "ghostscript/GhostscriptInstance.h"
#include "ghostscript/GhostscriptLocate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using platform::RegRoot;
using platform::RegValue;

class Locate : public GsTest {
protected:
    void SetUp() override
    {
        GsTest::SetUp();
        // A file that stands for the library; location only checks it exists.
        fakeLibrary = path(QStringLiteral("gsdll.so"));
        QFile f(fakeLibrary);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    void TearDown() override
    {
        gslocate::SetSystemLibraryNames(savedNames);
        GsTest::TearDown();
    }
    void WriteSettings(const QByteArray &content)
    {
        QFile f(systemDir + QStringLiteral("/quillset.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    void AddVersion(const char *family, const char *version, RegRoot root = RegRoot::LocalMachine,
                    const char *dll = nullptr, const char *lib = nullptr)
    {
        const QString key = QStringLiteral("Software\\%1\\%2").arg(QLatin1String(family), QLatin1String(version));
        registry.createKey(RegRoot::LocalMachine, key);
        if (dll)
            registry.write(root, key, QStringLiteral("GS_DLL"), RegValue::fromText(QString::fromUtf8(dll)));
        if (lib)
            registry.write(root, key, QStringLiteral("GS_LIB"), RegValue::fromText(QString::fromUtf8(lib)));
    }


    QString fakeLibrary;
    QStringList savedNames = gslocate::SystemLibraryNames();
};

TEST_F(Locate, SettingsFileNamingAnExistingLibraryWins)
{
    WriteSettings("; written by the driver package\n[Other]\nDLL=/nowhere\n\n[quillsetdriver]\n"
                  "lib = \"/opt/gs/lib:/opt/gs/fonts\"\ndll= " + fakeLibrary.toUtf8() + "  \n");
    AddVersion("GPL Ghostscript", "9.05", RegRoot::LocalMachine, "/reg/gs.so", "/reg/lib");
    const auto found = LocateGhostscript();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->libraryPath, fakeLibrary);
    EXPECT_EQ(found->resourcePath, QStringLiteral("/opt/gs/lib:/opt/gs/fonts"));
}

TEST_F(Locate, SettingsFileWithMissingLibraryFallsThroughToTheRegistry)
{
    WriteSettings("[QUILLSETDriver]\nDLL=/no/such/libgs.so\nLIB=/ignored\n");
    AddVersion("GPL Ghostscript", "9.05", RegRoot::LocalMachine, "/reg/gs.so", "/reg/lib");
    const auto found = LocateGhostscript();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->libraryPath, QStringLiteral("/reg/gs.so"));
    EXPECT_EQ(found->resourcePath, QStringLiteral("/reg/lib"));
}

TEST_F(Locate, NewestVersionOverAllFamiliesAndValuesFromAnyFamily)
{
    AddVersion("AFPL Ghostscript", "8.71", RegRoot::LocalMachine, "/afpl/871.so", "/afpl/871");
    AddVersion("Aladdin Ghostscript", "9.05", RegRoot::CurrentUser, nullptr, "/aladdin/user/905");
    AddVersion("GPL Ghostscript", "9.05", RegRoot::LocalMachine, "/gpl/905.so", "/gpl/905");
    const auto found = gslocate::FromRegistry();
    ASSERT_TRUE(found);
    // GS_DLL only exists under GPL; GS_LIB is found first under Aladdin.
    EXPECT_EQ(found->libraryPath, QStringLiteral("/gpl/905.so"));
    EXPECT_EQ(found->resourcePath, QStringLiteral("/aladdin/user/905"));
}

TEST_F(Locate, PerUserValueBeforeTheMachineValueOfTheSameFamily)
{
    AddVersion("GPL Ghostscript", "10.01", RegRoot::LocalMachine, "/machine.so", "/machine");
    AddVersion("GPL Ghostscript", "10.01", RegRoot::CurrentUser, "/user.so", nullptr);
    const auto found = gslocate::FromRegistry();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->libraryPath, QStringLiteral("/user.so"));
    EXPECT_EQ(found->resourcePath, QStringLiteral("/machine"));
}

TEST_F(Locate, RegistryFailures)
{
    EXPECT_FALSE(gslocate::FromRegistry()) << "no family at all";
    AddVersion("GPL Ghostscript", "5.10", RegRoot::LocalMachine, "/old.so", "/old");
    EXPECT_FALSE(gslocate::FromRegistry()) << "older than 5.50";
    AddVersion("GPL Ghostscript", "9.50", RegRoot::LocalMachine, nullptr, "/lib");
    EXPECT_FALSE(gslocate::FromRegistry()) << "newest has no GS_DLL";
    registry.write(RegRoot::LocalMachine, QStringLiteral("Software\\GPL Ghostscript\\9.50"), QStringLiteral("GS_DLL"),
                   RegValue::fromDword(1));
    EXPECT_FALSE(gslocate::FromRegistry()) << "GS_DLL that is not text";
    AddVersion("GPL Ghostscript", "9.50", RegRoot::LocalMachine, "/ok.so", nullptr);
    registry.remove(RegRoot::LocalMachine, QStringLiteral("Software\\GPL Ghostscript\\9.50"), QStringLiteral("GS_LIB"));
    EXPECT_FALSE(gslocate::FromRegistry()) << "no GS_LIB";
}

TEST_F(Locate, JunkSubkeyDoesNotHideTheRealVersion)
{
    AddVersion("GPL Ghostscript", "9.05", RegRoot::LocalMachine, "/gs.so", "/lib");
    AddVersion("GPL Ghostscript", "Uninstall", RegRoot::LocalMachine);
    const auto found = gslocate::FromRegistry();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->libraryPath, QStringLiteral("/gs.so"));
}

// A path cut short would name another library.
TEST_F(Locate, LongValuesAreKeptWhole)
{
    const QByteArray longPath = "/" + QByteArray(300, 'a');
    AddVersion("GPL Ghostscript", "9.05", RegRoot::LocalMachine, longPath.constData(), "/lib");
    const auto found = gslocate::FromRegistry();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->libraryPath, QString::fromUtf8(longPath));
}

TEST(VersionNumber, FromSubkeyNames)
{
    const std::pair<const char *, int> cases[] = {
        {"9.05", 905}, {"8.71", 871}, {"10.01", 1001}, {"8.5", 850}, {"9", 900},
        {"5.50", 550}, {"", -1},      {"abc", -1},     {"9.x", -1}, {".5", -1},
    };
    for (const auto &[name, number] : cases)
        EXPECT_EQ(gslocate::VersionNumber(QString::fromUtf8(name)), number) << name;
}

TEST_F(Locate, SystemLibraryThroughTheDynamicLoader)
{
    const auto found =
        gslocate::FromSystemLoader({QStringLiteral("libtessal-missing.so.1"), QStringLiteral("libgs.so.10")});
    ASSERT_TRUE(found);
    const QString dll = found->libraryPath;
    EXPECT_TRUE(dll.endsWith(QStringLiteral("libgs.so.10"))) << dll.toStdString();
    EXPECT_TRUE(QFileInfo(dll).isAbsolute()) << dll.toStdString();
    EXPECT_TRUE(found->resourcePath.isEmpty());
    // With no settings and no registry the system's library is what is found.
    const auto located = LocateGhostscript();
    ASSERT_TRUE(located);
    EXPECT_EQ(located->libraryPath, dll);
}

TEST_F(Locate, NothingFoundIsAFailureForTheUserAndTheBindingIsNotReady)
{
    gslocate::SetSystemLibraryNames({QStringLiteral("libtessal-missing.so.1")});
    AddVersion("GPL Ghostscript", "5.10", RegRoot::LocalMachine, "/old.so", "/old");
    EXPECT_FALSE(LocateGhostscript());
    {
        GhostscriptInstance binding;
        EXPECT_FALSE(binding.IsReady());
        ASSERT_FALSE(binding.Status());
        EXPECT_EQ(binding.Status().error().userText, QStringLiteral("LoadModule failed."));
        EXPECT_EQ(binding.Status().error().caption, QStringLiteral("tessal"));
        EXPECT_EQ(binding.Status().error().icon, platform::PromptIcon::Exclamation);
    }
    // Telling the user is the caller's part.
    EXPECT_TRUE(prompts.requests().empty());
    EXPECT_FALSE(InterpreterInUse.load());
}

TEST_F(Locate, LibraryThatWillNotLoadIsNotReadyWithoutAMessage)
{
    // Exists, so it is located, but it is no library.
    WriteSettings("[QUILLSETDriver]\nDLL=" + fakeLibrary.toUtf8() + "\n");
    {
        GhostscriptInstance binding;
        EXPECT_FALSE(binding.IsReady());
        ASSERT_FALSE(binding.Status());
        EXPECT_TRUE(binding.Status().error().userText.isEmpty());
        EXPECT_TRUE(binding.Status().error().logText.contains(fakeLibrary));
    }
    EXPECT_TRUE(prompts.requests().empty());
    EXPECT_FALSE(InterpreterInUse.load());
}

// A library named in the settings runs as whoever converts: from a folder
// others may write, it is refused, and the user is told which and why.
TEST_F(Locate, LibraryFromTheSettingsInAFolderOthersMayWriteIsRefused)
{
    const QString open = path(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_TRUE(QFile::setPermissions(open, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup));
    const QString planted = open + QStringLiteral("/libgs.so");
    ASSERT_TRUE(QFile::copy(fakeLibrary, planted));
    const QString reason = QStringLiteral("The Ghostscript library %1 is not used: the folder %2 can be written by its group.")
                               .arg(planted, QFileInfo(open).canonicalFilePath());

    for (const bool fromRegistry : {false, true}) {
        if (fromRegistry) {
            WriteSettings("");
            AddVersion("GPL Ghostscript", "9.05", RegRoot::LocalMachine, planted.toUtf8().constData(), "/lib");
        } else {
            WriteSettings("[QUILLSETDriver]\nDLL=" + planted.toUtf8() + "\n");
        }
        GhostscriptInstance binding;
        EXPECT_FALSE(binding.IsReady());
        ASSERT_FALSE(binding.Status());
        EXPECT_EQ(binding.Status().error().userText, reason) << fromRegistry;
        EXPECT_EQ(binding.Status().error().logText, reason) << fromRegistry;
    }
    EXPECT_TRUE(prompts.requests().empty());
    EXPECT_FALSE(InterpreterInUse.load());
}

} // namespace
