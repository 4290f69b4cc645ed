/*
 * Loads, lists, searches, checks and stores the services of the catalogue. Amounts travel in two
 * forms: a double to calculate with and, where that cannot hold the figure whole, the stored text
 * in LONG_AMOUNTS. Loading fills both, refusal judges the text when there is one, and save writes
 * it back, so the digits survive an edit. Reads and writes of a single price go through
 * PriceColumn with the names from priceColumns.
 */
#include "records/Service.h"

#include "db/RecordKind.h"
#include "db/RecordRow.h"
#include "records/PriceColumn.h"

#include "core/Common.h"
#include "core/InputFormatters.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/SearchEngin.h"
#include "db/StoredRow.h"
#include "db/TableTail.h"

QList<Colume> Service::first_columes() const
{
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {NAME, TEXT_DEFAULT},
        {FIX_PRICE, TEXT_DEFAULT},
        {PRICE, TEXT_DEFAULT},
        {TAX, TEXT_DEFAULT},
        {UNIT, TEXT_DEFAULT},
        {INVOICE_INFO, TEXT_DEFAULT},
        {INFO, TEXT_DEFAULT},
    };
    TableTail::append(columns, *this, TableTail::MustUpdate);
    return columns;
}

// The only columns getPrice and updatePrice accept. TAX is not among them, so asking for it there
// reads 0 and writes nothing; getTax reads it directly.
const QStringList &Service::priceColumns()
{
    static const QStringList columns{PRICE, FIX_PRICE};
    return columns;
}

Service_i Service::getInstance(qint64 id)
{
    Service_i s;
    const auto row = StoredRow::read(TABLE, id);
    if (!row)
        return s;
    // Fields and columns share their names: s.NAME is the record's value, plain NAME the column it
    // is read from.
    s.ID = Test::tInt(row->text(ID));
    s.NAME = row->text(NAME);
    // Each amount as a double, and in its stored text too where a double cannot hold it whole.
    const auto num = [&](const QString &c) {
        const QString t = row->text(c);
        s.LONG_AMOUNTS.read(c, t);
        return Test::tDouble(t);
    };
    s.FIX_PRICE = num(FIX_PRICE);
    s.PRICE = num(PRICE);
    s.TAX = num(TAX);
    s.UNIT = row->text(UNIT);
    s.INVOICE_INFO = row->text(INVOICE_INFO);
    s.INFO = row->text(INFO);
    return s;
}

QString Service::getName(qint64 id) { return Tables::getStringValue(TABLE, NAME, id); }

QString Service::getUnit(qint64 id, const QString &def) { return RecordRow::textOr(TABLE, UNIT, id, def); }

double Service::getPrice(qint64 id, const QString &column)
{
    return PriceColumn::read(TABLE, priceColumns(), id, column);
}

void Service::updatePrice(qint64 id, const QString &column, double value)
{
    PriceColumn::write(TABLE, priceColumns(), id, column, value);
}

double Service::getTax(qint64 id) { return Tables::getDoubleValue(TABLE, TAX, id); }

void Service::remove(qint64 id) { DB::softDelete(TABLE, {KeyValue(ID, id)}, true); }

void Service::view(qint64 id) { ScreenHooks::open(QStringLiteral("ActivityViewService"), {{ID, id}}); }

// right sets how much is listed: 0 or less gives nothing, 1 only the services inserted by
// userName, and above 1 every live one.
QList<Service_i> Service::listServices(int right, const QString &userName)
{
    QList<Service_i> out;
    if (right <= 0)
        return out;
    SqlStatement st = DB::db().prepare(QStringLiteral(
        "SELECT service_id, name, unit, price, fix_price, insert_by_user FROM service WHERE remove = 0 ORDER BY id"));
    while (st.step()) {
        if (right == 1 && st.text(5) != userName)
            continue;
        // Tax and the two info texts are not read here and keep their defaults. save writes those
        // columns too, so an edit has to start from getInstance and not from a listed record.
        Service_i s;
        s.ID = st.int64(0);
        s.NAME = st.text(1);
        s.UNIT = st.text(2);
        const QString price = st.text(3), fixPrice = st.text(4);
        s.PRICE = Test::tDouble(price);
        s.FIX_PRICE = Test::tDouble(fixPrice);
        s.LONG_AMOUNTS.read(PRICE, price);
        s.LONG_AMOUNTS.read(FIX_PRICE, fixPrice);
        out.append(s);
    }
    return out;
}

