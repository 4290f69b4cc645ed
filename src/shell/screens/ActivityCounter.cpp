/*
 * Builds the dashboard tab and keeps it current. build() makes the whole widget tree anew and
 * swaps it for the old one; new data, changed switches and a new layout width end in it, while a
 * sync status message only redraws the sync button. Code that brings new figures starts
 * calculateChart() and refreshDashboardAlerts() before it rebuilds. Synchronisation and account
 * switching answer later, through callbacks that hold a QPointer and test it before touching the
 * tab. The avatar and the background picture are kept across rebuilds.
 */
#include "shell/screens/ActivityCounter.h"

#include "account/Access.h"
#include "account/AccountStatus.h"
#include "core/AppEvents.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/S.h"
#include "core/ScreenHooks.h"
#include "core/SyncHooks.h"
#include "core/SyncStatus.h"
#include "core/Test.h"
#include "db/LOAD_DB.h"
#include "db/Tables.h"
#include "db/Year.h"
#include "lists/screens/DashboardAccountSelector.h"
#include "lists/screens/DashboardBackdrop.h"
#include "lists/screens/DashboardBell.h"
#include "lists/screens/DashboardCard.h"
#include "lists/screens/DashboardSyncButton.h"
#include "core/DashboardBackground.h"
#include "shell/screens/AppDrawer.h"
#include "shell/screens/DashboardClock.h"
#include "ui/AppFonts.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/MyImageView.h"
#include "ui/MyPopup.h"
#include "ui/MyPopupInput.h"
#include "ui/MyText.h"
#include "ui/PullToRefresh.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// Runs a routine of a part of the program only when that part has registered it: an unbuilt
// part opens no page at start-up.
void runIfRegistered(const QString &name, std::function<void()> done = {})
{
    // Without a registration `done` is dropped and does not run, so it must not carry work the
    // caller depends on.
    if (ScreenHooks::has(name))
        ScreenHooks::open(name, {}, std::move(done));
}

// Runs `then` on the UI thread once the future has finished, unless `context` went first.
void whenFinished(const QFuture<void> &future, QObject *context, std::function<void()> then)
{
    // The watcher is a child of context, so destroying context removes both the watcher and the
    // connection. A future that ended with an exception runs `then` as well, since the stored
    // exception is not rethrown here.
    auto *watcher = new QFutureWatcher<void>(context);
    QObject::connect(watcher, &QFutureWatcher<void>::finished, context, [watcher, then = std::move(then)] {
        watcher->deleteLater();
        if (then)
            then();
    });
    // Set last, so a future that is already finished still reaches the handler connected above.
    watcher->setFuture(future);
}

QLabel *whiteIcon(MyIcons::Kind kind, int size, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setPixmap(MyIcons::icon(kind, MyColors::text_always_white(), size).pixmap(size, size));
    return l;
}

} // namespace

