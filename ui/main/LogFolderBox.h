#pragma once

#include <QString>

class QWidget;

// Tells where the log folder is when no program could open it: a box with
// the path, selectable, and a button that copies it to the clipboard.
void ShowLogFolderBox(QWidget *parent, const QString &folder);
