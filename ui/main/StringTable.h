#pragma once

#include <QString>

// The window's string table: texts by number, the tooltips among them under
// their command ids. A missing entry is the empty text.
QString StringTableText(int id);
