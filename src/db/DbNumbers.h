#pragma once

#include <QString>

// The tolerant number reading of stored texts that the database layer needs (ids and values
// read back from columns). One place, so it can follow the program's shared parsers.
namespace DbNumbers {

// "null", "n", "" and unreadable texts give 0; Persian and Arabic-Indic digits, grouping
// commas and direction marks are accepted; a decimal number is cut towards zero.
qint64 toInt(const QString &text);
// "null", "NaN", "" and unreadable texts give 0.
double toDouble(const QString &text);

} // namespace DbNumbers
