#pragma once

#include "lists/SelectKinds.h"

// The generic picker's kinds "person" and "person_group".
namespace PersonSelectKinds {

void install();
SelectKinds::Loaded loadPersons(const SelectKinds::Request &request);
SelectKinds::Loaded loadGroups(const SelectKinds::Request &request);
// The balance line of a person row: "مانده: " or, below 0, "طلب شخص: " in red, and the currency;
// every digit of the balance's long text (where it has one) is shown.
QString balanceText(double balance, const QString &longText = {});

} // namespace PersonSelectKinds
