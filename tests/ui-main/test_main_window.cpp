// The main window's frame and its conversion list, with the choosers and the
// prompts replaced.
#include "tests/ui-main/QtPrinters.h"
#include "ui/main/CommandIds.h"
#include "ui/main/StringTable.h"
#include "ui/main/MainWindowBase.h"

#include "tests/common/RecordingPrompts.h"
#include "support/ShellHelpers.h"
#include "support/widgets/DialogUnits.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include "platform/SystemPaths.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollBar>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QSet>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

#include <fcntl.h>
#include <unistd.h>

using platform::PromptAnswer;
using platform::testing::RecordingPrompts;
using platform::testing::ScopedPrompts;

namespace {

// Opens the protected parts the tests look at.
class Dialog : public MainWindowBase {
public:
    using MainWindowBase::m_fileList;
    using MainWindowBase::m_log;
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        dialog = std::make_unique<Dialog>();
        dialog->chooseFiles = [this](QWidget *) { ++fileDialogs; return files; };
        dialog->chooseFolder = [this](QWidget *) { ++folderPickers; return folder; };
        dialog->initialise();
    }

    // Creates a file of `size` bytes below the test folder and returns its path.
    QString Make(const QString &name, qint64 size = 0)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
        return path;
    }

    QStringList Column(int column) const
    {
        QStringList out;
        QTableWidget *list = dialog->documentList();
        for (int row = 0; row < list->rowCount(); ++row)
            out.append(list->item(row, column)->text());
        return out;
    }

    QStringList Paths() const
    {
        QStringList out;
        for (const auto &entry : dialog->fileList())
            out.append(entry->path);
        return out;
    }

    QTemporaryDir dir;
    RecordingPrompts prompts;
    ScopedPrompts scoped{prompts};
    std::unique_ptr<Dialog> dialog;
    std::optional<QStringList> files;
    std::optional<QString> folder;
    int fileDialogs = 0;
    int folderPickers = 0;
};

struct SizeCase {
    quint64 bytes;
    const char *text;
};

void PrintTo(const SizeCase &c, std::ostream *os) { *os << c.bytes; }

class SizeTextTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeTextTest, FormatsAsTheSizeColumnShowsIt)
{
    EXPECT_EQ(MainWindowBase::SizeText(GetParam().bytes), QString::fromLatin1(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Sizes, SizeTextTest,
                         ::testing::Values(SizeCase{0, "0.00K"}, SizeCase{512, "0.50K"},
                                           SizeCase{1024, "1.00K"}, SizeCase{1025, "1K"},
                                           SizeCase{1048576, "1024K"}, SizeCase{1048577, "1.00M"},
                                           SizeCase{5000000, "4.77M"}),
                         [](const auto &info) { return std::to_string(info.param.bytes); });

TEST(StatusText, NamesEachStatusAndNothingElse)
{
    const std::pair<EntryStatus, const char *> cases[] = {
        {EntryStatus::Ready, "Ready"},         {EntryStatus::Converting, "Converting"},
        {EntryStatus::Completed, "Completed"}, {EntryStatus::Failed, "Failed"},
        {EntryStatus::Skipped, "Skipped"},     {static_cast<EntryStatus>(5), ""},
        {static_cast<EntryStatus>(-1), ""}};
    for (const auto &[status, text] : cases)
        EXPECT_EQ(MainWindowBase::StatusText(status), QString::fromLatin1(text)) << int(status);
}

TEST_F(MainWindowTest, FolderTreeAddsOnlyDocumentsBelowIt)
{
    Make(QStringLiteral("tree/a.pub"), 512);
    Make(QStringLiteral("tree/b.doc"));
    Make(QStringLiteral("tree/sub/c.Pub"), 2048);
    folder = dir.filePath(QStringLiteral("tree"));

    dialog->OnCommand(cmd::AddFolder);

    EXPECT_EQ(folderPickers, 1);
    QStringList names = Column(0);
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("a.pub"), QStringLiteral("c.Pub")}));
    EXPECT_EQ(dialog->paneText(1), QStringLiteral("Files: 2"));
    EXPECT_EQ(dialog->paneText(2), MainWindowBase::CountText(0, 0, 0));
    const int row = Column(0).indexOf(QStringLiteral("c.Pub"));
    EXPECT_EQ(dialog->documentList()->item(row, 1)->text(), dir.filePath(QStringLiteral("tree/sub/c.Pub")));
    EXPECT_EQ(dialog->documentList()->item(row, 2)->text(), QStringLiteral("2K"));
    EXPECT_EQ(dialog->documentList()->item(row, 3)->text(), QStringLiteral("Ready"));
}

