#include "person/screens/PersonScreens.h"

#include "core/ScreenHooks.h"
#include "person/Person.h"
#include "person/PersonGroup.h"
#include "person/PersonSelectKinds.h"
#include "person/screens/ActivityAddOrEditPerson.h"
#include "person/screens/ActivityAddOrEditPersonGroup.h"
#include "ui/CommonUi.h"

namespace PersonScreens {

void install()
{
    PersonSelectKinds::install();
    ScreenHooks::set(QStringLiteral("ActivityAddOrEditPerson"), [](const ScreenHooks::Args &args, std::function<void()> onClose) {
        Common::openActivity(new ActivityAddOrEditPerson(args.value(Person::ID).toLongLong(), args), std::move(onClose));
    });
    ScreenHooks::set(QStringLiteral("ActivityAddOrEditPersonGroup"), [](const ScreenHooks::Args &args, std::function<void()> onClose) {
        Common::openActivity(new ActivityAddOrEditPersonGroup(args.value(PersonGroup::ID).toLongLong()), std::move(onClose));
    });
}

} // namespace PersonScreens
