// The invoice print screen driven by its widgets over the fixture documents: the paper row and
// what it stores, the titles, the delivery note's payments, saving as PDF and JPEG through a
// scripted save dialog, sharing, printing into a PDF through the print dialog, print at once,
// the keys, and the display options dialog.
#include "InvoiceFixture.h"
#include "NetTestEnv.h"
#include "StandInServer.h"
#include "TempEnv.h"
#include "TestAccount.h"
#include "screens/ScreenHost.h"

#include "core/Common.h"
#include "core/Connectivity.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/ScreenHooks.h"
#include "db/DB.h"
#include "db/Settings.h"
#include "printing/InvoicePrefKeys.h"
#include "printing/MState.h"
#include "printing/PdfPages.h"
#include "printing/screens/ActivityInvoiceA4.h"
#include "ui/CommonUi.h"
#include "ui/MyCheckBox.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/ShareSheet.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QImageReader>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// Waits up to 30 seconds and returns standard output alone. A program that cannot be started gives
// an empty string, so the checks that look for a page count or a text then fail on their own.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Reads the count from the line pdfinfo prints: "Pages:   3" gives 3. Without such a line the
// capture is empty and the result is 0.
int pdfPages(const QString &path)
{
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run(QStringLiteral("pdfinfo"), {path}));
    return m.captured(1).toInt();
}

// The text as the PDF gives it back: presentation forms to letters, direction marks dropped.
QString pdfText(const QString &path)
{
    // The dash makes pdftotext write to standard output, which is where run() reads it.
    QString t = run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}).normalized(QString::NormalizationForm_KC);
    // Left in, a direction mark between two letters would make a plain contains() miss a word that
    // is printed correctly.
    static const QRegularExpression marks(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    return t.remove(marks);
}

// A folder under the build tree that stays after the run, so the PDFs can be opened by hand. Files
// of an earlier run are still there, which is why the printing tests remove their target first.
QString outputDir()
{
    const QString dir = QStringLiteral(QT_TESTCASE_BUILDDIR "/../test-output/printing/");
    QDir().mkpath(dir);
    return dir;
}

// What one save dialog was asked.
struct Asked
{
    // The file name offered to the user and the dialog's confirm text, such as "Save PDF".
    QString suggested, confirm;
};

// The text of the topmost popup as it was set. It is empty when no popup is open or the popup has
// no description, so comparing it with a message also proves that a popup is there.
QString dialogDesc()
{
    MyPopupDialog *d = MyPopup::topmost();
    auto *desc = d ? d->findChild<MyText *>(QStringLiteral("popupDesc")) : nullptr;
    return desc ? desc->sourceText() : QString();
}

} // namespace

// All tests share one account, one screen host and one set of fixture documents, made in
// initTestCase(). The save dialog and the share sheet are replaced for the whole run by hooks that
// fill asked and shared; the print dialog is replaced by the tests that print. Before a test
// init() empties the records and the stored paper choices, and after it cleanup() closes what was
// left open. Settings are not reset there, so a test that changes one puts it back itself.
class tst_InvoicePrintScreen : public QObject
{
    Q_OBJECT
    TempEnv env;
    NetTestEnv net;
    // Both are made in initTestCase() and released in cleanupTestCase(), the host before the
    // account, so that no screen outlives the account it was opened under.
    std::unique_ptr<TestAccount> acc;
    std::unique_ptr<ScreenHost> host;
    InvoiceFixture f;
    QList<Asked> asked;
    QStringList answers; // the save dialog's answers, in turn; none left is a cancel
    QList<ShareSheet::Shared> shared;

    // Opens the invoice screen as the program does, by name, and waits up to 15 seconds until its
    // preview has a page. A timeout just warns, leaving the test's own checks to fail. The result
    // is null if some other screen ended up on top.
    ActivityInvoiceA4 *open(ScreenHooks::Args args)
    {
        // A test names just the document it wants; the other ids go in as 0, typed as qint64 like
        // the real ones.
        for (const char *k : {"buy_sell_id", "back_buy_sell_id", "pre_invoice_id"})
            if (!args.contains(QString::fromLatin1(k)))
                args.insert(QString::fromLatin1(k), qint64(0));
        ScreenHooks::open(QStringLiteral("ActivityInvoiceA4"), args);
        auto *s = qobject_cast<ActivityInvoiceA4 *>(host->top());
        if (s && !QTest::qWaitFor([s] { return s->preview() && s->preview()->pageCount() > 0; }, 15000))
            qWarning() << "no preview";
        ScreenHost::settle();
        return s;
    }
    ActivityInvoiceA4 *openSale(qint64 id) { return open({{"buy_sell_id", id}}); }

