#include "schema/DBHelper.h"

#include "core/Login.h"
#include "db/DB.h"
#include "db/DbError.h"
#include "db/DbNumbers.h"
#include "db/Img.h"
#include "db/LOAD_DB.h"
#include "db/Note.h"
#include "db/RecordKind.h"
#include "db/SearchTable.h"
#include "db/Settings.h"
#include "db/TableRegistry.h"
#include "db/Year.h"
#include "person/Person.h"
#include "person/PersonGroup.h"
#include "person/PersonLedger.h"
#include "product/Product.h"
#include "product/ProductCategory.h"
#include "product/SKU.h"
#include "product/SKU_Attribute.h"
#include "product/SKU_Value.h"
#include "records/BackBuySell.h"
#include "records/Buy_Sell.h"
#include "records/Catalog.h"
#include "records/Cheque.h"
#include "records/Cheque_Draft.h"
#include "records/Cost.h"
#include "records/Cost_Group.h"
#include "records/Deposit.h"
#include "records/FundAcc.h"
#include "records/InOut.h"
#include "records/Inventory.h"
#include "records/InvoiceCost.h"
#include "records/InvoiceSave.h"
#include "records/Order.h"
#include "records/Pay_Recive.h"
#include "records/Pay_Recive_Draft.h"
#include "records/PreInvoice.h"
#include "records/Service.h"
#include "records/Store.h"
#include "records/Withdrawal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

namespace {

RecordKind withRows(RecordKind k, std::function<void()> rows)
{
    k.traits.defaultRows = std::move(rows);
    return k;
}

RecordKind synced(int place) { return RecordKind::synced(place); }

RecordKind keeping(RecordKind k, QStringList columns)
{
    k.syncKeeps = std::move(columns);
    return k;
}

// Makes the table's columns and kind known to the row writers and the lower floors.
void registerEntry(const DBHelper::Entry &e)
{
    TableRegistry::add(e.table->tableName(), e.table->first_columes(), e.kind.traits);
    RecordKinds::add(e.kind);
}

} // namespace

std::vector<DBHelper::Entry> DBHelper::entries()
{
    // Creation order. A record declares its kind beside its class (places in the synchronised
    // and yearly orders, screens, recomputation); the other tables get their places here.
    std::vector<Entry> e;
    const auto add = [&e](std::unique_ptr<Tables> table, RecordKind kind) {
        kind.table = table->tableName();
        e.push_back(Entry{std::move(table), std::move(kind)});
    };
    add(std::make_unique<Person>(), Person::kind());
    add(std::make_unique<Buy_Sell>(), Buy_Sell::kind());
    add(std::make_unique<Pay_Recive>(), Pay_Recive::kind());
    add(std::make_unique<Product>(), Product::kind());
    // A setting received from the server is matched by its key; its id is drawn here.
    add(std::make_unique<Settings>(),
        keeping(withRows(synced(21), &Settings::repairIdIssue), {QStringLiteral("setting_id")}));
    add(std::make_unique<InOut>(), InOut::kind());
    add(std::make_unique<Store>(), Store::kind());
    add(std::make_unique<SKU>(), SKU::kind());
    add(std::make_unique<Inventory>(), Inventory::kind());
    add(std::make_unique<SKU_Attribute>(), withRows(synced(18), &SKU_Attribute::createDefColorAttr));
    add(std::make_unique<SKU_Value>(), synced(19));
    add(std::make_unique<ProductCategory>(), synced(6));
    add(std::make_unique<Cheque>(), Cheque::kind());
    add(std::make_unique<PreInvoice>(), PreInvoice::kind());
    add(std::make_unique<Cost>(), Cost::kind());
    add(std::make_unique<Cost_Group>(), Cost_Group::kind());
    add(std::make_unique<FundAcc>(), FundAcc::kind());
    add(std::make_unique<Deposit>(), Deposit::kind());
    add(std::make_unique<Withdrawal>(), Withdrawal::kind());
    add(std::make_unique<BackBuySell>(), BackBuySell::kind());
    add(std::make_unique<Service>(), Service::kind());
    add(std::make_unique<InvoiceCost>(), InvoiceCost::kind());
    add(std::make_unique<PersonGroup>(), withRows(synced(20), &PersonGroup::createDefGroups));
    add(std::make_unique<Order>(), Order::kind());
    add(std::make_unique<Catalog>(), Catalog::kind());
    add(std::make_unique<Year>(), withRows(synced(23), &Year::addFirstYear));
    add(std::make_unique<SearchTable>(), {});
    add(std::make_unique<Pay_Recive_Draft>(), Pay_Recive_Draft::kind());
    add(std::make_unique<Cheque_Draft>(), Cheque_Draft::kind());
    add(std::make_unique<Img>(), {});
    add(std::make_unique<Note>(), {});
    return e;
}

