/*
 * Decides what the current account may do, from integer rights kept in the preferences. A check
 * looks at the account type, then at admin, then at the right's own value, and at value 1 it asks
 * the database who inserted the record. The permissions text travels the other way: all rights are
 * set to 0 first, then those found in the text are written back one at a time. The list of names,
 * the list of kinds and the apply order have to agree, because a right left out of one of them is
 * not reset, not looked up or not applied.
 */
#include "Access.h"

#include "core/Login.h"
#include "core/MyPreferences.h"
#include "db/DbError.h"
#include "db/Tables.h"
#include "core/JsonText.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <cmath>

Q_LOGGING_CATEGORY(lcAccess, "kestrova.access")

namespace Access {

namespace {
// A preference without a value reads as 0, which isDeny treats as no access, so a missing entry
// grants an employee nothing.
int stored(const QString &right) { return MyPreferences::getPrefrences().getInt(right).value_or(0); }
} // namespace

// setAllPermitonsDeny walks this list. A right used elsewhere but left out here would keep its old
// value through a reset and carry over to the next employee account on the machine.
const QStringList &rightNames()
{
    static const QStringList names = {
        QStringLiteral("admin"),
        QStringLiteral("add_person"),
        QStringLiteral("add_sell"),
        QStringLiteral("add_buy"),
        QStringLiteral("add_pay"),
        QStringLiteral("add_recive"),
        QStringLiteral("add_product"),
        QStringLiteral("add_input"),
        QStringLiteral("add_output"),
        QStringLiteral("add_store"),
        QStringLiteral("add_service"),
        QStringLiteral("add_fund"),
        QStringLiteral("add_acc"),
        QStringLiteral("add_deposit"),
        QStringLiteral("add_withdrawal"),
        QStringLiteral("add_cheque"),
        QStringLiteral("add_cost"),
        QStringLiteral("add_back_buy"),
        QStringLiteral("add_back_sell"),
        QStringLiteral("add_order"),
        QStringLiteral("view_person"),
        QStringLiteral("view_sell"),
        QStringLiteral("view_buy"),
        QStringLiteral("view_pay"),
        QStringLiteral("view_recive"),
        QStringLiteral("view_product"),
        QStringLiteral("view_buy_price"),
        QStringLiteral("view_inventory"),
        QStringLiteral("view_input"),
        QStringLiteral("view_output"),
        QStringLiteral("view_store"),
        QStringLiteral("view_service"),
        QStringLiteral("view_fund"),
        QStringLiteral("view_acc"),
        QStringLiteral("view_deposit"),
        QStringLiteral("view_withdrawal"),
        QStringLiteral("view_cheque"),
        QStringLiteral("view_cost"),
        QStringLiteral("view_back_buy"),
        QStringLiteral("view_back_sell"),
        QStringLiteral("view_report_part"),
        QStringLiteral("view_order"),
        QStringLiteral("edit_person"),
        QStringLiteral("edit_sell"),
        QStringLiteral("edit_buy"),
        QStringLiteral("edit_pay"),
        QStringLiteral("edit_recive"),
        QStringLiteral("edit_product"),
        QStringLiteral("edit_input"),
        QStringLiteral("edit_output"),
        QStringLiteral("edit_store"),
        QStringLiteral("edit_service"),
        QStringLiteral("edit_fund"),
        QStringLiteral("edit_acc"),
        QStringLiteral("edit_deposit"),
        QStringLiteral("edit_withdrawal"),
        QStringLiteral("edit_cheque"),
        QStringLiteral("edit_cost"),
        QStringLiteral("edit_back_buy"),
        QStringLiteral("edit_back_sell"),
        QStringLiteral("edit_order"),
        QStringLiteral("sms"),
        QStringLiteral("online_shop"),
        QStringLiteral("api"),
        QStringLiteral("catalog"),
    };
    return names;
}

namespace {
// Record kind → table, for the add / view / edit triple of each kind.
const QList<QPair<QString, QString>> &kinds()
{
    // The row order is also the order inside the add, view and edit groups of applyOrder, so
    // moving a row changes which rights are already stored when a bad value stops the run. Paired
    // kinds such as sell and buy share one table.
    static const QList<QPair<QString, QString>> k = {
        {QStringLiteral("person"), QStringLiteral("person")},
        {QStringLiteral("sell"), QStringLiteral("buy_sell")},
        {QStringLiteral("buy"), QStringLiteral("buy_sell")},
        {QStringLiteral("recive"), QStringLiteral("pay_recive")},
        {QStringLiteral("pay"), QStringLiteral("pay_recive")},
        {QStringLiteral("cheque"), QStringLiteral("cheque")},
        {QStringLiteral("product"), QStringLiteral("product")},
        {QStringLiteral("input"), QStringLiteral("in_out")},
        {QStringLiteral("output"), QStringLiteral("in_out")},
        {QStringLiteral("store"), QStringLiteral("store")},
        {QStringLiteral("service"), QStringLiteral("service")},
        {QStringLiteral("fund"), QStringLiteral("fund_acc")},
        {QStringLiteral("acc"), QStringLiteral("fund_acc")},
        {QStringLiteral("deposit"), QStringLiteral("deposit")},
        {QStringLiteral("withdrawal"), QStringLiteral("withdrawal")},
        {QStringLiteral("cost"), QStringLiteral("cost")},
        {QStringLiteral("back_buy"), QStringLiteral("back_buy_sell")},
        {QStringLiteral("back_sell"), QStringLiteral("back_buy_sell")},
        {QStringLiteral("order"), QStringLiteral("orderr")},
    };
    return k;
}

const QHash<QString, QString> &tables()
{
    // Built from kinds() on first use, so a new kind gets its view and edit entries without a
    // change here. Add rights are left out because isDeny answers for them before it looks up a
    // table.
    static const QHash<QString, QString> t = [] {
        QHash<QString, QString> m;
        for (const auto &[kind, table] : kinds()) {
            m.insert(QStringLiteral("view_") + kind, table);
            m.insert(QStringLiteral("edit_") + kind, table);
        }
        // These two rights fall outside the add, view and edit triples but concern product
        // records, so they need entries of their own.
        m.insert(QStringLiteral("view_buy_price"), QStringLiteral("product"));
        m.insert(QStringLiteral("view_inventory"), QStringLiteral("product"));
        return m;
    }();
    return t;
}
} // namespace

const QStringList &applyOrder()
{
    // The total must match rightNames: 5 special rights, 19 add rights, 19 view rights plus 3
    // extra ones, and 19 edit rights make 65.
    static const QStringList order = [] {
        QStringList o = {QStringLiteral("admin"), QStringLiteral("api"), QStringLiteral("online_shop"),
                         QStringLiteral("sms"), QStringLiteral("catalog")};
        for (const auto &k : kinds())
            o << QStringLiteral("add_") + k.first;
        for (const auto &k : kinds()) {
            // view_report_part belongs to no kind, so it is slipped in just before view_order,
            // that is, right after view_back_sell.
            if (k.first == QLatin1String("order"))
                o << QStringLiteral("view_report_part");
            o << QStringLiteral("view_") + k.first;
            if (k.first == QLatin1String("product"))
                o << QStringLiteral("view_buy_price") << QStringLiteral("view_inventory");
        }
        for (const auto &k : kinds())
            o << QStringLiteral("edit_") + k.first;
        return o;
    }();
    return order;
}

// A name that is not in the map yields an empty string, which callers take as "no table".
QString tableOfRight(const QString &right) { return tables().value(right); }

bool isAddRight(const QString &right) { return right.startsWith(QLatin1String("add_")); }

// For an owner the stored entry is not consulted, so an admin value left behind by an employee
// account makes no difference.
bool isAdmin() { return !Login::isLogAsMarketer() || stored(QStringLiteral("admin")) == 1; }

// For an employee without admin the stored number is returned as it is, without clamping.
int getValue(const QString &right)
{
    if (isAdmin())
        return 2;
    return stored(right);
}

// Answers whether the right is refused for one record. With edit_sell at 1 and businessId 42, the
// table is buy_sell, and access is given only if insert_by_user of record 42 equals the current
// login name. At 2 the same call returns before any database read, and at 0 it is refused just as
// early.
bool isDeny(const QString &right, qint64 businessId)
{
    if (!Login::isLogAsMarketer())
        return false;
    const int v = getValue(right);
    if (v == 2)
        return false;
    if (v == 0)
        return true;
    // An add right has no existing record whose owner could be compared, and view_report_part has
    // no table. Without this exit both would end at the empty name below and be denied at value 1.
    if (isAddRight(right) || right == QLatin1String("view_report_part"))
        return false;
    // A right without a table, such as sms at value 1, gets an empty name here and is denied
    // below; isSMS tests the stored value directly instead.
    const QString table = tableOfRight(right);
    const QString insertedBy = table.isEmpty() ? QString() : getInsertedUserName(table, businessId);
    // A missing record has no inserting user, so it is never the employee's own.
    if (insertedBy.isEmpty())
        return true;
    return insertedBy != Login::getLoginUserName();
}

// Only DbError is turned into an empty name, which isDeny reads as a refusal; other exceptions
// pass through to the caller.
QString getInsertedUserName(const QString &table, qint64 businessId)
{
    try {
        return Tables::getStringValue(table, QStringLiteral("insert_by_user"), businessId);
    } catch (const DbError &e) {
        // Denying is the safe answer when the record cannot be read.
        qCWarning(lcAccess) << "inserting user not readable:" << table << e.what();
        return {};
    }
}

bool isSMS() { return isAdmin() || stored(QStringLiteral("sms")) == 1; }
bool isAPI() { return isAdmin() || stored(QStringLiteral("api")) == 1; }
bool isONLINE_SHOP() { return isAdmin() || stored(QStringLiteral("online_shop")) == 1; }

// An unset value leaves the stored entry untouched; it does not reset it to 0.
void setValue(const QString &right, std::optional<int> value)
{
    if (value)
        MyPreferences::getPrefrences().setInt(right, *value);
}

bool prosesOnPermitionsJson(const QString &text, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QJsonParseError perr{};
    const QJsonDocument doc = JsonText::readDocument(text.toUtf8(), &perr);
    if (perr.error != QJsonParseError::NoError)
        return fail(QStringLiteral("permissions are not JSON: ") + perr.errorString());
    // The place of this reset matters. Broken JSON has already returned, so the old rights survive
    // it, while valid JSON of another shape, such as [], denies everything. It also means that a
    // right the text omits ends at 0 instead of keeping its earlier value.
    setAllPermitonsDeny();
    if (!doc.isObject())
        return fail(QStringLiteral("permissions are not a JSON object"));
    const QJsonObject o = doc.object();
    // Walking the fixed order rather than the object's own keys ignores unknown members and makes
    // a partial run predictable: if view_person is bad, the special and add rights are already
    // stored and the remaining view and edit rights stay at 0.
    for (const QString &name : applyOrder()) {
        const QJsonValue v = o.value(name);
        if (v.isUndefined() || v.isNull())
            continue;
        // JSON has one number type: an integer is a number without a fraction, in int range.
        const double d = v.toDouble();
        if (!v.isDouble() || d != std::trunc(d) || std::fabs(d) > 2147483647.0)
            return fail(QStringLiteral("permission ") + name + QStringLiteral(" is not an integer"));
        setValue(name, int(d));
    }
    return true;
}

void setAllPermitonsDeny()
{
    auto &store = MyPreferences::getPrefrences();
    for (const QString &name : rightNames())
        store.setInt(name, 0);
}

} // namespace Access
