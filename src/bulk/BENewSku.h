#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

class MyPopupDialog;
class QWidget;

// New variants of one product, made from the bulk editor: every combination of chosen attribute
// values, a number of empty variants, or copies of an existing variant. A creation is one unit
// of work: every insert and the product's advanced flag, all or nothing, so a failure part-way
// leaves neither stray variants nor a half-marked product.
//
// The attribute text of a variant is a JSON array of {"a": attribute id, "b": value id}, written
// without spaces; older rows may carry the bare form [{a:1,b:11}].
class BENewSku
{
public:
    static constexpr int kMaxNew = 200;

    // One value an attribute offers.
    struct Value
    {
        qint64 id = 0;
        QString name;
        QString colorCode;
        qint64 attributeId = 0;
    };
    // One live variant of the product.
    struct Sku
    {
        qint64 id = 0;
        QString name;
        QString attributes;
    };
    // What a creation gave: the row keys ("sku" + id) made, or the error that undid all of it.
    struct Made
    {
        QStringList keys;
        QString error; // empty when it went through
    };

    // The dialog (defined with the screens): answers once with the keys of the variants made,
    // or none when the product id is < 1, the dialog was cancelled or the creation failed. It
    // opens only for a user who may add products; otherwise the no-access dialog shows.
    using Answer = std::function<void(const std::optional<QStringList> &keys)>;
    static MyPopupDialog *show(QWidget *context, qint64 productId, Answer answer);

    static Made _createFromAttrs(qint64 productId, const QString &productName, const QList<qint64> &attributeIds,
                                 const QHash<qint64, QList<qint64>> &chosen);
    static Made _createEmpty(qint64 productId, const QString &productName, int count);
    static Made _createCopy(qint64 productId, qint64 sourceSkuId, int count);

    // One variant's insert as the user's write; throws on a database error (the caller's unit
    // of work rolls back). Returns the new sku_id: drawnId when given (> 0, one of drawIds),
    // else one drawn here. `user` is the signed-in user's name when the caller has read it
    // once for many inserts; empty, it is read here.
    static qint64 _insert(qint64 productId, const QString &attributes, const QString &name,
                          const std::optional<QVariantMap> &copyFrom = std::nullopt, qint64 drawnId = 0,
                          const QString &user = QString());
    // Sets is_advanced_product unless the product already is; an error is logged and thrown.
    static void _markAdvanced(qint64 productId);

    // The rows of a statement (ids bound in order); an error is logged as "BENewSku query : "
    // and gives no rows.
    static QList<QVariantMap> _select(const QString &statement, const QList<qint64> &binds = {});
    static QList<Sku> _skusOf(qint64 productId);
    static QList<qint64> _variablesOf(qint64 productId);
    static QHash<qint64, QList<Value>> _valuesOf(const QList<qint64> &attributeIds);

    // attribute id -> value id, in the order the pairs come (a later pair of an attribute
    // replaces the earlier one in place); pairs with an id < 1 are skipped.
    static QList<QPair<qint64, qint64>> _decode(const QString &attributes);
    // "1:11,3:20": the pairs sorted by attribute id; empty without pairs.
    static QString _normalizeAttrs(const QString &attributes);
    // The value names joined by " ، ", empty names left out.
    static QString _attrsSummary(const QString &attributes);
    // The text of one combination, one object per attribute in the given order.
    static QString _encode(const QList<QPair<qint64, qint64>> &pairs);

    // How many combinations the chosen values give (existing ones counted): the product over
    // the attributes that have a chosen value; 0 when none has.
    static qint64 combinationCount(const QList<qint64> &attributeIds, const QHash<qint64, QList<qint64>> &chosen);
    // Every combination, the first attribute varying slowest; attributes without a chosen
    // value add nothing.
    static QList<QList<QPair<qint64, qint64>>> combinations(const QList<qint64> &attributeIds,
                                                            const QHash<qint64, QList<qint64>> &chosen);

private:
    // count new sku ids, distinct and free, drawn together; 0 in the places a short batch left.
    static QList<qint64> drawIds(int count);
    static Made inOneUnit(const std::function<QStringList()> &work);
};

// The bulk editor's messages of new variants.
namespace BEText {
// n + " تنوع ساخته می‌شود"
QString newSkuCount(qint64 n);
// n + " تنوع جدید اضافه شد"
QString newSkuDone(int n);
} // namespace BEText
