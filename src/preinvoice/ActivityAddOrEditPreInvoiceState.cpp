/*
 * Keeps the state of the pre-invoice editor: its text fields, the line editor, the buyer, the tax
 * and discount choices and the running total. initState() has to run before the fields are used,
 * as it creates them and then loads a stored pre-invoice or starts a new one. Changes to the
 * lines, the tax or the discount kind end in calculateSum(), whose results values() puts into the
 * row. save() checks, recalculates, stores and closes; the page takes part through the rebuild,
 * popPage and showChangePopup callbacks.
 */
#include "preinvoice/ActivityAddOrEditPreInvoiceState.h"

#include "records/InvoiceSave.h"
#include "core/InputFormatters.h"

#include "core/Formater.h"
#include "core/G.h"
#include "core/InputFormatters.h"
#include "core/JsonText.h"
#include "core/MyDate.h"
#include "core/Test.h"
#include "core/TextController.h"
#include "db/DB.h"
#include "lineitems/ListMaker.h"
#include "person/Person.h"
#include "records/InvoiceAmount.h"
#include "records/InvoiceSave.h"
#include "records/PreInvoice.h"
#include "sales/ActivityAddOrEditBuySellState.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

// Only stores its arguments; `prompts` is kept as a plain pointer and used by save() and
// askForClose(), so it must outlive those calls.
ActivityAddOrEditPreInvoiceState::ActivityAddOrEditPreInvoiceState(qint64 preInvoiceId, qint64 personId,
                                                                   BuySellPrompts *prompts, QObject *parent)
    : QObject(parent), pre_invoice_id(preInvoiceId), person_id(personId), m_prompts(prompts)
{ }

// Defined here, where TextController and ListMaker are complete types, as their unique_ptr members
// need for deletion.
ActivityAddOrEditPreInvoiceState::~ActivityAddOrEditPreInvoiceState() = default;

void ActivityAddOrEditPreInvoiceState::initState()
{
    // An id of 0 or below means a new pre-invoice.
    isEdit = pre_invoice_id > 0;
    for (auto *c : {&edtPerson, &edtDate, &edtInfo, &edtRahgozarName, &edtPhoneRahgozar, &edtAddressRahgozar,
                    &edtInvoiceInfo, &edtOff})
        *c = std::make_unique<TextController>();
    listMaker = std::make_unique<ListMaker>(2, ListMaker::Options{0, 0, [this] { calculateSum(); }});
    if (isEdit) {
        openSaved();
    } else {
        edtDate->setText(MyDate::currentDateTime());
        edtPerson->setText(Person::getName(person_id));
    }
    // Set after openSaved(), which replaces person_id with the stored one; set earlier, the line
    // editor would keep the id given to the constructor.
    listMaker->buyer_id = person_id;
    listMaker->seller_id = -1;
}

void ActivityAddOrEditPreInvoiceState::openSaved()
{
    const PreInvoice_i p = PreInvoice::getInstance(pre_invoice_id);
    person_id = p.person_id;
    edtPerson->setText(Person::getName(person_id));
    edtDate->setText(p.date_time);
    edtInfo->setText(p.info);
    edtRahgozarName->setText(p.name);
    edtPhoneRahgozar->setText(p.phone);
    edtAddressRahgozar->setText(p.address);
    edtInvoiceInfo->setText(p.invoice_info);
    haveTax = p.have_tax ? 1 : 0;
    listMaker->haveTax = p.have_tax;
    // Content that decodes to no value opens the editor without lines, and refusal() then blocks
    // saving until a line is added.
    for (const ListStruct &l : ListStruct::decode(p.content).value_or(QList<ListStruct>{})) {
        auto line = std::make_shared<ListStruct>(l);
        ListMaker::loadControllers(*line);
        listMaker->lines.append(line);
    }
    // The stored discount in full: a field rounded to the account's decimals would be saved
    // back rounded.
    if (p.off_percent > 0) {
        // A percentage above 0 takes precedence over a stored amount. Without one the discount is
        // an amount, and 0 is shown as an empty field.
        edtOff->setText(ActivityAddOrEditBuySellState::fullAmountText(p.off_percent));
        offType = 1;
    } else {
        edtOff->setText(p.off == 0 ? QString() : ActivityAddOrEditBuySellState::fullAmountText(p.off, p.offText));
        offType = 0;
    }
    // values() stores person 0 for a walk-in buyer, so 0 is read back as that choice.
    rahgozar = p.person_id == 0;
}

void ActivityAddOrEditPreInvoiceState::afterFirstFrame()
{
    if (!closed)
        calculateSum();
}

QString ActivityAddOrEditPreInvoiceState::title() const
{
    return isEdit ? QStringLiteral("مشاهده - ویرایش پیش‌فاکتور")
                  : QStringLiteral("پیش‌فاکتور جدید");
}