    // Finds a widget by its object name, and gives null when there is none of that name and type.
    template <typename T = QWidget>
    static T *child(QWidget *s, const char *name)
    {
        return s->findChild<T *>(QString::fromLatin1(name));
    }
    // Asks for the widget's own hidden state, not whether it is on screen at the moment, so a
    // window that is not exposed does not change the answer. A widget that does not exist counts
    // as not shown.
    static bool shown(QWidget *s, const char *name)
    {
        QWidget *w = child(s, name);
        return w && !w->isHidden();
    }

private slots:
    void initTestCase()
    {
        // The account comes first because the fixture is written into its database, and install()
        // has to run before any test opens the screen by its name.
        acc = std::make_unique<TestAccount>(QStringLiteral("print_screen"));
        f = InvoiceFixture::write();
        ActivityInvoiceA4::install();
        host = std::make_unique<ScreenHost>(QSize(1000, 760));
        // Stands in for the save dialog: notes what was asked, then takes the next queued answer.
        // The empty string returned when the queue is used up is what the screen takes for a
        // cancel.
        ActivityInvoiceA4::setSavePicker([this](QWidget *, const QString &suggested, const QString &confirm) {
            asked.append({suggested, confirm});
            return answers.isEmpty() ? QString() : answers.takeFirst();
        });
        ShareSheet::setRecorder([this](const ShareSheet::Shared &s) { shared << s; });
    }
    void cleanupTestCase()
    {
        // The hooks are static and capture this object, so they are dropped before it goes away.
        ActivityInvoiceA4::setSavePicker({});
        ActivityInvoiceA4::setPrintDialog({});
        ShareSheet::setRecorder({});
        host.reset();
        acc.reset();
    }
    // Runs before each test and each data row. Removing the four stored choices makes the screen
    // start from its defaults, so a row that picked A5 does not leak into the next one.
    void init()
    {
        asked.clear();
        answers.clear();
        shared.clear();
        PrefStore &p = MyPreferences::getPrefrences();
        for (const QString &k : {InvoicePrefKeys::selectedPaperSize(), InvoicePrefKeys::selectedPaperOriation(),
                                 InvoicePrefKeys::selectedTheme(), InvoicePrefKeys::margin()})
            p.remove(k);
    }
    void cleanup()
    {
        ScreenHost::closeDialogs();
        // More than one invoice screen can be stacked: saveJpg() opens a second above the first,
        // and a failed check returns before any closing. The loop goes on until the top screen is
        // of another kind, and settle() lets a closing finish before top() is asked again.
        while (qobject_cast<ActivityInvoiceA4 *>(host->top())) {
            Common::closePage(host->top());
            ScreenHost::settle();
        }
        // The print hooks capture local variables of their test by reference, so none may stay set
        // once that test has returned.
        ActivityInvoiceA4::setPrintDialog({});
    }

    // No stored choice: A4 landscape, margin 8 (the ninth of twenty), the first template.
    void defaults()
    {
        ActivityInvoiceA4 *s = openSale(f.sale);
        QVERIFY(s);
        auto *paper = child<QComboBox>(s, "paper");
        auto *margin = child<QComboBox>(s, "margin");
        QCOMPARE(paper->currentText(), QStringLiteral("A4"));
        QCOMPARE(margin->count(), 20);
        // The list starts at 0, so index and margin are the same number: index 8 is margin 8, and
        // the last item, index 19, reads 19 in Persian digits.
        QCOMPARE(margin->currentIndex(), 8);
        QCOMPARE(margin->itemText(19), QStringLiteral("۱۹"));
        QVERIFY(margin->font().bold());
        QCOMPARE(child<QComboBox>(s, "orientation")->currentText(), QStringLiteral("افقی"));
        QCOMPARE(child<QComboBox>(s, "template")->currentText(), QStringLiteral("قالب ۱"));
        QStringList papers;
        for (int i = 0; i < paper->count(); ++i)
            papers << paper->itemText(i);
        QCOMPARE(papers, (QStringList{"A4", "A5", "پرینتر 8 سانتی", "پرینتر 5 سانتی"}));
    }

