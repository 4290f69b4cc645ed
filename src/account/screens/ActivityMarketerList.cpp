/*
 * Lists the shop's employees and opens the editor, the report or the changes log for one of them.
 * The constructor starts readData(), which first checks that the server can be reached, then
 * requests the list and hands the parsed entries to build(). A failure at either stage leads to a
 * retry view that runs readData() again. arrayAll holds the entries that build() draws, and
 * m_loaded is true just between a successful load and the start of the next one.
 */
#include "account/screens/ActivityMarketerList.h"

#include "core/ConnectionErrors.h"
#include "core/Connectivity.h"
#include "core/MyColors.h"
#include "core/ScreenHooks.h"
#include "account/screens/StaffScreens.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyBtn.h"
#include "ui/MyImageView.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"
#include "ui/PullToRefresh.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("لیست کارمندان");

// A row that answers a tap and a secondary click.
class EntryRow : public QWidget
{
public:
    // Both callbacks are called without a test, so neither may be empty: calling an empty
    // std::function throws.
    EntryRow(std::function<void()> tap, std::function<void()> more) : m_tap(std::move(tap)), m_more(std::move(more))
    {
        setObjectName(QStringLiteral("marketerRow"));
        setCursor(Qt::PointingHandCursor);
        // A widget subclass does not paint a style sheet background by itself; without this
        // attribute the row's card colour would be missing.
        setAttribute(Qt::WA_StyledBackground);
    }

protected:
    // The tap counts on release, and only inside the row. Pressing on a row and letting go at,
    // say, x = -3 cancels it. Other buttons are ignored here; the secondary click arrives as a
    // context menu event.
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            m_tap();
    }
    void contextMenuEvent(QContextMenuEvent *) override { m_more(); }

private:
    std::function<void()> m_tap;
    std::function<void()> m_more;
};

} // namespace

// Loading starts at once, so the page opens in its waiting view and isLoaded() is false until the
// reply has been parsed.
ActivityMarketerList::ActivityMarketerList(QWidget *parent) : ServerPage(parent)
{
    setObjectName(QStringLiteral("ActivityMarketerList"));
    StaffScreens::refreshStaleTotals();
    readData();
}

// Runs in two steps, reaching the server and then requesting the list. Both answers come through
// callbacks, so each checks that the page still exists before touching it.
void ActivityMarketerList::readData()
{
    // Stays false until a list has arrived, which also makes a pull to refresh during the load do
    // nothing.
    m_loaded = false;
    showLoading();
    QPointer<ActivityMarketerList> self(this);
    Common::reachServer(this, [self](Common::ServerReach reach) {
        if (!self)
            return;
        if (reach != Common::ServerReach::Answered) {
            // The crossed-out network picture is kept for a missing network; a server that does
            // not answer gets the neutral one.
            const MyIcons::Kind icon =
                reach == Common::ServerReach::NoNetwork ? MyIcons::Kind::WifiOff : MyIcons::Kind::Info;
            self->showRetry(Common::serverReachText(reach), icon, kTitle, [self] {
                if (self)
                    self->readData();
            });
            return;
        }
        // Emptied before the request: no row is drawn from the old list while it runs.
        self->arrayAll.clear();
        Marketers::readMyMarketer(self, [self](const HttpReply &reply) {
            if (!self)
                return;
            // No value means that the request failed or that the body could not be parsed. A
            // parsed list without entries does have a value, so it counts as success and build()
            // shows the empty view.
            const auto list = reply.isOk() ? Marketers::parseList(reply.body) : std::nullopt;
            if (!list) {
                // Every failure ends in the retry view, never in a waiting view for good.
                QString text = QStringLiteral("خطا. لطفا دقایقی بعد دوباره تلاش کنید.");
                MyIcons::Kind icon = MyIcons::Kind::Info;
                // Timeout is tested first, so it keeps its own text whatever failedWithoutReply()
                // says of it. A reply with status 200 but an unusable body matches none of the
                // branches and keeps the general text.
                if (reply.failure == HttpReply::Failure::Timeout) {
                    text = QStringLiteral("پاسخی دریافت نشد. دوباره تلاش کنید.");
                } else if (reply.failedWithoutReply()) {
                    text = QStringLiteral("اتصال به اینترنت یافت نشد.");
                    icon = MyIcons::Kind::WifiOff;
                } else if (reply.statusCode != 200) {
                    Common::handel_connection_error(reply);
                }
                self->showRetry(text, icon, kTitle, [self] {
                    if (self)
                        self->readData();
                });
                return;
            }
            // The entries must be in place before build(), which reads them from the member.
            self->arrayAll = *list;
            self->m_loaded = true;
            self->build();
        });
    });
}

