#pragma once

#include <QString>

#include <functional>
#include <optional>

class MyPopupDialog;
class QWidget;

// The answer of the date dialog: the date text (empty for no date) and whether the user asked
// for it in every row.
struct BADateResult
{
    QString date;
    bool forAllRows = false;
};

// The date routines of the bulk grids' date columns. Dates are "year/MM/dd" in the calendar of
// a calendar code: 1 Gregorian, any other value Jalali. normalize needs no window; the dialog
// and the month arithmetic it offers are built with the screens (bulk/screens/BADate.cpp).
class BADate
{
public:
    // A date text from an imported file in the grids' form: "-", "." and "\" become "/", a time
    // of day is cut off, and three whole numbers give year "/" month "/" day with the month and
    // the day on two digits (neither reordered nor checked as a calendar date). Anything else
    // comes back cleaned; blank input gives the empty text.
    static QString normalize(const QString &text);

    using Answer = std::function<void(const std::optional<BADateResult> &result)>;

    // Opens the dialog on the current text (today when it is blank) and returns it; the answer
    // comes once, none when cancelled or dismissed. allowAll offers "برای همه ردیف‌ها".
    static MyPopupDialog *pick(QWidget *context, const QString &current, int calendar, bool allowAll, Answer answer,
                               const QString &subtitle = QString());
    // Today plus n months, the day cut to the month's end.
    static QString addMonths(int calendar, int n);
    static QString addMonths(int calendar, int n, int year, int month, int day);
};