std::vector<std::unique_ptr<Tables>> DBHelper::allTables()
{
    std::vector<std::unique_ptr<Tables>> t;
    for (Entry &e : entries())
        t.push_back(std::move(e.table));
    return t;
}

void DBHelper::registerTables()
{
    for (const Entry &e : entries())
        registerEntry(e);
}

QList<DBHelper::Index> DBHelper::indices()
{
    const auto i = [](const char *name, const char *table, QStringList columns) {
        return Index{QString::fromLatin1(name), QString::fromLatin1(table), std::move(columns)};
    };
    const auto partial = [](const char *name, const char *table, QStringList columns, const char *where) {
        return Index{QString::fromLatin1(name), QString::fromLatin1(table), std::move(columns),
                     QString::fromLatin1(where)};
    };
    QList<Index> list{
        i("person_id", "person", {"person_id"}),
        i("must_update_e", "person", {"must_update"}),
        i("buy_sell_id", "buy_sell", {"buy_sell_id"}),
        i("buyer_id", "buy_sell", {"buyer_id"}),
        i("seller_id", "buy_sell", {"seller_id"}),
        i("date_time_a", "buy_sell", {"date_time"}),
        i("must_update_d", "buy_sell", {"must_update"}),
        i("pay_recive_id", "pay_recive", {"pay_recive_id"}),
        i("payer_id_b", "pay_recive", {"payer_id"}),
        i("receiver_id_b", "pay_recive", {"receiver_id"}),
        i("buy_sell_id_b", "pay_recive", {"buy_sell_id"}),
        i("date_time", "pay_recive", {"date_time"}),
        i("year_b", "pay_recive", {"year"}),
        i("must_update_f", "pay_recive", {"must_update"}),
        i("product_id", "product", {"product_id"}),
        i("in_out_id", "in_out", {"in_out_id"}),
        i("product_id_a", "in_out", {"product_id"}),
        i("sku_id_a", "in_out", {"sku_id"}),
        i("idx_in_out_buy_sell_remove", "in_out", {"buy_sell_id", "remove"}),
        i("remove_a", "in_out", {"remove"}),
        i("year_a", "in_out", {"year"}),
        i("store_id", "store", {"store_id"}),
        i("sku_id", "sku", {"sku_id"}),
        i("inventory_id", "inventory", {"inventory_id"}),
        i("product_id_t", "inventory", {"product_id"}),
        i("sku_attribute_id", "sku_attribute", {"sku_attribute_id"}),
        i("sku_value_id", "sku_value", {"sku_value_id"}),
        i("product_category_id", "product_category", {"product_category_id"}),
        i("cheque_id", "cheque", {"cheque_id"}),
        i("pre_invoice_id", "pre_invoice", {"pre_invoice_id"}),
        i("cost_id", "cost", {"cost_id"}),
        // An account's first live row by its business id ("ORDER BY remove, id") is read from
        // this in order, without a sort on every look-up.
        i("idx_fund_acc_id_remove", "fund_acc", {"fund_acc_id", "remove"}),
        i("deposit_id", "deposit", {"deposit_id"}),
        i("withdrawal_id", "withdrawal", {"withdrawal_id"}),
        i("back_buy_sell_id", "back_buy_sell", {"back_buy_sell_id"}),
        i("setting_id", "setting", {"setting_id"}),
        i("service_id", "service", {"service_id"}),
        i("invoice_cost_id", "invoice_cost", {"invoice_cost_id"}),
        i("buy_sell_id_c", "cheque", {"buy_sell_id"}),
        i("class_name", "search", {"class_name"}),
        i("name_g", "img", {"name"}),
        // A row received from the server is looked up by its business id (a setting by its key).
        i("orderr_id", "orderr", {"orderr_id"}),
        i("catalog_id", "catalog", {"catalog_id"}),
        i("cost_group_id", "cost_group", {"cost_group_id"}),
        i("person_group_id", "person_group", {"person_group_id"}),
        i("year_id", "year", {"year_id"}),
        i("setting_key", "setting", {"setting_key"}),
        // The stock of a product or variant sums its year's live rows per store: with every column
        // the sums read in the index, they are read from it alone, without a lookup of each row.
        i("idx_inout_product_stock", "in_out",
          {"product_id", "year", "remove", "production_inout_id", "store_id", "from_store_id", "is_sub", "input",
           "output", "sku_id"}),
        i("idx_inout_sku_stock", "in_out",
          {"sku_id", "year", "remove", "production_inout_id", "store_id", "from_store_id", "is_sub", "input",
           "output"}),
        i("idx_inout_back_attach_remove", "in_out", {"back_attach_id", "remove"}),
        i("idx_inventory_product_sku_store", "inventory", {"product_id", "sku_id", "store_id"}),
        i("idx_inventory_sku_store", "inventory", {"sku_id", "store_id"}),
        i("idx_sku_product_remove", "sku", {"product_id", "remove"}),
        i("idx_deposit_fund_remove", "deposit", {"fund_acc_id", "remove"}),
        i("idx_withdrawal_fund_remove", "withdrawal", {"fund_acc_id", "remove"}),
        // The movement a payment, cheque or cost made, looked up at every posting and removal.
        i("idx_deposit_pay_recive_remove", "deposit", {"pay_recive_id", "remove"}),
        i("idx_withdrawal_pay_recive_remove", "withdrawal", {"pay_recive_id", "remove"}),
        i("idx_deposit_cheque_remove", "deposit", {"cheque_id", "remove"}),
        i("idx_withdrawal_cheque_remove", "withdrawal", {"cheque_id", "remove"}),
        i("idx_withdrawal_cost_remove", "withdrawal", {"cost_id", "remove"}),
        // A return's own lines, read when it is opened, saved again or removed.
        i("idx_inout_back_buy_sell_remove", "in_out", {"back_buy_sell_id", "remove"}),
        // The materials of a produced line, read when its profit is valued.
        i("idx_inout_production_remove", "in_out", {"production_inout_id", "remove"}),
        // The sales and purchase lists read a year newest first, page by page: walked in this
        // order, a page needs no sort of the whole year.
        i("idx_buy_sell_sells_by_date", "buy_sell", {"seller_id", "remove", "year", "IFNULL(date_time, '')"}),
        i("idx_buy_sell_buys_by_date", "buy_sell", {"buyer_id", "remove", "year", "IFNULL(date_time, '')"}),
        // The next invoice number and its uniqueness test of a sale / purchase, without a scan
        // of the year's invoices, both answered by the index alone (the number as stored and the
        // business id the test leaves out are in it), without a look-up of the row.
        i("idx_buy_sell_sells_numbered", "buy_sell",
          {"seller_id", "remove", "year", "CAST(invoice_number AS INTEGER)", "invoice_number", "buy_sell_id"}),
        i("idx_buy_sell_buys_numbered", "buy_sell",
          {"buyer_id", "remove", "year", "CAST(invoice_number AS INTEGER)", "invoice_number", "buy_sell_id"}),
        // The year an invoice is numbered in (its live row's first), read by those two from the
        // index alone and without a sort; and the numbering's first number from the settings.
        i("idx_buy_sell_year_of_id", "buy_sell", {"buy_sell_id", "remove", "year"}),
        i("idx_setting_value_by_key", "setting", {"setting_key", "id", "setting_value"}),
        // The stock cache's recomputation looks for the flagged products on every list load.
        i("idx_product_must_update", "product", {"must_update"}),
        // The near-expiry count joins each batch to its product: the index answers it alone.
        i("idx_product_expire", "product", {"product_id", "remove", "min_expire"}),
        // The low-stock count reads only the items with a minimum, in table order.
        partial("idx_product_min_inventory", "product", {"id"}, "min_inventory NOT IN ('', '0')"),
        // The batches with an expiry date (few of all rows), with what the near-expiry count
        // and the products tab's expiry order read of them.
        partial("idx_inout_expiry", "in_out",
                {"year", "remove", "product_id", "sku_id", "store_id", "in_out_id", "input", "is_finish", "expiry_date",
                 "expiry_date_type"},
                "expiry_date != ''"),
    };
    // Built here rather than at the ledger's first load, which would freeze that screen while a
    // large account's indexes are written.
    for (const PersonLedger::Index &ix : PersonLedger::indexes())
        list.append(Index{ix.name, ix.table, ix.columns});
    // The rows not in step, few of a large account's: the run counts and selects them at every
    // start, and with these it reads only them.
    QMap<int, QString> synchronised;
    for (const Entry &e : entries())
        if (e.kind.traits.synchronised())
            synchronised.insert(e.kind.traits.syncOrder, e.table->tableName());
    for (const QString &table : synchronised)
        list.append(Index{table + QStringLiteral("_not_sent"),
                          table,
                          {QStringLiteral("send_to_server")},
                          QStringLiteral("send_to_server <> 1")});
    return list;
}