// Makes a whole new page from arrayAll after each successful load, rather than changing the rows
// of the old one.
void ActivityMarketerList::build()
{
    auto *page = new QWidget;
    QVBoxLayout *col = PageLook::column(page, QStringLiteral("marketerListPage"));
    col->setSpacing(0);
    MyAppBar::Options bar;
    bar.type = 1;
    bar.desc = kTitle;
    QPointer<ActivityMarketerList> self(this);
    bar.onClose = PageLook::closer(this);
    col->addWidget(new MyAppBar(bar));

    auto *heading = new QWidget;
    auto *h = new QHBoxLayout(heading);
    h->setContentsMargins(16, 12, 16, 4);
    auto *icon = new QLabel;
    icon->setPixmap(MyIcons::icon(MyIcons::Kind::People, MyColors::text_gray(), 20).pixmap(20, 20));
    h->addWidget(icon);
    MyText::Options ho;
    ho.color = MyColors::text_gray();
    ho.align = Qt::AlignLeading | Qt::AlignVCenter;
    h->addWidget(new MyText(kTitle, ho), 1);
    col->addWidget(heading);

    QWidget *body = nullptr;
    if (arrayAll.isEmpty()) {
        body = Common::emptyUi();
    } else {
        auto *scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("marketerList"));
        QVBoxLayout *list = nullptr;
        QWidget *inner = scrolledContent(scroll, QStringLiteral("marketerListInner"), QMargins(12, 4, 12, 0), 8, &list);
        for (const auto &e : arrayAll)
            list->addWidget(row(e));
        // Room under the last row, so the add button covers none.
        list->addSpacing(120);
        // Takes up the spare height, so a few rows stay at the top instead of spreading over the
        // page.
        list->addStretch(1);
        scroll->setWidget(inner);
        body = scroll;
    }
    col->addWidget(body, 1);
    // Watches whichever body was chosen, so an empty list can be refreshed by pulling too.
    PullToRefresh::watch(body, [self] {
        // One reload at a time: the wheel keeps turning while the first one waits.
        if (self && self->m_loaded)
            self->readData();
    });

    // Placed on the page itself and not added to the column, so it floats over the list instead of
    // taking a strip of its own.
    auto *add = ServerPage::floatingButton(page, MyIcons::Kind::AddPerson, QStringLiteral("کارمند جدید"),
                                           QStringLiteral("کارمند جدید"));
    add->setObjectName(QStringLiteral("newMarketerButton"));
    // Id 0 opens the editor for a new employee, and the list is read again afterwards so that the
    // new row appears.
    connect(add, &QPushButton::clicked, this, [this] { openEditor(0, true); });
    showContent(page);
}

