// Sharing a product from its view: the choice of form, the field dialog and its remembered
// ticks, the text and its picture, and the picture card written to "share.jpg" — every share
// is recorded instead of the share sheet's menu.
#include "../../stock/StockFixture.h"
#include "screens/ScreenHost.h"

#include "core/G.h"
#include "core/MyColors.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include "TempEnv.h"

#include "core/Formater.h"
#include "core/MyPreferences.h"
#include "core/ScreenHooks.h"
#include "product/Product.h"
#include "product/screens/ProductScreens.h"
#include "product/share/ProductModel.h"
#include "product/share/ShareChoices.h"
#include "product/share/screens/PriceCard.h"
#include "product/share/screens/ProductShare.h"
#include "product/share/screens/ShareProductPage.h"
#include "ui/AppFonts.h"
#include "ui/MyBtn.h"
#include "ui/MyCheckBox.h"
#include "ui/ScreenFallback.h"
#include "ui/ShareSheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QImageReader>
#include <QPointer>
#include <QtTest>

using namespace stocktest;

namespace {

constexpr qint64 kFull = 600; // every column filled
constexpr qint64 kBare = 500; // only a name
constexpr qint64 kNameless = 700;

// The order matters: IMAGE stands last so that kAllKeys.mid(0, 6) gives every key except the
// picture's, which is how chooserFromTheMenu() checks the picture form.
const QStringList kAllKeys{ShareChoices::CODE,  ShareChoices::BARCODE, ShareChoices::INFO, ShareChoices::DESC,
                           ShareChoices::PRICE, ShareChoices::PRICE2,  ShareChoices::IMAGE};

// Fills the account's product table with the three products the tests share. The expected texts
// are spelled out from these values, so a changed column here means changed expectations in
// text_data() and card_data().
void shop()
{
    put(QStringLiteral("product"), {{QStringLiteral("product_id"), kFull},
                                    {QStringLiteral("name"), QStringLiteral("نوشابه")},
                                    {QStringLiteral("product_code"), QStringLiteral("P-600")},
                                    {QStringLiteral("bar_code"), QStringLiteral("6260000000017")},
                                    {QStringLiteral("info"), QStringLiteral("گازدار، بطری شیشه‌ای")},
                                    {QStringLiteral("invoice_info"), QStringLiteral("کارتن ۱۲ عددی")},
                                    {QStringLiteral("sell_price"), QStringLiteral("150000")},
                                    {QStringLiteral("sell_price2"), QStringLiteral("140000")},
                                    {QStringLiteral("is_advanced_product"), qint64(0)}});
    // Code, barcode, info and prices are left out rather than set to empty, so this product shows
    // what a share makes of columns that were never filled.
    put(QStringLiteral("product"), {{QStringLiteral("product_id"), kBare},
                                    {QStringLiteral("name"), QStringLiteral("قند")},
                                    {QStringLiteral("is_advanced_product"), qint64(0)}});
    // With no name, a share with nothing ticked has no text at all; emptyTextSharesNothing()
    // depends on that.
    put(QStringLiteral("product"), {{QStringLiteral("product_id"), kNameless},
                                    {QStringLiteral("name"), QString()},
                                    {QStringLiteral("is_advanced_product"), qint64(0)}});
}

// A real picture as the product's file.
void writePicture(qint64 productId, const QColor &colour = QColor(0x21, 0x96, 0xf3))
{
    // QImage::save() does not create directories, so the picture folder has to exist first.
    QDir().mkpath(G::imgDir());
    QImage img(300, 200, QImage::Format_RGB32);
    // A new QImage has undefined pixels until it is filled.
    img.fill(colour);
    QVERIFY(img.save(ProductShareText::picturePath(productId), "JPG"));
}

// Finds an open dialog by its object name, or gives null when there is none. The tests use it both
// to reach a dialog and to check that one has opened or closed.
MyPopupDialog *dialogNamed(const QString &name)
{
    for (MyPopupDialog *d : MyPopup::openDialogs())
        if (d->objectName() == name)
            return d;
    return nullptr;
}

// Each tick box carries its preference key as its object name, so one key finds both the box and
// the stored value. The result is null when the field dialog is closed and also when the open form
// has no such box.
MyCheckBox *box(const QString &key)
{
    MyPopupDialog *d = dialogNamed(QStringLiteral("shareFieldsDialog"));
    return d ? d->findChild<MyCheckBox *>(key) : nullptr;
}

// Toggles the box with a real mouse click; it does not set a given state. Two calls with the same
// key bring the box back to where it was.
void tick(const QString &key)
{
    MyCheckBox *b = box(key);
    // Stops the helper before the null box is used and names the missing key in the failure.
    QVERIFY2(b, qPrintable(key));
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    ScreenHost::settle();
}

// Presses the dialog's button without letting events run afterwards, so a caller can look at the
// state right after the press, as pictureFile() does with makingPicture(). The share itself
// arrives later: follow this with waitShares().
void pressShare()
{
    MyPopupDialog *d = dialogNamed(QStringLiteral("shareFieldsDialog"));
    QVERIFY(d);
    auto *b = d->findChild<MyBtn *>(QStringLiteral("shareButton"));
    QVERIFY(b);
    b->click();
}

// The default is a text that no tick writes, which keeps a key that was never stored apart from
// one stored as "false".
QString stored(const QString &key) { return MyPreferences::getString(key, QStringLiteral("<unset>")); }

// Gives an empty string while no snack bar is up, so it can be polled until a message appears.
QString snackText()
{
    QWidget *bar = Common::currentSnackBar();
    auto *t = bar ? bar->findChild<MyText *>(QStringLiteral("snackText")) : nullptr;
    return t ? t->sourceText() : QString();
}

} // namespace

