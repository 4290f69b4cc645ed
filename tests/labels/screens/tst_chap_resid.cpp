// The receipt print screen of payments and cheques driven by its widgets: which voucher and
// title, the person chosen for a payment between two persons, the voucher's rows read back with
// pdftotext, where the box stands on the page, the paper choices kept, saving and sharing
// through scripted dialogs, printing into a PDF, and the opening from the payment's sheet.
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "core/Common.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/ScreenHooks.h"
#include "db/DB.h"
#include "db/Settings.h"
#include "labels/ActivityChapResidState.h"
#include "labels/screens/ActivityChapResid.h"
#include "pdf/PdfDocument.h"
#include "person/Person.h"
#include "printing/PdfPages.h"
#include "printing/screens/ActivityInvoiceA4.h"
#include "treasury/screens/ActivityViewPayResive.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/MyBtn.h"
#include "ui/MyNumberPicker.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/ShareSheet.h"

#include <QComboBox>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// The text of a PDF as pdftotext gives it back: presentation forms to letters, marks dropped.
QString pdfText(const QByteArray &pdf)
{
    // The directory and the PDF in it are removed when this object goes out of scope, so pdftotext
    // has to finish inside this function.
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/r.pdf");
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(pdf);
    // Closed before the process starts, so that the buffered bytes are on disk when pdftotext
    // opens the file.
    f.close();
    QProcess p;
    // The "-" sends the text to standard output. pdftotext must be on the PATH: if it can't start,
    // the wait ends, the text is empty and a test fails at its first contains() check rather than
    // here.
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    p.waitForFinished(30000);
    QString t = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    // Marks, embeddings and isolates steer the direction of text and have no glyph. Left in, one
    // of them between two words would break the plain contains() and indexOf() searches the tests
    // do. The pattern is static, so it is compiled once.
    static const QRegularExpression marks(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    return t.remove(marks);
}

// A file that is missing or can't be opened gives empty bytes, the same as an empty file. The
// callers then fail on the text they look for.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The dark ink of the first page in points, and the page's size.
struct Ink
{
    // In points from the page's top left corner, with y growing downwards.
    QRectF box;
    QSizeF page;
    int pages = 0;
};

// Draws page one at 144 dots per inch, two pixels to a point, and joins all dark pixels into one
// rectangle. Positions are therefore exact to about half a point, which is why the tests compare
// with a tolerance. A PDF that can't be loaded comes back with 0 pages, so comparing the page
// count catches it.
Ink inkOf(const QByteArray &pdf)
{
    PdfPages pages;
    Ink ink;
    if (!pages.load(pdf))
        return ink;
    ink.pages = pages.pageCount();
    ink.page = pages.pageSize(0);
    const double dpi = 144, s = dpi / 72;
    // RGB32 makes each pixel one 32-bit value, which the cast of the scan line to QRgb below
    // depends on.
    const QImage img = pages.render(0, dpi).convertToFormat(QImage::Format_RGB32);
    // Starts as a null rectangle, and uniting that with a pixel gives just the pixel, so the first
    // dark one needs no special case.
    QRect r;
    for (int y = 0; y < img.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (qGray(line[x]) < 128)
                r |= QRect(x, y, 1, 1);
    }
    // Built from left and width, since QRect::right() is one pixel short of the true edge. Dark
    // columns 8 to 491 give left 4 and width 484 / 2 = 242, so the right edge is 246 points.
    ink.box = QRectF(r.left() / s, r.top() / s, r.width() / s, r.height() / s);
    return ink;
}

// The label rows of a voucher's text, in the order they are printed.
QStringList labelsIn(const QString &text)
{
    // The order here doesn't matter, as the result is sorted by place in the text. A new row in
    // the voucher needs its label added here, or the tests that compare whole lists won't notice
    // it.
    static const QStringList all{
        QStringLiteral("پرداخت کننده:"), QStringLiteral("دریافت کننده:"), QStringLiteral("مبلغ:"),
        QStringLiteral("تاریخ پرداخت:"), QStringLiteral("شماره چک:"),     QStringLiteral("سررسید چک:"),
        QStringLiteral("واگذار به:"),    QStringLiteral("بدهی کلی:"),     QStringLiteral("طلب کلی:")};
    // The position comes first in the pair, so the plain sort below orders the labels by where
    // they stand. Only the first occurrence of a label counts, and one that is absent (-1) is
    // skipped.
    QList<QPair<qsizetype, QString>> found;
    for (const QString &l : all)
        if (const qsizetype at = text.indexOf(l); at >= 0)
            found.append({at, l});
    std::sort(found.begin(), found.end());
    QStringList out;
    for (const auto &[at, l] : found)
        out << l;
    return out;
}

} // namespace

