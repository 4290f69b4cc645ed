/*
 * Runs an export from the chosen rows to the saved file. export_excel and export_pdf gather what
 * the writer needs into a job on the calling thread, then writeThenSave runs it on a worker inside
 * a temporary folder. When the worker ends, control returns to the application's thread, where
 * saveWritten asks for a destination, copies the file and shows the notice. The picker, the opener
 * and the finished handler are replaceable globals. The paths that end an export call finished()
 * once, after a failure, a cancel or a save.
 */
#include "settings/screens/ExportFlow.h"

#include "core/Formater.h"
#include "core/G.h"
#include "core/MyDate.h"
#include "settings/ExcelExport.h"
#include "settings/ExportSave.h"
#include "settings/PdfExport.h"
#include "settings/screens/ExportDialog.h"
#include "ui/SaveDialog.h"
#include "ui/CommonUi.h"
#include "ui/MyPopup.h"
#include "ui/ShareSheet.h"
#include "ui/Waiting.h"

#include <QApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFutureWatcher>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <memory>

namespace ExportHelper {

namespace {

// The default picker.
QString systemSavePicker(QWidget *parent, const QString &suggested, const QString &extension)
{
    return SaveDialog::ask(parent, suggested, extension);
}

// The MIME type is ignored here, because QDesktopServices chooses the application from the URL
// itself.
bool systemOpener(const QString &path, const QString &) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

// Returns a reference to a function-local static, so setSavePicker assigns through the same call
// that saveWritten reads through. The static is built with the system picker on first use, which
// makes it independent of the initialisation order of other globals.
SavePicker &savePicker()
{
    static SavePicker picker = &systemSavePicker;
    return picker;
}

FileOpener &fileOpener()
{
    static FileOpener opener = &systemOpener;
    return opener;
}

std::function<void()> &finishedHandler()
{
    static std::function<void()> handler;
    return handler;
}

// Does nothing while no handler is set, so callers need no check of their own.
void finished()
{
    if (const auto &handler = finishedHandler())
        handler();
}

// Looked up at each use instead of being stored when the export starts, since the active window
// may have changed or gone by the time a long write ends.
QWidget *window() { return Common::hostWindow() ? Common::hostWindow() : QApplication::activeWindow(); }

void showFailure(const QString &reason)
{
    MyPopup::dialogAlert(QStringLiteral("خطا"),
                         {.desc = QStringLiteral("فایل ذخیره نشد.") + u'\n' + reason, .yes = QStringLiteral("باشه")});
}

// Carries the worker's outcome back through the future; error is shown to the user only when ok is
// false.
struct WriteResult
{
    bool ok = false;
    QString error;
};

// The wait overlay of a long write: only after half a second, so a short export shows none.
class WaitWhileWriting : public QObject
{
public:
    // `done` is shared with the worker, which stores the row count while this object reads it on
    // the application's thread; it is atomic for that reason. `total` is the row count that stands
    // for a full bar.
    WaitWhileWriting(std::shared_ptr<std::atomic<qint64>> done, qint64 total, QString text)
        : QObject(qApp), m_done(std::move(done)), m_total(total)
    {
        // With `this` as the context, deleting the object within the 500 ms cancels the call, so
        // the overlay of a short export never appears. Later the bar polls the counter every 100
        // ms; the worker itself touches no widget.
        QTimer::singleShot(500, this, [this, text] {
            m_shown = true;
            Waiting::_shared().show(window(), false, text);
            update();
            auto *timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, [this] { update(); });
            timer->start(100);
        });
    }
    // Hides the shared overlay only if this object showed it, so a short export does not close one
    // that belongs to something else.
    ~WaitWhileWriting() override
    {
        if (m_shown)
            Waiting::_shared().hide();
    }

private:
    // Scales the rows to thousandths: 300 of 1200 rows gives 300 * 1000 / 1200 = 250. The lower
    // bound of 1 for the total prevents a division by zero when there are no rows.
    void update() { Waiting::_shared().setProgress(int(m_done->load() * 1000 / std::max<qint64>(1, m_total)), 1000); }

    std::shared_ptr<std::atomic<qint64>> m_done;
    qint64 m_total;
    bool m_shown = false;
};

// The written file stays in its private folder (kept by the caller) until it is copied.
void saveWritten(const QString &written, const QString &baseName, const QString &extension)
{
    const QString chosen = savePicker()(window(), baseName, extension);
    // A cancelled dialog ends the export without a message; the written file is dropped with its
    // temporary folder.
    if (chosen.isEmpty())
        return finished();
    // From here on the completed name is used, so the copy and the notice refer to the same path.
    const QString target = withExtension(chosen, extension);
    QString error;
    if (!placeFile(written, target, &error)) {
        showFailure(error);
        return finished();
    }
    showSaveFile(target);
    finished();
}

// Writes the file on a worker thread behind the wait overlay (its progress out of `total`
// rows), then asks where to save it. The folder of the written file lives until then.
using Progress = std::function<void(qsizetype)>;
// Takes a share of `dir` because QTemporaryDir deletes its folder on destruction, while this
// function returns before the file is written. `write` runs on the worker and must use only what
// it captured.
void writeThenSave(std::shared_ptr<QTemporaryDir> dir, const QString &path, const QString &baseName,
                   const QString &extension, qint64 total, const QString &waitText,
                   std::function<bool(QString *error, const Progress &progress)> write)
{
    auto done = std::make_shared<std::atomic<qint64>>(0);
    auto *wait = new WaitWhileWriting(done, total, waitText);
    auto *watcher = new QFutureWatcher<WriteResult>(qApp);
    // Connected before setFuture so that a very quick write cannot finish unnoticed. The qApp
    // context brings the slot to the application's thread, where widgets may be used, and the
    // captured `dir` keeps the folder alive until the copy is done.
    QObject::connect(watcher, &QFutureWatcherBase::finished, qApp, [watcher, wait, dir, path, baseName, extension] {
        const WriteResult result = watcher->result();
        watcher->deleteLater();
        // Removed before a failure message or the save dialog opens, so that the overlay does not
        // cover them.
        delete wait;
        if (!result.ok) {
            showFailure(result.error);
            return finished();
        }
        saveWritten(path, baseName, extension);
    });
    // The lambda owns `write`, and with it the whole job, so nothing here refers to the caller's
    // variables after the return.
    watcher->setFuture(QtConcurrent::run([write = std::move(write), done] {
        WriteResult r;
        r.ok = write(&r.error, [done](qsizetype n) { done->store(n); });
        return r;
    }));
}

} // namespace

