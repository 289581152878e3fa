#pragma once

#include <QSize>

class QLayout;
class QWidget;

// Makes `content` the layout of `owner` with a floor: the owner never gets
// less than `least` (a template's size, say), and more whenever the content
// needs it. A least size set on the widget itself would instead cap what the
// layout may ask for, and cut texts that need more.
void setLayoutWithLeastSize(QWidget *owner, QLayout *content, QSize least);
