/*
 * Shows one person's record as a page with a header, a table of sums and a table of details. The
 * constructor starts an update, reads the counts and builds at once from the stored record; later
 * results come back through callbacks that rebuild the page. A build throws away the whole frame
 * and makes a new one, so what must last between builds is kept in m_counts and m_profit.
 * Callbacks that touch the screen hold it through a QPointer, since it may be closed before they
 * run.
 */
#include "person/screens/ActivityViewPerson.h"

#include "account/Access.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/ScreenHooks.h"
#include "core/WhenDone.h"
#include "core/Test.h"
#include "person/PersonList.h"
#include "person/screens/PersonGroupTags.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/FlowLayout.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyBtn.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"
#include "ui/MyTableRow.h"
#include "ui/MyText.h"
#include "ui/ScreenClose.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A sum with its long text where it has one (LongAmounts): every digit of it is shown.
QString amount(double x, const QString &longText = {})
{
    return Test::bold(Formater::amount(x, longText)) + QLatin1Char(' ') + G::currency();
}
// Negative sums without their sign, in red.
QString signedAmount(double x, const QString &longText = {})
{
    // Written as a negated "less than" so that zero, and also NaN, take the plain path. For
    // example -1500 goes on to the red branch and 1500 returns here.
    if (!(x < 0))
        return amount(x, longText);
    // The sign is dropped from the number and from its long text alike, so the two forms keep
    // agreeing: -1500 is shown as 1500. The caller's title has to tell the reader that the sum is
    // negative.
    return Test::bold(Test::red(Formater::amount(-x, LongAmounts::unsignedText(longText)))) + QLatin1Char(' ')
           + G::currency();
}

MyText *text(const QString &t, const MyText::Options &o = {})
{
    // Made without a parent; the layout it is added to gives it one, and with that an owner.
    auto *w = new MyText(t, o);
    return w;
}

// A value with its small grey note under it.
QWidget *valueWithNote(const QString &value, const QString &note)
{
    // The returned widget has no parent yet, so the caller must place it in a row. Its column
    // layout stays reachable through layout(), which details() uses to add a line under the value.
    auto *w = new QWidget;
    auto *col = Boxes::column(w, {8, 2, 8, 2}, 0);
    auto *v = text(value);
    v->setObjectName(QStringLiteral("valueText"));
    col->addWidget(v);
    // With an empty note no second label is made, so the row does not keep an empty line.
    if (!note.isEmpty()) {
        MyText::Options o;
        o.size = 11;
        o.color = MyColors::text_gray();
        auto *n = text(note, o);
        n->setObjectName(QStringLiteral("note"));
        col->addWidget(n);
    }
    return w;
}

QString boldWord(const QString &before, const QString &word, const QString &after)
{
    // Each piece is escaped on its own and the bold tags are put in afterwards, so an ampersand or
    // less-than sign in the words shows as text while the tags still work.
    return before.toHtmlEscaped() + QStringLiteral("<b>") + word.toHtmlEscaped() + QStringLiteral("</b>")
           + after.toHtmlEscaped();
}

} // namespace

ActivityViewPerson::ActivityViewPerson(qint64 personId, QWidget *parent) : QWidget(parent), m_id(personId)
{
    setObjectName(QStringLiteral("ActivityViewPerson"));
    setLayoutDirection(Qt::RightToLeft);
    Common::lightPage(this);
    // Has to exist before build(), which adds the frame to this column.
    m_col = Boxes::column(this, {0, 0, 0, 0});

    // No callback is passed, as build() below does not rely on the result: a changed record or a
    // profit that comes in later asks for its own rebuild. loadCounts() must come before build(),
    // because summary() reads m_counts.
    updatePerson({});
    loadCounts();
    build();
}