// The host window and the hooks for saving and sharing live for the whole run, while init() makes
// a new account before each test function and each data row. cleanup() then closes whatever
// receipt screens a test left open, also after a failed check.
class tst_ChapResid : public QObject
{
    Q_OBJECT
    TempEnv env;
    std::unique_ptr<TestAccount> acc;
    std::unique_ptr<ScreenHost> host;
    QStringList asked; // the suggested names the save dialog was given
    QStringList answers; // its answers, in turn; none left is a cancel
    // Filled by the recorder set in initTestCase(), which takes the place of real sharing; one
    // entry for each share that got through.
    QList<ShareSheet::Shared> shared;
    // One folder for the whole run, not emptied between tests. Each test that names a file in it
    // uses its own name (missing, pending, shared, printed), so that one test's file can't satisfy
    // or spoil another's check.
    QTemporaryDir out;

    // Inserts a person and returns the new id. The further columns, such as the sums "sell" and
    // "buy", set the balance the voucher is expected to print.
    static qint64 person(const QString &name, const QList<KeyValue> &more = {})
    {
        QList<KeyValue> values{{"name", name}};
        values << more;
        return DB::insert("person", values, true);
    }
    // An id of -1 for payer or receiver stands for the shop itself. The default amount 250000 is
    // the one looked for as ۲۵۰٬۰۰۰, and the date as ۱۴۰۳/۰۵/۱۲.
    static qint64 payment(qint64 payer, qint64 receiver, const QString &amount = QStringLiteral("250000"))
    {
        return DB::insert("pay_recive",
                          {{"payer_id", payer},
                           {"receiver_id", receiver},
                           {"amount", amount},
                           {"date_time", "1403/05/12 - 14:22:05"}},
                          true);
    }
    // As with payments, -1 is the shop. A transferTo of 0 means the cheque was not passed on, and
    // its voucher then has no "واگذار به:" row.
    static qint64 cheque(qint64 payer, qint64 receiver, qint64 transferTo = 0)
    {
        return DB::insert("cheque",
                          {{"payer_id", payer},
                           {"receiver_id", receiver},
                           {"amount", "3200000"},
                           {"cheque_number", "778899"},
                           {"due_date", "1403/07/01"},
                           {"transfer_to_id", transferTo},
                           {"date_time", "1403/05/10 - 09:00:00"}},
                          true);
    }
    // Opens the screen by its registered name, as the program's other screens do, so install()
    // must have run first. An id of 0 means "not given". The tests check the returned pointer
    // before using it.
    ActivityChapResid *open(qint64 pay, qint64 personId, qint64 chequeId)
    {
        ScreenHooks::open(QStringLiteral("ActivityChapResid"), {{QStringLiteral("pay_recive_id"), pay},
                                                                {QStringLiteral("person_id"), personId},
                                                                {QStringLiteral("cheque_id"), chequeId}});
        ScreenHost::settle();
        return host->top<ActivityChapResid>();
    }
    // No document becomes empty bytes, so pdfText() and inkOf() can take the result without a
    // check of their own.
    static QByteArray pdfOf(ActivityChapResid *s) { return s->getPdf().value_or(QByteArray()); }
    static MyBtn *button(ActivityChapResid *s, const char *name)
    {
        return s->findChild<MyBtn *>(QString::fromLatin1(name));
    }
    // Looks through all combos of that name and takes the one shown on the screen. Null means that
    // none is shown, which choicesKept() uses to check that the orientation choice is gone.
    static QComboBox *combo(ActivityChapResid *s, const char *name)
    {
        const auto all = s->findChildren<QComboBox *>(QString::fromLatin1(name));
        for (QComboBox *c : all)
            if (!c->isHidden() && c->isVisibleTo(s))
                return c;
        return nullptr;
    }
    // Qt emits activated() only when the user picks an entry, not on setCurrentIndex(), so it is
    // emitted by hand to act like a real choice.
    static void pick(QComboBox *c, int index)
    {
        c->setCurrentIndex(index);
        emit c->activated(index);
        ScreenHost::settle();
    }
    // Dialogs go first, then receipt screens are closed from the top of the navigator until
    // another page is there. The loop ends only because closePage() takes the screen off the top.
    static void closeAll()
    {
        ScreenHost::closeDialogs();
        while (auto *s = qobject_cast<ActivityChapResid *>(Common::navigator()->top())) {
            Common::closePage(s);
            ScreenHost::settle();
        }
    }

private slots:
    void initTestCase()
    {
        host = std::make_unique<ScreenHost>(QSize(1000, 760));
        // Stands in for the save dialog. The suggested name is noted even when the answer is a
        // cancel, so an empty "asked" proves the dialog was never reached.
        ActivityInvoiceA4::setSavePicker([this](QWidget *, const QString &suggested, const QString &) {
            asked << suggested;
            return answers.isEmpty() ? QString() : answers.takeFirst();
        });
        ShareSheet::setRecorder([this](const ShareSheet::Shared &s) { shared << s; });
    }
    void cleanupTestCase()
    {
        // The hooks are static and their lambdas hold this object, so they are taken out before it
        // is destroyed. The host goes before the account.
        ActivityInvoiceA4::setSavePicker({});
        ActivityInvoiceA4::setPrintDialog({});
        ShareSheet::setRecorder({});
        host.reset();
        acc.reset();
    }
    void init()
    {
        // Dropped first on purpose: assigning the new account directly would build it while the
        // old one was still alive.
        acc.reset();
        acc = std::make_unique<TestAccount>(ScreenHost::freshUser("chap_resid"));
        ActivityChapResid::install();
        host->open(1000, 760);
        // Emptied for each data row too, so the sizes the tests compare count only what that row
        // did.
        asked.clear();
        answers.clear();
        shared.clear();
    }
    void cleanup() { closeAll(); }

