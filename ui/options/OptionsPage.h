#pragma once

#include "support/widgets/DialogUnits.h"

#include <QFrame>
#include <QStringList>

#include <span>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
struct ConversionOptions;

// One page of the options dialog: a child window with a thin border, laid out
// from its template in dialog units. The dialog moves options in three steps:
// the record into the page values (LoadOptions), the page values into the
// controls and back (exchangeControls), the page values into the record
// (StoreOptions). Only exchangeControls(true) may refuse.
class OptionsPage : public QFrame {
    Q_OBJECT
public:
    // Width and height of every page template, in dialog units.
    static constexpr int templateWidth = 240;
    static constexpr int templateHeight = 200;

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

    // Controls at their template places. `name` is the object name: the
    // option a control carries, so that every control can be found by it.
    QCheckBox *addCheck(const QString &name, const QString &text, int x, int y, int w, int h);
    QRadioButton *addRadio(const QString &name, const QString &text, int x, int y, int w, int h);
    QLineEdit *addEdit(const QString &name, int x, int y, int w, int h);
    QPushButton *addButton(const QString &name, const QString &text, int x, int y, int w, int h);
    // A drop-down list (no typing); it is as tall as the style draws a closed
    // list, since the template's height also counts the opened part.
    QComboBox *addList(const QString &name, int x, int y, int w);
    QLabel *addLabel(const QString &text, int x, int y, int w, int h, Qt::Alignment align = Qt::AlignLeft);
    QGroupBox *addGroup(const QString &text, int x, int y, int w, int h);
    // The page's picture, drawn at its natural size with its top left at x, y.
    QLabel *addIcon(const QString &resource, int x, int y);

    // Inserts `labels` each at its own position, so the list keeps this order.
    static void fillList(QComboBox *list, const QStringList &labels);

    // Remembers the field that refused (see refusedField()).
    void setRefusedField(QLineEdit *field) { m_refusedField = field; }

private:
    QString m_frameTitle;
    DialogUnits m_units;
    QLineEdit *m_refusedField = nullptr; // a child of the page
};

// `widget` with the object name `name`, put at `rect`.
template <typename W>
W *placeWidget(W *widget, const QString &name, const QRect &rect)
{
    widget->setObjectName(name);
    widget->setGeometry(rect);
    return widget;
}

// The labels of a fixed list as texts.
QStringList listLabels(std::span<const char *const> labels);
// The labels of a numeric list, each the number in decimal.
QStringList listLabels(std::span<const int32_t> numbers);
