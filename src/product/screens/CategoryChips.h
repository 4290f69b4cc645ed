#pragma once

#include <QList>
#include <QWidget>

#include <functional>

// The product's group, sub-group and tags as chips, and a small picker for them, until the
// group and tag screens are part of the program.
namespace CategoryChips {

// One chip "main / sub" when a main group is set, then one chip per tag.
QList<QWidget *> groupTags(qint64 mainGroup, qint64 subGroup, const QList<qint64> &tags);

using Picked = std::function<void(qint64 mainGroup, qint64 subGroup, const QList<qint64> &tags)>;
// Asks for a main group, then one of its sub-groups, then the tags; answers once all three
// are chosen. Closing a step answers nothing.
void pick(qint64 mainGroup, qint64 subGroup, const QList<qint64> &tags, Picked done);

} // namespace CategoryChips
