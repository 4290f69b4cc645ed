#include "person/screens/PersonScreens.h"

#include "account/AccountStatus.h"
#include "core/ScreenHooks.h"
#include "person/Person.h"
#include "person/PersonGroup.h"
#include "person/PersonSelectKinds.h"
#include "person/PersonView.h"
#include "person/screens/ActivityAddOrEditPerson.h"
#include "person/screens/ActivityAddOrEditPersonGroup.h"
#include "person/screens/ActivityListPerson.h"
#include "person/screens/ActivityPersonLedgerReport.h"
#include "person/screens/ActivityViewPerson.h"
#include "records/Benefit.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/ScreenPages.h"

namespace PersonScreens {

void install()
{
    PersonSelectKinds::install();
    ScreenHooks::set(QStringLiteral("ActivityAddOrEditPerson"),
                     [](const ScreenHooks::Args &args, std::function<void()> onClose) {
                         Common::openActivity(new ActivityAddOrEditPerson(args.value(Person::ID).toLongLong(), args),
                                              std::move(onClose));
                     });
    ScreenPages::page<ActivityAddOrEditPersonGroup>(QStringLiteral("ActivityAddOrEditPersonGroup"), PersonGroup::ID);
    ScreenPages::page<ActivityViewPerson>(QStringLiteral("ActivityViewPerson"), Person::ID);
    // The persons tab's sheet: it answers "deleted" after the person was removed, "refresh" after
    // anything that may have changed the person's documents.
    ScreenPages::sheet(QStringLiteral("ActivityViewPerson.openBottomSheet"),
                       [](const ScreenHooks::Args &args, std::function<void()> changed, std::function<void()> removed) {
                           const qint64 id = args.value(Person::ID).toLongLong();
                           Person_i p = Person::getInstance(id);
                           p.person_id = id;
                           ActivityViewPerson::openBottomSheet(Common::hostWindow(), std::move(changed), p,
                                                               std::move(removed));
                       });
    PersonView::setProfitProvider([](qint64 personId) { return Benefit().getPersonBenefitByThread(personId); });
    // The ledger of one person, opened by the person's action sheet with "person_id".
    ScreenPages::page<ActivityPersonLedgerReport>(QStringLiteral("ActivityPersonLedgerReport"), Person::ID);
}

QWidget *personsTab(std::function<void()> refresh, bool birthdays)
{
    auto *tab = new ActivityListPerson(std::move(refresh), birthdays);
    // An employee's rights may have changed on the server since the last look.
    AccountStatus::refresh(tab);
    return tab;
}

} // namespace PersonScreens
