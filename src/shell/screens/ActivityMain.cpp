/*
 * Shows one of five tabs above a bar of tab buttons, with a side menu that can be laid over both.
 * Tab taps, refreshes and the shortcuts to due cheques and birthdays first set the current tab and
 * its flags, then go through showTab, which discards the old page and builds a new one. Pages come
 * from factories kept in one list shared by all instances, and a tab without a working factory
 * gets a placeholder. Each page receives a context of callbacks through which it can refresh,
 * switch tab or open the side menu. Leaving goes through requestLeave, which deals with an open
 * side menu and the double-back check first.
 */
#include "shell/screens/ActivityMain.h"
#include "core/Hook.h"

#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "shell/screens/AppDrawer.h"
#include "shell/screens/ShellPages.h"
#include "ui/Boxes.h"
#include "ui/Intents.h"
#include "ui/AppFonts.h"
#include "ui/CommonUi.h"
#include "ui/PageNavigator.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Holds one slot per tab, created on first use so that registration does not depend on static
// initialisation order. An empty slot means that no factory is registered.
QList<ActivityMain::TabFactory> &factories()
{
    static QList<ActivityMain::TabFactory> f(5);
    // A static initialiser runs once, so the reset hook is enrolled a single time however often
    // this is called. The reset brings back five empty slots.
    static const bool enrolled = (Hooks::onReset([] { f = QList<ActivityMain::TabFactory>(5); }), true);
    Q_UNUSED(enrolled);
    return f;
}

// The position in this list is the tab index used for the factories, the buttons and both icon
// arrays. Adding a tab means extending all of them, along with the upper bound in the constructor.
const QStringList kLabels = {QStringLiteral("پیشخوان"), QStringLiteral("اشخاص"), QStringLiteral("انبار"),
                             QStringLiteral("امور مالی"), QStringLiteral("گزارشات")};

// Until a part registers its tab screen: its name in an app bar with the side menu button.
QWidget *placeholderTab(int index, const MainTabContext &ctx)
{
    auto [page, v] = Boxes::namedColumn(QStringLiteral("placeholderTab"), {0, 0, 0, 0});
    auto *bar = new QWidget(page);
    bar->setObjectName(QStringLiteral("tabAppBar"));
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, MyColors::color_primary());
    pal.setColor(QPalette::WindowText, MyColors::text_always_white());
    bar->setPalette(pal);
    auto *h = new QHBoxLayout(bar);
    auto *menu = new QToolButton(bar);
    menu->setObjectName(QStringLiteral("menuButton"));
    menu->setIcon(MyIcons::icon(MyIcons::Kind::Menu, MyColors::text_always_white(), 22));
    menu->setIconSize(QSize(22, 22));
    menu->setToolTip(QStringLiteral("منو"));
    menu->setAutoRaise(true);
    // ctx is a local of showTab and is gone by the time the button is clicked, so the callback is
    // copied. It may be empty, and calling an empty std::function would throw, hence the check in
    // the handler.
    auto open = ctx.openDrawer;
    QObject::connect(menu, &QToolButton::clicked, page, [open, menu] {
        if (open)
            open(menu);
    });
    h->addWidget(menu);
    auto *title = new QLabel(kLabels.value(index), bar);
    title->setFont(AppFonts::font(15, true));
    h->addWidget(title, 1);
    v->addWidget(bar);
    ShellPages::addNotAvailableLine(v, page);
    return page;
}

} // namespace

// An out-of-range first tab is clamped: -1 opens tab 0 and 7 opens tab 4. showTab has to come
// last, because it needs the body layout, the bar and its buttons to exist.
ActivityMain::ActivityMain(int firstTab, DoubleBack::Clock clock, QWidget *parent)
    : QWidget(parent), m_current(qBound(0, firstTab, 4)), m_back(std::move(clock))
{
    setObjectName(QStringLiteral("activityMain"));
    setLayoutDirection(Qt::RightToLeft);
    setAutoFillBackground(true);

    auto *v = Boxes::column(this, {0, 0, 0, 0}, 0);
    m_body = new QVBoxLayout();
    v->addLayout(m_body, 1);

    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("mainTabBar"));
    m_bar->setAutoFillBackground(true);
    Common::keepNoticesClear(m_bar); // the double-back notice sits above the tab labels
    auto *h = Boxes::row(m_bar, {4, 2, 4, 2}, 0);
    for (int i = 0; i < kLabels.size(); ++i) {
        auto *b = new QToolButton(m_bar);
        b->setObjectName(QStringLiteral("tab_%1").arg(i));
        b->setText(kLabels[i]);
        b->setToolTip(kLabels[i]);
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        b->setMinimumHeight(54);
        connect(b, &QToolButton::clicked, this, [this, i] { selectTab(i); });
        m_tabs.append(b);
        h->addWidget(b);
    }
    v->addWidget(m_bar);

    bindIntent<ExitIntent>(this, [this] { requestLeave(); });
    showTab();
}

