/*
 * Builds the dialogs that change one number of a line or sort the whole list. Both number dialogs
 * go through lineNumberPopup, which gathers the typing in a shared field object and, on submit,
 * writes it to the line, checks the row ids, reloads the line's controllers and asks the list to
 * redraw. Both sorts go through askSort, which acts only on a yes. The callbacks hold the list's
 * state weakly, so a dialog still open after the state is gone skips the steps that need it.
 */
#include "lineitems/screens/LineQuickEdits.h"

#include "core/G.h"
#include "core/Formater.h"
#include "core/MyColors.h"
#include "core/Test.h"
#include "lineitems/LinePopupForm.h"
#include "lineitems/ListMaker.h"
#include "lineitems/ListMakerState.h"
#include "lineitems/screens/LinePopupFrame.h"
#include "ui/MyBtn.h"
#include "ui/MyEditText.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace LineQuickEdits {

namespace {

enum class LineNumber { Fee, Count };

MyPopupDialog *lineNumberPopup(ListMaker &maker, const std::shared_ptr<ListStruct> &line, LineNumber which)
{
    // This one flag picks the object name, the prompt, the starting text and the number that
    // submit writes, so the four cannot disagree.
    const bool fee = which == LineNumber::Fee;
    auto *body = new QWidget;
    body->setObjectName(fee ? QStringLiteral("updateFeePopup") : QStringLiteral("updateCountPopup"));
    QVBoxLayout *v = LinePopupFrame::column(body);
    const QString prompt = fee ? QStringLiteral("فی جدید را وارد کنید") + Test::small(G::currencyParantez())
                               : QStringLiteral("تعداد جدید را وارد کنید ")
                                     + Test::small(QStringLiteral("(") + (line->isSub ? line->sub_unit : line->unit)
                                                   + QStringLiteral(")"));
    v->addWidget(LinePopupFrame::text(prompt, QStringLiteral("prompt")));
    // Shared, because the field's change callback and submit must see the same text and edited
    // flag after this function has returned.
    auto field = std::make_shared<LinePopupField>();
    field->show(fee ? Formater::amount(line->fee, line->longText(ListStruct::FEE))
                    : Formater::amount(line->count, line->longText(ListStruct::COUNT)));
    // The callbacks are made before the dialog exists, so they share this holder, which is filled
    // at the end. The QPointer inside turns null once the dialog is destroyed.
    auto dialog = std::make_shared<QPointer<MyPopupDialog>>();
    const std::weak_ptr<ListMakerState> state = maker.listMakerState;
    const auto submit = [dialog, field, line, fee, state] {
        if (*dialog)
            (*dialog)->dismiss();
        // An untouched field stops here, after the dismissal, so there is no redraw either.
        if (!field->edited)
            return;
        // The captured shared pointer keeps the line alive, so this write does not depend on the
        // list's state; only the steps below do.
        line->setAmountText(fee ? ListStruct::FEE : ListStruct::COUNT, field->text);
        if (const auto s = state.lock()) {
            s->checkRowIds();
            ListMaker::loadControllers(*line);
            if (s->widget().refresh)
                s->widget().refresh();
        }
    };
    // Enter in the field and the save button run the same submit, so both follow the same edited
    // check.
    auto *edit = LinePopupFrame::field({.text = field->text,
                                        .price = true,
                                        .onChanged = [field](const QString &t) { field->edit(t); },
                                        .onSubmitted = [submit](const QString &) { submit(); }},
                                       QStringLiteral("value"));
    v->addWidget(edit);
    auto *row = new QHBoxLayout;
    row->addWidget(new MyBtn(submit, QStringLiteral("ذخیره")), 1);
    row->addWidget(new MyBtn(
                       [dialog] {
                           if (*dialog)
                               (*dialog)->dismiss();
                       },
                       QStringLiteral("لغو"), {.type = 2}),
                   1);
    v->addLayout(row);
    *dialog = MyPopup::panel(line->name, body, 320, true, MyIcons::Kind::CompareArrows);
    // By now the holder is set, so save and cancel can find the dialog.
    return *dialog;
}

MyPopupDialog *askSort(ListMaker &maker, const QString &question, ListMaker::SortBy by)
{
    // The maker is not captured by the yes callback; it is reached through the state, and only if
    // that is still alive when the user answers.
    const std::weak_ptr<ListMakerState> state = maker.listMakerState;
    MyPopup::AlertOptions o;
    o.desc = question;
    o.yes = QStringLiteral("بله");
    o.no = QStringLiteral("خیر");
    o.yes_work = [state, by] {
        if (const auto s = state.lock())
            s->widget().sortLines(by);
    };
    o.no_work = [] {};
    return MyPopup::dialogAlert(QStringLiteral("مرتب‌سازی"), o);
}

} // namespace

MyPopupDialog *updateFeePopup(ListMaker &maker, const std::shared_ptr<ListStruct> &line)
{
    return lineNumberPopup(maker, line, LineNumber::Fee);
}

MyPopupDialog *updateCountPopup(ListMaker &maker, const std::shared_ptr<ListStruct> &line)
{
    return lineNumberPopup(maker, line, LineNumber::Count);
}

MyPopupDialog *sortByPrice(ListMaker &maker)
{
    return askSort(
        maker,
        QStringLiteral(
            "آیا برای مرتب‌سازی کالاها بر اساس فی اطمینان دارید؟"),
        ListMaker::SortBy::Price);
}

MyPopupDialog *sortByName(ListMaker &maker)
{
    return askSort(
        maker,
        QStringLiteral(
            "آیا برای مرتب‌سازی کالاها بر اساس حروف الفبا اطمینان دارید؟"),
        ListMaker::SortBy::Name);
}

} // namespace LineQuickEdits
