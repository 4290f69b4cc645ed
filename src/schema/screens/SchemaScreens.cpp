/*
 * Registers the callbacks through which the scaffold, the tables and the database loader reach
 * these screens and the balance recomputation. No widget is built here: each one is created when
 * its callback runs, so install() has to come before the first use of a hook.
 */
#include "schema/screens/SchemaScreens.h"

#include "core/ScreenHooks.h"
#include "db/LOAD_DB.h"
#include "person/Person.h"
#include "schema/screens/ActivityDbTablesInfo.h"
#include "schema/screens/ActivityErrorHandelling.h"
#include "ui/CommonUi.h"
#include "ui/DocInformation.h"
#include "ui/MyScaffold.h"
#include "ui/TablesUi.h"

namespace SchemaScreens {

void install()
{
    MyScaffold::setDocInformationBuilder(
        [](const QString &table, qint64 id) -> QWidget * { return new DocInformation(table, id); });
    TablesUi::setBalanceRecompute([](qint64 personId) { return Person::update_by_thread(personId, false); });
    ScreenHooks::set(QStringLiteral("ActivityErrorHandelling"),
                     [](const ScreenHooks::Args &, std::function<void()> onClose) {
                         Common::openActivity(new ActivityErrorHandelling, std::move(onClose));
                     });
    // Opens by name, so the text must match the one registered just above. Only the name is
    // passed: the loader is not told here when the screen closes.
    LOAD_DB::setRepairScreenOpener([] { ScreenHooks::open(QStringLiteral("ActivityErrorHandelling")); });
    ScreenHooks::set(QStringLiteral("ActivityDbTablesInfo"),
                     [](const ScreenHooks::Args &, std::function<void()> onClose) {
                         Common::openActivity(new ActivityDbTablesInfo, std::move(onClose));
                     });
}

} // namespace SchemaScreens
