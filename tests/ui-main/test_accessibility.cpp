// What a screen reader and a keyboard user meet in the main window and in the
// options dialog on each of its pages: every control a user works says what
// it is, every control that takes focus is reached by Tab, and no two
// controls of one page sound alike.
#include "options/ConversionOptions.h"
#include "tests/common/OptionsPages.h"
#include "ui/main/MainWindow.h"
#include "ui/options/OptionsDialog.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QRegularExpression>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

bool isInteractive(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::List:
    case QAccessible::Tree:
    case QAccessible::Table:
    case QAccessible::PageTab:
        return true;
    default:
        return false;
    }
}

// Controls whose own text is what the user typed or chose: only a label
// (its buddy) or an explicit name tells what they are for.
bool needsLabel(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w) ||
           qobject_cast<const QAbstractSpinBox *>(w);
}

QString describe(QAccessibleInterface *face, const QWidget *w, const QString &name)
{
    return QStringLiteral("%1 %2 (role %3) \"%4\"")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
        .arg(int(face->role()))
        .arg(name);
}

// Walks the accessible tree of `window` as it shows now and lists what a
// keyboard or screen reader user would trip over.
QStringList findProblems(QWidget *window, const QString &where, int &controls)
{
    // What a label says of the control it is the buddy of.
    QHash<const QWidget *, QString> labelled;
    for (const QLabel *label : window->findChildren<QLabel *>())
        if (label->buddy())
            labelled.insert(label->buddy(), QString(label->text()).remove(u'&').trimmed());

    QStringList problems;
    QMap<QPair<int, QString>, QStringList> heard;
    std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *face) {
        for (int i = 0; i < face->childCount(); ++i) {
            QAccessibleInterface *child = face->child(i);
            if (!child || child->state().invisible)
                continue;
            auto *w = qobject_cast<QWidget *>(child->object());
            if (w && (!w->isVisible() || w->isWindow()))
                continue;
            if (!isInteractive(child->role())) {
                walk(child);
                continue;
            }
            QString name = child->text(QAccessible::Name).trimmed();
            if (child->role() == QAccessible::PageTab) {
                // A tab is a part of its tab bar, not a widget of its own.
                if (name.isEmpty())
                    problems << where + QStringLiteral(": a tab without a name");
                continue;
            }
            if (!w)
                continue;
            // Qt gives such a control its current value as name, which says
            // nothing of what it is for.
            if (needsLabel(w))
                name = w->accessibleName().isEmpty() ? labelled.value(w) : w->accessibleName();
            ++controls;
            // A bare "%" or ":" tells nothing either.
            if (!name.contains(QRegularExpression(QStringLiteral("\\p{L}"))))
                problems << where + QStringLiteral(": no name: ") + describe(child, w, name);
            if (w->isEnabled() && w->focusPolicy() != Qt::NoFocus && !(w->focusPolicy() & Qt::TabFocus))
                problems << where + QStringLiteral(": not reached by Tab: ") + describe(child, w, name);
            if (!name.isEmpty())
                heard[{int(child->role()), name}] << describe(child, w, name);
            // The parts of a list, combo or spin box are its own business.
        }
    };
    walk(QAccessible::queryAccessibleInterface(window));
    for (auto it = heard.cbegin(); it != heard.cend(); ++it)
        if (it->size() > 1)
            problems << where + QStringLiteral(": sound alike: ") + it->join(QStringLiteral(" / "));
    return problems;
}

struct WindowCase {
    const char *name;
    // Shows the window and calls `check` once for every state a user can bring
    // it into (the options dialog once per page), then closes it.
    std::function<void(const std::function<void(QWidget *, const QString &)> &check)> visit;
};

std::ostream &operator<<(std::ostream &out, const WindowCase &c)
{
    return out << c.name;
}

class Accessibility : public ::testing::TestWithParam<WindowCase> {};

TEST_P(Accessibility, ControlsAreNamedReachedByTabAndDistinct)
{
    QStringList problems;
    int states = 0;
    GetParam().visit([&](QWidget *window, const QString &where) {
        ++states;
        int controls = 0;
        problems << findProblems(window, where, controls);
        // A walk that met no control checked nothing.
        EXPECT_GT(controls, 0) << where.toStdString();
    });
    EXPECT_GT(states, 0);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QStringLiteral("\n")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Windows, Accessibility,
    ::testing::Values(
        WindowCase{"MainWindow",
                   [](const auto &check) {
                       MainWindow window;
                       window.initialise();
                       window.show();
                       check(&window, QStringLiteral("main window"));
                       window.hide();
                   }},
        WindowCase{"OptionsDialog",
                   [](const auto &check) {
                       ForEachOptionsPage([&](OptionsDialog &dialog, const QString &page) {
                           check(&dialog, QStringLiteral("options, ") + page);
                       });
                   }}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