QStringList DBHelper::retiredIndices()
{
    return {
        // A leading part of idx_in_out_buy_sell_remove and idx_inout_back_attach_remove: every
        // look-up they served those serve, and each movement written updated one index more.
        QStringLiteral("buy_sell_id_a"),
        QStringLiteral("back_attach_id_a"),
        // Narrower forms of idx_inout_product_stock and idx_inout_sku_stock.
        QStringLiteral("idx_product_year_remove"),
        QStringLiteral("idx_inout_sku_year_remove"),
        // Every movement's flag: the partial in_out_not_sent holds only the rows not in step.
        QStringLiteral("send_to_server_d"),
        // A leading part of idx_fund_acc_id_remove.
        QStringLiteral("fund_acc_id"),
        // Narrower forms of idx_buy_sell_sells_numbered and idx_buy_sell_buys_numbered.
        QStringLiteral("idx_buy_sell_sells_by_number"),
        QStringLiteral("idx_buy_sell_buys_by_number"),
    };
}

QStringList DBHelper::tabels()
{
    registerTables();
    return TableRegistry::synchronisedTables();
}

QString DBHelper::userDir(const QString &userName)
{
    const QString user = userName.isEmpty() ? Login::getLoginUserName() : userName;
    const QString db = LOAD_DB::dbDir(user);
    return db.isEmpty() ? QString() : QFileInfo(db).path();
}

