#include "records/PreInvoice.h"

#include "db/RecordKind.h"
#include "db/TableTail.h"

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
