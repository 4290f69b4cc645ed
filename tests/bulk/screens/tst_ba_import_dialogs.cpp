// The clipboard and workbook imports of the bulk product entry, driven as the user meets them.
#include "../XlsxFixtures.h"
#include "TempEnv.h"
#include "screens/ScreenHost.h"

#include "bulk/screens/BAImportDialogs.h"
#include "core/Hook.h"
#include "ui/MyPopup.h"
#include "ui/Waiting.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace XlsxFixtures;

namespace {

using Table = QList<QStringList>;

// Empty both without a dialog and without a title label, so comparing it with a title also proves
// that a dialog is open.
QString dialogTitle()
{
    MyPopupDialog *d = MyPopup::topmost();
    auto *title = d ? d->findChild<QLabel *>(QStringLiteral("popupTitle")) : nullptr;
    return title ? title->text() : QString();
}

} // namespace

// Each test starts an import with answer() as its callback, then checks how often it was answered,
// which table the wizard got and which dialog is left. The real wizard does not open here: init
// puts a recording one in its place.
class tst_BAImportDialogs : public QObject
{
    Q_OBJECT
    TempEnv env;
    ScreenHost host{QSize(1280, 900)};
    QTemporaryDir dir;
    std::optional<Table> m_wizardTable; // what the wizard was handed
    // Written together with m_wizardTable, and meaningful only once that is known to be set, since
    // init does not reset it.
    qint64 m_wizardRows = -1;
    // Counted, so that an import which answers twice or not at all is noticed.
    int m_answers = 0;
    // Empty after an import that ended without a result; only m_answers tells that apart from no
    // answer yet.
    std::optional<BAImportResult> m_answer;

    BAImport::Answer answer()
    {
        return [this](const std::optional<BAImportResult> &r) {
            ++m_answers;
            m_answer = r;
        };
    }

    // Replaces a file of the same name. The directory lasts as long as the test object, so the
    // tests share its names.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

private slots:
    void init()
    {
        m_wizardTable.reset();
        m_answers = 0;
        m_answer.reset();
        // The wizard of the grid: here it records the table and answers with one row.
        BAImport::setWizard([this](QWidget *, const Table &table, qint64 rows, BAImport::Answer done) {
            // The wizard answers within the call, which lets the clipboard tests check the counts
            // straight away. The two value() calls further down give an empty string for an empty
            // table instead of failing on an index.
            m_wizardTable = table;
            m_wizardRows = rows;
            BAImportResult r;
            r.rows = {{{QStringLiteral("name"), table.value(0).value(0)}}};
            done(r);
        });
    }
    void cleanup()
    {
        ScreenHost::closeDialogs();
        // Takes the recording wizard away again; init sets it anew before the next test.
        Hooks::resetAll();
    }

    void clipboardToTheWizard();
    void clipboardMessages_data();
    void clipboardMessages();
    void clipboardScreenGone();
    void withoutAWizardNothingComes();
    void workbookToTheWizard();
    void workbookMessages_data();
    void workbookMessages();
    void cancelledReadShowsNothing();
};

void tst_BAImportDialogs::clipboardToTheWizard()
{
    // Blank lines before and after the range must go, tabs divide the cells, and the thirteen
    // digits must reach the wizard as text, unchanged.
    QGuiApplication::clipboard()->setText(QStringLiteral("\r\nنام\tبارکد\r\nقند\t6260123456789\r\n\r\n"));
    BAImport::fromClipboard(host.top(), answer());
    QCOMPARE(m_answers, 1);
    QVERIFY(m_wizardTable);
    QCOMPARE(*m_wizardTable, (Table{{"نام", "بارکد"}, {"قند", "6260123456789"}}));
    QCOMPARE(m_wizardRows, 0); // every row kept
    QVERIFY(m_answer && m_answer->rows.size() == 1);
    QVERIFY(!MyPopup::topmost());
    // The import only reads the clipboard; the user can still paste the same text elsewhere.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("\r\nنام\tبارکد\r\nقند\t6260123456789\r\n\r\n"));
}