    // --- Which voucher ---

    void choiceAndTitle_data()
    {
        QTest::addColumn<int>("which"); // 0 payment and cheque, 1 cheque only, 2 neither, 3 a removed payment
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("caption"); // empty: no document
        QTest::newRow("payment first") << 0 << QStringLiteral("چاپ رسید پرداخت") << QStringLiteral("رسید پرداخت");
        QTest::newRow("cheque") << 1 << QStringLiteral("چاپ رسید چک") << QStringLiteral("رسید چک");
        QTest::newRow("no record") << 2 << QString() << QString();
        QTest::newRow("removed payment") << 3 << QStringLiteral("چاپ رسید پرداخت") << QString();
    }
    void choiceAndTitle()
    {
        QFETCH(int, which);
        QFETCH(QString, title);
        QFETCH(QString, caption);
        const qint64 p = person(QStringLiteral("رضا"));
        // Both records exist in every row of the data; only the ids handed to the screen differ.
        // That way "no record" tests missing ids and not an empty database.
        const qint64 pay = payment(p, -1), chq = cheque(p, -1);
        if (which == 3)
            DB::softDelete("pay_recive", {{"pay_recive_id", pay}}, true);
        // Case 0 passes both ids and expects the payment's voucher. Case 1 passes 0 and the
        // cheque, case 2 passes 0 and 0. Case 3 passes a removed payment together with a good
        // cheque: the screen keeps the payment's title and reports a missing document rather than
        // falling back to the cheque.
        ActivityChapResid *s = open(which == 1 || which == 2 ? 0 : pay, p, which == 2 ? 0 : chq);
        QVERIFY(s);
        QCOMPARE(s->title(), title);
        QCOMPARE(s->findChild<MyAppBar *>()->desc(), title);
        if (!caption.isEmpty()) {
            const QString text = pdfText(pdfOf(s));
            QVERIFY2(text.contains(caption), qPrintable(text));
            // Only a cheque's voucher has this label, so in case 0 its absence shows that the
            // cheque passed along was ignored.
            QCOMPARE(text.contains(QStringLiteral("شماره چک:")), which == 1);
            return;
        }
        // A missing record: its words in the preview, and print, save and share do nothing.
        QCOMPARE(s->preview()->errorText(), QStringLiteral("سند یافت نشد."));
        QCOMPARE(s->preview()->pageCount(), 0);
        bool printAsked = false;
        ActivityInvoiceA4::setPrintDialog([&](QPrinter &, QWidget *) { return printAsked = true; });
        // An answer is ready, so a save that went ahead would leave missing.pdf behind. Without it
        // the scripted cancel would hide the mistake.
        answers << out.filePath(QStringLiteral("missing"));
        button(s, "print")->click();
        button(s, "savePdf")->click();
        button(s, "share")->click();
        ScreenHost::settle();
        QVERIFY(!printAsked);
        QVERIFY(asked.isEmpty());
        QVERIFY(!s->shareList());
        QVERIFY(!QFile::exists(out.filePath(QStringLiteral("missing.pdf"))));
        // The dialog's lambda refers to the local printAsked, so it must not outlive this
        // function.
        ActivityInvoiceA4::setPrintDialog({});
    }

    // --- A payment between two persons ---

