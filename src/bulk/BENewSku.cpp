/*
 * Makes new variants of a product: one for each combination of chosen attribute values, a number
 * of plain ones, or copies of an existing one. The creating functions write inside inOneUnit: they
 * draw ids together, insert row by row through _insert, mark the product as advanced and return
 * the new keys, or an error text and no keys when something throws. Attributes are stored as a
 * JSON list of a and b ids, and _normalizeAttrs turns that text into a key independent of order,
 * by which existing combinations are recognised.
 */
#include "bulk/BENewSku.h"
#include "bulk/BulkQueryRows.h"

#include "core/Login.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/DbIdDraws.h"
#include "product/Product.h"
#include "product/SKU_Value.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>
#include <QtDebug>

#include <algorithm>
#include <exception>

namespace {

// Serves as the table name and as the prefix of the returned keys, so id 123 is reported as
// "sku123".
const QString kBENewSkuSku = QStringLiteral("sku");

// The columns a copy takes from its source, in this order, each only when not blank.
const QStringList &beNewSkuCopied()
{
    // Columns that _insert fills from its own arguments, such as name, stay out of this list;
    // otherwise a copy would name them twice in one insert.
    static const QStringList columns{
        QStringLiteral("buy_price"),     QStringLiteral("sell_price"),
        QStringLiteral("sell_price2"),   QStringLiteral("invoice_info"),
        QStringLiteral("min_inventory"), QStringLiteral("min_expire"),
        QStringLiteral("weight"),        QStringLiteral("width"),
        QStringLiteral("height"),        QStringLiteral("length"),
        QStringLiteral("is_online"),     QStringLiteral("online_off"),
        QStringLiteral("online_info"),   QStringLiteral("online_key_value"),
        QStringLiteral("info"),
    };
    return columns;
}

// SQL null and a column missing from the row both become an empty string, which the callers treat
// as no value.
QString beNewSkuText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::Double)
        return KeyValue::doubleText(v.toDouble());
    return v.toString();
}

// Format 'f' without decimals keeps a large id in plain digits: 12345678 in the default format
// would read "1.23457e+07". An id stored as a JSON string takes the second path.
qint64 beNewSkuJsonId(const QJsonValue &v)
{
    if (v.isDouble())
        return Test::tInt(QString::number(v.toDouble(), 'f', 0));
    return Test::tInt(v.toVariant().toString());
}

} // namespace

QString BEText::newSkuCount(qint64 n)
{
    return QString::number(n) + QStringLiteral(" تنوع ساخته می‌شود");
}

QString BEText::newSkuDone(int n) { return QString::number(n) + QStringLiteral(" تنوع جدید اضافه شد"); }

// A query that throws is logged and gives the same empty list as a query without rows, so callers
// cannot tell the two apart.
QList<QVariantMap> BENewSku::_select(const QString &statement, const QList<qint64> &binds)
{
    try {
        SqlStatement st = DB::db().prepare(statement);
        for (int i = 0; i < binds.size(); ++i)
            st.bind(i + 1, binds[i]);
        return bulkQueryRows(st);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("BENewSku query : ") + QString::fromUtf8(e.what());
        return {};
    }
}

// Rows marked as removed are left out, so a removed variant does not stop its combination from
// being made again.
QList<BENewSku::Sku> BENewSku::_skusOf(qint64 productId)
{
    QList<Sku> out;
    const QList<QVariantMap> rows = _select(
        QStringLiteral("SELECT sku_id, name, attributes FROM sku WHERE remove = 0 AND product_id = ?"), {productId});
    for (const QVariantMap &row : rows)
        out.append(Sku{Test::tInt(beNewSkuText(row.value(QStringLiteral("sku_id")))),
                       beNewSkuText(row.value(QStringLiteral("name"))),
                       beNewSkuText(row.value(QStringLiteral("attributes")))});
    return out;
}

// The ids come as one text joined with "#". Ids below 1 and repeats are skipped and the first
// order is kept: "5#7#0#5" gives 5 and 7.
QList<qint64> BENewSku::_variablesOf(qint64 productId)
{
    QList<qint64> ids;
    const QStringList pieces = Product::getVariables(productId).split(u'#');
    for (const QString &piece : pieces) {
        const qint64 id = Test::tInt(piece);
        if (id > 0 && !ids.contains(id))
            ids.append(id);
    }
    return ids;
}