void tst_BAImportDialogs::clipboardMessages_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("desc");
    const QString empty = QStringLiteral("کلیپ‌بورد خالی است");
    const QString emptyDesc = QStringLiteral("ابتدا محدوده را در اکسل انتخاب و کپی کنید، سپس به این صفحه بازگردید.");
    QTest::newRow("nothing") << "" << empty << emptyDesc;
    QTest::newRow("two line feeds") << "\n\n" << empty << emptyDesc;
    // This text does hold cells and rows, but each is blank, so it has to count as empty too.
    QTest::newRow("blank cells") << " \t \r\n\t" << empty << emptyDesc;
    // One character over the limit, the shortest text that exceeds it.
    QTest::newRow("too long") << QString(BAImport::kMaxClipboardChars + 1, QLatin1Char('x'))
                              << QStringLiteral("چسباندن از اکسل")
                              << QStringLiteral("حجم متن کلیپ‌بورد بیش از حد مجاز است.");
}

void tst_BAImportDialogs::clipboardMessages()
{
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(QString, desc);
    QGuiApplication::clipboard()->setText(text);
    BAImport::fromClipboard(host.top(), answer());
    // A message still brings one answer, with no value, so the caller learns that the import has
    // ended.
    QCOMPARE(m_answers, 1);
    QVERIFY(!m_answer);
    QVERIFY(!m_wizardTable);
    QCOMPARE(dialogTitle(), title);
    QCOMPARE(ScreenHost::dialogText(), desc);
}

void tst_BAImportDialogs::clipboardScreenGone()
{
    QGuiApplication::clipboard()->setText(QStringLiteral("a\tb"));
    // A widget that is never shown plays the screen the user has left: the answer still comes, but
    // nothing may open over it.
    QWidget hidden;
    BAImport::fromClipboard(&hidden, answer());
    QCOMPARE(m_answers, 1);
    QVERIFY(!m_wizardTable);
    QVERIFY(!MyPopup::topmost());
}

void tst_BAImportDialogs::withoutAWizardNothingComes()
{
    // Removes the wizard that init has just set. The import must then answer without a result and
    // not wait for one.
    Hooks::resetAll();
    QGuiApplication::clipboard()->setText(QStringLiteral("a\tb"));
    BAImport::fromClipboard(host.top(), answer());
    QCOMPARE(m_answers, 1);
    QVERIFY(!m_answer);
}

void tst_BAImportDialogs::workbookToTheWizard()
{
    // Chosen in the file dialog, with its extension in capitals; read on the worker behind the
    // overlay, which is gone when the wizard opens.
    const QString path = dir.filePath(QStringLiteral("BOOK.XLSX"));
    QVERIFY(writeXlsx(path, [](lxw_workbook *wb) {
        lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
        lxw_format *date = workbook_add_format(wb);
        // A workbook stores a date as a plain number, so this format is what marks the cell as a
        // date; the table is then expected to hold ISO text in UTC.
        format_set_num_format(date, "yyyy/mm/dd");
        // Writing starts at row index 1. The sheet's first row stays empty, and the expected table
        // does not contain it.
        worksheet_write_string(ws, 1, 0, "نام", nullptr);
        worksheet_write_string(ws, 1, 1, "بارکد", nullptr);
        worksheet_write_string(ws, 1, 2, "انقضا", nullptr);
        worksheet_write_string(ws, 2, 0, "قند", nullptr);
        // Stored as a floating-point number, but it must come out as 6260123456789, with neither
        // an exponent nor a decimal point.
        worksheet_write_number(ws, 2, 1, 6260123456789.0, nullptr);
        lxw_datetime d = {2024, 1, 5, 0, 0, 0};
        worksheet_write_datetime(ws, 2, 2, &d, date);
    }));
    QString asked;
    BAImport::setFileChooser([&](QWidget *) {
        asked = QStringLiteral("asked");
        return path;
    });
    BAImport::fromExcelFile(host.top(), answer());
    QCOMPARE(asked, QStringLiteral("asked"));
    // Waits with the event loop running, since the answer arrives from the worker after
    // fromExcelFile has returned.
    QTRY_COMPARE(m_answers, 1);
    QVERIFY(m_wizardTable);
    QCOMPARE(*m_wizardTable, (Table{{"نام", "بارکد", "انقضا"}, {"قند", "6260123456789", "2024-01-05T00:00:00.000Z"}}));
    QVERIFY(!Waiting::_shared().isShown());
    QVERIFY(!MyPopup::topmost());

    // A dropped file goes without the dialog.
    asked.clear();
    BAImport::fromExcelFile(host.top(), answer(), path);
    // Two, because init resets the counter between tests and not between the two imports of this
    // one.
    QTRY_COMPARE(m_answers, 2);
    QVERIFY(asked.isEmpty());
}