// Runs its steps as a chain: update the record, fetch the profit, reload the counts, then call
// done. If the screen is destroyed on the way, the chain stops and done is not called.
void ActivityViewPerson::updatePerson(std::function<void()> done)
{
    QPointer<ActivityViewPerson> self(this);
    whenDone<bool>(Person::update_by_thread(m_id), this, [self, done](bool changed) {
        if (!self)
            return;
        // Only schedules the rebuild, so the chain goes on first. Without a profit provider
        // getBenefit() calls back at once, and the counts are reloaded before the 40 ms timer can
        // fire; the rebuild then shows them.
        if (changed)
            self->rebuildLater();
        self->getBenefit([self, done] {
            // Checked again because the profit may arrive long after the check above.
            if (!self)
                return;
            self->loadCounts();
            if (done)
                done();
        });
    });
}

void ActivityViewPerson::getBenefit(std::function<void()> done)
{
    const PersonView::ProfitProvider &provider = PersonView::profitProvider();
    // Without a provider there is nothing to wait for, but done must still run or the caller's
    // chain would end here. m_profit is left as it was.
    if (!provider) {
        if (done)
            done();
        return;
    }
    QPointer<ActivityViewPerson> self(this);
    whenDone<double>(provider(m_id), this, [self, done](double profit) {
        if (!self)
            return;
        // Stays set from build to build, so a later refresh keeps showing the last profit until
        // the new one arrives instead of going back to the progress circle.
        self->m_profit = profit;
        self->rebuildLater();
        if (done)
            done();
    });
}

void ActivityViewPerson::loadCounts()
{
    // The counts are complete when this returns, so a build() right after it can use them. It does
    // not redraw anything itself.
    m_counts = PersonView::loadCounts(m_id);
    Person::plusView(m_id);
}

// Lets the calling callback finish and replaces the frame from the event loop. Each call starts
// its own timer. A screen that is hidden when the timer fires is not rebuilt, but m_profit and
// m_counts keep the new values for the next build().
void ActivityViewPerson::rebuildLater()
{
    QPointer<ActivityViewPerson> self(this);
    QTimer::singleShot(40, this, [self] {
        if (self && self->isVisible())
            self->build();
    });
}

// Unlike updatePerson() alone, this ends with a build of its own, whether or not the record
// changed. The build is left out while the screen is hidden, yet done still runs; it is skipped
// only when the screen is gone.
void ActivityViewPerson::refresh(std::function<void()> done)
{
    QPointer<ActivityViewPerson> self(this);
    updatePerson([self, done] {
        if (!self)
            return;
        self->getBenefit([self, done] {
            if (!self)
                return;
            self->loadCounts();
            if (self->isVisible())
                self->build();
            if (done)
                done();
        });
    });
}

void ActivityViewPerson::removeItem() { closeScreenOf(this); }

void ActivityViewPerson::build()
{
    ++m_builds;
    // Deleted later, not at once, because build() can be reached from a callback of a control
    // inside this very frame. The layout lets go of the old frame when it is destroyed.
    if (m_frame)
        m_frame->deleteLater();
    // Asked anew in each build, so a changed permission shows at the next one. The refusal page is
    // stored in m_frame too, and is replaced in the same way.
    m_denied = Access::isDeny(QStringLiteral("view_person"), m_id);
    if (m_denied) {
        m_frame = Common::noPermissionUi();
        m_col->addWidget(m_frame);
        return;
    }
    Person_i p = Person::getInstance(m_id);
    p.person_id = m_id; // a missing row reads as an empty record of this id

    QPointer<ActivityViewPerson> self(this);
    MyScaffold::ViewOptions o;
    o.table_name = Person::TABLE;
    o.id = m_id;
    o.onRefresh = [self] {
        if (self)
            self->refresh();
    };
    // The record is captured by value, so the sheet gets it as it was at build time. Of the two
    // callbacks the first reloads the page and the last closes it.
    o.right_fun = [self, p] {
        if (!self)
            return;
        openBottomSheet(
            self,
            [self] {
                if (self)
                    self->refresh();
            },
            p,
            [self] {
                if (self)
                    self->removeItem();
            });
    };
    auto *spacer10 = new QWidget;
    spacer10->setFixedHeight(10);
    auto *spacer30 = new QWidget;
    spacer30->setFixedHeight(30);
    m_frame = MyScaffold::getViewUi(
        [self] {
            if (!self)
                return;
            // The callback calls build() and not refresh(): the record is read again through
            // getInstance(), while m_counts and m_profit stay as they are.
            ScreenHooks::open(QStringLiteral("ActivityAddOrEditPerson"), {{Person::ID, self->m_id}}, [self] {
                if (self)
                    self->build();
            });
        },
        {header(p), spacer10, summary(p), spacer30, details(p)}, this, p.name, o);
    m_col->addWidget(m_frame);
}

