#pragma once

#include <QString>
#include <QtGlobal>

namespace Common {
// How long ago a moment (milliseconds since the epoch) was, in Persian words.
QString timeDifferent(qint64 milli);
// The same against a given "now", so the boundaries can be checked with a fixed clock.
QString timeDifferent(qint64 milli, qint64 nowMilli);
} // namespace Common
