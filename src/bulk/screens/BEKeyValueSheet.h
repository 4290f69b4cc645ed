#pragma once

#include "bulk/BEKeyValue.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;

// One row of the feature sheet: its title and value fields, made with their first texts
// and released by dispose().
struct _KVRow
{
    _KVRow(const QString &title, const QString &value);
    void dispose();

    QPointer<QLineEdit> title;
    QPointer<QLineEdit> value;
};

// The sheet's note line; empty when there is none.
struct _KVNote
{
    QString text;
};

namespace BEKeyValue {

using Answer = std::function<void(const std::optional<QString> &stored)>;

// The online-shop feature list editor: a sheet from the bottom of the window (centred at a
// reading width in a wide one) with the pairs of `current` as rows. `answer` is called once:
// with the stored form of the rows (possibly "") on "تایید" or Enter, with none on "انصراف",
// Esc or a tap outside. Returns the sheet's layer.
QWidget *show(QWidget *context, const QString &current, const QString &subtitle, Answer answer);

} // namespace BEKeyValue