void setSavePicker(SavePicker picker) { savePicker() = picker ? std::move(picker) : SavePicker(&systemSavePicker); }

// As with the picker, an empty opener brings back the system's one.
void setFileOpener(FileOpener opener) { fileOpener() = opener ? std::move(opener) : FileOpener(&systemOpener); }

void setFinishedHandler(std::function<void()> handler) { finishedHandler() = std::move(handler); }

void export_excel(const QList<ExcelRow> &rows, const QList<int> &selected, const QString &fileName,
                  const SummaryRows &summaryRows)
{
    // The rows and the current number style are copied now, so later changes to them on the
    // application's thread do not reach the workbook being written.
    ExcelJob job{rows, selected, summaryRows, Formater::currentStyle()};
    const QString baseName = excelBaseName(fileName, MyDate::currentDateTime());
    auto dir = std::make_shared<QTemporaryDir>();
    if (!dir->isValid()) {
        showFailure(dir->errorString());
        return finished();
    }
    // The paths are worked out before `dir` is moved away below.
    const QString path = dir->filePath(QStringLiteral("export.xlsx"));
    const QString tmp = dir->filePath(QStringLiteral("tmp"));
    QDir().mkpath(tmp);

    writeThenSave(std::move(dir), path, baseName, QStringLiteral(".xlsx"), rows.size(),
                  QStringLiteral("در حال ساخت فایل اکسل..."),
                  [job = std::move(job), path, tmp](QString *error, const Progress &progress) {
                      return writeWorkbook(job, path, tmp, error, progress);
                  });
}

void export_pdf(const QList<ExcelRow> &rows, const QString &fileName, bool portrait, const QList<int> &selected,
                const SummaryRows &summaryRows, const QString &title)
{
    QString error;
    // Fonts are resolved first: without them the export ends before a job or a temporary folder is
    // made.
    const std::optional<PdfFonts> fonts = pdfFonts(&error);
    if (!fonts) {
        showFailure(error);
        return finished();
    }
    // The time and the image folder are read here, on the calling thread, and travel with the job.
    PdfJob job{rows, selected, summaryRows, title, portrait, MyDate::currentDateTime(), G::imgDir(), *fonts};
    const QString baseName = pdfBaseName(fileName);
    auto dir = std::make_shared<QTemporaryDir>();
    if (!dir->isValid()) {
        showFailure(dir->errorString());
        return finished();
    }
    const QString path = dir->filePath(QStringLiteral("export.pdf"));

    writeThenSave(std::move(dir), path, baseName, QStringLiteral(".pdf"), rows.size(),
                  QStringLiteral("در حال ساخت فایل PDF..."),
                  [job = std::move(job), path](QString *error, const Progress &progress) {
                      return writePdfFile(job, path, error, progress);
                  });
}

void showSaveFile(const QString &path)
{
    qDebug().noquote() << "export saved:" << path;
    // The path reads left to right inside the right-to-left text.
    const QString desc = QStringLiteral("ذخیره فایل با موفقیت انجام شد.") + u'\n'
                         + QStringLiteral("محل ذخیره‌سازی: ") + u'\n' + QChar(0x2066)
                         + QDir::toNativeSeparators(path) + QChar(0x2069);
    MyPopup::dialogAlert(
        QStringLiteral("ذخیره"),
        {.desc = desc,
         .yes = QStringLiteral("مشاهده فایل"),
         .no = QStringLiteral("اشتراک‌گذاری"),
         .yes_work =
             [path] {
                 // Whether the opener succeeded is only logged; the user gets no further message.
                 const QString mime = mimeTypeOf(path);
                 const bool ok = fileOpener()(path, mime);
                 qDebug().noquote() << "export viewer:" << (ok ? "done" : "noAppToOpen") << path << mime;
             },
         .no_work = [path] { ShareSheet::shareFile(window(), path, QStringLiteral(" "), QStringLiteral(" ")); },
         .title_icon = MyIcons::Kind::Check,
         .canselable = true,
         .closePopupAfterClick = false});
}

void installDialog()
{
    setDialog([](const QList<ExcelRow> &rows, const QString &fileName, const QString &title,
                 const SummaryRows &summaryRows) { ExportDialog::showFor(rows, fileName, title, summaryRows); });
}

} // namespace ExportHelper