// Groups the values by attribute id; an attribute without remaining values has no entry in the
// result. An empty id list returns early, so no statement with an empty IN list is prepared.
QHash<qint64, QList<BENewSku::Value>> BENewSku::_valuesOf(const QList<qint64> &attributeIds)
{
    QHash<qint64, QList<Value>> out;
    if (attributeIds.isEmpty())
        return out;
    // The ids are integers of the product's own list, bound one by one.
    QStringList marks;
    for (int i = 0; i < attributeIds.size(); ++i)
        marks << QStringLiteral("?");
    const QList<QVariantMap> rows =
        _select(QStringLiteral("SELECT sku_value_id, name, color_code, sku_attribute_id FROM sku_value "
                               "WHERE remove = 0 AND sku_attribute_id IN (")
                    + marks.join(u',') + u')',
                attributeIds);
    for (const QVariantMap &row : rows) {
        Value v;
        v.id = Test::tInt(beNewSkuText(row.value(QStringLiteral("sku_value_id"))));
        v.name = beNewSkuText(row.value(QStringLiteral("name")));
        v.colorCode = beNewSkuText(row.value(QStringLiteral("color_code")));
        const QString attr = beNewSkuText(row.value(QStringLiteral("sku_attribute_id")));
        v.attributeId = Test::tInt(attr.isEmpty() ? QStringLiteral("0") : attr);
        out[v.attributeId].append(v);
    }
    return out;
}

// Reads the stored attribute text into pairs of attribute id and value id, in stored order. Blank
// text, broken JSON or a root that is not an array gives an empty list instead of an error.
QList<QPair<qint64, qint64>> BENewSku::_decode(const QString &attributes)
{
    QList<QPair<qint64, qint64>> pairs;
    if (attributes.trimmed().isEmpty())
        return pairs;
    QString text = attributes;
    // The bare form of older rows, [{a:1,b:11}], made JSON.
    if (text.contains(u'a') && !text.contains(QStringLiteral("\"a\""))) {
        // Replaces each a and b in the text, which works because the bare form has no other
        // letters. The test above keeps text with quoted keys out, as a second round of quotes
        // would break it.
        text.replace(u'a', QStringLiteral("\"a\""));
        text.replace(u'b', QStringLiteral("\"b\""));
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return pairs;
    for (const QJsonValue &element : doc.array()) {
        // An element that is not an object ends the reading but keeps the pairs found so far; an
        // object with an id below 1 is merely skipped.
        if (!element.isObject())
            break;
        const QJsonObject o = element.toObject();
        const qint64 a = beNewSkuJsonId(o.value(QStringLiteral("a")));
        const qint64 b = beNewSkuJsonId(o.value(QStringLiteral("b")));
        if (a < 1 || b < 1)
            continue;
        // An attribute appears once in the result: for a repeated one the last value wins at the
        // first position, so 1:11, 2:20, 1:12 gives 1:12, 2:20.
        auto it = std::find_if(pairs.begin(), pairs.end(), [a](const auto &p) { return p.first == a; });
        if (it != pairs.end())
            it->second = b;
        else
            pairs.append({a, b});
    }
    return pairs;
}

// Sorting by attribute id makes the key independent of stored order: the pairs 7:70 and 5:50 give
// "5:50,7:70". Text without usable pairs gives an empty key.
QString BENewSku::_normalizeAttrs(const QString &attributes)
{
    QList<QPair<qint64, qint64>> pairs = _decode(attributes);
    if (pairs.isEmpty())
        return {};
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto &x, const auto &y) { return x.first < y.first; });
    QStringList parts;
    for (const auto &p : pairs)
        parts << QString::number(p.first) + u':' + QString::number(p.second);
    return parts.join(u',');
}

// Value names follow the stored order, and a value with an empty name is left out rather than
// shown as a gap.
QString BENewSku::_attrsSummary(const QString &attributes)
{
    QStringList names;
    for (const auto &p : _decode(attributes)) {
        const QString name = SKU_Value::getName(p.second);
        if (!name.isEmpty())
            names << name;
    }
    return names.join(QStringLiteral(" ، "));
}

QString BENewSku::_encode(const QList<QPair<qint64, qint64>> &pairs)
{
    // Integers only: the compact JSON written directly, as QJsonDocument would write it.
    if (pairs.isEmpty())
        return QStringLiteral("[]");
    QString text;
    // An estimate: 12 characters of punctuation for each pair leave 16 for its two ids. Longer ids
    // merely make the string grow.
    text.reserve(pairs.size() * 28 + 2);
    text += u'[';
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        if (i)
            text += u',';
        text += QLatin1String("{\"a\":") + QString::number(pairs[i].first) + QLatin1String(",\"b\":")
                + QString::number(pairs[i].second) + u'}';
    }
    text += u']';
    return text;
}