// Each test, and each data row, runs between init() and cleanup() with a new account. The usual
// path is: store or click ticks, open() a form, pressShare(), waitShares(), then compare what the
// recorder put into shared. Ticks live in the preferences and outlast a dialog, so a test can
// write them directly, but has to do so before open(). Qt Test runs the slots in the order they
// are declared, which neverTickedStartsUnticked() relies on.
class tst_ProductShare : public QObject
{
    Q_OBJECT
    TempEnv env;
    // Declared after env, so it is constructed after it and destroyed before it.
    ScreenHost host;
    std::unique_ptr<TestAccount> acc;
    // Counts the runs of init(), data rows included, so that each gets its own account name:
    // product_share_1, product_share_2 and so on.
    int serial = 0;
    // The shares recorded since init(), in the order they came. The recorder fills it from the
    // event loop, so read it only after waiting.
    QList<ShareSheet::Shared> shared;

    // Goes through the same hook name as the program's own screens. Form 1 opens the field dialog
    // for a text, form 2 the one for a picture, and -1 asks first with the chooser.
    void open(int form, qint64 productId)
    {
        ScreenHooks::open(QStringLiteral("ActivityViewProduct_normal.shareProduct"),
                          {{QStringLiteral("form"), form}, {Product::ID, productId}});
        ScreenHost::settle();
    }
    // A share made from the field dialog: the text form's is handed over on the next turn of
    // the event loop, the picture's after its capture.
    bool waitShares(int count)
    {
        // The count is the total since init(), not the number of new shares: after a first share,
        // wait for 2. It returns as soon as enough have come, so a test that wants exactly one has
        // to compare the size as well.
        return QTest::qWaitFor([&] { return shared.size() >= count; }, 5000);
    }

private slots:
    void init()
    {
        acc = std::make_unique<TestAccount>(QStringLiteral("product_share_%1").arg(++serial),
                                            TestAccount::Create::Schema, 1);
        QVERIFY(host.open(900, 800));
        host.paintThemeBackground();
        // An empty page is enough here, because the share is opened through the hooks and not from
        // a real product view.
        host.navigator()->push(new QWidget);
        // cleanup() resets the hooks, so the screens have to be installed again for every test.
        ScreenFallback::install();
        ProductScreens::install();
        ProductShare::install();
        shared.clear();
        // While a recorder is set, shares land in this list. The lambda holds this object, so
        // cleanup() takes it out again.
        ShareSheet::setRecorder([this](const ShareSheet::Shared &s) { shared.append(s); });
        shop();
    }
    void cleanup()
    {
        // A picture may still be in the making when a test ends. It has to finish before the
        // dialogs, the window and the account are taken away from under it.
        QVERIFY(QTest::qWaitFor([] { return !ProductShare::makingPicture(); }, 3000));
        ScreenHost::closeDialogs();
        host.close();
        ScreenHooks::reset();
        ShareSheet::setRecorder({});
        // The ticks are kept per machine: the next test starts from unticked ones.
        for (const QString &k : kAllKeys)
            MyPreferences::setString(k, QStringLiteral("false"));
        // rendersInBothThemes() ends with theme 1 selected.
        G::selected_theme_id = 0;
        // The account goes last, after the dialogs and the window that were opened on it.
        acc.reset();
    }

