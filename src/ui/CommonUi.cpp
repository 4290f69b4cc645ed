/*
 * Serves the rest of the interface with window-level helpers: finding the host window and its page
 * stack, opening and closing pages, showing notices, building standard views, launching addresses
 * and copying text. The host, the current notice, the page factories and the address opener are
 * kept in file-level variables shared by these functions. Page calls ask navigator() for the
 * stack, which falls back to the root pages when no host window is alive. A notice is built on a
 * later turn of the event loop, then placed by a helper object it owns. titledPage() is the frame
 * of the full-page views, and tryAgain() and tryAgainFailed() find each other's widgets by object
 * name.
 */
#include "ui/CommonUi.h"
#include "core/Hook.h"

#include "core/Common.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/Test.h"
#include "core/Markup.h"
#include "core/UrlCheck.h"
#include "ui/AssetPicture.h"
#include "ui/Boxes.h"
#include "ui/MyNavi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyBtn.h"
#include "ui/MyNaviPages.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/PageNavigator.h"
#include "ui/Waiting.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace Common {

namespace {
// Name of the dynamic property that keepNoticesClear() sets and SnackHome::bottom() reads.
constexpr char kKeepClear[] = "keepNoticesClear";
// Turns null when the window is destroyed, and hostWindow() and navigator() then go back to the
// root navigator. The raw g_navigator below is read only while this pointer is set.
QPointer<QWidget> g_window;
PageNavigator *g_navigator = nullptr;
QPointer<QWidget> g_snack;
Hook<QWidget *()> g_makeMain;
Hook<QWidget *()> g_makeMustLogin;
Hook<bool(const QUrl &)> g_opener; // empty: the desktop's opener

// `name` is the bare file name, without folder or extension. Only the height is fixed, so the
// layout decides the width and the picture stays centred in it.
QLabel *picture(const QString &name, int height)
{
    auto *l = new QLabel;
    l->setAlignment(Qt::AlignCenter);
    l->setPixmap(AssetPicture::toHeight(QStringLiteral("assets/images/") + name + QStringLiteral(".png"), height));
    l->setFixedHeight(height);
    return l;
}

// Runs a callback for a plain Esc on the object it is installed on. It is a child of its `parent`
// and is deleted with it, so a raw pointer to that parent inside the callback stays valid.
class EscFilter : public QObject
{
public:
    EscFilter(QObject *parent, std::function<void()> onEsc) : QObject(parent), m_onEsc(std::move(onEsc)) { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Esc together with a modifier such as Shift is not taken and goes on to the watched
        // object.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape
            && static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
            m_onEsc();
            // Ends the event here; otherwise the key would travel on to the page's parents and
            // could close something there as well.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onEsc;
};

// Builds a right-to-left page with a 56 px title bar and hands an empty layout back through `body`
// for the caller to fill. `body` must point to a valid variable; the layout it receives belongs to
// the page. Without onClose, closing goes through closePage().
QWidget *titledPage(const QString &title, const QColor &bg, QVBoxLayout **body, std::function<void()> onClose = {})
{
    auto *page = new QWidget;
    page->setLayoutDirection(Qt::RightToLeft);
    page->setAttribute(Qt::WA_StyledBackground);
    page->setObjectName(QStringLiteral("standardPage"));
    page->setStyleSheet(QStringLiteral("#standardPage{background:%1;}").arg(bg.name()));
    auto *col = Boxes::column(page, {0, 0, 0, 0});
    auto *bar = new QWidget;
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setObjectName(QStringLiteral("appBar"));
    bar->setFixedHeight(56);
    bar->setStyleSheet(QStringLiteral("#appBar{background:%1;}").arg(MyColors::color_primary().name()));
    auto *barRow = new QHBoxLayout(bar);
    auto *back = new QToolButton;
    back->setObjectName(QStringLiteral("closeArrow"));
    back->setAutoRaise(true);
    // Keeps the keyboard focus where it is when the button is clicked.
    back->setFocusPolicy(Qt::NoFocus);
    back->setIcon(MyIcons::icon(MyIcons::Kind::Close, MyColors::text_always_white(), 20));
    // Copied into both the button's connection and the Esc filter, so both ways out run the same
    // code. The raw `page` is valid in both, because neither outlives the page.
    auto close = [page, onClose = std::move(onClose)] {
        if (onClose)
            onClose();
        else
            closePage(page);
    };
    QObject::connect(back, &QToolButton::clicked, page, close);
    // Esc that nothing inside the page took closes it as × does (a shortcut of the screen's
    // own, if any, comes first).
    page->installEventFilter(new EscFilter(page, close));
    barRow->addWidget(back);
    MyText::Options t;
    t.bold = true;
    t.color = MyColors::text_always_white();
    barRow->addWidget(new MyText(title, t), 1);
    col->addWidget(bar);
    *body = new QVBoxLayout;
    col->addLayout(*body, 1);
    return page;
}
} // namespace

// The two belong together: while `window` lives, navigator() returns this `navigator` even if it
// is null, without trying the root pages.
void setHost(QWidget *window, PageNavigator *navigator)
{
    g_window = window;
    g_navigator = navigator;
}

// Without a host of its own the program's root navigator and its window serve.
QWidget *hostWindow()
{
    if (g_window)
        return g_window;
    // With neither a host nor a root navigator the result is null, which callers have to expect;
    // showSnackBar() then shows nothing.
    MyNavi *navi = MyNavi::navi();
    return navi ? navi->window() : nullptr;
}

PageNavigator *navigator()
{
    // Tests the window and not the navigator, because the window pointer is the one that clears
    // itself.
    if (g_window)
        return g_navigator;
    // Created on the first call that gets here and shared by later ones. It is handed out only
    // while a root navigator exists.
    static MyNaviPages rootPages;
    return MyNavi::navi() ? &rootPages : nullptr;
}

// One shared overlay serves every caller, which is why dismissWait() needs no context.
void wait(QWidget *context, const QString &text, bool canselable, bool showCircleProgress)
{
    Waiting::_shared().show(context, canselable, text, showCircleProgress);
}

void dismissWait() { Waiting::_shared().hide(); }

// Null before the first notice and once the last one has been deleted.
QWidget *currentSnackBar() { return g_snack; }

// The mark is read when a notice is placed, so setting it does not move a notice that is already
// showing until that notice changes its layer.
void keepNoticesClear(QWidget *widget)
{
    if (widget)
        widget->setProperty(kKeepClear, true);
}

namespace {

// The layer a notice belongs to: the topmost open dialog or action sheet over the window, or
// the window itself. A notice shown while a dialog is open stays readable above the dialog's
// dim layer and is part of the dialog's layer, so that the dim layer still covers everything
// below the dialog.
QWidget *snackLayer(QWidget *window, const QWidget *closing)
{
    // Qt keeps child widgets in stacking order and raise() moves a widget to the end, so walking
    // backwards meets the topmost one first.
    const QObjectList &children = window->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        auto *w = qobject_cast<QWidget *>(*it);
        // The closing layer can still be in the list and must not be chosen again. Separate
        // top-level windows are skipped too, as they are not layers inside this one.
        if (!w || w == closing || w->isWindow() || w->isHidden())
            continue;
        auto *dialog = qobject_cast<MyPopupDialog *>(w);
        // A dialog stops counting as soon as it is dismissed, even if it is still on screen. The
        // sheet counts only while it covers the whole window; its geometry is relative to the
        // window, so it can be compared with rect() directly.
        if ((dialog && !dialog->isDismissed()) || (w == MyBottomSheet::shown() && w->geometry() == window->rect()))
            return w;
    }
    return window;
}

// Puts the notice into its layer, at the bottom of the window, and moves it to the layer below
// when that layer closes (a notice outlives the dialog it was shown from).
class SnackHome : public QObject
{
public:
    // Owned by the bar and deleted with it. The first placement happens here, so the bar must
    // already have its final size; null means that no layer is closing.
    SnackHome(QWidget *bar, QWidget *window) : QObject(bar), m_bar(bar), m_window(window) { rehome(nullptr); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Moved at once: the closing layer is deleted soon after it is hidden. (Hidden with
        // the window, the layer stays open.)
        if (watched == m_layer && event->type() == QEvent::Hide && m_layer->isHidden())
            rehome(m_layer);
        return QObject::eventFilter(watched, event);
    }

private:
    void rehome(const QWidget *closing)
    {
        // A notice closed on purpose stays closed.
        if (!m_window || !m_bar || (closing && m_bar->isHidden()))
            return;
        // Stops listening to the old layer, whose later events no longer concern this notice.
        if (m_layer)
            m_layer->removeEventFilter(this);
        QWidget *layer = snackLayer(m_window, closing);
        // Null stands for the window itself, which needs no watching because there is no layer
        // below it to move to.
        m_layer = layer == m_window.data() ? nullptr : layer;
        if (m_layer)
            m_layer->installEventFilter(this);
        // setParent() hides the widget and puts it at the new parent's corner, so the move() and
        // show() below have to come after it.
        if (m_bar->parentWidget() != layer)
            m_bar->setParent(layer);
        // The place is worked out in window coordinates, but move() expects those of the layer.
        // For a window 800 px wide, a 500 px bar and a layer starting at x = 100, the window x is
        // 150 and the bar moves to 50 in the layer.
        const QPoint origin = layer == m_window.data() ? QPoint() : layer->mapTo(m_window, QPoint(0, 0));
        m_bar->move((m_window->width() - m_bar->width()) / 2 - origin.x(), bottom() - m_bar->height() - origin.y());
        m_bar->show();
        m_bar->raise();
        // The notice has just been raised above its siblings; a wait overlay is raised after it so
        // that the notice does not end up on top of it.
        if (QWidget *wait = Waiting::_shared().overlay())
            wait->raise();
    }

    // The notice's lower edge in the window: 16 px above the window's edge, or above a shown
    // widget it must leave clear (a bar marked so, any button) where it would cover that widget
    // there, and again above the next one it would then cover.
    int bottom() const
    {
        QList<QRect> clear;
        // Searches the whole window at every depth, so buttons that lie under an open dialog are
        // taken into account as well.
        for (QWidget *w : m_window->findChildren<QWidget *>()) {
            // The bar and its own close button are left out, or the notice would try to avoid
            // itself. isVisibleTo() also gives the right answer while the window itself is not
            // shown yet.
            if (w == m_bar || m_bar->isAncestorOf(w) || !w->isVisibleTo(m_window))
                continue;
            if (!w->property(kKeepClear).toBool() && !qobject_cast<QAbstractButton *>(w))
                continue;
            clear << QRect(w->mapTo(m_window.data(), QPoint(0, 0)), w->size());
        }
        int y = m_window->height() - 16;
        // Each move can bring the bar over another widget, so the check repeats until a pass
        // changes nothing; y only shrinks, so it ends. In a window 800 px high with a 40 px bar, y
        // starts at 784. A tab bar with its top at 740 lifts it to 732, a button at 700 then lifts
        // it to 692, and the next pass finds nothing.
        for (bool moved = true; moved && y > m_bar->height();) {
            moved = false;
            const QRect across((m_window->width() - m_bar->width()) / 2, y - m_bar->height(), m_bar->width(),
                               m_bar->height());
            for (const QRect &r : std::as_const(clear)) {
                // `across` stays the same during a pass, so several widgets may hit it. The second
                // condition keeps the highest edge among them, whatever their order.
                if (r.intersects(across) && r.top() - 8 < y) {
                    y = r.top() - 8;
                    moved = true;
                }
            }
        }
        // Keeps the top of the bar at least 8 px inside the window when there is no free place: a
        // 40 px bar gets a lower edge of 48 or more.
        return std::max(y, m_bar->height() + 8);
    }

    QPointer<QWidget> m_bar;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_layer;
};

} // namespace

// The window is chosen at the call, but the bar is built on a later turn of the event loop. Its
// layer therefore depends on the dialogs open then, not on those open at the call. Without a
// window the notice is dropped.
void showSnackBar(const QString &text, MyIcons::Kind icon)
{
    QPointer<QWidget> window = hostWindow();
    if (!window)
        return;
    QTimer::singleShot(0, window, [window, text, icon] {
        if (!window)
            return;
        // Hidden at once because deleteLater() leaves it on screen until control returns to the
        // event loop. Being hidden also stops SnackHome from showing it again if its layer closes
        // in between.
        if (g_snack) {
            g_snack->hide();
            g_snack->deleteLater();
        }
        auto *bar = new QWidget(window);
        bar->setObjectName(QStringLiteral("snackBar"));
        bar->setAttribute(Qt::WA_StyledBackground);
        bar->setLayoutDirection(Qt::RightToLeft);
        // The id selector keeps the fill and the round corners on the bar itself, so the label and
        // the button inside do not take them on.
        bar->setStyleSheet(
            QStringLiteral("#snackBar{background:%1;border-radius:6px;}").arg(MyColors::color_primary().name()));
        auto *row = Boxes::row(bar, {14, 8, 8, 8});
        auto *ic = new QLabel;
        ic->setObjectName(QStringLiteral("snackIcon"));
        ic->setProperty("iconKind", int(icon));
        ic->setPixmap(MyIcons::icon(icon, MyColors::text_always_white(), 20).pixmap(20, 20));
        row->addWidget(ic);
        row->addSpacing(8);
        MyText::Options o;
        o.bold = true;
        o.color = MyColors::text_always_white();
        auto *label = new MyText(text, o);
        label->setObjectName(QStringLiteral("snackText"));
        label->setWordWrap(true);
        row->addWidget(label, 1);
        auto *close = new QToolButton;
        close->setAutoRaise(true);
        close->setFocusPolicy(Qt::NoFocus);
        close->setIcon(MyIcons::icon(MyIcons::Kind::Close, MyColors::text_always_white(), 16));
        QObject::connect(close, &QToolButton::clicked, bar, [bar] { bar->deleteLater(); });
        row->addWidget(close);
        // Leaves 16 px of the window free, within 120 to 500 px: a 400 px window gives 384, a 1000
        // px one 500, and a 100 px one 120.
        const int w = std::min(500, window->width() - 16);
        bar->setFixedWidth(std::max(120, w));
        // Comes after the width is fixed, so that the height fits the text as wrapped at that
        // width. The placement below relies on this height.
        bar->adjustSize();
        // A click on the notice stays with it (a dialog would take it for a click outside).
        bar->setAttribute(Qt::WA_NoMousePropagation);
        new SnackHome(bar, window);
        g_snack = bar;
        // The bar is the timer's context, so closing the notice earlier also cancels this call.
        QTimer::singleShot(4000, bar, [bar] { bar->deleteLater(); });
    });
}

// Hands the page to the navigator. If there is none, the page is deleted and onResume does not
// run.
void openActivity(QWidget *page, std::function<void()> onResume)
{
    if (!page)
        return;
    PageNavigator *nav = navigator();
    if (!nav) {
        page->deleteLater();
        return;
    }
    // Tied to the destruction of the page and not to a request to close it. It runs however the
    // page came to be deleted, so whatever onResume captures has to be valid at that moment.
    if (onResume) {
        auto once = std::make_shared<std::function<void()>>(std::move(onResume));
        QObject::connect(page, &QObject::destroyed, [once] {
            if (*once) {
                // Moved out and cleared before the call, so the callback cannot be started a
                // second time from inside itself.
                auto f = std::move(*once);
                *once = nullptr;
                f();
            }
        });
    }
    nav->push(page);
}

void closePage(QWidget *page)
{
    if (PageNavigator *nav = navigator())
        nav->close(page);
}

// Without a navigator nobody would take the new page over, so it is deleted here.
void replaceStack(QWidget *page)
{
    if (PageNavigator *nav = navigator())
        nav->replaceAll(page);
    else if (page)
        page->deleteLater();
}

void setMainPageFactory(std::function<QWidget *()> make) { g_makeMain = std::move(make); }
void setMustLoginPageFactory(std::function<QWidget *()> make) { g_makeMustLogin = std::move(make); }

// Does nothing until a factory has been set. The factory builds a new page for each call, before
// replaceStack() looks for a navigator.
void closeAllOpenMainPage()
{
    if (g_makeMain)
        replaceStack(g_makeMain());
}

void closeAllOpenMustLogin()
{
    if (g_makeMustLogin)
        replaceStack(g_makeMustLogin());
}

void closeNoPermission()
{
    // pop() is not told which page to leave, so the page without permission has to be the top one
    // when this is called. The message follows the pop and also appears when there is no
    // navigator.
    if (PageNavigator *nav = navigator())
        nav->pop();
    MyPopup::noPermision();
}

void lightPage(QWidget *page)
{
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, MyColors::bg_light());
    pal.setColor(QPalette::WindowText, MyColors::text_black());
    page->setPalette(pal);
    // Without this a child widget does not paint its own Window colour, and what lies behind it
    // would show through.
    page->setAutoFillBackground(true);
}

