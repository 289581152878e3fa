// Every window of the program at the scale this run was started with
// (QT_SCALE_FACTOR, one CTest entry per scale) and with the default font or a
// 14-point one: no label, check box, radio button, button, list entry, group
// title or column title is wider or taller than the room it is given, no
// control sticks out of its parent, and no two controls overlap.
//
// ScreenFit runs on the screens of a laptop and a desktop set to large
// fonts (TESSALINE_TEST_SCREEN: 1366 x 768 at 144 dpi, 1280 x 1024 at
// 192 dpi): every window opens within the screen, leaving room for a title
// bar, can be made that small, and its texts still fit there.
#include "app/CommandLine.h"
#include "app/CommandLineArgs.h"
#include "support/widgets/AboutDialog.h"
#include "support/widgets/FolderPicker.h"
#include "support/widgets/HelpViewer.h"
#include "support/widgets/SideBanner.h"
#include "ui/main/LogFolderBox.h"
#include "ui/main/MainWindow.h"
#include "ui/main/ProgressWindow.h"
#include "ui/main/UsageDialog.h"
#include "ui/options/OptionsDialog.h"
#include "options/ConversionOptions.h"
#include "tests/common/OptionsPages.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

QString describe(const QWidget *w)
{
    QString text;
    if (auto *label = qobject_cast<const QLabel *>(w))
        text = label->text();
    else if (auto *button = qobject_cast<const QAbstractButton *>(w))
        text = button->text();
    else if (auto *group = qobject_cast<const QGroupBox *>(w))
        text = group->title();
    return QStringLiteral("%1 %2 \"%3\"")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text.left(40));
}

// Parts that a complex control draws and places itself. What a plain
// scroll area holds is the window's own, and checked like the rest.
bool isInternal(const QWidget *w, const QWidget *window)
{
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (qobject_cast<const QComboBox *>(p) || qobject_cast<const QAbstractSpinBox *>(p))
            return true;
        if (auto *area = qobject_cast<const QAbstractScrollArea *>(p)) {
            const auto *scroll = qobject_cast<const QScrollArea *>(area);
            if (!scroll || !scroll->widget() || !(scroll->widget() == w || scroll->widget()->isAncestorOf(w)))
                return true;
        }
    }
    return qobject_cast<const QSizeGrip *>(w) || w->inherits("QToolBarExtension") ||
           w->inherits("QToolBarSeparator") || w->inherits("QToolBarLayout");
}

// The controls that must not overlap one another.
bool isControl(const QWidget *w)
{
    return qobject_cast<const QLabel *>(w) || qobject_cast<const QAbstractButton *>(w) ||
           qobject_cast<const QComboBox *>(w) || qobject_cast<const QGroupBox *>(w) ||
           qobject_cast<const QAbstractScrollArea *>(w) || qobject_cast<const QProgressBar *>(w) ||
           w->inherits("QLineEdit") || w->inherits("SideBanner");
}

