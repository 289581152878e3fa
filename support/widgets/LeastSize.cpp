#include "support/widgets/LeastSize.h"

#include <QGridLayout>
#include <QSpacerItem>
#include <QWidget>

void setLayoutWithLeastSize(QWidget *owner, QLayout *content, QSize least)
{
    // Both share the one cell, so the cell is as large as the larger of them.
    auto *outer = new QGridLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addLayout(content, 0, 0);
    outer->addItem(new QSpacerItem(least.width(), least.height(), QSizePolicy::Minimum, QSizePolicy::Minimum), 0, 0);
}
