/*
 * Builds the side menu as one scrolling column and carries out what its buttons ask for. rebuild()
 * makes the whole content afresh from the current account, theme and registered entries, so a
 * change of state is shown by changing it and calling rebuild() again. Pages and further entries
 * come from two static registries, filled through setPageFactory and addEntry and read when a page
 * is opened or the column is built. The menu does not close itself: it emits closeRequested and
 * leaves that to its host. Switching the account or the theme also calls the host's routine in
 * m_reload, so that the screen behind the menu follows.
 */
#include "shell/screens/AppDrawer.h"
#include "core/Hook.h"

#include "core/AppVersion.h"
#include "core/Common.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/S.h"
#include "core/ScreenHooks.h"
#include "core/SyncHooks.h"
#include "core/AppEvents.h"
#include "core/platform/Platform.h"
#include "shell/ThemeSwitch.h"
#include "shell/screens/ShellPages.h"
#include "shell/screens/ThemeCircularReveal.h"
#include "shell/screens/VersionChangesPage.h"
#include "ui/AnimatedClipRect.h"
#include "ui/AppFonts.h"
#include "ui/CommonUi.h"
#include "ui/MyPopup.h"
#include "ui/MyImageView.h"
#include "ui/MyPopupInput.h"
#include "ui/ThemeIconButton.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// An entry added through addEntry; rebuild() turns it into a button below the standard ones.
struct ExtraEntry
{
    QString text;
    QIcon icon;
    std::function<void()> action;
};

// The table is made on the first call, so a part may register its page during static
// initialisation. The second static exists for its side effect: it enrols the clearing routine
// once, on that same first call.
QHash<QString, std::function<QWidget *()>> &pageFactories()
{
    static QHash<QString, std::function<QWidget *()>> f;
    static const bool enrolled = (Hooks::onReset([] { f.clear(); }), true);
    Q_UNUSED(enrolled);
    return f;
}

// The order of this list is the order in the menu. It is read by rebuild(), so a menu that is
// already open shows a new entry after its next rebuild.
QList<ExtraEntry> &extraEntries()
{
    static QList<ExtraEntry> e;
    return e;
}

// Shown in the credit line, opened by a click on it and returned by makerAddress(), so the three
// cannot drift apart.
const QString kMakerAddress = QStringLiteral("https://vornek.ir");

// Plain text is forced because store and user names pass through here: a name such as "<b>A</b>"
// is shown as typed and not read as markup.
QLabel *whiteLabel(const QString &text, qreal size, bool bold, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(AppFonts::font(size, bold));
    // Inside a button a label draws in the button's text colour.
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, MyColors::text_always_white());
    p.setColor(QPalette::ButtonText, MyColors::text_always_white());
    l->setPalette(p);
    return l;
}

// The colour goes into the style sheet as HexArgb; the default form of name() would drop the alpha
// and draw a solid line.
QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    QColor c = MyColors::text_always_white();
    c.setAlphaF(0.1);
    line->setStyleSheet(QStringLiteral("background: %1; margin: 0 5px;").arg(c.name(QColor::HexArgb)));
    return line;
}

// The one notice for both refusals, switching the account and adding one.
void refuseWhileSyncing() { MyPopup::message(S::attention(), {.desc = S::system_doing_sync_prosecc()}); }

} // namespace

AppDrawer::AppDrawer(std::function<void()> reload, QWidget *parent) : QWidget(parent), m_reload(std::move(reload))
{
    setObjectName(QStringLiteral("appDrawer"));
    setLayoutDirection(Qt::RightToLeft);
    setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The content must exist before the picture is asked for, since the callback below redraws the
    // picture through m_profile.
    rebuild();
    // The account's picture may have changed on another device: ask for it once per opening.
    if (Login::isLogIn())
        Login::save_img(this, [this](bool written) {
            if (!written)
                return;
            // The cached picture goes first, so that the redraw has to take the newly written one.
            // m_profile is set again by each rebuild and therefore means the picture now shown,
            // not the one present when the request began.
            MyImageView::_evict(G::PROFILE());
            if (m_profile)
                m_profile->_buildImage();
        });
}