TEST_F(MainWindowTest, FolderLinkedIntoItselfIsWalkedOnce)
{
    Make(QStringLiteral("loop/a.pub"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("loop")), dir.filePath(QStringLiteral("loop/back"))));
    folder = dir.filePath(QStringLiteral("loop"));
    dialog->OnAddFolder();
    EXPECT_EQ(dialog->paneText(1), QStringLiteral("Files: 1"));
}

TEST_F(MainWindowTest, CancelledFolderPickerDoesNotRefresh)
{
    dialog->AddFile(Make(QStringLiteral("a.pub")));
    folder.reset();
    dialog->OnAddFolder();
    EXPECT_EQ(folderPickers, 1);
    EXPECT_EQ(dialog->documentList()->rowCount(), 0);
    EXPECT_EQ(dialog->fileList().size(), 1u);
}

TEST_F(MainWindowTest, CancelledFileDialogStillRefreshes)
{
    dialog->AddFile(Make(QStringLiteral("a.pub")));
    files.reset();
    dialog->OnCommand(cmd::AddFiles);
    EXPECT_EQ(fileDialogs, 1);
    EXPECT_EQ(Column(0), QStringList{QStringLiteral("a.pub")});
    EXPECT_EQ(dialog->paneText(1), QStringLiteral("Files: 1"));
}

TEST_F(MainWindowTest, FileDialogAddsDocumentsInItsOrder)
{
    const QString b = Make(QStringLiteral("b.pub"), 1025);
    const QString a = Make(QStringLiteral("a.PUB"));
    const QString t = Make(QStringLiteral("t.txt"));
    const QString missing = dir.filePath(QStringLiteral("gone.pub"));
    files = QStringList{b, t, a, missing};
    dialog->OnCommand(cmd::MenuAddFile);
    EXPECT_EQ(Paths(), (QStringList{b, a, missing}));
    EXPECT_EQ(Column(2), (QStringList{QStringLiteral("1K"), QStringLiteral("0.00K"), QString()}));
}

// The same file is listed once, whichever way its path is spelt; a name that
// differs in letter case is another file here.
struct DuplicateCase {
    const char *listed;
    const char *added;
    bool sameFile;
};

void PrintTo(const DuplicateCase &c, std::ostream *os) { *os << c.listed << " / " << c.added; }

class DuplicateTest : public MainWindowTest, public ::testing::WithParamInterface<DuplicateCase> {};

TEST_P(DuplicateTest, ComparesByThePlatformRule)
{
    Make(QStringLiteral("docs/a.pub"));
    Make(QStringLiteral("docs/A.pub"));
    dialog->AddFile(dir.filePath(QString::fromLatin1(GetParam().listed)));
    const QString added = dir.path() + QStringLiteral("/") + QString::fromLatin1(GetParam().added);
    EXPECT_EQ(dialog->IsPathInList(added), GetParam().sameFile);

    files = QStringList{added};
    dialog->OnAddFiles();
    dialog->OnDropFiles({added});
    EXPECT_EQ(dialog->fileList().size(), GetParam().sameFile ? 1u : 2u);
}

INSTANTIATE_TEST_SUITE_P(Spellings, DuplicateTest,
                         ::testing::Values(DuplicateCase{"docs/a.pub", "docs/a.pub", true},
                                           DuplicateCase{"docs/a.pub", "docs/./a.pub", true},
                                           DuplicateCase{"docs/a.pub", "docs//a.pub", true},
                                           DuplicateCase{"docs/a.pub", "other/../docs/a.pub", true},
                                           DuplicateCase{"docs/a.pub", "docs/A.pub", false}),
                         [](const auto &info) { return "case" + std::to_string(info.index); });