QString withoutMnemonic(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

class FitCheck {
public:
    explicit FitCheck(QWidget *window, const QString &where) : m_window(window), m_where(where) {}

    QStringList run()
    {
        for (QWidget *w : m_window->findChildren<QWidget *>()) {
            if (!w->isVisibleTo(m_window) || w->isWindow() || isInternal(w, m_window))
                continue;
            checkOwnText(w);
            checkInsideParent(w);
        }
        checkNoOverlap(m_window);
        return m_problems;
    }

private:
    void problem(const QWidget *w, const QString &what)
    {
        m_problems << QStringLiteral("%1: %2: %3").arg(m_where, describe(w), what);
    }

    void needs(const QWidget *w, QSize need, QSize room)
    {
        if (need.width() > room.width())
            problem(w, QStringLiteral("needs %1 pixels wide, has %2").arg(need.width()).arg(room.width()));
        if (need.height() > room.height())
            problem(w, QStringLiteral("needs %1 pixels high, has %2").arg(need.height()).arg(room.height()));
    }

    void checkOwnText(QWidget *w)
    {
        if (auto *label = qobject_cast<QLabel *>(w)) {
            // A line that elides by design shows a shortened text, never a cut one.
            if (label->property("elidesText").toBool())
                return;
            if (!label->pixmap().isNull()) {
                needs(w, label->pixmap().deviceIndependentSize().toSize(), label->contentsRect().size());
            } else if (!label->text().isEmpty()) {
                if (label->wordWrap())
                    needs(w, QSize(0, label->heightForWidth(label->width())), label->size());
                else
                    needs(w, label->sizeHint(), label->size());
            }
        } else if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w)) {
            needs(w, w->sizeHint(), w->size());
        } else if (auto *button = qobject_cast<QPushButton *>(w)) {
            // The style's least width for buttons is not the text's need.
            const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
            const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
            needs(w, QSize(text.width() + 2 * margin, text.height() + 4), button->size());
        } else if (auto *tool = qobject_cast<QToolButton *>(w)) {
            needs(w, tool->sizeHint(), tool->size());
        } else if (auto *list = qobject_cast<QComboBox *>(w)) {
            checkListEntries(list);
        } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
            checkGroup(group);
        } else if (auto *bar = qobject_cast<QToolBar *>(w)) {
            for (QAction *action : bar->actions()) {
                QWidget *button = bar->widgetForAction(action);
                if (button && !action->isSeparator() && !button->isVisible())
                    problem(w, QStringLiteral("hides \"%1\" for want of room").arg(action->text()));
            }
        } else if (auto *header = qobject_cast<QHeaderView *>(w)) {
            checkColumnTitles(header);
        } else if (auto *tree = qobject_cast<QTreeView *>(w)) {
            // Public on the item view, protected on the tree.
            const int need = static_cast<const QAbstractItemView *>(tree)->sizeHintForColumn(0);
            if (tree->isHeaderHidden() && need > tree->viewport()->width())
                problem(w, QStringLiteral("entries need %1 pixels, the tree shows %2")
                               .arg(need)
                               .arg(tree->viewport()->width()));
        } else if (auto *edit = qobject_cast<QPlainTextEdit *>(w)) {
            // Lines may scroll only where the window is as wide as the
            // screen lets it be.
            const bool asWideAsItMay =
                m_window->width() >= m_window->screen()->availableGeometry().width() * 9 / 10 - 1;
            if (edit->isReadOnly() && edit->horizontalScrollBar()->maximum() > 0 && !asWideAsItMay)
                problem(w, QStringLiteral("lines are %1 pixels too long").arg(edit->horizontalScrollBar()->maximum()));
        } else if (auto *banner = qobject_cast<SideBanner *>(w)) {
            needs(w, banner->sizeHint(), banner->size());
        }
    }

    void checkListEntries(QComboBox *list)
    {
        QStyleOptionComboBox option;
        option.initFrom(list);
        option.editable = list->isEditable();
        option.frame = list->hasFrame();
        const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
        for (int i = 0; i < list->count(); ++i) {
            // The style draws the entry one pixel in from either side.
            const int need = list->fontMetrics().horizontalAdvance(list->itemText(i)) + 2;
            if (need > field.width())
                problem(list, QStringLiteral("entry \"%1\" needs %2 pixels, the list shows %3")
                                  .arg(list->itemText(i))
                                  .arg(need)
                                  .arg(field.width()));
        }
        needs(list, QSize(0, list->minimumSizeHint().height()), list->size());
    }

    void checkGroup(QGroupBox *group)
    {
        if (group->title().isEmpty())
            return;
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.lineWidth = 1;
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        const int need = group->fontMetrics().horizontalAdvance(withoutMnemonic(group->title()));
        if (need > title.width() || title.right() >= group->width())
            problem(group, QStringLiteral("title needs %1 pixels, has %2").arg(need).arg(title.width()));
        // What the frame holds starts below its title.
        for (QWidget *child : group->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisibleTo(group) && child->geometry().top() <= title.bottom())
                problem(child, QStringLiteral("reaches into the title of \"%1\"").arg(group->title()));
        }
    }

    void checkColumnTitles(QHeaderView *header)
    {
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int section = 0; section < header->count(); ++section) {
            if (header->isSectionHidden(section))
                continue;
            const QString title = header->model()->headerData(section, header->orientation()).toString();
            const int need = header->fontMetrics().horizontalAdvance(title) + 2 * margin;
            if (header->orientation() == Qt::Horizontal && need > header->sectionSize(section))
                problem(header, QStringLiteral("column \"%1\" needs %2 pixels, has %3")
                                    .arg(title)
                                    .arg(need)
                                    .arg(header->sectionSize(section)));
        }
    }

    void checkInsideParent(QWidget *w)
    {
        const QWidget *parent = w->parentWidget();
        if (!parent || !isControl(w))
            return;
        if (!parent->rect().contains(w->geometry()))
            problem(w, QStringLiteral("sticks out of its parent (%1 in %2x%3)")
                           .arg(QStringLiteral("%1,%2 %3x%4")
                                    .arg(w->x())
                                    .arg(w->y())
                                    .arg(w->width())
                                    .arg(w->height()))
                           .arg(parent->width())
                           .arg(parent->height()));
    }

    void checkNoOverlap(QWidget *parent)
    {
        QList<QWidget *> controls;
        for (QWidget *child : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!child->isVisibleTo(m_window) || child->isWindow())
                continue;
            if (!isInternal(child, m_window) && isControl(child))
                controls << child;
            // A scroll area's content is checked inside it.
            checkNoOverlap(child);
        }
        for (int i = 0; i < controls.size(); ++i)
            for (int j = i + 1; j < controls.size(); ++j)
                if (controls[i]->geometry().intersects(controls[j]->geometry()))
                    problem(controls[i], QStringLiteral("overlaps %1").arg(describe(controls[j])));
    }

    QWidget *m_window;
    QString m_where;
    QStringList m_problems;
};

