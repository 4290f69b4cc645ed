#pragma once

#include <QString>

// The time range of the document lists and of the sales picker: a choice (0 all, 1 today,
// 2 last week, 3 last month, 4 the user's two dates) turned into a from-day and a to-day.
// Days are numbers yyyymmdd (0: unset) and date texts "yyyy/mm/dd", in the calendar of
// "selected_lang"; today comes from MyDate's clock, so tests fix it there.
class TimeRange
{
public:
    enum Choice { All = 0, Today = 1, LastWeek = 2, LastMonth = 3, Range = 4 };

    int choice = All;
    qint64 fromDay = 0;
    qint64 toDay = 0;
    QString fromText;
    QString toText;
    QString label;
    // The user's end date lies before the start: the bounds stay cleared (refusalText()).
    bool refused = false;

    // `fromField` and `toField` are the texts of the two date fields (read for Range only; an
    // empty field is day 0). `previousLabel` is kept when the range is refused.
    static TimeRange calculate(int choice, const QString &fromField = {}, const QString &toField = {},
                               const QString &previousLabel = {});

    static QString refusalText();

    // Both days set under a choice other than All: the lists add the date condition.
    bool inForce() const { return choice != All && fromDay > 0 && toDay > 0; }
    // A day number inside the range, both ends included (every day when not in force).
    bool contains(qint64 day) const { return !inForce() || (day >= fromDay && day <= toDay); }
    // The day of a stored date or date-time text ("1403/05/09 - 08:07:06" → 14030509).
    static qint64 dayOf(const QString &dateTime);
};
