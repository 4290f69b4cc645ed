// The product label screen driven by its widgets: the profile it starts with, the online links
// asked of the stand-in server at start and only then, the items and the profile chosen again,
// the profile edited, saving, sharing and printing through scripted dialogs, thermal printing on
// the stand-in printer, and a long document that is drawn only where it is seen.
#include "NetTestEnv.h"
#include "StandInPrinter.h"
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "core/platform/EscPos.h"
#include "db/DB.h"
#include "labels/LableThermalPrinter.h"
#include "labels/PaperPresets.h"
#include "labels/screens/ActivityChapLable.h"
#include "labels/screens/LablePagesPreview.h"
#include "lists/RecordSelectKinds.h"
#include "lists/screens/ActivitySelect.h"
#include "printing/PdfPages.h"
#include "printing/screens/ActivityInvoiceA4.h"
#include "product/Product.h"
#include "product/screens/ActivitySelectProduct.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyBtn.h"
#include "ui/MyPopup.h"
#include "ui/ShareSheet.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Text of a PDF as the tests compare it, made by writing the bytes to a temporary file and running
// the external pdftotext program on it. If the program is missing or writes nothing, the result is
// an empty string, so a test that expects a name in it fails.
QString pdfText(const QByteArray &pdf)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/l.pdf");
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(pdf);
    // Closed before the program starts, so that all buffered bytes are on disk when it reads the
    // file.
    f.close();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    p.waitForFinished(30000);
    // Text taken out of a PDF can hold Arabic presentation forms, one code point for each joined
    // shape of a letter. NFKC folds them back to the plain letters that the string literals here
    // use; without it a search for a product name could miss.
    QString t = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    // Invisible direction marks, embeddings and isolates may stand between letters and would break
    // a plain substring search. The zero-width non-joiner is not in the set, so it stays in the
    // text.
    static const QRegularExpression marks(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    return t.remove(marks);
}

// The whole file, or an empty array when it cannot be opened. Callers need no separate existence
// check: an empty array fails both the "%PDF" test and the loading of pages.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Inserts a product row at a fixed price. With the link left out the product counts as one without
// an online link, which is the kind the screen asks the server about when its profile prints QR
// codes.
void product(qint64 id, const QString &name, const QString &barcode, const QString &link = {})
{
    DB::insert(QStringLiteral("product"),
               {{"product_id", id},
                {"name", name},
                {"bar_code", barcode},
                {"sell_price", QStringLiteral("125000")},
                {"_link", link}},
               false, false);
}

// A stored profile; its `setting_id`.
qint64 profile(const MyPaper &paper)
{
    // The profile is stored under a key, while the screen picks profiles by row id, so the row is
    // looked up again by that key. The result is 0 when no such row was written.
    const QString key = PaperPresets::newKey();
    PaperPresets::store(key, paper);
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT setting_id FROM setting WHERE setting_key = ?"));
    st.bind(1, key);
    return st.step() ? st.int64(0) : 0;
}

// A profile with the record defaults apart from its name and the QR flag. QR is off unless asked
// for, because a QR profile makes the screen request missing links when it opens, which most tests
// here have no use for.
MyPaper named(const QString &name, bool qr = false)
{
    MyPaper p;
    p.name = name;
    p.qr = qr;
    return p;
}

// Given to the Bluetooth transport in the thermal test, so that the search for printers does not
// depend on the Bluetooth hardware of the machine running it.
const QString absentAdapter = QStringLiteral("02:00:00:00:00:01");

} // namespace

// Each test opens the screen through open(), acts on its buttons or shortcuts, and then reads the
// screen's state, its PDF, or what the replaced dialogs recorded in the members below. init()
// gives each test a fresh user, two products and empty records; cleanup() closes whatever the test
// left open.
class tst_ChapLable : public QObject
{
    Q_OBJECT
    // The stand-in server for the whole run (the client trusts its authority from the start);
    // tests without it point the account at a closed port.
    NetTestEnv net;
    // Replaced before each test and dropped only after the host, so the screens are gone before
    // the account they work on.
    std::unique_ptr<TestAccount> acc;
    std::unique_ptr<ScreenHost> host;
    QStringList answers; // the save dialog's answers, in turn; none left is a cancel
    // File names the screen suggested to the save dialog, one for each time it was asked. The size
    // therefore also tells how often the dialog came up.
    QStringList asked;
    QList<ShareSheet::Shared> shared;
    // Lives for the whole run, not for one test. A test that checks whether a file exists must
    // first remove what an earlier data row may have left there.
    QTemporaryDir out;

