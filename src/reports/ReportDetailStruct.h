#pragma once

#include "core/MyIcons.h"

#include <QString>

#include <functional>

// One row of the result list: a record behind a report total, with what the list shows of it
// and how it opens.
struct ReportDetailStruct
{
    qint64 id = 0; // business id of the record
    qint64 date = 0; // its date as a long date (the digits of the stored date text)
    QString name;
    QString desc; // may hold inline markup
    QString desc2; // may hold inline markup
    QString imagePrefix; // the record's picture is <image folder>/<imagePrefix><id>.jpg
    // Opens the record's own view; onClose runs when it has closed.
    std::function<void(std::function<void()> onClose)> activity;
    MyIcons::Kind icon = MyIcons::Kind::Add; // shown when the record has no picture
    double value = 0; // what a list sorts on (the stock of the low-stock list)
};
