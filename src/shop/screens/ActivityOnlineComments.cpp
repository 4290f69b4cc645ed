/*
 * Shows the shop's customer comments as cards and lets the user approve, reject or delete them on
 * the server. build() picks the first view, read() fetches the list, and each change to m_list is
 * followed by redraw(), which builds the cards anew. m_list and m_entries run in step, so one
 * index finds a comment and its card, while requests go by the comment's id. Buttons and menu both
 * lead to changeStatus(), which alters the list only after the server's Ok. A reply may outlast
 * the screen, so the callbacks hold it in a QPointer and test that before using it.
 */
#include "shop/screens/ActivityOnlineComments.h"

#include "account/Access.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/SectionLayout.h"
#include "shop/screens/OnlineShopViews.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/PageLook.h"
#include "ui/PlainLabel.h"
#include "ui/StackedViews.h"
#include "ui/PullToRefresh.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// A speech bubble struck through: the reject button's mark.
QIcon shopCommentsOffIcon(const QColor &color)
{
    // With 48 pixels and a scale of 2, the coordinates below lie on a 24 by 24 grid: the stroke
    // from 2.5 to 21.5 covers pixels 5 to 43.
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(2, 2);
    QPen pen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(3, 4, 18, 13), 2.5, 2.5);
    QPainterPath tail;
    // The bubble's lower edge is at 4 + 13 = 17, where the tail starts and ends, so the two
    // outlines join.
    tail.moveTo(6, 17);
    tail.lineTo(6, 21);
    tail.lineTo(10, 17);
    p.drawPath(bubble);
    p.drawPath(tail);
    p.drawLine(QPointF(2.5, 2.5), QPointF(21.5, 21.5));
    return QIcon(pm);
}

QLabel *shopCommentLabel(const QString &text, const QColor &color, int size, bool bold, bool wrap)
{
    // Customers' texts: shown as written, never as markup or links.
    QLabel *l = plainLabel(text, color, size, bold);
    l->setWordWrap(wrap);
    // Right-aligned like the page, whatever the text's own direction.
    l->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    // A label with selectable text would answer a right-click with a menu of its own; this way the
    // click reaches the card and opens the entry's menu.
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    return l;
}

// The entries' card: rounded on the theme's white; its right-click opens the entry's menu.
class ShopCommentCard : public QFrame
{
public:
    std::function<void()> onMenu;

protected:
    void paintEvent(QPaintEvent *) override { PageLook::paintRoundedCard(this, MyColors::bg_white()); }
    void contextMenuEvent(QContextMenuEvent *e) override
    {
        if (onMenu)
            onMenu();
        // Accepted even without a handler, so the click does not travel on to the widgets behind
        // the card.
        e->accept();
    }
};

QColor shopToneColor(OnlineComments::Tone tone)
{
    switch (tone) {
    case OnlineComments::Tone::Green:
        return MyColors::legibleOn(MyColors::green(), MyColors::bg_white());
    case OnlineComments::Tone::Red:
        return MyColors::legibleOn(MyColors::red(), MyColors::bg_white());
    default:
        return MyColors::text_gray();
    }
}

// In practice the default stands for kDelete: both callers walk kShopCommentStatuses, which holds
// no fourth code.
QIcon shopActionIcon(int status, const QColor &color)
{
    switch (status) {
    case OnlineComments::kApprove:
        return MyIcons::icon(MyIcons::Kind::Check, color, 20);
    case OnlineComments::kReject:
        return shopCommentsOffIcon(color);
    default:
        return MyIcons::icon(MyIcons::Kind::Delete, color, 20);
    }
}

// Borrows the tones of the status label, so both places get the same green and red, adjusted for
// the white card. Delete keeps the plain text colour.
QColor shopActionColor(int status)
{
    if (status == OnlineComments::kApprove)
        return shopToneColor(OnlineComments::Tone::Green);
    if (status == OnlineComments::kReject)
        return shopToneColor(OnlineComments::Tone::Red);
    return MyColors::text_black();
}

