#pragma once

#include <QLocale>
#include <QStringList>

// Installs the program's catalog for `locale` (the user's, from LANG,
// LC_MESSAGES or LC_ALL) and Qt's own for its buttons and file dialogs.
// English is the texts themselves: nothing is installed for it, nor for a
// language without a catalog. Returns the catalogs installed ("tessaline_de",
// "qtbase_de"). Needs the application object; call it once, before any
// window or message is made.
QStringList InstallTranslations(const QLocale &locale = QLocale::system());