    void personOfPaymentBetweenPersons()
    {
        // Payer and receiver get different sums on different sides, so the 900 found at the end
        // can only be the payer's balance.
        const qint64 payer = person(QStringLiteral("رضا"), {{"sell", "900"}});
        const qint64 receiver = person(QStringLiteral("علی"), {{"buy", "400"}});
        ActivityChapResid *s = open(payment(payer, receiver), 0, 0);
        QVERIFY(s);
        // The choice opens with the preview, which shows only "...".
        QVERIFY(s->personChoice() && !s->personChoice()->isDismissed());
        QCOMPARE(drive::dialogTitle(), QStringLiteral("چاپ رسید برای: "));
        // simplified() also takes off the form feed with which pdftotext ends a page, so the
        // comparison with "..." can be exact.
        QString text = pdfText(pdfOf(s)).simplified();
        QCOMPARE(text, QStringLiteral("..."));

        // Print, save and both shares open the choice again and produce nothing.
        bool printAsked = false;
        ActivityInvoiceA4::setPrintDialog([&](QPrinter &, QWidget *) { return printAsked = true; });
        answers << out.filePath(QStringLiteral("pending"));
        for (const char *b : {"print", "savePdf", "share"}) {
            // The choice from the step before is closed first; otherwise a button that did nothing
            // would pass because the old one was still open.
            ScreenHost::closeDialogs();
            QVERIFY(!s->personChoice());
            button(s, b)->click();
            ScreenHost::settle();
            QVERIFY2(s->personChoice() && !s->personChoice()->isDismissed(), b);
        }
        ScreenHost::closeDialogs();
        // Called directly, since the share button never gets as far as its list while no person is
        // chosen. Both ways of sharing have to ask for the person themselves.
        s->shareAsPdf();
        s->shareAsJpg();
        ScreenHost::settle();
        QVERIFY(s->personChoice() && !s->personChoice()->isDismissed());
        QVERIFY(!printAsked);
        QVERIFY(asked.isEmpty());
        QVERIFY(shared.isEmpty());
        QVERIFY(!QFile::exists(out.filePath(QStringLiteral("pending.pdf"))));
        ActivityInvoiceA4::setPrintDialog({});

        // The payer chosen: the voucher with the payer's balance in its last row.
        QVERIFY(drive::tapRow(QStringLiteral("رضا")));
        QVERIFY(!s->personChoice() || s->personChoice()->isDismissed());
        // The tap was on the choice left open by the two shares above. It sets the person in the
        // state, and the next getPdf() draws the real voucher from it.
        QCOMPARE(s->state().personId, payer);
        text = pdfText(pdfOf(s));
        QCOMPARE(labelsIn(text),
                 (QStringList{QStringLiteral("پرداخت کننده:"), QStringLiteral("دریافت کننده:"), QStringLiteral("مبلغ:"),
                              QStringLiteral("تاریخ پرداخت:"), QStringLiteral("بدهی کلی:")}));
        QVERIFY2(text.contains(QStringLiteral("۹۰۰")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("علی")));
        QVERIFY(text.contains(QStringLiteral("۲۵۰٬۰۰۰")));
        QVERIFY(text.contains(QStringLiteral("۱۴۰۳/۰۵/۱۲")));
        QVERIFY(text.contains(QStringLiteral("چاپ توسط اپلیکیشن")));
        QVERIFY(text.contains(QStringLiteral("Kestrova")));
    }

    // --- The payment's rows ---

    void paymentRows_data()
    {
        QTest::addColumn<bool>("shopPays");
        QTest::addColumn<bool>("personGiven"); // opened with the person, as from the person's screens
        QTest::addColumn<QList<KeyValue>>("sums"); // the person's cached sums
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("balance");
        // The payer has a sum of 800, but the screen isn't told the person, so the expected
        // balance is 0. The blank before each number matters: "۸۰۰ تومان" also ends in "۰ تومان",
        // but it doesn't contain " ۰ تومان".
        QTest::newRow("no person given") << false << false << QList<KeyValue>{{"sell", "800"}}
                                         << QStringLiteral("بدهی کلی:") << QStringLiteral(" ۰");
        QTest::newRow("credit") << true << true << QList<KeyValue>{{"buy", "1500"}} << QStringLiteral("طلب کلی:")
                                << QStringLiteral(" ۱٬۵۰۰");
        // Twenty digits are more than a double or a signed 64-bit integer can hold exactly, so
        // this row passes only if the sum reaches the page without going through either.
        QTest::newRow("twenty digits") << false << true << QList<KeyValue>{{"sell", "12345678901234567890"}}
                                       << QStringLiteral("بدهی کلی:") << QStringLiteral(" ۱۲٬۳۴۵٬۶۷۸٬۹۰۱٬۲۳۴٬۵۶۷٬۸۹۰");
    }
    void paymentRows()
    {
        QFETCH(bool, shopPays);
        QFETCH(bool, personGiven);
        QFETCH(QList<KeyValue>, sums);
        QFETCH(QString, label);
        QFETCH(QString, balance);
        // The payment's voucher takes the shop's name from this setting, while chequeRows() sets
        // it with Login::setStoreName().
        Settings::setString(QStringLiteral("seller_name"), QStringLiteral("فروشگاه نمونه"));
        const qint64 p = person(QStringLiteral("رضا"), sums);
        const qint64 pay = shopPays ? payment(-1, p) : payment(p, -1);
        // The shop's side needs no choice of person.
        ActivityChapResid *s = open(pay, personGiven ? p : 0, 0);
        QVERIFY(s);
        QVERIFY(!s->personChoice());
        const QString text = pdfText(pdfOf(s));
        QVERIFY2(text.contains(QStringLiteral("فروشگاه نمونه")), qPrintable(text));
        // Payer, receiver, amount and date are rows 0 to 3, so the balance is number 4. value()
        // gives an empty string if there are fewer rows, which fails the comparison instead of
        // reading past the end.
        QCOMPARE(labelsIn(text).value(4), label);
        // Only the Persian letters, digits, separators and blanks of the text read back: in some
        // builds the reader gives a stray character for the direction mark before a run.
        QString last = text.mid(text.indexOf(label));
        last.remove(QRegularExpression(QStringLiteral("[^\\x{0600}-\\x{06FF}\\s:]")));
        // The reader may or may not put a blank between the number and the currency, so both forms
        // count.
        QVERIFY2(last.contains(balance + QStringLiteral("تومان")) || last.contains(balance + QStringLiteral(" تومان")),
                 qPrintable(last));
    }