QWidget *ActivityViewPerson::header(const Person_i &p)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("personHeader"));
    auto *col = Boxes::column(box, {16, 4, 16, 4});
    // Adds one line with an icon and a text to the column, so the order of the calls is the order
    // on the page. The stretch of 1 gives the label the width the icon leaves.
    const auto line = [col](MyIcons::Kind icon, const QString &t, bool bold, const QString &name) {
        auto *w = new QWidget;
        auto *h = Boxes::row(w, {0, 0, 0, 0});
        auto *ic = new QLabel;
        ic->setPixmap(MyIcons::icon(icon, MyColors::text_gray(), 18).pixmap(18, 18));
        h->addWidget(ic);
        MyText::Options o;
        o.bold = bold;
        auto *label = new MyText(t, o);
        label->setObjectName(name);
        h->addWidget(label, 1);
        col->addWidget(w);
    };
    // The name line is there even when empty; phone and address lines appear only with a text. The
    // phone is shown from a copy with its spaces removed: "021 555" reads as "021555".
    line(MyIcons::Kind::Person, p.name, true, QStringLiteral("headerName"));
    if (!p.phone.isEmpty())
        line(MyIcons::Kind::Phone, QString(p.phone).remove(QLatin1Char(' ')), false, QStringLiteral("headerPhone"));
    if (!p.address.isEmpty())
        line(MyIcons::Kind::Info, p.address, false, QStringLiteral("headerAddress"));
    if (!p.phone.isEmpty()) {
        auto *buttons = new QWidget;
        buttons->setObjectName(QStringLiteral("contactButtons"));
        auto *h = new QHBoxLayout(buttons);
        // This stretch and the one after the buttons share the spare width equally, which keeps
        // the buttons centred.
        h->addStretch();
        // The click handlers run after build() has returned and its record is gone, so they need
        // their own copies and must not capture p.
        const QString phone = p.phone;
        const qint64 id = m_id;
        QPointer<ActivityViewPerson> self(this);
        h->addWidget(new MyBtn([phone] { Common::openUrl(QStringLiteral("tel://") + phone); }, QStringLiteral("تماس"),
                               {.icon = MyIcons::Kind::Phone, .type = 3}));
        h->addWidget(new MyBtn([self, id] { sendMessagePopup(self, id); }, QStringLiteral("پیام"),
                               {.icon = MyIcons::Kind::Mail, .type = 3}));
        h->addWidget(new MyBtn([phone] { Common::openUrl(PersonView::chatUrl(phone).toString(QUrl::FullyEncoded)); },
                               QStringLiteral("واتس اپ"), {.icon = MyIcons::Kind::Chat, .type = 3}));
        h->addStretch();
        col->addWidget(buttons);
    }
    return box;
}