TEST_F(MainWindowTest, RelativePathMeetsItsAbsoluteForm)
{
    const QString path = Make(QStringLiteral("r.pub"));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    dialog->AddFile(QStringLiteral("r.pub"));
    const bool same = dialog->IsPathInList(path);
    QDir::setCurrent(previous);
    EXPECT_TRUE(same);
}

TEST_F(MainWindowTest, DropsTakeDocumentsOnly)
{
    Make(QStringLiteral("folder.pub/inner.pub"));
    const QString x = Make(QStringLiteral("Report.pub"));
    const QString y = Make(QStringLiteral("y.txt"));
    dialog->OnDropFiles({dir.filePath(QStringLiteral("folder.pub")), dir.path(), y, x, x});
    EXPECT_EQ(Paths(), QStringList{x});
    EXPECT_EQ(Column(0), QStringList{QStringLiteral("Report.pub")});
    EXPECT_EQ(dialog->paneText(1), QStringLiteral("Files: 1"));
}

TEST_F(MainWindowTest, DropEventOnTheWindowAddsTheFiles)
{
    const QString x = Make(QStringLiteral("x.pub"));
    const QString y = Make(QStringLiteral("y.txt"));
    EXPECT_TRUE(dialog->acceptDrops());
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(x), QUrl::fromLocalFile(y)});
    dialog->show();
    QDragEnterEvent enter(QPoint(10, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dialog.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dialog.get(), &drop);
    EXPECT_EQ(Paths(), QStringList{x});
    EXPECT_EQ(Column(0), QStringList{QStringLiteral("x.pub")});
}

