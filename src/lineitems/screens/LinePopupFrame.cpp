/*
 * Supplies the shared look and behaviour of the line popups: fields, buttons, row sum label and
 * dialog handling. A popup fills a column with these parts, then openBuilt places it in a dialog
 * and, for an existing line, arranges a redraw on closing. While the user types, showRowSum copies
 * the form's sum into the label and fits the dialog to it. On saving, finish either shows the
 * refusal or closes the dialog.
 */
#include "lineitems/screens/LinePopupFrame.h"

#include "core/Formater.h"
#include "core/MyColors.h"
#include "core/S.h"
#include "lineitems/LinePopupForm.h"
#include "lineitems/ListMaker.h"
#include "lineitems/ListMakerState.h"
#include "product/Product.h"
#include "product/SKU.h"
#include "records/Store.h"
#include "ui/Boxes.h"
#include "ui/MyBtn.h"
#include "ui/MyEditText.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace LinePopupFrame {

QVBoxLayout *column(QWidget *body)
{
    // Set on the body so that its rows run from right to left, as the Persian labels need.
    body->setLayoutDirection(Qt::RightToLeft);
    auto *v = Boxes::column(body, {0, 0, 0, 0}, 6);
    return v;
}

MyPopupDialog *open(QWidget *body) { return MyPopup::panel(QString(), body, maxWidth, true); }

MyEditText *field(const FieldOptions &options, const QString &objectName)
{
    MyEditText::Options o;
    o.labelText = options.label;
    o.isPrice = options.price;
    o.readOnly = options.readOnly;
    o.onChanged = options.onChanged;
    o.onTap = options.onTap;
    o.onSubmitted = options.onSubmitted;
    o.left_icons = options.icons;
    o.fillColor = QColor(Qt::transparent);
    o.textColor = MyColors::text_always_white();
    o.border_color_unfoucse = QColor(0x9a, 0xa2, 0xa7);
    // A read-only field gets no permanent clear button, since its text is not the user's to
    // remove.
    o.alwaysShowClearBtn = !options.readOnly;
    if (options.price)
        o.afterCalculate = [] {};
    auto *f = new MyEditText(o);
    // The name gives each field a fixed handle for lookups, apart from its translated or changing
    // label.
    f->setObjectName(objectName);
    f->setText(options.text);
    return f;
}

