#pragma once

#include "db/SearchEngin.h"

#include <QList>

namespace SearchOrder {
// The hits best first, equal scores in the order given (an index's search gives them in item
// order): counted by score, so a text that matches most of a large list costs no sort.
QList<SearchEngin::Hit> bestFirst(const QList<SearchEngin::Hit> &hits);
} // namespace SearchOrder