// A document whose name is not UTF-8 (a\xff.pub) has no path as text: the
// text would name another file (a\xef\xbf\xbd.pub, here a document too).
// Neither a folder nor a drop adds it in the other's place; the user is told.
TEST_F(MainWindowTest, NamesThatAreNotTextAreNeverTakenForAnother)
{
    const QByteArray folderBytes = QFile::encodeName(dir.filePath(QStringLiteral("odd")));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("odd"))));
    for (const QByteArray &name : {QByteArray("a\xff.pub"), QByteArray("a\xef\xbf\xbd.pub")}) {
        const int fd = ::open((folderBytes + "/" + name).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    const QString replacement = dir.filePath(QString::fromUtf8("odd/a\xef\xbf\xbd.pub"));
    folder = dir.filePath(QStringLiteral("odd"));
    dialog->OnAddFolder();
    EXPECT_EQ(Paths(), QStringList{replacement});
    ASSERT_EQ(prompts.requests().size(), 1u);
    EXPECT_TRUE(prompts.requests()[0].text.contains(*folder + QStringLiteral("/a\\xff.pub")))
        << prompts.requests()[0].text.toStdString();

    prompts.clear();
    QMimeData data;
    data.setUrls({QUrl::fromEncoded("file://" + QUrl::toPercentEncoding(QFile::decodeName(folderBytes), "/") + "/a%FF.pub")});
    dialog->show();
    QDragEnterEvent enter(QPoint(10, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dialog.get(), &enter);
    QDropEvent drop(QPointF(10, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dialog.get(), &drop);
    EXPECT_EQ(Paths(), QStringList{replacement});
    ASSERT_EQ(prompts.requests().size(), 1u);
    EXPECT_TRUE(prompts.requests()[0].text.contains(QStringLiteral("/odd/a\\xff.pub"))) << prompts.requests()[0].text.toStdString();
    // Qt's own removal of the test folder could not name it either.
    ::unlink((folderBytes + "/a\xff.pub").constData());
}

TEST_F(MainWindowTest, RemoveSelectedTakesTheSelectedRowsOnly)
{
    files = QStringList{Make(QStringLiteral("1.pub")), Make(QStringLiteral("2.pub")),
                        Make(QStringLiteral("3.pub"))};
    dialog->OnAddFiles();
    QTableWidget *list = dialog->documentList();
    list->selectionModel()->select(list->model()->index(0, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list->selectionModel()->select(list->model()->index(2, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    dialog->OnCommand(cmd::MenuRemoveFile);
    EXPECT_EQ(Column(0), QStringList{QStringLiteral("2.pub")});
    EXPECT_EQ(dialog->paneText(1), QStringLiteral("Files: 1"));

    // Nothing selected: nothing goes, the view is rebuilt all the same.
    dialog->AddFile(Make(QStringLiteral("4.pub")));
    dialog->RemoveSelected();
    EXPECT_EQ(Column(0), (QStringList{QStringLiteral("2.pub"), QStringLiteral("4.pub")}));

    list->selectAll();
    dialog->RemoveSelected();
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_TRUE(dialog->fileList().empty());
    EXPECT_EQ(dialog->paneText(1), QStringLiteral("Files: 0"));
    EXPECT_EQ(dialog->paneText(2), MainWindowBase::CountText(0, 0, 0));
}

TEST_F(MainWindowTest, CountPanesCountConvertedFailedAndSkippedEntries)
{
    const char *names[] = {"c1.pub", "c2.pub", "f.pub", "s.pub", "r.pub"};
    for (const char *name : names)
        dialog->AddFile(Make(QString::fromLatin1(name)));
    const EntryStatus statuses[] = {EntryStatus::Completed, EntryStatus::Completed, EntryStatus::Failed,
                                    EntryStatus::Skipped, EntryStatus::Ready};
    int i = 0;
    for (auto &entry : dialog->m_fileList)
        entry->status = statuses[i++];
    dialog->RefreshList();
    EXPECT_EQ(dialog->paneText(1), QStringLiteral("Files: 5"));
    EXPECT_EQ(dialog->paneText(2), QStringLiteral("2 converted, 1 failed, 1 skipped"));
    EXPECT_EQ(Column(3), (QStringList{QStringLiteral("Completed"), QStringLiteral("Completed"), QStringLiteral("Failed"),
                                      QStringLiteral("Skipped"), QStringLiteral("Ready")}));
}

// The status cell leads with why a document failed: its own path, which the
// row shows anyway, does not push the reason out of sight.
TEST(ReasonWithoutPath, TheReasonComesFirst)
{
    const QString source = QStringLiteral("/home/ann/very/long/folder/name/flyer.pub");
    struct Case {
        QString reason;
        QString shown;
    };
    const Case cases[] = {
        {QStringLiteral("Cannot open \"%1\": not a Publisher document. Choose a document saved by Publisher (.pub).").arg(source),
         QStringLiteral("Not a Publisher document. Choose a document saved by Publisher (.pub).")},
        {QStringLiteral("Printing \"%1\" took too long and was stopped.").arg(source),
         QStringLiteral("Printing \"flyer.pub\" took too long and was stopped.")},
        {QStringLiteral("Cannot write /home/ann/very/long/folder/name/flyer.pdf: not enough disk space."),
         QStringLiteral("Cannot write flyer.pdf: not enough disk space.")},
        {QStringLiteral("Ghostscript could not make the PDF."), QStringLiteral("Ghostscript could not make the PDF.")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MainWindowBase::ReasonWithoutPath(c.reason, source), c.shown) << c.reason.toStdString();
    EXPECT_EQ(MainWindowBase::StatusCellText(EntryStatus::Failed, cases[0].reason, source),
              QStringLiteral("Failed: ") + cases[0].shown);
}

TEST_F(MainWindowTest, ToolBarHasElevenSlotsWithTheirTips)
{
    struct Slot {
        int id;
        const char *text;
        const char *tip;
    };
    const Slot table[] = {
        {cmd::AddFiles, "+ Files", "Add documents to the conversion list"},
        {cmd::AddFolder, "+ Folder", "Add every document of a folder to the conversion list"},
        {cmd::Convert, "Convert", "Convert the files now"},
        {cmd::None, "", ""},
        {cmd::Options, "Options", "Settings for converting"},
        {cmd::Log, "Log", "Open the log folder"},
        {cmd::None, "", ""},
        {cmd::Help, "Help", "Get help"},
        {cmd::About, "About", "About this program"},
        {cmd::None, "", ""},
        {cmd::Exit, "Exit", "Exit the program"},
    };
    const QList<QAction *> actions = dialog->toolBarSlots();
    ASSERT_EQ(actions.size(), 11);
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        QAction *action = actions[i];
        EXPECT_EQ(action->isSeparator(), table[i].id == cmd::None);
        EXPECT_EQ(StringTableText(table[i].id), QString::fromLatin1(table[i].tip));
        if (table[i].id == cmd::None) {
            EXPECT_TRUE(action->toolTip().isEmpty());
            continue;
        }
        EXPECT_EQ(action->data().toInt(), table[i].id);
        EXPECT_EQ(action->text(), QString::fromLatin1(table[i].text));
        QToolButton *button = dialog->toolButton(table[i].id);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->toolTip(), QString::fromLatin1(table[i].tip));
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        EXPECT_EQ(button->height(), 40);
        EXPECT_GE(button->width(), 40);
        EXPECT_FALSE(action->icon().isNull());
    }
}

TEST_F(MainWindowTest, ToolButtonRunsItsCommand)
{
    files = QStringList{Make(QStringLiteral("b.pub"))};
    dialog->show();
    QTest::mouseClick(dialog->toolButton(cmd::AddFiles), Qt::LeftButton);
    EXPECT_EQ(fileDialogs, 1);
    EXPECT_EQ(Column(0), QStringList{QStringLiteral("b.pub")});
    EXPECT_FALSE(dialog->OnCommand(4242));
}

TEST_F(MainWindowTest, FrameOpensAtTheTemplateWhereTheScreenHasRoomWithTheListBetweenTheBars)
{
    dialog->show();
    const DialogUnits du(dialog->font());
    const QSize room = dialog->screen()->availableGeometry().size() * 9 / 10;
    EXPECT_LE(dialog->width(), room.width());
    EXPECT_LE(dialog->height(), room.height());
    EXPECT_GE(dialog->width(), std::min(du.x(414), room.width()));
    EXPECT_GE(dialog->height(), std::min(du.y(262), room.height()));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Tessaline"));
    EXPECT_FALSE(dialog->windowIcon().availableSizes().isEmpty());
    const QRect list = dialog->documentList()->geometry();
    const QWidget *toolBar = dialog->findChild<QWidget *>(QStringLiteral("toolBar"));
    const QWidget *statusBar = dialog->findChild<QWidget *>(QStringLiteral("statusBar"));
    ASSERT_NE(toolBar, nullptr);
    ASSERT_NE(statusBar, nullptr);
    EXPECT_EQ(toolBar->geometry(), QRect(0, 0, dialog->width(), toolBar->height()));
    EXPECT_EQ(statusBar->geometry().bottom(), dialog->height() - 1);
    EXPECT_EQ(list, QRect(4, toolBar->height(), dialog->width() - 4, statusBar->y() - toolBar->height()));

    // A larger window gives the list the room.
    dialog->resize(dialog->width() + 100, dialog->height() + 80);
    QApplication::processEvents();
    EXPECT_EQ(dialog->documentList()->size(), list.size() + QSize(100, 80));
}

TEST_F(MainWindowTest, ColumnsFillTheListAndKeepTheirTitles)
{
    dialog->show();
    QApplication::processEvents();
    QTableWidget *list = dialog->documentList();
    const char *titles[] = {"File Name", "File Path", "File Size", "Status"};
    int sum = 0;
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(list->horizontalHeaderItem(c)->text(), QString::fromLatin1(titles[c]));
        EXPECT_GE(list->columnWidth(c), list->horizontalHeader()->sectionSizeHint(c)) << c;
        sum += list->columnWidth(c);
    }
    // The empty list needs no horizontal scroll bar: the columns fill it.
    EXPECT_LE(sum, list->viewport()->width());
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
    // A long name shows its start and its end; its tip has it whole.
    EXPECT_EQ(list->textElideMode(), Qt::ElideMiddle);
    const QString name = QString(80, u'n') + QStringLiteral(".pub");
    dialog->AddFile(Make(name));
    dialog->RefreshList();
    EXPECT_EQ(list->item(0, 0)->toolTip(), name);
    // The panes say something from the first start on.
    EXPECT_EQ(dialog->paneText(0), StringTableText(102));
    EXPECT_EQ(dialog->paneText(1), QStringLiteral("Files: 1"));
    dialog->hide();
}

// Adding a listed document again adds nothing, and the notice says so.
TEST_F(MainWindowTest, AddingAListedDocumentAgainIsTold)
{
    EXPECT_EQ(dialog->paneText(1), QStringLiteral("Files: 0"));
    const QString a = Make(QStringLiteral("a.pub"));
    const QString b = Make(QStringLiteral("b.pub"));
    files = QStringList{a};
    dialog->OnAddFiles();
    EXPECT_EQ(dialog->paneText(0), StringTableText(102));
    files = QStringList{a, b};
    dialog->OnAddFiles();
    EXPECT_EQ(dialog->fileList().size(), 2u);
    EXPECT_TRUE(dialog->paneText(0).contains(QStringLiteral("a.pub"))) << dialog->paneText(0).toStdString();
    dialog->OnDropFiles({a, b});
    EXPECT_TRUE(dialog->paneText(0).contains(QStringLiteral("2"))) << dialog->paneText(0).toStdString();
    // The next change of the list brings the usual notice back.
    dialog->RemoveSelected();
    EXPECT_EQ(dialog->paneText(0), StringTableText(102));
}

TEST_F(MainWindowTest, LogMovesToTheFileOfTheDay)
{
    const QDate today = QDate::currentDate();
    // In the user's state folder: it outlives the run, and no one else can
    // place anything there.
    const QString expected = platform::userStateFolder() + QStringLiteral("/log/log_") +
                             today.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".txt");
    EXPECT_EQ(QDir::cleanPath(dialog->m_log.FullPath()), QDir::cleanPath(expected));
}

TEST_F(MainWindowTest, ListMenuEndsWithTheAboutEntry)
{
    std::unique_ptr<QMenu> menu(dialog->CreateListMenu());
    const QList<QAction *> actions = menu->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("&Add File"));
    EXPECT_EQ(actions[0]->data().toInt(), cmd::MenuAddFile);
    EXPECT_EQ(actions[1]->text(), QStringLiteral("&Remove File"));
    EXPECT_EQ(actions[1]->data().toInt(), cmd::MenuRemoveFile);
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_EQ(actions[3]->data().toInt(), cmd::AboutBox);
    EXPECT_EQ(actions[3]->text(), StringTableText(textid::About));

    files = QStringList{Make(QStringLiteral("m.pub"))};
    actions[0]->trigger();
    EXPECT_EQ(Column(0), QStringList{QStringLiteral("m.pub")});
    dialog->documentList()->selectAll();
    actions[1]->trigger();
    EXPECT_TRUE(dialog->fileList().empty());
}

struct ExitCase {
    bool closeBox; // the title bar's close box instead of the Exit button
    PromptAnswer answer;
    bool closes;
};

void PrintTo(const ExitCase &c, std::ostream *os)
{
    *os << (c.closeBox ? "close box" : "Exit button") << ", answer " << int(c.answer);
}

class ExitTest : public MainWindowTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitTest, AsksBeforeClosing)
{
    dialog->AddFile(Make(QStringLiteral("keep.pub")));
    dialog->RefreshList();
    dialog->show();
    prompts.script({GetParam().answer});
    if (GetParam().closeBox)
        dialog->close();
    else
        QTest::mouseClick(dialog->toolButton(cmd::Exit), Qt::LeftButton);

    const auto asked = prompts.requests();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, QStringLiteral("Do you want to exit?"));
    EXPECT_EQ(asked[0].caption, QStringLiteral("Tessaline"));
    EXPECT_EQ(asked[0].buttons, platform::PromptButtons::YesNo);
    EXPECT_EQ(dialog->isVisible(), !GetParam().closes);
    if (GetParam().closes) {
        EXPECT_EQ(dialog->result(), GetParam().closeBox ? QDialog::Rejected : QDialog::Accepted);
    }
    EXPECT_EQ(Column(0), QStringList{QStringLiteral("keep.pub")});
}

INSTANTIATE_TEST_SUITE_P(Answers, ExitTest,
                         ::testing::Values(ExitCase{false, PromptAnswer::No, false},
                                           ExitCase{false, PromptAnswer::Yes, true},
                                           ExitCase{true, PromptAnswer::No, false},
                                           ExitCase{true, PromptAnswer::Yes, true}),
                         [](const auto &info) {
                             return std::string(info.param.closeBox ? "CloseBox" : "ExitButton") +
                                    (info.param.answer == PromptAnswer::Yes ? "Yes" : "No");
                         });

TEST_F(MainWindowTest, EnterAndEscapeDoNothing)
{
    dialog->show();
    dialog->activateWindow();
    dialog->documentList()->setFocus();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(dialog->documentList(), key);
        QTest::keyClick(dialog.get(), key);
        QTest::keyClick(dialog->toolButton(cmd::Exit), key);
    }
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(prompts.requests().empty());
}