    // The paper and theme columns are list positions. "large" marks the sheet papers, which have
    // margin, orientation and template; the two roll papers have the thermal print button instead.
    // "colours" expects the two colour buttons, which template 1 does not have.
    void paperRow_data()
    {
        QTest::addColumn<int>("paper");
        QTest::addColumn<int>("theme");
        QTest::addColumn<bool>("large");
        QTest::addColumn<bool>("colours");
        QTest::newRow("A4, template 1") << 0 << 0 << true << false;
        QTest::newRow("A4, template 2") << 0 << 1 << true << true;
        QTest::newRow("A5, template 3") << 1 << 2 << true << true;
        // Template 2 would have colours on a sheet; on a roll the colour buttons are not shown
        // whatever the template is.
        QTest::newRow("8cm") << 2 << 1 << false << false;
        QTest::newRow("5cm") << 3 << 0 << false << false;
    }
    void paperRow()
    {
        QFETCH(int, paper);
        QFETCH(int, theme);
        QFETCH(bool, large);
        QFETCH(bool, colours);
        ActivityInvoiceA4 *s = openSale(f.sale);
        // activated is the signal a user's choice sends; setCurrentIndex() would not send it. The
        // template is picked before the paper because a roll paper then hides the template box.
        emit child<QComboBox>(s, "template")->activated(theme);
        emit child<QComboBox>(s, "paper")->activated(paper);
        ScreenHost::settle();
        QCOMPARE(shown(s, "margin"), large);
        QCOMPARE(shown(s, "orientation"), large);
        QCOMPARE(shown(s, "template"), large);
        QCOMPARE(shown(s, "color1") && shown(s, "color2"), colours);
        QCOMPARE(shown(s, "thermalPrint"), !large);
        QVERIFY(shown(s, "print") && shown(s, "savePdf") && shown(s, "saveJpg") && shown(s, "share"));
    }

    // Each change is stored under the user's own key at once and is where a new screen starts.
    void choicesStoredAndReadBack()
    {
        ActivityInvoiceA4 *s = openSale(f.sale);
        const QString user = Login::getLoginUserName();
        emit child<QComboBox>(s, "paper")->activated(1);
        emit child<QComboBox>(s, "margin")->activated(3);
        emit child<QComboBox>(s, "orientation")->activated(1);
        emit child<QComboBox>(s, "template")->activated(2);
        ScreenHost::settle();
        PrefStore &p = MyPreferences::getPrefrences();
        QCOMPARE(p.getString(user + QStringLiteral("__selectedPaperSize")),
                 std::optional<QString>(QStringLiteral("A5")));
        QCOMPARE(p.getDouble(user + QStringLiteral("__margin")), std::optional<double>(3));
        // The orientation is stored counting from one, so list position 1 is kept as 2. The
        // template is stored as its list position, so 2 here is position 2, the third template.
        QCOMPARE(p.getInt(user + QStringLiteral("__selectedPaperOriation")), std::optional<int>(2));
        QCOMPARE(p.getInt(user + QStringLiteral("__selectedTheme")), std::optional<int>(2));
        // The first screen is closed so that what the next one shows can come from the stored
        // values alone.
        Common::closePage(s);
        ScreenHost::settle();
        ActivityInvoiceA4 *again = openSale(f.sale);
        QCOMPARE(child<QComboBox>(again, "paper")->currentText(), QStringLiteral("A5"));
        QCOMPARE(child<QComboBox>(again, "margin")->currentIndex(), 3);
        QCOMPARE(child<QComboBox>(again, "orientation")->currentText(), QStringLiteral("عمودی"));
        QCOMPARE(child<QComboBox>(again, "template")->currentText(), QStringLiteral("قالب ۳"));
        // The box could show portrait while the page stayed landscape, so the page format itself
        // is checked too: taller than wide.
        QCOMPARE(again->state()->paper.getPageFromat().height > again->state()->paper.getPageFromat().width, true);
    }

    // A colour with transparency is stored opaque under the chosen template's key.
    void colourStoredOpaque_data()
    {
        // The key ends in the template's list position and the colour's number: template 3 is
        // position 2, so its second colour is kept under the ending 2_2.
        QTest::addColumn<int>("theme");
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("key");
        QTest::newRow("template 2, colour 1") << 1 << 1 << "invoice_theme_color_1_1";
        QTest::newRow("template 3, colour 2") << 2 << 2 << "invoice_theme_color_2_2";
    }
    void colourStoredOpaque()
    {
        QFETCH(int, theme);
        QFETCH(int, which);
        QFETCH(QString, key);
        ActivityInvoiceA4 *s = openSale(f.sale);
        emit child<QComboBox>(s, "template")->activated(theme);
        ScreenHost::settle();
        // The text is hexadecimal with the alpha first: 40 is the alpha and 123456 the colour. The
        // alpha is replaced by FF, giving 0xFF123456, or 4279383126, which does not fit a signed
        // 32-bit number; hence the comparison as qint64.
        s->setThemeColor(which, QStringLiteral("40123456"));
        QCOMPARE(Settings::getInt(key, 0), qint64(0xFF123456));
        const QColor c = which == 1 ? s->state()->themeColor1 : s->state()->themeColor2;
        QCOMPARE(c, QColor(0x12, 0x34, 0x56));
        QCOMPARE(c.alpha(), 255);
    }

