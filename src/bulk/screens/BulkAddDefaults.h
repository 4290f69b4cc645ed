#pragma once

#include "bulk/BADefaultsResult.h"
#include "core/MyIcons.h"

#include <QString>

#include <functional>
#include <optional>

class MyPopupDialog;
class QWidget;

// The dialog of the defaults that the bulk product entry gives new rows. It edits a copy, so
// that leaving it changes nothing.
class BulkAddDefaults
{
public:
    using Answer = std::function<void(const std::optional<BADefaultsResult> &result)>;

    // Opens the dialog on a copy of `current` and returns it; the answer comes once: the edited
    // copy with the flag of the rows already in the grid, or none for "انصراف", Esc or a tap
    // outside. "حذف همه" answers empty defaults (the calendar kept) with the flag off.
    static MyPopupDialog *show(QWidget *context, const BADefaults &current, Answer answer);

    // The dialog's rows. A titled one-line field: `key` names it, `number` makes it a decimal
    // field, `sub` is a hint line under it and `suffix` a widget at its end (may be null).
    struct FieldOptions
    {
        QString key;
        bool number = false;
        QString sub;
        QWidget *suffix = nullptr;
    };
    static QWidget *_field(const QString &title, const QString &text, std::function<void(const QString &)> onChange,
                           const FieldOptions &options);
    // A titled row showing a chosen value ("انتخاب نشده" when it is blank); a tap runs onTap.
    static QWidget *_picker(const QString &title, const QString &value, MyIcons::Kind icon,
                            std::function<void()> onTap);
    // A check row.
    static QWidget *_switch(const QString &title, bool value, std::function<void(bool)> onChange);
};
