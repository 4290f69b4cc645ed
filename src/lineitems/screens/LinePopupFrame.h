#pragma once

#include "core/MyIcons.h"
#include "lineitems/LinePopupForm.h"
#include "ui/MyEditText.h"

#include <QPointer>
#include <QString>
#include <QToolButton>

#include <functional>
#include <type_traits>

class MyPopupDialog;
class MyText;
class QBoxLayout;
class QVBoxLayout;
class QWidget;
struct ListStruct;

// The frame the line popups share: a right-to-left column at most 500 logical pixels wide on
// the dialog's dark panel (the dialog scrolls it), its fields, the row-sum text and the row of
// buttons.
namespace LinePopupFrame {

constexpr int maxWidth = 500;

QVBoxLayout *column(QWidget *body);
// Opens the dialog around the body; a tap outside closes it.
MyPopupDialog *open(QWidget *body);

struct FieldOptions
{
    QString label{};
    QString text{};
    bool price = false;
    bool readOnly = false;
    std::function<void(const QString &)> onChanged{};
    std::function<void()> onTap{};
    QList<QWidget *> icons{};
    std::function<void(const QString &)> onSubmitted{};
};
MyEditText *field(const FieldOptions &options, const QString &objectName);
QToolButton *iconButton(MyIcons::Kind kind, const QString &toolTip, std::function<void()> action);
// Two widgets side by side, sharing the width.
QBoxLayout *pair(QWidget *first, QWidget *second);
MyText *text(const QString &text, const QString &objectName);
// The row-sum text, red while the sum is below 0, hidden while empty.
void showRowSum(MyText *label, const LinePopupForm &form);
// The centred buttons: save, "حذف ردیف" for an existing line, "افزودن همه" while 2 or more
// items wait; under them the waiting counts.
struct Buttons
{
    QString saveText{};
    bool existing = false;
    bool addAll = false;
    QList<int> waiting{};
    std::function<void()> onSave{};
    std::function<void()> onRemove{};
    std::function<void()> onAddAll{};
};
QWidget *buttons(const Buttons &b);
// A refusal of the save.
void refuse(const QString &text);
// What a save did: its refusal under "توجه", or the dialog closed. True when closed.
bool finish(MyPopupDialog *dialog, const LinePopupForm::Outcome &outcome);
// After a dismissal, what was typed into an existing line shows in the lines.
void redrawOnDismiss(MyPopupDialog *dialog, const LinePopupForm &form);
// The row sum shown again, and the dialog fitted to what it holds now.
void showRowSum(MyPopupDialog *dialog, MyText *label, const LinePopupForm &form);
// The dialog around a popup built for its line.
MyPopupDialog *openBuilt(QWidget *popup, const LinePopupForm &form);
void dismiss(MyPopupDialog *dialog);

// What typing into a field of a popup does: the form takes the text through one of its edits,
// then the popup shows the result (`refresh`). Use: `const auto edit = editing(this,
// &Popup::refresh);` then `.onChanged = edit(&Form::editCount)`.
template <class Popup>
auto editing(Popup *popup, void (Popup::*refresh)())
{
    QPointer<Popup> self(popup);
    return [self, refresh](auto action) {
        return std::function<void(const QString &)>([self, refresh, action](const QString &t) {
            if (!self)
                return;
            (self->form().*action)(t);
            (self.data()->*refresh)();
        });
    };
}

// A button's action on the popup, run only while the popup lives. Use: `const auto act =
// later(this);` then `.onSave = act(&Popup::save)`.
template <class Popup>
auto later(Popup *popup)
{
    QPointer<Popup> self(popup);
    return [self](void (Popup::*action)()) {
        return std::function<void()>([self, action] {
            if (self)
                (self.data()->*action)();
        });
    };
}

// The buttons of a popup of one line: save (`newText` on a new line, "ذخیره" on a saved one)
// through the form, whose refusal is said and whose success closes the dialog, and for a
// saved line "حذف ردیف", which removes it and closes the dialog.
template <class Popup>
QWidget *saveAndRemove(Popup *popup, const QString &newText)
{
    QPointer<Popup> self(popup);
    const bool isNew = popup->form().isNew();
    return buttons({.saveText = isNew ? newText : QStringLiteral("ذخیره"),
                    .existing = !isNew,
                    .onSave =
                        [self] {
                            if (self)
                                finish(self->dialog(), self->form().save());
                        },
                    .onRemove =
                        [self] {
                            if (!self)
                                return;
                            self->form().removeRow();
                            if (self->dialog())
                                dismiss(self->dialog());
                        }});
}

// The parts a product's line shows alike in the sale and the return popups. A popup using them
// has `form()` (whose form has `count`, `store`, `fee`, `countLabel`, `canSwitchUnit`,
// `editCount`, `chooseStore`, `switchUnit`), `dialog()`, `switchUnit()` and `pickStore()`.

// Opens the line's variant, else its product.
void viewProduct(const ListStruct &line);
// The store picker; the answer is the chosen store's id.
void selectStore(std::function<void(qint64)> chosen);
// The lines behind the popup drawn again (a unit switch changes them at once).
void redrawLines(const LinePopupForm &form);

// The name field's icons: the eye opening the product, and the unit switch (`*unitSwitch`,
// left null without a sub unit).
template <class Popup>
QList<QWidget *> productNameIcons(Popup *popup, QToolButton **unitSwitch)
{
    QPointer<Popup> self(popup);
    QList<QWidget *> icons;
    icons << iconButton(MyIcons::Kind::Eye, QStringLiteral("مشاهده کالا"), [self] {
        if (self)
            viewProduct(*self->form().line());
    });
    if (popup->form().canSwitchUnit()) {
        *unitSwitch = iconButton(MyIcons::Kind::CompareArrows, QString(), [self] {
            if (self)
                self->switchUnit();
        });
        (*unitSwitch)->setObjectName(QStringLiteral("unitSwitch"));
        icons << *unitSwitch;
    }
    return icons;
}

// The count and the store ("انبار - موجودی", picked by a tap) side by side.
template <class Popup>
QBoxLayout *countAndStore(Popup *popup, void (Popup::*refresh)(), MyEditText **count, MyEditText **store)
{
    using Form = std::remove_reference_t<decltype(popup->form())>;
    const Form &form = popup->form();
    QPointer<Popup> self(popup);
    *count = field({.label = form.countLabel(),
                    .text = form.count.text,
                    .price = true,
                    .onChanged = editing(popup, refresh)(&Form::editCount)},
                   QStringLiteral("count"));
    *store = field({.label = QStringLiteral("انبار - موجودی"),
                    .text = form.store.text,
                    .readOnly = true,
                    .onTap =
                        [self] {
                            if (self)
                                self->pickStore();
                        }},
                   QStringLiteral("store"));
    return pair(*count, *store);
}

// The count's unit, the switch's tooltip, the price while the user has not typed one, and
// the store, as the form holds them now.
template <class Form>
void showProductParts(const Form &form, MyEditText *count, QToolButton *unitSwitch, MyEditText *fee, MyEditText *store);

template <class Popup>
void pickStore(Popup *popup, void (Popup::*refresh)())
{
    QPointer<Popup> self(popup);
    selectStore([self, refresh](qint64 storeId) {
        if (!self)
            return;
        self->form().chooseStore(storeId);
        (self.data()->*refresh)();
    });
}

template <class Popup>
void switchUnit(Popup *popup, void (Popup::*refresh)())
{
    popup->form().switchUnit();
    (popup->*refresh)();
    redrawLines(popup->form());
}

template <class Popup>
void removeRow(Popup *popup)
{
    popup->form().removeRow();
    if (popup->dialog())
        dismiss(popup->dialog());
}

void showLabel(MyEditText *field, const QString &label);
void showUnitTip(QToolButton *unitSwitch, bool isSub);
void showText(MyEditText *field, const QString &text);

template <class Form>
void showProductParts(const Form &form, MyEditText *count, QToolButton *unitSwitch, MyEditText *fee, MyEditText *store)
{
    showLabel(count, form.countLabel());
    if (unitSwitch)
        showUnitTip(unitSwitch, form.line()->isSub);
    if (!form.fee.edited)
        showText(fee, form.fee.text);
    showText(store, form.store.text);
}

} // namespace LinePopupFrame
