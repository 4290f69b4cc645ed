#include "TestAccount.h"
#include "core/Login.h"
#include "NetTestEnv.h"

#include "core/G.h"
#include "core/ImageDecode.h"
#include "core/MyColors.h"
#include "db/ImageFetch.h"
#include "db/Img.h"
#include "db/LogoUtils.h"
#include "ui/ActivityViewImageFullScreen.h"
#include "ui/CommonUi.h"
#include "ui/MyBtn.h"
#include "ui/MyCrop.h"
#include "ui/MyImageView.h"
#include "ui/MyPopup.h"
#include "ui/PageNavigator.h"
#include "ui/TablesUi.h"
#include "ui/Waiting.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QHBoxLayout>
#include <QSet>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtTest>

using namespace testdb;
using Role = StandInServer::Role;
using Reply = StandInServer::Reply;

namespace {

// JPG loses detail, which is why a picture that went through it is compared with near() and not
// for equality.
QByteArray encoded(const QImage &img, const char *format)
{
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, format);
    return out;
}

QImage solid(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// Creates the folder first, because QFile does not make missing directories. The file closes when
// f goes out of scope, so the bytes are written before the caller builds a view on the path. A
// failing QVERIFY returns from this helper only, not from the calling test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Compares channel by channel and ignores alpha. The bound is exclusive: with the default of 40, a
// red of 216 against 255 passes (difference 39) and 215 does not.
bool near(QRgb a, QColor b, int tol = 40)
{
    return std::abs(qRed(a) - b.red()) < tol && std::abs(qGreen(a) - b.green()) < tol
           && std::abs(qBlue(a) - b.blue()) < tol;
}

} // namespace

class TestImageView : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetTestEnv> net;
    std::unique_ptr<TestAccount> account;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<StackedPageNavigator> nav;
    // Borrowed: the window owns it through its layout, so it is valid only from init() to the
    // window.reset() in cleanup().
    QStackedWidget *stack = nullptr;
    // Each row of fetchedPictureShowsInPlace takes the next id (500, then 501), so a file left by
    // one cannot satisfy the other.
    qint64 nextId = 500;

    // The layout makes the new page the view's parent, so the returned pointer is borrowed and
    // dies with that page.
    MyImageView *place(MyImageView *view)
    {
        auto *page = new QWidget;
        auto *l = new QVBoxLayout(page);
        l->addWidget(view);
        l->addStretch();
        nav->push(page);
        view->show();
        return view;
    }
    // Adds no separator, so G::imgDir() has to end in one. For "product" and 5 the file name is
    // product_5.jpg.
    QString record(const QString &table, qint64 id) const
    {
        return G::imgDir() + table + u'_' + QString::number(id) + QStringLiteral(".jpg");
    }
    // Clicks the button of the open dialog that carries the text.
    static bool answer(const QString &text)
    {
        // False means either that no dialog is open or that no button fits, so a QVERIFY around
        // this also proves that the question was asked.
        MyPopupDialog *d = MyPopup::topmost();
        if (!d)
            return false;
        for (QAbstractButton *b : d->findChildren<QAbstractButton *>())
            if (b->text().contains(text)) {
                b->click();
                return true;
            }
        return false;
    }