// One list for the buttons and the menu, so both offer the same actions in the same order.
constexpr int kShopCommentStatuses[] = {OnlineComments::kApprove, OnlineComments::kReject, OnlineComments::kDelete};

} // namespace

ActivityOnlineComments::ActivityOnlineComments(QWidget *parent) : QWidget(parent) { build(std::nullopt); }

// Starts from a ready list: once the right to the shop is confirmed, build() draws it and sends no
// first request. Refreshing later still goes to the server.
ActivityOnlineComments::ActivityOnlineComments(const QList<Struct> &shown, QWidget *parent) : QWidget(parent)
{
    build(shown);
}

void ActivityOnlineComments::build(const std::optional<QList<Struct>> &shown)
{
    m_stack = StackedViews::stack(this, QStringLiteral("ActivityOnlineComments"));
    m_allowed = Access::isONLINE_SHOP();
    if (!m_allowed) {
        // Nothing is asked of the server for a user who may not see the shop.
        m_noPermission = StackedViews::refused();
        showView(m_noPermission);
        // Leaving here also skips the F5 and pull-to-refresh set-up below, so no later gesture can
        // start a read either.
        return;
    }
    m_loading = StackedViews::loading(this, QString());

    QVBoxLayout *col = nullptr;
    m_page = StackedViews::listView(&col);
    QPointer<ActivityOnlineComments> self(this);
    m_bar = new MyAppBar(PageLook::titledBar(this, QStringLiteral("لیست نظرات")));
    col->addWidget(m_bar);
    auto *scroll = new QScrollArea;
    m_rows = StackedViews::centredColumn(scroll, QStringLiteral("commentsArea"), 8, 8, 8);
    // Stays behind the cards, which redraw() inserts by index in front of it; a short list so
    // keeps to the top instead of spreading over the height.
    m_rows->addStretch(1);
    col->addWidget(scroll, 1);
    PullToRefresh::watch(scroll, [self] {
        // Counts only once a list is there, so pulling cannot start a second read beside the
        // first.
        if (self && self->m_loaded)
            self->read();
    });
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), m_page);
    // F5 works wherever in the window the focus is, not just inside the page.
    f5->setContext(Qt::WindowShortcut);
    connect(f5, &QShortcut::activated, this, [this] { read(); });

    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_page);
    showView(m_loading);
    // A given list takes the place of the first reply and goes through the same steps as in
    // read(). Setting m_loaded matters: without it pulling would do nothing, and a lost connection
    // would replace the list with the retry view.
    if (shown) {
        m_list = *shown;
        m_loaded = true;
        redraw();
        showView(m_page);
    } else {
        read();
    }
}

void ActivityOnlineComments::showView(QWidget *view) { StackedViews::show(m_stack, view); }

QString ActivityOnlineComments::shownView() const { return StackedViews::shown(m_stack); }

// Runs for the first load, F5, pulling and the retry view. It leaves the current view up until the
// reply decides on the next, so a refresh does not hide the list behind the progress view.
void ActivityOnlineComments::read()
{
    QPointer<ActivityOnlineComments> self(this);
    OnlineShop::getAllComments(this, [self](const OnlineShop::Result<QList<ShopComment>> &r) {
        if (!self)
            return;
        using OnlineShop::Kind;
        switch (r.kind) {
        case Kind::Value:
            self->m_list = OnlineComments::fromReply(r.value);
            self->m_loaded = true;
            self->redraw();
            self->showView(self->m_page);
            break;
        case Kind::Error:
            // The list stays as it was; before the first read, the progress view.
            OnlineShopViews::errorSnack();
            break;
        case Kind::NoReply:
            // Three cases: over a loaded list a short note is enough; a retry view on screen is
            // told that this try failed too; otherwise a retry view is made and shown. The test on
            // currentWidget() means that one no longer on screen is replaced, not updated.
            if (self->m_loaded) {
                Common::showSnackBar(OnlineShopViews::noConnectionText(), MyIcons::Kind::WifiOff);
            } else if (self->m_retry && self->m_stack->currentWidget() == self->m_retry) {
                Common::tryAgainFailed(self->m_retry, OnlineShopViews::noConnectionText());
            } else {
                self->m_retry = OnlineShopViews::noConnectionView([self] {
                    if (self)
                        self->read();
                });
                self->m_retry->setObjectName(QStringLiteral("retry"));
                self->showView(self->m_retry);
            }
            break;
        default:
            // A failed status, the time-out, or a reply that is no list.
            OnlineShopViews::closeWithError(self);
            break;
        }
    });
}