    // Runs first: nothing has been ticked on this machine yet.
    void neverTickedStartsUnticked()
    {
        // This holds only for the first test: cleanup() writes "false" to all these keys, and from
        // then on none of them reads as unset.
        for (const QString &k : kAllKeys)
            QCOMPARE(stored(k), QStringLiteral("<unset>"));
        open(1, kFull);
        for (const QString &k : kAllKeys) {
            QVERIFY2(box(k), qPrintable(k));
            QVERIFY2(!box(k)->value(), qPrintable(k));
        }
        pressShare();
        QVERIFY(waitShares(1));
        // With nothing ticked the text is the product's name alone, with no line break after it.
        QCOMPARE(shared.first().text, QStringLiteral("نوشابه"));
        QCOMPARE(shared.first().file, QString());
        // The dialog stays for another share.
        QVERIFY(dialogNamed(QStringLiteral("shareFieldsDialog")));
    }

    void tickIsStoredAtOnce()
    {
        open(1, kFull);
        tick(ShareChoices::BARCODE);
        QCOMPARE(stored(ShareChoices::BARCODE), QStringLiteral("true"));
        tick(ShareChoices::BARCODE);
        QCOMPARE(stored(ShareChoices::BARCODE), QStringLiteral("false"));
        // INFO is left ticked and BARCODE unticked, so the reopened dialog has to show one of
        // each. A dialog that forgot its ticks would fail the first check, one that ticked
        // everything the second.
        tick(ShareChoices::INFO);
        ScreenHost::closeDialogs();
        open(1, kFull);
        QVERIFY(box(ShareChoices::INFO)->value());
        QVERIFY(!box(ShareChoices::BARCODE)->value());
    }

    void pricesExcludeEachOther()
    {
        open(1, kFull);
        tick(ShareChoices::PRICE);
        QCOMPARE(stored(ShareChoices::PRICE), QStringLiteral("true"));
        QCOMPARE(stored(ShareChoices::PRICE2), QStringLiteral("false"));
        // The click lands on PRICE2 while PRICE is still ticked, so the dialog itself has to
        // untick the other box and store both changes.
        tick(ShareChoices::PRICE2);
        QVERIFY(!box(ShareChoices::PRICE)->value());
        QVERIFY(box(ShareChoices::PRICE2)->value());
        QCOMPARE(stored(ShareChoices::PRICE), QStringLiteral("false"));
        QCOMPARE(stored(ShareChoices::PRICE2), QStringLiteral("true"));
        // Unticking one leaves the other unticked, and still writes both.
        MyPreferences::setString(ShareChoices::PRICE, QStringLiteral("<stale>"));
        // The marker is neither "true" nor "false", so the "false" read back for PRICE can only
        // have been written by this click on the other box.
        tick(ShareChoices::PRICE2);
        QCOMPARE(stored(ShareChoices::PRICE), QStringLiteral("false"));
        QCOMPARE(stored(ShareChoices::PRICE2), QStringLiteral("false"));
        pressShare();
        QVERIFY(waitShares(1));
        QCOMPARE(shared.first().text, QStringLiteral("نوشابه"));
    }