// With every document converted, or none listed, Convert says so and runs
// nothing (a failed or skipped one is converted again: see the batch tests).
TEST_F(MainWindowTest, ConvertWithNothingLeftToConvertNeedsNothing)
{
    dialog->OnCommand(cmd::Convert);
    dialog->AddFile(Make(QStringLiteral("done.pub")));
    dialog->m_fileList.front()->status = EntryStatus::Completed;
    dialog->OnCommand(cmd::Convert);
    const auto asked = prompts.requests();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("empty"))) << asked[0].text.toStdString();
    EXPECT_TRUE(asked[1].text.startsWith(QStringLiteral("No convert operation needed"))) << asked[1].text.toStdString();
    EXPECT_EQ(asked[1].caption, QStringLiteral("Tessaline"));
    EXPECT_EQ(dialog->m_fileList.front()->status, EntryStatus::Completed);
}

} // namespace

namespace {

// About names the parts a bug report needs: the Ghostscript library this
// machine has and the reading library, each with a version number.
TEST(AboutVersions, NameGhostscriptAndTheReadingLibrary)
{
    const QStringList parts = MainWindowBase::PartVersions();
    const QRegularExpression ghostscript(QStringLiteral("^.*Ghostscript \\d+\\.\\d\\d(\\.\\d+)?$"));
    const QRegularExpression mspub(QStringLiteral("^libmspub \\d+\\.\\d+\\.\\d+$"));
    EXPECT_EQ(parts.filter(ghostscript).size(), 1) << parts.join(u'|').toStdString();
    EXPECT_EQ(parts.filter(mspub).size(), 1) << parts.join(u'|').toStdString();
}

} // namespace