QLabel *boldLabel(const QString &text, int pointSize, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSize(pointSize);
    l->setFont(f);
    return l;
}

// The equal stretches above and below keep the content in the middle. Adding extraWidget to the
// layout makes it a child of the returned view, which then owns it.
QWidget *emptyUi(const QString &title, QWidget *extraWidget)
{
    auto [w, col] = Boxes::namedColumn(QStringLiteral("emptyUi"), {10, 10, 10, 10});
    col->addStretch();
    col->addWidget(picture(QStringLiteral("not_found"), 180));
    MyText::Options o;
    o.align = Qt::AlignHCenter;
    col->addWidget(new MyText(title, o));
    if (extraWidget) {
        col->addSpacing(20);
        col->addWidget(extraWidget, 0, Qt::AlignHCenter);
    }
    col->addStretch();
    return w;
}

QWidget *noPermissionUi()
{
    QVBoxLayout *body = nullptr;
    QWidget *page = titledPage({}, MyColors::bg_light(), &body);
    page->setFocusPolicy(Qt::StrongFocus);
    body->addStretch();
    body->addWidget(picture(QStringLiteral("no_permission"), 180));
    MyText::Options o;
    o.align = Qt::AlignHCenter;
    body->addWidget(new MyText(QStringLiteral("دسترسی محدود"), o));
    body->addStretch();
    // A shortcut is matched before the key press is delivered, so this one acts ahead of the
    // filter from titledPage(). Its default context is the window, so the focus need not be on the
    // page.
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), page);
    QObject::connect(esc, &QShortcut::activated, page, [page] { closePage(page); });
    // The page is not in a window yet while it is being built. The queued call runs after the
    // caller has had the chance to place it.
    QTimer::singleShot(0, page, [page] { page->setFocus(); });
    return page;
}

