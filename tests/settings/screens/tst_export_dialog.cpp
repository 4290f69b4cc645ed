/*
 * Exercises the export dialog from its opening state to the saved file. Each test opens it over a
 * small sales table through ExportHelper, works its chips, fields and buttons, and reads the
 * result from the dialog or from disk. The save picker, file opener, share sheet and finished
 * handler are replaced by recorders, so a test decides the target path and sees what was asked
 * for. An export closes the dialog and goes on in the event loop, so tests wait for the finished
 * count before they look at files and notices. Cancelled and failed exports raise that count as
 * well.
 */
#include "FileSizeLimit.h"
#include "TempEnv.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "core/ExportHelper.h"
#include "settings/screens/ExportDialog.h"
#include "settings/screens/ExportFlow.h"
#include "ui/ShareSheet.h"
#include "ui/Waiting.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

class TestExportDialog : public QObject
{
    Q_OBJECT

    TempEnv env;
    std::unique_ptr<ScreenHost> host;
    // One folder for all tests, which is why they save under different names.
    QTemporaryDir out;
    QString chosen; // what the save dialog answers
    // The names offered to the save picker. An empty list shows that the picker was not opened.
    QStringList suggested;
    int finished = 0;
    QList<QPair<QString, QString>> opened;
    QList<ShareSheet::Shared> shared;

    static QList<ExcelRow> sampleRows()
    {
        // The first row holds the headings, one of them with a unit in brackets. The amounts are
        // text with separators and a minus sign, so sorting as text and as numbers gives different
        // orders.
        QList<ExcelRow> rows;
        ExcelRow title;
        for (const char *t : {"ردیف", "نام", "مبلغ (تومان)", "تاریخ"})
            title.add(QString::fromUtf8(t));
        rows << title;
        const QList<QStringList> data{{"1", "پارسا", "980", "1403/05/12"},
                                      {"2", "بهار", "1,250", "1403/05/13"},
                                      {"3", "تینا", "-5,000", "1403/05/14"}};
        for (const QStringList &d : data) {
            ExcelRow r;
            for (const QString &c : d)
                r.add(c);
            rows << r;
        }
        return rows;
    }

    ExportDialog *open(QList<ExcelRow> rows = sampleRows())
    {
        // The result is null if the popup is refused or no dialog is open afterwards, so callers
        // check it first.
        const ExportHelper::SummaryRows summary{{QStringLiteral("بازه گزارش"), QStringLiteral("کل")}};
        if (!ExportHelper::showUserSelectColumePopup(rows, QStringLiteral("گزارش فروش"), QStringLiteral("فروش"), true,
                                                     summary))
            return nullptr;
        drive::settle();
        return ExportDialog::current();
    }

    static QString badge(ExportDialog *d) { return d->header()->badge()->text(); }

private slots:
    void init()
    {
        host = std::make_unique<ScreenHost>(QSize(800, 600));
        ExportHelper::installDialog();
        chosen.clear();
        suggested.clear();
        finished = 0;
        opened.clear();
        shared.clear();
        // Reads chosen at the time of the call; an empty answer stands for a cancelled dialog.
        ExportHelper::setSavePicker([this](QWidget *, const QString &name, const QString &) {
            suggested << name;
            return chosen;
        });
        ExportHelper::setFinishedHandler([this] { ++finished; });
        // Reports success without opening anything.
        ExportHelper::setFileOpener([this](const QString &path, const QString &mime) {
            opened.append({path, mime});
            return true;
        });
        ShareSheet::setRecorder([this](const ShareSheet::Shared &s) { shared << s; });
    }
    void cleanup()
    {
        // Dialogs are closed before the hooks are taken away. Clearing the hooks matters because
        // some tests install pickers that refer to their own local variables.
        drive::closeDialogs();
        ExportHelper::setDialog({});
        ExportHelper::setSavePicker({});
        ExportHelper::setFileOpener({});
        ExportHelper::setFinishedHandler({});
        ShareSheet::setRecorder({});
        host.reset();
        drive::settle();
    }