AccountSwitch::Result AppDrawer::startLogin(const Account &account) { return AccountSwitch::startLogin(account); }

// A second registration under the same key replaces the first. The function is called anew for
// each opening, so it has to return a fresh page every time.
void AppDrawer::setPageFactory(const QString &key, std::function<QWidget *()> make)
{
    pageFactories().insert(key, std::move(make));
}

void AppDrawer::addEntry(const QString &text, const QIcon &icon, std::function<void()> action)
{
    extraEntries().append({text, icon, std::move(action)});
}

void AppDrawer::clearRegistrations()
{
    pageFactories().clear();
    extraEntries().clear();
}

// Slides the list of other accounts open or shut without rebuilding the menu. The wish is stored
// in m_listOpen first, because buildHeader reads it there for the arrow and the list, and a later
// rebuild thus keeps the list as it was.
void AppDrawer::setAccountListOpen(bool open)
{
    m_listOpen = open;
    if (!m_header || !m_accountRow) {
        rebuild();
        return;
    }
    if (!m_listClip) {
        // A list that was never built is already shut, and its arrow already points down.
        if (!open)
            return;
        // The cast holds because buildHeader gives the header a QVBoxLayout; another layout there
        // would need a change here too.
        auto *v = static_cast<QVBoxLayout *>(m_header->layout());
        // Built shut, so that setOpen below has something to slide; buildHeader passes true
        // instead and shows an open list at once.
        m_listClip = new AnimatedClipRect(buildAccountList(m_header), false, m_header);
        m_listClip->setObjectName(QStringLiteral("otherAccountsClip"));
        // Directly below the account row, ahead of the spacing that ends the header.
        v->insertWidget(v->indexOf(m_accountRow) + 1, m_listClip);
    }
    m_listClip->setOpen(open);
    if (m_listToggle)
        m_listToggle->setArrowType(open ? Qt::UpArrow : Qt::DownArrow);
}

