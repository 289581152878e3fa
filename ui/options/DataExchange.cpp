#include "ui/options/DataExchange.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace ddx {

void check(bool save, QCheckBox *box, int32_t &value)
{
    if (save)
        value = box->isChecked() ? 1 : 0;
    else
        box->setChecked(value != 0);
}

void radio(bool save, std::initializer_list<QRadioButton *> group, int32_t &value)
{
    if (save) {
        value = -1;
        int32_t position = 0;
        for (QRadioButton *button : group) {
            if (button->isChecked()) {
                value = position;
                break;
            }
            ++position;
        }
        return;
    }
    int32_t position = 0;
    for (QRadioButton *button : group) {
        // Auto-exclusive buttons refuse to be unchecked directly, and a value
        // outside the group must leave all of them unchecked.
        const bool exclusive = button->autoExclusive();
        button->setAutoExclusive(false);
        button->setChecked(position == value);
        button->setAutoExclusive(exclusive);
        ++position;
    }
}

void text(bool save, QLineEdit *field, QString &value)
{
    if (save)
        value = field->text();
    else
        field->setText(value);
}

} // namespace ddx

namespace listpos {

void set(QComboBox *list, int32_t position)
{
    list->setCurrentIndex(position >= 0 && position < list->count() ? position : -1);
}

int32_t get(const QComboBox *list)
{
    return list->currentIndex();
}

} // namespace listpos
