/*
 * Gets a table from the clipboard or from a workbook and passes it to the installed wizard. The
 * clipboard is read on the spot; a workbook is read on a worker thread, with a timer and a future
 * watcher on the calling side. The two threads share just two atomics, one for cancelling and one
 * for progress. An import that stops before the wizard answers none, and from there on the answer
 * is the wizard's to give.
 */
#include "bulk/screens/BAImportDialogs.h"

#include "core/Hook.h"
#include "ui/MyPopup.h"
#include "ui/Waiting.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFutureWatcher>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent>

#include <atomic>
#include <memory>

namespace {

// A static inside the function is constructed on first use, so the hook can be set without regard
// to the order in which globals are initialised.
Hook<void(QWidget *, const BATable &, qint64, BAImport::Answer)> &baImportWizard()
{
    static Hook<void(QWidget *, const BATable &, qint64, BAImport::Answer)> hook;
    return hook;
}

Hook<QString(QWidget *)> &baImportFileChooser()
{
    static Hook<QString(QWidget *)> hook;
    return hook;
}

// A context that has been destroyed counts as not shown, as does one on a hidden page.
bool baImportShown(const QPointer<QWidget> &context) { return context && context->isVisible(); }

void baImportUnreadable()
{
    MyPopup::message(
        QStringLiteral("خواندن فایل اکسل"),
        {.desc = QStringLiteral("فایل خالی است یا خواندن آن ممکن نشد."), .title_icon = MyIcons::Kind::Warning});
}

} // namespace

namespace BAImport {

void setWizard(Wizard wizard) { baImportWizard().set(std::move(wizard)); }

void setFileChooser(FileChooser chooser) { baImportFileChooser().set(std::move(chooser)); }

QString _chooseExcelFile(QWidget *context)
{
    return baImportFileChooser()
               ? baImportFileChooser()(context)
               : QFileDialog::getOpenFileName(context, QString(), QString(), QStringLiteral("Excel (*.xlsx *.xls)"));
}

void showWizard(QWidget *context, const BATable &table, qint64 unkeptRows, Answer answer)
{
    // The answer is given even when there is nothing to show, so a caller waiting for it is not
    // left hanging.
    if (table.isEmpty() || !baImportWizard()) {
        answer(std::nullopt);
        return;
    }
    baImportWizard()(context, table, unkeptRows, std::move(answer));
}

void fromClipboard(QWidget *context, Answer answer)
{
    const QPointer<QWidget> screen(context);
    const QString text = QApplication::clipboard()->text();
    const ClipboardRead read = _readClipboardText(text);
    switch (read.outcome) {
    case ClipboardRead::Outcome::TooLong:
        MyPopup::message(QStringLiteral("چسباندن از اکسل"),
                         {.desc = QStringLiteral("حجم متن کلیپ‌بورد بیش از حد مجاز است."),
                          .title_icon = MyIcons::Kind::Warning});
        answer(std::nullopt);
        return;
    case ClipboardRead::Outcome::Empty:
        MyPopup::message(
            QStringLiteral("کلیپ‌بورد خالی است"),
            {.desc = QStringLiteral("ابتدا محدوده را در اکسل انتخاب و کپی کنید، سپس به این صفحه بازگردید."),
             .title_icon = MyIcons::Kind::ContentPasteOff});
        answer(std::nullopt);
        return;
    case ClipboardRead::Outcome::Table:
        break;
    }
    if (!baImportShown(screen)) {
        answer(std::nullopt);
        return;
    }
    // The difference is what the source held beyond the kept rows: 1200 rows read with 1000 kept
    // passes 200.
    showWizard(context, read.table, read.rowCount - read.keptRows, std::move(answer));
}

void fromExcelFile(QWidget *context, Answer answer, const QString &file)
{
    QString path = file;
    if (path.isEmpty()) {
        path = _chooseExcelFile(context);
        if (path.isEmpty()) {
            answer(std::nullopt);
            return;
        }
    }
    // The check stands after the choice of path, so a dropped file passes through it as well as
    // one from the dialog.
    if (!_isExcelName(path)) {
        MyPopup::message(
            QStringLiteral("خواندن فایل اکسل"),
            {.desc = QStringLiteral("پسوند فایل باید xlsx یا xls باشد."), .title_icon = MyIcons::Kind::Warning});
        answer(std::nullopt);
        return;
    }

    const QPointer<QWidget> screen(context);
    const auto cancel = std::make_shared<std::atomic_bool>(false);
    // -1 means that nothing has been reported yet; the ticker skips it and leaves the overlay's
    // progress alone until the first real value.
    const auto share = std::make_shared<std::atomic_int>(-1); // permille of the sheet read
    if (baImportShown(screen))
        Waiting::_shared().showCancellable(context, QStringLiteral("در حال بررسی فایل…"), true,
                                           [cancel] { cancel->store(true); });

    // The overlay's progress line follows the worker; the worker never touches a widget.
    auto *ticker = new QTimer;
    ticker->setInterval(100);
    QObject::connect(ticker, &QTimer::timeout, ticker, [share] {
        const int permille = share->load();
        if (permille >= 0)
            Waiting::_shared().setProgress(permille, 1000);
    });
    ticker->start();

    auto *watcher = new QFutureWatcher<ExcelRead>;
    // The handler is connected before the future is set below, so even a read that ends at once is
    // noticed. It runs through the event loop, where widgets may be touched.
    QObject::connect(watcher, &QFutureWatcher<ExcelRead>::finished, watcher, [=] {
        const ExcelRead read = watcher->result();
        watcher->deleteLater();
        ticker->deleteLater();
        // The overlay goes before the outcome is handled, so that a message or the wizard does not
        // open underneath it.
        Waiting::_shared().hide();
        switch (read.outcome) {
        case ExcelRead::Outcome::Cancelled:
            answer(std::nullopt);
            return;
        case ExcelRead::Outcome::Failed:
            if (baImportShown(screen))
                baImportUnreadable();
            answer(std::nullopt);
            return;
        case ExcelRead::Outcome::Empty:
            baImportUnreadable();
            answer(std::nullopt);
            return;
        case ExcelRead::Outcome::Table:
            break;
        }
        // The user may have left the page during the read; the table is then dropped and none is
        // answered.
        if (!baImportShown(screen)) {
            answer(std::nullopt);
            return;
        }
        showWizard(screen, read.table, read.rowCount - read.keptRows, answer);
    });
    XlsxReader::Options options;
    options.cancel = cancel.get();
    // The fraction is stored in thousandths, cut down to an integer: 0.4567 becomes 456, shown as
    // 456 of 1000.
    options.progress = [share](double s) { share->store(int(s * 1000)); };
    // The options (and the flag they point at) live in the task until it ends.
    watcher->setFuture(QtConcurrent::run([path, options, cancel, share] { return _readExcelFile(path, options); }));
}

} // namespace BAImport