double ActivityAddOrEditPreInvoiceState::totalOf(ListMaker &lines, int offType, const QString &offText,
                                                 QString *longText)
{
    // As the sale editor does: the line editor's totals routine, then the invoice discount.
    const ListMaker::Totals sums = lines.totals();
    const Decimal lineSum = sums.exactSum();
    // A long discount amount counts with every digit typed.
    const QString offLong = ActivityAddOrEditBuySellState::longOffText(offType, offText);
    // The discount goes into one of two slots. With "10" typed and no long form, offType 1 calls
    // amount(lineSum, Decimal(), 10), and any other type calls amount(lineSum, 10, Decimal()).
    const Decimal off = offLong.isEmpty() ? InvoiceAmount::exact(Test::tDouble(offText)) : Test::tDecimal(offLong);
    const Decimal exact =
        InvoiceAmount::amount(lineSum, offType == 1 ? Decimal() : off, offType == 1 ? off : Decimal());
    // The long text stays empty when neither the lines nor the discount has a long form; values()
    // then writes the total from the double.
    if (longText)
        *longText =
            sums.sumText.isEmpty() && offLong.isEmpty() ? QString() : Test::longAmountText(exact.toAmountText());
    return exact.toDouble();
}

void ActivityAddOrEditPreInvoiceState::calculateSum()
{
    if (!listMaker)
        return;
    total = totalOf(*listMaker, offType, edtOff->text(), &totalLong);
    const QString text = Formater::amountBold(total, totalLong) + QLatin1Char(' ') + G::currency();
    // The signal is sent only when the shown text differs, but `rebuild` runs on every call, since
    // other parts may have changed under the same total.
    if (text != totalText) {
        totalText = text;
        emit totalTextChanged(totalText);
    }
    if (rebuild)
        rebuild();
}

// The id, the shown name and the line editor's buyer have to change together, or the lines would
// go on working for the earlier person.
void ActivityAddOrEditPreInvoiceState::setPerson(qint64 personId)
{
    person_id = personId;
    edtPerson->setText(Person::getName(personId));
    listMaker->buyer_id = personId;
    if (rebuild)
        rebuild();
}

void ActivityAddOrEditPreInvoiceState::setRahgozar(bool on)
{
    // person_id is left alone, so switching the walk-in choice off again brings back the person
    // picked before.
    rahgozar = on;
    if (rebuild)
        rebuild();
}

void ActivityAddOrEditPreInvoiceState::setHaveTax(bool on)
{
    // The choice is held twice, as 1 or 0 for the saved row and as a bool for the line editor;
    // both are set before the total is recalculated.
    haveTax = on ? 1 : 0;
    listMaker->haveTax = on;
    if (listMaker->refresh)
        listMaker->refresh();
    calculateSum();
}

void ActivityAddOrEditPreInvoiceState::flipOffType()
{
    offType = offType == 1 ? 0 : 1;
    // The number is dropped with its meaning: a 10 typed as a percentage would otherwise turn into
    // an amount of 10.
    edtOff->clear();
    calculateSum();
}

// Gives the first reason not to save, or an empty string when the pre-invoice may be stored.
QString ActivityAddOrEditPreInvoiceState::refusal() const
{
    if (!rahgozar && person_id < 1)
        return QStringLiteral("شخص انتخاب نشده است.");
    if (rahgozar && edtRahgozarName->text().isEmpty())
        return QStringLiteral("نام خریدار وارد نشده است.");
    // What the discount field refuses as it is typed (letters, a minus), with no field in front.
    if (const QString typed = AmountField::typedRefusal(
            edtOff->text(), offType == 1 ? QStringLiteral("درصد تخفیف کلی") : QStringLiteral("مبلغ تخفیف کلی"));
        !typed.isEmpty())
        return typed;
    // Exactly 100 percent passes.
    if (offType == 1 && Test::tDouble(edtOff->text()) > 100)
        return QStringLiteral("تخفیف نمی‌تواند بالای ۱۰۰ درصد باشد.");
    // Lines marked is_remove do not count, so a list holding nothing else is refused as empty.
    if (std::none_of(listMaker->lines.cbegin(), listMaker->lines.cend(), [](const auto &l) { return !l->is_remove; }))
        return QStringLiteral("لیست کالا نمی‌تواند خالی باشد.");
    // What the line popups refuse of a line's numbers, also for lines that reach here without one.
    qint64 row = 0;
    for (const auto &line : listMaker->lines) {
        if (line->is_remove)
            continue;
        // The row number advances for kept lines only: with the second of three lines removed, the
        // third is checked as row 2.
        if (const QString refused = InvoiceSave::lineRefusal(*line, ++row); !refused.isEmpty())
            return refused;
    }
    return {};
}

