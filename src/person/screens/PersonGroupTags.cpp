#include "person/screens/PersonGroupTags.h"

#include "person/PersonGroup.h"
#include "ui/FlowLayout.h"
#include "ui/MyTag.h"

#include <QToolButton>

namespace PersonGroupTags {

QWidget *getTagsWidget(const QList<qint64> &ids, std::function<void(qint64 id)> onRemove)
{
    if (ids.isEmpty())
        return nullptr;
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("groupTagsRow"));
    row->setLayoutDirection(Qt::RightToLeft);
    auto *flow = new FlowLayout(row, 3, 3);
    flow->setContentsMargins(0, 0, 0, 0);
    for (qint64 id : ids) {
        MyTag::Options o;
        o.showCloseIcon = true;
        o.icon_as_widget = PersonGroup::getEmoji(id);
        o.onCloseIconPressed = [onRemove, id] {
            if (onRemove)
                onRemove(id);
        };
        auto *tag = new MyTag(PersonGroup::getName(id), o);
        tag->setProperty("groupId", id);
        flow->addWidget(tag);
    }
    return row;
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