QWidget *loading_screen(const QString &text)
{
    QVBoxLayout *body = nullptr;
    QWidget *page = titledPage({}, MyColors::bg_gray(), &body);
    body->addStretch();
    auto *bar = new QProgressBar;
    // An equal minimum and maximum of 0 makes Qt show a moving busy bar with no percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(120, 4);
    bar->setStyleSheet(QStringLiteral("QProgressBar{border:none;background:transparent;}"
                                      "QProgressBar::chunk{background:%1;}")
                           .arg(MyColors::color_attention().name()));
    body->addWidget(bar, 0, Qt::AlignHCenter);
    body->addSpacing(20);
    MyText::Options o;
    o.align = Qt::AlignHCenter;
    body->addWidget(new MyText(text, o));
    body->addStretch();
    return page;
}

namespace {
const char *const kBusySince = "retryBusySince";
const QString kRetryText = QStringLiteral("تلاش دوباره");
const QString kRetrying = QStringLiteral("درحال تلاش دوباره…");
// The shortest time in milliseconds that the button stays in its busy state after a click.
constexpr qint64 kShortestBusyMs = 700;
} // namespace

// The object names retryText and retryButton are how tryAgainFailed() finds the parts again, so
// they must change together with it. When a retry succeeds, nothing here removes the view; that is
// left to the caller.
QWidget *tryAgain(const QString &text, std::function<void()> retry, std::optional<MyIcons::Kind> icon,
                  const QString &page_title, std::function<void()> onClose)
{
    QVBoxLayout *body = nullptr;
    QWidget *page = titledPage(page_title, MyColors::bg_light(), &body, std::move(onClose));
    page->setObjectName(QStringLiteral("tryAgain"));
    body->addStretch();
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("retryCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    // The card stands a shade lighter than the page in either theme.
    const QColor cardColour = MyColors::isColorDark(MyColors::bg_light()) ? MyColors::bg_gray() : MyColors::bg_white();
    card->setStyleSheet(QStringLiteral("#retryCard{background:%1;border-radius:16px;}").arg(cardColour.name()));
    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 40));
    card->setGraphicsEffect(shadow);
    auto *col = Boxes::column(card, {20, 24, 20, 24}, 14);
    auto *ic = new QLabel;
    ic->setFixedSize(76, 76);
    ic->setAlignment(Qt::AlignCenter);
    // A radius of half the 76 px side gives a circle. Qt reads the first two of eight colour
    // digits as alpha, so 1A, 26 of 255, is about a tenth opaque.
    ic->setStyleSheet(QStringLiteral("background:#1Ae53935;border-radius:38px;"));
    ic->setPixmap(MyIcons::icon(icon.value_or(MyIcons::Kind::WifiOff), MyColors::red(), 44).pixmap(44, 44));
    col->addWidget(ic, 0, Qt::AlignHCenter);
    MyText::Options o;
    o.size = 13;
    o.height = 1.6;
    o.align = Qt::AlignHCenter;
    o.color = MyColors::text_gray();
    auto *msg = new MyText(
        text.isEmpty() ? QStringLiteral("لطفاً اتصال اینترنت خود را بررسی کرده و دوباره تلاش کنید") : text, o);
    msg->setObjectName(QStringLiteral("retryText"));
    col->addWidget(msg);
    auto *btn = new MyBtn({}, kRetryText, {.icon = MyIcons::Kind::Refresh, .type = 3});
    btn->setObjectName(QStringLiteral("retryButton"));
    // Disabled before the retry starts, so a second click cannot start another one alongside it.
    // tryAgainFailed() enables it again.
    QObject::connect(btn, &QPushButton::clicked, page, [btn, page, retry = std::move(retry)] {
        btn->setEnabled(false);
        btn->setText(kRetrying);
        // Must be stored before retry() runs: a retry that fails immediately may call
        // tryAgainFailed() from inside it, and that reads this time.
        page->setProperty(kBusySince, QDateTime::currentMSecsSinceEpoch());
        if (retry)
            retry();
    });
    col->addWidget(btn, 0, Qt::AlignHCenter);
    auto *row = Boxes::row(nullptr, {24, 0, 24, 0});
    row->addWidget(card);
    body->addLayout(row);
    body->addStretch();
    return page;
}

