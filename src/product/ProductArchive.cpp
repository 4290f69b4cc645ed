/*
 * Lists archived products and variants and sets or clears their archive flag. loadData reads both
 * tables into the full list, keeping only rows the user's level allows, and filter derives the
 * shown list from it. restore and archive both end in setArchived, which turns row keys into table
 * rows, checks the edit right and writes. Writing does not touch the lists, so loadData must run
 * again before they show a change.
 */
#include "product/ProductArchive.h"

#include "account/Access.h"
#include "core/Formater.h"
#include "core/Login.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/SearchEngin.h"
#include "product/Product.h"
#include "product/ProductListData.h"
#include "product/SKU.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcArchive, "kestrova.product.archive")

namespace {

// These prefixes are written by Row::key and taken off again in targetOf, so both sides must use
// the same ones.
const QString kProduct = QStringLiteral("product");
const QString kSku = QStringLiteral("sku");

struct Target
{
    QString table;
    QString idColumn;
    qint64 id = 0;
    qint64 productId = 0; // whose edit right decides
};

// "sku7" becomes row 7 of the variant table, with its parent product looked up for the right
// check. A key without "sku" is taken as a product key, so "product12" gives 12 for both ids.
Target targetOf(const QString &key)
{
    Target t;
    if (key.contains(kSku)) {
        t.table = SKU::TABLE;
        t.idColumn = SKU::ID;
        t.id = Test::tInt(QString(key).remove(kSku));
        t.productId = t.id > 0 ? SKU::getProuctId(t.id) : 0;
    } else {
        t.table = Product::TABLE;
        t.idColumn = Product::ID;
        t.id = Test::tInt(QString(key).remove(kProduct));
        t.productId = t.id;
    }
    return t;
}

} // namespace

QString ProductArchive::Row::key() const
{
    return isVariant() ? kSku + QString::number(skuId) : kProduct + QString::number(productId);
}

// The level is read once, so a right changed later is seen only by a new object.
ProductArchive::ProductArchive() : m_viewRight(Access::getValue(QStringLiteral("view_product"))) { }

void ProductArchive::loadData()
{
    // Cleared before the right is checked, so a user without it is left with empty lists, not old
    // rows.
    m_full.clear();
    m_shown.clear();
    if (m_viewRight == 0)
        return;
    m_order = ProductListData::getLastSort();
    // Code 2 is oldest row first and 10 is latest change first. The rest start newest first,
    // including 3, which is sorted by name after both tables are read.
    QString order = m_order == 2 ? QStringLiteral("id ASC") : QStringLiteral("id DESC");
    if (m_order == 10)
        order = QStringLiteral("update_time_milli DESC");
    const QString me = Login::getLoginUserName();
    // Products, then variants, each read the same way.
    for (const QString &select :
         {QStringLiteral("SELECT product_id, 0, name, is_advanced_product, insert_by_user FROM product"),
          QStringLiteral("SELECT product_id, sku_id, name, 0, insert_by_user FROM sku")}) {
        SqlStatement st =
            DB::db().prepare(select + QStringLiteral(" WHERE remove = 0 AND archive = 1 ORDER BY ") + order);
        while (st.step()) {
            Row r;
            r.insertByUser = st.text(4);
            // At level 1 a user sees only rows they inserted themselves; the names must match
            // exactly, including case.
            if (m_viewRight == 1 && r.insertByUser != me)
                continue;
            // Both queries return five columns in the same order, with a literal 0 where one does
            // not apply: skuId is 0 for products, and a variant never counts as advanced.
            r.productId = Test::tInt(st.text(0));
            r.skuId = Test::tInt(st.text(1));
            r.name = st.text(2);
            r.advanced = Test::tInt(st.text(3)) == 1;
            m_full.append(r);
        }
    }
    if (m_order == 3)
        std::stable_sort(m_full.begin(), m_full.end(),
                         [](const Row &a, const Row &b) { return a.name.toLower() < b.name.toLower(); });
    // Applies the last search to the new rows, so a reload keeps what the user typed.
    filter(m_lastSearch);
}

void ProductArchive::filter(const QString &searchText)
{
    m_lastSearch = searchText;
    if (searchText.isEmpty()) {
        m_shown = m_full;
        for (Row &r : m_shown)
            r.score = 0;
        return;
    }
    // Each search starts again from the full list, so shortening the text brings back rows that a
    // longer one had left out.
    m_shown.clear();
    const SearchEngin::Query query = SearchEngin::prepareQuery(searchText);
    for (const Row &r : m_full) {
        const int score = SearchEngin::scoreItem(SearchEngin::prepareItem(QString(), r.name), query);
        if (score <= 0)
            continue;
        m_shown.append(r);
        m_shown.last().score = score;
    }
    // The stable sort keeps the loaded order among equal scores: 5, 9, 5 becomes 9, 5, 5 with the
    // two fives as they were.
    std::stable_sort(m_shown.begin(), m_shown.end(), [](const Row &a, const Row &b) { return a.score > b.score; });
}

ProductArchive::Outcome ProductArchive::restore(const Row &row, QString *error)
{
    return setArchived({row.key()}, false, error);
}

ProductArchive::Outcome ProductArchive::archive(const QStringList &keys, QString *error)
{
    return setArchived(keys, true, error);
}

ProductArchive::Outcome ProductArchive::setArchived(const QStringList &keys, bool archived, QString *error)
{
    // Archiving hides a product from every user of the account: a write right is needed for
    // each key, and one refusal stops the whole action before anything is written.
    QList<Target> targets;
    for (const QString &key : keys) {
        const Target t = targetOf(key);
        if (Access::isDeny(QStringLiteral("edit_product"), t.productId))
            return Outcome::Denied;
        targets.append(t);
    }
    try {
        Transaction unit;
        // One column name serves both tables. Only the named rows change: archiving a product
        // leaves the flags of its variants alone.
        for (const Target &t : targets)
            DB::update(t.table, {KeyValue(Product::ARCHIVE, archived ? QStringLiteral("1") : QStringLiteral("0"))},
                       {KeyValue(t.idColumn, t.id)}, true);
        unit.commit();
    } catch (const DbError &e) {
        qCWarning(lcArchive) << "archive flags not written:" << e.what();
        if (error)
            *error = e.message();
        return Outcome::Failed;
    }
    return Outcome::Done;
}

// Counts the full list, so a search does not change the number.
QString ProductArchive::countLine() const
{
    return QStringLiteral("تعداد کالاهای آرشیو‌شده: ") + Formater::formater_int(m_full.size())
           + QStringLiteral(" مورد ");
}
