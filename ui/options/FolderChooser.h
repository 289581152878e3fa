#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// What the output page's Browse needs from the desktop: a modal folder picker
// and the test whether a file can be created in a folder. Tests replace both.
struct FolderChooser {
    // Runs a folder picker owned by `owner`; the chosen path, or nothing when
    // the user cancelled.
    std::function<std::optional<QString>(QWidget *owner)> choose;
    // True when a file can be created in the folder.
    std::function<bool(const QString &folder)> isWritable;
};

// The desktop's folder picker (no initial folder) and FolderIsWritable.
FolderChooser DefaultFolderChooser();
