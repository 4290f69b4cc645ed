/*
 * Shows one saved sale or purchase with its amounts, lines and actions, and loads itself again
 * after the screens that can change it. load() reads the record, works out what is left to pay
 * into m_state and calls build(), which replaces the whole frame. For a sale seen by an admin the
 * profit comes later from a worker, and build() then runs once more. The menu, the payment list
 * and the link request are static and work from an invoice id or record, so they do not need a
 * living page. Writes go through runOrTell, which turns a failure into a message.
 */
#include "sales/screens/ActivityViewBuySell.h"

#include "account/Access.h"
#include "core/Common.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/LongAmounts.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "core/TextController.h"
#include "core/TimeAgo.h"
#include "core/Connectivity.h"
#include "db/DB.h"
#include "db/Sqlite.h"
#include "core/ConnectionErrors.h"
#include "person/Person.h"
#include "records/Benefit.h"
#include "records/Cheque.h"
#include "records/InvoiceAmount.h"
#include "records/InvoiceSave.h"
#include "records/Pay_Recive.h"
#include "sales/InvoiceLink.h"
#include "sales/screens/BuyListView.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/LinkDialog.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyBtn.h"
#include "ui/MyEditText.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"
#include "ui/MyTableRow.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"
#include "ui/SegmentedControl.h"
#include "ui/TablesUi.h"

#include <QApplication>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace {

// The invoice's lines have a wider title column than the other views.
MyTableRow::Ptr invoiceRow(const QString &title, const QString &value, std::function<void()> onClick = {})
{
    return MyTableRow::line(title, value, std::move(onClick), 150);
}

MyTableRow::Ptr invoiceRow(const QString &title, QWidget *value, std::function<void()> onClick = {})
{
    return MyTableRow::line(title, value, std::move(onClick), 150);
}

QString money(double amount, const QString &longText = {})
{
    return Formater::amountBold(amount, longText) + u' ' + G::currency();
}

// An exact figure worked out from the invoice's rows: a value with more digits than a double
// holds (a long stored price or amount is in it) is written whole, any other as its double.
QString longTextOf(const Decimal &x)
{
    // Rounded half up to the decimals of the current number style first, so the long form has no
    // more decimals than the screen shows: with 2 decimals, 1234.565 becomes 1234.57.
    return Test::longAmountText(x.roundHalfUp(Formater::currentStyle().decimals).toAmountText());
}

// A failed write is told, never thrown past the screen.
bool runOrTell(const std::function<void()> &work)
{
    try {
        work();
        // The result tells the caller whether the write went through, so that it changes its own
        // state only after a success.
        return true;
    } catch (const InvoiceSave::Refused &refused) {
        // This handler stands before the general one, so that a refusal is shown in its own words,
        // without the prefix used for other errors.
        MyPopup::MessageOptions o;
        o.desc = refused.text;
        MyPopup::message(QStringLiteral("خطا"), o);
        return false;
    } catch (const std::exception &e) {
        MyPopup::MessageOptions o;
        o.desc = QStringLiteral("عملیات انجام نشد: ") + QString::fromUtf8(e.what());
        MyPopup::message(QStringLiteral("خطا"), o);
        return false;
    }
}

void closeSheetAndOpen(const QString &screen, const ScreenHooks::Args &args, std::function<void()> onClose)
{
    // The sheet goes first, so that the menu is not left showing over the screen about to open.
    MyBottomSheet::closeShown();
    ScreenHooks::open(screen, args, std::move(onClose));
}

ScreenHooks::Args printArgs(qint64 id, bool deliveryNote)
{
    // The invoice and the warehouse note open the same screen; apart from the id, only
    // delivery_note differs between the two calls. The zeros are written as qint64 to have the
    // same type as the id.
    return {{Buy_Sell::ID, id},
            {QStringLiteral("back_buy_sell_id"), qint64(0)},
            {QStringLiteral("pre_invoice_id"), qint64(0)},
            {QStringLiteral("print_at_once"), false},
            {QStringLiteral("delivery_note"), deliveryNote}};
}