// Lets the window settle, then checks it as shown and at its least size.
QStringList checkWindow(QWidget *window, const QString &where)
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    QStringList problems = FitCheck(window, where).run();
    if (window->minimumSize() != window->maximumSize()) {
        window->resize(window->minimumSize());
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        problems << FitCheck(window, where + QStringLiteral(" at its least size")).run();
    }
    return problems;
}

// Runs `check` on the modal window `open` shows, then closes it.
void whileModal(const std::function<void()> &open, const std::function<void(QWidget *)> &check)
{
    bool checked = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || checked)
            return;
        checked = true;
        check(modal);
        modal->close();
    });
    poll.start();
    open();
    EXPECT_TRUE(checked);
}

struct FontCase {
    const char *name;
    int points; // 0: the platform's default font
};

void PrintTo(const FontCase &c, std::ostream *out)
{
    *out << c.name;
}

class LayoutFit : public ::testing::TestWithParam<FontCase> {
protected:
    void SetUp() override
    {
        m_savedFont = QApplication::font();
        if (GetParam().points > 0) {
            QFont font = m_savedFont;
            font.setPointSize(GetParam().points);
            QApplication::setFont(font);
        }
        commandLineMode = false;
    }

    void TearDown() override { QApplication::setFont(m_savedFont); }