// Registers the builder for one tab and ignores an index outside the list. A tab already on screen
// is not rebuilt; the new factory is used the next time that tab is shown.
void ActivityMain::setTabFactory(int index, TabFactory make)
{
    if (index >= 0 && index < factories().size())
        factories()[index] = std::move(make);
}

void ActivityMain::clearTabFactories()
{
    // The slots are emptied, not removed, so later registrations still find a valid index.
    for (TabFactory &f : factories())
        f = nullptr;
}

QStringList ActivityMain::tabLabels() { return kLabels; }

QToolButton *ActivityMain::tabButton(int index) const { return m_tabs.value(index); }

// A plain tab choice drops both flags, so the page opens in its ordinary state. Choosing the
// current tab again is not skipped: it rebuilds the page.
void ActivityMain::selectTab(int index)
{
    if (index < 0 || index >= m_tabs.size())
        return;
    m_current = index;
    m_dueCheques = false;
    m_birthdays = false;
    showTab();
}

// Leaves the tab and its flags alone, so a page opened for due cheques or birthdays is rebuilt in
// that same state.
void ActivityMain::refresh() { showTab(); }

// At most one of the two flags is set at a time, so each shortcut clears the other's before the
// page is built.
void ActivityMain::openDueCheques()
{
    m_current = Financial;
    m_dueCheques = true;
    m_birthdays = false;
    showTab();
}

void ActivityMain::openBirthdays()
{
    m_current = Persons;
    m_birthdays = true;
    m_dueCheques = false;
    showTab();
}

// Reads the theme colours afresh and marks the current tab. It runs on every showTab, and also
// when the side menu reports a change that the page handles itself.
void ActivityMain::styleBar()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, MyColors::bg_light());
    setPalette(pal);
    m_bar->setStyleSheet(QStringLiteral("QWidget#mainTabBar { background: %1; }"
                                        "QToolButton { color: %2; border: none; }"
                                        "QToolButton:checked { color: %3; font-weight: bold; }")
                             .arg(MyColors::color_primary().name(), MyColors::text_always_white().name(),
                                  MyColors::color_attention().name()));
    using K = MyIcons::Kind;
    // The first three tabs show a filled icon when selected and its outline otherwise; the
    // financial and reports tabs keep one line icon for both.
    const K selected[] = {K::DashboardCustomizeFilled, K::PeopleFilled, K::StoreFilled, K::Wallet, K::BarChart};
    const K unselected[] = {K::DashboardCustomize, K::People, K::Store, K::Wallet, K::BarChart};
    for (int i = 0; i < m_tabs.size(); ++i) {
        const bool on = i == m_current;
        const QColor c = on ? MyColors::color_attention() : MyColors::text_always_white();
        // The style sheet colours only the text; an icon carries its own colour and has to be made
        // again when the selection or theme changes.
        m_tabs[i]->setIcon(MyIcons::icon(on ? selected[i] : unselected[i], c, 22));
        m_tabs[i]->setIconSize(QSize(22, 22));
        // A click toggles a checkable button by itself, so tapping the current tab would uncheck
        // it; this restores the state from m_current.
        m_tabs[i]->setChecked(i == m_current);
    }
}

