#include "invoice/Buy_Sell.h"

#include "db/TableTail.h"

QList<Colume> Buy_Sell::first_columes() const
{
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {BUYER_ID, INTEGER},
        {SELLER_ID, INTEGER},
        {AMOUNT, TEXT_DEFAULT},
        {NAME, TEXT_DEFAULT},
        {PAY, TEXT_DEFAULT},
        {OFF, TEXT_DEFAULT},
        {OFF_PERCENT, TEXT_DEFAULT},
        {HAVE_TAX, INTEGER},
        {INVOICE_NUMBER, INTEGER_DEFAULT},
        {INVOICE_INFO, TEXT_DEFAULT},
        {TRACKING_CODE, TEXT_DEFAULT},
        {SEND_STATUS, INTEGER_DEFAULT},
        {INFO, TEXT_DEFAULT},
        {DATE_TIME, TEXT_DEFAULT},
    };
    TableTail::append(columns, *this, TableTail::MustUpdate | TableTail::Year);
    return columns;
}
