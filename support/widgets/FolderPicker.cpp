#include "support/widgets/FolderPicker.h"

#include <QCompleter>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTreeView>
#include <QVBoxLayout>

// The browser window: a folder tree of the file system with a title line, a
// status line, a field that shows and takes the folder's whole path, and
// OK/Cancel. It reports its events to the picker that owns it.
class FolderPicker::Browser : public QDialog {
public:
    Browser(FolderPicker &picker, QWidget *owner)
        : QDialog(owner), m_picker(picker)
    {
        setObjectName(QStringLiteral("folderBrowser"));
        setWindowTitle(QCoreApplication::translate("FolderPicker", "Browse For Folder"));
        auto *layout = new QVBoxLayout(this);
        auto *title = new QLabel(QCoreApplication::translate("FolderPicker", "Current Selected:"), this);
        title->setObjectName(QStringLiteral("title"));
        m_status = new QLabel(this);
        m_status->setObjectName(QStringLiteral("status"));
        m_status->setTextFormat(Qt::PlainText);
        m_model = new QFileSystemModel(this);
        m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
        m_model->setRootPath(QString());
        m_tree = new QTreeView(this);
        m_tree->setObjectName(QStringLiteral("folders"));
        m_tree->setModel(m_model);
        // Only the name column: sizes and dates mean nothing for folders.
        for (int column = 1; column < m_model->columnCount(); ++column)
            m_tree->hideColumn(column);
        m_tree->header()->hide();
        // A folder deep down is typed or pasted rather than clicked to.
        m_path = new QLineEdit(this);
        m_path->setObjectName(QStringLiteral("path"));
        m_path->setAccessibleName(QCoreApplication::translate("FolderPicker", "Folder"));
        auto *completion = new QFileSystemModel(this);
        completion->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
        completion->setRootPath(QString());
        m_path->setCompleter(new QCompleter(completion, this));
        m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        layout->addWidget(title);
        layout->addWidget(m_status);
        layout->addWidget(m_path);
        layout->addWidget(m_tree, 1);
        layout->addWidget(m_buttons);
        // Room for a few levels of folders, never more than the screen has.
        QSize size(fontMetrics().averageCharWidth() * 50, fontMetrics().height() * 24);
        if (const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
            size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
        resize(size);
        connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex &current) {
                    const QString path = m_model->filePath(current);
                    if (!m_typing)
                        m_path->setText(QDir::toNativeSeparators(path));
                    m_picker.OnBrowseMessage(this, SelectionChanged, path);
                });
        // A typed folder that exists is highlighted as the user types.
        connect(m_path, &QLineEdit::textEdited, this, [this](const QString &text) {
            const QString typed = QDir::fromNativeSeparators(text.trimmed());
            if (!QFileInfo(typed).isDir())
                return;
            m_typing = true;
            select(typed);
            m_typing = false;
        });
    }

    // OK takes the folder the field names, which must exist.
    void accept() override
    {
        const QString typed = QDir::fromNativeSeparators(m_path->text().trimmed());
        if (!typed.isEmpty() && !QFileInfo(typed).isDir()) {
            m_status->setText(QCoreApplication::translate("FolderPicker", "%1 is not a folder.").arg(FolderPicker::ShortenStatus(typed)));
            m_path->setFocus();
            return;
        }
        if (!typed.isEmpty())
            select(typed);
        QDialog::accept();
    }

    void setStatus(const QString &text) { m_status->setText(text); }

    // Highlights `path` in the tree; an empty or unknown path leaves the default position.
    void select(const QString &path)
    {
        if (path.isEmpty())
            return;
        const QModelIndex index = m_model->index(QDir::cleanPath(path));
        if (!index.isValid())
            return;
        m_tree->setCurrentIndex(index);
        m_tree->scrollTo(index);
        if (!m_typing)
            m_path->setText(QDir::toNativeSeparators(QDir::cleanPath(path)));
    }

    // The highlighted folder's file-system path, empty when none.
    QString currentPath() const
    {
        const QString typed = QDir::fromNativeSeparators(m_path->text().trimmed());
        if (!typed.isEmpty() && QFileInfo(typed).isDir())
            return QDir::cleanPath(typed);
        const QModelIndex index = m_tree->currentIndex();
        if (!index.isValid())
            return QString();
        const QString path = m_model->filePath(index);
        return QFileInfo(path).isDir() ? path : QString();
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QDialog::showEvent(event);
        if (!m_initialised) {
            m_initialised = true;
            m_picker.OnBrowseMessage(this, Initialized, QString());
        }
    }

private:
    FolderPicker &m_picker;
    QLabel *m_status = nullptr;
    QFileSystemModel *m_model = nullptr;
    QTreeView *m_tree = nullptr;
    QLineEdit *m_path = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
    bool m_initialised = false;
    // Set while the field's text moves the highlight, which then leaves the text alone.
    bool m_typing = false;
};

FolderPicker::FolderPicker(QWidget *ownerWindow) : owner(ownerWindow) {}

FolderPicker::~FolderPicker() = default;

bool FolderPicker::pick()
{
    selectedPath = initialFolder;
    Browser browser(*this, owner);
    m_browser = &browser;
    const int code = browser.exec();
    const QString chosen = browser.currentPath();
    m_browser = nullptr;
    browserWindow = nullptr;
    if (code != QDialog::Accepted || chosen.isEmpty())
        return false;
    selectedPath = chosen;
    return true;
}

void FolderPicker::OnInitialized()
{
    if (m_browser)
        m_browser->select(initialFolder);
    SetStatusText(initialFolder);
}

void FolderPicker::OnSelectionChanged(const QString &item)
{
    selectedPath = QFileInfo(item).isDir() ? item : QString();
    SetStatusText(selectedPath);
}

void FolderPicker::OnBrowseMessage(QDialog *window, int event, const QString &data)
{
    browserWindow = window;
    if (event == Initialized)
        OnInitialized();
    else if (event == SelectionChanged)
        OnSelectionChanged(data);
}

void FolderPicker::SetStatusText(const QString &text)
{
    if (m_browser)
        m_browser->setStatus(ShortenStatus(text));
}

QString FolderPicker::ShortenStatus(const QString &text)
{
    constexpr int shown = 35;
    if (text.size() <= shown)
        return text;
    return text.left(shown) + QStringLiteral("...");
}
