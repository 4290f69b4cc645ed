#pragma once

#include "records/InOut.h"

#include <QString>

// What the movement view shows of one row, read anew at every redraw.
struct InOutViewData
{
    InOut_i row;
    bool input = false;
    bool mayView = false;
    QString name;
    QString unit;
    QString title;
    QString discount; // the percent form when the row has a percent, else the amount
    double profit = 0; // administrators only, outputs only
    QString linked; // "خرید از …" / "فروش به …" and the click hint; rows of an invoice only
    QString expiry; // with the days past or ahead for product inputs
    QString dateLine; // the date, then how long ago the row was written
    bool productInput = false;

    static InOutViewData read(qint64 movementId);
    // The view's texts of a row (no database reads beyond the row's item, store and invoice).
    static QString discountText(const InOut_i &row);
    static QString expiryText(const InOut_i &row, bool productInput);
};