void showInvoiceLink(const QString &link)
{
    LinkDialog::show(QStringLiteral("لینک فاکتور"), link, InvoiceLink::isOpenable(link), true, MyIcons::Kind::Link);
}

} // namespace

ActivityViewBuySell::ActivityViewBuySell(qint64 buySellId, QWidget *parent) : QWidget(parent), m_id(buySellId)
{
    setObjectName(QStringLiteral("ActivityViewBuySell"));
    setLayoutDirection(Qt::RightToLeft);
    Common::lightPage(this);
    // The column must exist before load(), because build() adds the frame to it.
    m_col = Boxes::column(this, {0, 0, 0, 0});
    load();
}

// Reads everything the page shows and builds it, first without the profit. It can be called again
// at any time: each call starts the state afresh and makes an earlier profit calculation void.
void ActivityViewBuySell::load()
{
    // Each load takes the next number, and the profit callback compares its own with m_load. If a
    // second load starts while the first calculation runs, the first returns with 1 against 2 and
    // is dropped.
    const int generation = ++m_load;
    _ActivityViewBuySellState &s = m_state;
    // The update comes before the read, so that the figures below include it. Its result is not
    // used: after a failure the user sees the message and then the page with what is stored.
    runOrTell([this] { Buy_Sell::update(m_id); });
    s.buy_sell = Buy_Sell::getInstance(m_id);
    // A buyer id of -1 marks a purchase; build() and openBottomSheet() decide by the same test.
    s.isBuy = s.buy_sell.buyer_id == -1;
    s.sendStatus = s.buy_sell.send_status;
    const AmountTotal cheques = Cheque::passedChequeTotalForBuySell(m_id);
    s.chequeSum = cheques.value();
    s.chequeSumText = cheques.longText();
    // A long stored amount, payment sum or cheque counts with every digit.
    AmountTotal remaining;
    // What is left is the amount less the payments less the cheque total: 1,000,000 − 600,000 −
    // 400,000 gives 0 and counts as settled. With 700,000 paid it gives −100,000, which is not 0,
    // so an overpaid invoice still gets the remainder text and not the settled one.
    remaining.add(s.buy_sell.amount, s.buy_sell.amountText);
    remaining.subtract(s.buy_sell.pay, s.buy_sell.payText);
    remaining.subtract(cheques);
    s.remaining = remaining.value();
    const QString remainingLong = remaining.longText();
    if (s.remaining != 0)
        s.remainingText = (s.isBuy ? QStringLiteral("مانده از این خرید: ") : QStringLiteral("مانده از این فروش: "))
                          + money(s.remaining, remainingLong);
    else
        s.remainingText = Test::green(QStringLiteral("تسویه شده"));
    // Cleared before the first build, so that a reload does not show the old profit beside new
    // amounts while the worker runs.
    s.profit.reset();
    m_profitPending = false;
    // Only an admin's view of a sale starts the calculation. In the other cases profit stays
    // empty, and build() leaves its row out.
    if (m_id != 0 && !s.isBuy && Access::isAdmin()) {
        m_profitPending = true;
        auto *watcher = new QFutureWatcher<Decimal>(this);
        QPointer<ActivityViewBuySell> self(this);
        connect(watcher, &QFutureWatcher<Decimal>::finished, this, [self, watcher, generation] {
            watcher->deleteLater();
            // The watcher is given up before this test, so a result that comes too late is dropped
            // without leaving its watcher behind.
            if (!self || generation != self->m_load)
                return;
            self->m_profitPending = false;
            try {
                // result() throws again, on this thread, what the worker threw. It is caught here
                // so that build() below still runs and the page is drawn without the row.
                self->m_state.profit = watcher->result();
            } catch (const std::exception &) {
                // No profit row when the worker could not value the lines.
            }
            self->build();
        });
        // Set after the connect, so that the finished signal of a calculation that is already done
        // still finds its receiver.
        watcher->setFuture(Benefit::getPersonBuyBenefitExactByThread({m_id}));
    }
    build();
}

