#pragma once

#include <QString>

class QDialog;
class QLabel;
class QWidget;

// Asks the user for one file-system folder in a modal browser with the title
// line "Current Selected:" and a status line that follows the highlighted
// folder. Callers create one on the stack, run pick() and, when it
// returns true, read folderPath().
class FolderPicker {
public:
    // Browse events passed to OnBrowseMessage.
    enum BrowseEvent { Initialized = 1, SelectionChanged = 2 };

    explicit FolderPicker(QWidget *owner = nullptr);
    virtual ~FolderPicker();
    FolderPicker(const FolderPicker &) = delete;
    FolderPicker &operator=(const FolderPicker &) = delete;

    // Runs the browser; true when a folder with a file-system path was
    // confirmed, false when the user cancelled.
    virtual bool pick();
    // A copy of the chosen path; valid after pick() returned true.
    QString folderPath() const { return selectedPath; }

    // Highlights `initialFolder` and shows it in the status line.
    virtual void OnInitialized();
    // Takes the highlighted folder as the current result and shows it.
    virtual void OnSelectionChanged(const QString &item);
    // Receives every browser event; `data` is the item path for a selection change.
    virtual void OnBrowseMessage(QDialog *window, int event, const QString &data);

    // Sets the browser's status line (shortened as the line shows it).
    void SetStatusText(const QString &text);
    // The status line as shown: a text longer than 35 characters becomes its
    // first 35 characters followed by "...".
    static QString ShortenStatus(const QString &text);

    // Folder highlighted when the browser opens; empty for the default position.
    QString initialFolder;

protected:
    QWidget *owner = nullptr;
    QString selectedPath;
    // The browser while it is open, for tests and derived pickers.
    QDialog *browserWindow = nullptr;

private:
    class Browser;
    Browser *m_browser = nullptr;
};
