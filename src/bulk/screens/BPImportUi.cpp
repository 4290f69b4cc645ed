/*
 * Reads a table from the clipboard or a workbook, refuses unusable input with a message, and opens
 * the shared mapping wizard over what is left. Both routes end in showWizard, which runs the
 * product grid's dialog with the callbacks and texts from wizardKind and converts its result back
 * to the person grid's type. A refusal or a cancelled wizard answers with none. The reading has to
 * come before the wizard is built, because the note about capped rows or columns is taken at that
 * moment. install puts these routes behind the grid state's hooks.
 */
#include "bulk/screens/BPImportUi.h"

#include "bulk/screens/ActivityBulkPerson.h"
#include "bulk/screens/BAImportDialogs.h"

#include "core/grid/BPText.h"
#include "ui/CommonUi.h"
#include "ui/MyPopup.h"
#include "ui/grid/GridPage.h"

#include <QApplication>
#include <QClipboard>
#include <QPointer>
#include <QTimer>

namespace {

QString bpImportUiTitle() { return QStringLiteral("ورود اطلاعات از اکسل"); }

void bpImportUiMessage(const QString &title, const QString &text)
{
    MyPopup::message(title, {.desc = text, .title_icon = MyIcons::Kind::Warning});
}

void bpImportUiClipboardEmpty()
{
    MyPopup::message(QStringLiteral("کلیپ‌بورد خالی است"),
                     {.desc = QStringLiteral("اول در اکسل محدوده را انتخاب کن و Ctrl+C بزن ، بعد اینجا برگرد."),
                      .title_icon = MyIcons::Kind::ContentPasteOff});
}

// The pointer turns null when the widget is destroyed, so one test covers a screen that is gone
// and one that is merely hidden.
bool bpImportUiShown(const QPointer<QWidget> &context) { return context && context->isVisible(); }

// Half of a round trip: the wizard carries its own result type, and showWizard copies the same
// four values back. A value missing from either copy is lost on the way, and `replace` is called
// `replaceAll` on the wizard's side.
BAImportResult bpImportUiToWizard(const BPImportResult &r)
{
    BAImportResult out;
    out.rows = r.rows;
    out.replaceAll = r.replace;
    out.skipped = r.skipped;
    out.groupsMade = r.groupsMade;
    return out;
}

} // namespace