// Multiplies the numbers of chosen values without building the combinations. An attribute with
// nothing chosen is passed over instead of making the product 0: counts 3, 0 and 2 give 6. When
// nothing is chosen at all the answer is 0, and kMaxNew is not applied here.
qint64 BENewSku::combinationCount(const QList<qint64> &attributeIds, const QHash<qint64, QList<qint64>> &chosen)
{
    qint64 n = 0;
    for (const qint64 id : attributeIds) {
        const qsizetype k = chosen.value(id).size();
        if (k == 0)
            continue;
        n = n == 0 ? k : n * k;
    }
    return n;
}

QList<QList<QPair<qint64, qint64>>> BENewSku::combinations(const QList<qint64> &attributeIds,
                                                           const QHash<qint64, QList<qint64>> &chosen)
{
    // The single empty combination is the seed that the first attribute extends. With nothing
    // chosen it is returned as it is, so a caller has to skip an empty combination.
    QList<QList<QPair<qint64, qint64>>> out{{}};
    for (const qint64 id : attributeIds) {
        const QList<qint64> values = chosen.value(id);
        if (values.isEmpty())
            continue;
        // Each round builds a longer list from the previous one. With values 50, 51 for attribute
        // 5 and 70, 71 for 7, the first round gives two entries and the second four, the last
        // attribute changing fastest: 50/70, 50/71, 51/70, 51/71.
        QList<QList<QPair<qint64, qint64>>> next;
        next.reserve(out.size() * values.size());
        for (const auto &combination : std::as_const(out)) {
            for (const qint64 value : values) {
                auto extended = combination;
                extended.append({id, value});
                next.append(std::move(extended));
            }
        }
        out = std::move(next);
    }
    return out;
}

// Writes one variant row and returns its id. A drawnId of 0 or less means that none is prepared,
// so one is drawn here; an empty givenUser means the logged-in user is looked up. Exceptions pass
// through to the caller, which lets inOneUnit give up the whole batch.
qint64 BENewSku::_insert(qint64 productId, const QString &attributes, const QString &name,
                         const std::optional<QVariantMap> &copyFrom, qint64 drawnId, const QString &givenUser)
{
    const qint64 skuId = drawnId > 0 ? drawnId : DB::generateRandomNumber(kBENewSkuSku);
    const QString user = givenUser.isEmpty() ? Login::getLoginUserName() : givenUser;
    KeyValues values;
    values.append(KeyValue(QStringLiteral("sku_id"), skuId));
    values.append(KeyValue(QStringLiteral("product_id"), productId));
    values.append(KeyValue(QStringLiteral("name"), name));
    // Blank attributes are left out of the insert rather than written as an empty text.
    if (!attributes.trimmed().isEmpty())
        values.append(KeyValue(QStringLiteral("attributes"), attributes));
    values.append(KeyValue(QStringLiteral("insert_by_user"), user));
    values.append(KeyValue(QStringLiteral("update_by_user"), user));
    if (copyFrom) {
        for (const QString &column : beNewSkuCopied()) {
            const QString value = beNewSkuText(copyFrom->value(column));
            if (!value.trimmed().isEmpty())
                values.append(KeyValue(column, value));
        }
    }
    DB::insert(kBENewSkuSku, values, true);
    return skuId;
}

// Looks first, so a product that is already advanced is not updated again.
void BENewSku::_markAdvanced(qint64 productId)
{
    try {
        if (Product::isAdvanced(productId))
            return;
        DB::update(QStringLiteral("product"), {KeyValue(QStringLiteral("is_advanced_product"), 1)},
                   {KeyValue(QStringLiteral("product_id"), productId)}, true);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("BENewSku._markAdvanced : ") + QString::fromUtf8(e.what());
        // Thrown on after logging, so that inOneUnit does not reach its commit and reports the
        // error.
        throw;
    }
}

// The list has at least count entries, so callers may index it by row; 0 is the mark that _insert
// reads as no id yet. A count of zero or less gives an empty list.
QList<qint64> BENewSku::drawIds(int count)
{
    // One look-up statement for all of them; a short batch (a random source that keeps
    // repeating itself) leaves the rest to the single draw of each insert.
    QList<qint64> ids = count > 0 ? DbIdDraws::draw(kBENewSkuSku, count) : QList<qint64>();
    while (ids.size() < count)
        ids.append(0);
    return ids;
}

// Runs work inside one transaction and commits when it returns normally. Work must let its
// exceptions out, because they are what keeps the commit from being reached.
BENewSku::Made BENewSku::inOneUnit(const std::function<QStringList()> &work)
{
    Made made;
    try {
        Transaction unit;
        made.keys = work();
        unit.commit();
    } catch (const std::exception &e) {
        // The keys may already be filled when commit itself throws, so they are cleared to avoid
        // reporting rows that were not committed.
        made.keys.clear();
        made.error = QString::fromUtf8(e.what());
        // A failure carries a non-empty error text even when the exception has no message, which
        // tells it apart from a run that had nothing to make.
        if (made.error.isEmpty())
            made.error = QStringLiteral("خطای ناشناخته");
    }
    return made;
}

