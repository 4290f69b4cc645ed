#pragma once

#include "core/Formater.h"
#include "core/MyIcons.h"

#include <QString>

#include <functional>
#include <memory>

// How the rows of a long list make their two description lines when a row is first read
// rather than when the list is made: desc is `amountLabel`, the row's amount in `style` (every
// digit of its long stored text, where it has one) and the currency; desc2 is `whenLabel` and
// the row's date-time. One form is shared by every row of a list.
struct ReportRowForm
{
    QString amountLabel;
    QString whenLabel;
    Formater::Style style;
    QString currency;
};

// One row of the result list: a record behind a report total, with what the list shows of it
// and how it opens.
struct ReportDetailStruct
{
    qint64 id = 0; // business id of the record
    qint64 date = 0; // its date as a long date (the digits of the stored date text)
    QString name;
    // The two description lines; both may hold inline markup. Read them through descText() and
    // desc2Text(): a row with a `later` form holds here only what its lines are made of (the
    // amount's long text, the date-time) until they are first read.
    mutable QString desc;
    mutable QString desc2;
    QString imagePrefix; // the record's picture is <image folder>/<imagePrefix><id>.jpg
    // Opens the record's own view; onClose runs when it has closed.
    std::function<void(std::function<void()> onClose)> activity;
    MyIcons::Kind icon = MyIcons::Kind::Add; // shown when the record has no picture
    double value = 0; // what a list sorts on (the stock of the low-stock list)
    double amount = 0; // the amount a `later` form writes into desc
    mutable std::shared_ptr<const ReportRowForm> later;

    const QString &descText() const
    {
        if (later)
            makeLines();
        return desc;
    }
    const QString &desc2Text() const
    {
        if (later)
            makeLines();
        return desc2;
    }
    // Leaves the lines to `form`: `longText` is the amount's long stored text ("" for none).
    void setLinesLater(std::shared_ptr<const ReportRowForm> form, double amountOfRow, QString longText,
                       QString dateTime)
    {
        amount = amountOfRow;
        desc = std::move(longText);
        desc2 = std::move(dateTime);
        later = std::move(form);
    }

private:
    void makeLines() const;
};
