#pragma once

#include "shop/OnlineShop.h"

#include <QList>
#include <QString>

// The save checks of the sliders and discount-code forms, over the rows as typed.
namespace OnlineShopForms {

template <typename T>
struct Check
{
    QString message; // empty: the save goes on with `list`
    int row = -1; // the refused row (0-based), or -1
    QList<T> list;
    bool ok() const { return message.isEmpty(); }
};

// Every field is looked at in the order destination 1, picture 1, destination 2 … picture 5:
// first for the characters the shop refuses, then whether a filled one is an http or https
// address with a host. A row missing either address is left out; no row left is refused.
Check<Slider> sliders(const QList<Slider> &rows);
QString illegalCharMessage(const QString &ch);
QString notWebAddressMessage();
QString emptyMessage();

// Row by row: a row without a code or without a percentage is left out; a percentage that is
// not a Latin number, above 100 or below 0 stops the save. An empty list is a valid save.
Check<OffCode> offCodes(const QList<OffCode> &rows);
QString notNumberMessage();
QString aboveHundredMessage();
QString negativeMessage();

} // namespace OnlineShopForms
