#include "bulk/BASave.h"

#include "bulk/ActivityBulkAddState.h"
#include "bulk/BASkuTools.h"
#include "bulk/BAValidation.h"
#include "bulk/BPKeys.h"

#include "core/G.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/Test.h"
#include "core/grid/BulkNumPadTools.h"
#include "db/DB.h"
#include "records/Inventory.h"
#include "records/Store.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

namespace {

bool baSaveIdTaken(const QString &table, qint64 id)
{
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" WHERE ") + table
                                       + QStringLiteral("_id = ? LIMIT 1"));
    st.bind(1, id);
    const bool taken = st.step();
    st.reset();
    return taken;
}

// A stored quantity or price: every digit, a whole number with one decimal ("5.0").
QString baSaveAmount(const Decimal &d) { return d.toAmountText(); }

} // namespace

QString BASave::imgAddressOf(bool sku, qint64 id)
{
    return G::imgDir() + (sku ? QStringLiteral("sku_") : QStringLiteral("product_")) + QString::number(id)
           + QStringLiteral(".jpg");
}

QString BASave::_imgAddress(const BARow &row) { return imgAddressOf(row.isSku, row.id); }

QString BASave::skuName(const _ActivityBulkAddState &s, const BARow &variant, const BARow &product)
{
    const QString own = s._raw(variant, s._nameColumn).trimmed();
    if (!own.isEmpty())
        return own;
    const QString joined = s._raw(product, s._nameColumn).trimmed() + QLatin1Char(' ')
                           + BASkuTools::summary(s._rawKey(variant, QStringLiteral("attributes")));
    return joined.trimmed();
}

BASaveSummary BASave::summary(const _ActivityBulkAddState &s, const QList<BARow *> &rows)
{
    BASaveSummary out;
    for (const BARow *r : rows) {
        const Decimal inv = s._num(*r, QStringLiteral("__inventory"));
        const Decimal sub = s._num(*r, QStringLiteral("__inventory_sub"));
        if (!inv.isZero() || !sub.isZero())
            ++out.k;
        out.q += inv + sub;
        out.v += inv * s._num(*r, QStringLiteral("buy_price")) + sub * s._num(*r, QStringLiteral("buy_price_sub"));
    }
    return out;
}

QString BASave::value(const BARow &row, const BAColumn &column) const
{
    const QString text = m_s._raw(row, column).trimmed();
    if (text.isEmpty() || !column.isNumeric())
        return text;
    return BulkNumPadTools::norm(Test::tDecimal(BulkNumPadTools::toEn(text)));
}

qint64 BASave::freeId(const BARow &row)
{
    const QString table = row.isSku ? QStringLiteral("sku") : QStringLiteral("product");
    qint64 id = row.id;
    if (id >= 1 && !baSaveIdTaken(table, id))
        return id;
    // Taken since the row was made (a synchronised record of another device): a new one.
    for (;;) {
        id = DB::generateRandomNumber(table);
        if (!m_s._usedIds.contains(id))
            break;
    }
    m_s._usedIds.insert(id);
    return id;
}

void BASave::_insertProduct(const BARow &row, bool advanced, const QString &user)
{
    const qint64 id = m_ids.value(&row);
    KeyValues v{{QStringLiteral("product_id"), id},
                {QStringLiteral("is_advanced_product"), advanced ? QStringLiteral("1") : QStringLiteral("0")}};
    if (advanced && !row.variables.trimmed().isEmpty())
        v.append({QStringLiteral("variables"), row.variables});
    v.append({QStringLiteral("insert_by_user"), user});
    v.append({QStringLiteral("update_by_user"), user});
    const bool qty = m_s._num(row, QStringLiteral("qty")).sign() > 0;
    const bool zarib = m_s._num(row, QStringLiteral("zarib")).sign() > 0;
    for (const BAColumn &c : m_s._allColumns()) {
        if (BPKeys::isVirtual(c.key) || !c.onProduct)
            continue;
        if (advanced && !c.onAdvancedProduct())
            continue;
        const QString text = value(row, c);
        if (text.isEmpty())
            continue;
        if (c.key == QLatin1String("zarib")) {
            if (!qty)
                v.append({c.key, text});
        } else if (c.key == QLatin1String("qty")) {
            if (!zarib)
                v.append({QStringLiteral("details"),
                          QStringLiteral("{\"qty\":") + baSaveAmount(Test::tDecimal(text)) + QLatin1Char('}')});
        } else if (c.type == BAType::group) {
            const qsizetype bar = text.indexOf(QLatin1Char('|'));
            const QString sub = bar < 0 ? QString() : text.mid(bar + 1).trimmed();
            v.append({QStringLiteral("main_group"), bar < 0 ? text : text.left(bar).trimmed()});
            v.append({QStringLiteral("sub_group"), sub.isEmpty() ? QStringLiteral("0") : sub});
        } else {
            v.append({c.key, text});
        }
    }
    DB::insert(QStringLiteral("product"), v, true);
}

