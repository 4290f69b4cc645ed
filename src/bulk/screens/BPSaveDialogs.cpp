/*
 * Leads the person grid's save from the button to the outcome, and decides what an add-mode grid
 * starts with. save ends any editing, asks the state for a plan and picks the dialog that fits it;
 * warnings lead on to the confirmation, and only its yes reaches bpSaveWrite, which does the
 * writing and shows the result. Dialog answers can arrive after the page or its state is gone, so
 * the callbacks hold guarded pointers and row keys instead of plain pointers. checkDraft stands
 * apart from the save and fills the grid from a draft or with starting rows.
 */
#include "bulk/screens/BPSaveDialogs.h"

#include "bulk/ActivityBulkPersonState.h"
#include "core/MyIcons.h"
#include "core/grid/BPText.h"
#include "ui/CommonUi.h"
#include "ui/MyPopup.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace BPSaveDialogs {

void showErrors(const QStringList &errors)
{
    MyPopup::MessageOptions o;
    // A shorter list is taken whole. With 15 errors the first 12 are shown and nothing tells of
    // the other three.
    o.desc = errors.mid(0, 12).join(QLatin1Char('\n'));
    o.title_icon = MyIcons::Kind::Warning;
    o.plainDesc = true;
    MyPopup::message(QStringLiteral("خطا در اطلاعات"), o);
}

void askWarnings(const QStringList &warnings, std::function<void()> go)
{
    MyPopup::AlertOptions o;
    o.desc = warnings.mid(0, 10).join(QLatin1Char('\n'));
    o.title_icon = MyIcons::Kind::Warning;
    o.yes = QStringLiteral("با این حال ثبت کن");
    o.no = QStringLiteral("انصراف");
    o.yes_work = std::move(go);
    // Declining does nothing at all: the rows stay in the grid unsaved.
    o.no_work = [] {};
    o.plainDesc = true;
    MyPopup::dialogAlert(QStringLiteral("هشدار"), o);
}

// `edit` changes only the label of the confirm button; both modes run the same `go`.
void confirm(bool edit, const QString &text, std::function<void()> go)
{
    MyPopup::AlertOptions o;
    o.desc = text;
    o.title_icon = MyIcons::Kind::Save;
    o.yes = edit ? QStringLiteral("ذخیره تغییرات") : QStringLiteral("ثبت");
    o.no = QStringLiteral("انصراف");
    o.yes_work = std::move(go);
    o.no_work = [] {};
    o.plainDesc = true;
    MyPopup::dialogAlert(QStringLiteral("ثبت اشخاص"), o);
}

void showFailure(const QString &error)
{
    MyPopup::MessageOptions o;
    o.desc = error;
    o.title_icon = MyIcons::Kind::Warning;
    o.plainDesc = true;
    MyPopup::message(QStringLiteral("خطا در ثبت"), o);
}

QString pictureWarning()
{
    return QStringLiteral(
        "⚠️ اطلاعات ثبت شد ولی نوشتن تصویر بعضی ردیف‌ها ناموفق بود.");
}

void showSaved(bool edit, const QString &text, std::function<void()> leave)
{
    // After an edit there is nothing to choose, so `leave` is not used and the screen stays open.
    if (edit) {
        MyPopup::MessageOptions o;
        o.desc = text;
        o.title_icon = MyIcons::Kind::Check;
        o.plainDesc = true;
        MyPopup::message(QStringLiteral("ثبت شد"), o);
        return;
    }
    MyPopup::AlertOptions o;
    o.desc = text;
    o.title_icon = MyIcons::Kind::Check;
    o.yes = QStringLiteral("ثبت بیشتر");
    o.no = QStringLiteral("خروج");
    o.yes_work = [] {};
    o.no_work = std::move(leave);
    o.plainDesc = true;
    MyPopup::dialogAlert(QStringLiteral("ثبت شد"), o);
}

namespace {

// Looks the rows up afresh by key, because the grid may have changed while the dialogs were open.
// A key whose row is gone is skipped: keys a, b, c with b removed write a and c, in that order.
void bpSaveWrite(QPointer<QWidget> page, QPointer<_ActivityBulkPersonState> state, const QStringList &keys,
                 std::function<void()> leave)
{
    if (!state)
        return;
    QList<BPRow *> rows;
    for (const QString &key : keys)
        if (BPRow *r = state->rowByKey(key))
            rows.append(r);
    state->_writeAll(
        rows,
        [page] {
            if (page && page->isVisible())
                Common::wait(page, QStringLiteral("درحال ثبت ..."), false);
        },
        [page, state, leave](const _ActivityBulkPersonState::SaveOutcome &out) {
            // Returns before dismissWait, so an overlay raised by a save already under way is left
            // alone.
            if (out.busy)
                return;
            // Comes before the checks below, so a page closed during the writing does not leave
            // the overlay up.
            Common::dismissWait();
            if (!page || !page->isVisible() || !state)
                return;
            if (!out.result.ok) {
                showFailure(out.result.error);
                return;
            }
            showSaved(state->_isEdit(), out.text, leave);
        });
}

} // namespace

