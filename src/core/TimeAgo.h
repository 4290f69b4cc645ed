#pragma once

#include <QString>
#include <QtGlobal>

namespace Common {
// How long ago a moment (milliseconds since the epoch) was, in Persian words, against the
// program's clock (MyDate::now, which tests and the gallery fix).
QString timeDifferent(qint64 milli);
// The same against a given "now", so the boundaries can be checked with a fixed clock.
QString timeDifferent(qint64 milli, qint64 nowMilli);
// How long ago a record's own date and time ("1405/09/20 - 10:00:00") was, in words; empty when
// it has no date that can be read.
QString timeDifferentOf(const QString &dateTime);
// The small " (…)" that follows a shown date: the age of that date, or nothing at all when the
// date is empty or cannot be read (a missing date is no moment 56 years back).
QString ageNoteOf(const QString &dateTime);
// The same for a stored moment in milliseconds (an insert time); 0 or less is no moment.
QString ageNoteOfMilli(qint64 milli);
// The same against a given "now", for many rows of one list.
QString ageNoteOfMilli(qint64 milli, qint64 nowMilli);
// A record view's date value: the stored date in bold, kept left to right, then its age note;
// nothing at all for an empty date.
QString dateWithAge(const QString &dateTime);
} // namespace Common