void tryAgainFailed(QWidget *retryView, const QString &text)
{
    if (!retryView)
        return;
    // The message changes at once, even if the button has to stay busy a little longer. An empty
    // text is shown as empty here, without the default that tryAgain() puts in.
    if (auto *msg = retryView->findChild<MyText *>(QStringLiteral("retryText")))
        msg->setText(text);
    auto *btn = retryView->findChild<MyBtn *>(QStringLiteral("retryButton"));
    if (!btn)
        return;
    const qint64 since = retryView->property(kBusySince).toLongLong();
    // The rest of the shortest busy time. A failure 200 ms after the click leaves 500 ms to wait;
    // after 900 ms the result is -200, which is raised to 0 below. If the button was not clicked,
    // the property reads as 0 and there is no wait.
    const qint64 left = since > 0 ? kShortestBusyMs - (QDateTime::currentMSecsSinceEpoch() - since) : 0;
    QPointer<MyBtn> guard(btn);
    QTimer::singleShot(std::max<qint64>(0, left), btn, [guard] {
        if (!guard)
            return;
        guard->setText(kRetryText);
        guard->setEnabled(true);
    });
}

void setUrlOpener(std::function<bool(const QUrl &)> opener) { g_opener = std::move(opener); }

// The address is checked at once, but launching it and reporting an error wait for the event loop,
// so onError does not run before this function has returned.
void openUrl(const QString &address, std::function<void(const QString &)> onError)
{
    const std::optional<QUrl> url = launchableUrl(address);
    QTimer::singleShot(0, qApp, [url, address, onError = std::move(onError)] {
        // `url` is tested first because a refused address has no value to read. Refusal and a
        // failed launch then share the same report; without onError both pass silently.
        const bool ok = url && (g_opener ? g_opener(*url) : QDesktopServices::openUrl(*url));
        if (!ok && onError)
            onError(QStringLiteral("Could not launch ") + address);
    });
}