void tst_BAImportDialogs::workbookMessages_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("desc");
    const QString unreadable = QStringLiteral("فایل خالی است یا خواندن آن ممکن نشد.");
    QTest::newRow("a comma-separated file")
        << "list.csv" << QByteArray("a,b\n") << QStringLiteral("پسوند فایل باید xlsx یا xls باشد.");
    // The extension is one of the accepted ones, so the expected message is about the contents and
    // not about the name.
    QTest::newRow("an old .xls") << "old.xls" << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) << unreadable;
    Book b;
    // The second sheet holds a value, so a reader that skipped the empty first sheet would reach
    // the wizard and fail the test.
    b.sheets = {sheetXml("<row><c/></row><row/>"), sheetXml("<row><c><v>1</v></c></row>")};
    QTest::newRow("a first sheet of empty rows") << "empty.xlsx" << book(b) << unreadable;
    // Only the sheet changes; the rest of the book is as before, so the declaration ahead of the
    // worksheet is what differs.
    b.sheets = {"<!DOCTYPE x [<!ENTITY a \"a\">]><worksheet/>"};
    QTest::newRow("a hostile sheet") << "dtd.xlsx" << book(b) << unreadable;
}

void tst_BAImportDialogs::workbookMessages()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, desc);
    const QString path = write(name, bytes);
    BAImport::setFileChooser([&](QWidget *) { return path; });
    BAImport::fromExcelFile(host.top(), answer());
    QTRY_COMPARE(m_answers, 1);
    QVERIFY(!m_answer);
    QVERIFY(!m_wizardTable);
    QCOMPARE(dialogTitle(), QStringLiteral("خواندن فایل اکسل"));
    QCOMPARE(ScreenHost::dialogText(), desc);
    QVERIFY(!Waiting::_shared().isShown());

    // A cancelled file dialog does nothing at all.
    ScreenHost::closeDialogs();
    // An empty path is how the chooser reports a cancel. The message of the first import was
    // closed above, so the last check speaks only of this second one.
    BAImport::setFileChooser([](QWidget *) { return QString(); });
    BAImport::fromExcelFile(host.top(), answer());
    QCOMPARE(m_answers, 2);
    QVERIFY(!MyPopup::topmost());
}

void tst_BAImportDialogs::cancelledReadShowsNothing()
{
    // A sheet large enough to be read for a while: the overlay's cancel ends the read, and
    // neither the wizard nor a message follows.
    QByteArray rows;
    // Each row has a number and an inline string, with no positions and no shared strings part, so
    // the whole load lies in one worksheet.
    for (int r = 0; r < 200000; ++r)
        rows +=
            "<row><c><v>" + QByteArray::number(r) + "</v></c><c t=\"inlineStr\"><is><t>کالای شماره</t></is></c></row>";
    Book b;
    b.sheets = {sheetXml(rows)};
    const QString path = write(QStringLiteral("big.xlsx"), book(b));
    BAImport::fromExcelFile(host.top(), answer(), path);
    // Checked before the test runs an event loop: the overlay is up as soon as the call returns,
    // and its button can be clicked at once.
    QVERIFY(Waiting::_shared().isShown());
    auto *cancel = Waiting::_shared().overlay()->findChild<QPushButton *>(QStringLiteral("waitCancel"));
    QVERIFY(cancel);
    cancel->click();
    // A cancelled read also answers exactly once, without a value, but only after the event loop
    // has run.
    QTRY_COMPARE(m_answers, 1);
    QVERIFY(!m_answer);
    QVERIFY(!m_wizardTable);
    QVERIFY(!MyPopup::topmost());
    QVERIFY(!Waiting::_shared().isShown());
}

QTEST_MAIN(tst_BAImportDialogs)
#include "tst_ba_import_dialogs.moc"