    // Opens the screen through the same hook other screens use and waits until it reports itself
    // loaded. The wait's result is dropped on purpose: a screen that is too slow is still returned
    // and fails in the test's own checks. Null means that another page, or none, is on top.
    ActivityChapLable *open(const QStringList &keys)
    {
        ScreenHooks::open(QStringLiteral("ActivityChapLable"), {{QStringLiteral("keys"), keys}});
        ScreenHost::settle();
        auto *s = host->top<ActivityChapLable>();
        if (s)
            (void)QTest::qWaitFor([s] { return s->loaded(); }, 15000);
        ScreenHost::settle();
        // Asked for again instead of returning the earlier pointer, since the page on top may have
        // changed while events were processed.
        return host->top<ActivityChapLable>();
    }
    // Finds a button by its object name. Null is a useful answer too: the tests take a missing
    // "editProfile" as the sign that no stored profile is shown.
    static MyBtn *button(QWidget *s, const char *name) { return s->findChild<MyBtn *>(QString::fromLatin1(name)); }
    static QString caption(QWidget *s, const char *name)
    {
        // A missing button yields a text no caption has, so the comparison fails with a readable
        // message instead of crashing on null.
        MyBtn *b = button(s, name);
        return b ? b->text() : QStringLiteral("<none>");
    }
    // Clears what lies above the pages first (sheet, dialogs, wait indicator), then closes pages
    // from the top down until one is left. That last page is the root of the navigator and stays
    // for the next test.
    static void closeAll()
    {
        MyBottomSheet::closeShown();
        ScreenHost::closeDialogs();
        Common::dismissWait();
        while (QWidget *top = Common::navigator()->top()) {
            if (top == Common::navigator()->top() && Common::navigator()->count() <= 1)
                break;
            Common::closePage(top);
            ScreenHost::settle();
        }
    }

private slots:
    void initTestCase()
    {
        host = std::make_unique<ScreenHost>(QSize(1000, 760));
        // Stands in for the save dialog of all tests. It notes the suggested name and hands out
        // the next prepared answer; with none left it returns an empty path, which the screen
        // takes as a cancel.
        ActivityInvoiceA4::setSavePicker([this](QWidget *, const QString &suggested, const QString &) {
            asked << suggested;
            return answers.isEmpty() ? QString() : answers.takeFirst();
        });
        ShareSheet::setRecorder([this](const ShareSheet::Shared &s) { shared << s; });
    }
    void cleanupTestCase()
    {
        // The hooks are process-wide and the ones set in initTestCase() capture this object, so
        // they are cleared before it goes away.
        ActivityInvoiceA4::setSavePicker({});
        ActivityInvoiceA4::setPrintDialog({});
        ShareSheet::setRecorder({});
        host.reset();
        acc.reset();
    }
    void init()
    {
        // Dropped explicitly first: assigning the new account directly would construct it while
        // the old one still existed, and only then destroy the old one.
        acc.reset();
        acc = std::make_unique<TestAccount>(ScreenHost::freshUser("chap_lable"));
        // Nowhere to ask for links unless a test starts the stand-in.
        Login::setServer(QStringLiteral("127.0.0.1:%1").arg(NetTestEnv::closedPort()));
        ActivityChapLable::install();
        ActivitySelectProduct::install();
        RecordSelectKinds::install();
        // Puts the window back to its usual size and page, whatever the test before did to it.
        host->open(1000, 760);
        // An answer left unused by one test would otherwise be taken by the next one's save
        // dialog, and a "cancel" case would then write a file.
        answers.clear();
        asked.clear();
        shared.clear();
        ActivityChapLable::setShareFolder({});
        // Both products lack a link. Their ids, 101 and 102, appear in the keys "product101" and
        // "product102" that the tests open the screen with.
        product(101, QStringLiteral("چای سبز"), QStringLiteral("6260001234567"));
        product(102, QStringLiteral("قند"), QStringLiteral("987654"));
    }
    void cleanup() { closeAll(); }

    // --- The profile it starts with ---

    void startsWithProfile_data()
    {
        QTest::addColumn<int>("stored"); // 0 none, 1 this user's, 2 another user's, 3 removed, 4 missing, 5 unreadable
        QTest::addColumn<QString>("name"); // the profile shown; empty: the record defaults
        QTest::newRow("no choice") << 0 << QString();
        QTest::newRow("stored choice") << 1 << QStringLiteral("قفسه");
        QTest::newRow("another user's") << 2 << QString();
        QTest::newRow("removed row") << 3 << QString();
        QTest::newRow("missing row") << 4 << QString();
        QTest::newRow("unreadable row") << 5 << QString();
    }
    void startsWithProfile()
    {
        QFETCH(int, stored);
        QFETCH(QString, name);
        // Paper and width differ from the record defaults (A5 against A4, 70 against 100), so the
        // checks below can tell a profile that was read from one that fell back.
        MyPaper shelf = named(QStringLiteral("قفسه"));
        shelf.paperType = QStringLiteral("A5");
        shelf.lableWidth = 70;
        // Stored in every case, even for "no choice": a profile that merely exists must not be
        // picked up unless this user chose it.
        const qint64 id = profile(shelf);
        const QString mine = ActivityChapLable::selectedProfileKey();
        auto &prefs = MyPreferences::getPrefrences();
        prefs.remove(mine);
        if (stored == 1 || stored == 3)
            ActivityChapLable::setSelectedProfile(id);
        // The same preference under another user's prefix. The choice is kept per user, so this
        // one must have no effect.
        if (stored == 2)
            prefs.setDouble(QStringLiteral("someone_else__selectedProductLable"), double(id));
        // Chosen first and removed afterwards, leaving a choice that points at a row marked as
        // deleted.
        if (stored == 3)
            DB::softDelete(QStringLiteral("setting"), {{"setting_id", id}}, true);
        // The profile just stored has the newest id, so the one after it belongs to no row.
        if (stored == 4)
            ActivityChapLable::setSelectedProfile(id + 1);
        if (stored == 5) {
            // Well-formed JSON that holds no profile. The row is there and not deleted, so only
            // reading its value can reveal that it is of no use.
            DB::update(QStringLiteral("setting"), {{"setting_value", QStringLiteral("{\"no\": 1}")}},
                       {{"setting_id", id}}, true);
            ActivityChapLable::setSelectedProfile(id);
        }

        ActivityChapLable *s = open({QStringLiteral("product101")});
        QVERIFY(s);
        QCOMPARE(s->title(), QStringLiteral("چاپ لیبل کالا"));
        const MyPaper &p = s->state().paper;
        QCOMPARE(p.name, name);
        QCOMPARE(caption(s, "profile"), QStringLiteral("قالب چاپ: ") + (name.isEmpty() ? QString() : Test::bold(name)));
        // Only a stored profile can be edited. With the record defaults there is no row to open,
        // and the button is not there at all.
        QCOMPARE(button(s, "editProfile") != nullptr, !name.isEmpty());
        // Falling back to the defaults happens silently, whatever the reason the stored choice
        // could not be used.
        QVERIFY(!MyPopup::topmost());
        if (name.isEmpty()) {
            // The record defaults: A4 in portrait, 100 x 60 mm labels, every content flag on.
            QCOMPARE(p.id, qint64(0));
            QCOMPARE(p.paperType, QStringLiteral("A4"));
            QCOMPARE(p.paperOriation, 2);
            QCOMPARE(p.lableWidth, 100.0);
            QCOMPARE(p.lableHeight, 60.0);
            QVERIFY(p.showName && p.price && p.barcode && p.barcodeString && p.date && p.qr && p.border);
        } else {
            QCOMPARE(p.id, id);
            QCOMPARE(p.paperType, QStringLiteral("A5"));
            QCOMPARE(p.lableWidth, 70.0);
        }
        // The preview shows the document it made.
        QCOMPARE(s->preview()->pageCount(), 1);
        QCOMPARE(s->preview()->errorText(), QString());
    }

