#include "ui/options/FolderChooser.h"

#include "support/ShellHelpers.h"
#include "support/widgets/FolderDialog.h"

FolderChooser DefaultFolderChooser()
{
    FolderChooser chooser;
    chooser.choose = [](QWidget *owner) -> std::optional<QString> {
        CFolderDialog picker(owner);
        if (picker.DoModal() != 1)
            return std::nullopt;
        return picker.GetFolderPath();
    };
    chooser.isWritable = [](const QString &folder) { return FolderIsWritable(folder); };
    return chooser;
}