private slots:
    void initTestCase()
    {
        net = std::make_unique<NetTestEnv>(0.1);
        QVERIFY2(net->ok(), qPrintable(net->error()));
        account = std::make_unique<TestAccount>(QStringLiteral("viewer"));
        Login::setShopCode(QStringLiteral("1001"));
        Login::setServer(net->server().host(Role::Account));
    }
    void cleanupTestCase()
    {
        account.reset();
        net.reset();
    }
    void init()
    {
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        auto *l = new QVBoxLayout(window.get());
        l->setContentsMargins(0, 0, 0, 0);
        stack = new QStackedWidget;
        l->addWidget(stack);
        nav = std::make_unique<StackedPageNavigator>(stack);
        Common::setHost(window.get(), nav.get());
        nav->push(new QWidget);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Paths are used again by later data rows, so a picture remembered from earlier must not
        // stand in for the file just written.
        MyImageView::clearImageCache();
    }
    void cleanup()
    {
        while (MyPopup::closeTopmost()) { }
        Waiting::_shared().hide();
        // Common was given raw pointers, so it has to let go of them before the two objects are
        // destroyed.
        Common::setHost(nullptr, nullptr);
        window.reset();
        nav.reset();
        QTest::qWait(20);
    }

    void pickCropConfirmShowsTheCropFile()
    {
        const QString source = net->env().path(QStringLiteral("chosen.png"));
        writeFile(source, encoded(solid(1600, 1200, Qt::darkGreen), "PNG"));
        MyImageView::setFilePicker([source](QWidget *) { return source; });
        const QString own = record(QStringLiteral("product"), 5);
        QFile::remove(own);
        int finished = 0;
        auto *view =
            place(new MyImageView(own, {.edit_mode = true, .finishWorkAfterCrop = [&] { ++finished; }, .size = 100}));
        QVERIFY(!view->imageShown());
        QSignalSpy opened(view, &MyImageView::cropOpened);
        QTest::mouseClick(view, Qt::LeftButton);
        QCOMPARE(opened.size(), 1);
        auto *crop = qobject_cast<MyCrop *>(nav->top());
        QVERIFY(crop);
        QVERIFY(crop->pictureLoaded());
        // The turn makes 1600 × 1200 into 1200 × 1600. Limiting the longer side to 1000 scales by
        // 0.625, so the width becomes 1200 × 0.625 = 750, the size checked on the written file
        // below.
        crop->rotate();
        QVERIFY(crop->canUndo());
        crop->confirm();
        QTRY_VERIFY(nav->top() != crop);
        QCOMPARE(finished, 1);
        QVERIFY(view->is_edited);
        QVERIFY(view->cropFilePath);
        QCOMPARE(view->currentImageName(), *view->cropFilePath);
        QVERIFY(QFileInfo(*view->cropFilePath).fileName().startsWith(QStringLiteral("crop_product_5_jpg_")));
        QVERIFY(view->imageShown());
        const QImage written(*view->cropFilePath);
        QCOMPARE(written.size(), QSize(750, 1000)); // turned, then limited to 1000
        QVERIFY(!QFile::exists(own)); // the record's own file waits for the save

        // Saving takes three steps: the view hands out what was taken, Img writes it under the
        // record's name, and takenPictureSaved() makes the view drop its crop path. Until that
        // last call the view still points at the crop file.
        Img::TakenPicture taken = view->takenPicture();
        QVERIFY(Img::saveImage(taken, QStringLiteral("product_"), 5));
        view->takenPictureSaved(taken);
        QVERIFY(QFile::exists(own));
        QVERIFY(!view->cropFilePath);
    }

    void closingTheEditorUnconfirmedChangesNothing()
    {
        LogoUtils::setLogo(QString::fromLatin1(encoded(solid(40, 20, Qt::red), "PNG").toBase64()));
        const auto before = LogoUtils::getLogo();
        auto *view = place(new MyImageView(QStringLiteral("logo"), {.edit_mode = true, .size = 100}));
        QVERIFY(view->hasPictureBytes());
        view->loadToCrop(encoded(solid(3000, 1500, Qt::blue), "PNG"));
        auto *crop = qobject_cast<MyCrop *>(nav->top());
        QVERIFY(crop);
        crop->flip();
        crop->askClose();
        QVERIFY(answer(QStringLiteral("انصراف")));
        QTRY_VERIFY(!MyPopup::topmost());
        QCOMPARE(nav->top(), crop); // "انصراف" keeps the editor
        // Answering "تأیედ" this time leaves the editor and throws the flip away: no edit mark, no
        // crop file and the old logo bytes.
        crop->askClose();
        QVERIFY(answer(QStringLiteral("تأیید")));
        QTRY_VERIFY(nav->top() != crop);
        QVERIFY(!view->is_edited);
        QVERIFY(!view->cropFilePath);
        QCOMPARE(LogoUtils::getLogo(), before);

        // Confirmed, the logo comes back as bytes and is stored at 350 pixels.
        view->loadToCrop(encoded(solid(3000, 1500, Qt::blue), "PNG"));
        crop = qobject_cast<MyCrop *>(nav->top());
        QVERIFY(crop);
        crop->confirm();
        QTRY_VERIFY(nav->top() != crop);
        QVERIFY(view->is_edited);
        QVERIFY(!view->cropFilePath);
        QCOMPARE(QImage::fromData(*LogoUtils::getLogo()).size(), QSize(350, 175));
    }

    // The rows bracket the size from which a tap opens the full-screen page. A product stays
    // closed at 50 and opens at 60, a person is still closed at 60 and opens at 100, and a network
    // name stays closed even at 100.
    void taps_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("network");
        QTest::addColumn<bool>("opens");
        QTest::newRow("size 50") << "product" << 50 << false << false;
        QTest::newRow("product 60") << "product" << 60 << false << true;
        QTest::newRow("variant 60") << "sku" << 60 << false << true;
        QTest::newRow("person 60") << "person" << 60 << false << false;
        QTest::newRow("person 100") << "person" << 100 << false << true;
        QTest::newRow("network 100") << "product" << 100 << true << false;
    }
    void taps()
    {
        QFETCH(QString, table);
        QFETCH(int, size);
        QFETCH(bool, network);
        QFETCH(bool, opens);
        const QString file = record(table, 77);
        writeFile(file, encoded(solid(80, 60, Qt::gray), "JPG"));
        const QString name = network ? QStringLiteral("https://127.0.0.1:1/") + table + QStringLiteral(".jpg") : file;
        auto *view = place(new MyImageView(name, {.size = size}));
        // Counted after place(), which has pushed a page of its own, so the click alone accounts
        // for a difference.
        const int pages = nav->count();
        QTest::mouseClick(view, Qt::LeftButton);
        QCOMPARE(nav->count(), opens ? pages + 1 : pages);
        if (opens)
            QVERIFY(qobject_cast<ActivityViewImageFullScreen *>(nav->top()));
    }

    void fullScreenWheel()
    {
        const QString file = record(QStringLiteral("product"), 78);
        writeFile(file, encoded(solid(400, 300, Qt::darkBlue), "JPG"));
        auto *page = new ActivityViewImageFullScreen(file);
        QSignalSpy checked(page, &ActivityViewImageFullScreen::checked);
        nav->push(page);
        QTRY_COMPARE(checked.size(), 1);
        QCOMPARE(page->localImageIsValid(), std::optional<bool>(true));
        ImageZoomView *zoom = page->zoomView();
        QVERIFY(zoom->isVisible());
        QCOMPARE(*zoom->scale(), zoom->containedScale());
        // Sends one wheel step straight to the zoom view and returns the resulting scale.
        // sendEvent() delivers at once, so no waiting is needed.
        auto wheel = [&](int dy) {
            QWheelEvent e(QPointF(10, 10), zoom->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, dy), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(zoom, &e);
            return *zoom->scale();
        };
        zoom->setScale(1);
        // A positive step halves the scale: 0.5, 0.25, 0.125. The next half would be 0.0625, which
        // the lower limit raises to 0.1, and a delta of 0 leaves it there.
        QCOMPARE(wheel(120), 0.5);
        QCOMPARE(wheel(120), 0.25);
        QCOMPARE(wheel(120), 0.125);
        QCOMPARE(wheel(120), 0.1);
        QCOMPARE(wheel(0), 0.1);
        zoom->setScale(1);
        // A negative step doubles it: 2, 4, 8, and then 16 is cut to the upper limit of 10.
        QCOMPARE(wheel(-120), 2.0);
        QCOMPARE(wheel(-120), 4.0);
        QCOMPARE(wheel(-120), 8.0);
        QCOMPARE(wheel(-120), 10.0);
    }

    void fullScreenRefusesAnEmptyFile()
    {
        const QString file = record(QStringLiteral("product"), 79);
        writeFile(file, QByteArray());
        auto *page = new ActivityViewImageFullScreen(file);
        QSignalSpy checked(page, &ActivityViewImageFullScreen::checked);
        nav->push(page);
        QTRY_COMPARE(checked.size(), 1);
        QCOMPARE(page->localImageIsValid(), std::optional<bool>(false));
        QVERIFY(page->invalidMessage()->isVisible());
        QCOMPARE(page->invalidMessage()->text(), QStringLiteral("فایل تصویر معتبر نیست یا هنوز کامل دریافت نشده است."));
        QVERIFY(!page->zoomView()->isVisible());
    }

    void buildRulesAndNames()
    {
        // "f" and "@user_…" show the placeholder and ask nothing; in edit mode "f" has the caption.
        net->server().clearLog();
        auto *f = place(new MyImageView(QStringLiteral("f"), {.edit_mode = true, .size = 100}));
        auto *other = place(new MyImageView(QStringLiteral("@user_ali"), {.circle_mode = true, .size = 30}));
        // Gives a request time to go out; an empty log read at once would prove nothing.
        QTest::qWait(100);
        QVERIFY(!f->imageShown() && f->shownPicture().isNull());
        QVERIFY(!other->imageShown());
        QVERIFY(net->server().requests().isEmpty());
        // A file that does not decode: the placeholder.
        const QString broken = record(QStringLiteral("person"), 80);
        writeFile(broken, QByteArray(600, 'z'));
        auto *b = place(new MyImageView(broken, {.size = 100}));
        QVERIFY(!b->imageShown());
        // A new name resets the view and raises its version.
        const QString good = record(QStringLiteral("person"), 81);
        writeFile(good, encoded(solid(60, 60, Qt::yellow), "JPG"));
        const int v = b->version();
        b->setImageName(good);
        QCOMPARE(b->version(), v + 1);
        QVERIFY(b->imageShown());
        b->setImageName(good);
        QCOMPARE(b->version(), v + 1);
    }

    void fetchedPictureShowsInPlace_data()
    {
        QTest::addColumn<bool>("bomb");
        QTest::newRow("a picture") << false;
        QTest::newRow("a header claiming 60000 × 60000") << true;
    }
    void fetchedPictureShowsInPlace()
    {
        QFETCH(bool, bomb);
        const qint64 id = nextId++;
        SqlStatement st = DB::db().prepare(
            "INSERT INTO product (product_id, name, update_time_milli) VALUES (?, 'p', '1700000000999')");
        st.bind(1, id);
        st.exec();
        QByteArray body = encoded(solid(1000, 750, Qt::darkRed), "JPG");
        // The second row uses a small real JPEG whose header claims another size. In the frame
        // header that begins with FF C0, the height sits 5 bytes and the width 7 bytes from the
        // marker's start, each in two bytes, high byte first: EA 60 is 234 × 256 + 96 = 60000.
        if (bomb) {
            body = encoded(solid(16, 16, Qt::red), "JPG");
            const int sof = body.indexOf(QByteArray("\xFF\xC0", 2));
            for (int i : {5, 7}) {
                body[sof + i] = char(0xEA);
                body[sof + i + 1] = char(0x60);
            }
            body += QByteArray(400, '\0');
        }
        const QString path = "/app/zolvani/img/1001/product_" + QString::number(id) + ".jpg";
        net->server().script(Role::Account, path, 0, Reply::text(body));
        auto *view = place(new MyImageView(record(QStringLiteral("product"), id), {.size = 50}));
        QVERIFY(!view->imageShown());
        // The request is awaited before the pending count, because that count could be 0 simply
        // for the reason that nothing has started yet.
        QTRY_COMPARE_WITH_TIMEOUT(net->server().requests(Role::Account, path).size(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(ImageFetch::pendingCount(), 0, 10000);
        QTest::qWait(50);
        QCOMPARE(view->imageShown(), !bomb);
        QCOMPARE(QFile::exists(record(QStringLiteral("product"), id)), !bomb);
        if (!bomb)
            QVERIFY(near(view->shownPicture().toImage().pixel(10, 10), Qt::darkRed));
    }

    // Both themes: the editor, the full-screen view and the frames draw their own colours.
    // KESTROVA_SHOT_DIR keeps the pictures for a look.
    void rendersInBothThemes_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("light") << 0;
        QTest::newRow("dark") << 1;
    }
    void rendersInBothThemes()
    {
        QFETCH(int, theme);
        G::selected_theme_id = theme;
        const QString shots = qEnvironmentVariable("KESTROVA_SHOT_DIR");
        // Samples every seventh pixel in both directions and wants at least four different
        // colours, so a blank or flat picture fails. Files are written only when the folder
        // variable is set.
        auto keep = [&](QWidget *w, const QString &name) {
            const QImage img = w->grab().toImage();
            QVERIFY(!img.isNull());
            QSet<QRgb> colours;
            for (int y = 0; y < img.height(); y += 7)
                for (int x = 0; x < img.width(); x += 7)
                    colours.insert(img.pixel(x, y));
            QVERIFY(colours.size() > 3);
            if (!shots.isEmpty())
                img.save(shots + u'/' + name + (theme ? "_dark.png" : "_light.png"));
        };
        const QString file = record(QStringLiteral("product"), 90);
        writeFile(file, encoded(solid(800, 600, QColor(0xc0, 0x81, 0x2e)), "JPG"));
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->addWidget(new MyImageView(QStringLiteral("f"), {.edit_mode = true, .size = 100}));
        h->addWidget(new MyImageView(file, {.size = 100}));
        h->addWidget(new MyImageView(file, {.circle_mode = true, .size = 60}));
        h->addWidget(new MyImageView(QStringLiteral("@user_ali"),
                                     {.circle_mode = true, .icon = MyIcons::Kind::Person, .size = 30}));
        h->addWidget(TablesUi::getCircleImage(QStringLiteral("person"), 9100));
        h->addWidget(TablesUi::getCircleImageByName(-1));
        nav->push(row);
        QTest::qWait(50);
        keep(row, QStringLiteral("image_views"));
        auto *crop = new MyCrop({.imageName = file, .imageBytes = encoded(solid(800, 600, Qt::darkCyan), "PNG")});
        nav->push(crop);
        crop->setRatio(3);
        QTest::qWait(50);
        keep(crop, QStringLiteral("crop_editor"));
        auto *full = new ActivityViewImageFullScreen(file);
        QSignalSpy checked(full, &ActivityViewImageFullScreen::checked);
        nav->push(full);
        QTRY_COMPARE(checked.size(), 1);
        keep(full, QStringLiteral("full_screen"));
        // The theme is global, so the light one is put back for the tests that follow.
        G::selected_theme_id = 0;
    }

    void circlePictures()
    {
        auto pixelsOf = [](QWidget *w) { return static_cast<QLabel *>(w)->pixmap().toImage(); };
        std::unique_ptr<QWidget> none(TablesUi::getCircleImage(QStringLiteral("person"), 9001));
        QImage img = pixelsOf(none.get());
        // This pixel lies near the top middle, inside the circle but above the symbol, so it
        // carries the background colour.
        QVERIFY(near(img.pixel(12, 2), MyColors::bg_white(), 10));
        // The symbol's exact place is left open: one pixel close to green and at the same time
        // clearly not background is enough.
        bool green = false;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                green |=
                    near(img.pixel(x, y), MyColors::green(), 60) && !near(img.pixel(x, y), MyColors::bg_white(), 20);
        QVERIFY(green);

        // The id -1 stands for the shop itself, whose picture comes from G::PROFILE() and not from
        // a person file.
        writeFile(G::PROFILE(), encoded(solid(120, 120, Qt::red), "JPG"));
        std::unique_ptr<QWidget> shop(TablesUi::getCircleImage(QStringLiteral("person"), -1));
        QVERIFY(near(pixelsOf(shop.get()).pixel(12, 12), Qt::red));

        // A file that does not decode is told apart from a missing one: the background takes the
        // attention colour and there is white on it.
        writeFile(record(QStringLiteral("person"), 9002), QByteArray("not a picture"));
        std::unique_ptr<QWidget> broken(TablesUi::getCircleImage(QStringLiteral("person"), 9002, 0));
        img = pixelsOf(broken.get());
        QCOMPARE(broken->size(), QSize(24, 24));
        QVERIFY(near(img.pixel(12, 2), MyColors::color_attention(), 10));
        bool white = false;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                white |= near(img.pixel(x, y), Qt::white, 60);
        QVERIFY(white);
    }
};

// Creates the QApplication that widgets need and runs the test slots. The moc file is included
// below because the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(TestImageView)
#include "tst_image_view.moc"
