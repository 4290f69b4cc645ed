/*
 * Turns a scanned code into a list row and makes foreign text fit for display. find() asks the
 * product table first and the sku table only when that has no match, and counts each search that
 * gets as far as the database.
 */
#include "tools/BarcodeLookup.h"

#include "core/Test.h"
#include "db/DB.h"
#include "product/Product.h"

namespace {

int &barcodeLookupCount()
{
    static int n = 0;
    return n;
}

const QString &barcodeLookupUnit()
{
    static const QString unit = QStringLiteral("عدد");
    return unit;
}

} // namespace

QVariantMap ScanStruct::toMap() const
{
    return {{QStringLiteral("id"), id},      {QStringLiteral("name"), name},   {QStringLiteral("code"), code},
            {QStringLiteral("unit"), unit},  {QStringLiteral("price"), price}, {QStringLiteral("count"), count},
            {QStringLiteral("table"), table}};
}

namespace BarcodeLookup {

std::optional<ScanStruct> find(const QString &code, bool useBuyPrice)
{
    // Trimming serves this test only; the search uses the code with any spaces it came with. A
    // refused code is not counted.
    if (code.trimmed().isEmpty() || !DB::isOpen())
        return std::nullopt;
    ++barcodeLookupCount();
    // A column name cannot be bound as a parameter, so it is chosen from two fixed names.
    const QString price = useBuyPrice ? QStringLiteral("buy_price") : QStringLiteral("sell_price");
    {
        // The inner block ends this statement before the second one is prepared.
        SqlStatement st =
            DB::db().prepare(QStringLiteral("SELECT product_id, name, unit, ") + price
                             + QStringLiteral(" FROM product WHERE remove = 0 AND bar_code = ?1 LIMIT 1"));
        st.bind(1, code);
        if (st.step()) {
            ScanStruct s;
            s.id = Test::tInt(st.text(0));
            s.name = st.text(1);
            s.code = code;
            s.unit = st.text(2).isEmpty() ? barcodeLookupUnit() : st.text(2);
            s.price = Test::tDouble(st.text(3));
            s.table = QStringLiteral("product");
            return s;
        }
    }
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT sku_id, name, product_id, ") + price
                                       + QStringLiteral(" FROM sku WHERE remove = 0 AND bar_code = ?1 LIMIT 1"));
    st.bind(1, code);
    if (!st.step())
        return std::nullopt;
    ScanStruct s;
    s.id = Test::tInt(st.text(0));
    s.name = st.text(1);
    s.code = code;
    // Here column 2 is the product_id, not a unit as in the first query.
    s.unit = Product::getUnit(Test::tInt(st.text(2)), barcodeLookupUnit());
    s.price = Test::tDouble(st.text(3));
    s.table = QStringLiteral("sku");
    return s;
}

int lookups() { return barcodeLookupCount(); }

} // namespace BarcodeLookup

namespace ScanText {

QString literal(const QString &text)
{
    QString out = text;
    // The word joiner U+2060 has no width, so the text looks unchanged.
    out.replace(QLatin1Char('<'), QStringLiteral("<\u2060"));
    return out;
}

QString plain(const QString &text)
{
    // The cut comes before the joiners are added, so they do not count towards the limit. A text
    // of 250 units keeps 200 and the ellipsis, or 199 when the 200th is the first half of a pair.
    if (text.size() <= kMaxShown)
        return literal(text);
    // Never half of a character written with two UTF-16 units.
    const qsizetype cut = text.at(kMaxShown - 1).isHighSurrogate() ? kMaxShown - 1 : kMaxShown;
    return literal(text.left(cut)) + QStringLiteral("…");
}

} // namespace ScanText
