/*
 * Tests one loaded cheque against the chosen criteria. matches goes through endorsement, kind,
 * state and the two date ranges, and the first one that fails rejects the cheque. A criterion left
 * unset is skipped, so an empty filter accepts every cheque.
 */
#include "treasury/ChequeFilter.h"

#include "core/MyDate.h"
#include "records/Cheque.h"

namespace {

bool chosen(const QList<int> &groups, int group) { return groups.contains(group); }

} // namespace

bool ChequeFilter::matches(const Cheque_i &cheque) const
{
    if (onlyDelegated && cheque.TRANSFER_TO_ID <= 0)
        return false;
    // Groups of one kind are joined by "or", kind and state by "and": {1, 3} keeps received
    // cheques that are passed, {1, 2} keeps received or paid ones in whatever state.
    if (chosen(groupIds, RECEIVED) || chosen(groupIds, PAID)) {
        const bool kind = (chosen(groupIds, RECEIVED) && cheque.RECEIVER_ID == -1)
                          || (chosen(groupIds, PAID) && cheque.payer_id == -1);
        if (!kind)
            return false;
    }
    if (chosen(groupIds, PASSED) || chosen(groupIds, PENDING) || chosen(groupIds, NOT_PASSED)) {
        const qint64 state = cheque.IS_PASSED;
        const bool inState = (chosen(groupIds, PASSED) && state == Cheque::PASSED)
                             || (chosen(groupIds, PENDING) && state == Cheque::PENDING)
                             || (chosen(groupIds, NOT_PASSED) && state == Cheque::NOT_PASSED);
        if (!inState)
            return false;
    }
    return _isInRange(cheque.DATE_TIME, registrationFrom, registrationTo)
           && _isInRange(cheque.due_date, dueFrom, dueTo);
}

bool ChequeFilter::hasActiveFilters() const
{
    return !groupIds.isEmpty() || onlyDelegated || !registrationFrom.isEmpty() || !registrationTo.isEmpty()
           || !dueFrom.isEmpty() || !dueTo.isEmpty();
}

ChequeFilter ChequeFilter::copy() const
{
    ChequeFilter f = *this;
    // QList shares its storage until a write; detaching gives the copy its own at once.
    f.groupIds.detach();
    return f;
}

bool ChequeFilter::_isInRange(const QString &value, const QString &from, const QString &to)
{
    if (from.isEmpty() && to.isEmpty())
        return true;
    // Dates are compared as numbers, and a value that converts to less than 1 fails once a bound
    // is set.
    const qint64 v = MyDate::convertOnlyDateToLongDate(value);
    if (v < 1)
        return false;
    if (!from.isEmpty() && MyDate::convertOnlyDateToLongDate(from) > v)
        return false;
    if (!to.isEmpty() && MyDate::convertOnlyDateToLongDate(to) < v)
        return false;
    return true;
}
