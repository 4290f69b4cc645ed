#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class MyPopupDialog;
class QWidget;

// The unit sheet of the bulk product entry: the units the shop's products already use, the
// common units and a field for any other.
class BulkAddUnits
{
public:
    using Answer = std::function<void(const std::optional<QString> &)>;

    // The distinct units of the live products (unit, then unit_sub), trimmed, each once, in the
    // database's order. A failing query ends the list where it stands.
    static QStringList used();
    // The thirty common units, in their order.
    static const QStringList &common();
    // The sheet. `answer` runs once: with a unit (trimmed), with "" for "حذف همه", or with none
    // when the sheet is dismissed. An empty title is "واحد شمارش".
    // `beside` (global) places the sheet next to the cell it fills; without it the sheet is centred.
    static MyPopupDialog *show(QWidget *context, const QString &current, const QString &title, Answer answer,
                               const QRect &beside = QRect());
};