    QString where(const QString &window) const
    {
        return QStringLiteral("%1 (%2 font, scale %3)")
            .arg(window, QString::fromLatin1(GetParam().name),
                 qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")));
    }

private:
    QFont m_savedFont;
};

#define EXPECT_FITS(problems)                                                                                          \
    do {                                                                                                               \
        const QStringList found = (problems);                                                                          \
        EXPECT_TRUE(found.isEmpty()) << found.join(QStringLiteral("\n")).toStdString();                                \
    } while (false)

TEST_P(LayoutFit, MainWindow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    MainWindow window;
    window.initialise();
    for (const char *name : {"brochure.pub", "a much longer document name of the spring newsletter.pub"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        window.AddFile(file.fileName());
    }
    window.RefreshList();
    window.show();
    EXPECT_FITS(checkWindow(&window, where(QStringLiteral("main window"))));
    window.hide();
}

TEST_P(LayoutFit, OptionsDialogOnEveryPage)
{
    ForEachOptionsPage([&](OptionsDialog &dialog, const QString &page) {
        EXPECT_FITS(checkWindow(&dialog, where(QStringLiteral("options, ") + page)));
    });
}

TEST_P(LayoutFit, ProgressWindow)
{
    ProgressWindow progress(nullptr, nullptr);
    progress.link.work = [](WorkerLink &link) {
        link.Send(ProgressMessage::SetProgress, 40);
        link.Send(ProgressMessage::SetText, 0, QStringLiteral("Current Converting ..pub2000fmt_poi_Sample2000.pub"));
        while (!link.stopRequested)
            QThread::msleep(5);
        return true;
    };
    bool checked = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QDialog *window = progress.window();
        auto *bar = window ? window->findChild<QProgressBar *>(QStringLiteral("progressBar")) : nullptr;
        if (checked || !bar || bar->value() != 40 || !window->isVisible())
            return;
        checked = true;
        EXPECT_FITS(checkWindow(window, where(QStringLiteral("progress window"))));
        window->close();
    });
    poll.start();
    progress.Execute();
    EXPECT_TRUE(checked);
}

TEST_P(LayoutFit, AboutBox)
{
    AboutDialog about;
    about.SetVersions({QStringLiteral("Ghostscript 10.00.0"), QStringLiteral("libmspub 0.1.4"),
                       QStringLiteral("librevenge 0.0.5")});
    about.show();
    EXPECT_FITS(checkWindow(&about, where(QStringLiteral("About"))));
    about.hide();
}

TEST_P(LayoutFit, FolderPicker)
{
    FolderPicker picker;
    picker.initialFolder = QDir::homePath();
    whileModal([&] { picker.pick(); },
               [&](QWidget *browser) { EXPECT_FITS(checkWindow(browser, where(QStringLiteral("folder picker")))); });
}

TEST_P(LayoutFit, LogFolderBox)
{
    whileModal([] { ShowLogFolderBox(nullptr, QStringLiteral("/tmp/tessaline-1000/vellumkit/log")); },
               [&](QWidget *box) { EXPECT_FITS(checkWindow(box, where(QStringLiteral("log folder box")))); });
}

TEST_P(LayoutFit, UsageBox)
{
    UsageDialog usage;
    usage.text = UsageText();
    usage.show();
    EXPECT_FITS(checkWindow(&usage, where(QStringLiteral("usage"))));
    usage.hide();
}

// --- the windows on the screens of large fonts ---

// Room that a title bar and a panel of the desktop take from the screen.
constexpr int kDecoration = 48;

// The window as it opens and at its least size fits the screen, with room
// for its title bar; its texts fit there too.
QStringList fitsScreen(QWidget *window, const QString &where)
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    QStringList problems;
    const QRect screen = window->screen()->availableGeometry();
    const QSize room = screen.size() - QSize(0, kDecoration);
    const auto tell = [&](const QString &what, QSize size) {
        if (size.width() > room.width() || size.height() > room.height())
            problems << QStringLiteral("%1: %2 %3x%4, the screen has room for %5x%6")
                            .arg(where, what)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(room.width())
                            .arg(room.height());
    };
    tell(QStringLiteral("opens at"), window->size());
    const QSize least = window->minimumSize().expandedTo(window->minimumSizeHint());
    tell(QStringLiteral("cannot be made smaller than"), least);
    if (!screen.contains(window->geometry()))
        problems << QStringLiteral("%1: opens at %2,%3 %4x%5, partly off the screen %6x%7")
                        .arg(where)
                        .arg(window->x())
                        .arg(window->y())
                        .arg(window->width())
                        .arg(window->height())
                        .arg(screen.width())
                        .arg(screen.height());
    problems << checkWindow(window, where);
    return problems;
}