QWidget *ActivityViewPerson::summary(const Person_i &p)
{
    // Read once per build and used for both the balance and the cheque rows, so that they come
    // from the same reading.
    const PersonView::ChequeTotals cheques = PersonView::chequeTotals(m_id);
    const AmountTotal balanceTotal = PersonView::balanceTotal(p, cheques);
    const double balance = balanceTotal.value();
    const LongAmounts &sums = p.LONG_AMOUNTS;
    const PersonView::Counts &c = m_counts;
    // Makes the click handler of a row. An id of 0 or less opens nothing, so a row without a last
    // document can still be given a handler. The arguments are captured by value since the handler
    // outlives this call.
    const auto openView = [](const QString &screen, const QString &key, qint64 id) -> std::function<void()> {
        return [screen, key, id] {
            if (id > 0)
                ScreenHooks::open(screen, {{key, id}});
        };
    };
    // Screen names and keys are handed over as plain text, so the compiler would not notice a
    // changed letter; keep the spelling as it is.
    const QString buySell = QStringLiteral("ActivityViewBuySell"), payRecive = QStringLiteral("ActivityViewPayResive");
    const QString buySellId = QStringLiteral("buy_sell_id"), payReciveId = QStringLiteral("pay_recive_id");

    QList<MyTableRow::Ptr> rows;
    rows << MyTableRow::line(
        boldWord(QStringLiteral("مجموع "), QStringLiteral("خرید"), QStringLiteral(" از شخص")),
        valueWithNote(amount(p.buy, sums.text(Person::BUY)) + PersonView::countSuffix(c.buy), c.lastBuyNote),
        openView(buySell, buySellId, c.lastBuyId));
    rows << MyTableRow::line(
        boldWord(QStringLiteral("مجموع "), QStringLiteral("فروش"), QStringLiteral(" به شخص")),
        valueWithNote(amount(p.sell, sums.text(Person::SELL)) + PersonView::countSuffix(c.sell), c.lastSellNote),
        openView(buySell, buySellId, c.lastSellId));
    rows << MyTableRow::line(
        boldWord(QStringLiteral("مجموع "), QStringLiteral("پرداخت"), QStringLiteral(" به شخص")),
        valueWithNote(amount(p.pay, sums.text(Person::PAY)) + PersonView::countSuffix(c.pay), c.lastPayNote),
        openView(payRecive, payReciveId, c.lastPayId));
    rows << MyTableRow::line(
        boldWord(QStringLiteral("مجموع "), QStringLiteral("دریافت"), QStringLiteral(" از شخص")),
        valueWithNote(amount(p.receive, sums.text(Person::RECEIVE)) + PersonView::countSuffix(c.receive),
                      c.lastReceiveNote),
        openView(payRecive, payReciveId, c.lastReceiveId));
    // The return and cheque rows pass an empty note and no handler: they show a sum and a count
    // and open nothing.
    rows << MyTableRow::line(QStringLiteral("برگشت از خرید"),
                             valueWithNote(amount(p.back_from_buy, sums.text(Person::BACK_FROM_BUY))
                                               + PersonView::countSuffix(c.backFromBuy),
                                           {}));
    rows << MyTableRow::line(QStringLiteral("برگشت از فروش"),
                             valueWithNote(amount(p.back_from_sell, sums.text(Person::BACK_FROM_SELL))
                                               + PersonView::countSuffix(c.backFromSell),
                                           {}));
    rows << MyTableRow::line(
        QStringLiteral("چک پرداختی"),
        valueWithNote(amount(cheques.paid, cheques.paidTotal.longText()) + PersonView::countSuffix(cheques.paidCount),
                      {}));
    rows << MyTableRow::line(QStringLiteral("چک دریافتی"),
                             valueWithNote(amount(cheques.received, cheques.receivedTotal.longText())
                                               + PersonView::countSuffix(cheques.receivedCount),
                                           {}));
    // The provider is tested as well as the admin right, because without one no profit would ever
    // arrive and the circle would turn forever.
    if (Access::isAdmin() && PersonView::profitProvider()) {
        // An unset profit is not a loss, so the row carries the profit title while waiting. Zero
        // counts as profit too; -200 gives the loss title with 200 in red.
        const bool loss = m_profit && *m_profit < 0;
        QWidget *value = nullptr;
        if (m_profit) {
            value = valueWithNote(signedAmount(*m_profit), {});
        } else {
            value = new QWidget;
            auto *h = Boxes::row(value, {8, 2, 8, 2});
            auto *circle = new QProgressBar;
            circle->setObjectName(QStringLiteral("profitProgress"));
            // An equal minimum and maximum of 0 puts QProgressBar into its busy state, which shows
            // activity without a percentage.
            circle->setRange(0, 0);
            circle->setTextVisible(false);
            circle->setFixedSize(8, 8);
            h->addWidget(circle);
            h->addStretch();
        }
        auto r = MyTableRow::line(loss ? QStringLiteral("ضرر فروش") : QStringLiteral("سود فروش"), value);
        if (loss)
            r->color = MyColors::red();
        rows << r;
    }
    // The title carries the sign that signedAmount() removes: 300 reads as "بدهی شخص" 300, -300 as
    // "طلب شخص" 300 in red. A balance of 0 falls under the first title.
    auto last = MyTableRow::line(balance >= 0 ? QStringLiteral("بدهی شخص ") : QStringLiteral("طلب شخص "),
                                 valueWithNote(signedAmount(balance, balanceTotal.longText()), {}));
    if (balance < 0)
        last->color = MyColors::red();
    rows << last;

    QWidget *table = MyTableRow::myTable(rows);
    table->setObjectName(QStringLiteral("summaryTable"));
    QPointer<ActivityViewPerson> self(this);
    const qint64 id = m_id;
    // A dark bar of the kit's action rows, which wraps its long text.
    BottomSheetStruct toReport;
    toReport.title = QStringLiteral("برای مشاهده لیست معاملات، روی این قسمت کلیک کنید.");
    // The id is copied so that opening the report does not need this screen; only the rebuild
    // afterwards does, and it checks for it.
    toReport.onClick = [self, id] {
        ScreenHooks::open(QStringLiteral("ActivityReport"), {{Person::ID, id}}, [self] {
            if (self)
                self->build();
        });
    };
    QWidget *report = MyBottomSheet::createRow(toReport);
    auto *panel = new MyExpandLayout({table, report}, QStringLiteral("خلاصه معاملات"));
    panel->setObjectName(QStringLiteral("summaryPanel"));
    return panel;
}

