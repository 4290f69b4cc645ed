#pragma once

#include "core/grid/BPPickers.h"

#include <QString>

// The person grid's group texts: the names of a group-list text's ids, stored or pending.
namespace BPPickers {

// The names of the ids joined by " ، "; ids without a name are left out.
QString summary(const QString &text);
// A stored group's name (removed ones too), else the pending group's, else the empty text.
QString _nameOf(qint64 id);

} // namespace BPPickers
