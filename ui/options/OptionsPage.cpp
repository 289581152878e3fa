#include "ui/options/OptionsPage.h"


#include <QApplication>
#include <QCoreApplication>
#include <QGridLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

OptionsPage::OptionsPage(const QString &name, const QString &frameTitle, QWidget *parent)
    : QFrame(parent), m_frameTitle(frameTitle), m_units(QApplication::font())
{
    setObjectName(name);
    setFont(QApplication::font());
    // The thin border of a child page, drawn the way the style draws panels.
    setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
}

void OptionsPage::focusRefusedField()
{
    if (!m_refusedField)
        return;
    m_refusedField->setFocus(Qt::OtherFocusReason);
    m_refusedField->selectAll();
}

namespace {

// The template's width of a list, kept for when its entries arrive.
constexpr char leastWidthProperty[] = "tessalLeastWidth";

template <typename W>
W *named(W *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

} // namespace

QCheckBox *OptionsPage::makeCheck(const QString &name, const QString &text)
{
    return named(new QCheckBox(text, this), name);
}

QRadioButton *OptionsPage::makeRadio(const QString &name, const QString &text)
{
    return named(new QRadioButton(text, this), name);
}

QLineEdit *OptionsPage::makeEdit(const QString &name, int width)
{
    auto *edit = named(new QLineEdit(this), name);
    edit->setMinimumWidth(m_units.x(width));
    return edit;
}

QPushButton *OptionsPage::makeButton(const QString &name, const QString &text, int width)
{
    auto *button = named(new QPushButton(text, this), name);
    // A least width set by hand would also hold against the text's own.
    button->setMinimumWidth(qMax(m_units.x(width), button->sizeHint().width()));
    button->setAutoDefault(false);
    return button;
}

QComboBox *OptionsPage::makeList(const QString &name, int width)
{
    auto *list = named(new QComboBox(this), name);
    list->setEditable(false);
    list->setInsertPolicy(QComboBox::NoInsert);
    // The closed list shows its longest entry whole, whatever the font.
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    list->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    list->setMinimumWidth(m_units.x(width));
    list->setProperty(leastWidthProperty, m_units.x(width));
    return list;
}

QLabel *OptionsPage::makeLabel(const QString &text, Qt::Alignment align)
{
    auto *label = new QLabel(text, this);
    label->setAlignment(align | Qt::AlignVCenter);
    return label;
}

QGroupBox *OptionsPage::makeGroup(const QString &text, QGridLayout **grid)
{
    auto *group = new QGroupBox(text, this);
    *grid = makeGrid(group);
    return group;
}

QLabel *OptionsPage::makeIcon(const QString &resource)
{
    auto *icon = new QLabel(this);
    const QPixmap pixmap(resource);
    icon->setPixmap(pixmap);
    icon->setObjectName(QStringLiteral("icon"));
    icon->setFixedSize(pixmap.isNull() ? QSize(32, 32) : pixmap.size());
    return icon;
}

QGridLayout *OptionsPage::makeGrid(QWidget *owner)
{
    // As large as the controls need and no larger: the dialog scrolls a
    // page that a small screen cannot show whole.
    auto *grid = new QGridLayout;
    owner->setLayout(grid);
    // Spacing and margins in dialog units follow the font as the texts do.
    grid->setHorizontalSpacing(m_units.x(6));
    grid->setVerticalSpacing(m_units.y(4));
    if (owner == this)
        grid->setContentsMargins(m_units.x(7), m_units.y(6), m_units.x(7), m_units.y(6));
    else
        grid->setContentsMargins(m_units.x(5), m_units.y(3), m_units.x(5), m_units.y(4));
    return grid;
}

void OptionsPage::fillList(QComboBox *list, const QStringList &labels)
{
    for (int i = 0; i < labels.size(); ++i)
        list->insertItem(i, labels.at(i));
    list->setCurrentIndex(-1);
    // The least width holds against the layout, so it grows to the entries.
    list->setMinimumWidth(qMax(list->property(leastWidthProperty).toInt(), list->sizeHint().width()));
}

QStringList listLabels(std::span<const char *const> labels)
{
    QStringList texts;
    for (const char *label : labels)
        texts << QCoreApplication::translate("OptionLists", label);
    return texts;
}

QStringList listLabels(std::span<const int32_t> numbers)
{
    QStringList texts;
    for (int32_t number : numbers)
        texts << QString::number(number);
    return texts;
}
