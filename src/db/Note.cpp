/*
 * Lists the columns of the note table in order: the primary key, the record's own id, the links to
 * other records, then content and state.
 */
#include "db/Note.h"

#include "db/TableTail.h"

QList<Colume> Note::first_columes() const
{
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {PERSON_ID, INTEGER_DEFAULT},
        {PRODUCT_ID, INTEGER_DEFAULT},
        {CHEQUE_ID, INTEGER_DEFAULT},
        {PAY_RECIVE_ID, INTEGER_DEFAULT},
        {BUY_SELL_ID, INTEGER_DEFAULT},
        {TITLE, TEXT_DEFAULT},
        {CONTENT, TEXT_DEFAULT},
        {COLOR, TEXT_DEFAULT},
        {STICKER, TEXT_DEFAULT},
        {IS_PINNED, INTEGER_DEFAULT},
        {IS_DONE, INTEGER_DEFAULT},
        {HAS_ALARM, INTEGER_DEFAULT},
        {ALARM_DATE, TEXT_DEFAULT},
        {ALARM_FIRED, INTEGER_DEFAULT},
        {INFO, TEXT_DEFAULT},
        {DATE_TIME, TEXT_DEFAULT},
    };
    // Extends the list in place, so it must run after the note's own columns are listed and before
    // the return.
    TableTail::append(columns, *this, TableTail::MustUpdate);
    return columns;
}