    void titles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::newRow("sale") << "buy_sell_id"
                              << "چاپ فاکتور";
        QTest::newRow("return") << "back_buy_sell_id"
                                << "چاپ فاکتور";
        QTest::newRow("pre-invoice") << "pre_invoice_id"
                                     << "چاپ پیش‌فاکتور";
    }
    void titles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        // Picks the fixture document that belongs to the kind of id; open() sets the other two ids
        // to 0.
        const qint64 id = kind == QLatin1String("buy_sell_id")        ? f.sale
                          : kind == QLatin1String("back_buy_sell_id") ? f.returnFromCustomer
                                                                      : f.walkInPreInvoice;
        ActivityInvoiceA4 *s = open({{kind, id}});
        QVERIFY(s);
        QCOMPARE(s->title(), title);
        bool found = false;
        // title() alone would not show that the user sees it, so a label with exactly this text
        // must exist on the screen as well.
        for (QLabel *t : s->findChildren<QLabel *>())
            found = found || t->text() == title;
        QVERIFY(found);
    }

    // The delivery note never prints payment details, whatever the stored switch says.
    void deliveryNoteWithoutPayments()
    {
        Settings::setBoolean(QStringLiteral("show_invoice_payment_details"), true);
        ActivityInvoiceA4 *note = open({{"buy_sell_id", f.sale}, {"delivery_note", true}});
        QVERIFY(!note->state()->showInvoicePaymentDetails);
        // Switching the flag on by hand and building again shows that build() itself clears it,
        // not just the opening of the screen.
        note->state()->showInvoicePaymentDetails = true;
        note->build();
        QVERIFY(!note->state()->showInvoicePaymentDetails);
        const QString path = outputDir() + QStringLiteral("screen-delivery-note.pdf");
        answers << path;
        QCOMPARE(note->saveAsPdf(true), std::optional<QString>(path));
        QVERIFY(!pdfText(path).contains(QStringLiteral("جزییات پرداخت")));
        Common::closePage(note);
        ScreenHost::settle();
        // An ordinary sale opened afterwards still has the payments, so the note changed its own
        // state and left the stored switch alone.
        ActivityInvoiceA4 *sale = openSale(f.sale);
        QVERIFY(sale->state()->showInvoicePaymentDetails);
        Settings::setBoolean(QStringLiteral("show_invoice_payment_details"), false);
    }

    // Both typed names must end up as the same file, sale-saved.pdf.
    void savePdf_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("without the extension") << "sale-saved";
        QTest::newRow("with it") << "sale-saved.pdf";
    }
    // The suggested name, one ".pdf" typed or not, the document itself, the message.
    void savePdf()
    {
        QFETCH(QString, typed);
        const qint64 big = InvoiceFixture::writeLargeSale(40, false);
        ActivityInvoiceA4 *s = openSale(big);
        QTemporaryDir dir;
        // The folder "new" does not exist yet in the temporary folder, so saving has to create it.
        answers << dir.filePath(QStringLiteral("new/") + typed);
        QTest::keyClick(s, Qt::Key_S, Qt::ControlModifier);
        ScreenHost::settle();
        QCOMPARE(asked.size(), 1);
        // The suggestion is the customer's name with an underscore for the space, then eight
        // digits, an underscore and six digits, and no extension. The digits change from run to
        // run, so a pattern is matched.
        QVERIFY2(QRegularExpression(QStringLiteral("^مشتری_عمده\\d{8}_\\d{6}$")).match(asked[0].suggested).hasMatch(),
                 qPrintable(asked[0].suggested));
        QCOMPARE(asked[0].confirm, QStringLiteral("Save PDF"));
        const QString written = dir.filePath(QStringLiteral("new/sale-saved.pdf"));
        QVERIFY(QFile::exists(written));
        QVERIFY(!QFile::exists(written + QStringLiteral(".pdf")));
        PdfPages pages;
        // The expected page count is taken from the same document laid out a second time, not from
        // a fixed number, so a change of layout does not break the test. The check for two pages
        // or more keeps the sale long enough to have a page break.
        QVERIFY(pages.load(*s->state()->getLargeInvoice()));
        QCOMPARE(pdfPages(written), pages.pageCount());
        QVERIFY(pages.pageCount() >= 2);
        // This text belongs to the end of the long sale, so finding it shows that the file was not
        // cut off after the first page.
        QVERIFY(pdfText(written).contains(QStringLiteral("شماره 40")));
        QCOMPARE(dialogDesc(), QStringLiteral("ذخیره PDF با موفقیت انجام شد."));
    }

    // No answer is queued, so both dialogs are cancelled. Each format must ask once and then stop
    // without a message, neither success nor error.
    void cancelledSaveWritesNothing()
    {
        ActivityInvoiceA4 *s = openSale(f.sale);
        QCOMPARE(s->saveAsPdf(), std::nullopt);
        QCOMPARE(asked.size(), 1);
        QVERIFY(!MyPopup::topmost());
        s->saveAsJpg();
        ScreenHost::settle();
        QCOMPARE(asked.size(), 2);
        QVERIFY(!MyPopup::topmost());
    }

    // One dialog per page; the pictures are 300 dpi sheets; a cancel at page 2 keeps page 1.
    void saveJpg()
    {
        const qint64 big = InvoiceFixture::writeLargeSale(40, false);
        ActivityInvoiceA4 *s = openSale(big);
        emit child<QComboBox>(s, "orientation")->activated(1); // portrait
        ScreenHost::settle();
        QTemporaryDir dir;
        // One answer for two pages: page 1 takes it, and page 2 finds the list empty, which is the
        // cancel.
        answers << dir.filePath(QStringLiteral("page1"));
        s->saveAsJpg();
        ScreenHost::settle();
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[0].suggested, QStringLiteral("مشتری_عمده") + QString::number(big));
        // The first page carries no number; from the second on the page number is added, so the
        // suggested names differ.
        QCOMPARE(asked[1].suggested, QStringLiteral("مشتری_عمده") + QString::number(big) + QStringLiteral("_2"));
        QCOMPARE(asked[0].confirm, QStringLiteral("Save Image"));
        QImageReader page1(dir.filePath(QStringLiteral("page1.jpg")));
        QCOMPARE(page1.format(), QByteArray("jpeg"));
        // A4 is 210 by 297 mm; at 300 dots per inch that is 210 / 25.4 * 300 = 2480 by 297 / 25.4
        // * 300 = 3508 pixels.
        QCOMPARE(page1.size(), QSize(2480, 3508));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
        QVERIFY(!MyPopup::topmost()); // cancelled: no message

        asked.clear();
        ActivityInvoiceA4 *ret = open({{"back_buy_sell_id", f.returnFromCustomer}});
        answers << dir.filePath(QStringLiteral("return.jpg"));
        ret->saveAsJpg();
        ScreenHost::settle();
        // open() passes buy_sell_id as 0 for a return, and the suggested name is Invoice_0,
        // without a customer's name.
        QCOMPARE(asked.first().suggested, QStringLiteral("Invoice_0"));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("return.jpg"))));
        // Here the extension was typed, while page1 above was typed without one; in both cases the
        // file ends in a single ".jpg".
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("return.jpg.jpg"))));
        QCOMPARE(dialogDesc(), QStringLiteral("ذخیره تصویر با موفقیت انجام شد."));
    }

    // Both page pictures in one share, in a folder of this run only; a cancelled PDF shares
    // nothing; either way the list closes.
    void share()
    {
        const qint64 big = InvoiceFixture::writeLargeSale(40, false);
        ActivityInvoiceA4 *s = openSale(big);
        // Opens the list of formats. The choice is then made by calling its method directly, with
        // the list still open, so that its closing can be checked.
        s->shareInvoice();
        ScreenHost::settle();
        QVERIFY(MyPopup::topmost());
        s->shareAsJpg();
        ScreenHost::settle();
        QCOMPARE(shared.size(), 1);
        const QString id = QString::number(big);
        QCOMPARE(shared[0].files.size(), 2);
        QCOMPARE(QFileInfo(shared[0].files[0]).fileName(), QStringLiteral("Invoice_") + id + QStringLiteral(".jpg"));
        // The file names follow the same rule as the suggested ones: no number on the first page,
        // _2 on the second.
        QCOMPARE(QFileInfo(shared[0].files[1]).fileName(), QStringLiteral("Invoice_") + id + QStringLiteral("_2.jpg"));
        // The paths are handed over with forward slashes on every platform.
        QVERIFY(!shared[0].files[0].contains(u'\\'));
        QVERIFY(QFileInfo(shared[0].files[0]).absolutePath() != QDir::tempPath());
        QCOMPARE(QFileInfo(shared[0].files[0]).absolutePath(),
                 QFileInfo(ActivityInvoiceA4::shareFolder()).absoluteFilePath());
        QVERIFY(QFile::exists(shared[0].files[1]));
        // A popup that is on its way out may still be the topmost one, so either state counts as
        // closed.
        QVERIFY(!MyPopup::topmost() || MyPopup::topmost()->isDismissed());

        shared.clear();
        s->shareInvoice();
        ScreenHost::settle();
        // The PDF is shared by way of the save dialog. The queue is empty, so the path is missing
        // and the recorder must not be called.
        s->shareAsPdf(); // the save dialog cancelled
        ScreenHost::settle();
        QVERIFY(shared.isEmpty());
        QVERIFY(!MyPopup::topmost() || MyPopup::topmost()->isDismissed());
    }

    // The print dialog's printer writes a PDF: the same pages and text as the document.
    void printThroughTheDialog()
    {
        const qint64 big = InvoiceFixture::writeLargeSale(40, false);
        ActivityInvoiceA4 *s = openSale(big);
        const QString out = outputDir() + QStringLiteral("screen-printed.pdf");
        // A file left by an earlier run would otherwise satisfy the checks even if nothing were
        // printed.
        QFile::remove(out);
        int dialogs = 0;
        QString job;
        // Plays the user who picks a printer and confirms: true means accepted, and the printer
        // then writes to a PDF file. The job name is read here because it has to be set before the
        // dialog appears.
        ActivityInvoiceA4::setPrintDialog([&](QPrinter &printer, QWidget *) {
            ++dialogs;
            job = printer.docName();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out);
            return true;
        });
        QTest::keyClick(s, Qt::Key_P, Qt::ControlModifier);
        ScreenHost::settle();
        QCOMPARE(dialogs, 1);
        QCOMPARE(job, QStringLiteral("Document"));
        PdfPages pages;
        QVERIFY(pages.load(*s->state()->getLargeInvoice()));
        QCOMPARE(pdfPages(out), pages.pageCount());
        QVERIFY(pdfText(out).contains(QStringLiteral("شماره 40")));
    }

    // Printed at once: no preview, the screen gone in its first frame, one job of the whole
    // document once the load has ended.
    void printAtOnce()
    {
        // The screen that was on top beforehand; it has to be on top again once the invoice screen
        // has closed itself.
        QWidget *under = host->top();
        const QString out = outputDir() + QStringLiteral("screen-print-at-once.pdf");
        QFile::remove(out);
        int dialogs = 0;
        ActivityInvoiceA4::setPrintDialog([&](QPrinter &printer, QWidget *) {
            ++dialogs;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out);
            return true;
        });
        // The screen is opened without the helper open(), which would wait for the preview of a
        // screen that closes at once. All the arguments are therefore written out.
        ScreenHooks::open(QStringLiteral("ActivityInvoiceA4"), {{"buy_sell_id", f.sale},
                                                                {"back_buy_sell_id", qint64(0)},
                                                                {"pre_invoice_id", qint64(0)},
                                                                {"print_at_once", true},
                                                                {"delivery_note", false}});
        QVERIFY(QTest::qWaitFor([&] { return dialogs > 0; }, 15000));
        ScreenHost::settle();
        // Gives a second, unwanted job time to turn up before the count is checked.
        QTest::qWait(100);
        QCOMPARE(dialogs, 1);
        QCOMPARE(host->top(), under);
        const QString text = pdfText(out);
        // Two texts from the sale's lines, so the job was not an empty page or one printed before
        // the load.
        QVERIFY(text.contains(QStringLiteral("نصب")));
        QVERIFY(text.contains(QStringLiteral("خودکار آبی")));
    }

    // The employee's name arrives late: the one print job waits for it and holds every line.
    void printAtOnceWaitsForTheSeller()
    {
        QVERIFY2(net.ok(), qPrintable(net.error()));
        // The name is asked for over the network, so the program has to believe it is online. The
        // provider is taken away again at the end, for the tests that follow.
        Common::setNetworkStatusProvider([] { return Common::NetworkStatus::Online; });
        StandInServer::AccountState owner;
        owner.userName = acc->user;
        owner.password = QStringLiteral("secret");
        net.server().addAccount(owner);
        net.server().addEmployee(acc->user, QString::fromLatin1(InvoiceFixture::staffUser), QStringLiteral("staff1234"),
                                 QStringLiteral("{}"),
                                 {0, QStringLiteral("سارا محمدی"), QStringLiteral("09121234567"), {}});
        StandInServer::Reply late =
            StandInServer::Reply::json(R"({"marketer_name":"سارا محمدی","marketer_phone":"0912"})");
        // The delay leaves time to see the screen gone while the name is still on its way.
        late.delayMs = 300;
        net.server().script(StandInServer::Role::Account, QStringLiteral("getMarketerName"), 0, late);
        Login::setServer(net.server().host(StandInServer::Role::Account));
        Settings::setBoolean(QStringLiteral("show_marketer_name"), true);
        QWidget *under = host->top();
        const QString out = outputDir() + QStringLiteral("screen-print-at-once-staff.pdf");
        QFile::remove(out);
        int dialogs = 0;
        ActivityInvoiceA4::setPrintDialog([&](QPrinter &printer, QWidget *) {
            ++dialogs;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out);
            return true;
        });
        ScreenHooks::open(QStringLiteral("ActivityInvoiceA4"), {{"buy_sell_id", f.saleByStaff},
                                                                {"back_buy_sell_id", qint64(0)},
                                                                {"pre_invoice_id", qint64(0)},
                                                                {"print_at_once", true},
                                                                {"delivery_note", false}});
        ScreenHost::settle();
        QCOMPARE(host->top(), under); // closed in its first frame
        // The state in between: the screen has closed, yet nothing has been printed, because the
        // reply is still outstanding. The load therefore goes on without its screen.
        QCOMPARE(dialogs, 0);
        QElapsedTimer waited;
        waited.start();
        QVERIFY(QTest::qWaitFor([&] { return dialogs > 0; }, 15000));
        // The clock starts after the screen has opened and settled, when part of the 300 ms may
        // already have passed; 250 leaves 50 ms for that.
        QVERIFY(waited.elapsed() >= 250); // not before the reply
        QTest::qWait(200);
        QCOMPARE(dialogs, 1);
        // One request and one job: the name is not fetched again for printing.
        QCOMPARE(net.server().requests(StandInServer::Role::Account, QStringLiteral("getMarketerName")).size(), 1);
        QVERIFY(pdfText(out).contains(QStringLiteral("سارا محمدی")));
        Settings::setBoolean(QStringLiteral("show_marketer_name"), false);
        Common::setNetworkStatusProvider({});
    }

    // The display options: each switch stored under its key and shown on the page.
    void options_data()
    {
        // The key is both the setting's name and the object name of its check box. The second
        // column is a text that the PDF has when the option is on and lacks when it is off.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("printed");
        QTest::newRow("product code") << "show_product_code"
                                      << "P-100";
        QTest::newRow("payments") << "show_invoice_payment_details"
                                  << "جزییات پرداخت";
        QTest::newRow("carton") << "show_quantity_per_carton"
                                << "تعداد در کارتن";
    }
    void options()
    {
        QFETCH(QString, key);
        QFETCH(QString, printed);
        Settings::setBoolean(key, false);
        ActivityInvoiceA4 *s = openSale(f.sale);
        s->morePopup();
        ScreenHost::settle();
        QVERIFY(s->optionsDialog());
        auto *box = s->optionsDialog()->findChild<MyCheckBox *>(key);
        QVERIFY(box);
        QVERIFY(!box->value());
        // The PDF without the option comes first. It shows that the text is not on the page
        // anyway, so finding it later is due to the switch.
        const QString off = outputDir() + QStringLiteral("screen-option-off-") + key + QStringLiteral(".pdf");
        answers << off;
        QVERIFY(s->saveAsPdf(true));
        QVERIFY(!pdfText(off).contains(printed));
        // The counter is read before the switch is touched. Read afterwards, it might already
        // include the refresh, and the wait below would run out.
        const int refreshes = s->preview()->refreshes();
        InvoicePreview *preview = s->preview();
        // The tick and the handler are driven separately: setValue() sets the box, and onChanged
        // is then called the way a user's click would.
        box->setValue(true);
        box->options().onChanged(true);
        QVERIFY(QTest::qWaitFor([&] { return s->preview()->refreshes() > refreshes; }, 10000));
        ScreenHost::settle();
        QCOMPARE(Settings::getBoolean(key, false), true);
        // The same object as before: a display option redraws the preview and does not build
        // another, unlike a new font size.
        QCOMPARE(s->preview(), preview); // refreshed in place
        const QString path = outputDir() + QStringLiteral("screen-option-") + key + QStringLiteral(".pdf");
        answers << path;
        QVERIFY(s->saveAsPdf(true));
        QVERIFY2(pdfText(path).contains(printed), qPrintable(key));
        Settings::setBoolean(key, false);
    }

    // The per-carton column fills at once; unticking keeps its values.
    void cartonColumnAtOnce()
    {
        Settings::setBoolean(QStringLiteral("show_quantity_per_carton"), false);
        ActivityInvoiceA4 *s = openSale(f.sale);
        // Collects the carton texts of the product rows, leaving out the first row and rows
        // without a product. It reads the state anew at each call, so the same function serves
        // before and after a change.
        const auto cartons = [s] {
            QStringList c;
            for (const RowStruct &r : s->state()->rows)
                if (!r.isFirstRow && r.productId > 0)
                    c << r.countInCarton;
            return c;
        };
        QVERIFY(!cartons().contains(QStringLiteral("12")));
        s->morePopup();
        ScreenHost::settle();
        auto *box = s->optionsDialog()->findChild<MyCheckBox *>(QStringLiteral("show_quantity_per_carton"));
        box->options().onChanged(true);
        // There is no settle() or wait between the handler and this check, so the column has to be
        // filled before onChanged returns.
        QVERIFY(cartons().contains(QStringLiteral("12")));
        box->options().onChanged(false);
        QVERIFY(cartons().contains(QStringLiteral("12")));
        // Unticking hides the column through this flag, while the values stay in the rows.
        QVERIFY(!s->state()->shouldShowQuantityPerCartonColumn());
        Settings::setBoolean(QStringLiteral("show_quantity_per_carton"), false);
    }

    // The previous debt is offered for sales only.
    void previousDebtSwitch()
    {
        ActivityInvoiceA4 *sale = openSale(f.sale);
        sale->morePopup();
        ScreenHost::settle();
        // The spelling of the key is the one the check box is named with, so it has to stay as it
        // is here.
        QVERIFY(sale->optionsDialog()->findChild<MyCheckBox *>(QStringLiteral("show_previos_debt")));
        ScreenHost::closeDialogs();
        ActivityInvoiceA4 *ret = open({{"back_buy_sell_id", f.returnFromCustomer}});
        ret->morePopup();
        ScreenHost::settle();
        QVERIFY(!ret->optionsDialog()->findChild<MyCheckBox *>(QStringLiteral("show_previos_debt")));
    }

    // A new font size replaces the preview; the size in use again changes nothing.
    void fontSizeReplacesPreview()
    {
        ActivityInvoiceA4 *s = openSale(f.sale);
        s->morePopup();
        ScreenHost::settle();
        InvoicePreview *before = s->preview();
        const int builds = s->builds();
        QPushButton *medium = nullptr, *large = nullptr;
        // The size buttons share one object name and are told apart by their "key" property.
        for (QPushButton *b : s->optionsDialog()->findChildren<QPushButton *>(QStringLiteral("fontSize"))) {
            if (b->property("key") == QStringLiteral("medium"))
                medium = b;
            if (b->property("key") == QStringLiteral("large"))
                large = b;
        }
        QVERIFY(medium && large && medium->isChecked());
        // Medium is already the checked size, so the click must not cause a build; the counter
        // would show even a build that looks the same.
        medium->click();
        ScreenHost::settle();
        QCOMPARE(s->builds(), builds);
        large->click();
        ScreenHost::settle();
        QVERIFY(s->builds() > builds);
        QVERIFY(s->preview() != before);
        QCOMPARE(MyPreferences::getString(MState::_invoiceFontSizePrefKey()), QStringLiteral("large"));
        // init() does not remove this key, so without this line the following tests would lay out
        // their pages in the large font.
        MyPreferences::setString(MState::_invoiceFontSizePrefKey(), QStringLiteral("medium"));
    }

    // Without the shop's name in the invoice settings the screen says so above the paper row and
    // leads to the settings; once the name is there, or the strip is closed, it is gone.
    void sellerNoticeWhileTheShopIsUnnamed()
    {
        const QString name = Settings::getString(QStringLiteral("seller_name"));
        // A closed notice stays closed for later screens too, so the test starts by forgetting any
        // earlier closing.
        ActivityInvoiceA4::resetSellerNoticeForTests();
        QVERIFY(!shown(openSale(f.sale), "sellerNotice"));
        Common::closePage(host->top());
        ScreenHost::settle();

        // A name of blanks alone counts as no name.
        Settings::setString(QStringLiteral("seller_name"), QStringLiteral("  "));
        ActivityInvoiceA4 *s = openSale(f.sale);
        QVERIFY(shown(s, "sellerNotice"));
        child<QAbstractButton>(s, "sellerNoticeSettings")->click();
        ScreenHost::settle();
        // The button leads to another screen on top of the invoice, recognised by its class name
        // so that the test needs no header for it.
        QWidget *settings = host->top();
        QVERIFY(settings && settings != s);
        QCOMPARE(QString::fromLatin1(settings->metaObject()->className()), QStringLiteral("ActivityInvoiceSettings"));
        Settings::setString(QStringLiteral("seller_name"), name);
        Common::closePage(settings);
        ScreenHost::settle();
        // The invoice screen stayed open underneath and has to notice the new name by itself. That
        // may take a moment after the settings close, so the check is repeated until it holds.
        QTRY_VERIFY(!shown(s, "sellerNotice"));
        Common::closePage(s);
        ScreenHost::settle();

        Settings::setString(QStringLiteral("seller_name"), QString());
        s = openSale(f.sale);
        QVERIFY(shown(s, "sellerNotice"));
        child<QAbstractButton>(s, "sellerNoticeClose")->click();
        ScreenHost::settle();
        QVERIFY(!shown(s, "sellerNotice"));
        Common::closePage(s);
        ScreenHost::settle();
        // The name is still missing, but the strip was closed by hand, and that holds for a newly
        // opened screen as well.
        QVERIFY(!shown(openSale(f.sale), "sellerNotice"));
        Settings::setString(QStringLiteral("seller_name"), name);
    }
};

// The screens are widgets, so a full application object is needed here.
QTEST_MAIN(tst_InvoicePrintScreen)
#include "tst_invoice_print_screen.moc"
