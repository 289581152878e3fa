#pragma once

#include <QDialog>

#include <array>

class ColorsPage;
class CompressionPage;
class FontsPage;
class PdfFormatPage;
class SecurityPage;
class OutputPage;
class OptionsPage;
class QGroupBox;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QTreeWidget;
class QTreeWidgetItem;
struct ConversionOptions;

// The "PDF Options" dialog. A tree on the left chooses which of six pages
// shows in the frame on the right. OK copies the pages into the process-wide
// options, Cancel leaves them alone, "Set Default" resets them at once (a
// later Cancel does not undo it). Nothing is written to the registry here:
// the window stores the options when changed() says they were.
class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    // Builds the controls and the six pages; the options are read when the
    // dialog is first shown.
    explicit OptionsDialog(QWidget *parent = nullptr);

    // With `save` false loads the pages from the options and refreshes their
    // enabled controls. With `save` true lets every page take its controls'
    // values (any page may refuse, and the options then stay as they were)
    // and copies them into the options; returns false on a refusal.
    bool ExchangeOptions(bool save);

    // The pages in the order the dialog creates and exchanges them.
    const std::array<OptionsPage *, 6> &pages() const { return m_pages; }

    // OK: stores the pages and closes only when no page refused.
    void accept() override;

    // True once the options were changed: confirmed with OK, or reset by
    // "Set Default".
    bool changed() const { return m_changed; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void initialise();
    void OnSelChanged(QTreeWidgetItem *current);
    void OnSetDefault();
    void showRefusingPage(OptionsPage *page);
    OptionsPage *pageOf(const QTreeWidgetItem *item) const;
    QTreeWidgetItem *addItem(QTreeWidgetItem *parent, const QString &text, OptionsPage *page);

    // Record the dialog edits; the process-wide options.
    ConversionOptions &m_options;

    OutputPage *m_output;
    SecurityPage *m_security;
    PdfFormatPage *m_format;
    FontsPage *m_fonts;
    CompressionPage *m_compress;
    ColorsPage *m_colors;
    std::array<OptionsPage *, 6> m_pages{};

    QTreeWidget *m_tree;
    QGroupBox *m_pageFrame;
    QScrollArea *m_pageScroll;
    QStackedLayout *m_pageStack;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QPushButton *m_setDefault;
    // False until initialisation has finished; tree changes before that do nothing.
    bool pagesReady = false;
    bool m_initialised = false;
    bool m_changed = false;
};