// Asks the server first and changes the row only on Ok, so a refused or lost request leaves the
// list as it was.
void ActivityOnlineComments::changeStatus(qint64 id, int status)
{
    QPointer<ActivityOnlineComments> self(this);
    // On false the method ends before the wait box is opened, since it is the reply callback that
    // closes the box.
    if (!OnlineShop::updateCommentStatus(id, status, this, [self, id, status](const OnlineShop::Result<bool> &r) {
            // Comes ahead of the test on `self`: the wait box has to go even when this screen was
            // closed in the meantime.
            Common::dismissWait();
            if (!self)
                return;
            using OnlineShop::Kind;
            switch (r.kind) {
            case Kind::Ok:
                // Looked up by id, because a refresh during the request may have moved the comment
                // to another index.
                OnlineComments::setStatus(self->m_list, id, status);
                self->redraw();
                break;
            case Kind::Error:
                OnlineShopViews::errorSnack();
                break;
            case Kind::Failed:
                OnlineShopViews::closeWithError(self);
                break;
            case Kind::NoReply:
                Common::showSnackBar(OnlineShopViews::noConnectionText(), MyIcons::Kind::WifiOff);
                break;
            default:
                // m_list is untouched here, so this draws the same comments again.
                self->redraw();
                break;
            }
        }))
        return;
    // The user may dismiss it; the reply still takes effect.
    Common::wait(this, QStringLiteral("درحال ارسال اطلاعات..."), true);
}

void ActivityOnlineComments::redraw()
{
    // Without the right to the shop, build() stops before it makes m_rows, and there is nothing to
    // draw into.
    if (!m_rows)
        return;
    // Noted before the cards go, since the focused button goes with its card.
    QWidget *focused = nullptr;
    for (QWidget *e : std::as_const(m_entries))
        if (e->isAncestorOf(focusWidget()))
            focused = e;
    // Gives -1 when no card had the focus, and the end of the method then restores nothing. It is
    // a position, not a comment: if the card at 2 goes away, the focus lands on the one that moved
    // up to 2. It goes to the approve button, whichever button had it before.
    const int focusedAt = int(m_entries.indexOf(focused));
    for (QWidget *e : std::as_const(m_entries)) {
        m_rows->removeWidget(e);
        // Freed from the event loop and not at once, in case the card is still handling an event;
        // hidden below so it does not show until then.
        e->deleteLater();
        e->hide();
    }
    m_entries.clear();
    for (int i = 0; i < m_list.size(); ++i) {
        QWidget *e = entry(i);
        m_rows->insertWidget(i, e);
        m_entries.append(e);
    }
    // Keep the keyboard on the entry it was on.
    if (focusedAt >= 0 && focusedAt < m_entries.size())
        if (QPushButton *b = button(focusedAt, OnlineComments::kApprove))
            b->setFocus();
}