QList<Service_i> Service::search(const QList<Service_i> &services, const QString &text)
{
    if (text.isEmpty())
        return services;
    const SearchEngin::Query query = SearchEngin::prepareQuery(text);
    QList<Service_i> out;
    // Works on a copy, so the score is set in the result and the caller's list stays unchanged.
    for (Service_i s : services) {
        s.SEARCH_SCORE = SearchEngin::scoreItem(SearchEngin::prepareItem(QString(), s.NAME), query);
        if (s.SEARCH_SCORE > 0)
            out.append(s);
    }
    // Stable, so equal scores keep their order from the list: scores 5, 8, 5 come out as 8 and
    // then the two 5s as they stood.
    std::stable_sort(out.begin(), out.end(),
                     [](const Service_i &a, const Service_i &b) { return a.SEARCH_SCORE > b.SEARCH_SCORE; });
    return out;
}

// Adds up the service's live lines in in_out: the first figure is the sum of input, the second
// that of output.
QPair<double, double> Service::receivedAndProvided(qint64 id)
{
    QList<double> in, out;
    SqlStatement st =
        DB::db().prepare(QStringLiteral("SELECT input, output FROM in_out WHERE service_id = ? AND remove = 0"));
    st.bind(1, id);
    while (st.step()) {
        in.append(Test::tDouble(st.text(0)));
        out.append(Test::tDouble(st.text(1)));
    }
    return {Common::sum(in), Common::sum(out)};
}

// Gives the first objection found, in the order name, price, fix price, tax; an empty text means
// the values may be saved.
QString Service::refusal(const Service_i &values)
{
    if (values.NAME.isEmpty())
        return QStringLiteral("عنوان خدمت وارد نشده است.");
    // A long stored text is judged as the field judges a typed one.
    const auto amount = [&values](const QString &column, double value, const QString &label) {
        const QString text = values.LONG_AMOUNTS.text(column);
        return text.isEmpty() ? AmountField::valueRefusal(value, label) : AmountField::typedRefusal(text, label);
    };
    for (const QString &r : {amount(PRICE, values.PRICE, QStringLiteral("قیمت")),
                             amount(FIX_PRICE, values.FIX_PRICE, QStringLiteral("هزینه تمام شده")),
                             amount(TAX, values.TAX, QStringLiteral("درصد مالیات بر ارزش افزوده"))}) {
        if (!r.isEmpty())
            return r;
    }
    return {};
}

QString Service::save(qint64 id, bool isNew, const Service_i &values)
{
    // Checked before anything is written, so a refused record leaves the stored row as it was and
    // the caller gets the message.
    if (QString r = refusal(values); !r.isEmpty())
        return r;
    // An amount the record keeps a long text of is written as that text, every digit of it.
    const auto amount = [&values](const QString &column, double value) {
        const QString text = values.LONG_AMOUNTS.text(column);
        return text.isEmpty() ? KeyValue(column, value) : KeyValue(column, text);
    };
    KeyValues row{{NAME, values.NAME},
                  {UNIT, values.UNIT},
                  amount(PRICE, values.PRICE),
                  amount(FIX_PRICE, values.FIX_PRICE),
                  {INVOICE_INFO, values.INVOICE_INFO},
                  amount(TAX, values.TAX),
                  {INFO, values.INFO}};
    RecordRow::save(TABLE, ID, id, isNew, row);
    return {};
}

RecordKind Service::kind() { return RecordKind::synced(16); }