// The text rows stay in the table even when their field is empty; the coordinates row is the one
// left out without a value.
QWidget *ActivityViewPerson::details(const Person_i &p)
{
    QList<MyTableRow::Ptr> rows;
    const auto plain = [](const QString &t) { return valueWithNote(t, {}); };
    rows << MyTableRow::line(QStringLiteral("اطلاعات بیشتر"), plain(p.info));
    rows << MyTableRow::line(QStringLiteral("کد پستی"), plain(p.postal_code));
    rows << MyTableRow::line(QStringLiteral("تاریخ تولد"),
                             valueWithNote(p.birthday + PersonView::birthdaySuffix(p.birthday), {}));
    rows << MyTableRow::line(QStringLiteral("شناسه ملی"), plain(p.code_shenase_meli));
    rows << MyTableRow::line(QStringLiteral("کد اقتصادی"), plain(p.code_eghtesadi));
    if (!p.location.isEmpty()) {
        // A text without a comma names no point: it is shown without the map.
        const std::optional<QPointF> point = PersonView::mapPoint(p.location);
        QWidget *shown = valueWithNote(p.location, {});
        // Stays empty when the text gives no point, and the row then gets neither a click handler
        // nor the icon.
        std::function<void()> open;
        if (point) {
            MyText::Options bold;
            bold.bold = true;
            bold.color = MyColors::color_attention();
            auto *map = new MyText(QStringLiteral("نمایش روی نقشه"), bold);
            map->setObjectName(QStringLiteral("showOnMap"));
            // Goes into the column that valueWithNote() made, so the map label sits under the
            // coordinates in the same cell.
            shown->layout()->addWidget(map);
            const QString name = p.name;
            // The optional is copied and read without a check, which holds because this handler is
            // made only when the point has a value. x is the latitude and y the longitude: a point
            // of (35.7, 51.4) opens at latitude 35.7, longitude 51.4.
            open = [point, name] {
                ScreenHooks::open(QStringLiteral("LocationDisplay"), {{QStringLiteral("latitude"), point->x()},
                                                                      {QStringLiteral("longitude"), point->y()},
                                                                      {QStringLiteral("label"), name},
                                                                      {QStringLiteral("zoom"), 15}});
            };
        }
        auto r = MyTableRow::line(QStringLiteral("مختصات"), shown, open);
        if (point)
            r->icon = MyIcons::icon(MyIcons::Kind::Expand, MyColors::color_attention(), 18);
        rows << r;
    }
    {
        std::function<void()> open;
        // The row shows the link as stored, and linkAddress() is applied only on the click. An
        // empty link keeps its row but gets no handler and no icon.
        const QString link = p.link;
        if (!link.isEmpty())
            open = [link] { Common::openUrl(PersonView::linkAddress(link)); };
        auto r = MyTableRow::line(QStringLiteral("لینک سایت یا فضای مجازی"), valueWithNote(link, {}), open);
        if (!link.isEmpty())
            r->icon = MyIcons::icon(MyIcons::Kind::Share, MyColors::color_attention(), 18);
        rows << r;
    }
    {
        auto *tags = new QWidget;
        tags->setObjectName(QStringLiteral("groupTags"));
        tags->setLayoutDirection(Qt::RightToLeft);
        auto *flow = new FlowLayout(tags, 3, 3);
        // The same margins as in valueWithNote(), so the tags line up with the texts of the other
        // rows.
        flow->setContentsMargins(8, 2, 8, 2);
        QPointer<ActivityViewPerson> self(this);
        // One tag for each group id of the record; a person without groups gets an empty cell. A
        // click replaces the whole selection with that one group before closing, so the choice is
        // in place when the list comes back.
        for (qint64 gid : Person::groupIdsOf(p.person_group))
            flow->addWidget(PersonGroupTags::groupTag(gid, [self, gid] {
                // The persons tab shows this group alone when it is shown again.
                PersonList::selectedTags() = {gid};
                // Only closing needs the screen. The selection above belongs to PersonList and is
                // set even if this widget is already gone.
                if (self)
                    closeScreenOf(self);
            }));
        rows << MyTableRow::line(QStringLiteral("گروه اشخاص"), tags);
    }
    QWidget *table = MyTableRow::myTable(rows);
    table->setObjectName(QStringLiteral("detailsTable"));
    auto *panel = new MyExpandLayout({table}, QStringLiteral("اطلاعات تکمیلی"));
    panel->setObjectName(QStringLiteral("detailsPanel"));
    return panel;
}

// Works from the id alone, so its handlers need no check that the screen still exists.
void ActivityViewPerson::sendMessagePopup(QWidget *context, qint64 personId)
{
    Q_UNUSED(context);
    BottomSheetStruct balance;
    balance.title = QStringLiteral("پیام مانده حساب");
    balance.onClick = [personId] {
        ScreenHooks::open(QStringLiteral("SendTextPopup.debtSendText"), {{Person::ID, personId}});
    };
    BottomSheetStruct message;
    message.title = QStringLiteral("پیام");
    // The number is looked up on the click and not when the popup opens, so a phone changed in
    // between is the one used.
    message.onClick = [personId] { Common::openUrl(QStringLiteral("sms://") + Person::getDefPhone(personId)); };
    MyPopup::ListOptions o;
    o.title = QStringLiteral("ارسال پیام");
    // The entries are passed in display order, with the balance message ahead of the free one.
    MyPopup::listAlert(QList<BottomSheetStruct>{balance, message}, o);
}