    // --- Links ---

    // A QR profile at start asks the server for every product without a link, once, in key
    // order, and prints the links; nothing later asks again.
    void linksFetchedAtStartOnly()
    {
        QVERIFY2(net.ok(), qPrintable(net.error()));
        StandInServer::AccountState a;
        a.userName = acc->user;
        a.password = QStringLiteral("pw");
        net.server().addAccount(a);
        Login::setLoginUserName(acc->user);
        Login::setServer(net.server().host(StandInServer::Role::Account));
        Login::setLoginPassword(QStringLiteral("pw"));
        // Has its link already and is placed between two products without one, to show that it is
        // skipped and the order of the others kept.
        product(103, QStringLiteral("نمک"), QStringLiteral("555"), QStringLiteral("https://example.com/p/103"));
        product(104, QStringLiteral("برنج"), QStringLiteral("556"));
        const QString action = QStringLiteral("get_online_product_link");

        // No profile is chosen here, so the screen starts with the record defaults, which have QR
        // on. Of the keys 102, 103 and 101, the middle one needs no request, leaving 102 and then
        // 101.
        ActivityChapLable *s =
            open({QStringLiteral("product102"), QStringLiteral("product103"), QStringLiteral("product101")});
        QVERIFY(s);
        const QList<StandInServer::Request> sent = net.server().requests(StandInServer::Role::Account, action);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[0].http.field(QStringLiteral("product_id")), QStringLiteral("102"));
        QCOMPARE(sent[1].http.field(QStringLiteral("product_id")), QStringLiteral("101"));
        // The link that came back is stored with the product, not just used for this document.
        QVERIFY(!Product::getOnlineLink(101).isEmpty());
        QVERIFY(!MyPopup::topmost());
        // The document made after the links came: every label carries its link.
        const QList<_LabelValues> labels = s->state().labelsInOrder();
        QCOMPARE(labels.size(), 3);
        for (const _LabelValues &v : labels)
            QVERIFY2(!v.link.isEmpty(), qPrintable(v.name));

