#pragma once

#include <QString>

// One printed row of the invoice table: the header row, a line or the total row. Every amount
// is already text, written by the print state's amount formatter.
struct RowStruct
{
    bool isFirstRow = false;
    qint64 productId = 0;
    qint64 skuId = 0;
    qint64 serviceId = 0;
    qint64 invoiceCostId = 0;
    QString name;
    QString unit;
    QString count;
    QString countInCarton;
    bool isSub = false;
    QString fee;
    QString sum;
    QString off;
    QString offPercent;
    QString sumAfterOff;
    QString tax;
    QString rowSum;
    QString code;
    QString invoiceInfo;
};