// Thin bars on a clear track, so the background shows through in both themes.
QString ActivityCounter::scrollStyle()
{
    // The colour is written with HexArgb because the default name() leaves out the alpha, and the
    // handles would turn opaque.
    return QStringLiteral(
               "QScrollArea { background: transparent; }"
               "QScrollBar:vertical { width: 6px; background: transparent; margin: 0; }"
               "QScrollBar:horizontal { height: 6px; background: transparent; margin: 0; }"
               "QScrollBar::handle { background: %1; border-radius: 3px; min-height: 24px; min-width: 24px; }"
               "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
               "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
        .arg(MyColors::withAlpha(MyColors::hint(), 0.6).name(QColor::HexArgb));
}

namespace {

QToolButton *barButton(MyIcons::Kind kind, const QString &tip, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setToolTip(tip);
    b->setIcon(MyIcons::icon(kind, MyColors::text_always_white(), 24));
    b->setIconSize(QSize(24, 24));
    b->setFixedSize(44, 44);
    return b;
}

// Saves come in bursts (an invoice and its payments): one reading after the last of them.
constexpr int documentsRefreshDelayMs = 300;

} // namespace

ActivityCounter::ActivityCounter(const MainTabContext &host, QWidget *parent) : QWidget(parent), m_host(host)
{
    setObjectName(QStringLiteral("activityCounter"));
    setLayoutDirection(Qt::RightToLeft);
    setFocusPolicy(Qt::StrongFocus);
    m_prefs = DashboardPrefs::read();
    showChart = m_prefs.showChart;
    showAlerts = m_prefs.showAlerts;
    monthlyChart = m_prefs.monthlyChart;
    m_root = Boxes::column(this, {0, 0, 0, 0}, 0);

    // The work of every arrival; none of it waits for the step before.
    calculateChart();
    refreshDashboardAlerts();
    startDashboardSync();
    if (!Login::getLoginUserName().isEmpty())
        Login::save_img(this);
    // The message check can answer after the tab is gone; the QPointer is null by then and the
    // rebuild is skipped.
    QPointer<ActivityCounter> self(this);
    runIfRegistered(QStringLiteral("ActivityMessage.checkNewMessage"), [self] {
        if (self)
            self->build();
    });
    runIfRegistered(QStringLiteral("Updater.checkUpdate"));
    connect(&DashboardBackground::instance(), &DashboardBackground::revisionChanged, this,
            [this] { loadDashboardBackground(); });
    m_documentsTimer = new QTimer(this);
    m_documentsTimer->setSingleShot(true);
    m_documentsTimer->setInterval(documentsRefreshDelayMs);
    connect(m_documentsTimer, &QTimer::timeout, this, &ActivityCounter::refreshAfterDocuments);
    connect(&AppEvents::instance(), &AppEvents::documentsChanged, this, &ActivityCounter::onDocumentsChanged);
    loadDashboardBackground();
    // Made here and then handed from one app bar to the next by build().
    m_avatar = buildProfileAvatar();
    // The body is built at the width the tab is first shown at (its first resize, or its
    // showing): built now it would take the width of a window not yet placed, and be built
    // again at once.
}

// The status listener is registered under this object's address, so it has to go before the
// address becomes invalid.
ActivityCounter::~ActivityCounter() { Sync::clearStatusListener(this); }

void ActivityCounter::loadDashboardBackground()
{
    backgroundBytes = DashboardBackground::readBytes();
    QPixmap picture;
    // Without stored bytes the picture stays null as well, so a missing and an undecodable
    // background end the same way.
    if (backgroundBytes && !picture.loadFromData(*backgroundBytes))
        picture = QPixmap(); // unreadable: the gradient
    m_backgroundPicture = picture;
    // Before the first build there is no backdrop yet; build() then passes on the picture kept in
    // m_backgroundPicture.
    if (m_backdrop)
        m_backdrop->setPicture(m_backgroundPicture);
}

void ActivityCounter::_rebuildChart()
{
    // Raised before the build, so widgets made during it already see the new revision.
    ++chartRevision;
    build();
}

// For a signed-in user the account status is refreshed first and the synchronisation starts from
// its answer, whatever the outcome says. Otherwise the run starts straight away.
void ActivityCounter::startDashboardSync()
{
    QPointer<ActivityCounter> self(this);
    auto startRun = [self] {
        if (!self)
            return;
        // The tab is the timer's context, so closing the tab within these 50 ms cancels the start.
        // The redraw after Sync::start() updates the button without waiting for a status message.
        QTimer::singleShot(50, self, [self] {
            Sync::start([self](bool newData) {
                if (self)
                    self->onDashboardSyncDone(newData);
            });
            if (self)
                self->redrawToolbar();
        });
    };
    if (Login::isLogIn())
        AccountStatus::refresh(this, [startRun](AccountStatus::Outcome) { startRun(); });
    else
        startRun();
}

// New data means the figures have to be read again before the rebuild. Without it they stay as
// they are, and a plain build() is enough to refresh the toolbar and the unread count.
void ActivityCounter::onDashboardSyncDone(bool newData)
{
    if (newData) {
        calculateChart();
        refreshDashboardAlerts();
        _rebuildChart();
        return;
    }
    build();
}

void ActivityCounter::setChartVisibility(bool show)
{
    if (show == showChart)
        return;
    showChart = show;
    // Stored before the rebuild because build() reads showChart back from the preferences; a
    // change made to the member alone would be overwritten there.
    DashboardPrefs::setShowChart(show);
    if (show)
        calculateChart();
    _rebuildChart();
}

void ActivityCounter::setAlertsVisibility(bool show)
{
    if (show == showAlerts)
        return;
    showAlerts = show;
    DashboardPrefs::setShowAlerts(show);
    // Turning the alerts on starts a new reading before the card is built; hiding them needs none.
    if (show)
        refreshDashboardAlerts();
    build();
}

// The preference alone is not enough: for a user who is not an admin the card stays hidden even
// when showChart is true.
bool ActivityCounter::chartCardShown() const { return showChart && Access::isAdmin(); }

void ActivityCounter::switchAccount(const QString &userName)
{
    // "0" stands for the selector's add-account entry, the same value for which get_account_view()
    // draws the add row, so it is handled before any search among the saved accounts.
    if (userName == QLatin1String("0")) {
        MyPopup::login();
        return;
    }
    // Starting the current account again would drop its chosen fiscal year and the rows
    // still waiting to be sent.
    if (userName == Login::getLoginUserName())
        return;
    // Tested before the overlay appears. The result of startLogin() is tested again below, where a
    // refusal also has to take the overlay down.
    if (Sync::isRunning()) {
        MyPopup::message(S::attention(), {.desc = S::system_doing_sync_prosecc()});
        return;
    }
    std::optional<Account> chosen;
    for (const Account &a : Login::getAccountsArray()) {
        if (a.userName == userName) {
            chosen = a;
            break;
        }
    }
    // A name that is no longer among the saved accounts is ignored, and the current account stays.
    if (!chosen)
        return;
    Common::wait(this, QStringLiteral("دریافت اطلاعات..."));
    // Only a refusal stops here. Switched and Failed both go on to the refresh, whose last
    // callback removes the overlay.
    if (AppDrawer::startLogin(*chosen) == AccountSwitch::Result::RefusedWhileSyncing) {
        Common::dismissWait();
        MyPopup::message(S::attention(), {.desc = S::system_doing_sync_prosecc()});
        return;
    }
    // The overlay goes even when the screen is gone before the end.
    QPointer<ActivityCounter> self(this);
    QObject *app = QCoreApplication::instance();
    // The application serves as context for both waits. With the tab as context, closing it would
    // cancel the chain before dismissWait().
    AccountStatus::refresh(app, [self, app](AccountStatus::Outcome) {
        // The recomputation is finished before the chart and alerts are read, so they are not
        // drawn from stale totals.
        whenFinished(Tables::mustUpdateAll(), app, [self] {
            if (self) {
                self->calculateChart();
                self->refreshDashboardAlerts();
                self->loadDashboardBackground();
                self->_rebuildChart();
            }
            Common::dismissWait();
        });
    });
}

// The account may have changed while the side menu was open, so the current account's database is
// opened first, then the totals are recomputed and the tab is redrawn. A failure to open is logged
// and the refresh still goes on.
void ActivityCounter::onSideMenuChanged()
{
    try {
        LOAD_DB::db();
    } catch (const std::exception &e) {
        qWarning() << "opening the account's database failed:" << e.what();
    }
    QPointer<ActivityCounter> self(this);
    // No overlay waits for this end, unlike in switchAccount(), so the tab itself can be the
    // context and the work is dropped with it.
    whenFinished(Tables::mustUpdateAll(), this, [self] {
        if (!self)
            return;
        self->calculateChart();
        self->refreshDashboardAlerts();
        self->_rebuildChart();
    });
}

void ActivityCounter::pullToRefresh()
{
    // A second pull is ignored until the callback of the running one has cleared the flag.
    if (m_refreshing)
        return;
    m_refreshing = true;
    if (m_refreshBar)
        m_refreshBar->show();
    QPointer<ActivityCounter> self(this);
    Sync::start([self](bool newData) {
        if (!self)
            return;
        // Cleared before onDashboardSyncDone(), whose rebuild takes the new bar's visibility from
        // this flag; left set, the bar would stay on screen.
        self->m_refreshing = false;
        if (self->m_refreshBar)
            self->m_refreshBar->hide();
        self->onDashboardSyncDone(newData);
    });
    redrawToolbar();
}

// Draws one entry of the account selector. It is static and uses just its arguments and the login
// values, which lets the constructor of the selector take it as a plain function.
QWidget *ActivityCounter::get_account_view(const QString &userName, const QString &storeName)
{
    auto [view, v] = Boxes::namedColumn(QStringLiteral("accountView_") + userName, {0, 0, 0, 0}, 0);
    MyText::Options white;
    white.color = MyColors::text_always_white();
    white.height = 1.2;
    if (userName == QLatin1String("0")) {
        auto *row = new QHBoxLayout;
        row->addStretch();
        row->addWidget(whiteIcon(MyIcons::Kind::AddPerson, 18, view));
        white.align = Qt::AlignCenter;
        row->addWidget(new MyText(QStringLiteral("افزودن حساب کاربری"), white, view));
        row->addStretch();
        v->addLayout(row);
        return view;
    }
    white.maxLines = 1;
    white.overflow = Qt::ElideRight;
    white.max_lenght = 25;
    white.showOnlyEng = true;
    // Store and user text start from copies of the shared options, so the bold of one and the size
    // of the other do not affect each other.
    MyText::Options store = white;
    store.bold = true;
    auto *storeText = new MyText(storeName, store, view);
    storeText->setObjectName(QStringLiteral("storeName"));
    v->addWidget(storeText);
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    MyText::Options user = white;
    user.size = 9;
    auto *userText = new MyText(userName, user, view);
    userText->setObjectName(QStringLiteral("userName"));
    row->addWidget(userText);
    // isLogAsMarketer() speaks of the signed-in account, so the mark can be shown for that entry
    // alone and not for the other saved accounts.
    if (userName == Login::getLoginUserName() && Login::isLogAsMarketer()) {
        auto *mark = new QLabel(view);
        mark->setObjectName(QStringLiteral("employeeMark"));
        mark->setPixmap(MyIcons::icon(MyIcons::Kind::People, MyColors::color_attention(), 14).pixmap(14, 14));
        row->addWidget(mark);
    }
    row->addStretch();
    v->addLayout(row);
    return view;
}

void ActivityCounter::openTarget(const DashboardMenu::Target &target)
{
    // A target without a screen name is ignored.
    if (!target.screen.isEmpty())
        ScreenHooks::open(target.screen, target.args);
}

void ActivityCounter::openMessages()
{
    QPointer<ActivityCounter> self(this);
    // Closing the message page rebuilds the tab, which gives the bell the unread count as it is
    // then.
    ScreenHooks::open(QStringLiteral("ActivityMessage"), {}, [self] {
        if (self)
            self->build();
    });
}

void ActivityCounter::listenToSync()
{
    QPointer<ActivityCounter> self(this);
    // The status text is not used: redrawToolbar() asks Sync::isRunning() itself, so the button
    // does not depend on the wording of a message.
    Sync::setStatusListener(this, [self](const QString &) {
        if (self)
            self->redrawToolbar();
    });
}

// Touches the sync button alone, so status messages during a run do not cost a rebuild. Before the
// first build there is no button and nothing happens.
void ActivityCounter::redrawToolbar()
{
    if (m_sync)
        m_sync->setRunning(Sync::isRunning());
}

int ActivityCounter::layoutClass(int width) const
{
    // Packs two choices into one number: the layout value times 2, plus 1 for four quick-action
    // columns. Layout 1 with four columns gives 3, with another column count 2. Equal numbers mean
    // that the same tree fits both widths.
    return int(DashboardMenu::listsLayout(width)) * 2 + (DashboardMenu::quickActionColumns(width) == 4 ? 1 : 0);
}

QWidget *ActivityCounter::buildProfileAvatar()
{
    auto *disc = new QPushButton(this);
    disc->setObjectName(QStringLiteral("profileAvatar"));
    disc->setFlat(true);
    disc->setCursor(Qt::PointingHandCursor);
    disc->setFixedSize(44, 44);
    disc->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 22px; }")
                            .arg(MyColors::color_attention().name()));
    auto *l = Boxes::row(disc, {0, 0, 0, 0});
    if (QFile::exists(G::PROFILE())) {
        auto *picture = new MyImageView(
            G::PROFILE(), {.accept_drop = false, .circle_mode = true, .icon = MyIcons::Kind::Person, .size = 44}, disc);
        picture->setObjectName(QStringLiteral("profilePicture"));
        // Lets clicks through to the disc below, which is the widget that opens the account page.
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->addWidget(picture, 0, Qt::AlignCenter);
    } else {
        // On the accent disc the glyph takes the accent's own text colour.
        auto *icon = new QLabel(disc);
        icon->setPixmap(
            MyIcons::icon(MyIcons::Kind::Person, MyColors::textOn(MyColors::color_attention()), 26).pixmap(26, 26));
        icon->setObjectName(QStringLiteral("profileIcon"));
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->addWidget(icon, 0, Qt::AlignCenter);
    }
    connect(disc, &QPushButton::clicked, this, [] { ScreenHooks::open(QStringLiteral("ActivityViewAccount")); });
    // Hidden until an app bar takes it; shown now, it would lie loose on the tab.
    disc->hide();
    return disc;
}

