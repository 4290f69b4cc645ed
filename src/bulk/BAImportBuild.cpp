/*
 * Turns the mapped columns of an imported table into rows of field key to value text. A _BuildRun
 * looks up the mapped fields once, step() converts a slice of rows per call, so a caller can do
 * other work in between, and take() hands over the rows and counts; _build() does all of it in one
 * call. Each cell goes through the converter for its column's type, and a cell that gives no value
 * leaves its key out of the row. Results for group, tag and store names are kept per cell text for
 * the length of a run, and new groups are written to the database while the rows are converted.
 */
#include "bulk/BAImportMapping.h"

#include "bulk/BAColumns.h"
#include "bulk/BADate.h"

#include "core/JalaliCalendar.h"
#include "core/Test.h"
#include "core/grid/BulkNumPadTools.h"
#include "db/DB.h"
#include "records/Store.h"

#include <QDate>
#include <QDebug>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace {

// Exponent forms ("1e5", "1.00E+05") are read as their value; larger exponents than this give
// no number (a price of a hundred thousand digits is no price).
constexpr int kBaBuildMaxExponent = 30;

// Each id has a '#' on both sides: 3 and 7 give "#3#7#". No ids give an empty string rather than a
// lone "#", and convert() then leaves the key out.
QString baBuildJoinIds(const QList<qint64> &ids)
{
    if (ids.isEmpty())
        return QString();
    QString out = QStringLiteral("#");
    for (qint64 id : ids)
        out += QString::number(id) + QLatin1Char('#');
    return out;
}

// A live group of that name and type (and parent when above 0); 0 when none or on failure.
qint64 baBuildFindGroup(const QString &name, qint64 type, qint64 parent, const char *where)
{
    try {
        // Without a parent the query does not look at the parent column; main groups and tags are
        // searched that way. The third placeholder exists only in the first text, so the bind
        // below has to test the same condition.
        SqlStatement st = DB::db().prepare(
            parent > 0
                ? QStringLiteral("SELECT product_category_id FROM product_category WHERE remove = 0 AND name = ? "
                                 "AND type = ? AND parent = ? LIMIT 1")
                : QStringLiteral("SELECT product_category_id FROM product_category WHERE remove = 0 AND name = ? "
                                 "AND type = ? LIMIT 1"));
        st.bind(1, name).bind(2, type);
        if (parent > 0)
            st.bind(3, parent);
        if (st.step())
            return Test::tInt(st.text(0));
    } catch (const std::exception &e) {
        qDebug().noquote() << QString::fromLatin1(where) + QString::fromUtf8(e.what());
    }
    return 0;
}

} // namespace

namespace BAImport {

std::optional<QString> _numberValue(const QString &text)
{
    // Digits are made Latin first, because the filter further down keeps only '0' to '9' and would
    // drop Persian ones.
    const QString en = BulkNumPadTools::toEn(text).trimmed();
    static const QRegularExpression exponent(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)[eE]([+-]?\\d+)$"));
    // Exponent forms must be caught before the filter below, which would drop the letter and the
    // plus sign: "1e5" would read as 15 and "1.00E+05" as 1.0005. An exponent of 30 is still
    // taken; 31, or one too long for an int, gives no number.
    if (const QRegularExpressionMatch m = exponent.match(en); m.hasMatch()) {
        bool ok = false;
        const int e = m.captured(2).toInt(&ok);
        if (!ok || e > kBaBuildMaxExponent || e < -kBaBuildMaxExponent)
            return std::nullopt;
        const std::optional<Decimal> v = Decimal::fromText(QStringView(en));
        if (!v)
            return std::nullopt;
        return BulkNumPadTools::norm(*v);
    }
    // Thousands separators, currency words and spaces fall away here: "1,250 IRR" leaves "1250".
    // Points and minus signs are kept wherever they stand, and parsePlain decides whether the rest
    // is a number.
    QString kept;
    kept.reserve(en.size());
    for (const QChar c : en)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('-'))
            kept += c;
    const std::optional<Decimal> v = BulkNumPadTools::parsePlain(kept);
    if (!v)
        return std::nullopt;
    return BulkNumPadTools::norm(*v);
}