// Makes the whole page anew. The record is read again here, while the remainder, the cheque sum,
// the send status and the profit come from m_state, so a change that affects those needs load()
// and not just build().
void ActivityViewBuySell::build()
{
    // Deleted later and not at once, because build() can be running inside a click handler of a
    // widget in this very frame, such as the send status control.
    if (m_frame)
        m_frame->deleteLater();
    Buy_Sell_i r = Buy_Sell::getInstance(m_id);
    const bool buy = r.buyer_id == -1;
    // The right depends on the kind of invoice, so it can be asked only after the record is read.
    // It is asked on every build, before any section is made, and a denied page holds nothing but
    // the notice.
    m_denied = Access::isDeny(buy ? QStringLiteral("view_buy") : QStringLiteral("view_sell"), m_id);
    if (m_denied) {
        m_frame = Common::noPermissionUi();
        m_col->addWidget(m_frame);
        return;
    }
    // openBottomSheet() takes the id from the record and refuses 0, so the record handed to it
    // carries the page's own id.
    r.buy_sell_id = m_id;
    const _ActivityViewBuySellState &s = m_state;
    const QString title = buy ? QStringLiteral("اطلاعات خرید") : QStringLiteral("اطلاعات فروش");
    QPointer<ActivityViewBuySell> self(this);
    // Other screens keep this callback and may close after the page is gone, hence the guarded
    // pointer.
    const auto reload = [self] {
        if (self)
            self->load();
    };
    QList<QWidget *> sections;

    if (!buy) {
        auto [status, h] = Boxes::namedRow(QStringLiteral("sendStatusRow"), {12, 4, 12, 4});
        MyText::Options bold;
        bold.bold = true;
        h->addWidget(new MyText(QStringLiteral("وضعیت ارسال: "), bold));
        QStringList labels;
        // Stays -1 when the stored status is not among the listed ones.
        int chosen = -1;
        const QList<ShippingStatus> &statuses = Buy_Sell::shippingStatuses();
        for (int i = 0; i < statuses.size(); ++i) {
            labels << statuses[i].label;
            if (statuses[i].value == s.sendStatus)
                chosen = i;
        }
        auto *segments = new SegmentedControl(labels, QStringLiteral("sendStatus"), [self] {
            // Deep enough for the white label of the chosen segment.
            return MyColors::legibleOn(Buy_Sell::getShippingStatusColor(self ? self->m_state.sendStatus : 0),
                                       MyColors::text_always_white());
        });
        segments->setObjectName(QStringLiteral("sendStatus"));
        segments->setChosen(chosen);
        connect(segments, &SegmentedControl::clicked, this, [self, statuses](int index) {
            if (!self || index < 0 || index >= statuses.size())
                return;
            const qint64 value = statuses[index].value;
            // The state follows only a successful write, but build() runs either way: after a
            // failure the control is made again on the old status, which takes back the segment
            // the user clicked.
            if (runOrTell([&] { Buy_Sell::setStatus(self->m_id, value); }))
                self->m_state.sendStatus = value;
            self->build();
        });
        h->addWidget(segments, 1);
        sections << status;
    }

    QList<MyTableRow::Ptr> rows;
    rows << invoiceRow(QStringLiteral("خریدار"), TablesUi::getCircleImageByName(r.buyer_id),
                       [id = r.buyer_id] { Person::view(id); });
    rows << invoiceRow(QStringLiteral("فروشنده"), TablesUi::getCircleImageByName(r.seller_id),
                       [id = r.seller_id] { Person::view(id); });
    rows << invoiceRow(QStringLiteral("مبلغ فروش"), money(r.amount, r.amountText));
    // A copy of the id, so that the payment rows and the edit button work without reaching into
    // the page.
    const qint64 id = m_id;
    rows << invoiceRow(buy ? QStringLiteral("جمع پرداختی‌ها")
                           : QStringLiteral("جمع دریافتی‌ها"),
                       money(r.pay, r.payText), [id] { showPaymentDetails(id); });
    rows << invoiceRow(QStringLiteral("جمع چک‌ها"), money(s.chequeSum, s.chequeSumText),
                       [id] { showPaymentDetails(id); });
    if (r.off_percent > 0) {
        // The amount in parentheses is what the percentage takes off the lines.
        const BuyListTable lines = Buy_Sell::getBuyListAsTable(m_id, 0);
        // With lines of 200,000 and a discount of 10 percent, the row shows 10 percent and 20,000
        // in parentheses. The fixed discount in r.off is shown only in the other branch, when the
        // percentage is 0.
        const double off =
            InvoiceAmount::discount(lines.sum, Decimal(), InvoiceAmount::exact(r.off_percent)).toDouble();
        rows << invoiceRow(QStringLiteral("تخفیف"), Formater::formaterBold(r.off_percent) + QStringLiteral(" درصد ")
                                                        + QStringLiteral(" (") + Formater::formater(off) + u' '
                                                        + G::currency() + QStringLiteral(") "));
    } else {
        rows << invoiceRow(QStringLiteral("تخفیف کلی"), money(r.off, r.offText));
    }
    rows << invoiceRow(buy ? QStringLiteral("تاریخ و زمان خرید") : QStringLiteral("تاریخ و زمان فروش"),
                       Common::dateWithAge(r.date_time));
    rows << invoiceRow(QStringLiteral("شرح فاکتور"), r.invoice_info);
    rows << invoiceRow(QStringLiteral("اطلاعات بیشتر"), r.info);
    rows << invoiceRow(QStringLiteral("شماره فاکتور"), Test::bold(QString::number(r.invoice_number)));
    if (!buy) {
        const QString trackingTitle = QStringLiteral("کد پیگیری مرسوله");
        // The row changes its role with the code: while there is none it offers a button to enter
        // one, and once a code is saved a click on the row goes to sending it to the buyer.
        if (r.tracking_code.isEmpty()) {
            auto *edit = new QToolButton;
            edit->setObjectName(QStringLiteral("editTrackingCode"));
            edit->setIcon(MyIcons::icon(MyIcons::Kind::Edit, MyColors::text_black(), 20));
            edit->setToolTip(QStringLiteral("ویرایش کد پیگیری مرسوله"));
            edit->setAutoRaise(true);
            connect(edit, &QToolButton::clicked, this, [self] {
                if (self)
                    self->editTrackingCodePopup();
            });
            rows << invoiceRow(trackingTitle, edit);
        } else {
            auto [code, ch] = Boxes::namedRow(QStringLiteral("trackingCode"), {0, 0, 0, 0});
            MyText::Options o;
            o.bold = true;
            o.maxLines = 1;
            o.overflow = Qt::ElideRight;
            ch->addWidget(new MyText(r.tracking_code, o), 1);
            auto *share = new QLabel;
            share->setPixmap(MyIcons::icon(MyIcons::Kind::Share, MyColors::text_black(), 18).pixmap(18, 18));
            ch->addWidget(share);
            // The buyer and the code are copied into the handler, because r is local to build()
            // and gone by the time of the click.
            rows << invoiceRow(trackingTitle, code, [self, buyer = r.buyer_id, c = r.tracking_code] {
                if (self)
                    self->sendTrakingCodePopup(buyer, c);
            });
        }
    }
    if (s.profit && !buy) {
        // The sign goes into the title and the colour, and the figure itself is shown without it:
        // −2,500 becomes a red loss row with 2,500. A profit of exactly 0 is shown as a profit.
        const Decimal profit = s.profit->abs();
        const QString shown = Formater::amountBold(profit.toDouble(), longTextOf(profit));
        if (s.profit->sign() >= 0)
            rows << invoiceRow(QStringLiteral("سود فروش"), shown + u' ' + G::currency());
        else
            rows << invoiceRow(Test::red(QStringLiteral("ضرر فروش")), Test::red(shown) + u' ' + G::currency());
    }
    QWidget *table = MyTableRow::myTable(rows);
    // Wide enough for the date and its age on one line: a wrapped value would outgrow the section.
    table->setMinimumWidth(380);
    auto *summary = new MyExpandLayout({table}, QStringLiteral("خلاصه"));
    summary->setObjectName(QStringLiteral("invoiceSummary"));
    sections << summary;
    MyExpandLayout::Options full;
    full.single_view_in_row = true;
    auto *lines = new MyExpandLayout({BuyListView::getBuyListAsView(m_id, 0, this)},
                                     buy ? QStringLiteral("لیست خرید") : QStringLiteral("لیست فروش"), full);
    lines->setObjectName(QStringLiteral("invoiceLines"));
    sections << lines;

    auto [centre, ch] = Boxes::namedRow(QStringLiteral("remaining"), {0, 0, 0, 0});
    MyText::Options co;
    co.size = 13;
    // Tests the same value that load() used for the text, so the icon and the green wording appear
    // exactly when nothing is left to pay.
    if (s.remaining == 0) {
        auto *icon = new QLabel;
        icon->setPixmap(MyIcons::icon(MyIcons::Kind::Tasviye, MyColors::green(), 20).pixmap(20, 20));
        ch->addWidget(icon);
        co.bold = true;
        co.color = MyColors::legibleOn(MyColors::green(), MyColors::bg_white());
        ch->addWidget(new MyText(QStringLiteral("تسویه شده"), co));
    } else {
        ch->addWidget(new MyText(s.remainingText, co));
    }

    MyScaffold::ViewOptions o;
    o.table_name = Buy_Sell::TABLE;
    o.id = m_id;
    o.onRefresh = reload;
    o.center_widget = centre;
    // The menu gets a copy of the record as it was at this build. It also gets two separate
    // callbacks: reload for screens that may change the invoice, and closing the page after a
    // deletion, when there is nothing left to load.
    o.right_fun = [self, r, reload] {
        if (self)
            openBottomSheet(r, self, reload, [self] {
                if (self)
                    Common::closePage(self);
            });
    };
    // The editor gets reload as its closing callback, so the page shows the edited invoice.
    m_frame = MyScaffold::getViewUi(
        [id, reload] {
            ScreenHooks::open(QStringLiteral("ActivityAddOrEditBuySell"), {{Buy_Sell::ID, id}}, reload);
        },
        sections, this, title, o);
    m_col->addWidget(m_frame);
}

