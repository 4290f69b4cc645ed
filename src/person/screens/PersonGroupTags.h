#pragma once

#include <QList>
#include <QWidget>

#include <functional>

// The person groups as tags.
namespace PersonGroupTags {

// A wrapping right-to-left row of removable tags, 3 px apart, one for each group (its name,
// its emoji as the icon); the close icon calls back with the group's id. None for no ids.
QWidget *getTagsWidget(const QList<qint64> &ids, std::function<void(qint64 id)> onRemove);

// The tag of one group as the editor and the rows show it: name and emoji, without a close icon.
QWidget *groupTag(qint64 id, std::function<void()> onPressed = {});

} // namespace PersonGroupTags
