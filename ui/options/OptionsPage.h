#pragma once

#include "support/widgets/DialogUnits.h"

#include <QFrame>
#include <QStringList>

#include <span>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
struct ConversionOptions;

// One page of the options dialog: a child window with a thin border whose
// controls sit in layouts, so that they take the room their texts need in
// any font, and no more. The dialog moves options in three steps:
// the record into the page values (LoadOptions), the page values into the
// controls and back (exchangeControls), the page values into the record
// (StoreOptions). Only exchangeControls(true) may refuse.
class OptionsPage : public QFrame {
    Q_OBJECT
public:
    // `name` is the page's object name; `frameTitle` what the dialog's frame
    // shows above it.
    OptionsPage(const QString &name, const QString &frameTitle, QWidget *parent);

    QString frameTitle() const { return m_frameTitle; }

    // Runs once when the dialog creates the page; pages fill their lists here.
    virtual void fillLists() {}
    // Copies the options into the page values and sets the lists' positions.
    virtual void LoadOptions(const ConversionOptions &options) = 0;
    // Copies the page values and the lists' positions into the options.
    virtual void StoreOptions(ConversionOptions &options) const = 0;
    // With `saveAndValidate` false moves the page values into the controls;
    // with true moves the controls into the page values, and may refuse after
    // telling the user why (the offending field then holds the focus).
    virtual bool exchangeControls(bool saveAndValidate) = 0;

    // The field that made the last exchangeControls(true) refuse, or nullptr.
    QLineEdit *refusedField() const { return m_refusedField; }
    // Puts the focus on the refused field with its whole text selected.
    void focusRefusedField();

protected:
    // The page's dialog-unit conversion (for the dialog's font).
    const DialogUnits &units() const { return m_units; }

    // Controls for the page's layout. `name` is the object name: the option
    // a control carries, so that every control can be found by it. Widths
    // in dialog units are the least room a field gets; a layout may give it
    // more, never less, and texts take what they need.
    QCheckBox *makeCheck(const QString &name, const QString &text);
    QRadioButton *makeRadio(const QString &name, const QString &text);
    QLineEdit *makeEdit(const QString &name, int width);
    QPushButton *makeButton(const QString &name, const QString &text, int width);
    // A drop-down list (no typing), at least `width` wide and always wide
    // enough for its longest entry.
    QComboBox *makeList(const QString &name, int width);
    QLabel *makeLabel(const QString &text, Qt::Alignment align = Qt::AlignLeft);
    // A titled frame with a grid of its own for the controls it holds.
    QGroupBox *makeGroup(const QString &text, QGridLayout **grid);
    // The page's picture at its natural size.
    QLabel *makeIcon(const QString &resource);
    // A grid with the spacing the pages share; on the page itself when
    // `owner` is the page (then with the page's margins), else in `owner`.
    QGridLayout *makeGrid(QWidget *owner);

    // Inserts `labels` each at its own position, so the list keeps this order.
    static void fillList(QComboBox *list, const QStringList &labels);

    // Remembers the field that refused (see refusedField()).
    void setRefusedField(QLineEdit *field) { m_refusedField = field; }

private:
    QString m_frameTitle;
    DialogUnits m_units;
    QLineEdit *m_refusedField = nullptr; // a child of the page
};

// The labels of a fixed list as texts.
QStringList listLabels(std::span<const char *const> labels);
// The labels of a numeric list, each the number in decimal.
QStringList listLabels(std::span<const int32_t> numbers);
