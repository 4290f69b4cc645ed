#include "records/PreInvoice.h"

#include "core/Test.h"
#include "db/DB.h"
#include "db/JsonDetails.h"
#include "db/RecordKind.h"
#include "db/TableTail.h"

PreInvoice_i PreInvoice::getInstance(qint64 id)
{
    SqlStatement st = DB::db().prepare(QStringLiteral(
        "SELECT pre_invoice_id, person_id, content, have_tax, name, phone, address, details, date_time "
        "FROM pre_invoice WHERE pre_invoice_id = ? ORDER BY id LIMIT 1"));
    st.bind(1, id);
    PreInvoice_i p;
    if (!st.step())
        return p;
    p.pre_invoice_id = Test::tInt(st.text(0));
    p.person_id = Test::tInt(st.text(1));
    p.content = st.text(2);
    p.have_tax = Test::tInt(st.text(3));
    p.name = st.text(4);
    p.phone = st.text(5);
    p.address = st.text(6);
    const auto details = JsonDetails::read(st.text(7));
    p.off = JsonDetails::extract<double>(details, QStringLiteral("off"), 0.0);
    p.off_percent = JsonDetails::extract<double>(details, QStringLiteral("off_percent"), 0.0);
    p.invoice_info = JsonDetails::extract<QString>(details, QStringLiteral("invoice_info"), QString());
    p.date_time = st.text(8);
    return p;
}

qint64 PreInvoice::getPersonId(qint64 id) { return Tables::getIntValue(TABLE, PERSON_ID, id); }

bool PreInvoice::haveTax(qint64 id) { return Tables::getIntValue(TABLE, HAVE_TAX, id) == 1; }

QString PreInvoice::getDateTime(qint64 id) { return Tables::getStringValue(TABLE, DATE_TIME, id); }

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