namespace BPImportUi {

BAImportWizardKind wizardKind(int dateType)
{
    BAImportWizardKind k;
    k.fields = BPImport::fields();
    k.looksLikeHeader = [](const QStringList &row) { return BPImport::_looksLikeHeader(row); };
    k.autoMap = [](const BATable &t, int n, bool h, const QList<BAImportField> &f, BAImportMapping &m) {
        BPImport::_autoMap(t, n, h, f, m);
    };
    k.saveMapping = [](const BATable &t, const BAImportMapping &m, bool h) { BPImport::_saveMapping(t, m, h); };
    // The wizard's build call has no place for the date type, so it is captured here and stays
    // fixed for as long as this wizard is open.
    k.build = [dateType](const BATable &t, const BAImportMapping &m, bool h, bool skip, bool groups, bool replace) {
        return bpImportUiToWizard(BPImport::_build(t, m, h, skip, groups, replace, dateType));
    };
    k.groupKey = QStringLiteral("person_group");
    // The flags are sampled once, so a kind built before the reading would miss the note.
    if (BPImport::rowsCapped() || BPImport::columnsCapped())
        k.capped = BPText::importCapped();
    k.columnsLabel = QStringLiteral("هر ستون به کدام فیلد وصل شود؟");
    k.skipLabel = QStringLiteral("ردیف‌های بدون نام نادیده گرفته شوند");
    k.replaceLabel = QStringLiteral("جایگزین همه ردیف‌ها شود");
    k.groupsLabel = QStringLiteral("گروه‌های جدید ساخته شوند");
    k.rememberLabel = QStringLiteral("این نگاشت برای دفعه بعد ذخیره شود");
    k.nameMissing = QStringLiteral("حداقل یک ستون باید به «نام شخص» وصل شود.");
    return k;
}

MyPopupDialog *showWizard(QWidget *context, const BATable &table, Answer answer, int dateType)
{
    return BAImport::showWizardDialog(context, table, wizardKind(dateType),
                                      [answer = std::move(answer)](const std::optional<BAImportResult> &r) {
                                          // An empty std::function throws when called, so a caller
                                          // that wants no result is let through here.
                                          if (!answer)
                                              return;
                                          if (!r) {
                                              answer(std::nullopt);
                                              return;
                                          }
                                          BPImportResult out;
                                          out.rows = r->rows;
                                          out.replace = r->replaceAll;
                                          out.skipped = r->skipped;
                                          out.groupsMade = r->groupsMade;
                                          answer(out);
                                      });
}

// `answer` must be callable here, since the refusals call it directly. The wizard's own callback
// passes it the result later.
void fromClipboard(QWidget *context, Answer answer, int dateType)
{
    const QPointer<QWidget> screen(context);
    const BPImport::Read read = BPImport::_readClipboardText(QApplication::clipboard()->text());
    switch (read.outcome) {
    case BPImport::Read::Outcome::TooLong:
        bpImportUiMessage(
            bpImportUiTitle(),
            QStringLiteral(
                "حجم متن کپی‌شده خیلی زیاد است. حداکثر 5000 ردیف را یک‌بار بچسبان."));
        answer(std::nullopt);
        return;
    case BPImport::Read::Outcome::Table:
        break;
    // Outcomes other than a table or too long a text are reported as an empty clipboard.
    default:
        bpImportUiClipboardEmpty();
        answer(std::nullopt);
        return;
    }
    // No wizard opens over a hidden or missing screen; the caller gets none instead.
    if (!bpImportUiShown(screen)) {
        answer(std::nullopt);
        return;
    }
    showWizard(context, read.table, std::move(answer), dateType);
}

void fromExcelFile(QWidget *context, Answer answer, const QString &file, int dateType)
{
    // Cleared ahead of the early returns, so a cancelled choice or a refused name does not leave
    // the flags of an earlier import standing.
    BPImport::clearCapped();
    QString path = file;
    // A dropped file arrives with its path and skips the file dialog; an empty path opens it, and
    // cancelling there answers none without a message.
    if (path.isEmpty()) {
        path = BAImport::_chooseExcelFile(context);
        if (path.isEmpty()) {
            answer(std::nullopt);
            return;
        }
    }
    // Checked for chosen and dropped files alike, before the overlay and the decoding start.
    if (!BAImport::_isExcelName(path)) {
        bpImportUiMessage(bpImportUiTitle(), QStringLiteral("پسوند فایل باید xlsx یا xls باشد."));
        answer(std::nullopt);
        return;
    }
    const QPointer<QWidget> screen(context);
    if (bpImportUiShown(screen))
        Common::wait(context, QStringLiteral("درحال بررسی فایل ..."), true);
    // The overlay is drawn before the decoding holds the thread.
    QTimer::singleShot(60, [screen, path, answer, dateType] {
        // fromExcelFile has returned by now, so this works on its own copies of the path and the
        // answer, and the screen may have been destroyed in between.
        const BPImport::Read read = BPImport::_readExcelFile(path);
        // Lifted before the outcome is looked at, so that no message or wizard has to appear
        // beneath the overlay and no branch can forget it.
        Common::dismissWait();
        switch (read.outcome) {
        case BPImport::Read::Outcome::Table:
            break;
        case BPImport::Read::Outcome::WrongName:
            bpImportUiMessage(bpImportUiTitle(), QStringLiteral("پسوند فایل باید xlsx یا xls باشد."));
            answer(std::nullopt);
            return;
        case BPImport::Read::Outcome::TooBig:
            bpImportUiMessage(bpImportUiTitle(), BPText::importFileTooBig(12));
            answer(std::nullopt);
            return;
        default:
            bpImportUiMessage(bpImportUiTitle(), QStringLiteral("فایل خالی است یا خوانده نشد."));
            answer(std::nullopt);
            return;
        }
        // Checked again because the user may have left during the delay; a table that was read
        // well is then dropped and answered with none.
        if (!bpImportUiShown(screen)) {
            answer(std::nullopt);
            return;
        }
        showWizard(screen, read.table, answer, dateType);
    });
}

// `page` must be valid here, but the hooks may outlive it: they hold a guarded pointer, not the
// page itself.
void install(ActivityBulkPerson *page)
{
    _ActivityBulkPersonState *s = page->state();
    const QPointer<ActivityBulkPerson> guard(page);
    s->_importUi.shown = [guard] { return guard && guard->isVisible(); };
    s->_importUi.readClipboard = [guard](_ActivityBulkPersonState::ImportAnswer answer) {
        if (!guard)
            return;
        // The date type is read when the import starts, so a change made after install counts. If
        // the page is gone, the hook returns without calling the answer.
        fromClipboard(guard, std::move(answer), guard->state()->_dateType);
    };
    s->_importUi.readFile = [guard](const QString &file, _ActivityBulkPersonState::ImportAnswer answer) {
        if (!guard)
            return;
        fromExcelFile(guard, std::move(answer), file, guard->state()->_dateType);
    };
    // Only the yes branch is passed on; a refusal reports nothing back through this hook.
    s->_importUi.confirm = [](const QString &title, const QString &text, std::function<void()> yes) {
        GridPage::askConfirm(title, text, std::move(yes), MyIcons::Kind::Warning, QStringLiteral("بله"));
    };
    s->_importUi.message = [](const QString &title, const QString &text) {
        MyPopup::message(title, {.desc = text, .title_icon = MyIcons::Kind::Check});
    };
}

} // namespace BPImportUi
