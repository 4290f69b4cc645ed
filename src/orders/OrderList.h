#pragma once

#include "core/TimeRange.h"
#include "db/ShownRows.h"

#include <QList>
#include <QString>

// One listed order. The person's name is only searched, never shown.
struct OrderEntry
{
    qint64 id = 0;
    qint64 personId = 0;
    QString personName;
    QString title;
    QString dateTime;
    qint64 insertTimeMilli = 0;
};

// The order list without its widgets: the loaded and the shown entries, the time segment with
// its bounds and the text under it, and the search as the list keeps it.
class OrderListState
{
public:
    enum Segment { All = 0, Today = 1, LastWeek = 2, LastMonth = 3, Range = 4 };

    // The live orders, newest first; with `viewOrderRight` 1 only those `userName` inserted, and
    // only those inside the time bounds when they are in force. Every entry is shown afterwards,
    // whatever the search text: the text applies again only when it changes.
    void readData(int viewOrderRight, const QString &userName);
    // The bounds of `segment`, with the two date fields for the user's own range. False when the
    // range's end lies before its start (an empty end counts as the earliest day): the bounds
    // are then cleared and the caller shows refusalText().
    bool calculate_time(int segment, const QString &fromField = {}, const QString &toField = {});
    // The search: entries still matching keep their places, newly matching ones (person name,
    // date-time or title, lower-cased) are appended in load order; an empty text shows them all.
    void filter(const QString &text);

    static QString refusalText() { return TimeRange::refusalText(); }

    const QList<OrderEntry> &arrayAll() const { return m_all; }
    // The shown entries, copied from the loaded ones when asked for; the list reads them through
    // shownCount() and shownEntry().
    const QList<OrderEntry> &arrayToShow() const;
    qsizetype shownCount() const { return m_shown.size(); }
    const OrderEntry &shownEntry(qsizetype i) const { return m_shown.row(m_all, i); }
    int timeFilter() const { return m_segment; }
    const QString &rangeText() const { return m_rangeText; }
    const TimeRange &range() const { return m_range; }

private:
    void showAll();

    QList<OrderEntry> m_all;
    QList<QString> m_keys; // per loaded entry: its searched texts, lower-cased, read once
    ShownRows<OrderEntry> m_shown; // of m_all
    int m_segment = All;
    QString m_rangeText;
    TimeRange m_range;
};
