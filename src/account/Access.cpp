#include "Access.h"

#include "core/MyPreferences.h"

const QStringList &Access::rightNames()
{
    static const QStringList names = {
        QStringLiteral("admin"),
        QStringLiteral("add_person"), QStringLiteral("add_sell"), QStringLiteral("add_buy"),
        QStringLiteral("add_pay"), QStringLiteral("add_recive"), QStringLiteral("add_product"),
        QStringLiteral("add_input"), QStringLiteral("add_output"), QStringLiteral("add_store"),
        QStringLiteral("add_service"), QStringLiteral("add_fund"), QStringLiteral("add_acc"),
        QStringLiteral("add_deposit"), QStringLiteral("add_withdrawal"), QStringLiteral("add_cheque"),
        QStringLiteral("add_cost"), QStringLiteral("add_back_buy"), QStringLiteral("add_back_sell"),
        QStringLiteral("add_order"),
        QStringLiteral("view_person"), QStringLiteral("view_sell"), QStringLiteral("view_buy"),
        QStringLiteral("view_pay"), QStringLiteral("view_recive"), QStringLiteral("view_product"),
        QStringLiteral("view_buy_price"), QStringLiteral("view_inventory"), QStringLiteral("view_input"),
        QStringLiteral("view_output"), QStringLiteral("view_store"), QStringLiteral("view_service"),
        QStringLiteral("view_fund"), QStringLiteral("view_acc"), QStringLiteral("view_deposit"),
        QStringLiteral("view_withdrawal"), QStringLiteral("view_cheque"), QStringLiteral("view_cost"),
        QStringLiteral("view_back_buy"), QStringLiteral("view_back_sell"),
        QStringLiteral("view_report_part"), QStringLiteral("view_order"),
        QStringLiteral("edit_person"), QStringLiteral("edit_sell"), QStringLiteral("edit_buy"),
        QStringLiteral("edit_pay"), QStringLiteral("edit_recive"), QStringLiteral("edit_product"),
        QStringLiteral("edit_input"), QStringLiteral("edit_output"), QStringLiteral("edit_store"),
        QStringLiteral("edit_service"), QStringLiteral("edit_fund"), QStringLiteral("edit_acc"),
        QStringLiteral("edit_deposit"), QStringLiteral("edit_withdrawal"), QStringLiteral("edit_cheque"),
        QStringLiteral("edit_cost"), QStringLiteral("edit_back_buy"), QStringLiteral("edit_back_sell"),
        QStringLiteral("edit_order"),
        QStringLiteral("sms"), QStringLiteral("online_shop"), QStringLiteral("api"),
        QStringLiteral("catalog"),
    };
    return names;
}

void Access::setAllPermitonsDeny()
{
    auto &store = MyPreferences::getPrefrences();
    for (const QString &name : rightNames())
        store.setInt(name, 0);
}