// Replaces the whole content. Colours, names and entries are read again here, which is how a
// change of theme or account reaches the menu; only m_listOpen and m_shownThemeId carry over from
// the content before.
void AppDrawer::rebuild()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, MyColors::color_primary_dark());
    setPalette(pal);

    // The old content is deleted later because rebuild() can run inside a click of one of its own
    // buttons, as when an account row calls switchTo. Hiding it at once keeps it from showing
    // beside the new content until then.
    if (m_content) {
        layout()->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("drawerScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content = scroll;
    auto *column = new QWidget(scroll);
    column->setAutoFillBackground(true);
    column->setPalette(pal);
    auto *v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    v->addWidget(buildHeader(column));
    v->addWidget(divider(column));
    const QColor white = MyColors::text_always_white();
    // Of the three standard entries only this one passes true, so the host's routine is handed
    // along to run when the settings page closes.
    v->addWidget(entry(column, S::settings(), MyIcons::icon(MyIcons::Kind::Settings, white, 20),
                       [this] { openPage(QStringLiteral("settings"), S::settings(), true); }));
    v->addWidget(divider(column));
    v->addWidget(entry(column, S::help_video(), MyIcons::icon(MyIcons::Kind::PlayCircle, white, 20),
                       [this] { openPage(QStringLiteral("help_video"), S::help_video(), false); }));
    v->addWidget(divider(column));
    v->addWidget(entry(column, S::contact_suport(), MyIcons::icon(MyIcons::Kind::Support, white, 20),
                       [this] { openPage(QStringLiteral("contact_us"), S::contact_suport(), false); }));
    for (const ExtraEntry &e : extraEntries()) {
        v->addWidget(divider(column));
        // The button keeps its own copy of the action and does not depend on the registry, which
        // may be cleared while the menu is open.
        auto action = e.action;
        v->addWidget(entry(column, e.text, e.icon, [this, action] {
            emit closeRequested();
            if (action)
                action();
        }));
    }
    // In a tall menu the stretch pushes the credit and version lines to the foot; in a short one,
    // where the column scrolls, the 20 pixels still part them from the entries.
    v->addStretch();
    v->addSpacing(20);

    // Credit line.
    auto *credit = new QPushButton(column);
    credit->setObjectName(QStringLiteral("creditLine"));
    credit->setFlat(true);
    credit->setCursor(Qt::PointingHandCursor);
    auto *cv = new QVBoxLayout(credit);
    auto *cr = new QHBoxLayout();
    cr->addStretch();
    cr->addWidget(whiteLabel(QStringLiteral("طراحی شده با"), 12, false, credit));
    auto *heart = new QLabel(credit);
    heart->setObjectName(QStringLiteral("creditHeart"));
    // The drawer's panel is dark in both themes: the red takes the shade that stands out on it.
    heart->setPixmap(
        MyIcons::icon(MyIcons::Kind::Heart, MyColors::legibleOn(MyColors::red(), MyColors::color_primary_dark()), 16)
            .pixmap(16, 16));
    heart->setFixedSize(35, 35);
    heart->setAlignment(Qt::AlignCenter);
    cr->addWidget(heart);
    cr->addWidget(whiteLabel(QStringLiteral("در Vornek"), 12, false, credit));
    cr->addStretch();
    cv->addLayout(cr);
    auto *site = whiteLabel(kMakerAddress, 11, false, credit);
    site->setAlignment(Qt::AlignCenter);
    cv->addWidget(site);
    // 70 is only the lower bound: labels that need 84 pixels make the button 84 high.
    credit->setMinimumHeight(std::max(70, cv->minimumSize().height()));
    connect(credit, &QPushButton::clicked, this, [] { Common::openUrl(kMakerAddress); });
    v->addWidget(credit);

    // Version line.
    auto *versionRow = new QWidget(column);
    auto *vr = new QHBoxLayout(versionRow);
    auto *version = new QPushButton(versionRow);
    version->setObjectName(QStringLiteral("versionLine"));
    version->setFlat(true);
    version->setCursor(Qt::PointingHandCursor);
    auto *vl = new QVBoxLayout(version);
    auto *vt = whiteLabel(QStringLiteral("شماره نسخه: ") + Common::enToFa(AppVersion::name()), 12, false, version);
    vt->setAlignment(Qt::AlignCenter);
    vl->addWidget(vt);
    auto *vp = whiteLabel(QStringLiteral(" (") + Platform::shownName() + QStringLiteral(")"), 9, false, version);
    vp->setAlignment(Qt::AlignCenter);
    vl->addWidget(vp);
    // A button's own size hint knows nothing of the labels laid in it: its height is the
    // labels' full lines, so that no letter of theirs is cut.
    vl->setContentsMargins(0, 4, 0, 4);
    vl->setSpacing(0);
    version->setMinimumHeight(std::max(48, vl->minimumSize().height()));
    connect(version, &QPushButton::clicked, this, [this] {
        // The host takes the menu down when asked; the page opens once that has happened, and
        // only while the screen that held the menu (or the menu itself, when held by none) is
        // still there.
        QPointer<QObject> holder(parentWidget() ? static_cast<QObject *>(parentWidget()) : this);
        emit closeRequested();
        // The application is the timer's context and the lambda captures only the holder, so
        // deleting the menu in the meantime does not cancel the opening.
        QTimer::singleShot(0, QCoreApplication::instance(), [holder] {
            if (holder)
                VersionChangesPage::open();
        });
    });
    // The update check, at the line's left edge; the same width on the other side keeps the
    // line centred.
    auto *update = new QToolButton(versionRow);
    update->setObjectName(QStringLiteral("updateButton"));
    update->setAutoRaise(true);
    update->setCursor(Qt::PointingHandCursor);
    update->setIcon(MyIcons::icon(MyIcons::Kind::Refresh, MyColors::text_always_white(), 22));
    update->setIconSize(QSize(22, 22));
    update->setFixedSize(36, 36);
    update->setToolTip(QStringLiteral("بررسی بروزرسانی"));
    connect(update, &QToolButton::clicked, this, [this] {
        // This handler does not take the wait notice down itself; that is left to the callback
        // handed to the hook.
        Common::wait(window(), QStringLiteral("درحال بررسی بروزرسانی جدید..."));
        ScreenHooks::open(QStringLiteral("Updater.checkUpdate"), {{QStringLiteral("force_show_result"), true}},
                          [] { Common::dismissWait(); });
    });
    vr->setContentsMargins(10, 8, 10, 8);
    vr->addSpacing(update->width());
    vr->addWidget(version, 1);
    // The layout runs right to left: the last widget sits at the left edge.
    vr->addWidget(update, 0, Qt::AlignVCenter);
    v->addWidget(versionRow);

    // A scroll area wants the widget's layout in place before setWidget, hence the column goes in
    // last.
    scroll->setWidget(column);
    layout()->addWidget(scroll);
}

// Builds the title row, the picture, the account row and, if it was open, the account list. It
// also points m_profile, m_header, m_accountRow, m_listToggle and m_listClip at the new widgets,
// which setAccountListOpen and the picture callback rely on.
QWidget *AppDrawer::buildHeader(QWidget *parent)
{
    auto *header = new QWidget(parent);
    auto *v = new QVBoxLayout(header);
    v->setContentsMargins(16, 16, 16, 16);

    auto *titleRow = new QHBoxLayout();
    titleRow->addWidget(whiteLabel(S::app_name(), 22, true, header));
    titleRow->addStretch();
    const int themeId = ThemeSwitch::storedThemeId();
    // The comparison needs the id of the previous build, so m_shownThemeId may be updated only
    // afterwards. On the first build it is -1 and the second argument is false; with 0 before and
    // 1 now it is true.
    auto *theme = new ThemeIconButton(themeId == 1, m_shownThemeId >= 0 && m_shownThemeId != themeId, header);
    m_shownThemeId = themeId;
    theme->setObjectName(QStringLiteral("themeButton"));
    theme->setAutoRaise(true);
    // The tooltip names the dark theme while the id is 1 and the light theme otherwise.
    theme->setToolTip(themeId == 1 ? QStringLiteral("پوستهٔ تیره") : QStringLiteral("پوستهٔ روشن"));
    theme->setStyleSheet(QStringLiteral("QToolButton { border: none; }"));
    connect(theme, &QToolButton::clicked, this, &AppDrawer::switchTheme);
    titleRow->addWidget(theme);
    v->addLayout(titleRow);

    auto *picture = new MyImageView(G::PROFILE().isEmpty() ? QStringLiteral("f") : G::PROFILE(),
                                    {.circle_mode = true, .icon = MyIcons::Kind::Person, .size = 60}, header);
    picture->setObjectName(QStringLiteral("profilePicture"));
    m_profile = picture;
    picture->setCursor(Qt::PointingHandCursor);
    auto *pictureButton = new QPushButton(header);
    pictureButton->setFlat(true);
    pictureButton->setFixedSize(64, 64);
    auto *pl = new QHBoxLayout(pictureButton);
    pl->setContentsMargins(2, 2, 2, 2);
    pl->addWidget(picture);
    connect(pictureButton, &QPushButton::clicked, this,
            [this] { openPage(QStringLiteral("account"), QStringLiteral("حساب کاربری"), false); });
    v->addWidget(pictureButton, 0, Qt::AlignLeading);

    auto *accountRow = new QPushButton(header);
    accountRow->setObjectName(QStringLiteral("accountRow"));
    accountRow->setFlat(true);
    accountRow->setStyleSheet(QStringLiteral("QPushButton { border-radius: 5px; }"));
    auto *ar = new QHBoxLayout(accountRow);
    ar->setContentsMargins(0, 0, 0, 0);
    auto *names = new QVBoxLayout();
    names->addSpacing(5);
    // A long store name is cut without an ellipsis: of 45 characters the first 30 are shown.
    auto *store = whiteLabel(Login::getLoginStoreName().left(30), 14, false, accountRow);
    store->setObjectName(QStringLiteral("storeName"));
    names->addWidget(store);
    auto *userRow = new QHBoxLayout();
    auto *user = whiteLabel(Login::getLoginUserName(), 14, false, accountRow);
    user->setObjectName(QStringLiteral("userName"));
    userRow->addWidget(user);
    if (Login::isLogAsMarketer()) {
        userRow->addSpacing(5);
        auto *badge = new QLabel(accountRow);
        badge->setObjectName(QStringLiteral("employeeBadge"));
        badge->setPixmap(MyIcons::icon(MyIcons::Kind::Group, MyColors::color_attention(), 18).pixmap(18, 18));
        userRow->addWidget(badge);
    }
    userRow->addStretch();
    names->addLayout(userRow);
    ar->addLayout(names, 1);
    // The arrow is a button inside the row's button and takes its own clicks: pressing it opens or
    // shuts the list, while the rest of the row opens the account page.
    auto *toggle = new QToolButton(accountRow);
    toggle->setObjectName(QStringLiteral("accountsToggle"));
    toggle->setAutoRaise(true);
    toggle->setArrowType(m_listOpen ? Qt::UpArrow : Qt::DownArrow);
    connect(toggle, &QToolButton::clicked, this, [this] { setAccountListOpen(!m_listOpen); });
    ar->addWidget(toggle);
    accountRow->setMinimumHeight(std::max(50, ar->minimumSize().height()));
    connect(accountRow, &QPushButton::clicked, this,
            [this] { openPage(QStringLiteral("account"), QStringLiteral("حساب کاربری"), false); });
    v->addWidget(accountRow);

    m_header = header;
    m_accountRow = accountRow;
    m_listToggle = toggle;
    // The old list may still be alive here, as its parent is only due for deletion. Without this
    // reset setAccountListOpen would find it and slide a hidden list instead of building a new
    // one.
    m_listClip = nullptr;
    // A list that was open before the rebuild comes back open, without sliding.
    if (m_listOpen) {
        m_listClip = new AnimatedClipRect(buildAccountList(header), true, header);
        m_listClip->setObjectName(QStringLiteral("otherAccountsClip"));
        v->addWidget(m_listClip);
    }
    v->addSpacing(10);
    return header;
}

// Makes one row for each saved account but the signed-in one, then the button for adding another.
// With a, b and c saved and b signed in, the rows are a and c; with b alone only the button
// remains. The accounts are read once, so a later change to them shows after the next rebuild.
QWidget *AppDrawer::buildAccountList(QWidget *parent)
{
    auto *list = new QWidget(parent);
    list->setObjectName(QStringLiteral("otherAccounts"));
    auto *v = new QVBoxLayout(list);
    v->setContentsMargins(0, 0, 0, 0);
    const QString current = Login::getLoginUserName();
    for (const Account &account : Login::getAccountsArray()) {
        if (account.userName == current)
            continue;
        v->addSpacing(10);
        auto *row = new QPushButton(list);
        row->setObjectName(QStringLiteral("otherAccount_") + account.userName);
        row->setFlat(true);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 4, 0, 4);
        auto *picture = new MyImageView(QStringLiteral("@user_") + account.userName,
                                        {.circle_mode = true, .icon = MyIcons::Kind::Person, .size = 30}, row);
        // Clicks on the picture fall through to the row, so the whole row switches the account.
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        h->addWidget(picture);
        h->addSpacing(12);
        h->addWidget(whiteLabel(account.userName, 13, false, row));
        h->addStretch();
        row->setMinimumHeight(40);
        // The account is captured by value, since the loop's reference is gone by the time of the
        // click.
        connect(row, &QPushButton::clicked, this, [this, account] { switchTo(account); });
        v->addWidget(row);
    }
    v->addSpacing(10);
    auto *add = new QPushButton(MyIcons::icon(MyIcons::Kind::Add, MyColors::text_always_white(), 16),
                                S::add_other_account(), list);
    add->setObjectName(QStringLiteral("addAccountButton"));
    add->setFont(AppFonts::font(12));
    add->setFixedHeight(40);
    add->setStyleSheet(QStringLiteral("QPushButton { color: white; border: 0.5px solid white;"
                                      " border-radius: 6px; background: transparent; }"));
    connect(add, &QPushButton::clicked, this, &AppDrawer::addAccount);
    v->addWidget(add);
    return list;
}