QString ActivityAddOrEditPreInvoiceState::detailsText(int offType, double off, const QString &invoiceInfo,
                                                      const QString &offLong)
{
    // The discount kind not in use is written as the integer 0, so offType 1 with 10 gives an
    // amount of 0 and a percentage of 10.
    auto number = [](bool used, double value) { return used ? JsonValue(value) : JsonValue(qint64(0)); };
    // A long discount amount is written as a number with every digit, never in exponent form.
    const JsonValue amount =
        offType != 1 && !offLong.isEmpty() ? JsonValue::number(off, offLong) : number(offType != 1, off);
    return JsonValue::object({{PreInvoice::OFF, amount},
                              {PreInvoice::OFF_PERCENT, number(offType == 1, off)},
                              {PreInvoice::INVOICE_INFO, JsonValue(invoiceInfo)}})
        .encode();
}

// Relies on `total` and `totalLong` being current, so save() calls calculateSum() first. Name,
// phone and address are blanked for a chosen person, which keeps leftover walk-in text out of the
// row.
KeyValues ActivityAddOrEditPreInvoiceState::values() const
{
    const bool walkIn = rahgozar;
    const double off = Test::tDouble(edtOff->text());
    return {{PreInvoice::CONTENT, ListStruct::encode(listMaker->lines)},
            {PreInvoice::SUM, totalLong.isEmpty() ? KeyValue::doubleText(total) : totalLong},
            {PreInvoice::HAVE_TAX, haveTax == 1 ? QStringLiteral("1") : QStringLiteral("0")},
            {PreInvoice::DATE_TIME, edtDate->text()},
            {PreInvoice::INFO, edtInfo->text()},
            {PreInvoice::PERSON_ID, walkIn ? qint64(0) : person_id},
            {PreInvoice::NAME, walkIn ? edtRahgozarName->text() : QString()},
            {PreInvoice::PHONE, walkIn ? edtPhoneRahgozar->text() : QString()},
            {PreInvoice::ADDRESS, walkIn ? edtAddressRahgozar->text() : QString()},
            {PreInvoice::DETAILS, detailsText(offType, off, edtInvoiceInfo->text(),
                                              ActivityAddOrEditBuySellState::longOffText(offType, edtOff->text()))}};
}

// Returns true only once the row is stored; false covers a refusal, a failure and a postponed save
// alike.
bool ActivityAddOrEditPreInvoiceState::save()
{
    if (closed)
        return false;
    const QString refused = refusal();
    if (!refused.isEmpty()) {
        m_prompts->message(refused);
        return false;
    }
    if (DB::inTransaction()) {
        // Inside another unit of work the commit would only release a savepoint: wait for it.
        QPointer<ActivityAddOrEditPreInvoiceState> self(this);
        // The retry runs the whole method again, so an editor closed or made invalid in the
        // meantime is not stored.
        QTimer::singleShot(20, this, [self] {
            if (self)
                self->save();
        });
        return false;
    }
    calculateSum();
    KeyValues row = values();
    qint64 newId = 0;
    try {
        Transaction unit;
        if (isEdit) {
            DB::update(PreInvoice::TABLE, row, {{PreInvoice::ID, pre_invoice_id}}, true);
        } else {
            newId = DB::generateRandomNumber(PreInvoice::TABLE);
            row.append(KeyValue(PreInvoice::ID, newId));
            DB::insert(PreInvoice::TABLE, row, true);
        }
        // An exception before this point leaves the unit uncommitted and the editor open with
        // everything typed still in it.
        unit.commit();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Unable to save the pre-invoice: ") + QString::fromUtf8(e.what());
        m_prompts->message(QStringLiteral("ذخیره انجام نشد. لطفاً دوباره تلاش کنید."));
        return false;
    }
    if (isEdit) {
        close();
    } else {
        pre_invoice_id = newId;
        // Copied to a local, so the popup can still run if this object is gone by the time the
        // page has closed.
        auto popup = showChangePopup;
        close([popup, newId] {
            if (popup)
                popup(newId);
        });
    }
    return true;
}

void ActivityAddOrEditPreInvoiceState::askForClose()
{
    // The answer may come after the editor was destroyed; the guarded pointer then reads null and
    // nothing is closed.
    QPointer<ActivityAddOrEditPreInvoiceState> self(this);
    m_prompts->ask(QStringLiteral("خروج"), QStringLiteral("آیا برای خروج مطمئن هستید؟"), QStringLiteral("بله"),
                   QStringLiteral("لغو"), [self] {
                       if (self)
                           self->close();
                   });
}

void ActivityAddOrEditPreInvoiceState::close(std::function<void()> afterwards)
{
    // Set before the page goes, so a waiting save() retry or a late afterFirstFrame() does
    // nothing.
    closed = true;
    if (popPage)
        popPage(std::move(afterwards));
    else if (afterwards)
        afterwards();
}