namespace {

// Screen readers name every toolbar button and list column; every command
// has a key, and Delete removes the selected rows.
TEST_F(MainWindowTest, ButtonsAndColumnsHaveNamesAndCommandsHaveKeys)
{
    QStringList spoken;
    for (QAction *action : dialog->toolBarSlots()) {
        if (action->isSeparator())
            continue;
        QToolButton *button = dialog->toolButton(action->data().toInt());
        ASSERT_NE(button, nullptr);
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(face, nullptr);
        const QString name = face->text(QAccessible::Name);
        EXPECT_FALSE(name.isEmpty() || name.startsWith(u'+')) << name.toStdString();
        spoken << name;
        if (action->data().toInt() != cmd::About)
            EXPECT_FALSE(action->shortcut().isEmpty()) << name.toStdString();
    }
    EXPECT_EQ(spoken.size(), QSet<QString>(spoken.begin(), spoken.end()).size());
    QTableWidget *list = dialog->documentList();
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(list)->text(QAccessible::Name).isEmpty());
    for (int c = 0; c < list->columnCount(); ++c)
        EXPECT_FALSE(list->horizontalHeaderItem(c)->data(Qt::AccessibleTextRole).toString().isEmpty()) << c;

    files = QStringList{Make(QStringLiteral("1.pub")), Make(QStringLiteral("2.pub"))};
    dialog->OnAddFiles();
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    list->setFocus();
    list->selectRow(0);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(Column(0), QStringList{QStringLiteral("2.pub")});
    // Ctrl+O opens the file chooser.
    const int before = fileDialogs;
    QTest::keyClick(dialog.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(fileDialogs, before + 1);
    dialog->hide();
}

} // namespace