    // --- Cheques ---

    void chequeRows_data()
    {
        QTest::addColumn<bool>("passedOn");
        QTest::addColumn<QString>("storeName");
        QTest::newRow("kept") << false << QStringLiteral("فروشگاه من");
        QTest::newRow("passed on") << true << QStringLiteral("فروشگاه من");
        QTest::newRow("no store name") << false << QString();
    }
    void chequeRows()
    {
        QFETCH(bool, passedOn);
        QFETCH(QString, storeName);
        // With no store name the voucher prints "خودم" for the shop, which the check further down
        // expects.
        Login::setStoreName(storeName);
        const qint64 p = person(QStringLiteral("رضا"), {{"sell", "700"}});
        // The name is stored with the digits 12 and looked for as ۱۲, so the row also shows that
        // digits inside a name are turned into Persian ones.
        const qint64 other = person(QStringLiteral("حسن 12"));
        ActivityChapResid *s = open(0, 0, cheque(-1, p, passedOn ? other : 0));
        QVERIFY(s);
        const QString text = pdfText(pdfOf(s));
        QStringList expected{QStringLiteral("پرداخت کننده:"), QStringLiteral("دریافت کننده:"),
                             QStringLiteral("مبلغ:"),         QStringLiteral("تاریخ پرداخت:"),
                             QStringLiteral("شماره چک:"),     QStringLiteral("سررسید چک:")};
        if (passedOn)
            expected << QStringLiteral("واگذار به:");
        // Asked from Person rather than fixed at 700, so the test doesn't depend on how the cheque
        // itself counts in the balance. The sign only picks the label, with zero counting as a
        // debt, and the number is printed without it.
        const double debit = Person::getDebit(p).value;
        expected << (debit >= 0 ? QStringLiteral("بدهی کلی:") : QStringLiteral("طلب کلی:"));
        QCOMPARE(labelsIn(text), expected);
        QVERIFY2(text.contains(storeName.isEmpty() ? QStringLiteral("خودم") : storeName), qPrintable(text));
        QVERIFY(text.contains(ActivityChapResidState::money(std::fabs(debit), QString())));
        QVERIFY(text.contains(QStringLiteral("۷۷۸۸۹۹")));
        QVERIFY(text.contains(QStringLiteral("۱۴۰۳/۰۷/۰۱")));
        QCOMPARE(text.contains(QStringLiteral("حسن ۱۲")), passedOn);
        // The footer gives the time and the date joined by " - ". The text read back from the
        // page puts the two digit runs of the right-to-left line in either order (it follows the
        // glyphs' places, which differ by a hair between compilers), so both orders are taken.
        QVERIFY2(
            text.contains(QRegularExpression(QStringLiteral(
                "[۰-۹]{2}:[۰-۹]{2}:[۰-۹]{2} - [۰-۹]{4}/|[۰-۹]{4}/[۰-۹]{2}/[۰-۹]{2} - [۰-۹]{2}:[۰-۹]{2}:[۰-۹]{2}"))),
            qPrintable(text));
        Login::setStoreName(QString());
    }

    // --- Pages ---

    void boxOnTheSheet_data()
    {
        QTest::addColumn<int>("margin");
        QTest::newRow("no margin") << 0;
        QTest::newRow("margin 12") << 12;
    }
    void boxOnTheSheet()
    {
        QFETCH(int, margin);
        const qint64 p = person(QStringLiteral("رضا"));
        ActivityChapResid *s = open(payment(p, -1), p, 0);
        QVERIFY(s);
        if (margin > 0) {
            auto *picker = s->findChild<MyNumberPicker *>(QStringLiteral("margin"));
            QVERIFY(picker);
            // One click is one point. The screen gets to react after each click, so a picker that
            // was rebuilt on a change would show up in the pointer comparison below.
            for (int i = 0; i < margin; ++i) {
                picker->increase();
                ScreenHost::settle();
            }
            // The same picker all along: one held down goes on counting.
            QCOMPARE(s->findChild<MyNumberPicker *>(QStringLiteral("margin")), picker);
            QCOMPARE(MyPreferences::getPrefrences().getDouble(ActivityChapResidState::marginKey()), double(margin));
        }
        // In the row without a margin nothing is clicked, so this checks that a new user starts at
        // 0.
        QCOMPARE(s->state().margin, double(margin));
        const Ink ink = inkOf(pdfOf(s));
        QCOMPARE(ink.pages, 1);
        // A4 landscape when nothing is stored; the frame 4 points inside the box's white border.
        QVERIFY(qAbs(ink.page.width() - 841.89) < 1);
        // The distance from the sheet's edge to the dark frame: 4 with no margin, 4 + 12 = 16 with
        // the margin of 12. It is the same at the top and on the right, as the box stands in the
        // top right corner.
        const double frame = 4 + margin;
        QVERIFY2(qAbs(ink.box.top() - frame) < 1.2, qPrintable(QString::number(ink.box.top())));
        QVERIFY2(qAbs(ink.page.width() - ink.box.right() - frame) < 1.2, qPrintable(QString::number(ink.box.right())));
        // The box is 250 points wide with 4 of white on either side, so the frame is 242 wide
        // whatever the margin.
        QVERIFY2(qAbs(ink.box.width() - (250 - 8)) < 1.5, qPrintable(QString::number(ink.box.width())));
    }