// Lets the user enter the tracking code in a small dialog. The button and the Enter key share one
// save handler, which closes the dialog, writes the code and loads the page again.
MyPopupDialog *ActivityViewBuySell::editTrackingCodePopup()
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("trackingCodePopup"));
    auto *v = new QVBoxLayout(body);
    // The controller belongs to the dialog's body and lives as long as the field that uses it.
    auto *controller = new TextController(Buy_Sell::getInstance(m_id).tracking_code, body);
    // The handlers need the dialog, but it can be made only once the body with its buttons is
    // complete. They therefore share this holder, which is filled in at the end; the QPointer
    // inside turns null when the dialog is deleted.
    auto dialog = std::make_shared<QPointer<MyPopupDialog>>();
    QPointer<ActivityViewBuySell> self(this);
    const auto save = [self, dialog, controller] {
        // Read before the dialog is dismissed, because the controller goes away with the dialog's
        // body. Spaces around the code are cut off, so an entry of spaces alone is saved as an
        // empty code.
        const QString code = controller->text().trimmed();
        if (*dialog)
            (*dialog)->dismiss();
        if (!self)
            return;
        // Loaded again only after a successful write; after a failure the page stays as it was
        // under the message.
        if (runOrTell([&] { Buy_Sell::setTrackingCode(self->m_id, code); }))
            self->load();
    };
    MyEditText::Options fo;
    fo.controller = controller;
    fo.labelText = QStringLiteral("کد پیگیری مرسوله");
    fo.max_lenght = 64;
    fo.textInputAction = MyEditText::EnterAction::Done;
    fo.onSubmitted = [save](const QString &) { save(); };
    auto *field = new MyEditText(fo);
    field->setObjectName(QStringLiteral("trackingCodeField"));
    field->setMinimumWidth(400);
    v->addWidget(field);
    auto *buttons = new QHBoxLayout;
    auto *ok = new MyBtn(save, QStringLiteral("ذخیره"));
    ok->setObjectName(QStringLiteral("saveTrackingCode"));
    buttons->addWidget(ok, 1);
    auto *cancel = new MyBtn(
        [dialog] {
            if (*dialog)
                (*dialog)->dismiss();
        },
        QStringLiteral("لغو"), {.type = 2});
    cancel->setObjectName(QStringLiteral("cancelTrackingCode"));
    buttons->addWidget(cancel, 1);
    v->addLayout(buttons);
    *dialog = MyPopup::panel(QStringLiteral("ویرایش کد پیگیری مرسوله"), body, 420, true, MyIcons::Kind::Edit);
    return *dialog;
}