class ScreenFit : public ::testing::Test {
protected:
    void SetUp() override { commandLineMode = false; }

    static QString where(const QString &window)
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        return QStringLiteral("%1 (screen %2x%3 at %4 dpi)")
            .arg(window)
            .arg(qRound(screen->geometry().width() * screen->devicePixelRatio()))
            .arg(qRound(screen->geometry().height() * screen->devicePixelRatio()))
            .arg(qRound(screen->logicalDotsPerInch() * screen->devicePixelRatio()));
    }
};

TEST_F(ScreenFit, MainWindow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    MainWindow window;
    window.initialise();
    for (const char *name : {"brochure.pub", "a much longer document name of the spring newsletter.pub"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        window.AddFile(file.fileName());
    }
    window.RefreshList();
    window.show();
    EXPECT_FITS(fitsScreen(&window, where(QStringLiteral("main window"))));
    window.hide();
}

TEST_F(ScreenFit, OptionsDialogOnEveryPage)
{
    ForEachOptionsPage([&](OptionsDialog &dialog, const QString &page) {
        EXPECT_FITS(fitsScreen(&dialog, where(QStringLiteral("options, ") + page)));
    });
}

TEST_F(ScreenFit, SmallerWindows)
{
    {
        AboutDialog about;
        about.SetVersions({QStringLiteral("Ghostscript 10.00.0"), QStringLiteral("libmspub 0.1.4")});
        about.show();
        EXPECT_FITS(fitsScreen(&about, where(QStringLiteral("About"))));
    }
    {
        UsageDialog usage;
        usage.text = UsageText();
        usage.show();
        EXPECT_FITS(fitsScreen(&usage, where(QStringLiteral("usage"))));
    }
    {
        const QString overview = QString::fromLocal8Bit(qgetenv("TESSALINE_SOURCE_DIR")) + QStringLiteral("/help/overview.html");
        ASSERT_TRUE(QFile::exists(overview)) << overview.toStdString();
        HelpViewer help(overview);
        help.show();
        EXPECT_FITS(fitsScreen(&help, where(QStringLiteral("help viewer"))));
        help.hide();
    }
    FolderPicker picker;
    picker.initialFolder = QDir::homePath();
    whileModal([&] { picker.pick(); },
               [&](QWidget *browser) { EXPECT_FITS(fitsScreen(browser, where(QStringLiteral("folder picker")))); });
    whileModal([] { ShowLogFolderBox(nullptr, QStringLiteral("/home/someone/.local/state/tessaline/log")); },
               [&](QWidget *box) { EXPECT_FITS(fitsScreen(box, where(QStringLiteral("log folder box")))); });
}

TEST_F(ScreenFit, ProgressWindow)
{
    ProgressWindow progress(nullptr, nullptr);
    progress.link.work = [](WorkerLink &link) {
        link.Send(ProgressMessage::SetTotal, 60);
        link.Send(ProgressMessage::SetProgress, 40);
        link.Send(ProgressMessage::SetText, 0, QStringLiteral("Converting pub2000fmt_poi_Sample2000.pub, brochure.pub"));
        while (!link.stopRequested)
            QThread::msleep(5);
        return true;
    };
    bool checked = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QDialog *window = progress.window();
        auto *bar = window ? window->findChild<QProgressBar *>(QStringLiteral("progressBar")) : nullptr;
        if (checked || !bar || bar->value() != 40 || !window->isVisible())
            return;
        checked = true;
        EXPECT_FITS(fitsScreen(window, where(QStringLiteral("progress window"))));
        window->close();
    });
    poll.start();
    progress.Execute();
    EXPECT_TRUE(checked);
}

INSTANTIATE_TEST_SUITE_P(Fonts, LayoutFit,
                         ::testing::Values(FontCase{"default", 0}, FontCase{"14-point", 14}),
                         [](const auto &info) { return info.param.points ? std::string("Large") : std::string("Default"); });

} // namespace
