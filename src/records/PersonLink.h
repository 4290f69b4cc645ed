#pragma once

#include <QString>

#include <functional>

// What the records need of the persons, who sit above them: a person's totals recomputed after a
// payment or movement of theirs changed, and a person's name for the texts that describe a
// record. The persons install both at start (`Person::installLinks`); until then an update does
// nothing and a name is empty.
namespace PersonLink {

void setUpdate(std::function<void(qint64 personId)> update);
void setName(std::function<QString(qint64 personId)> name);

// Recomputes the person's totals; 0 and -1 (the shop) do nothing.
void update(qint64 personId);
// The person's name, the shop's own for -1, empty for 0.
QString name(qint64 personId);

} // namespace PersonLink