// Builds one row: a tap opens the editor, while a secondary click or the small button opens the
// sheet of actions. The callbacks hold copies of the entry or its id, because a reload empties
// arrayAll.
QWidget *ActivityMarketerList::row(const Marketers::ListEntry &entry)
{
    QPointer<ActivityMarketerList> self(this);
    auto *r = new EntryRow(
        [self, id = entry.id] {
            if (self)
                self->openEditor(id, true);
        },
        [self, entry] {
            if (self)
                self->openBottomSheet(entry);
        });
    // In a dark theme the card takes the grey background colour, in a light one white.
    const QColor card = MyColors::isColorDark(MyColors::bg_light()) ? MyColors::bg_gray() : MyColors::bg_white();
    r->setStyleSheet(QStringLiteral("#marketerRow{background:%1;border-radius:12px;}").arg(card.name()));
    auto *h = new QHBoxLayout(r);
    h->setContentsMargins(12, 8, 8, 8);
    MyImageView::Options io;
    io.size = 44;
    io.icon = MyIcons::Kind::Person;
    io.edit_mode = false;
    io.accept_drop = false;
    io.circle_mode = true;
    // No picture name: an employee has no record picture to fetch; the person glyph on top.
    auto *picture = new MyImageView(QString(), io);
    // Lets clicks through to the row. The attribute covers child widgets as well, so the glyph on
    // top needs no setting of its own.
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *glyph = new QLabel(picture);
    glyph->setPixmap(MyIcons::icon(MyIcons::Kind::Person, MyColors::text_always_white(), 22).pixmap(22, 22));
    // Centres the glyph in the picture: (44 - 22) / 2 = 11 on both sides. A change to either size
    // has to change this offset too.
    glyph->setGeometry(11, 11, 22, 22);
    h->addWidget(picture);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    MyText::Options no;
    no.bold = true;
    no.align = Qt::AlignLeading | Qt::AlignVCenter;
    auto *name = new MyText(entry.name, no);
    name->setObjectName(QStringLiteral("marketerName"));
    lines->addWidget(name);
    MyText::Options so;
    so.size = 14;
    so.color = MyColors::text_gray();
    so.align = Qt::AlignLeading | Qt::AlignVCenter;
    auto *user = new MyText(QStringLiteral("نام کاربری: ") + entry.userName, so);
    user->setObjectName(QStringLiteral("marketerUserName"));
    lines->addWidget(user);
    auto *seen = new MyText(QStringLiteral("آخرین بازدید: ") + entry.lastSeen, so);
    seen->setObjectName(QStringLiteral("marketerLastSeen"));
    lines->addWidget(seen);
    // The texts also let clicks through, so the row is hit wherever it is tapped. The small button
    // is left out because it has to receive its own clicks.
    for (QLabel *l : {static_cast<QLabel *>(name), static_cast<QLabel *>(user), static_cast<QLabel *>(seen)})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    h->addLayout(lines, 1);
    auto *more = new MyIconButtonSmall([self, entry] {
        if (self)
            self->openBottomSheet(entry);
    });
    more->setObjectName(QStringLiteral("marketerMore"));
    h->addWidget(more);
    return r;
}

// Opens the editor by its screen name and passes the id as an argument. The reload waits in the
// callback given to open() and is skipped if this page is gone by then or reloadAfter is false.
void ActivityMarketerList::openEditor(qint64 id, bool reloadAfter)
{
    QPointer<ActivityMarketerList> self(this);
    ScreenHooks::open(QStringLiteral("ActivityAddOrEditMarketer"), {{QStringLiteral("marketer_id"), id}},
                      [self, reloadAfter] {
                          if (self && reloadAfter)
                              self->readData();
                      });
}

// Offers the actions for one employee. The entry's values are copied into the callbacks, so the
// sheet does not depend on the list staying as it is.
void ActivityMarketerList::openBottomSheet(const Marketers::ListEntry &entry)
{
    QPointer<ActivityMarketerList> self(this);
    // The report and the changes log filter by the user who entered the records.
    const ScreenHooks::Args byUser{{QStringLiteral("insert_by_user"), entry.userName}};
    // Each action closes the sheet before it opens a screen, so the sheet is not left over the new
    // one. The report and the log need nothing from this page and therefore hold no pointer to it.
    MyBottomSheet(this, {{.title = QStringLiteral("ویرایش"),
                          .icon = MyIcons::Kind::Edit,
                          .onClick =
                              [self, id = entry.id] {
                                  MyBottomSheet::closeShown();
                                  if (self)
                                      self->openEditor(id, false);
                              }},
                         {.title = QStringLiteral("معاملات کارمند"),
                          .icon = MyIcons::Kind::BarChart,
                          .onClick =
                              [byUser] {
                                  MyBottomSheet::closeShown();
                                  ScreenHooks::open(QStringLiteral("ActivityReport"), byUser);
                              }},
                         {.title = QStringLiteral("نمایش فعالیت کارمند"),
                          .icon = MyIcons::Kind::Clock,
                          .onClick =
                              [byUser] {
                                  MyBottomSheet::closeShown();
                                  ScreenHooks::open(QStringLiteral("ActivityLastChanges"), byUser);
                              }}})
        .show();
}
