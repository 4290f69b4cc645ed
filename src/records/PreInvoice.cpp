/*
 * Reads a pre-invoice into a record, defines its table and describes how it is shown and printed.
 * The discount has no columns of its own: it sits in the JSON of details, and getInstance unpacks
 * it and settles whether the amount or the percentage counts. The small getters read a single
 * column without loading the record.
 */
#include "records/PreInvoice.h"

#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/JsonDetails.h"
#include "db/RecordKind.h"
#include "db/TableTail.h"

PreInvoice_i PreInvoice::getInstance(qint64 id)
{
    // The st.text indexes below follow the order of this column list, so a column added in the
    // middle shifts those after it.
    SqlStatement st = DB::db().prepare(QStringLiteral(
        "SELECT pre_invoice_id, person_id, content, have_tax, name, phone, address, details, date_time, sum, info "
        "FROM pre_invoice WHERE pre_invoice_id = ? ORDER BY id LIMIT 1"));
    st.bind(1, id);
    PreInvoice_i p;
    if (!st.step())
        return p;
    p.pre_invoice_id = Test::tInt(st.text(0));
    p.person_id = Test::tInt(st.text(1));
    p.content = st.text(2);
    p.have_tax = Test::tInt(st.text(3)) == 1;
    p.name = st.text(4);
    p.phone = st.text(5);
    p.address = st.text(6);
    p.details = st.text(7);
    const auto details = JsonDetails::read(p.details);
    p.off = JsonDetails::extract<double>(details, OFF, 0.0);
    // Taken from the JSON number's own text and not from p.off, which may already have lost digits
    // as a double.
    p.offText = Test::longAmountText(details.value(OFF).numberText());
    p.off_percent = JsonDetails::extract<double>(details, OFF_PERCENT, 0.0);
    p.invoice_info = JsonDetails::extract<QString>(details, INVOICE_INFO, QString());
    // Only one kind of discount may stay: with off 5000 and off_percent 10, off becomes 0 and
    // offText empty, and the 10 percent remains.
    if (p.off_percent > 0) {
        p.off = 0;
        p.offText.clear();
    }
    p.date_time = st.text(8);
    p.sum = Test::tDouble(st.text(9));
    p.info = st.text(10);
    return p;
}

qint64 PreInvoice::getPersonId(qint64 id) { return Tables::getIntValue(TABLE, PERSON_ID, id); }

bool PreInvoice::haveTax(qint64 id) { return Tables::getIntValue(TABLE, HAVE_TAX, id) == 1; }

QString PreInvoice::getDateTime(qint64 id) { return Tables::getStringValue(TABLE, DATE_TIME, id); }

void PreInvoice::remove(qint64 id) { DB::softDelete(TABLE, {{ID, id}}, true); }

void PreInvoice::view(qint64 id)
{
    ScreenHooks::open(QStringLiteral("ActivityAddOrEditPreInvoice"), {{ID, id}, {PERSON_ID, qint64(0)}});
}

QList<Colume> PreInvoice::first_columes() const
{
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {CONTENT, TEXT_DEFAULT},
        {SUM, TEXT_DEFAULT},
        {HAVE_TAX, TEXT_DEFAULT},
        {PERSON_ID, INTEGER},
        {NAME, TEXT_DEFAULT},
        {PHONE, TEXT_DEFAULT},
        {ADDRESS, TEXT_DEFAULT},
        {DETAILS, TEXT_DEFAULT},
        {DATE_TIME, TEXT_DEFAULT},
        {INFO, TEXT_DEFAULT},
    };
    TableTail::append(columns, *this, TableTail::MustUpdate);
    return columns;
}

RecordKind PreInvoice::kind()
{
    RecordKind k = RecordKind::synced(14);
    // A pre-invoice is seen again in its editor.
    k.views = {{QStringLiteral("ActivityAddOrEditPreInvoice"), QStringLiteral("ثبت پیش‌فاکتور"),
                QStringLiteral("پیش‌فاکتور با موفقیت")}};
    k.afterSave = [](qint64) { return RecordKind::AfterSave::PreInvoice; };
    k.printScreen = QStringLiteral("ActivityInvoiceA4");
    return k;
}