// Makes one card from the comment at `index`. It reads m_list only while building, so a changed
// comment shows only after redraw() has made a new card.
QWidget *ActivityOnlineComments::entry(int index)
{
    const Struct &c = m_list.at(index);
    auto *card = new ShopCommentCard;
    card->setObjectName(QStringLiteral("commentEntry"));
    // Copied out because `c` refers into m_list, which may have been replaced by the time a button
    // is clicked.
    const qint64 id = c.id;
    QPointer<ActivityOnlineComments> self(this);
    // The index may be captured here because redraw() replaces the cards whenever the list
    // changes; openMenu() still checks its range.
    card->onMenu = [self, index] {
        if (self)
            self->openMenu(index);
    };
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(14, 10, 14, 8);
    col->setSpacing(4);
    auto *head = new QHBoxLayout;
    head->setSpacing(6);
    QLabel *name = shopCommentLabel(c.name, MyColors::text_black(), 14, false, false);
    name->setObjectName(QStringLiteral("commentName"));
    QLabel *status = shopCommentLabel(OnlineComments::statusText(c.status),
                                      shopToneColor(OnlineComments::statusTone(c.status)), 13, false, false);
    status->setObjectName(QStringLiteral("commentStatus"));
    head->addWidget(name);
    head->addWidget(status);
    head->addStretch(1);
    col->addLayout(head);
    QLabel *title = shopCommentLabel(c.title, MyColors::text_black(), 14, true, true);
    title->setObjectName(QStringLiteral("commentTitle"));
    col->addWidget(title);
    QLabel *text = shopCommentLabel(c.comment, MyColors::text_black(), 13, false, true);
    text->setObjectName(QStringLiteral("commentText"));
    col->addWidget(text);
    QLabel *date = shopCommentLabel(c.add_date, MyColors::text_gray(), 10, false, false);
    date->setObjectName(QStringLiteral("commentDate"));
    col->addWidget(date);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    for (int s : kShopCommentStatuses) {
        auto *b = new QPushButton(OnlineComments::actionText(s));
        // The status code in the name is what button() searches for, so both must build it alike.
        b->setObjectName(QStringLiteral("commentAction%1").arg(s));
        b->setFlat(true);
        b->setFocusPolicy(Qt::StrongFocus);
        b->setCursor(Qt::PointingHandCursor);
        const QColor color = shopActionColor(s);
        b->setIcon(shopActionIcon(s, color));
        b->setIconSize({20, 20});
        // The icon got its colour when it was drawn; the caption needs the palette to match it.
        QPalette pal = b->palette();
        pal.setColor(QPalette::ButtonText, color);
        b->setPalette(pal);
        connect(b, &QPushButton::clicked, this, [self, id, s] {
            if (self)
                self->changeStatus(id, s);
        });
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    col->addLayout(buttons);
    return card;
}

// Null for an index outside the cards, and also for a status that has no button.
QPushButton *ActivityOnlineComments::button(int entry, int status) const
{
    if (entry < 0 || entry >= m_entries.size())
        return nullptr;
    return m_entries.at(entry)->findChild<QPushButton *>(QStringLiteral("commentAction%1").arg(status));
}

// Opens at the middle of the card, not at the pointer, so it can be called without a mouse event.
// Null means that the index fits no entry and no menu was opened.
QMenu *ActivityOnlineComments::openMenu(int entry)
{
    if (entry < 0 || entry >= m_list.size() || entry >= m_entries.size())
        return nullptr;
    // Taken now, because the list may change while the menu stays open; the choice then still goes
    // to the comment it was opened for.
    const qint64 id = m_list.at(entry).id;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("commentMenu"));
    // popup() returns while the menu is still open, so the menu has to delete itself on closing.
    // The returned pointer is good only until then.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setLayoutDirection(Qt::RightToLeft);
    QPointer<ActivityOnlineComments> self(this);
    for (int s : kShopCommentStatuses) {
        QAction *a = menu->addAction(shopActionIcon(s, shopActionColor(s)), OnlineComments::actionText(s));
        a->setData(s);
        connect(a, &QAction::triggered, this, [self, id, s] {
            if (self)
                self->changeStatus(id, s);
        });
    }
    QWidget *at = m_entries.at(entry);
    menu->popup(at->mapToGlobal(at->rect().center()));
    return menu;
}