QToolButton *ActivityCounter::buildDashboardDisplayMenu(QWidget *parent)
{
    auto *button = barButton(MyIcons::Kind::More, QStringLiteral("تنظیمات نمایش پیشخوان"), parent);
    button->setObjectName(QStringLiteral("displayMenuButton"));
    button->setPopupMode(QToolButton::InstantPopup);
    // Removes the small arrow Qt draws on a tool button that has a menu.
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    auto *menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("displayMenu"));
    menu->setLayoutDirection(Qt::RightToLeft);
    menu->setStyleSheet(QStringLiteral("QMenu { background: %1; color: %2; }"
                                       "QMenu::item { min-height: 48px; padding: 0 16px 0 24px; }"
                                       "QMenu::item:selected { background: %3; }")
                            .arg(MyColors::bg_white().name(), MyColors::text_black().name(),
                                 MyColors::withAlpha(MyColors::color_attention(), 0.2).name(QColor::HexArgb)));
    QAction *chart = menu->addAction(QStringLiteral("نمایش نمودار"));
    chart->setObjectName(QStringLiteral("chart"));
    chart->setCheckable(true);
    chart->setChecked(showChart);
    // The new state is derived from showChart, not from the action's tick. The rebuild that
    // follows creates a new menu, whose tick is set from the same member.
    connect(chart, &QAction::triggered, this, [this] { setChartVisibility(!showChart); });
    QAction *alerts = menu->addAction(QStringLiteral("نمایش هشدارها"));
    alerts->setObjectName(QStringLiteral("alerts"));
    alerts->setCheckable(true);
    alerts->setChecked(showAlerts);
    connect(alerts, &QAction::triggered, this, [this] { setAlertsVisibility(!showAlerts); });
    button->setMenu(menu);
    return button;
}

