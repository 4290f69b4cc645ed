/*
 * Builds the column list of the in_out table in declaration order, pairing each name constant with
 * a type constant, and passes the list through TableTail::append before returning it.
 */
#include "stock/InOut.h"

#include "db/TableTail.h"

QList<Colume> InOut::first_columes() const
{
    // The literal is needed here because the ID constant holds in_out_id, a separate plain integer
    // column. The primary key id and in_out_id both exist in the table, and InOutForm::save finds
    // rows by the latter.
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {PRODUCT_ID, INTEGER},
        {SKU_ID, INTEGER},
        {STORE_ID, INTEGER},
        {FROM_STORE_ID, INTEGER_DEFAULT},
        {BUY_SELL_ID, INTEGER},
        {PERSON_ID, INTEGER},
        {PRODUCTION_INOUT_ID, INTEGER_DEFAULT},
        {NAME, TEXT_DEFAULT},
        {INVOICE_ROW_ID, INTEGER},
        {INPUT, TEXT_DEFAULT},
        {OUTPUT, TEXT_DEFAULT},
        {FEE, TEXT_DEFAULT},
        {OFF, TEXT_DEFAULT},
        {OFF_PERCENT, TEXT_DEFAULT},
        {TAX, TEXT_DEFAULT},
        {PRICE, TEXT_DEFAULT},
        {IS_SUB, INTEGER_DEFAULT},
        {IS_FINISH, INTEGER_DEFAULT},
        {NO_BENEFIT, INTEGER_DEFAULT},
        {EXPIRY_DATE, TEXT_DEFAULT},
        {INVOICE_INFO, TEXT_DEFAULT},
        {UNIT, TEXT_DEFAULT},
        {EXPIRY_DATE_TYPE, INTEGER_DEFAULT},
        {SERVICE_ID, INTEGER},
        {SERVICE_FIX_PRICE, TEXT_DEFAULT},
        {INVOICE_COST_ID, INTEGER},
        {BACK_BUY_SELL_ID, INTEGER},
        {BACK_ATTACH_ID, INTEGER},
        {DATE_TIME, TEXT_DEFAULT},
        {INFO, TEXT_DEFAULT},
    };
    TableTail::append(columns, *this, TableTail::MustUpdate | TableTail::Year);
    return columns;
}