void ActivityViewBuySell::sendTrakingCodePopup(qint64 buyerId, const QString &code)
{
    ScreenHooks::open(QStringLiteral("SendTextPopup.trackingCodeSendText"),
                      {{QStringLiteral("person_id"), buyerId}, {Buy_Sell::TRACKING_CODE, code}});
}

// Lists the payments and then the cheques of an invoice, each group in the order of its ids and
// not merged by date. A click on a row opens that payment or cheque.
MyPopupDialog *ActivityViewBuySell::showPaymentDetails(qint64 buySellId)
{
    // Serves both tables, which share the buy_sell_id and remove columns but name their id column
    // differently. Names cannot be bound in SQL, so they are put into the text from the record
    // classes' constants, while the invoice id is bound.
    const auto ids = [buySellId](const QString &table, const QString &idColumn) {
        SqlStatement st = DB::db().prepare(
            QStringLiteral("SELECT %1 FROM %2 WHERE buy_sell_id = ? AND remove = 0 ORDER BY id").arg(idColumn, table));
        st.bind(1, buySellId);
        QList<qint64> out;
        while (st.step())
            out << Test::tInt(st.text(0));
        return out;
    };
    const auto text = [](double amount, const QString &longText, const QString &dateTime) -> QString {
        QString date = dateTime;
        // A date that already carries the small tag is left as it is, so that it is not made
        // smaller twice; an empty one gets no tag at all.
        if (!date.isEmpty() && !date.contains(QLatin1String("<small>")))
            date = Test::small(date);
        return Formater::amount(amount, longText) + u' ' + Test::small(G::currencyParantez()) + u'\n' + date;
    };
    QList<BottomSheetStruct> rows;
    for (qint64 p : ids(Pay_Recive::TABLE, Pay_Recive::ID)) {
        const Pay_Recive_i pay = Pay_Recive::getInstance(p);
        rows << BottomSheetStruct{.title = text(pay.amount, pay.LONG_AMOUNTS.text(Pay_Recive::AMOUNT), pay.date_time),
                                  .icon = MyIcons::Kind::CreditCard,
                                  .onClick = [p] { Pay_Recive::view(p); }};
    }
    // The query filters on the invoice and on removal alone, so cheques are listed whatever their
    // state.
    for (qint64 c : ids(Cheque::TABLE, Cheque::ID)) {
        const Cheque_i cheque = Cheque::getInstance(c);
        rows << BottomSheetStruct{.title =
                                      text(cheque.AMOUNT, cheque.LONG_AMOUNTS.text(Cheque::AMOUNT), cheque.DATE_TIME),
                                  .icon = MyIcons::Kind::LongReceipt,
                                  .onClick = [c] { Cheque::view(c); }};
    }
    // An empty list gets one row that says so; it has no click handler.
    if (rows.isEmpty())
        rows << BottomSheetStruct{.title = QStringLiteral("موردی یافت نشد."), .icon = MyIcons::Kind::Warning};
    MyPopup::ListOptions o;
    o.title = Buy_Sell::isBuy(buySellId) ? QStringLiteral("جزئیات پرداخت‌ها")
                                         : QStringLiteral("جزئیات دریافت‌ها");
    o.title_icon = MyIcons::Kind::CreditCard;
    return MyPopup::listAlert(rows, o);
}