QString DBHelper::imgDir(const QString &userName)
{
    const QString dir = userDir(userName);
    return dir.isEmpty() ? QString() : dir + QStringLiteral("/image");
}

void DBHelper::createFoldersAndDB()
{
    if (!Login::isLogIn())
        return;
    const QString user = Login::getLoginUserName();
    if (user.isEmpty())
        return;

    const QString dirs[] = {userDir(user), imgDir(user), LOAD_DB::dbDir(user)};
    for (const QString &dir : dirs) {
        if (dir.isEmpty())
            throw DbError(DbError::BadPath, QStringLiteral("not a usable account name: ") + user);
        if (!QDir().mkpath(dir))
            throw DbError(DbError::BadPath, QStringLiteral("cannot create the folder"), dir);
    }

    LOAD_DB::db(user);
    Img::installFetchTimeRecorder();

    // One unit of work: a failure part-way leaves the database as it was.
    Transaction unit;
    std::vector<Entry> tables = entries();
    for (Entry &e : tables) {
        registerEntry(e);
        Tables::createOrUpdate(e.table->tableName(), e.table->first_columes());
    }

    SqlConnection &c = DB::db();
    for (const QString &name : retiredIndices())
        c.exec(QStringLiteral("DROP INDEX IF EXISTS ") + name);
    for (const Index &ix : indices()) {
        c.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ") + ix.name + QStringLiteral(" ON ") + ix.table
               + QStringLiteral(" (") + ix.columns.join(QStringLiteral(", ")) + QStringLiteral(")")
               + (ix.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + ix.where));
    }

    for (const Entry &e : tables)
        if (e.kind.traits.defaultRows)
            e.kind.traits.defaultRows();
    // After the stores exist: an older cache with doubled rows is rebuilt for the live ones.
    Inventory::ensureUniqueIndex();
    unit.commit();
}

namespace {

void removeFile(const QString &path)
{
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw DbError(DbError::BadPath, QStringLiteral("cannot delete the picture"), path);
}

} // namespace

void DBHelper::removeDrafts(qint64 invoiceId, bool removeUnsavedInvoiceImage)
{
    if (invoiceId <= 0)
        return;
    const QString img = imgDir() + QLatin1Char('/');
    for (const QString &picture : InvoiceSave::deleteDrafts(invoiceId))
        removeFile(img + picture + QStringLiteral(".jpg"));

    if (removeUnsavedInvoiceImage) {
        SqlStatement st =
            DB::db().prepare(QStringLiteral("SELECT 1 FROM buy_sell WHERE buy_sell_id = ? AND remove = 0 LIMIT 1"));
        st.bind(1, invoiceId);
        if (!st.step())
            removeFile(img + Buy_Sell::preImageName + QString::number(invoiceId) + QStringLiteral(".jpg"));
    }
}