    void opensWithItsDefaults()
    {
        ExportDialog *d = open();
        QVERIFY(d);
        // The four headings plus a picture column put in front, so the table's first column has
        // index 1.
        QCOMPARE(d->columns().size(), 5);
        QCOMPARE(d->columns().first().name, QStringLiteral("تصویر"));
        // The column name drops the unit: "مبلغ (تومان)" is listed as "مبلغ".
        QCOMPARE(d->columns().at(3).name, QStringLiteral("مبلغ"));
        QCOMPARE(d->selectedColumns().size(), 4);
        QVERIFY(!d->chips().first()->isChecked());
        QVERIFY(d->chips().at(1)->isChecked());
        // -1 means that no column is chosen and the rows keep their order.
        QCOMPARE(d->sortColumn(), -1);
        // Counts from 1 while the field's index counts from 0, so 1 is the first choice and 2 the
        // numeric one.
        QCOMPARE(d->sortType(), 1);
        QVERIFY(!d->portrait());
        QVERIFY(d->landscapeChoice()->isChecked());
        // "پیش‌فرض" and every column but the picture.
        QCOMPARE(d->sortColumnField()->combo()->count(), 5);
        QCOMPARE(d->sortColumnField()->combo()->itemText(0), QStringLiteral("پیش‌فرض"));
        QCOMPARE(d->sortTypeField()->combo()->itemText(1), QStringLiteral("عددی"));
        QCOMPARE(badge(d), QStringLiteral("4 ستون"));
        QCOMPARE(d->selectAllButton()->text(), QStringLiteral("انتخاب همه"));
        QCOMPARE(d->header()->closeButton()->toolTip(), QStringLiteral("بستن"));
    }

