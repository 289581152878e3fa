#pragma once

#include "support/LogFile.h"
#include "ui/main/ListEntry.h"

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>
#include <thread>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QTableWidget;
class QToolBar;
class QToolButton;
class ProgressWindow;
struct WorkerLink;

// The main window: a toolbar of large text buttons, the conversion list and a
// three-pane status bar. It owns the list and the log, routes the commands by
// their ids and asks before it closes. MainWindow adds the conversion.
class MainWindowBase : public QDialog {
    Q_OBJECT
public:
    explicit MainWindowBase(QWidget *parent = nullptr);
    ~MainWindowBase() override;

    // The batch worker, run on the progress window's thread; the base does nothing.
    virtual bool RunBatch(WorkerLink &link);
    // Opens the options; the base does nothing.
    virtual void ShowOptions();
    // Builds the toolbar, list and status bar and points the log at the file
    // of the day. Runs once, from the first show or when called before exec().
    virtual bool initialise();

    // Runs the handler of a toolbar or menu command; false for an unknown id.
    bool OnCommand(int id);
    // The Exit button: ends the dialog with Accepted after the user agreed.
    void OnOK();

    // --- the conversion list ---
    // True when an entry names the same path by the platform's rule.
    bool IsPathInList(const QString &path) const;
    // Adds one document (".pub", not yet listed); does not touch the view.
    // A document that is listed already is counted for NoteAlreadyListed.
    void AddFile(const QString &path);
    // Adds the documents of `folder` (and below it with `recursive`). Those
    // whose names are not text (UTF-8), which no path could name, are not
    // added: the user is told which.
    void AddFolder(const QString &folder, bool recursive);
    // Tells the user which documents were not added for their names (the
    // bytes written out); nothing when there are none.
    void TellNotAdded(const QStringList &names);
    // Rebuilds all rows and the two count panes from the entries; the
    // notice pane says which documents of the last addition were listed
    // already.
    void RefreshList();
    // Inserts the row of `entry` at `index`.
    void InsertRow(ListEntry &entry, int index);
    // Shows `status` (and why it failed, as the status's tooltip) in the row
    // of `entry`, while a batch changes the entry.
    void ShowEntryStatus(const ListEntry &entry, EntryStatus status, const QString &failure);
    // "Ready", "Converting", "Completed", "Failed", "Skipped"; empty for any
    // other value.
    static QString StatusText(EntryStatus status);
    // The status cell: "Failed: <reason>" (or "Skipped: ...") when there is
    // a reason, which leads: the document's own path, which its row shows
    // already, is taken out of it.
    static QString StatusCellText(EntryStatus status, const QString &failure, const QString &source = QString());
    // `reason` without the path of `source`: "Cannot open "/a/b.pub": not a
    // Publisher document" gives "Not a Publisher document"; elsewhere the
    // path (and the folder of the document) give way to the file's name.
    static QString ReasonWithoutPath(const QString &reason, const QString &source);
    // The text of the count pane: converted, failed and skipped entries.
    static QString CountText(int converted, int failed, int skipped);
    // The size column's text: "0.50K", "1K", "1024K", "4.77M".
    static QString SizeText(quint64 size);
    // Removes the entries of the selected rows, then refreshes.
    void RemoveSelected();
    // Adds the files picked in the file dialog; refreshes even when cancelled.
    void OnAddFiles();
    // Adds all documents of the folder picked in the folder picker.
    void OnAddFolder();
    // Adds dropped documents (folders and other files are skipped), then refreshes.
    void OnDropFiles(const QStringList &paths);
    // Files another start of the program handed over: added like dropped
    // ones, kept back while a batch runs; the window comes to the front.
    void OnFilesHandedOver(const QStringList &paths);
    // Shows the list's context menu at the mouse cursor.
    void OnListRightClick();
    // The context menu: "&Add File", "&Remove File" and the About entry.
    QMenu *CreateListMenu();
    // Places the list view and inserts its four columns.
    void SetupListColumns();
    // The Convert command: runs the batch behind the progress window.
    void OnConvert();

    // Where "+ Files" and "+ Folder" start: the folder files were last added
    // from (kept in the settings) while it exists, else the documents folder,
    // else the home folder.
    QString StartFolder() const;
    // Keeps `folder` as the next start folder.
    void RememberFolder(const QString &folder);

    // Choosers, replaceable for tests. The file chooser gives the picked
    // paths in the dialog's order or nothing when cancelled; the folder
    // chooser gives the picked folder or nothing. Both start in StartFolder().
    std::function<std::optional<QStringList>(QWidget *owner)> chooseFiles;
    std::function<std::optional<QString>(QWidget *owner)> chooseFolder;
    // Hands a folder to the desktop and says whether a program opened it;
    // runs off the interface thread, since the desktop may take seconds.
    std::function<bool(const QString &folder)> openLogFolder;

    // The Log command: opens the log folder, or says where it is when no
    // program opens it.
    void OnOpenLog();

    // What the last batch did: its documents converted, failed and skipped
    // (an existing PDF kept), those a stop left unconverted, and whether it
    // was stopped. Written by the batch, read once it is over.
    struct BatchTally {
        int converted = 0;
        int failed = 0;
        int skipped = 0;
        int notConverted = 0;
        bool stopped = false;
    };
    const BatchTally &lastBatch() const { return m_lastBatch; }
    // The closing box's text for `tally`.
    static QString BatchSummary(const BatchTally &tally);

    // The versions About shows of the parts the program runs on: the
    // Ghostscript library found, the reading library.
    static QStringList PartVersions();

    // The entries, in list order.
    const FileList &fileList() const { return m_fileList; }
    // The list view (control 1001).
    QTableWidget *documentList() const { return m_documentList; }
    // The text of status pane 0, 1 or 2.
    QString paneText(int pane) const;
    // The toolbar button of a command, or nullptr.
    QToolButton *toolButton(int id) const;
    // The toolbar's actions in slot order (separators included).
    QList<QAction *> toolBarSlots() const;

protected:
    // Called when the user cancels a running batch, on the interface thread.
    virtual void OnStopRequested();
    // Creates the status bar and the toolbar and makes room for them.
    void CreateBars();

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    QTableWidget *m_documentList = nullptr;
    QToolBar *m_toolBar = nullptr;
    QStatusBar *m_statusBar = nullptr;
    QList<QIcon> m_toolbarImages;
    LogFile m_log;
    FileList m_fileList;
    BatchTally m_lastBatch;
    QIcon m_windowIcon;
    // Set once initialise has run.
    bool m_initialised = false;

private:
    void AppendEntry(const QString &path);
    bool AskExit();
    void ShowAbout();

    QLabel *m_panes[3] = {nullptr, nullptr, nullptr};
    // Documents of the current addition that were listed already, for the
    // notice pane.
    QStringList m_alreadyListed;
    // The batch walks the list on its own thread: files handed over meanwhile
    // wait here until it ends.
    bool m_batchRunning = false;
    QStringList m_handedOverLater;
    // Waits for the desktop's verdict on the log folder; joined before the
    // next Log and when the window goes.
    std::thread m_logOpener;
};