// Builds the action menu for a sale or a purchase, in the order in which the rows are added.
// Screens that may change the invoice get refresh as their closing callback, while the postal
// label and the message get an empty one.
void ActivityViewBuySell::openBottomSheet(const Buy_Sell_i &record, QWidget *context, std::function<void()> refresh,
                                          std::function<void()> afterDelete)
{
    const qint64 id = record.buy_sell_id;
    // Stops before any row is made, since the actions below all work on this id.
    if (id == 0) {
        Common::showSnackBar(QStringLiteral("سند فروش یافت نشد."), MyIcons::Kind::Warning);
        return;
    }
    const bool buy = record.buyer_id == -1;
    QList<BottomSheetStruct> rows;
    if (!buy) {
        rows << BottomSheetStruct{
            .title = QStringLiteral("ارسال پیامک (سامانه پیامکی)"), .icon = MyIcons::Kind::Sms, .onClick = [id] {
                // The sheet makes room for a question, and the sending screen is opened only when
                // the user agrees.
                MyBottomSheet::closeShown();
                MyPopup::AlertOptions o;
                o.yes = QStringLiteral("ارسال");
                o.yes_work = [id] { ScreenHooks::open(QStringLiteral("SmsPanel.sendSellSms"), {{Buy_Sell::ID, id}}); };
                MyPopup::dialogAlert(QStringLiteral("ارسال پیامک فروش"), o);
            }};
        // The sheet is not closed here: getInvoiceLink() closes it once the outcome is known.
        rows << BottomSheetStruct{.title = QStringLiteral("لینک آنلاین فاکتور"),
                                  .icon = MyIcons::Kind::Link,
                                  .onClick = [id, context] { getInvoiceLink(context, id); }};
    }
    rows << BottomSheetStruct{
        .title = QStringLiteral("چاپ فاکتور"), .icon = MyIcons::Kind::Print, .onClick = [id, refresh] {
            closeSheetAndOpen(QStringLiteral("ActivityInvoiceA4"), printArgs(id, false), refresh);
        }};
    if (!buy) {
        rows << BottomSheetStruct{
            .title = QStringLiteral("حواله انبار"), .icon = MyIcons::Kind::Print, .onClick = [id, refresh] {
                closeSheetAndOpen(QStringLiteral("ActivityInvoiceA4"), printArgs(id, true), refresh);
            }};
        rows << BottomSheetStruct{
            .title = QStringLiteral("چاپ برچسب پستی"), .icon = MyIcons::Kind::Print, .onClick = [id] {
                closeSheetAndOpen(QStringLiteral("ActivityShippingLable"),
                                  {{QStringLiteral("ids"), QVariantList{id}}, {QStringLiteral("flag"), false}}, {});
            }};
    }
    // An id of 0 asks for a new payment or cheque, filled in from the invoice with the buyer as
    // payer and the seller as receiver. A sale from −1 to buyer 12 gives payer 12 and receiver −1;
    // in a purchase the buyer is −1 and so is the payer.
    const auto treasuryArgs = [record](const QString &idColumn) {
        return ScreenHooks::Args{{idColumn, qint64(0)},
                                 {Buy_Sell::ID, record.buy_sell_id},
                                 {QStringLiteral("payer_id"), record.buyer_id},
                                 {QStringLiteral("receiver_id"), record.seller_id},
                                 {QStringLiteral("is_draft"), false}};
    };
    rows << BottomSheetStruct{
        .title = QStringLiteral("دریافتی جدید"), .icon = MyIcons::Kind::CreditCard, .onClick = [treasuryArgs, refresh] {
            closeSheetAndOpen(QStringLiteral("ActivityAddOrEditPayRecive"), treasuryArgs(Pay_Recive::ID), refresh);
        }};
    rows << BottomSheetStruct{
        .title = QStringLiteral("چک جدید"), .icon = MyIcons::Kind::Cheque, .onClick = [treasuryArgs, refresh] {
            closeSheetAndOpen(QStringLiteral("ActivityAddOrEditCheque"), treasuryArgs(Cheque::ID), refresh);
        }};
    rows << BottomSheetStruct{
        .title = QStringLiteral("ویرایش"), .icon = MyIcons::Kind::Edit, .onClick = [id, refresh] {
            closeSheetAndOpen(QStringLiteral("ActivityAddOrEditBuySell"), {{Buy_Sell::ID, id}}, refresh);
        }};
    rows << BottomSheetStruct{
        .title = QStringLiteral("ارسال پیام"), .icon = MyIcons::Kind::Share, .onClick = [id] {
            closeSheetAndOpen(QStringLiteral("SendTextPopup.buySellSendText"), {{Buy_Sell::ID, id}}, {});
        }};
    // Deleting asks for the edit right of the invoice's kind; there is no separate right for it
    // here.
    const QString right = buy ? QStringLiteral("edit_buy") : QStringLiteral("edit_sell");
    rows << PageLook::removalRow({.title = QStringLiteral("حذف"),
                                  .question = QStringLiteral("آیا برای حذف مطمئن هستید؟"),
                                  .dialogTitle = buy ? QStringLiteral("حذف خرید") : QStringLiteral("حذف فروش"),
                                  .refused =
                                      [right, id] {
                                          // True means refused, with the user already told. The
                                          // right is looked up when this is called and not when
                                          // the menu is built.
                                          if (!Access::isDeny(right, id))
                                              return false;
                                          Access::noPermissionPopup();
                                          return true;
                                      },
                                  .remove = [id] { return runOrTell([id] { Buy_Sell::remove(id); }); },
                                  .afterDelete = afterDelete});
    MyBottomSheet(context, rows).show();
}