    // Each row gives the product, the keys stored as "true" and the exact text expected, line
    // breaks included.
    void text_data()
    {
        QTest::addColumn<qint64>("product");
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<QString>("text");
        // The keys are listed out of order on purpose. The lines must still come as name, code,
        // price, barcode, info, desc, and the stored 150000 must be grouped as 150,000.
        QTest::newRow("every field, in the fixed order")
            << kFull
            << QStringList{ShareChoices::DESC, ShareChoices::INFO, ShareChoices::BARCODE, ShareChoices::PRICE,
                           ShareChoices::CODE}
            << QStringLiteral(
                   "نوشابه\nکد کالا: P-600\nقیمت: 150,000 تومان\nبارکد: 6260000000017\nگازدار، بطری شیشه‌ای\nکارتن ۱۲ عددی");
        QTest::newRow("second price") << kFull << QStringList{ShareChoices::PRICE2}
                                      << QStringLiteral("نوشابه\nقیمت: 140,000 تومان");
        // Both stored as ticked (written by an older version): both lines, the first price first.
        QTest::newRow("both prices stored") << kFull << QStringList{ShareChoices::PRICE2, ShareChoices::PRICE}
                                            << QStringLiteral("نوشابه\nقیمت: 150,000 تومان\nقیمت: 140,000 تومان");
        // Five parts joined by four line breaks: the name, the two labels with nothing after them,
        // then two empty lines for info and desc. An empty column keeps its line and is not
        // skipped.
        QTest::newRow("empty columns: labels alone, empty lines")
            << kBare << QStringList{ShareChoices::CODE, ShareChoices::BARCODE, ShareChoices::INFO, ShareChoices::DESC}
            << QStringLiteral("قند\nکد کالا: \nبارکد: \n\n");
        // A price that was never filled is written as 0; its line is not dropped.
        QTest::newRow("price 0") << kBare << QStringList{ShareChoices::PRICE} << QStringLiteral("قند\nقیمت: 0 تومان");
    }
    void text()
    {
        QFETCH(qint64, product);
        QFETCH(QStringList, ticked);
        QFETCH(QString, text);
        // The ticks are written to the preferences instead of clicked, since clicking could never
        // leave both prices ticked. The dialog takes them up when it opens, so this comes before
        // open().
        for (const QString &k : ticked)
            MyPreferences::setString(k, QStringLiteral("true"));
        open(1, product);
        pressShare();
        QVERIFY(waitShares(1));
        // waitShares() is content with one or more; this makes sure there was only one.
        QCOMPARE(shared.size(), 1);
        QCOMPARE(shared.first().text, text);
        QCOMPARE(shared.first().file, QString());
    }