QString _dateValue(const QString &text, int dateType)
{
    // The reader gives a date cell as a Gregorian date-time; a grid keeping Jalali dates gets
    // the same day in its calendar.
    static const QRegularExpression cell(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?Z$"));
    // With a dateType other than 1, "2024-03-20T00:00:00Z" becomes "1403/01/01"; the time part is
    // matched but not used. With dateType 1, and for text of any other form, the trimmed text goes
    // to BADate::normalize instead.
    const QString t = text.trimmed();
    if (const QRegularExpressionMatch m = cell.match(t); m.hasMatch() && dateType != 1) {
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        const CalendarDay j = d.isValid() ? JalaliCalendar::fromDate(d) : CalendarDay{};
        if (j.isValid())
            return QString::number(j.year) + QLatin1Char('/')
                   + QStringLiteral("%1").arg(j.month, 2, 10, QLatin1Char('0')) + QLatin1Char('/')
                   + QStringLiteral("%1").arg(j.day, 2, 10, QLatin1Char('0'));
    }
    return BADate::normalize(t);
}

std::optional<bool> _parseBool(const QString &text)
{
    // The words go through _norm() just as the cell does, so letter case and spaces make no
    // difference: " ON " is found as "on".
    static const QSet<QString> yes = [] {
        QSet<QString> s;
        for (const char16_t *w : {u"1", u"true", u"yes", u"بله", u"روشن", u"دارد", u"فعال", u"on"})
            s.insert(_norm(QString::fromUtf16(w)));
        return s;
    }();
    static const QSet<QString> no = [] {
        QSet<QString> s;
        for (const char16_t *w : {u"0", u"false", u"no", u"خیر", u"خاموش", u"ندارد", u"غیرفعال", u"off"})
            s.insert(_norm(QString::fromUtf16(w)));
        return s;
    }();
    const QString n = _norm(text);
    if (yes.contains(n))
        return true;
    if (no.contains(n))
        return false;
    // A word in neither list gives no answer, and convert() then leaves the key out instead of
    // storing "0".
    return std::nullopt;
}

// Resolves "main/sub" text to "mainId|subId". Only the first two pieces count. An empty value
// means the main group was neither found nor made; a missing sub-group only leaves a 0, as in
// "12|0".
_GroupResult _resolveGroup(const QString &text, bool createGroups)
{
    _GroupResult result;
    QString t = text.trimmed();
    if (t.isEmpty())
        return result;
    // Both other separators become a slash, so "Drinks > Tea" and "Drinks\Tea" split into the same
    // two names.
    t.replace(QLatin1Char('>'), QLatin1Char('/'));
    t.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList pieces = t.split(QLatin1Char('/'));
    const QString mainName = pieces.value(0).trimmed();
    const std::optional<QString> subName =
        pieces.size() > 1 ? std::optional<QString>(pieces[1].trimmed()) : std::nullopt;
    if (mainName.isEmpty())
        return result;

    const auto findOrCreate = [&](const QString &name, qint64 type, qint64 parent) -> qint64 {
        if (name.isEmpty())
            return 0;
        if (const qint64 id = baBuildFindGroup(name, type, parent, "BAImport._resolveGroup : "); id > 0)
            return id;
        if (!createGroups)
            return 0;
        try {
            const qint64 id = DB::generateRandomNumber(QStringLiteral("product_category"));
            DB::insert(QStringLiteral("product_category"),
                       {{QStringLiteral("product_category_id"), id},
                        {QStringLiteral("name"), name},
                        {QStringLiteral("type"), type},
                        {QStringLiteral("parent"), parent}},
                       true);
            // Counted only once the insert has returned; when it throws, the caller gets 0 as for
            // a group not found.
            ++result.created;
            return id;
        } catch (const std::exception &e) {
            qDebug().noquote() << QStringLiteral("BAImport._resolveGroup insert : ") + QString::fromUtf8(e.what());
            return 0;
        }
    };

    // The main group comes first because its id is the parent under which the sub-group is
    // searched and created.
    const qint64 mainId = findOrCreate(mainName, 1, 0);
    if (mainId <= 0)
        return result;
    const qint64 subId = subName ? findOrCreate(*subName, 2, mainId) : 0;
    result.value = QString::number(mainId) + QLatin1Char('|') + QString::number(subId);
    return result;
}

// Tags are groups of type 3 and are only looked up, never created. Unknown names are dropped, and
// a repeated tag gives its id once, at its first place.
QString _resolveTags(const QString &text)
{
    static const QRegularExpression split(QStringLiteral("[،,;#|]"));
    QList<qint64> ids;
    for (const QString &piece : text.split(split)) {
        const QString name = piece.trimmed();
        if (name.isEmpty())
            continue;
        const qint64 id = baBuildFindGroup(name, 3, 0, "BAImport._resolveTags : ");
        if (id >= 1 && !ids.contains(id))
            ids.append(id);
    }
    return baBuildJoinIds(ids);
}

QString _resolveStore(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QString();
    try {
        // The text is tried as a store id first and as a store name second, so a number that is no
        // store's id can still match a store with that name. Names must be equal, apart from
        // spaces at the ends.
        const qint64 asId = Test::tInt(t);
        if (asId > 0 && !Store::getName(asId).isEmpty())
            return QString::number(asId);
        for (const qint64 id : Store::getStoresId())
            if (Store::getName(id).trimmed() == t)
                return QString::number(id);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("BAImport._resolveStore : ") + QString::fromUtf8(e.what());
    }
    return QString();
}

struct _BuildRun::Data
{
    explicit Data(const BATable &t) : table(t) { }
    // A reference, not a copy: the table must outlive the run and stay unchanged until the last
    // step().
    const BATable &table;
    int dateType = 0;
    bool skipNameless = false;
    bool createGroups = false;
    BAImportResult result;
    // The three caches are keyed by the trimmed cell text. Failed lookups are stored too, so a
    // thousand rows with the same unknown name cost one lookup.
    QHash<QString, _GroupResult> groups;
    QHash<QString, QString> tags;
    QHash<QString, QString> stores;
    QList<std::pair<int, BAColumn>> fields; // the mapped fields, looked up once
    qsizetype first = 0;
    qsizetype next = 0;

    void convert(const QStringList &row);
};

_BuildRun::_BuildRun(const BATable &table, const BAImportMapping &mapping, bool hasHeader, bool skipNameless,
                     bool createGroups, bool replaceAll, int dateType)
    : d(std::make_unique<Data>(table))
{
    d->dateType = dateType;
    d->skipNameless = skipNameless;
    d->createGroups = createGroups;
    d->result.replaceAll = replaceAll;
    for (auto it = mapping.cbegin(); it != mapping.cend(); ++it)
        if (const std::optional<BAColumn> c = BAColumns::byKey(it.value()))
            d->fields.append({it.key(), *c});
    // Both positions start after the header row; qMin keeps them inside an empty table.
    d->first = d->next = qMin<qsizetype>(hasHeader ? 1 : 0, table.size());
}

// Data is defined in this file, and deleting it through the unique_ptr needs the full type.
_BuildRun::~_BuildRun() = default;

bool _BuildRun::step(qsizetype rows)
{
    // Comparing with the rows left, instead of adding first, keeps a huge `rows` from overflowing.
    // A `rows` of 0 still converts one row while any are left, so a loop on step() comes to an
    // end.
    const qsizetype end = rows >= d->table.size() - d->next ? d->table.size() : d->next + qMax<qsizetype>(1, rows);
    for (; d->next < end; ++d->next)
        d->convert(d->table[d->next]);
    return d->next < d->table.size();
}

qsizetype _BuildRun::done() const { return d->next - d->first; }
qsizetype _BuildRun::total() const { return d->table.size() - d->first; }

// Moves the result out, so call it once, after the last step().
BAImportResult _BuildRun::take() { return std::move(d->result); }

void _BuildRun::Data::convert(const QStringList &row)
{
    QMap<QString, QString> values;
    for (const auto &[index, field] : fields) {
        const QString raw = _cell(row, index);
        const QString cell = raw.trimmed();
        if (cell.isEmpty())
            continue;
        std::optional<QString> value;
        switch (field.type) {
        case BAType::price:
        case BAType::number:
            value = _numberValue(cell);
            break;
        case BAType::boolean:
            if (const std::optional<bool> b = _parseBool(cell))
                value = *b ? QStringLiteral("1") : QStringLiteral("0");
            break;
        case BAType::group: {
            auto found = groups.find(cell);
            if (found == groups.end()) {
                const _GroupResult g = _resolveGroup(cell, createGroups);
                // Both counts go by distinct cell text, not by row: ten rows with one unknown
                // group add 1 to groupsNotFound.
                result.groupsMade += g.created;
                if (g.value.isEmpty())
                    ++result.groupsNotFound;
                found = groups.insert(cell, g);
            }
            if (!found->value.isEmpty())
                value = found->value;
            break;
        }
        case BAType::tags: {
            auto found = tags.find(cell);
            if (found == tags.end())
                found = tags.insert(cell, _resolveTags(cell));
            if (!found->isEmpty())
                value = *found;
            break;
        }
        case BAType::date:
            value = _dateValue(cell, dateType);
            break;
        case BAType::store: {
            auto found = stores.find(cell);
            if (found == stores.end())
                found = stores.insert(cell, _resolveStore(cell));
            if (!found->isEmpty())
                value = *found;
            break;
        }
        default:
            // Text that is too long is cut to maxLen UTF-16 units, not refused; a maxLen of 0 sets
            // no bound.
            value = field.maxLen > 0 && cell.size() > field.maxLen ? cell.left(field.maxLen) : cell;
            break;
        }
        // When two columns are mapped to one key, the later one that has a value wins.
        if (value && !value->isEmpty())
            values.insert(field.key, *value);
    }
    // The converted values are checked, so a row also counts as nameless when no column is mapped
    // to the name. With skipNameless off, even a row without a single value is kept.
    if (!values.value(QStringLiteral("name")).trimmed().isEmpty() || !skipNameless)
        result.rows.append(values);
    else
        ++result.skipped;
}

BAImportResult _build(const BATable &table, const BAImportMapping &mapping, bool hasHeader, bool skipNameless,
                      bool createGroups, bool replaceAll, int dateType)
{
    _BuildRun run(table, mapping, hasHeader, skipNameless, createGroups, replaceAll, dateType);
    // The table's full size is at least the number of rows left, so this one call reaches the end.
    run.step(table.size());
    return run.take();
}

} // namespace BAImport