// Fetches the online link in two steps, first the check for a connection and then the request,
// under one wait notice. Each way out has to dismiss that notice and close the menu before it
// shows its own message.
void ActivityViewBuySell::getInvoiceLink(QWidget *context, qint64 buySellId)
{
    // The main window is preferred as the host, and the calling widget serves only when there is
    // none.
    QWidget *host = Common::hostWindow() ? Common::hostWindow() : context;
    Common::wait(host, QString(), false);
    // Tied to the application and not to the page, so that the answer still arrives, and the wait
    // notice still goes, when the page was closed in the meantime.
    QObject *anchor = qApp;
    Common::isConnectingToInternet(anchor, [buySellId, anchor](bool online) {
        if (!online) {
            Common::dismissWait();
            MyBottomSheet::closeShown();
            MyPopup::MessageOptions o;
            o.desc = QStringLiteral("اتصال به اینترنت یافت نشد.");
            o.title_icon = MyIcons::Kind::NoInternet;
            MyPopup::message(QStringLiteral("خطا"), o);
            return;
        }
        InvoiceLink::request(buySellId, anchor, [](const HttpReply &reply) {
            Common::dismissWait();
            MyBottomSheet::closeShown();
            // The reply is sorted into three cases: a refusal gets a fixed request to try again
            // later, a link is taken from the reply's text as it stands, and a failed connection
            // goes to the common error handler.
            switch (InvoiceLink::outcomeOf(reply)) {
            case InvoiceLink::Outcome::Refused: {
                MyPopup::MessageOptions o;
                o.desc = QStringLiteral("خطا. لطفا دقایقی بعد دوباره تلاش کنید.");
                MyPopup::message(QStringLiteral("توجه"), o);
                break;
            }
            case InvoiceLink::Outcome::Link:
                showInvoiceLink(reply.text());
                break;
            case InvoiceLink::Outcome::Failed:
                Common::handel_connection_error(reply);
                break;
            }
        });
    });
}