    void pictureGoesWithTheText_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("present");
        QTest::newRow("ticked, present") << true << true;
        QTest::newRow("ticked, missing") << true << false;
        QTest::newRow("present, not ticked") << false << true;
    }
    void pictureGoesWithTheText()
    {
        QFETCH(bool, ticked);
        QFETCH(bool, present);
        if (present)
            writePicture(kFull);
        // Written in both cases, so the row does not depend on what was stored before.
        MyPreferences::setString(ShareChoices::IMAGE, ticked ? QStringLiteral("true") : QStringLiteral("false"));
        MyPreferences::setString(ShareChoices::CODE, QStringLiteral("true"));
        open(1, kFull);
        pressShare();
        QVERIFY(waitShares(1));
        QCOMPARE(shared.first().text, QStringLiteral("نوشابه\nکد کالا: P-600"));
        // The file goes along only when it is both ticked and there. In the other two rows the
        // share still happens, with the same text and an empty file name.
        const QString expected =
            ticked && present ? QDir::toNativeSeparators(ProductShareText::picturePath(kFull)) : QString();
        QCOMPARE(shared.first().file, expected);
    }

    void emptyTextSharesNothing()
    {
        open(1, kNameless);
        pressShare();
        QVERIFY(QTest::qWaitFor([] { return !snackText().isEmpty(); }, 2000));
        QCOMPARE(snackText(), QStringLiteral("موردی انتخاب نشده است."));
        QVERIFY(shared.isEmpty());
        // Blank lines are nothing to share either; a picture still is.
        MyPreferences::setString(ShareChoices::INFO, QStringLiteral("true"));
        ScreenHost::closeDialogs();
        open(1, kNameless);
        pressShare();
        // There is no event to wait for when nothing should happen. The text form hands its share
        // over on the next turn of the event loop, so this pause gives a wrong share time to show
        // up.
        QTest::qWait(50);
        QVERIFY(shared.isEmpty());
        writePicture(kNameless);
        MyPreferences::setString(ShareChoices::IMAGE, QStringLiteral("true"));
        // The open dialog was built before IMAGE was stored, so it is closed and opened again to
        // pick up the tick.
        ScreenHost::closeDialogs();
        open(1, kNameless);
        pressShare();
        QVERIFY(waitShares(1));
        QCOMPARE(shared.first().file, QDir::toNativeSeparators(ProductShareText::picturePath(kNameless)));
        // The blank text is replaced by a single space when a picture is shared.
        QCOMPARE(shared.first().text, QStringLiteral(" "));
    }

    // The menu's entry asks for the form; the picture form has no picture tick.
    void chooserFromTheMenu()
    {
        // Declared ahead of the hook call because the callback below holds a reference to it.
        bool closed = false;
        ScreenHooks::open(QStringLiteral("ActivityViewProduct_normal.openBottomSheet"), {{Product::ID, kFull}});
        ScreenHost::settle();
        QWidget *layer = MyBottomSheet::shown();
        QVERIFY(layer);
        bool tapped = false;
        // The rows share one object name, so the share entry is found by its title.
        for (QWidget *r : layer->findChildren<QWidget *>(QStringLiteral("sheetRow"))) {
            auto *t = r->findChild<MyText *>(QStringLiteral("sheetRowTitle"));
            if (t && t->sourceText() == QStringLiteral("اشتراک‌گذاری")) {
                QTest::mouseClick(r, Qt::LeftButton, {}, r->rect().center());
                tapped = true;
                // The click closes the sheet, so the loop must not go on to the other rows.
                break;
            }
        }
        QVERIFY(tapped);
        ScreenHost::settle();
        QVERIFY(!MyBottomSheet::shown());
        QVERIFY(dialogNamed(QStringLiteral("shareFormChooser")));
        ScreenHost::closeDialogs();

        // The same request without the menu, this time with a callback that tells when the whole
        // share is over.
        ScreenHooks::open(QStringLiteral("ActivityViewProduct_normal.shareProduct"),
                          {{QStringLiteral("form"), -1}, {Product::ID, kFull}}, [&closed] { closed = true; });
        ScreenHost::settle();
        MyPopupDialog *chooser = dialogNamed(QStringLiteral("shareFormChooser"));
        QVERIFY(chooser);
        QStringList titles;
        // Only the two form titles are collected, so the comparison checks that both are there
        // once and that the text form comes before the picture form.
        for (auto *t : chooser->findChildren<QLabel *>())
            if (t->text() == QStringLiteral("متن") || t->text() == QStringLiteral("تصویر"))
                titles << t->text();
        QCOMPARE(titles, (QStringList{QStringLiteral("متن"), QStringLiteral("تصویر")}));
        QLabel *picture = nullptr;
        for (auto *t : chooser->findChildren<QLabel *>())
            if (t->text() == QStringLiteral("تصویر"))
                picture = t;
        // The title is only a label; the click goes to the row around it. The comparison of the
        // titles has already made sure that the picture's label exists.
        QWidget *row = picture->parentWidget();
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        ScreenHost::settle();
        QVERIFY(!dialogNamed(QStringLiteral("shareFormChooser")));
        QVERIFY(dialogNamed(QStringLiteral("shareFieldsDialog")));
        QVERIFY(!closed); // the field dialog is still open
        QVERIFY(!box(ShareChoices::IMAGE));
        for (const QString &k : kAllKeys.mid(0, 6))
            QVERIFY2(box(k), qPrintable(k));
        ScreenHost::closeDialogs();
        // The callback comes only after the field dialog is closed, not when the chooser gives way
        // to it.
        QVERIFY(QTest::qWaitFor([&] { return closed; }, 1000));
    }

    // --- the picture ---------------------------------------------------------------------------

    void pictureFile()
    {
        writePicture(kFull);
        MyPreferences::setString(ShareChoices::CODE, QStringLiteral("true"));
        open(2, kFull);
        pressShare();
        // Has to be checked before any events run: the picture is captured later, and the flag is
        // down again once that is done.
        QVERIFY(ProductShare::makingPicture());
        QVERIFY(waitShares(1));
        const QString path = QDir(G::imgDir()).filePath(QStringLiteral("share.jpg"));
        QCOMPARE(shared.first().file, QDir::toNativeSeparators(path));
        QVERIFY(!shared.first().file.contains(u'\\'));
        // A picture goes out without a text of its own: text and subject are both a single space,
        // even though CODE is ticked, because the code is drawn on the card.
        QCOMPARE(shared.first().text, QStringLiteral(" "));
        QCOMPARE(shared.first().subject, QStringLiteral(" "));

        // Builds the card anew from the ticks stored at this moment and gives its size before
        // scaling. Call it while the ticks are still those of the share it is compared with.
        const auto logicalSize = [] {
            std::unique_ptr<QWidget> frame(
                ProductShare::cardFrame(ProductModel::from(Product::getInstance(kFull), ShareChoices::read())));
            return frame->size();
        };
        const QSize first = logicalSize();
        QVERIFY(first.width() <= 400 && first.height() <= 1000);
        {
            // The block ends the reader, which keeps the file open, before the second share writes
            // to the same path.
            QImageReader reader(path);
            QCOMPARE(reader.format(), QByteArray("jpeg"));
            // The file has twice the card's size in each direction: a card 400 wide gives a
            // picture 800 pixels wide.
            QCOMPARE(reader.size(), first * 2);
            const QImage img = reader.read();
            QVERIFY(!img.isNull());
            // Drawn over the whole file, not only its upper left quarter: the card's own
            // background reaches into the lower right.
            const QColor lowerRight = img.pixelColor(img.width() * 3 / 4, img.height() - 30);
            QVERIFY2(lowerRight != QColor(Qt::black), qPrintable(lowerRight.name()));
        }

        // A second share, with more on the card, replaces the file.
        tick(ShareChoices::PRICE);
        tick(ShareChoices::INFO);
        // The dialog stayed open after the first share, so both ticks were made in it. A price and
        // an info text make the card taller, which lets the size of the file show that it was
        // really written again.
        const QSize second = logicalSize();
        QVERIFY(second.height() > first.height());
        pressShare();
        QVERIFY(waitShares(2));
        QCOMPARE(shared.at(1).file, shared.at(0).file);
        QCOMPARE(QImageReader(path).size(), second * 2);
        // No numbered or temporary copies may pile up beside the one file.
        QCOMPARE(QDir(G::imgDir()).entryList({QStringLiteral("share*")}, QDir::Files),
                 QStringList{QStringLiteral("share.jpg")});
        // Keeps a copy to look at when the environment names a folder. QFile::copy() does not
        // overwrite, so an earlier copy is removed first.
        if (const QString dir = qEnvironmentVariable("KESTROVA_SHOTS"); !dir.isEmpty()) {
            QFile::remove(dir + QStringLiteral("/share.jpg"));
            QFile::copy(path, dir + QStringLiteral("/share.jpg"));
        }
    }

    void secondTapWhileMakingIsIgnored()
    {
        open(2, kFull);
        pressShare();
        // Comes straight after the first press with no events in between, so the first picture is
        // still being made.
        pressShare();
        QVERIFY(waitShares(1));
        // Leaves time for a second share to arrive if the second press had been taken up after
        // all.
        QTest::qWait(400);
        QCOMPARE(shared.size(), 1);
        // Once the first picture is done the button works again, so the total goes to 2.
        pressShare();
        QVERIFY(waitShares(2));
    }

    void card_data()
    {
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<QString>("price"); // "" no price card
        QTest::addColumn<int>("codeItems");
        QTest::addColumn<bool>("divider");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("nothing ticked") << QStringList{} << QString() << 0 << false << QStringList{};
        // The card differs from the text form here: with both prices stored the text lists both,
        // while the card shows only the first.
        QTest::newRow("both prices: the first") << QStringList{ShareChoices::PRICE, ShareChoices::PRICE2}
                                                << QStringLiteral("150,000") << 0 << false << QStringList{};
        QTest::newRow("second price") << QStringList{ShareChoices::PRICE2} << QStringLiteral("140,000") << 0 << false
                                      << QStringList{};
        // The barcode comes before the code on the card, the other way round from the text. The
        // divider belongs between the two, so the row with the code alone has none.
        QTest::newRow("barcode and code")
            << QStringList{ShareChoices::BARCODE, ShareChoices::CODE} << QString() << 2 << true
            << QStringList{QStringLiteral("6260000000017"), QStringLiteral("P-600")};
        QTest::newRow("code alone") << QStringList{ShareChoices::CODE} << QString() << 1 << false
                                    << QStringList{QStringLiteral("P-600")};
        QTest::newRow("free texts") << QStringList{ShareChoices::INFO, ShareChoices::DESC} << QString() << 0 << false
                                    << QStringList{QStringLiteral("گازدار، بطری شیشه‌ای"),
                                                   QStringLiteral("کارتن ۱۲ عددی")};
    }
    void card()
    {
        QFETCH(QStringList, ticked);
        QFETCH(QString, price);
        QFETCH(int, codeItems);
        QFETCH(bool, divider);
        QFETCH(QStringList, texts);
        for (const QString &k : ticked)
            MyPreferences::setString(k, QStringLiteral("true"));
        // The page is built directly from the model, with no dialog and no capture, so its widgets
        // can be examined by name.
        ShareProductPage page(ProductModel::from(Product::getInstance(kFull), ShareChoices::read()));
        const auto cards = page.findChildren<PriceCard *>();
        QCOMPARE(cards.size(), price.isEmpty() ? 0 : 1);
        if (!price.isEmpty()) {
            QCOMPARE(cards.first()->price(), price);
            QCOMPARE(cards.first()->currency(), QStringLiteral("تومان"));
        }
        // The code card is there in every row, even with no code items in it.
        QVERIFY(page.findChild<QWidget *>(QStringLiteral("shareCodeCard")));
        QCOMPARE(page.findChildren<QWidget *>(QStringLiteral("shareCodeItem")).size(), codeItems);
        QCOMPARE(page.findChild<QWidget *>(QStringLiteral("shareDivider")) != nullptr, divider);
        // Gathers the ticked texts in the order the page holds them: code values by their own
        // object name, the free texts by the name of the widget around them. The name and the
        // price are left out and checked separately.
        QStringList shown;
        for (MyText *t : page.findChildren<MyText *>())
            if (t->objectName() == QLatin1String("shareCodeValue")
                || t->parentWidget()->objectName().startsWith(QLatin1String("shareInf"))
                || t->parentWidget()->objectName().startsWith(QLatin1String("shareDesc")))
                shown << t->sourceText();
        QCOMPARE(shown, texts);
        QCOMPARE(page.findChild<MyText *>(QStringLiteral("shareName"))->sourceText(), QStringLiteral("نوشابه"));
    }

    void priceShrinksToFit()
    {
        // Both cards get the same width of 360. The 7 characters of the first price fit at the
        // full size of 42; the 17 of the second do not, so its size has to drop.
        PriceCard wide(QStringLiteral("150,000"), QStringLiteral("تومان"));
        wide.resize(360, wide.sizeHint().height());
        QCOMPARE(wide.priceSize(), 42);
        PriceCard narrow(QStringLiteral("1,234,567,890,123"), QStringLiteral("تومان"));
        narrow.resize(360, narrow.sizeHint().height());
        QVERIFY(narrow.priceSize() < 42);
    }

    void placeholderForAMissingPicture_data()
    {
        QTest::addColumn<int>("file"); // 0 none, 1 a picture, 2 not a picture
        QTest::addColumn<bool>("shown");
        QTest::newRow("missing") << 0 << false;
        QTest::newRow("picture") << 1 << true;
        QTest::newRow("unreadable") << 2 << false;
    }
    void placeholderForAMissingPicture()
    {
        QFETCH(int, file);
        QFETCH(bool, shown);
        if (file == 1)
            writePicture(kFull);
        // The file exists under the right name but cannot be decoded, so the page has to go by
        // whether the picture loads, not by whether the file is there.
        if (file == 2) {
            QDir().mkpath(G::imgDir());
            QFile f(ProductShareText::picturePath(kFull));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a picture at all");
        }
        const ProductModel model = ProductModel::from(Product::getInstance(kFull), ShareChoices::read());
        // Pins the naming of picture files: product 600 has product_600.jpg, appended directly to
        // G::imgDir(), which therefore has to end in a separator.
        QCOMPARE(model.picturePath, G::imgDir() + QStringLiteral("product_600.jpg"));
        ShareProductPage page(model);
        QCOMPARE(page.showsPicture(), shown);
    }

    // Without a recorder a file shared with a text offers the text too.
    void sheetOffersTheTextWithTheFile()
    {
        // Takes out the recorder that init() set, so the calls below open the real sheet.
        ShareSheet::setRecorder({});
        writePicture(kFull);
        ShareSheet::shareFile(host.window(), ProductShareText::picturePath(kFull), QStringLiteral("نوشابه"));
        ScreenHost::settle();
        QWidget *layer = MyBottomSheet::shown();
        QVERIFY(layer);
        QStringList rows;
        for (QWidget *r : layer->findChildren<QWidget *>(QStringLiteral("sheetRow")))
            if (auto *t = r->findChild<MyText *>(QStringLiteral("sheetRowTitle")))
                rows << t->sourceText();
        QVERIFY2(rows.contains(QStringLiteral("کپی متن")), qPrintable(rows.join(u',')));
        // The first sheet has to be gone before the next share, or shown() could still give its
        // rows.
        MyBottomSheet::closeShown();
        ScreenHost::settle();
        // A single space is what a picture share passes when it has no text. The sheet has to
        // treat it as none and leave out the row that copies the text.
        ShareSheet::shareFile(host.window(), ProductShareText::picturePath(kFull), QStringLiteral(" "));
        ScreenHost::settle();
        rows.clear();
        for (QWidget *r : MyBottomSheet::shown()->findChildren<QWidget *>(QStringLiteral("sheetRow")))
            if (auto *t = r->findChild<MyText *>(QStringLiteral("sheetRowTitle")))
                rows << t->sourceText();
        QVERIFY(!rows.contains(QStringLiteral("کپی متن")));
    }

    void rendersInBothThemes()
    {
        // The program's own interface font, as the main window sets it.
        AppFonts::registerBundled();
        // Starts from the current application font and changes only the family, so size and weight
        // stay as they are.
        QFont font = QApplication::font();
        font.setFamily(AppFonts::interfaceFamily());
        QApplication::setFont(font);
        writePicture(kFull, QColor(0xff, 0x70, 0x43));
        for (const QString &k : {ShareChoices::CODE, ShareChoices::BARCODE, ShareChoices::INFO, ShareChoices::PRICE})
            MyPreferences::setString(k, QStringLiteral("true"));
        const QString dir = qEnvironmentVariable("KESTROVA_SHOTS");
        for (int theme : {0, 1}) {
            // Set before the dialogs and the card are built, so that each is made under the theme
            // it is pictured in.
            G::selected_theme_id = theme;
            const QString suffix = theme ? QStringLiteral("_dark") : QStringLiteral("_light");
            open(1, kFull);
            QVERIFY(dialogNamed(QStringLiteral("shareFieldsDialog")));
            host.shot(QStringLiteral("share_fields") + suffix);
            ScreenHost::closeDialogs();
            open(-1, kFull);
            QVERIFY(dialogNamed(QStringLiteral("shareFormChooser")));
            host.shot(QStringLiteral("share_chooser") + suffix);
            ScreenHost::closeDialogs();
            // The frame has no parent and belongs to this pointer. capture() only borrows it, and
            // it is deleted at the end of each round.
            std::unique_ptr<QWidget> frame(
                ProductShare::cardFrame(ProductModel::from(Product::getInstance(kFull), ShareChoices::read())));
            const QImage card = ProductShare::capture(frame.get());
            QCOMPARE(card.size(), frame->size() * 2);
            // The card is saved only when a folder was named; the size check above runs either
            // way.
            if (!dir.isEmpty())
                card.save(dir + QStringLiteral("/share_card") + suffix + QStringLiteral(".png"));
        }
    }
};

// Supplies main() with the application object that widgets need. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(tst_ProductShare)
#include "tst_product_share.moc"
