#include "ui/options/FolderChooser.h"

#include "support/ShellHelpers.h"
#include "support/widgets/FolderPicker.h"

FolderChooser DefaultFolderChooser()
{
    FolderChooser chooser;
    chooser.choose = [](QWidget *owner) -> std::optional<QString> {
        FolderPicker picker(owner);
        if (!picker.pick())
            return std::nullopt;
        return picker.folderPath();
    };
    chooser.isWritable = [](const QString &folder) { return FolderIsWritable(folder); };
    return chooser;
}