    void marginCarriedToTheRoll()
    {
        const qint64 p = person(QStringLiteral("رضا"));
        ActivityChapResid *s = open(payment(p, -1), p, 0);
        QVERIFY(s);
        auto *picker = s->findChild<MyNumberPicker *>(QStringLiteral("margin"));
        for (int i = 0; i < 12; ++i)
            picker->increase();
        ScreenHost::settle();
        // The margin is set while the paper is still a sheet, because the roll doesn't offer the
        // control. The old value of 12 has to go on counting there all the same.
        pick(combo(s, "paper"), 3); // "پرینتر 8 سانتی"
        QCOMPARE(s->state().paper.paperType, QStringLiteral("8cm"));
        QVERIFY(!s->findChild<QWidget *>(QStringLiteral("marginControl"))
                || !s->findChild<QWidget *>(QStringLiteral("marginControl"))->isVisibleTo(s));
        const Ink ink = inkOf(pdfOf(s));
        QCOMPARE(ink.pages, 1);
        // 204.09 points are 72 mm.
        QVERIFY(qAbs(ink.page.width() - 204.09) < 1);
        // One page exactly as long as the box, the gap under it and the margins.
        QVERIFY2(qAbs(ink.box.top() - 16) < 1.2, qPrintable(QString::number(ink.box.top())));
        // From the frame down to the end of the paper: 4 of white border, 20 of gap and the margin
        // of 12, together 36 points. A fixed page length would not give this.
        const double under = ink.page.height() - ink.box.bottom();
        QVERIFY2(qAbs(under - (4 + 20 + 12)) < 1.5, qPrintable(QString::number(under)));
        QVERIFY2(qAbs(ink.page.width() - ink.box.right() - 16) < 1.2, qPrintable(QString::number(ink.box.right())));
    }

    void choicesKept_data()
    {
        QTest::addColumn<bool>("portraitStored");
        QTest::newRow("nothing stored") << false;
        QTest::newRow("portrait stored") << true;
    }
    void choicesKept()
    {
        QFETCH(bool, portraitStored);
        const qint64 p = person(QStringLiteral("رضا"));
        const qint64 pay = payment(p, -1);
        ActivityChapResid *s = open(pay, p, 0);
        QVERIFY(s);
        // Has to come before A6 is picked, since that paper takes the orientation choice off the
        // screen.
        if (portraitStored)
            pick(combo(s, "orientation"), 1); // "عمودی"
        pick(combo(s, "paper"), 2); // A6
        QVERIFY(!combo(s, "orientation"));
        const Ink ink = inkOf(pdfOf(s));
        const QSizeF a6(297.64, 419.53);
        // A6 is 297.64 by 419.53 points upright. With nothing stored the sheet lies on its side,
        // 419.53 by 297.64, even though the orientation can no longer be chosen.
        const QSizeF expected = portraitStored ? a6 : a6.transposed();
        QVERIFY2(qAbs(ink.page.width() - expected.width()) < 1 && qAbs(ink.page.height() - expected.height()) < 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(ink.page.width()).arg(ink.page.height())));
        // The box fills the width between the margins on A6, drawn smaller on a landscape sheet
        // too low for it, from the top right.
        QVERIFY2(qAbs(ink.page.width() - ink.box.right() - 4) < 1.2, qPrintable(QString::number(ink.box.right())));
        // Upright, the frame is 297.64 - 8 = 289.64 wide. On its side the box is scaled down to
        // fit the height, so no fixed width is expected there.
        if (portraitStored)
            QVERIFY2(qAbs(ink.box.width() - (expected.width() - 8)) < 1.5,
                     qPrintable(QString::number(ink.box.width())));
        QVERIFY(ink.box.bottom() < ink.page.height() - 30);
        // The first screen is closed so that the values checked next come from the stored
        // preferences and not from its state.
        closeAll();

