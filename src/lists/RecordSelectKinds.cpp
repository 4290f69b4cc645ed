/*
 * Registers seven kinds of the generic picker with SelectKinds, pairing the texts, icons and
 * screens of each with a load function. Apart from the cheque groups, a loader describes its rows
 * in a RowQuery and leaves the reading to SelectKinds::loadRows. Those queries share the order of
 * their first four columns: storage id, record id, name and inserting user. Columns from index 4
 * on belong to the loader's own fill callback, which completes the row after loadRows has set its
 * basic fields.
 */
#include "lists/RecordSelectKinds.h"

#include "core/Common.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/LongAmounts.h"
#include "core/MyDate.h"
#include "core/Test.h"
#include "core/TimeAgo.h"
#include "db/DB.h"
#include "db/Settings.h"
#include "pdf/MyPaper.h"
#include "records/Buy_Sell.h"
#include "records/Catalog.h"
#include "records/Cheque.h"
#include "records/Cost_Group.h"
#include "records/FundAcc.h"

#include <QDateTime>

namespace RecordSelectKinds {
namespace {

// Serves both the list of all funds and the list of bank accounts, which differ only in the
// condition on type; rights and balance texts are therefore the same in both.
SelectKinds::Loaded loadFundRows(const SelectKinds::Request &request, bool banksOnly)
{
    SelectKinds::RowQuery q;
    q.sql = QStringLiteral(
        "SELECT id, fund_acc_id, name, insert_by_user, deposit, withdrawal FROM fund_acc WHERE remove = 0");
    if (banksOnly) {
        q.sql += QStringLiteral(" AND type = ?");
        q.binds << FundAcc::TYPE_BANK;
    }
    q.right = QStringLiteral("view_fund");
    q.fill = [](SelectKinds::Row &row, const SqlStatement &st) {
        // The balance is deposit minus withdrawal, taken from the stored bytes so that longText()
        // can supply digits a double would lose. A deposit of 500 and a withdrawal of 700 give
        // -200, which fundBalanceText words as a deficit.
        AmountTotal balance;
        balance.addStored(st.utf8(4));
        balance.subtractStored(st.utf8(5));
        row.subtitle = fundBalanceText(balance.value(), balance.longText());
    };
    return SelectKinds::loadRows(q, request);
}

} // namespace

QString fundBalanceText(double balance, const QString &longText)
{
    // A balance of exactly 0 takes the first wording, not the deficit. The label ends in a space
    // and another is added, so two stand before the number.
    return (balance >= 0 ? QStringLiteral("موجودی: ") : QStringLiteral("کسری: ")) + QLatin1Char(' ')
           + Formater::amount(balance, longText) + QLatin1Char(' ') + G::currency();
}

// Fixes the number style, the currency and the present moment together, so that rows sharing one
// object measure their age from the same instant.
SaleTexts::SaleTexts()
    : number(Formater::currentStyle()), currency(G::currencyParantez()), nowMilli(MyDate::now().toMSecsSinceEpoch())
{ }

// Looks the age text up first and builds the small note only on a miss. The method is const but
// writes to the cache, so one object must not be used from two threads at once.
QString SaleTexts::ageNote(const QString &age) const
{
    auto it = m_ageNotes.constFind(age);
    if (it == m_ageNotes.constEnd())
        it = m_ageNotes.insert(age, Test::small(QStringLiteral("  (") + age + QLatin1Char(')')));
    return *it;
}

SelectKinds::Row saleRow(qint64 localId, qint64 id, const QString &buyerName, double amount, const QString &dateTime,
                         int sendStatus, const SaleTexts &texts)
{
    SelectKinds::Row row;
    row.storageOrder = localId;
    row.id = id;
    row.name = buyerName + QStringLiteral("  |  ") + Formater::format(amount, texts.number) + QLatin1Char(' ')
               + texts.currency;
    // A result of 0 or less means there is no usable moment to count from; the stored text then
    // stands alone, without an age.
    const qint64 milli = MyDate::convertDateTimeToMilli(dateTime);
    row.subtitle = milli > 0 ? dateTime + QLatin1Char(' ') + texts.ageNote(Common::timeDifferent(milli, texts.nowMilli))
                             : dateTime;
    row.shippingState = sendStatus;
    return row;
}

SelectKinds::Loaded loadFunds(const SelectKinds::Request &request) { return loadFundRows(request, false); }
SelectKinds::Loaded loadAccounts(const SelectKinds::Request &request) { return loadFundRows(request, true); }

SelectKinds::Loaded loadCostGroups(const SelectKinds::Request &request)
{
    SelectKinds::RowQuery q;
    q.sql = QStringLiteral("SELECT id, cost_group_id, name, insert_by_user FROM cost_group WHERE remove = 0");
    q.honoursHidden = false;
    // Marks the rows as editable without naming a screen; that comes from the kind's editScreen in
    // install(). The label templates, by contrast, name a screen per row.
    q.fill = [](SelectKinds::Row &row, const SqlStatement &) { row.hasEdit = true; };
    return SelectKinds::loadRows(q, request);
}

// Needs no query and ignores the request: the names come from Cheque::chequeGroups(), and an id is
// merely the position counted from 1. The second name gets id 2, so reordering that list changes
// which group an id stands for.
SelectKinds::Loaded loadChequeGroups(const SelectKinds::Request &)
{
    SelectKinds::Loaded out;
    const QStringList groups = Cheque::chequeGroups();
    for (int i = 0; i < groups.size(); ++i) {
        SelectKinds::Row row;
        row.id = i + 1;
        row.storageOrder = i + 1;
        row.name = groups.at(i);
        out.rows << row;
    }
    return out;
}

// The inner SELECT narrows buy_sell to the sales wanted before names are joined. For buyer 12 the
// join looks for person MAX(12, -1) = 12; for buyer 0 the join condition fails, but the LEFT JOIN
// keeps the sale and COALESCE gives it an empty name.
SelectKinds::Loaded loadSales(const SelectKinds::Request &request)
{
    // The buyer's name comes with the rows, from one join on the larger of buyer and seller
    // (the seller of a sale is -1; a sale without buyer joins nothing).
    SelectKinds::RowQuery q;
    q.sql = QStringLiteral("SELECT b.id, b.buy_sell_id, COALESCE(p.name, ''), b.insert_by_user, b.amount, b.date_time, "
                           "b.send_status FROM (SELECT * FROM buy_sell WHERE remove = 0 AND seller_id = -1")
            + G::yearQueryBound();
    // Binds follow the order of the marks in the SQL text: the year from yearQueryBound() first,
    // then the two ends of the range if there is one.
    q.binds << DB::currentYear();
    if (request.range.inForce()) {
        // Compares only the ten characters of the day, so both ends are included: "1404/01/03 -
        // 10:00:00" falls within a range ending at "1404/01/03", whereas the whole text would sort
        // after it. Text order equals date order because the year comes first and the parts are
        // zero-padded.
        q.sql += QStringLiteral(" AND SUBSTR(date_time, 1, 10) >= ? AND SUBSTR(date_time, 1, 10) <= ?");
        q.binds << request.range.fromText << request.range.toText;
    }
    // Newest first, the list's usual order: SQLite then walks the sales in their storage order.
    q.sql += QStringLiteral(") b LEFT JOIN person p ON p.person_id = MAX(b.buyer_id, b.seller_id) AND b.buyer_id <> 0 "
                            "ORDER BY b.id DESC");
    q.right = QStringLiteral("view_sell");
    // The capture builds SaleTexts once, when the callback is created, and each row reuses it;
    // leaving out the last argument of saleRow would read preferences and clock again for each
    // sale.
    q.fill = [texts = SaleTexts()](SelectKinds::Row &row, const SqlStatement &st) {
        // saleRow returns a fresh Row that replaces the one passed in, so storage order, id and
        // name are handed through; anything else already set on the row is lost here.
        row =
            saleRow(row.storageOrder, row.id, row.name, Test::tDouble(st.text(4)), st.text(5), int(st.int64(6)), texts);
    };
    return SelectKinds::loadRows(q, request);
}

SelectKinds::Loaded loadLabelTemplates(const SelectKinds::Request &request)
{
    // instr, not LIKE: LIKE reads the underscores of the key as wildcards.
    SelectKinds::RowQuery q;
    // The third column only holds the name's place in the shared order; the real name is inside
    // setting_value, column 4, and is set by the callback once decoded.
    q.sql = QStringLiteral("SELECT id, setting_id, '', insert_by_user, setting_value FROM setting "
                           "WHERE remove = 0 AND instr(setting_key, ?) > 0");
    q.binds << QStringLiteral("paper_preset_");
    q.fill = [](SelectKinds::Row &row, const SqlStatement &st) {
        const std::optional<MyPaper> paper = MyPaper::decodeFirst(st.text(4));
        row.hasEdit = true;
        // A value that does not decode has no profile to choose the designer by: the profile
        // editor opens, which can write a sound one.
        if (paper) {
            // A profile with a custom layout is edited in the designer, any other in the plain
            // settings screen, so two rows of this list can open different screens.
            row.name = paper->name;
            row.editScreen = paper->hasCustomLayout() ? QStringLiteral("ActivityLabelDesigner")
                                                      : QStringLiteral("ActivityLableSetting");
        } else {
            row.editScreen = QStringLiteral("ActivityLableSetting");
        }
    };
    return SelectKinds::loadRows(q, request);
}

SelectKinds::Loaded loadCatalogs(const SelectKinds::Request &request)
{
    SelectKinds::RowQuery q;
    // The title stands in the name position, and no callback is needed because no further column
    // is read.
    q.sql = QStringLiteral("SELECT id, catalog_id, title, insert_by_user FROM catalog WHERE remove = 0");
    q.right = QStringLiteral("catalog");
    q.anyLevelListsAll = true;
    return SelectKinds::loadRows(q, request);
}

// Fields left out keep the defaults of their struct. Designated initialisers must follow the order
// in which the fields are declared, so a new one has to be put in its proper place.
void install()
{
    SelectKinds::set(QStringLiteral("fund_acc"), {.title = QStringLiteral("لیست صندوق و حساب"),
                                                  .rowIcon = MyIcons::Kind::Add,
                                                  .picturePrefix = FundAcc::preImageName,
                                                  .load = loadFunds});
    // Reads the same table as "fund_acc" and so shares its picture prefix, but also offers an
    // entry for adding a bank account.
    SelectKinds::set(QStringLiteral("acc"), {.title = QStringLiteral("لیست حساب‌ها"),
                                             .rowIcon = MyIcons::Kind::Bank,
                                             .picturePrefix = FundAcc::preImageName,
                                             .addScreen = QStringLiteral("ActivityAddOrEditAcc"),
                                             .addLabel = QStringLiteral("ثبت حساب بانکی جدید"),
                                             .addIcon = MyIcons::Kind::Add,
                                             .addIdColumn = FundAcc::ID,
                                             .load = loadAccounts});
    SelectKinds::set(QStringLiteral("cost_group"), {.title = QStringLiteral("لیست گروه هزینه"),
                                                    .rowIcon = MyIcons::Kind::Add,
                                                    .picturePrefix = Cost_Group::preImageName,
                                                    .addScreen = QStringLiteral("ActivityAddOrEditCostGroup"),
                                                    .addLabel = QStringLiteral("ثبت گروه هزینه جدید"),
                                                    .addIcon = MyIcons::Kind::Add,
                                                    .addIdColumn = Cost_Group::ID,
                                                    .editScreen = QStringLiteral("ActivityAddOrEditCostGroup"),
                                                    .editIdColumn = Cost_Group::ID,
                                                    .editIconThemed = false,
                                                    .load = loadCostGroups});
    // Names no picture prefix and no add or edit screen; the ids of these rows are list positions,
    // not record ids.
    SelectKinds::set(
        QStringLiteral("cheque_groups"),
        {.title = QStringLiteral("لیست گروه چک"), .rowIcon = MyIcons::Kind::Add, .load = loadChequeGroups});
    SelectKinds::set(QStringLiteral("sells"), {.title = QStringLiteral("لیست فروش‌ها"),
                                               .rowIcon = MyIcons::Kind::Cart,
                                               .saleFilters = true,
                                               .load = loadSales});
    // Sets editIdColumn but no editScreen, since loadLabelTemplates chooses the screen for each
    // row.
    SelectKinds::set(QStringLiteral("lable_settings"), {.title = QStringLiteral("لیست قالب لیبل"),
                                                        .rowIcon = MyIcons::Kind::LongReceipt,
                                                        .addScreen = QStringLiteral("ActivityLableSetting"),
                                                        .addLabel = QStringLiteral("ثبت قالب جدید"),
                                                        .addIcon = MyIcons::Kind::Add,
                                                        .addIdColumn = Settings::ID,
                                                        .addOpensTemplateSheet = true,
                                                        .editIdColumn = Settings::ID,
                                                        .editIconSize = 15,
                                                        .load = loadLabelTemplates});
    SelectKinds::set(QStringLiteral("catalog"), {.title = QStringLiteral("لیست کاتالوگ"),
                                                 .rowIcon = MyIcons::Kind::ListNumbered,
                                                 .picturePrefix = Catalog::preImageName,
                                                 .load = loadCatalogs});
}

} // namespace RecordSelectKinds