void ActivityMain::showTab()
{
    styleBar();
    if (m_page) {
        // The request may come from a handler inside the old page, such as its own refresh button,
        // so deletion waits for the event loop. Taking the page out of the layout and hiding it
        // keeps it from showing beside the new one until then.
        m_body->removeWidget(m_page);
        m_page->hide();
        m_page->deleteLater();
        m_page = nullptr;
    }
    MainTabContext ctx;
    ctx.refresh = [this] { refresh(); };
    ctx.openDueCheques = [this] { openDueCheques(); };
    ctx.openBirthdays = [this] { openBirthdays(); };
    ctx.openDrawer = [this](QWidget *) { openDrawer(); };
    ctx.openDrawerWith = [this](std::function<void()> onChange) { openDrawer(std::move(onChange)); };
    ctx.dueSoonCheques = m_dueCheques;
    ctx.birthdays = m_birthdays;
    const TabFactory make = factories().value(m_current);
    QWidget *page = nullptr;
    // A factory that throws a standard exception or returns null leaves page null, and the
    // placeholder takes its place, so one failing tab does not stop the others from being used.
    try {
        page = make ? make(ctx) : nullptr;
    } catch (const std::exception &e) {
        qWarning() << "building tab" << m_current << "failed:" << e.what();
    }
    m_page = page ? page : placeholderTab(m_current, ctx);
    m_page->setParent(this);
    m_body->addWidget(m_page);
    m_page->show();
    // The new page is the newest child and would cover an open side menu. The scrim is raised
    // first and the menu second, so the menu ends on top.
    if (m_scrim)
        m_scrim->raise();
    if (m_drawer)
        m_drawer->raise();
}

// Puts a dimming scrim and then the side menu over the whole screen. While a menu is open, further
// calls are ignored, including their onChange.
void ActivityMain::openDrawer(std::function<void()> onChange)
{
    if (m_drawer)
        return;
    auto *scrim = new QWidget(this);
    scrim->setObjectName(QStringLiteral("drawerScrim"));
    scrim->setStyleSheet(QStringLiteral("background: rgba(0,0,0,90);"));
    scrim->setGeometry(rect());
    scrim->installEventFilter(this);
    scrim->show();
    m_scrim = scrim;
    // The tab's own routine redraws it with the new account or theme; the bar is restyled here.
    auto reload = onChange ? std::function<void()>([this, onChange] {
        styleBar();
        onChange();
    })
                           : std::function<void()>([this] { refresh(); });
    auto *drawer = new AppDrawer(reload, this);
    connect(drawer, &AppDrawer::closeRequested, this, &ActivityMain::closeDrawer);
    m_drawer = drawer;
    // Borrows the resize code to position the scrim and menu before the menu is first shown; the
    // null event tells it that no real resize took place.
    resizeEvent(nullptr);
    drawer->show();
    drawer->raise();
}

// Can be called from the menu's own signal or from a click on the scrim, so both are deleted
// later. The pointers are cleared at once, so a new menu can be opened before the old one is gone.
void ActivityMain::closeDrawer()
{
    if (m_scrim)
        m_scrim->deleteLater();
    if (m_drawer) {
        m_drawer->hide();
        m_drawer->deleteLater();
    }
    m_scrim = nullptr;
    m_drawer = nullptr;
}

// Handles one request to go back and returns true only when leaving goes ahead. An open side menu
// uses up the request; otherwise the first one shows a notice, and a further one that m_back
// accepts leaves.
bool ActivityMain::requestLeave()
{
    if (m_drawer) {
        closeDrawer();
        return false;
    }
    if (!m_back.request()) {
        Common::showSnackBar(QStringLiteral("برای خروج، دوباره دکمه بازگشت را بزنید."), MyIcons::Kind::Exit);
        return false;
    }
    emit left();
    PageNavigator *nav = Common::navigator();
    // With other pages beneath it in the navigator, only this page is closed; otherwise the whole
    // window is asked to close. When this widget is itself the window, only the signal is sent.
    if (nav && nav->count() > 1 && nav->top() == this)
        nav->close(this);
    else if (QWidget *w = window(); w && w != this)
        w->close(); // the window's own guard asks before it goes
    return true;
}

void ActivityMain::resizeEvent(QResizeEvent *event)
{
    if (event)
        QWidget::resizeEvent(event);
    if (m_scrim)
        m_scrim->setGeometry(rect());
    if (m_drawer) {
        // The menu takes 85% of the width, up to 304 pixels. A width of 330 gives 280, with its
        // left edge at 50; a width of 1000 gives 304, starting at 696.
        const int w = qMin(304, int(width() * 0.85));
        // Right to left: the menu comes in from the right edge.
        m_drawer->setGeometry(width() - w, 0, w, height());
    }
}

bool ActivityMain::eventFilter(QObject *watched, QEvent *event)
{
    // A release on the scrim, meaning outside the menu, closes it and is consumed here; all other
    // events get the default handling.
    if (watched == m_scrim && event->type() == QEvent::MouseButtonRelease) {
        closeDrawer();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
