#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

struct Cheque_i;

// The criteria of the treasury's cheque list, applied in memory to the cheques it has loaded.
// Every field may be left out: `ChequeFilter{.groupIds = {1, 3}, .dueTo = "1403/01/31"}`.
// The group list is a value, so a filter never shares it with whoever built it.
struct ChequeFilter
{
    // The cheque groups: two kinds (who the shop is on the cheque) and three states.
    static constexpr int RECEIVED = 1;
    static constexpr int PAID = 2;
    static constexpr int PASSED = 3;
    static constexpr int PENDING = 4;
    static constexpr int NOT_PASSED = 5;

    QList<int> groupIds = {}; // chosen groups; groups of one kind are alternatives
    bool onlyDelegated = false; // only endorsed cheques
    QString registrationFrom = {}; // bounds of `date_time`, date texts; "" for no bound
    QString registrationTo = {};
    QString dueFrom = {}; // bounds of `due_date`
    QString dueTo = {};

    // Whether the cheque passes every criterion. A cheque between two persons passes no kind
    // group; the state is the record's own (a list reads a stored 0 as pending before).
    bool matches(const Cheque_i &cheque) const;
    // Any group, the endorsement flag or a date bound is set.
    bool hasActiveFilters() const;
    ChequeFilter copy() const;

    // Whether the date part of `value` lies within the inclusive bounds; open bounds pass, an
    // empty value passes only when both bounds are open.
    static bool _isInRange(const QString &value, const QString &from, const QString &to);

    bool operator==(const ChequeFilter &) const = default;
};

// Carried in a QVariant: the filter screen answers its caller through the screen registry.
Q_DECLARE_METATYPE(ChequeFilter)
