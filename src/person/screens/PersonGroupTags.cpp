/*
 * Builds tags for person groups, either a row of removable ones or a single one. Each tag carries
 * its group's id in the "groupId" property, so it can be matched to the group later.
 */
#include "person/screens/PersonGroupTags.h"

#include "person/PersonGroup.h"
#include "ui/MyTag.h"

#include <QToolButton>

namespace PersonGroupTags {

QWidget *getTagsWidget(const QList<qint64> &ids, std::function<void(qint64 id)> onRemove)
{
    return MyTag::flowRow(QStringLiteral("groupTagsRow"), ids, [&onRemove](qint64 id) {
        MyTag::Options o;
        o.showCloseIcon = true;
        o.icon_as_widget = PersonGroup::getEmoji(id);
        // Copied, because the press comes after getTagsWidget() has returned and the reference
        // held by the outer lambda is dead.
        o.onCloseIconPressed = [onRemove, id] {
            if (onRemove)
                onRemove(id);
        };
        auto *tag = new MyTag(PersonGroup::getName(id), o);
        tag->setProperty("groupId", id);
        return tag;
    });
}

QWidget *groupTag(qint64 id, std::function<void()> onPressed)
{
    const PersonGroup_i g = PersonGroup::getInstance(id);
    MyTag::Options o;
    o.showCloseIcon = false;
    o.icon_as_widget = g.emoji;
    o.onTagPressed = std::move(onPressed);
    auto *tag = new MyTag(g.name, o);
    tag->setProperty("groupId", id);
    return tag;
}

} // namespace PersonGroupTags