BENewSku::Made BENewSku::_createFromAttrs(qint64 productId, const QString &productName,
                                          const QList<qint64> &attributeIds, const QHash<qint64, QList<qint64>> &chosen)
{
    return inOneUnit([&] {
        // Holds the sorted keys of the product's current variants. One without attributes adds an
        // empty key, which matches no combination made below.
        QSet<QString> existing;
        for (const Sku &sku : _skusOf(productId))
            existing.insert(_normalizeAttrs(sku.attributes));
        // What to make first, so that the ids are drawn together.
        QList<QPair<QString, QString>> toMake; // attribute text, name
        // Each value's name read once, however many combinations carry it.
        QHash<qint64, QString> valueNames;
        for (const auto &combination : combinations(attributeIds, chosen)) {
            if (combination.isEmpty())
                continue;
            // The limit counts variants to be made, not combinations looked at, so existing ones
            // do not use it up.
            if (toMake.size() >= kMaxNew)
                break;
            // The sorted copy serves the comparison alone and must be written exactly as
            // _normalizeAttrs writes its key, or existing variants would be made twice. The stored
            // JSON and the name keep the order of attributeIds.
            auto sorted = combination;
            std::stable_sort(sorted.begin(), sorted.end(),
                             [](const auto &x, const auto &y) { return x.first < y.first; });
            QStringList pieces;
            for (const auto &p : sorted)
                pieces << QString::number(p.first) + u':' + QString::number(p.second);
            if (existing.contains(pieces.join(u',')))
                continue;
            QStringList names;
            for (const auto &p : combination) {
                auto it = valueNames.constFind(p.second);
                if (it == valueNames.constEnd())
                    it = valueNames.insert(p.second, SKU_Value::getName(p.second));
                if (!it->isEmpty())
                    names << *it;
            }
            // For product "Shirt" with values Red and Large the name is "Shirt Red ، Large"; the
            // trim removes the loose blank when no value has a name.
            toMake.append(
                {_encode(combination), QString(productName + u' ' + names.join(QStringLiteral(" ، "))).trimmed()});
        }
        const QList<qint64> ids = drawIds(int(toMake.size()));
        // Read once and passed along, so _insert does not ask for it at each row.
        const QString user = Login::getLoginUserName();
        QStringList keys;
        for (qsizetype i = 0; i < toMake.size(); ++i)
            keys << kBENewSkuSku
                        + QString::number(
                            _insert(productId, toMake[i].first, toMake[i].second, std::nullopt, ids[i], user));
        // Also runs when all combinations existed already and no row was inserted.
        _markAdvanced(productId);
        return keys;
    });
}

// The new variants carry the product's name and no attributes. A count above kMaxNew is cut to it.
BENewSku::Made BENewSku::_createEmpty(qint64 productId, const QString &productName, int count)
{
    return inOneUnit([&] {
        QStringList keys;
        const QList<qint64> ids = drawIds(std::min(count, kMaxNew));
        const QString user = Login::getLoginUserName();
        for (const qint64 id : ids)
            keys << kBENewSkuSku + QString::number(_insert(productId, QString(), productName, std::nullopt, id, user));
        _markAdvanced(productId);
        return keys;
    });
}

BENewSku::Made BENewSku::_createCopy(qint64 productId, qint64 sourceSkuId, int count)
{
    // The source is read by id whatever its removal mark.
    const QList<QVariantMap> source =
        _select(QStringLiteral("SELECT * FROM sku WHERE sku_id = ? LIMIT 1"), {sourceSkuId});
    // Without a source row the answer has neither keys nor an error, and no transaction is opened.
    if (source.isEmpty())
        return {};
    const QVariantMap row = source.first();
    return inOneUnit([&] {
        QStringList keys;
        const QList<qint64> ids = drawIds(std::min(count, kMaxNew));
        const QString user = Login::getLoginUserName();
        // Copies go under the given productId, whatever product the source belongs to. They keep
        // its name and attributes unchanged, without the check for existing combinations that
        // _createFromAttrs makes; row supplies the other copied columns.
        for (const qint64 id : ids)
            keys << kBENewSkuSku
                        + QString::number(_insert(productId, beNewSkuText(row.value(QStringLiteral("attributes"))),
                                                  beNewSkuText(row.value(QStringLiteral("name"))), row, id, user));
        _markAdvanced(productId);
        return keys;
    });
}
