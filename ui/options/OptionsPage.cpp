#include "ui/options/OptionsPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QAbstractItemView>

OptionsPage::OptionsPage(const QString &name, const QString &frameTitle, QWidget *parent)
    : QFrame(parent), m_frameTitle(frameTitle), m_units(QApplication::font())
{
    setObjectName(name);
    setFont(QApplication::font());
    // The thin border of a child page, drawn the way the style draws panels.
    setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    resize(m_units.x(templateWidth), m_units.y(templateHeight));
}

void OptionsPage::focusRefusedField()
{
    if (!m_refusedField)
        return;
    m_refusedField->setFocus(Qt::OtherFocusReason);
    m_refusedField->selectAll();
}

QCheckBox *OptionsPage::addCheck(const QString &name, const QString &text, int x, int y, int w, int h)
{
    return placeWidget(new QCheckBox(text, this), name, m_units.rect(x, y, w, h));
}

QRadioButton *OptionsPage::addRadio(const QString &name, const QString &text, int x, int y, int w, int h)
{
    return placeWidget(new QRadioButton(text, this), name, m_units.rect(x, y, w, h));
}

QLineEdit *OptionsPage::addEdit(const QString &name, int x, int y, int w, int h)
{
    return placeWidget(new QLineEdit(this), name, m_units.rect(x, y, w, h));
}

QPushButton *OptionsPage::addButton(const QString &name, const QString &text, int x, int y, int w, int h)
{
    auto *button = placeWidget(new QPushButton(text, this), name, m_units.rect(x, y, w, h));
    button->setAutoDefault(false);
    return button;
}

QComboBox *OptionsPage::addList(const QString &name, int x, int y, int w)
{
    auto *list = new QComboBox(this);
    list->setEditable(false);
    list->setInsertPolicy(QComboBox::NoInsert);
    const int closed = list->sizeHint().height();
    return placeWidget(list, name, QRect(m_units.x(x), m_units.y(y), m_units.x(w), closed));
}

QLabel *OptionsPage::addLabel(const QString &text, int x, int y, int w, int h, Qt::Alignment align)
{
    auto *label = placeWidget(new QLabel(text, this), QString(), m_units.rect(x, y, w, h));
    label->setAlignment(align | Qt::AlignVCenter);
    // A font wider than the template's would cut the text: let the label
    // grow away from the control it names instead.
    const int needed = label->sizeHint().width();
    if (needed > label->width()) {
        QRect grown = label->geometry();
        if (align & Qt::AlignRight)
            grown.setLeft(qMax(0, grown.right() + 1 - needed));
        else
            grown.setWidth(needed);
        label->setGeometry(grown);
    }
    return label;
}

QGroupBox *OptionsPage::addGroup(const QString &text, int x, int y, int w, int h)
{
    auto *group = placeWidget(new QGroupBox(text, this), QString(), m_units.rect(x, y, w, h));
    // Group boxes only frame their neighbours; they hold no children.
    group->lower();
    return group;
}

QLabel *OptionsPage::addIcon(const QString &resource, int x, int y)
{
    auto *icon = new QLabel(this);
    const QPixmap pixmap(resource);
    icon->setPixmap(pixmap);
    icon->setObjectName(QStringLiteral("icon"));
    icon->setGeometry(QRect(QPoint(m_units.x(x), m_units.y(y)), pixmap.isNull() ? QSize(32, 32) : pixmap.size()));
    return icon;
}

void OptionsPage::fillList(QComboBox *list, const QStringList &labels)
{
    for (int i = 0; i < labels.size(); ++i)
        list->insertItem(i, labels.at(i));
    list->setCurrentIndex(-1);
    // The opened list shows whole entries even where the closed one cuts them.
    QAbstractItemView *view = list->view();
    view->setMinimumWidth(view->sizeHintForColumn(0) + 2 * view->frameWidth() + 8);
}

QStringList listLabels(std::span<const char *const> labels)
{
    QStringList texts;
    for (const char *label : labels)
        texts << QString::fromLatin1(label);
    return texts;
}

QStringList listLabels(std::span<const int32_t> numbers)
{
    QStringList texts;
    for (int32_t number : numbers)
        texts << QString::number(number);
    return texts;
}