QWidget *ActivityCounter::buildAppBar()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("dashboardAppBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    // The selector names the bar by its object name, so the colour does not spread to the buttons
    // inside it.
    bar->setStyleSheet(QStringLiteral("#dashboardAppBar { background: %1; }").arg(MyColors::color_primary().name()));
    bar->setFixedHeight(60);
    auto *h = Boxes::row(bar, {6, 4, 6, 4}, 6);

    auto *menu = barButton(MyIcons::Kind::Menu, QStringLiteral("منو"), bar);
    menu->setObjectName(QStringLiteral("menuButton"));
    QPointer<ActivityCounter> self(this);
    connect(menu, &QToolButton::clicked, this, [this, self] {
        // openDrawerWith is preferred because it takes a callback, through which
        // onSideMenuChanged() runs. Plain openDrawer gets the tab only, with no such callback.
        if (m_host.openDrawerWith)
            m_host.openDrawerWith([self] {
                if (self)
                    self->onSideMenuChanged();
            });
        else if (m_host.openDrawer)
            m_host.openDrawer(this);
    });
    h->addWidget(menu);
    if (m_avatar) {
        // setParent() hides a widget, so the avatar has to be shown again once it is in the new
        // bar.
        m_avatar->setParent(bar);
        h->addWidget(m_avatar);
        m_avatar->show();
    }
    m_selector = new DashboardAccountSelector(
        &ActivityCounter::get_account_view,
        [self](const QString &value) {
            if (self)
                self->switchAccount(value);
        },
        bar);
    h->addWidget(m_selector, 1);
    m_displayMenu = buildDashboardDisplayMenu(bar);
    h->addWidget(m_displayMenu);
    m_bell = new DashboardBell(DashboardPrefs::unreadMessages(), bar);
    connect(m_bell, &QToolButton::clicked, this, [this] { openMessages(); });
    h->addWidget(m_bell);
    return bar;
}

