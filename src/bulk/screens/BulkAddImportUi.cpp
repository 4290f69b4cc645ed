/*
 * Connects the product grid to the windows its imports and pictures need. install() fills the hook
 * table in the page's state, so the grid's logic calls plain functions and does not deal with
 * dialogs itself. Import hooks first register a wizard bound to their page and then start reading;
 * the wizard later opens with that page's calendar. Hooks that need the page hold a guarded
 * pointer to it, because a hook may be called after the page is gone.
 */
#include "bulk/screens/BulkAddImportUi.h"

#include "bulk/BEImagePicker.h"
#include "bulk/screens/ActivityBulkAdd.h"
#include "bulk/screens/BAImportDialogs.h"
#include "bulk/screens/BAImportWizard.h"

#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "ui/CommonUi.h"
#include "ui/MyCrop.h"
#include "ui/MyPopup.h"

#include <QFile>
#include <QFileDialog>
#include <QPointer>

#include <memory>

namespace {

// The wizard of this grid, with its calendar, for the next import.
void bulkAddImportUiWizard(ActivityBulkAdd *page)
{
    // The wizard stays registered after this call returns and may outlive the page, so it must not
    // hold a plain pointer.
    QPointer<ActivityBulkAdd> self(page);
    BAImport::setWizard([self](QWidget *context, const BATable &table, qint64 unkept, BAImport::Answer answer) {
        if (!self) {
            // The import is waiting for an answer, so a vanished page answers with none instead of
            // staying silent.
            answer(std::nullopt);
            return;
        }
        // Rows the reader counted past its cell bound are reported with those past the grid's.
        BAImport::showWizardDialog(context, table, self->state()->_defaults.dateType,
                                   [unkept, answer = std::move(answer)](const std::optional<BAImportResult> &r) {
                                       // The result arrives as const, so a copy takes the count. A
                                       // cancelled wizard has no result and passes on as none.
                                       std::optional<BAImportResult> result = r;
                                       if (result)
                                           result->notRead = unkept;
                                       answer(result);
                                   });
    });
}

} // namespace

namespace BulkAddImportUi {

// Writes into the state in place, so the page must already have its state. Calling it again
// replaces the hooks.
void install(ActivityBulkAdd *page)
{
    QPointer<ActivityBulkAdd> self(page);
    _ActivityBulkAddState::ImportUi &ui = page->state()->_importUi;
    bulkAddImportUiWizard(page);
    // Still open: a crop page above it hides the page without closing it.
    ui.shown = [self] { return self && self->window() && self->window()->isVisible(); };
    ui.readClipboard = [self](_ActivityBulkAddState::ImportAnswer answer) {
        if (!self)
            return;
        // There is one registered wizard for the imports, so it is set again before each read;
        // otherwise another grid opened since would receive this import with its own calendar.
        bulkAddImportUiWizard(self);
        BAImport::fromClipboard(self, std::move(answer));
    };
    ui.readFile = [self](const QString &file, _ActivityBulkAddState::ImportAnswer answer) {
        if (!self)
            return;
        bulkAddImportUiWizard(self);
        BAImport::fromExcelFile(self, std::move(answer), file);
    };
    ui.confirm = [](const QString &title, const QString &text, std::function<void()> yes) {
        // Only the yes branch reaches the caller. A refusal runs an empty function, so code that
        // must react to "no" cannot rely on this hook.
        MyPopup::dialogAlert(title, {.desc = text,
                                     .yes = QStringLiteral("بله"),
                                     .no = QStringLiteral("انصراف"),
                                     .yes_work = std::move(yes),
                                     .no_work = [] {},
                                     .title_icon = MyIcons::Kind::Warning});
    };
    ui.message = [](const QString &title, const QString &text) {
        MyPopup::message(title, {.desc = text, .title_icon = MyIcons::Kind::Check, .plainDesc = true});
    };
    ui.openUrl = [](const QString &address, std::function<void(const QString &)> onError) {
        Common::openUrl(address, std::move(onError));
    };
    ui.pickImageFile = [self]() -> QString {
        // Blocks until the user is done; a cancelled dialog returns an empty text, which the
        // caller has to treat as no choice.
        return QFileDialog::getOpenFileName(self, QString(), QString(),
                                            QStringLiteral("Images (*.jpg *.jpeg *.png *.gif *.bmp *.webp)"));
    };
    ui.pickImageFiles = [self]() -> QStringList {
        // A cancelled dialog returns an empty list. This filter has no gif, unlike the one for a
        // single picture.
        return QFileDialog::getOpenFileNames(self, QString(), QString(),
                                             QStringLiteral("Images (*.jpg *.jpeg *.png *.webp *.bmp)"));
    };
    ui.crop = [](const QByteArray &bytes, std::function<void(const QByteArray &)> answer) {
        // The page writes its result to the image folder's crop file; the row takes the bytes
        // and the file goes. Leaving the page gives nothing.
        auto pending = std::make_shared<std::function<void(const QByteArray &)>>(std::move(answer));
        MyCrop::Params params;
        params.imageName = QStringLiteral("bulk_add");
        params.imageBytes = bytes;
        params.maxSide = 1000;
        params.onDone = [pending](const QString &path, const QByteArray &) {
            QByteArray jpeg;
            // If the file cannot be opened, the bytes stay empty and the row gets the same answer
            // as for leaving the page.
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                jpeg = f.readAll();
            // Closed before it is cleared, because some systems refuse to remove an open file. The
            // bytes are in memory by then, so the row does not depend on the file.
            f.close();
            MyCrop::clearCropFile();
            if (auto a = std::exchange(*pending, nullptr))
                a(jpeg);
        };
        auto *crop = new MyCrop(std::move(params));
        // Finishing a crop also ends in this signal; by then pending is null and nothing is sent.
        // Without that check the empty bytes would follow the finished picture.
        QObject::connect(crop, &QObject::destroyed, [pending] {
            if (auto a = std::exchange(*pending, nullptr))
                a(QByteArray());
        });
        Common::openActivity(crop);
    };
    // Only start is handed over, so this hook has no way to tell the grid that the user declined.
    ui.confirmBatch = [](int files, std::function<void()> start) {
        BEImagePicker::confirmBatch(
            QStringLiteral("افزودن گروهی تصاویر"), files,
            QStringLiteral(
                "تصویرها را در این صفحه رها کنید یا با دکمهٔ انتخاب، آن‌ها را برگزینید. اگر نام "
                "فایل با کد کالا، بارکد یا نام کالا یکسان باشد، تصویر به‌صورت خودکار به همان "
                "ردیف اختصاص داده می‌شود؛ تصویرهای باقی‌مانده نیز به‌ترتیب به ردیف‌های بدون "
                "تصویر اختصاص می‌یابند."),
            std::move(start));
    };
}

} // namespace BulkAddImportUi
