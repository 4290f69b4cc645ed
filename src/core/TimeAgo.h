#pragma once

#include <QString>
#include <QtGlobal>

namespace Common {
// How long ago a moment (milliseconds since the epoch) was, in Persian words.
QString timeDifferent(qint64 milli);
// The same against a given "now", so the boundaries can be checked with a fixed clock.
QString timeDifferent(qint64 milli, qint64 nowMilli);
// How long ago a record's own date and time ("1405/09/20 - 10:00:00") was, in words; empty when
// it has no date that can be read.
QString timeDifferentOf(const QString &dateTime);
} // namespace Common
