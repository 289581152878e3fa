// "+ Files" and "+ Folder" start in the folder files were last added from,
// kept in the settings across windows, else in the documents folder.
#include "ui/main/CommandIds.h"
#include "ui/main/MainWindowBase.h"

#include "base/ProductNames.h"
#include "tests/common/MemoryRegistry.h"
#include "tests/common/ScopedEnv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using platform::testing::MemoryRegistry;
using platform::testing::ScopedEnv;

class RememberedFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        previous = platform::setRegistry(&registry);
        // The documents folder is $HOME/Documents without a user-dirs file.
        documents = home.filePath(QStringLiteral("Documents"));
        ASSERT_TRUE(QDir().mkpath(documents));
        ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("letters/2024"))));
        QFile(home.filePath(QStringLiteral("letters/2024/a.pub"))).open(QIODevice::WriteOnly);
    }
    void TearDown() override { platform::setRegistry(previous); }

    std::unique_ptr<MainWindowBase> window()
    {
        auto w = std::make_unique<MainWindowBase>();
        w->initialise();
        return w;
    }

    QString path(const char *relative) const { return QDir::cleanPath(home.filePath(QString::fromLatin1(relative))); }

    QTemporaryDir home;
    ScopedEnv homeEnv{"HOME", home.path().toLocal8Bit()};
    ScopedEnv userDirs{"XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit()};
    MemoryRegistry registry;
    platform::RegistryStore *previous = nullptr;
    QString documents;
};

TEST_F(RememberedFolders, FirstStartIsInTheDocumentsFolder)
{
    EXPECT_EQ(QDir::cleanPath(window()->StartFolder()), QDir::cleanPath(documents));
    // Without a documents folder, the home folder.
    ASSERT_TRUE(QDir(documents).removeRecursively());
    EXPECT_EQ(QDir::cleanPath(window()->StartFolder()), QDir::cleanPath(home.path()));
}

TEST_F(RememberedFolders, AddedFilesLeaveTheirFolderForTheNextWindow)
{
    {
        auto first = window();
        first->chooseFiles = [&](QWidget *) { return std::optional<QStringList>(QStringList{path("letters/2024/a.pub")}); };
        first->OnCommand(cmd::AddFiles);
        ASSERT_EQ(first->fileList().size(), 1u);
    }
    EXPECT_EQ(window()->StartFolder(), path("letters/2024"));
    const auto stored = registry.read(platform::RegRoot::CurrentUser, QString::fromLatin1(names::kWindowStateKey),
                                      QStringLiteral("LastFolder"));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->text, path("letters/2024"));
}

TEST_F(RememberedFolders, AddedFolderIsTheNextStart)
{
    auto w = window();
    w->chooseFolder = [&](QWidget *) { return std::optional<QString>(path("letters")); };
    w->OnCommand(cmd::AddFolder);
    EXPECT_EQ(w->fileList().size(), 1u);
    EXPECT_EQ(window()->StartFolder(), path("letters"));
}

TEST_F(RememberedFolders, CancelledChoosersRememberNothing)
{
    auto w = window();
    w->chooseFiles = [](QWidget *) { return std::optional<QStringList>(); };
    w->chooseFolder = [](QWidget *) { return std::optional<QString>(); };
    w->OnCommand(cmd::AddFiles);
    w->OnCommand(cmd::AddFolder);
    EXPECT_EQ(QDir::cleanPath(w->StartFolder()), QDir::cleanPath(documents));
}

TEST_F(RememberedFolders, FolderThatIsGoneGivesWayToTheDocumentsFolder)
{
    auto w = window();
    w->RememberFolder(path("letters/2024"));
    ASSERT_TRUE(QDir(path("letters")).removeRecursively());
    EXPECT_EQ(QDir::cleanPath(w->StartFolder()), QDir::cleanPath(documents));
}

// Runs `open`, and `look` at the modal window it shows before closing it.
void lookAtModal(const std::function<void()> &open, const std::function<void(QWidget *)> &look)
{
    bool looked = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (looked || !modal || !modal->isVisible())
            return;
        looked = true;
        look(modal);
        modal->close();
    });
    poll.start();
    open();
    EXPECT_TRUE(looked);
}

TEST_F(RememberedFolders, TheRealChoosersOpenInTheStartFolder)
{
    auto w = window();
    w->RememberFolder(path("letters/2024"));
    lookAtModal([&] { w->chooseFiles(w.get()); }, [&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->directory().absolutePath(), path("letters/2024"));
    });
    lookAtModal([&] { w->chooseFolder(w.get()); }, [&](QWidget *modal) {
        auto *tree = modal->findChild<QTreeView *>(QStringLiteral("folders"));
        ASSERT_NE(tree, nullptr);
        auto *model = qobject_cast<QFileSystemModel *>(tree->model());
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->filePath(tree->currentIndex()), path("letters/2024"));
    });
}

} // namespace