// The button is made without a parent; whoever places it in a layout or field takes it over.
QToolButton *iconButton(MyIcons::Kind kind, const QString &toolTip, std::function<void()> action)
{
    auto *b = new QToolButton;
    b->setIcon(MyIcons::icon(kind, MyColors::text_always_white(), 20));
    b->setToolTip(toolTip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    // The action is moved into the connection, and with the button as context it goes away
    // together with the button.
    QObject::connect(b, &QToolButton::clicked, b, [action = std::move(action)] { action(); });
    return b;
}

QBoxLayout *pair(QWidget *first, QWidget *second)
{
    auto *h = new QHBoxLayout;
    h->setSpacing(6);
    h->addWidget(first, 1);
    // With a null second widget the first one takes the full width.
    if (second)
        h->addWidget(second, 1);
    return h;
}

MyText *text(const QString &shown, const QString &objectName)
{
    auto *t = new MyText(shown, {.color = MyColors::text_always_white()});
    t->setObjectName(objectName);
    return t;
}

// A negative sum is drawn in a red adjusted to be readable on the dark panel. An empty sum hides
// the label, so it takes no space.
void showRowSum(MyText *label, const LinePopupForm &form)
{
    const QColor panel = MyColors::color_primary_dark();
    label->setOptions(
        {.color = form.rowSumNegative() ? MyColors::legibleOn(MyColors::red(), panel) : MyColors::text_always_white()});
    label->setText(form.rowSumText());
    label->setVisible(!form.rowSumText().isEmpty());
}

QWidget *buttons(const Buttons &b)
{
    auto [box, v] = Boxes::namedColumn(QStringLiteral("popupButtons"), {0, 8, 0, 0});
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(new MyBtn(b.onSave, b.saveText, {.icon = MyIcons::Kind::Save}));
    // Removing makes sense only for a row already in the list, so a new line gets no such button.
    if (b.existing)
        row->addWidget(new MyBtn(b.onRemove, QStringLiteral("حذف ردیف"),
                                 {.icon = MyIcons::Kind::Delete,
                                  .text_color = MyColors::legibleOn(MyColors::red(), MyColors::color_primary_dark()),
                                  .type = 2}));
    if (b.addAll)
        row->addWidget(
            new MyBtn(b.onAddAll, QStringLiteral("افزودن همه"),
                      {.text_color = MyColors::legibleOn(MyColors::color_attention(), MyColors::color_primary_dark()),
                       .type = 2}));
    row->addStretch(1);
    v->addLayout(row);
    // One centred count is added under the buttons for each entry; an empty list adds nothing.
    for (const int n : b.waiting) {
        auto *count =
            new MyText(Formater::formater_int(n), {.align = Qt::AlignCenter, .color = MyColors::text_always_white()});
        count->setObjectName(QStringLiteral("waitingCount"));
        v->addWidget(count);
    }
    return box;
}

void refuse(const QString &shown) { MyPopup::message(S::attention(), {.desc = shown}); }

// On a refusal the dialog stays open with the typed values, and false tells the caller to stop
// there. Otherwise the result is true, even when no dialog is left to close.
bool finish(MyPopupDialog *dialog, const LinePopupForm::Outcome &outcome)
{
    if (!outcome.done()) {
        refuse(outcome.refusal);
        return false;
    }
    if (dialog)
        dialog->dismiss();
    return true;
}

void showRowSum(MyPopupDialog *dialog, MyText *label, const LinePopupForm &form)
{
    showRowSum(label, form);
    // The label may have appeared or vanished, which changes the height needed. During build there
    // is no dialog yet, so this step is skipped.
    if (dialog)
        dialog->relayout();
}

// Expects a finished body. The redraw hook is added after opening because it needs the dialog that
// open returns.
MyPopupDialog *openBuilt(QWidget *popup, const LinePopupForm &form)
{
    MyPopupDialog *dialog = open(popup);
    redrawOnDismiss(dialog, form);
    return dialog;
}

void dismiss(MyPopupDialog *dialog) { dialog->dismiss(); }

void viewProduct(const ListStruct &line)
{
    // A variant line opens the variant's own page even if it also carries a product id.
    if (line.sku_id >= 1)
        SKU::view(line.sku_id);
    else
        Product::view(line.product_id);
}

void selectStore(std::function<void(qint64)> chosen) { Store::selectPopup(std::move(chosen)); }

void redrawLines(const LinePopupForm &form)
{
    // The callback may be unset, and calling an empty std::function throws.
    if (form.state().widget().refresh)
        form.state().widget().refresh();
}

void showLabel(MyEditText *field, const QString &label) { field->setLabelText(label); }

// The tip names the unit a click leads to, not the current one: a line in the sub-unit offers the
// main unit.
void showUnitTip(QToolButton *unitSwitch, bool isSub)
{
    unitSwitch->setToolTip(isSub ? QStringLiteral("تغییر به واحد اصلی") : QStringLiteral("تغییر به واحد فرعی"));
}

void showText(MyEditText *field, const QString &text)
{
    // Equal text is not set again, so a field the user is typing in is not rewritten with its own
    // contents.
    if (field->text() != text)
        field->setText(text);
}

void redrawOnDismiss(MyPopupDialog *dialog, const LinePopupForm &form)
{
    // A new line is not in the tables until it is saved, so closing its popup needs no redraw.
    if (form.isNew())
        return;
    // The callback holds neither the form nor a strong pointer to the state. If the state is gone
    // when the dialog closes, lock returns null and nothing is redrawn.
    const std::weak_ptr<ListMakerState> state = form.state().widget().listMakerState;
    dialog->setOnDismiss([state] {
        if (const auto s = state.lock(); s && s->widget().refresh)
            s->widget().refresh();
    });
}

} // namespace LinePopupFrame