void BASave::_insertSku(const BARow &variant, const BARow &product, const QString &user)
{
    KeyValues v{{QStringLiteral("sku_id"), m_ids.value(&variant)},
                {QStringLiteral("product_id"), m_ids.value(&product)},
                {QStringLiteral("insert_by_user"), user},
                {QStringLiteral("update_by_user"), user}};
    for (const BAColumn &c : m_s._allColumns()) {
        if (BPKeys::isVirtual(c.key) || !c.onSku || c.inheritedBySku())
            continue;
        const QString text = c.key == QLatin1String("name") ? skuName(m_s, variant, product) : value(variant, c);
        if (!text.isEmpty())
            v.append({c.key, text});
    }
    DB::insert(QStringLiteral("sku"), v, true);
}

bool BASave::_insertInventory(const BARow &row, const QString &dateTime, qint64 defStore, qint64 productId,
                              qint64 skuId, const QString &user)
{
    const Decimal main = m_s._num(row, QStringLiteral("__inventory"));
    const Decimal sub = row.isSku ? Decimal() : m_s._num(row, QStringLiteral("__inventory_sub"));
    if (main.isZero() && sub.isZero())
        return false;
    const QString expiry = m_s._rawKey(row, QStringLiteral("__expire")).trimmed();
    const qint64 chosen = Test::tInt(m_s._rawKey(row, QStringLiteral("__store")).trimmed());
    const qint64 store = chosen >= 1 ? chosen : defStore;
    const auto addInOut = [&](const Decimal &quantity, const Decimal &price, bool isSub) {
        KeyValues v{{QStringLiteral("product_id"), productId}};
        if (skuId > 0)
            v.append({QStringLiteral("sku_id"), skuId});
        v.append({QStringLiteral("store_id"), store});
        v.append({QStringLiteral("input"), baSaveAmount(quantity)});
        v.append({QStringLiteral("price"), baSaveAmount(price)});
        v.append({QStringLiteral("expiry_date"), expiry});
        v.append({QStringLiteral("expiry_date_type"), qint64(m_s._defaults.dateType)});
        v.append({QStringLiteral("date_time"), dateTime});
        v.append({QStringLiteral("info"), QStringLiteral("موجودی اولیه")});
        v.append({QStringLiteral("send_to_server"), QStringLiteral("0")});
        v.append({QStringLiteral("insert_by_user"), user});
        v.append({QStringLiteral("update_by_user"), user});
        if (isSub)
            v.append({QStringLiteral("is_sub"), QStringLiteral("1")});
        DB::insert(QStringLiteral("in_out"), v, true);
    };
    if (!main.isZero())
        addInOut(main, m_s._num(row, QStringLiteral("buy_price")), false);
    if (!sub.isZero())
        addInOut(sub, m_s._num(row, QStringLiteral("buy_price_sub")), true);
    return true;
}

BASaveOutcome BASave::write(const QList<BARow *> &rows)
{
    BASaveOutcome out;
    m_ids.clear();
    // The writes refuse by themselves what the page and the fields refuse, whoever calls them
    // (the catalogue was read by the check just before).
    {
        const BAFindings f = BAValidation(m_s).validate(rows, false);
        if (!f.errorList.isEmpty()) {
            out.error = f.errorList.first();
            return out;
        }
    }
    QHash<qint64, QList<BARow *>> variantsOf;
    for (BARow *r : rows)
        if (r->isSku)
            variantsOf[r->parentId].append(r);
    QList<BARow *> written;
    try {
        const QString user = Login::getLoginUserName();
        const QString dateTime = MyDate::currentDateTime();
        const qint64 defStore = Store::defStore();
        Transaction unit;
        int counter = 0;
        for (BARow *row : rows) {
            if (row->isSku)
                continue;
            const QList<BARow *> variants = variantsOf.value(row->id);
            const bool advanced = row->advanced && !variants.isEmpty();
            m_ids.insert(row, freeId(*row));
            const qint64 pid = m_ids.value(row);
            _insertProduct(*row, advanced, user);
            written.append(row);
            ++counter;
            if (!advanced) {
                if (_insertInventory(*row, dateTime, defStore, pid, 0, user))
                    Inventory::updateNormalProduct(pid);
                continue;
            }
            for (BARow *v : variants) {
                m_ids.insert(v, freeId(*v));
                const qint64 sid = m_ids.value(v);
                _insertSku(*v, *row, user);
                _insertInventory(*v, dateTime, defStore, pid, sid, user);
                Inventory::updateSKUInventory(pid, sid);
                written.append(v);
                ++counter;
            }
        }
        unit.commit();
        out.saved = counter;
    } catch (const std::exception &e) {
        m_ids.clear();
        out.error = QString::fromUtf8(e.what());
        return out;
    }
    out.ok = true;
    out.written = written;
    // Pictures only once their records are stored: a failed save leaves no file under an id no
    // record holds.
    out.picturesFailed = _flushImages(written);
    return out;
}

int BASave::_flushImages(const QList<BARow *> &rows)
{
    int failed = 0;
    for (const BARow *row : rows) {
        const QByteArray bytes = row->image;
        if (bytes.isEmpty())
            continue;
        if (G::imgDir().isEmpty()) {
            ++failed;
            continue;
        }
        const QString path = imgAddressOf(row->isSku, writtenId(row));
        // Written beside the address and renamed over it: a file is whole or absent.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QSaveFile file(path);
        file.setDirectWriteFallback(false);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            qDebug().noquote() << QStringLiteral("bulk_add picture : ") + path + QStringLiteral(" ")
                                      + file.errorString();
            ++failed;
        }
    }
    return failed;
}