    void sizes_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("wide");
        QTest::newRow("800 x 600") << QSize(800, 600) << true;
        QTest::newRow("1280 x 900") << QSize(1280, 900) << true;
        QTest::newRow("420 x 500") << QSize(420, 500) << false;
        QTest::newRow("300 x 400") << QSize(300, 400) << false;
    }
    void sizes()
    {
        QFETCH(QSize, window);
        QFETCH(bool, wide);
        // The window is resized before the dialog opens, so the first layout is the one measured.
        QVERIFY(host->open(window.width(), window.height()));
        ExportDialog *d = open();
        QVERIFY(d);
        drive::settle();
        const QSize most = ExportDialog::maximumPanelSize(window);
        // The panel leaves 24 free up to a cap of 640 by 740. A window of 800 x 600 gives 640 x
        // 576, one of 420 x 500 gives 396 x 476.
        QCOMPARE(most.width(), std::min(640, window.width() - 24));
        QCOMPARE(most.height(), std::min(740, window.height() - 24));
        const QRect panel = d->panel()->geometry();
        QCOMPARE(panel.width(), most.width());
        // The width is filled exactly, but the height may be smaller when the content needs less.
        QVERIFY2(panel.height() <= most.height(), qPrintable(QString::number(panel.height())));
        QVERIFY(d->rect().contains(panel));
        QCOMPARE(d->sortFieldsSideBySide(), wide);
        // In a narrow window the badge keeps the number and drops the word.
        QCOMPARE(badge(d), wide ? QStringLiteral("4 ستون") : QStringLiteral("4"));
        // This has its own limit: at 420 the sort fields are already stacked while the button
        // still fits beside the title.
        QCOMPARE(d->selectAllBesideTitle(), window.width() > 400);
    }

    // 10 - 24 and 20 - 24 are negative, and both are raised to 0.
    void limitsNeverBelowZero() { QCOMPARE(ExportDialog::maximumPanelSize(QSize(10, 20)), QSize(0, 0)); }

    void emptySelectionDisablesTheExports()
    {
        ExportDialog *d = open();
        QVERIFY(d);
        // Clicks just the checked chips, since clicking the picture's chip would select it.
        for (QToolButton *chip : d->chips())
            if (chip->isChecked())
                QTest::mouseClick(chip, Qt::LeftButton);
        QVERIFY(d->selectedColumns().isEmpty());
        QCOMPARE(badge(d), QStringLiteral("0 ستون"));
        QVERIFY(!d->excelButton()->isEnabled());
        QVERIFY(!d->pdfButton()->isEnabled());
        QCOMPARE(d->selectAllButton()->text(), QStringLiteral("انتخاب همه"));
        d->selectAllButton()->click();
        // Selecting all takes in the picture column too, which the defaults leave out: five and
        // not four. The label then changes, so the same button clears the selection.
        QCOMPARE(d->selectedColumns().size(), 5);
        QVERIFY(d->chips().first()->isChecked());
        QCOMPARE(d->selectAllButton()->text(), QStringLiteral("لغو انتخاب همه"));
        d->selectAllButton()->click();
        QVERIFY(d->selectedColumns().isEmpty());
    }

    void keyboard()
    {
        ExportDialog *d = open();
        QVERIFY(d);
        // The first chip that starts out checked; index 0 is the picture.
        QToolButton *first = d->chips().at(1);
        first->setFocus();
        QTest::keyClick(first, Qt::Key_Space);
        QVERIFY(!d->selectedColumns().contains(1));
        QTest::keyClick(first, Qt::Key_Space);
        QVERIFY(d->selectedColumns().contains(1));
        QTest::keyClick(first, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), d->chips().at(2));
        // Tab comes round inside the dialog.
        for (int i = 0; i < 30; ++i) {
            // The focus is looked up again for each key, so Tab goes on from wherever the last one
            // led.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(d->isAncestorOf(QApplication::focusWidget()));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        drive::settle();
        QVERIFY(!ExportDialog::current());
    }

    void sortChoicesReachTheRows()
    {
        ExportDialog *d = open();
        QVERIFY(d);
        // The name sits at cell 2, after the picture and the row number. Without a sort column the
        // first data row stays first.
        QCOMPARE(d->sortedRows().at(1).cells.at(2).text, QStringLiteral("پارسا"));
        // Entry 0 is the default and the picture is not offered, so the field's index equals the
        // column's number.
        d->sortColumnField()->combo()->setCurrentIndex(3); // "مبلغ"
        d->sortTypeField()->combo()->setCurrentIndex(1);
        QCOMPARE(d->sortColumn(), 3);
        QCOMPARE(d->sortType(), 2);
        const QList<ExcelRow> rows = d->sortedRows();
        // The heading row is not sorted and keeps its full text with the unit.
        QCOMPARE(rows.first().cells.at(3).text, QStringLiteral("مبلغ (تومان)"));
        // As numbers the amounts run from high to low: 1,250, then 980, then -5,000. The separator
        // does not break the value.
        QCOMPARE(rows.at(1).cells.at(3).text, QStringLiteral("1,250"));
        QCOMPARE(rows.at(3).cells.at(3).text, QStringLiteral("-5,000"));
        // Compared as text, the minus sign comes before the digits, so the row that was last by
        // number is now first.
        d->sortTypeField()->combo()->setCurrentIndex(0);
        QCOMPARE(d->sortedRows().at(1).cells.at(2).text, QStringLiteral("تینا")); // "-5,000" first as text
        QTest::mouseClick(d->portraitChoice(), Qt::LeftButton);
        QVERIFY(d->portrait());
        QVERIFY(!d->landscapeChoice()->isChecked());
    }

    void excelIsSaved()
    {
        ExportDialog *d = open();
        QVERIFY(d);
        // Neither folder exists yet and the name has no extension; the save has to supply both.
        chosen = out.filePath(QStringLiteral("a/b/report"));
        d->excelButton()->click();
        // The dialog closes on the click, before the file is written, so the test does not use its
        // pointer again.
        QVERIFY(!ExportDialog::current());
        QTRY_COMPARE_WITH_TIMEOUT(finished, 1, 20000);
        QCOMPARE(suggested.size(), 1);
        // The space in the title becomes an underscore. The hyphen checked next belongs to the
        // time stamp, which the PDF name lacks.
        QVERIFY2(suggested.first().startsWith(QStringLiteral("گزارش_فروش")), qPrintable(suggested.first()));
        QVERIFY(suggested.first().contains(u'-'));
        const QString saved = chosen + QStringLiteral(".xlsx");
        QVERIFY(QFileInfo(saved).size() > 0);
        QCOMPARE(drive::dialogTitle(), QStringLiteral("ذخیره"));
        // The path stands between a left-to-right isolate and its closing mark, which keeps it
        // readable inside the right-to-left text.
        QCOMPARE(
            drive::dialogText(),
            QStringLiteral("ذخیره فایل با موفقیت انجام شد.\nمحل ذخیره‌سازی: \n")
                + QChar(0x2066) + saved + QChar(0x2069));
        // Both buttons leave the notice open.
        QVERIFY(drive::answer(QStringLiteral("مشاهده فایل")));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().first, saved);
        // The opener is given an empty type.
        QCOMPARE(opened.first().second, QString());
        QVERIFY(drive::answer(QStringLiteral("اشتراک‌گذاری")));
        QCOMPARE(shared.size(), 1);
        QCOMPARE(shared.first().file, saved);
        // Text and subject are a single space, not empty.
        QCOMPARE(shared.first().text, QStringLiteral(" "));
        QCOMPARE(shared.first().subject, QStringLiteral(" "));
        QCOMPARE(drive::dialogTitle(), QStringLiteral("ذخیره"));
    }

    void extensionNotTwice()
    {
        ExportDialog *d = open();
        QVERIFY(d);
        chosen = out.filePath(QStringLiteral("twice.xlsx"));
        d->excelButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(finished, 1, 20000);
        QVERIFY(QFile::exists(chosen));
        // A second extension would have left the file under this name.
        QVERIFY(!QFile::exists(chosen + QStringLiteral(".xlsx")));
    }

    void cancelledSaveWritesNothing()
    {
        ExportDialog *d = open();
        QVERIFY(d);
        chosen.clear();
        d->excelButton()->click();
        // Cancelling also ends the export, so the handler runs once and gives the test something
        // to wait for.
        QTRY_COMPARE_WITH_TIMEOUT(finished, 1, 20000);
        QCOMPARE(suggested.size(), 1);
        QVERIFY(!MyPopup::topmost());
    }

    // The disk fills while the workbook is copied into place: "خطا" with the reason, no notice,
    // and the file that was there before is left byte for byte.
    void failedSaveSaysSoAndKeepsTheOldFile()
    {
        const QString target = out.filePath(QStringLiteral("old.xlsx"));
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old bytes");
        old.close();
        ExportDialog *d = open();
        QVERIFY(d);
        // Declared outside the picker so that the limit outlives the picker's call and covers the
        // copying that follows.
        std::unique_ptr<FileSizeLimit> full;
        ExportHelper::setSavePicker([&](QWidget *, const QString &, const QString &) {
            full = std::make_unique<FileSizeLimit>(1024); // the workbook is written, its copy is not
            return target;
        });
        d->excelButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(finished, 1, 20000);
        // Lifted before the checks, so the rest of the test runs without it.
        full.reset();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("خطا"));
        QVERIFY(drive::dialogText().startsWith(QStringLiteral("فایل ذخیره نشد.")));
        QCOMPARE(MyPopup::openDialogs().size(), 1);
        QFile again(target);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), QByteArray("old bytes"));
        // The pattern and the hidden files bring up a partial copy left beside the target under a
        // similar name.
        QCOMPARE(QDir(out.path()).entryList({QStringLiteral("old.xlsx*")}, QDir::Files | QDir::Hidden),
                 QStringList{"old.xlsx"});
    }

    // A long workbook shows the wait overlay with its progress while it is written, and
    // hides it before the save dialog.
    void longWriteShowsTheWait()
    {
        QList<ExcelRow> rows = sampleRows();
        const ExcelRow line = rows.at(1);
        // Makes 400,004 rows with the headings, enough for the writing to last until the overlay
        // can be seen.
        for (int i = 0; i < 400000; ++i)
            rows << line;
        ExportDialog *d = open(rows);
        QVERIFY(d);
        // Starts as true, so the check at the end also fails if the picker is never called.
        bool waitingAtSave = true;
        chosen.clear();
        ExportHelper::setSavePicker([&](QWidget *, const QString &, const QString &) {
            waitingAtSave = Waiting::_shared().isShown();
            return QString();
        });
        d->excelButton()->click();
        // Ends on either event, so a write that finishes without showing the overlay fails on the
        // next line instead of running into the time limit.
        QTRY_VERIFY_WITH_TIMEOUT(Waiting::_shared().isShown() || finished > 0, 60000);
        QVERIFY(Waiting::_shared().isShown());
        QTRY_COMPARE_WITH_TIMEOUT(finished, 1, 120000);
        QVERIFY(!waitingAtSave);
        QVERIFY(!Waiting::_shared().isShown());
    }

    void pdfIsSaved_data()
    {
        QTest::addColumn<bool>("portrait");
        QTest::newRow("landscape") << false;
        QTest::newRow("portrait") << true;
    }
    void pdfIsSaved()
    {
        QFETCH(bool, portrait);
        ExportDialog *d = open();
        QVERIFY(d);
        // Landscape is the default, so only the portrait row has to choose.
        if (portrait)
            QTest::mouseClick(d->portraitChoice(), Qt::LeftButton);
        chosen = out.filePath(QStringLiteral("pdf/report"));
        d->pdfButton()->click();
        QVERIFY(!ExportDialog::current());
        QTRY_COMPARE_WITH_TIMEOUT(finished, 1, 20000);
        // The file name as prepared, without a time stamp.
        QCOMPARE(suggested, QStringList{QStringLiteral("گزارش_فروش")});
        const QString saved = chosen + QStringLiteral(".pdf");
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(5) == "%PDF-");
        QProcess info;
        // Needs the pdfinfo tool on the machine that runs the tests.
        info.start(QStringLiteral("pdfinfo"), {saved});
        QVERIFY(info.waitForFinished(30000));
        const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)"))
                              .match(QString::fromUtf8(info.readAllStandardOutput()));
        QVERIFY(size.hasMatch());
        // The page is portrait when its width is below its height: 595 x 842 would give true.
        QCOMPARE(size.captured(1).toDouble() < size.captured(2).toDouble(), portrait);
        QCOMPARE(drive::dialogTitle(), QStringLiteral("ذخیره"));
        QVERIFY(drive::dialogText().contains(saved));
        // Both data rows save to the same path, so the file is removed to keep the second from
        // finding the first's.
        QFile::remove(saved);
    }

    void pdfCancelledWritesNothing()
    {
        ExportDialog *d = open();
        QVERIFY(d);
        chosen.clear();
        d->pdfButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(finished, 1, 20000);
        QCOMPARE(suggested.size(), 1);
        QVERIFY(!MyPopup::topmost());
    }

    // The disk fills while the document is written: "خطا" with the reason, no save dialog, no
    // notice, and a file already where the user saves is left as it was.
    void pdfFailedWriteSaysSo()
    {
        const QString target = out.filePath(QStringLiteral("old.pdf"));
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old bytes");
        old.close();
        QList<ExcelRow> rows = sampleRows();
        const ExcelRow line = rows.at(1);
        // 304 rows with the headings, to take the document past the limit set below.
        for (int i = 0; i < 300; ++i)
            rows << line;
        ExportDialog *d = open(rows);
        QVERIFY(d);
        // A usable answer for the picker, so the empty list of suggestions later shows that it was
        // not asked.
        chosen = target;
        {
            // Active before the click, unlike in the workbook test, so the document itself cannot
            // be written. The inner block lifts the limit before the files are checked.
            FileSizeLimit full(4096);
            d->pdfButton()->click();
            QTRY_COMPARE_WITH_TIMEOUT(finished, 1, 20000);
        }
        QVERIFY(suggested.isEmpty());
        QCOMPARE(drive::dialogTitle(), QStringLiteral("خطا"));
        QVERIFY(drive::dialogText().startsWith(QStringLiteral("فایل ذخیره نشد.")));
        QCOMPARE(MyPopup::openDialogs().size(), 1);
        QFile again(target);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), QByteArray("old bytes"));
        QCOMPARE(QDir(out.path()).entryList({QStringLiteral("old.pdf*")}, QDir::Files | QDir::Hidden),
                 QStringList{"old.pdf"});
    }

    void closeAndCancelClose()
    {
        ExportDialog *d = open();
        QVERIFY(d);
        d->cancelButton()->click();
        drive::settle();
        QVERIFY(!ExportDialog::current());
        // A new dialog is opened for the second way of closing, as the first is no longer current.
        d = open();
        QVERIFY(d);
        QTest::mouseClick(d->header()->closeButton(), Qt::LeftButton);
        drive::settle();
        QVERIFY(!ExportDialog::current());
        // Dismissing the dialog is not an export, so the handler stays silent, whereas a cancelled
        // save calls it once.
        QCOMPARE(finished, 0);
    }
};

QTEST_MAIN(TestExportDialog)
#include "tst_export_dialog.moc"
