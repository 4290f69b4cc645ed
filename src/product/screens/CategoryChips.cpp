/*
 * Shows a product's group and tags as chips and lets the user change them through a chain of
 * popups: pick, then pickSub, then pickTags. Each step hands the choices made so far to the next
 * in its click handlers and keeps nothing in static state, so closing a popup simply ends the
 * chain. A row closes its own popup first and opens the next one through `later`. Only the confirm
 * row of the tag step calls `done`.
 */
#include "product/screens/CategoryChips.h"

#include "core/MyColors.h"
#include "core/Test.h"
#include "db/DB.h"
#include "product/ProductCategory.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyPopup.h"
#include "ui/MyTag.h"

#include <QTimer>

#include <memory>

namespace CategoryChips {

namespace {

struct Category
{
    qint64 id;
    QString name;
};

// Returns the categories of one type that are not marked removed, in row order. A parent of 0
// leaves the parent condition out altogether, so it means any parent, not "without a parent".
QList<Category> live(qint64 type, qint64 parent)
{
    QList<Category> out;
    QString sql = QStringLiteral("SELECT product_category_id, name FROM product_category WHERE remove = 0 AND type = ?");
    if (parent > 0)
        sql += QStringLiteral(" AND parent = ?");
    // The second placeholder exists only when a parent is given, so the bind below has to test the
    // same condition as the SQL text.
    SqlStatement st = DB::db().prepare(sql + QStringLiteral(" ORDER BY id"));
    st.bind(1, type);
    if (parent > 0)
        st.bind(2, parent);
    while (st.step())
        out.append({Test::tInt(st.text(0)), st.text(1)});
    return out;
}

// A zero timer fires once control is back in the event loop, so the click handler of the closing
// popup has returned before the next popup opens.
void later(std::function<void()> f) { QTimer::singleShot(0, std::move(f)); }

// Each press on a tag toggles it and opens the list again with fresh marks. The shared list
// carries the choice across these reopenings: from {4, 9}, pressing 9 and then 6 gives {4, 6},
// which the confirm row passes on. A tag in `chosen` that is no longer live has no row but stays
// in the result.
void pickTags(qint64 main, qint64 sub, std::shared_ptr<QList<qint64>> chosen, Picked done)
{
    QList<BottomSheetStruct> rows;
    // The popup is closed before `done` runs. In the other order, closeTopmost could close a popup
    // that `done` has just opened. `done` must not be empty, as calling an empty std::function
    // throws.
    rows.append({.title = QStringLiteral("تایید"), .icon = MyIcons::Kind::Check, .onClick = [=] {
                     MyPopup::closeTopmost();
                     done(main, sub, *chosen);
                 }});
    for (const Category &c : live(ProductCategory::Tag, 0)) {
        const qint64 id = c.id;
        rows.append({.title = c.name, .onClick = [=] {
                         if (chosen->contains(id))
                             chosen->removeAll(id);
                         else
                             chosen->append(id);
                         MyPopup::closeTopmost();
                         later([=] { pickTags(main, sub, chosen, done); });
                     },
                     .selected = chosen->contains(id)});
    }
    MyPopup::listAlert(rows, {.title = QStringLiteral("برچسب ها")});
}

// Without a main group, or when it has no live sub-groups, this step is skipped and the tags
// follow with sub-group 0. The tags are copied into a new shared list, so the caller's own list
// stays unchanged until `done` answers.
void pickSub(qint64 main, qint64 sub, const QList<qint64> &tags, Picked done)
{
    const QList<Category> subs = main > 0 ? live(ProductCategory::SubGroup, main) : QList<Category>{};
    auto chosen = std::make_shared<QList<qint64>>(tags);
    if (subs.isEmpty()) {
        pickTags(main, 0, chosen, done);
        return;
    }
    QList<BottomSheetStruct> rows;
    rows.append({.title = QStringLiteral("بدون زیر گروه"), .onClick = [=] {
                     MyPopup::closeTopmost();
                     later([=] { pickTags(main, 0, chosen, done); });
                 },
                 .selected = sub == 0});
    for (const Category &c : subs) {
        const qint64 id = c.id;
        rows.append({.title = c.name, .onClick = [=] {
                         MyPopup::closeTopmost();
                         later([=] { pickTags(main, id, chosen, done); });
                     },
                     .selected = sub == id});
    }
    MyPopup::listAlert(rows, {.title = QStringLiteral("زیر گروه")});
}

} // namespace

// A sub-group without a main group gives no chip.
QList<QWidget *> groupTags(qint64 mainGroup, qint64 subGroup, const QList<qint64> &tags)
{
    QList<QWidget *> chips;
    MyTag::Options o;
    o.type = 2;
    o.showCloseIcon = false;
    if (mainGroup > 0) {
        o.bg_color = MyColors::main_group();
        chips.append(new MyTag(ProductCategory::getProductGroup(mainGroup, subGroup).trimmed(), o));
    }
    // The same options object serves all the chips, so the group's colour has to be taken out
    // before the tags are made.
    o.bg_color.reset();
    for (qint64 id : tags)
        chips.append(new MyTag(ProductCategory::getEmoji(id) + ProductCategory::getName(id), o));
    return chips;
}

void pick(qint64 mainGroup, qint64 subGroup, const QList<qint64> &tags, Picked done)
{
    QList<BottomSheetStruct> rows;
    rows.append({.title = QStringLiteral("بدون گروه"), .onClick = [=] {
                     MyPopup::closeTopmost();
                     later([=] { pickSub(0, 0, tags, done); });
                 },
                 .selected = mainGroup == 0});
    for (const Category &c : live(ProductCategory::MainGroup, 0)) {
        const qint64 id = c.id;
        rows.append({.title = c.name, .onClick = [=] {
                         MyPopup::closeTopmost();
                         // The old sub-group is kept only under its own main group. From 3 and 12,
                         // choosing 3 again passes 12 on, while choosing 5 passes 0 and so marks
                         // the row for no sub-group.
                         later([=] { pickSub(id, id == mainGroup ? subGroup : 0, tags, done); });
                     },
                     .selected = mainGroup == id});
    }
    MyPopup::listAlert(rows, {.title = QStringLiteral("گروه کالا")});
}

} // namespace CategoryChips
