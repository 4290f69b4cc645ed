#pragma once

#include "db/SearchEngin.h"
#include "person/Person.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <optional>

// The data of the persons tab: which persons the user may see, their balances, the eleven
// orders, the search, the group filter, the birthday alerts and the pinned persons.
namespace PersonList {

// The group filter, shared by every persons tab and the person view for the program's run.
QList<qint64> &selectedTags();

// The stored order, 1 … 11; none stored, or anything else, reads as 8 (newest first).
int getLastSort();
void setLastSort(int code);

struct Loaded
{
    QList<Person_i> all; // in the order of the sort
    int birthdayAlertCount = 0;
    // The recomputation of stale totals the load started (not waited for); the list reloads
    // once when it has ended, without starting another.
    std::optional<QFuture<void>> recompute;
};
Loaded load(int sortCode, bool startRecompute = true);

bool isBirthdaySoon(const QString &birthday);

// The shown persons: the search (scored, best first), then either the birthday alerts
// (nearest first, no group filter, no pins) or the group filter, the pinned persons first.
// With `search`, the texts are searched through that index, which keeps the previous keystroke's
// hits: the caller clears it (`SearchEngin::Index()`) whenever `all` changes, and it is built
// from `all` on the first search after that. Scores and order are those of the plain search.
QList<Person_i> filter(QList<Person_i> &all, const QString &text, bool birthdayMode, const QList<qint64> &tags,
                       const QList<qint64> &pins, SearchEngin::Index *search = nullptr);

// The balance total of the shown persons, added exactly.
double total(const QList<Person_i> &shown);
// The same, with every digit of a long balance (its longText).
AmountTotal exactTotal(const QList<Person_i> &shown);

// The pins of the signed-in user: at most 10 ids of live persons, in pinning order; texts
// that are not numbers and repeats are skipped.
QList<qint64> readPinnedPersonIds();
void savePinnedPersonIds(const QList<qint64> &ids);
QString pinnedItemsPreferenceKey();

// Deletes the persons (and/or clears their history), one unit of work per person, in order;
// one synchronisation run follows the loop. An error stops the loop and is thrown; the
// persons done before it stay done. Returns how many were done.
int deletePersons(const QList<qint64> &ids, bool deleteHistory, bool deletePersons);

} // namespace PersonList