QWidget *ActivityCounter::buildDashboardToolbar(int width)
{
    auto *card = new DashboardCard;
    card->setObjectName(QStringLiteral("dashboardToolbar"));
    card->setMaximumWidth(DashboardMenu::isWide(width) ? 900 : 540);
    auto *h = new QHBoxLayout(card);
    h->setSpacing(8);

    // The year and sync buttons sit in a strip that scrolls sideways, so on a narrow window they
    // can move out of view while the clock keeps its place.
    auto *strip = new QScrollArea(card);
    strip->setObjectName(QStringLiteral("toolbarStrip"));
    strip->setFrameShape(QFrame::NoFrame);
    strip->setWidgetResizable(true);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    strip->setStyleSheet(scrollStyle());
    strip->viewport()->setAutoFillBackground(false);
    auto *row = new QWidget;
    row->setAutoFillBackground(false);
    auto *r = Boxes::row(row, {4, 4, 4, 4}, 8);

    auto *year = new QPushButton(row);
    year->setObjectName(QStringLiteral("fiscalYearButton"));
    year->setCursor(Qt::PointingHandCursor);
    year->setMinimumHeight(40);
    year->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 8px; }"
                                       "QPushButton:pressed { background: %2; }")
                            .arg(MyColors::withAlpha(MyColors::bg_gray(), 0.45).name(QColor::HexArgb),
                                 MyColors::withAlpha(MyColors::bg_gray(), 0.8).name(QColor::HexArgb)));
    auto *yl = Boxes::row(year, {12, 4, 12, 4}, 6);
    auto *calendar = new QLabel(year);
    calendar->setPixmap(MyIcons::icon(MyIcons::Kind::Calendar, MyColors::text_black(), 18).pixmap(18, 18));
    yl->addWidget(calendar);
    MyText::Options yo;
    yo.color = MyColors::text_black();
    yo.height = 1.2;
    yo.maxLines = 1;
    auto *yearText = new MyText(QStringLiteral("دوره مالی: ") + Test::bold(Year::getCurrentYearName()), yo, year);
    yearText->setObjectName(QStringLiteral("fiscalYearText"));
    yl->addWidget(yearText);
    // The icon and text lie on top of the button and would otherwise take its clicks.
    for (QWidget *w : {static_cast<QWidget *>(calendar), static_cast<QWidget *>(yearText)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A QPushButton takes its size hint from its own text and icon, not from a layout placed
    // inside it. Without this minimum the labels could be cut off.
    year->setMinimumWidth(yl->sizeHint().width());
    connect(year, &QPushButton::clicked, this, [] { ScreenHooks::open(QStringLiteral("ActivityYear")); });
    r->addWidget(year);

    m_sync = new DashboardSyncButton(Sync::isRunning(), row);
    connect(m_sync, &QToolButton::clicked, this, [] { ScreenHooks::open(QStringLiteral("ActivitySync")); });
    r->addWidget(m_sync);
    r->addStretch();
    strip->setWidget(row);
    // Repeated because QScrollArea::setWidget() switches the background fill on.
    row->setAutoFillBackground(false);
    // Taken from the row's own hint, so a hint of 48 gives a strip of 56 and the strip does not
    // stretch with the card.
    strip->setFixedHeight(row->sizeHint().height() + 8);
    h->addWidget(strip, 1);

    auto *clockBox = new QWidget(card);
    clockBox->setObjectName(QStringLiteral("clockBox"));
    clockBox->setAttribute(Qt::WA_StyledBackground);
    clockBox->setStyleSheet(QStringLiteral("#clockBox { background: %1; border-radius: 6px; }")
                                .arg(MyColors::withAlpha(MyColors::bg_gray(), 0.35).name(QColor::HexArgb)));
    auto *cl = Boxes::row(clockBox, {8, 2, 8, 2});
    cl->addWidget(new DashboardClock(clockBox));
    h->addWidget(clockBox, 0, Qt::AlignVCenter);
    m_toolbar = card;
    return card;
}

// First saves what must outlive the old tree, the scroll offset and the avatar, then drops that
// tree, builds the new one from top to bottom and puts it into m_root. The member pointers into
// the tree are set again on the way, so a widget pointer taken before a build must not be used
// after it.
void ActivityCounter::build()
{
    ++m_builds;
    // Read again on each build, so a switch stored elsewhere since the last one takes effect.
    m_prefs = DashboardPrefs::read();
    showChart = m_prefs.showChart;
    showAlerts = m_prefs.showAlerts;
    monthlyChart = m_prefs.monthlyChart;
    listenToSync();

    const int width = Common::getScreenWidth(this);
    // Recorded before widgets are made, so a resize event that arrives meanwhile at the same width
    // finds the class unchanged and does not start a second build.
    m_layoutClass = layoutClass(width);
    const int scrolled = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
    if (m_avatar) {
        // Taken out before the old content goes; as a child of the old app bar it would be deleted
        // along with it.
        m_avatar->hide();
        m_avatar->setParent(this);
    }
    if (m_content) {
        m_root->removeWidget(m_content);
        m_content->hide();
        // Deleted later, not at once, because build() can be called from a signal of a widget
        // inside this content, such as an action of the display menu.
        m_content->deleteLater();
    }

    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("dashboardContent"));
    auto *v = Boxes::column(content, {0, 0, 0, 0}, 0);
    v->addWidget(buildAppBar());

    auto *body = new DashboardBackdrop(content);
    // The picture is already decoded, so a rebuild does not read the background again.
    body->setPicture(m_backgroundPicture);
    m_backdrop = body;
    auto *bv = Boxes::column(body, {0, 0, 0, 0}, 0);
    auto *refresh = PullToRefresh::indicator(body);
    refresh->setVisible(m_refreshing);
    m_refreshBar = refresh;
    bv->addWidget(refresh);

    auto *row = Boxes::row(nullptr, {0, 0, 0, 0}, 0);
    bv->addLayout(row, 1);

    auto *scroll = new QScrollArea(body);
    scroll->setObjectName(QStringLiteral("dashboardScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setStyleSheet(scrollStyle());
    // Pulling past the top (the wheel turned up at the top of the column) refreshes.
    PullToRefresh::watch(scroll, [this] { pullToRefresh(); });
    m_scroll = scroll;
    // The column goes into the scroll before it is filled: handed over filled, all of it would
    // be measured at a width it never has and restyled under the scroll's style.
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("dashboardColumn"));
    scroll->setWidget(column);
    column->setAutoFillBackground(false); // setWidget turned it on
    m_column = column;
    auto *cv = Boxes::column(column, {8, 8, 8, 8}, 0);
    // The cards grow to their widest and stay centred.
    auto centred = [cv](QWidget *card) {
        auto *h = Boxes::row(nullptr, {0, 0, 0, 0});
        // The card has stretch factor 1 and the spacers 0, so the card takes the width up to its
        // maximum, and the spacers share what is left over.
        h->addStretch(0);
        card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        h->addWidget(card, 1);
        h->addStretch(0);
        cv->addLayout(h);
    };
    centred(buildDashboardToolbar(width));
    // The alerts card, then the sales chart card (owners and admin employees only).
    if (showAlerts) {
        if (QWidget *alerts = buildDashboardAlertsCard(width))
            centred(alerts);
    }
    if (chartCardShown()) {
        // A null result means there is no card to show; the spacing around it is then left out
        // too.
        if (QWidget *chart = buildSalesChartCard(width)) {
            cv->addSpacing(8);
            centred(chart);
            cv->addSpacing(8);
        }
    }
    cv->addSpacing(8);
    cv->addWidget(buildSectionTitle());
    m_icons = getIcons(width);
    cv->addWidget(m_icons, 0, Qt::AlignHCenter);
    m_lists = nullptr;
    // Set again only in the wide branch below. Without this reset, a change to the narrow layout
    // would keep the pointer to the dropped side panel.
    m_side = nullptr;
    if (!DashboardMenu::isWide(width)) {
        auto *line = new QFrame(column);
        line->setFrameShape(QFrame::HLine);
        line->setStyleSheet(QStringLiteral("color: %1;").arg(MyColors::bg_gray().name()));
        cv->addSpacing(8);
        cv->addWidget(line);
        m_lists = getList(width);
        cv->addWidget(m_lists);
    }
    cv->addSpacing(50);
    cv->addStretch(1);
    row->addWidget(scroll, 1);

    // On a wide window the lists stand beside the scroll area, outside it, so they do not move
    // when the cards are scrolled. Otherwise they were already added to the column under the
    // icons.
    if (DashboardMenu::isWide(width)) {
        auto *line = new QFrame(body);
        line->setObjectName(QStringLiteral("sideLine"));
        line->setFixedWidth(1);
        line->setStyleSheet(QStringLiteral("background: %1;").arg(MyColors::bg_gray().name()));
        row->addWidget(line);
        m_lists = getList(width);
        m_side = m_lists;
        row->addWidget(m_lists);
    }
    v->addWidget(body, 1);

    m_content = content;
    m_root->addWidget(content);
    if (scrolled > 0) {
        QPointer<QScrollArea> s = scroll;
        // setValue() clamps to the current range, which the new scroll area does not have until it
        // is laid out, so the old offset is restored in a later turn of the event loop. The
        // QPointer covers another rebuild before then.
        QTimer::singleShot(0, this, [s, scrolled] {
            if (s)
                s->verticalScrollBar()->setValue(scrolled);
        });
    }
}

void ActivityCounter::keyPressEvent(QKeyEvent *event)
{
    // A key without a target goes on to QWidget. Key presses arrive here while the tab, or a child
    // that ignores them, has the focus.
    if (const auto target = DashboardMenu::functionKeyTarget(event->key())) {
        event->accept();
        // A held key repeats its press: only the first one opens the screen.
        if (!event->isAutoRepeat())
            openTarget(*target);
        return;
    }
    QWidget::keyPressEvent(event);
}

void ActivityCounter::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Within one layout class the layouts adapt by themselves; a rebuild is needed only when the
    // width crosses into another class.
    if (layoutClass(Common::getScreenWidth(this)) != m_layoutClass)
        build();
}

void ActivityCounter::showEvent(QShowEvent *event)
{
    // Covers a showing for which no resize has built the content yet.
    if (!m_content)
        build();
    QWidget::showEvent(event);
    // Without the focus the function keys handled in keyPressEvent() would not reach the tab.
    setFocus(Qt::OtherFocusReason);
    // Changes reported while the tab was hidden set the flag but started no timer, so they are
    // picked up here.
    if (m_documentsStale && !m_documentsTimer->isActive())
        m_documentsTimer->start(0);
}

void ActivityCounter::onDocumentsChanged()
{
    m_documentsStale = true;
    // A timer that is already running is left alone, so further changes share its refresh. A
    // hidden tab just keeps the flag.
    if (isVisible() && !m_documentsTimer->isActive())
        m_documentsTimer->start();
}

void ActivityCounter::refreshAfterDocuments()
{
    if (!m_documentsStale)
        return;
    if (!isVisible())
        return; // the next showing reads them
    // Cleared before the reading starts, so a change reported meanwhile sets it again and is not
    // lost.
    m_documentsStale = false;
    calculateChart();
    refreshDashboardAlerts();
    _rebuildChart();
}
