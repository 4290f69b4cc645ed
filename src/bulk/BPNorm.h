#pragma once

#include <QString>

// The forms in which the person grid compares names and phone numbers, on the page and with the
// stored persons.
namespace BPNorm {

// Trimmed, lower case, the Arabic yeh, kaf, heh-with-yeh and teh marbuta as their Persian
// letters, and every run of white space, half-spaces and direction marks one space.
QString name(const QString &text);
// Trimmed, digits made Latin, then only the digits and "+".
QString phone(const QString &text);

} // namespace BPNorm
