/*
 * Registers the openers of two screens with ScreenHooks, after installing the record select kinds.
 * When a hook is called, it translates the loosely typed arguments into the screen's own
 * parameters, opens the screen and passes the close callback on. The picker's answer travels back
 * through the same arguments.
 */
#include "lists/screens/ListsScreens.h"

#include "core/ScreenHooks.h"
#include "lists/RecordSelectKinds.h"
#include "lists/screens/ActivityLists.h"
#include "lists/screens/ActivitySelect.h"
#include "ui/CommonUi.h"

namespace ListsScreens {

// A value that is not a list gives an empty list, and an element that cannot be converted becomes
// 0.
static QList<qint64> ids(const QVariant &v)
{
    QList<qint64> out;
    for (const QVariant &x : v.toList())
        out << x.toLongLong();
    return out;
}

void install()
{
    RecordSelectKinds::install();
    ScreenHooks::set(QStringLiteral("ActivityLists"), [](const ScreenHooks::Args &args, std::function<void()> onClose) {
        Common::openActivity(new ActivityLists(args.value(QStringLiteral("kind")).toString()), std::move(onClose));
    });
    ScreenHooks::set(
        QStringLiteral("ActivitySelect"), [](const ScreenHooks::Args &args, std::function<void()> onClose) {
            ActivitySelect::Options o;
            o.kind = args.value(QStringLiteral("kind")).toString();
            o.is_multi_select = args.value(QStringLiteral("is_multi_select")).toBool();
            // The picker gets a freshly allocated list, so changes to its selection do not reach
            // the caller's arguments.
            o.selected_ids = std::make_shared<QList<qint64>>(ids(args.value(QStringLiteral("selected_ids"))));
            o.hide_ids = ids(args.value(QStringLiteral("hide_ids")));
            o.product_id = args.value(QStringLiteral("product_id")).toLongLong();
            // The arguments are captured by value because the choice is made after this opener has
            // returned; giveResult needs them to deliver the answer.
            o.onPick = [args](qint64 id) { ScreenHooks::giveResult(args, id); };
            o.onApply = [args](const QList<qint64> &chosen) {
                QVariantList list;
                for (qint64 id : chosen)
                    list << id;
                ScreenHooks::giveResult(args, list);
            };
            Common::openActivity(new ActivitySelect(o), std::move(onClose));
        });
}

} // namespace ListsScreens