void copyToClipboard(const QString &text)
{
    QString t = text;
    // Only these three tags are removed, and other text in angle brackets is copied as it stands.
    // The closing form has two slashes: "<bold>12<//bold>" becomes "12".
    for (const char *tag : {"bold", "small", "red"}) {
        const QString name = QString::fromLatin1(tag);
        t.remove(QLatin1Char('<') + name + QLatin1Char('>'));
        t.remove(QStringLiteral("<//") + name + QLatin1Char('>'));
    }
    QGuiApplication::clipboard()->setText(t);
    showSnackBar(QStringLiteral("متن مورد نظر کپی شد."), MyIcons::Kind::Copy);
}

// The width of the top-level window that holds `context`, not of `context` itself. A null context
// means the host window, and 0 means that there is none.
int getScreenWidth(QWidget *context)
{
    QWidget *w = context ? context->window() : hostWindow();
    return w ? w->width() : 0;
}

int getScreenHeight(QWidget *context)
{
    QWidget *w = context ? context->window() : hostWindow();
    return w ? w->height() : 0;
}

} // namespace Common

namespace MyPadding {
QWidget *padding_all(QWidget *child, int amount)
{
    auto *w = new QWidget;
    auto *l = Boxes::column(w, {amount, amount, amount, amount});
    l->addWidget(child);
    return w;
}

// With the default factors 1, 100 and 1 in a row 1020 px wide, the child gets about 1000 px and
// each side 10. If its maximum width is 400, the sides share the rest, about 310 each.
QWidget *centred(QWidget *child, int sides, int middle)
{
    auto *w = new QWidget;
    auto *h = Boxes::row(w, {0, 0, 0, 0});
    h->addStretch(sides);
    h->addWidget(child, middle);
    h->addStretch(sides);
    return w;
}
} // namespace MyPadding