// Makes one menu button whose icon and text are child labels. The button's own text is therefore
// empty, and the accessible name is what tells a screen reader which entry it is. An empty action
// gives a button that does nothing when clicked.
QPushButton *AppDrawer::entry(QWidget *parent, const QString &text, const QIcon &icon, std::function<void()> action)
{
    // The icon and the text start at the menu's leading edge, as every right-to-left list does.
    auto *b = new QPushButton(parent);
    b->setObjectName(QStringLiteral("drawerEntry"));
    b->setAccessibleName(text);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(48);
    b->setStyleSheet(QStringLiteral("QPushButton { border: none; }"));
    auto *row = new QHBoxLayout(b);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(12);
    auto *ic = new QLabel(b);
    ic->setPixmap(icon.pixmap(20, 20));
    row->addWidget(ic);
    row->addWidget(whiteLabel(text, 15, true, b));
    row->addStretch();
    connect(b, &QPushButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
    return b;
}

// Opens the page registered under the key. An unknown key yields an empty function from value(),
// and the placeholder page with the title is opened instead. The page is made before the host is
// asked to close the menu.
void AppDrawer::openPage(const QString &key, const QString &title, bool reloadAfter)
{
    auto make = pageFactories().value(key);
    QWidget *page = make ? make() : ShellPages::placeholder(title);
    emit closeRequested();
    std::function<void()> onResume;
    // Without reloadAfter the resume routine stays empty and the host's screen is not rebuilt on
    // return.
    if (reloadAfter)
        onResume = m_reload;
    Common::openActivity(page, onResume);
}

// Signs in with another saved account. An active synchronisation is looked for twice: here, before
// the wait notice goes up, and through the result of startLogin, which can refuse on its own.
void AppDrawer::switchTo(const Account &account)
{
    if (Sync::isRunning()) {
        refuseWhileSyncing();
        return;
    }
    QPointer<AppDrawer> self(this);
    Common::wait(this, QStringLiteral("دریافت اطلاعات..."), false);
    const AccountSwitch::Result result = startLogin(account);
    if (self) {
        // This happens after a refusal as well: the list shuts and the header shows whichever
        // account is signed in now.
        m_listOpen = false;
        rebuild();
    }
    Common::dismissWait();
    // The refusal is shown only once the wait notice is down, so the two do not overlap.
    if (result == AccountSwitch::Result::RefusedWhileSyncing) {
        refuseWhileSyncing();
        return;
    }
    if (self)
        rebuild();
    if (m_reload)
        m_reload();
}

// The login popup appears only when AccountSwitch allows another account at this moment; otherwise
// the user gets the same notice as for a refused switch.
void AppDrawer::addAccount()
{
    if (!AccountSwitch::mayAddAccount()) {
        refuseWhileSyncing();
        return;
    }
    MyPopup::login();
}

// Hands the actual change to the reveal effect as a callback. The effect starts from the theme
// button, or from the menu itself if no such button is found.
void AppDrawer::switchTheme()
{
    auto *button = findChild<QToolButton *>(QStringLiteral("themeButton"));
    QPointer<AppDrawer> self(this);
    // The callback holds a copy of the host's routine and a guarded pointer to the menu, so it
    // does not need the menu to be alive when it runs.
    auto reload = m_reload;
    ThemeCircularReveal::play(ThemeCircularReveal::centreOf(button ? static_cast<QWidget *>(button) : this), this,
                              [self, reload] {
                                  // The theme has to change first: the listeners, the host's
                                  // routine and the menu's rebuild that follow all draw with the
                                  // colours in force at that moment.
                                  ThemeSwitch::toggle();
                                  AppEvents::sendIsLightTheme();
                                  if (reload)
                                      reload();
                                  if (self)
                                      self->rebuild();
                              });
}

QString AppDrawer::makerAddress() { return kMakerAddress; }
