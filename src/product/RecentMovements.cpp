/*
 * Finds the newest stock inputs or outputs of products and turns each one into two lines of
 * marked-up text. latest() reads the rows from in_out, and lines() looks up the product's name and
 * unit by id when it is called.
 */
#include "product/RecentMovements.h"

#include "core/Formater.h"
#include "core/Test.h"
#include "core/TimeAgo.h"
#include "db/DB.h"
#include "product/Product.h"

namespace RecentMovements {

QList<RecentMovement> latest(bool inputs, int count)
{
    // The column name is one of two fixed texts, never the caller's.
    const QString column = inputs ? QStringLiteral("input") : QStringLiteral("output");
    // COALESCE lets a null from_store_id count like 0. The cast only filters: 1.5 casts to 1 and
    // passes, and column 3 still returns the uncast 1.5. SQLite takes a negative LIMIT as no
    // limit.
    SqlStatement st =
        DB::db().prepare(QStringLiteral("SELECT in_out_id, product_id, insert_time_milli, ") + column
                         + QStringLiteral(" FROM in_out WHERE remove = 0 AND COALESCE(from_store_id, 0) = 0 "
                                          "AND product_id > 0 AND CAST(")
                         + column + QStringLiteral(" AS INTEGER) > 0 ORDER BY id DESC LIMIT ?"));
    st.bind(1, count);
    QList<RecentMovement> out;
    while (st.step())
        out.append({st.int64(0), st.int64(1), st.int64(2), Test::tDoubleUtf8(st.utf8(3))});
    return out;
}

QStringList lines(const RecentMovement &m, qint64 nowMilli)
{
    const QString name = Tables::getStringValue(Product::TABLE, Product::NAME, m.productId);
    return {Test::bold(name) + Common::ageNoteOfMilli(m.insertTimeMilli, nowMilli),
            Test::bold(Formater::formater(m.quantity)) + u' '
                + Test::small(Product::getUnit(m.productId, QStringLiteral("عدد")))};
}

} // namespace RecentMovements