void save(QWidget *page, _ActivityBulkPersonState *state, std::function<void()> stopEdit, std::function<void()> redraw,
          std::function<void()> leave)
{
    if (!state)
        return;
    // The open editor has to close before the plan is made, so that the check sees the value just
    // typed. During a running save the editor is left as it is.
    if (!state->_saving && stopEdit)
        stopEdit();
    // Losing the focus lets a field hand over text it still holds, which also has to happen before
    // the plan.
    if (page && page->focusWidget())
        page->focusWidget()->clearFocus();
    const _ActivityBulkPersonState::SavePlan plan = state->_prepareSave();
    // Only these two kinds come with findings on cells, so the other kinds need no repaint.
    if (redraw
        && (plan.kind == _ActivityBulkPersonState::SavePlan::Errors
            || plan.kind == _ActivityBulkPersonState::SavePlan::Warnings))
        redraw();
    // Keys are kept in place of the plan's row pointers, which could dangle by the time the user
    // answers.
    QStringList keys;
    for (const BPRow *r : plan.rows)
        keys.append(r->key);
    const QPointer<QWidget> p(page);
    const QPointer<_ActivityBulkPersonState> s(state);
    const auto go = [p, s, keys, leave] { bpSaveWrite(p, s, keys, leave); };
    switch (plan.kind) {
    case _ActivityBulkPersonState::SavePlan::Busy:
    case _ActivityBulkPersonState::SavePlan::Nothing:
        // value(0) gives an empty string for an empty list, where indexing would be out of range.
        Common::showSnackBar(plan.texts.value(0));
        return;
    case _ActivityBulkPersonState::SavePlan::Errors:
        showErrors(plan.texts);
        return;
    case _ActivityBulkPersonState::SavePlan::Warnings:
        // Accepting the warnings leads to the confirmation, so this path takes two yeses before
        // anything is written. The mode and the text are those of the moment the plan was made.
        askWarnings(plan.texts, [p, s, edit = state->_isEdit(), text = plan.confirm, go] {
            if (s)
                confirm(edit, text, go);
        });
        return;
    case _ActivityBulkPersonState::SavePlan::Ready:
        confirm(state->_isEdit(), plan.confirm, go);
        return;
    }
}

void checkDraft(_ActivityBulkPersonState *state, std::function<void(const QString &)> toast)
{
    if (!state || state->_isEdit())
        return;
    const std::optional<BPDraftData> draft = state->_draftOffer();
    if (!draft) {
        state->_addRows(state->startRows());
        return;
    }
    const QPointer<_ActivityBulkPersonState> s(state);
    // The draft is copied in, as the local one may be gone when a button is pressed. Two buttons
    // share this: loading at once, and backing out of the deletion.
    const auto load = [s, data = *draft, toast] {
        if (!s)
            return;
        s->_applyData(data, true);
        if (toast)
            toast(QStringLiteral("پیش‌نویس بارگذاری شد"));
    };
    MyPopup::AlertOptions o;
    o.desc = BPText::draftFoundDesc(int(draft->r.size()), draft->dateForHuman());
    o.yes = QStringLiteral("بارگذاری");
    o.no = QStringLiteral("شروع از نو");
    o.yes_work = load;
    // Starting over deletes nothing yet; the draft goes only after the second question is answered
    // with yes.
    o.no_work = [s, load] {
        if (!s)
            return;
        MyPopup::AlertOptions again;
        again.desc =
            QStringLiteral("پیش‌نویس ذخیره‌شده حذف شود و از نو شروع کنیم؟");
        again.yes = QStringLiteral("بله");
        again.no = QStringLiteral("انصراف");
        again.yes_work = [s] {
            if (!s)
                return;
            BPDraft::remove();
            s->_addRows(s->startRows());
        };
        // Backing out loads the draft, so the grid is not left without rows.
        again.no_work = load;
        again.title_icon = MyIcons::Kind::Delete;
        MyPopup::dialogAlert(QStringLiteral("حذف پیش‌نویس"), again);
    };
    o.title_icon = MyIcons::Kind::History;
    MyPopup::dialogAlert(QStringLiteral("پیش‌نویس ذخیره‌شده"), o);
}

} // namespace BPSaveDialogs
