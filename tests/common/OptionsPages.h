#pragma once

// Every page of the options dialog in turn, as a user clicking down its tree
// would see it; for checks that must hold on each page.

#include "options/ConversionOptions.h"
#include "ui/options/OptionsDialog.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

// Opens the options dialog on default options, shows each page of its tree
// and calls `visit` with the dialog and the page's name ("Output",
// "PDF/Fonts"); the options the test had are back afterwards.
inline void ForEachOptionsPage(const std::function<void(OptionsDialog &, const QString &page)> &visit)
{
    const ConversionOptions saved = Options();
    Options().ResetToDefaults();
    {
        OptionsDialog dialog;
        dialog.show();
        auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("tree"));
        EXPECT_NE(tree, nullptr);
        for (QTreeWidgetItem *item :
             tree ? tree->findItems(QString(), Qt::MatchContains | Qt::MatchRecursive) : QList<QTreeWidgetItem *>()) {
            tree->setCurrentItem(item);
            visit(dialog, item->parent() ? item->parent()->text(0) + u'/' + item->text(0) : item->text(0));
        }
        dialog.reject();
    }
    Options() = saved;
}