        // A product added through the item button, and a later switch to a QR profile, ask nothing.
        button(s, "items")->click();
        ScreenHost::settle();
        auto *picker = host->top<ActivitySelectProduct>();
        QVERIFY(picker);
        // The picker opens with the screen's items already ticked, so one toggle adds a fourth
        // instead of starting a new list.
        picker->state().toggle(QStringLiteral("product104"));
        picker->apply();
        ScreenHost::settle();
        QCOMPARE(s->keys().size(), 4);
        s->chooseProfile(profile(named(QStringLiteral("با کد"), true)));
        ScreenHost::settle();
        QCOMPARE(s->state().paper.name, QStringLiteral("با کد"));
        QCOMPARE(net.server().requests(StandInServer::Role::Account, action).size(), 2);
        // Product 104 had no link and is now on a QR label, yet it still has none: neither the
        // added item nor the new profile led to a request.
        QVERIFY(Product::getOnlineLink(104).isEmpty());
    }

    // Without a server the labels go without QR codes, and nothing is said.
    void noServerNoQr()
    {
        // The record defaults want QR codes and init() pointed the account at a closed port, so
        // the request for a link fails. The document must still be made, without a message.
        ActivityChapLable *s = open({QStringLiteral("product101")});
        QVERIFY(s);
        QVERIFY(!MyPopup::topmost());
        QVERIFY(s->state().labelsInOrder().value(0).link.isEmpty());
        QCOMPARE(s->preview()->pageCount(), 1);
    }

    // --- Items ---

    void itemsCountedAndPicked()
    {
        MyPaper three = named(QStringLiteral("سه‌تایی"));
        // Each product is printed three times, so two products make six labels. The caption counts
        // products (2), while each name is found three times in the text.
        three.repeat = 3;
        ActivityChapLable::setSelectedProfile(profile(three));
        ActivityChapLable *s = open({QStringLiteral("product101"), QStringLiteral("product102")});
        QVERIFY(s);
        QCOMPARE(caption(s, "items"),
                 QStringLiteral("کالای انتخابی: ") + Test::bold(QStringLiteral("2")) + QStringLiteral(" مورد"));
        const QString text = pdfText(s->getPdf().value_or(QByteArray()));
        QCOMPARE(text.count(QStringLiteral("چای سبز")), 3);
        QCOMPARE(text.count(QStringLiteral("قند")), 3);

        // Left without confirming: the screen's items as they were.
        button(s, "items")->click();
        ScreenHost::settle();
        auto *picker = host->top<ActivitySelectProduct>();
        QVERIFY(picker);
        // Both items are ticked when the picker opens, so these toggles clear the selection.
        // Closing the page without apply() must throw that away.
        picker->state().toggle(QStringLiteral("product101"));
        picker->state().toggle(QStringLiteral("product102"));
        Common::closePage(picker);
        ScreenHost::settle();
        QCOMPARE(host->top(), static_cast<QWidget *>(s));
        QCOMPARE(s->keys(), (QStringList{QStringLiteral("product101"), QStringLiteral("product102")}));
        QCOMPARE(pdfText(s->getPdf().value_or(QByteArray())).count(QStringLiteral("قند")), 3);

        // Confirmed: the picker's choice replaces the list.
        button(s, "items")->click();
        ScreenHost::settle();
        // A new picker, as the earlier one was closed. It starts from the screen's unchanged list,
        // so toggling 101 unticks it and leaves only 102.
        picker = host->top<ActivitySelectProduct>();
        QVERIFY(picker);
        picker->state().toggle(QStringLiteral("product101"));
        picker->apply();
        ScreenHost::settle();
        QCOMPARE(s->keys(), QStringList{QStringLiteral("product102")});
        QCOMPARE(caption(s, "items"),
                 QStringLiteral("کالای انتخابی: ") + Test::bold(QStringLiteral("1")) + QStringLiteral(" مورد"));
        const QString after = pdfText(s->getPdf().value_or(QByteArray()));
        QCOMPARE(after.count(QStringLiteral("چای سبز")), 0);
        QCOMPARE(after.count(QStringLiteral("قند")), 3);
    }

    // --- The profile ---

    void profileChosenAndEdited()
    {
        MyPaper plain = named(QStringLiteral("ساده"));
        plain.lableWidth = 60;
        plain.lableHeight = 40;
        const qint64 plainId = profile(plain);
        MyPaper designed = named(QStringLiteral("طراحی"));
        // A custom layout is what makes a profile a template, and it decides which of the two
        // editing screens opens below.
        designed.customLayout = LabelTemplateLayout::initial();
        const qint64 designedId = profile(designed);
        ActivityChapLable *s = open({QStringLiteral("product101")});
        QVERIFY(s);

        // Chosen in the list of profiles: taken, and remembered for this user.
        button(s, "profile")->click();
        ScreenHost::settle();
        auto *list = host->top<ActivitySelect>();
        QVERIFY(list);
        // The row is found by its id, since the place of a profile in the list is not fixed. It
        // stays at -1 when the profile is not listed, and the test stops there.
        int row = -1;
        for (int i = 0; i < list->shownRows().size(); ++i)
            if (list->shownRows()[i].id == plainId)
                row = i;
        QVERIFY(row >= 0);
        list->tapRow(row);
        ScreenHost::settle();
        QCOMPARE(host->top(), static_cast<QWidget *>(s));
        QCOMPARE(s->state().paper.id, plainId);
        QCOMPARE(s->state().paper.lableWidth, 60.0);
        // The choice is also written to the user's preferences, so the next opening starts with
        // it.
        QCOMPARE(ActivityChapLable::selectedProfile(), plainId);
        QVERIFY(button(s, "editProfile"));

        // The editor for a plain profile, the designer for a template; the row read again on return.
        QStringList opened;
        // Replaces an editing screen with one that acts at once: it notes its name and the row id
        // it was given, saves the changed profile over that row and reports back through done(),
        // as if a user had edited and saved. The profile is captured by value because the hook
        // runs later, on a click.
        const auto recorder = [&opened](const QString &name, const MyPaper &changed) {
            ScreenHooks::set(name, [&opened, name, changed](const ScreenHooks::Args &args, std::function<void()> done) {
                const qint64 id = args.value(QStringLiteral("setting_id")).toLongLong();
                opened << name + u':' + QString::number(id);
                // The screen passes a row id but profiles are stored by key, so the key is read
                // first. Storing under it overwrites the same row and keeps its id.
                SqlStatement st =
                    DB::db().prepare(QStringLiteral("SELECT setting_key FROM setting WHERE setting_id = ?"));
                st.bind(1, id);
                if (st.step())
                    PaperPresets::store(st.text(0), changed);
                if (done)
                    done();
            });
        };
        MyPaper wider = plain;
        wider.lableWidth = 80;
        recorder(QStringLiteral("ActivityLableSetting"), wider);
        MyPaper moved = designed;
        moved.name = QStringLiteral("طراحی دوم");
        recorder(QStringLiteral("ActivityLabelDesigner"), moved);
        button(s, "editProfile")->click();
        ScreenHost::settle();
        QCOMPARE(opened, QStringList{QStringLiteral("ActivityLableSetting:") + QString::number(plainId)});
        // 80 instead of 60 can only come from reading the row again after the editor returned. The
        // id is unchanged, so it is still the same profile.
        QCOMPARE(s->state().paper.lableWidth, 80.0);
        QCOMPARE(s->state().paper.id, plainId);

        s->chooseProfile(designedId);
        ScreenHost::settle();
        button(s, "editProfile")->click();
        ScreenHost::settle();
        QCOMPARE(opened.last(), QStringLiteral("ActivityLabelDesigner:") + QString::number(designedId));
        QCOMPARE(s->state().paper.name, QStringLiteral("طراحی دوم"));
        QCOMPARE(caption(s, "profile"), QStringLiteral("قالب چاپ: ") + Test::bold(QStringLiteral("طراحی دوم")));

        // A row without a readable profile: the current profile and the stored choice stay.
        const qint64 broken = profile(plain);
        DB::update(QStringLiteral("setting"), {{"setting_value", QStringLiteral("[]")}}, {{"setting_id", broken}},
                   true);
        s->chooseProfile(broken);
        ScreenHost::settle();
        QCOMPARE(s->state().paper.id, designedId);
        QCOMPARE(ActivityChapLable::selectedProfile(), designedId);
        // Edited into an unreadable row: the profile shown stays.
        recorder(QStringLiteral("ActivityLabelDesigner"), MyPaper());
        ScreenHooks::set(QStringLiteral("ActivityLabelDesigner"),
                         [broken, designedId](const ScreenHooks::Args &, std::function<void()> done) {
                             // Here the row of the profile in use is damaged, with text that is
                             // not JSON at all, before done() makes the screen read it again.
                             DB::update(QStringLiteral("setting"), {{"setting_value", QStringLiteral("nothing")}},
                                        {{"setting_id", designedId}}, true);
                             Q_UNUSED(broken);
                             done();
                         });
        button(s, "editProfile")->click();
        ScreenHost::settle();
        QCOMPARE(s->state().paper.name, QStringLiteral("طراحی دوم"));
    }

    // --- Files ---

    void savesPdf_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("written");
        // "labels" and "labels.pdf" must both end up as labels.pdf: the extension is added only
        // where it is missing. The third row also needs two folders that do not exist yet.
        QTest::newRow("no extension") << QStringLiteral("labels") << QStringLiteral("labels.pdf");
        QTest::newRow("with extension") << QStringLiteral("labels.pdf") << QStringLiteral("labels.pdf");
        QTest::newRow("in a new folder") << QStringLiteral("new/deeper/labels")
                                         << QStringLiteral("new/deeper/labels.pdf");
    }
    void savesPdf()
    {
        QFETCH(QString, answer);
        QFETCH(QString, written);
        ActivityChapLable *s = open({QStringLiteral("product101")});
        QVERIFY(s);
        // The picker returns this path as the user's choice. It must be queued before the shortcut
        // is pressed, or the save counts as cancelled.
        answers << out.filePath(answer);
        QTest::keyClick(s, Qt::Key_S, Qt::ControlModifier);
        ScreenHost::settle();
        QCOMPARE(asked.size(), 1);
        QVERIFY2(QRegularExpression(QStringLiteral("^Lable_\\S+")).match(asked.first()).hasMatch(),
                 qPrintable(asked.first()));
        // Guards against a doubled extension, as in labels.pdf.pdf.
        QVERIFY(!QFile::exists(out.filePath(written) + QStringLiteral(".pdf")));
        const QByteArray bytes = fileBytes(out.filePath(written));
        QVERIFY(bytes.startsWith("%PDF"));
        QVERIFY(pdfText(bytes).contains(QStringLiteral("چای سبز")));
        // The first two rows write the same file name. If it stayed, the second could pass on the
        // file made by the first.
        QFile::remove(out.filePath(written));
    }

    void sharesPdf_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("saved") << false;
        QTest::newRow("cancelled") << true;
    }
    void sharesPdf()
    {
        QFETCH(bool, cancel);
        // The "saved" row runs first and leaves this file behind, which would make the "cancelled"
        // row see a file it did not write.
        QFile::remove(out.filePath(QStringLiteral("shared.pdf")));
        ActivityChapLable *s = open({QStringLiteral("product101")});
        QVERIFY(s);
        // Nothing is queued for the cancelled case, and an empty queue is what cancels the dialog.
        if (!cancel)
            answers << out.filePath(QStringLiteral("shared"));
        button(s, "share")->click();
        ScreenHost::settle();
        QCOMPARE(drive::dialogTitle(), QStringLiteral("اشتراک‌گذاری بصورت: "));
        QVERIFY(drive::tapRow(QStringLiteral("فایل PDF")));
        // The save dialog comes up in both cases; what differs is whether a file is written and
        // handed on. The list of formats closes either way.
        QCOMPARE(asked.size(), 1);
        QVERIFY(!s->shareList() || s->shareList()->isDismissed());
        QCOMPARE(shared.size(), cancel ? 0 : 1);
        QCOMPARE(QFile::exists(out.filePath(QStringLiteral("shared.pdf"))), !cancel);
        if (!cancel) {
            QCOMPARE(shared.first().file, out.filePath(QStringLiteral("shared.pdf")));
            QCOMPARE(shared.first().text, QStringLiteral(" "));
            QCOMPARE(shared.first().subject, QStringLiteral(" "));
        }
    }

    void sharesPictures()
    {
        // Three pages: A6 sheets of one 100 x 140 mm label each.
        MyPaper big = named(QStringLiteral("بزرگ"));
        // A6 is 105 x 148 mm, which leaves room for one label of this size on a sheet.
        big.paperType = QStringLiteral("A6");
        big.lableWidth = 100;
        big.lableHeight = 130;
        ActivityChapLable::setSelectedProfile(profile(big));
        ActivityChapLable *s =
            open({QStringLiteral("product101"), QStringLiteral("product102"), QStringLiteral("product101")});
        QVERIFY(s);
        QCOMPARE(s->preview()->pageCount(), 3);
        button(s, "share")->click();
        ScreenHost::settle();
        QVERIFY(drive::tapRow(QStringLiteral("فایل تصویری")));
        QCOMPARE(shared.size(), 1);
        const QStringList files = shared.first().files;
        QCOMPARE(files.size(), 3);
        const QString folder = QFileInfo(ActivityInvoiceA4::shareFolder()).absoluteFilePath();
        for (int i = 0; i < 3; ++i) {
            // The first picture has no page number; the later ones end in _2 and _3, counted from
            // 1 while i counts from 0.
            const QString pattern =
                i == 0 ? QStringLiteral("Lable_\\d{13}\\.jpg$") : QStringLiteral("Lable_\\d{13}_%1\\.jpg$").arg(i + 1);
            QVERIFY2(QRegularExpression(pattern).match(files[i]).hasMatch(), qPrintable(files[i]));
            QCOMPARE(QFileInfo(files[i]).absolutePath(), folder);
            QImage page;
            QVERIFY(page.load(files[i], "JPEG"));
            // A6 at 300 dots per inch.
            QVERIFY2(qAbs(page.width() - 1240) <= 2, qPrintable(QString::number(page.width())));
        }
        QVERIFY(!s->shareList() || s->shareList()->isDismissed());

        // A folder that cannot be made: nothing shared, the list left open.
        shared.clear();
        // An ordinary file under the name of the parent folder. No folder can be created beneath a
        // file whatever the user's rights, so the failure does not depend on permissions.
        QFile blocker(out.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ActivityChapLable::setShareFolder(out.filePath(QStringLiteral("blocker/pictures")));
        button(s, "share")->click();
        ScreenHost::settle();
        QVERIFY(drive::tapRow(QStringLiteral("فایل تصویری")));
        QVERIFY(shared.isEmpty());
        QVERIFY(s->shareList() && !s->shareList()->isDismissed());
        // Process-wide, so it is set back to the default folder.
        ActivityChapLable::setShareFolder({});
    }

    // Every document page on a printer page of its own size.
    void printsEachPageAtItsSize()
    {
        MyPaper roll = named(QStringLiteral("رول"));
        // Type "-1" is custom paper, whose size comes from paperWidth and paperHeight. A 40 mm
        // page without margins holds two 20 mm labels, so five copies fill three pages with 2, 2
        // and 1.
        roll.paperType = QStringLiteral("-1");
        roll.paperWidth = 50;
        roll.paperHeight = 40;
        roll.lableWidth = 50;
        roll.lableHeight = 20;
        roll.paperLeft = roll.paperRight = roll.paperTop = roll.paperBottom = 0;
        roll.repeat = 5;
        ActivityChapLable::setSelectedProfile(profile(roll));
        ActivityChapLable *s = open({QStringLiteral("product101")});
        QVERIFY(s);
        const QString file = out.filePath(QStringLiteral("printed.pdf"));
        // Local to this test and hides the member list of the same name; it tells whether the
        // print dialog was reached.
        bool asked = false;
        // Stands in for the print dialog. It turns the printer into a PDF writer so the printed
        // pages can be read back, and returning true means the user accepted.
        ActivityInvoiceA4::setPrintDialog([&](QPrinter &printer, QWidget *) {
            asked = true;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            return true;
        });
        QTest::keyClick(s, Qt::Key_P, Qt::ControlModifier);
        ScreenHost::settle();
        ActivityInvoiceA4::setPrintDialog({});
        QVERIFY(asked);
        PdfPages doc, printed;
        QVERIFY(doc.load(s->getPdf().value_or(QByteArray())));
        QVERIFY(printed.load(fileBytes(file)));
        QCOMPARE(doc.pageCount(), 3);
        QCOMPARE(printed.pageCount(), doc.pageCount());
        for (int i = 0; i < doc.pageCount(); ++i) {
            const QSizeF a = doc.pageSize(i), b = printed.pageSize(i);
            // Less than one unit of difference allows for rounding when the printer takes over the
            // page size.
            QVERIFY2(
                qAbs(a.width() - b.width()) < 1 && qAbs(a.height() - b.height()) < 1,
                qPrintable(
                    QStringLiteral("%1x%2 / %3x%4").arg(a.width()).arg(a.height()).arg(b.width()).arg(b.height())));
        }
        // The printed page carries the label's ink.
        const QImage first = printed.render(0, 72);
        // The size checks alone would pass on blank pages, so the first page is searched for one
        // dark pixel: a grey below 100, where white is 255. Both loops stop at the first one
        // found.
        bool ink = false;
        for (int y = 0; y < first.height() && !ink; ++y)
            for (int x = 0; x < first.width(); ++x)
                if (qGray(first.pixel(x, y)) < 100) {
                    ink = true;
                    break;
                }
        QVERIFY(ink);

        // A cancelled dialog prints nothing.
        QFile::remove(file);
        // The old output was removed just before, so a file found afterwards could only come from
        // this cancelled print. This time the button is used in place of the shortcut.
        ActivityInvoiceA4::setPrintDialog([](QPrinter &, QWidget *) { return false; });
        button(s, "print")->click();
        ScreenHost::settle();
        ActivityInvoiceA4::setPrintDialog({});
        QVERIFY(!QFile::exists(file));
    }

    // --- Thermal ---

    void thermalWidth_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("paperWidth");
        QTest::addColumn<double>("width");
        // The named rolls have a fixed width, 72 and 57 mm, and their paperWidth of 0 plays no
        // part. Custom paper uses its own width, and with 0 falls back to the label's, 64 in this
        // test.
        QTest::newRow("8cm roll") << QStringLiteral("8cm") << 0.0 << 72.0;
        QTest::newRow("5cm roll") << QStringLiteral("5cm") << 0.0 << 57.0;
        QTest::newRow("custom of width 0") << QStringLiteral("-1") << 0.0 << 64.0;
        QTest::newRow("custom of width 58") << QStringLiteral("-1") << 58.0 << 58.0;
    }
    void thermalWidth()
    {
        QFETCH(QString, type);
        QFETCH(double, paperWidth);
        QFETCH(double, width);
        MyPaper p = named(QStringLiteral("حرارتی"));
        p.paperType = type;
        p.paperWidth = paperWidth;
        // Different from every other width in the table, so a result of 64 can only have come from
        // the label.
        p.lableWidth = 64;
        ActivityChapLable::setSelectedProfile(profile(p));
        ActivityChapLable *s = open({QStringLiteral("product101")});
        QVERIFY(s);
        QCOMPARE(s->thermalWidthMm(), width);
    }

    // On the stand-in printer: the first print asks for the printer, the next goes straight to
    // it, and "انتخاب/تغییر پرینتر" asks again though one is connected.
    void thermalPrintOnTheStandIn()
    {
        StandInPrinter printer;
        QVERIFY(printer.listen());
        const QString name = QStringLiteral("127.0.0.1:") + QString::number(printer.port());
        // Shortens the search for printers, so that the sheet with the results comes up soon.
        LableThermalPrinter::scanMs = 300;
        QTemporaryDir usb;
        EscPos::Manager::setStandardSetup([name, path = usb.path()](EscPos::Manager &m) {
            m.transport<EscPos::NetworkTransport>()->setProbeHosts({name});
            m.transport<EscPos::UsbTransport>()->setDeviceFolder(path);
            m.transport<EscPos::BluetoothTransport>()->setAdapter(absentAdapter);
        });
        // Done after the setup is registered, so that the screen works with a manager built from
        // it and not one left from before.
        LableThermalPrinter::_dropMgr();
        MyPaper p = named(QStringLiteral("رول ۸"));
        p.paperType = QStringLiteral("8cm");
        p.lableWidth = 70;
        p.lableHeight = 40;
        ActivityChapLable::setSelectedProfile(profile(p));
        ActivityChapLable *s = open({QStringLiteral("product101"), QStringLiteral("product102")});
        QVERIFY(s);
        // Opens the thermal menu and returns its title and row texts joined by "|". The menu stays
        // open, so the tapRow() that follows each call acts on it; the last call is made for that
        // alone.
        const auto menuRows = [s]() -> QString {
            button(s, "thermal")->click();
            ScreenHost::settle();
            const QString title = drive::dialogTitle();
            QStringList rows;
            if (MyPopupDialog *d = MyPopup::topmost())
                for (QWidget *row : d->findChildren<QWidget *>(QStringLiteral("sheetRow")))
                    for (QLabel *l : row->findChildren<QLabel *>())
                        if (!drive::labelText(l).isEmpty())
                            rows << drive::labelText(l);
            return title + u'|' + rows.join(u'|');
        };
        // Waits for the printer to have received this many tickets since the test began, then for
        // the success message. Both are needed: the ticket shows that the data arrived, the
        // message that the user is told.
        const auto printed = [&](int tickets) {
            return QTest::qWaitFor([&] { return printer.tickets().size() == tickets; }, 10000)
                   && QTest::qWaitFor([] { return drive::dialogText() == QStringLiteral("چاپ با موفقیت ارسال شد."); },
                                      10000);
        };

        QCOMPARE(menuRows(), QStringLiteral("چاپ حرارتی / بلوتوث|انتخاب پرینتر و چاپ|انتخاب/تغییر پرینتر"));
        QVERIFY(drive::tapRow(QStringLiteral("انتخاب پرینتر و چاپ")));
        QVERIFY(!s->thermalList() || s->thermalList()->isDismissed());
        // The sheet appears only after the search for printers has run, hence the wait instead of
        // an immediate check.
        QVERIFY(QTest::qWaitFor([] { return MyBottomSheet::shown() != nullptr; }, 10000));
        QVERIFY(ScreenHost::tapSheetRow(name));
        QVERIFY(printed(1));
        const DecodedTicket first = printer.tickets().last();
        QVERIFY(first.complete);
        // One picture for each label, two products printed once each, and a single cut for the
        // whole ticket, not one after every label.
        QCOMPARE(first.images.size(), 2);
        QCOMPARE(first.cuts, 1);
        QVERIFY(first.unknown.isEmpty());
        ScreenHost::closeDialogs();
        QVERIFY(LableThermalPrinter::isConnected());

        // Connected: straight to the printer, no sheet.
        QCOMPARE(menuRows(), QStringLiteral("چاپ حرارتی / بلوتوث|چاپ روی پرینتر متصل|انتخاب/تغییر پرینتر"));
        QVERIFY(drive::tapRow(QStringLiteral("چاپ روی پرینتر متصل")));
        QVERIFY(printed(2));
        // Checked after the ticket arrived, so it covers the whole print: the open connection was
        // used without asking for a printer.
        QVERIFY(!MyBottomSheet::shown());
        ScreenHost::closeDialogs();

        // Choosing again asks for the printer first.
        menuRows();
        QVERIFY(drive::tapRow(QStringLiteral("انتخاب/تغییر پرینتر")));
        QVERIFY(QTest::qWaitFor([] { return MyBottomSheet::shown() != nullptr; }, 10000));
        QVERIFY(ScreenHost::tapSheetRow(name));
        QVERIFY(printed(3));
        ScreenHost::closeDialogs();

        LableThermalPrinter::_dropMgr();
        EscPos::Manager::setStandardSetup({});
    }

    // --- A long document ---

    // 2,000 labels on 250 A4 pages: the first page is drawn at once, the rest only when seen,
    // and only a few pictures are kept.
    void longDocumentDrawnWhereSeen()
    {
        QStringList keys;
        for (int i = 0; i < 200; ++i) {
            // Ids from 1000 to 1199 keep clear of the two products made in init().
            product(1000 + i, QStringLiteral("کالای %1").arg(i), QString::number(6260000000000LL + i));
            keys << QStringLiteral("product%1").arg(1000 + i);
        }
        MyPaper ten = named(QStringLiteral("ده‌تایی"));
        // 200 products ten times each make 2,000 labels. At the default 100 x 60 mm, an A4 sheet
        // takes 2 across and 4 down, so 8 a page and 250 pages.
        ten.repeat = 10;
        ActivityChapLable::setSelectedProfile(profile(ten));
        ActivityChapLable *s = open(keys);
        QVERIFY(s);
        LablePagesPreview *preview = s->preview();
        QCOMPARE(preview->pageCount(), 250);
        // repaint() draws at once, while update() would only queue it, so the kept pages can be
        // checked on the next line.
        preview->viewport()->repaint();
        QVERIFY(preview->keptPages().contains(0));
        QVERIFY(!preview->keptPages().contains(249));
        QVERIFY(preview->keptPages().size() <= LablePagesPreview::keep);
        // How many documents have been built so far; compared after the resize to show that none
        // was added.
        const int documents = s->documents();

        // Scrolled to the end: the last page drawn, the first let go, the pictures still few.
        preview->verticalScrollBar()->setValue(preview->verticalScrollBar()->maximum());
        preview->viewport()->repaint();
        QVERIFY(preview->keptPages().contains(249));
        QVERIFY(preview->keptPages().size() <= LablePagesPreview::keep);
        const QRect page = preview->pageRect(0);
        // The limit grows with the size of a page on screen and the number of pages kept, not with
        // the 250 pages of the document.
        QVERIFY(preview->keptBytes() <= qint64(LablePagesPreview::keep) * page.width() * page.height() * 4 * 4);
        // Counts every page picture drawn so far. Jumping from the first page to the last must not
        // draw the ones in between.
        QVERIFY(preview->draws() < 20);

        // A resize draws the pages in view again; the document stays as it was built.
        host->window()->resize(800, 700);
        ScreenHost::settle();
        preview->viewport()->repaint();
        QVERIFY(!preview->keptPages().isEmpty());
        // The narrower window makes the pages narrower too, so the pictures kept from before no
        // longer fit and must be drawn again.
        QCOMPARE(preview->pageRect(0).width() < page.width(), true);
        // An explicit build with no change in items or profile must reuse the document, so the
        // count stays the same.
        s->build();
        QCOMPARE(s->documents(), documents);
        host->window()->resize(1000, 760);
        ScreenHost::settle();
    }
};

// The test works with real widgets, so it needs the main function that creates a full application
// and not the one without a GUI.
QTEST_MAIN(tst_ChapLable)
#include "tst_chap_lable.moc"
