/*
 * Gives screen tests a real window with a page navigator, registers both as the application's
 * host, and offers helpers to act on what is shown. A window must be open before pages are pushed
 * or a background is painted. The helpers that click or close something settle afterwards, so that
 * queued work has a chance to run before the test looks at the result. Pictures are written only
 * when a folder is named in the environment.
 */
#include "screens/ScreenHost.h"

#include <QMenu>

#include "screens/Settle.h"

#include "core/G.h"
#include "core/MyColors.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/ScreenClose.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtTest>

ScreenHost::ScreenHost() = default;

// Opens at once and puts a blank page at the bottom of the stack. An unexposed window only causes
// a warning, because open() has created the navigator by then.
ScreenHost::ScreenHost(QSize size)
{
    if (!open(size.width(), size.height()))
        qWarning("screen host: the window was not exposed");
    m_nav->push(new QWidget);
}

ScreenHost::~ScreenHost()
{
    if (m_window)
        close();
}

bool ScreenHost::open(int width, int height)
{
    // Reopening replaces the earlier window, with its pages and navigator.
    if (m_window)
        close();
    m_window = std::make_unique<QWidget>();
    m_window->resize(width, height);
    auto *l = new QVBoxLayout(m_window.get());
    l->setContentsMargins(0, 0, 0, 0);
    auto *stack = new QStackedWidget;
    l->addWidget(stack);
    m_nav = std::make_unique<StackedPageNavigator>(stack);
    Common::setHost(m_window.get(), m_nav.get());
    m_window->show();
    return QTest::qWaitForWindowExposed(m_window.get());
}

void ScreenHost::close()
{
    // The host is unregistered first, so the application no longer holds pointers to the window
    // and navigator while they are destroyed.
    Common::setHost(nullptr, nullptr);
    m_window.reset();
    m_nav.reset();
    settle();
}

void ScreenHost::settle() { drive::settle(5); }

QString ScreenHost::dialogText()
{
    MyPopupDialog *d = MyPopup::topmost();
    auto *desc = d ? d->findChild<QLabel *>(QStringLiteral("popupDesc")) : nullptr;
    return desc ? desc->text() : QString();
}

// Closes pages from the top while they are of the given class or derive from it, and stops at the
// first other page. The limit of five ends the loop if a page refuses to close.
void ScreenHost::closePages(const QMetaObject &kind)
{
    for (int i = 0; i < 5 && top() && top()->inherits(kind.className()); ++i) {
        closeScreenOf(top());
        settle();
    }
}

void ScreenHost::closeDialogs()
{
    // Dialogs may be stacked, so this repeats until none is left to close, and then closes the
    // bottom sheet.
    while (MyPopup::closeTopmost())
        settle();
    MyBottomSheet::closeShown();
    settle();
}

// QVERIFY records a failure and returns from this helper only; the calling test goes on unless it
// checks for the failure itself.
void ScreenHost::pressYes()
{
    MyPopupDialog *d = MyPopup::topmost();
    QVERIFY(d);
    auto *b = d->findChild<QPushButton *>(QStringLiteral("popupYes"));
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
    settle();
}

void ScreenHost::clickSheetRow(int index)
{
    QWidget *layer = MyBottomSheet::shown();
    QVERIFY(layer);
    const auto rows = layer->findChildren<QWidget *>(QStringLiteral("sheetRow"));
    // The index counts from zero, so index 2 needs at least three rows.
    QVERIFY(rows.size() > index);
    QTest::mouseClick(rows.at(index), Qt::LeftButton);
    settle();
}

QStringList ScreenHost::menuEntries(QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions())
        if (!a->isSeparator() && a->isEnabled())
            out << a->text();
    return out;
}

// Unlike menuEntries(), this also finds disabled entries, so a test can check their state. The
// first match wins, and null means there is none.
QAction *ScreenHost::menuEntry(QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// Rows without a title are skipped, so a position in this list matches clickSheetRow() only if
// every row has one.
QStringList ScreenHost::sheetTitles()
{
    QStringList out;
    if (QWidget *layer = MyBottomSheet::shown())
        for (QWidget *r : layer->findChildren<QWidget *>(QStringLiteral("sheetRow")))
            if (auto *t = r->findChild<MyText *>(QStringLiteral("sheetRowTitle")))
                out << t->sourceText();
    return out;
}

bool ScreenHost::tapDialogRow(const QString &title)
{
    MyPopupDialog *d = MyPopup::topmost();
    if (!d)
        return false;
    // The title must match in full. The function returns straight after the click, since settling
    // may have destroyed the rows still in the list.
    for (QWidget *r : d->findChildren<QWidget *>(QStringLiteral("sheetRow")))
        if (auto *t = r->findChild<MyText *>(QStringLiteral("sheetRowTitle")); t && t->sourceText() == title) {
            QTest::mouseClick(r, Qt::LeftButton, {}, r->rect().center());
            settle();
            return true;
        }
    return false;
}

bool ScreenHost::tapSheetRow(const QString &title)
{
    QWidget *layer = MyBottomSheet::shown();
    if (!layer)
        return false;
    for (QWidget *r : layer->findChildren<QWidget *>(QStringLiteral("sheetRow")))
        if (auto *t = r->findChild<MyText *>(QStringLiteral("sheetRowTitle")); t && t->sourceText() == title) {
            QTest::mouseClick(r, Qt::LeftButton, {}, r->rect().center());
            settle();
            return true;
        }
    return false;
}

void ScreenHost::shot(const QString &name)
{
    const QString dir = qEnvironmentVariable("KESTROVA_SHOTS");
    if (dir.isEmpty() || !m_window)
        return;
    settle();
    m_window->grab().save(dir + u'/' + name + QStringLiteral(".png"));
}

void ScreenHost::shotThemes(const QString &name, const std::function<QWidget *()> &make)
{
    for (int theme : {0, 1}) {
        // The theme is set before make() runs, so a page that reads colours while being built gets
        // the right ones. make() must return a new page each time, as the previous one has been
        // closed.
        G::selected_theme_id = theme;
        QWidget *page = make();
        Common::openActivity(page);
        settle();
        shot(name + (theme ? QStringLiteral("_dark") : QStringLiteral("_light")));
        Common::closePage(page);
        settle();
    }
    // Theme 0 is restored whatever was selected before the call.
    G::selected_theme_id = 0;
}

// The counter is shared by all stems and lasts for the process: "a" then "b" give "a_1" and "b_2".
QString ScreenHost::freshUser(const char *stem)
{
    static int n = 0;
    return QString::fromLatin1(stem) + u'_' + QString::number(++n);
}

// The colour is read at the time of the call, so a later theme change needs another call.
void ScreenHost::paintThemeBackground()
{
    QPalette pal = m_window->palette();
    pal.setColor(QPalette::Window, MyColors::bg_light());
    m_window->setPalette(pal);
    m_window->setAutoFillBackground(true);
}