        // The next screen, for any voucher, starts from the stored choices.
        PrefStore &prefs = MyPreferences::getPrefrences();
        // The keys begin with the login name, so each user has their own paper choices.
        const QString user = Login::getLoginUserName();
        QCOMPARE(prefs.getString(user + QStringLiteral("__selectedPaperSizeResid")), QStringLiteral("A6"));
        // The stored number is not the combo's index: portrait is entry 1 in the list but 2 in the
        // store, and landscape is 1. An orientation never chosen may have no entry at all, which
        // counts as landscape.
        QCOMPARE(prefs.getInt(user + QStringLiteral("__selectedPaperOriationResid")).value_or(1),
                 portraitStored ? 2 : 1);
        s = open(0, 0, cheque(-1, p));
        QVERIFY(s);
        QCOMPARE(s->state().paper.paperType, QStringLiteral("A6"));
        QCOMPARE(s->state().paper.paperOriation, portraitStored ? 2 : 1);
        QCOMPARE(combo(s, "paper")->currentIndex(), 2);
        // The cheque's eight rows are higher than a landscape A6 sheet: drawn smaller, on one page.
        QVERIFY2(s->preview()->pageCount() == 1, qPrintable(s->preview()->errorText()));
        const Ink cheque = inkOf(pdfOf(s));
        QCOMPARE(cheque.pages, 1);
        QVERIFY(cheque.box.bottom() < cheque.page.height() - 30);
        QVERIFY(pdfText(pdfOf(s)).contains(QStringLiteral("سررسید چک:")));
    }

    // --- Files ---

    void saveAsPdf_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("written"); // empty: nothing
        QTest::newRow("plain name") << QStringLiteral("r") << QStringLiteral("r.pdf");
        QTest::newRow("name with .pdf") << QStringLiteral("r.pdf") << QStringLiteral("r.pdf");
        // The folders sub and dir don't exist yet, so saving has to create them.
        QTest::newRow("new folder") << QStringLiteral("sub/dir/r") << QStringLiteral("sub/dir/r.pdf");
        QTest::newRow("cancel") << QString() << QString();
    }
    void saveAsPdf()
    {
        QFETCH(QString, answer);
        QFETCH(QString, written);
        // A folder for this row alone, so any file found in it was written by this save.
        QTemporaryDir dir;
        const qint64 p = person(QStringLiteral("رضا"));
        ActivityChapResid *s = open(payment(p, -1), p, 0);
        QVERIFY(s);
        // filePath() of an empty name would be the folder itself, not a cancel. Nothing is queued
        // in that case, and the picker then answers with an empty string.
        if (!answer.isEmpty())
            answers << dir.filePath(answer);
        QTest::keyClick(s, Qt::Key_S, Qt::ControlModifier);
        ScreenHost::settle();
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked.first().startsWith(QStringLiteral("Receipt_")));
        // The suggestion is eight digits, an underscore and six digits, without an extension;
        // ".pdf" is added when the file is written.
        QVERIFY(QRegularExpression(QStringLiteral("^Receipt_\\d{8}_\\d{6}$")).match(asked.first()).hasMatch());
        const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
        if (written.isEmpty()) {
            QVERIFY(files.isEmpty());
            QVERIFY(!QDir(dir.filePath(QStringLiteral("sub"))).exists());
            return;
        }
        // An answer that already ends in .pdf must not get a second one: "r.pdf" stays "r.pdf" and
        // "r.pdf.pdf" must not appear.
        QVERIFY(!QFile::exists(dir.filePath(written + QStringLiteral(".pdf"))));
        QVERIFY(pdfText(fileBytes(dir.filePath(written))).contains(QStringLiteral("رسید پرداخت")));
    }

    void shareAsPdf_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("saved") << false;
        QTest::newRow("cancelled") << true;
    }
    void shareAsPdf()
    {
        QFETCH(bool, cancel);
        const qint64 p = person(QStringLiteral("رضا"));
        ActivityChapResid *s = open(payment(p, -1), p, 0);
        QVERIFY(s);
        // Sharing as PDF saves the file through the same picker first, so a cancel there means
        // that nothing is shared.
        if (!cancel)
            answers << out.filePath(QStringLiteral("shared"));
        button(s, "share")->click();
        ScreenHost::settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("اشتراک‌گذاری بصورت: "));
        QVERIFY(drive::tapRow(QStringLiteral("فایل PDF")));
        // The list closes either way.
        QVERIFY(!s->shareList() || s->shareList()->isDismissed());
        QCOMPARE(shared.size(), cancel ? 0 : 1);
        if (!cancel)
            QCOMPARE(shared.first().file, out.filePath(QStringLiteral("shared.pdf")));
    }

    void shareAsImages()
    {
        const qint64 p = person(QStringLiteral("رضا"));
        ActivityChapResid *s = open(payment(p, -1), p, 0);
        QVERIFY(s);
        // No answer is queued for the picker here: the images go to the share folder without the
        // user naming a file.
        button(s, "share")->click();
        ScreenHost::settle();
        QVERIFY(drive::tapRow(QStringLiteral("فایل تصویری")));
        QCOMPARE(shared.size(), 1);
        QCOMPARE(shared.first().files.size(), 1);
        const QString one = shared.first().files.first();
        QVERIFY2(QRegularExpression(QStringLiteral("Receipt_\\d{13}\\.jpg$")).match(one).hasMatch(), qPrintable(one));
        QCOMPARE(QFileInfo(one).absolutePath(), QFileInfo(ActivityInvoiceA4::shareFolder()).absoluteFilePath());
        QImage page;
        QVERIFY(page.load(one, "JPEG"));
        // 300 dots per inch of an A4 landscape sheet.
        QVERIFY(qAbs(page.width() - 3508) <= 2);
        QVERIFY(!s->shareList() || s->shareList()->isDismissed());

        // Two pages: the second gets "_2"; a document that cannot be drawn shares nothing and
        // leaves the list open.
        pdf::Document two;
        two.pageSize = QSizeF(200, 100);
        // Two spacers of 80 need 160 points on a page 100 high, so the second one moves to a
        // second page.
        two.blocks << std::make_shared<pdf::Spacer>(10, 80) << std::make_shared<pdf::Spacer>(10, 80);
        const auto bytes = two.toPdf(QStringLiteral("two"));
        QVERIFY(bytes);
        shared.clear();
        // Opens the list again, so that there is one for sharePages() to close on success or,
        // further down, to leave open on failure. The bytes are handed over directly in place of
        // the screen's own voucher.
        s->share();
        s->sharePages(*bytes);
        QCOMPARE(shared.size(), 1);
        const QStringList files = shared.first().files;
        QCOMPARE(files.size(), 2);
        QVERIFY2(QRegularExpression(QStringLiteral("Receipt_\\d{13}\\.jpg$")).match(files[0]).hasMatch(),
                 qPrintable(files[0]));
        QVERIFY2(QRegularExpression(QStringLiteral("Receipt_\\d{13}_2\\.jpg$")).match(files[1]).hasMatch(),
                 qPrintable(files[1]));
        shared.clear();
        s->share();
        s->sharePages(QByteArrayLiteral("not a pdf"));
        QVERIFY(shared.isEmpty());
        QVERIFY(s->shareList() && !s->shareList()->isDismissed());
    }

    void printsTheVoucher()
    {
        const qint64 p = person(QStringLiteral("رضا"));
        ActivityChapResid *s = open(0, 0, cheque(p, -1));
        QVERIFY(s);
        pick(combo(s, "paper"), 1); // A5
        const QString file = out.filePath(QStringLiteral("printed.pdf"));
        // Stays an invalid size if the dialog is never asked for, and the comparison below then
        // fails.
        QSizeF offered;
        ActivityInvoiceA4::setPrintDialog([&](QPrinter &printer, QWidget *) {
            // Read before the printer is switched to PDF output, so it is the size the screen
            // itself set. Returning true acts as the user's OK.
            offered = printer.pageLayout().pageSize().size(QPageSize::Point);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            return true;
        });
        QTest::keyClick(s, Qt::Key_P, Qt::ControlModifier);
        ScreenHost::settle();
        ActivityInvoiceA4::setPrintDialog({});
        // The dialog starts at the paper's format: A5 landscape.
        QVERIFY2(qAbs(offered.width() - 595.28) < 1 && qAbs(offered.height() - 419.53) < 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(offered.width()).arg(offered.height())));
        const QString text = pdfText(fileBytes(file));
        QVERIFY2(text.contains(QStringLiteral("رسید چک")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("۷۷۸۸۹۹")));
    }

    // --- From the treasury ---

    void openedFromThePaymentSheet()
    {
        const qint64 p = person(QStringLiteral("رضا"));
        const qint64 pay = payment(p, -1);
        // The sheet is built directly, without the navigator, and is destroyed at the end of this
        // function. The receipt it opened lives on and is closed by cleanup().
        ActivityViewPayResive view(pay);
        QToolButton *more = view.findChild<QToolButton *>(QStringLiteral("moreButton"));
        QVERIFY(more);
        more->click();
        ScreenHost::settle();
        QVERIFY(ScreenHost::tapSheetRow(QStringLiteral("چاپ رسید")));
        ScreenHost::settle();
        auto *s = host->top<ActivityChapResid>();
        QVERIFY(s);
        QCOMPARE(s->state().payReciveId, pay);
        // Only the payment's id is passed on, so the receipt can't turn into a cheque's.
        QCOMPARE(s->state().chequeId, qint64(0));
        QCOMPARE(s->title(), QStringLiteral("چاپ رسید پرداخت"));
        QVERIFY(s->preview()->pageCount() == 1);
    }
};

// Creates the QApplication the widgets need and runs the private slots. The .moc file is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_ChapResid)
#include "tst_chap_resid.moc"
