#pragma once

#include <QString>

#include <cstdint>
#include <initializer_list>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

// Moves one page value between a control and its variable. With `save` false
// the value goes into the control, with `save` true the control's state comes
// back into the value. None of these ever refuses.
namespace ddx {

// A check box as 0 or 1; any non-zero value checks it.
void check(bool save, QCheckBox *box, int32_t &value);

// A radio group as the position of its checked button, -1 when none is
// checked. A value outside the group unchecks every button.
void radio(bool save, std::initializer_list<QRadioButton *> group, int32_t &value);

// A text field as its text, unchanged.
void text(bool save, QLineEdit *field, QString &value);

} // namespace ddx

// A drop-down list's selected position, -1 for none. Lists are set and read by
// position, never by text.
namespace listpos {

// Selects `position`; a position outside the list leaves no selection.
void set(QComboBox *list, int32_t position);

// The selected position, -1 when nothing is selected.
int32_t get(const QComboBox *list);

} // namespace listpos
