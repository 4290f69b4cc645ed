/*
 * Checks picture cropping from the output name to the stored result: naming and placing,
 * shrinking, saving as a logo or a file, and the edit model of turns, mirroring, ratios and undo.
 * The tests share one account, made before the first and ended after the last, along with its
 * picture folder and the stored logo and stamp. A test that relies on one of these being absent
 * therefore clears it first. Pictures are generated in memory and handed to finishCrop as PNG
 * bytes, as an edited picture would be.
 */
#include "TestAccount.h"
#include "core/Login.h"

#include "core/G.h"
#include "core/ImageDecode.h"
#include "db/ImageCrop.h"
#include "db/LogoUtils.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QtTest>

using namespace testdb;

namespace {

// The buffer writes straight into out, so the array is complete once save() returns.
QByteArray png(const QImage &img)
{
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return out;
}

QImage filled(int w, int h, QColor c = Qt::blue)
{
    QImage img(w, h, QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels, so the fill is needed for a defined picture.
    img.fill(c);
    return img;
}

} // namespace

class TestImageCrop : public QObject
{
    Q_OBJECT

    TempEnv env;
    // Declared after env and so destroyed before it, which keeps the environment in place for as
    // long as the account lives.
    std::unique_ptr<TestAccount> account;

private slots:
    void initTestCase() { account = std::make_unique<TestAccount>(QStringLiteral("cropper")); }
    void cleanupTestCase() { account.reset(); }

    void cropNamesAndPlaces()
    {
        const QRegularExpression form(QStringLiteral("^crop_product_5_jpg_(\\d+)_(\\d+)$"));
        // The folder is cut off at either kind of slash, and the dot of the extension becomes an
        // underscore.
        const auto a = form.match(ImageCrop::_newCropName(QStringLiteral("C:\\x\\image\\product_5.jpg")));
        const auto b = form.match(ImageCrop::_newCropName(QStringLiteral("/home/u/image/product_5.jpg")));
        QVERIFY(a.hasMatch());
        QVERIFY(b.hasMatch());
        // The last number is a counter that grows by one per call, so names made at the same
        // instant still differ.
        QCOMPARE(b.captured(2).toLongLong(), a.captured(2).toLongLong() + 1);
        // The first number is in microseconds; divided by 1000 it must lie within a minute of the
        // current time.
        QVERIFY(qAbs(a.captured(1).toLongLong() / 1000 - QDateTime::currentMSecsSinceEpoch()) < 60000);
        QVERIFY(ImageCrop::_newCropName(QString()).startsWith(QStringLiteral("crop_image_")));
        // The three letters outside ASCII and the space each become one underscore. With the one
        // after "crop" that makes five in a row.
        QVERIFY(ImageCrop::_newCropName(QStringLiteral("عکس 1.png")).startsWith(QStringLiteral("crop_____1_png_")));

        QCOMPARE(ImageCrop::getCropExtention(QStringLiteral("online_shop_logo")), QStringLiteral("png"));
        QCOMPARE(ImageCrop::getCropExtention(QStringLiteral("product_5.jpg")), QStringLiteral("jpg"));
        QCOMPARE(ImageCrop::_cropOutputFilePath(QStringLiteral("crop_x"), QStringLiteral("jpg")),
                 G::imgDir() + QStringLiteral("crop_x.jpg"));
        // The login name decides the folder: without one the file goes to the temp folder under a
        // prefixed name. It is put back afterwards because later tests share the account.
        const QString user = Login::getLoginUserName();
        Login::setLoginUserName(QString());
        QCOMPARE(ImageCrop::_cropOutputFilePath(QStringLiteral("crop_x"), QStringLiteral("png")),
                 QDir::tempPath() + QStringLiteral("/kestrova_crop_x.png"));
        Login::setLoginUserName(user);
    }

    void resizeIfNeeded_data()
    {
        QTest::addColumn<QSize>("in");
        QTest::addColumn<QSize>("out");
        QTest::newRow("4000×3000") << QSize(4000, 3000) << QSize(1000, 750);
        // 1001 × 1000 / 2000 is 500.5 and has to become 501. The upright row checks the same
        // rounding on the width.
        QTest::newRow("halves away from zero") << QSize(2000, 1001) << QSize(1000, 501);
        QTest::newRow("upright") << QSize(1001, 2000) << QSize(501, 1000);
        QTest::newRow("at the limit") << QSize(1000, 1000) << QSize(1000, 1000);
        QTest::newRow("never enlarged") << QSize(300, 200) << QSize(300, 200);
    }
    void resizeIfNeeded()
    {
        QFETCH(QSize, in);
        QFETCH(QSize, out);
        // The computed size and the size of the really scaled picture are both checked, so the two
        // cannot drift apart.
        QCOMPARE(ImageCrop::resizedSize(in, 1000), out);
        QCOMPARE(ImageCrop::_resizeIfNeeded(filled(in.width(), in.height()), 1000).size(), out);
    }

    void logoIsStoredAsA350PixelPng()
    {
        // Clears the stored logo, so what getLogo() returns below can only come from this crop.
        LogoUtils::setLogo(QString());
        const auto r = ImageCrop::finishCrop(QStringLiteral("logo"), png(filled(3000, 1500)), 1000,
                                             QStringLiteral("jpg"), QStringLiteral("/nowhere/x.jpg"));
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(r.path.isEmpty());
        const auto stored = LogoUtils::getLogo();
        QVERIFY(stored);
        QCOMPARE(*stored, r.png);
        const QImage img = QImage::fromData(*stored, "PNG");
        // The limit of 1000 does not decide the size of a logo: 3000 × 1500 ends at 350 × 175,
        // with the aspect kept. The "jpg" and the path passed in are ignored too.
        QCOMPARE(img.size(), QSize(350, 175));
        QVERIFY(!QFile::exists(QStringLiteral("/nowhere/x.jpg")));
    }

    void regularPicturesAreWritten_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<bool>("ownPath");
        QTest::newRow("jpg to its path") << "jpg" << true;
        QTest::newRow("png (online shop)") << "png" << true;
        QTest::newRow("crop.jpg without a path") << "jpg" << false;
    }
    void regularPicturesAreWritten()
    {
        QFETCH(QString, ext);
        QFETCH(bool, ownPath);
        // Half transparent: a JPEG must show it on white, never on black.
        QImage src(300, 200, QImage::Format_ARGB32);
        // Every pixel has alpha 0. JPEG has no alpha channel, so the colour under it must come
        // from a white background.
        src.fill(Qt::transparent);
        const QString path = ownPath ? G::imgDir() + QStringLiteral("sub/crop_a.") + ext : QString();
        const auto r = ImageCrop::finishCrop(QStringLiteral("/x/product_5.jpg"), png(src), 1000, ext, path);
        QVERIFY2(r.ok, qPrintable(r.error));
        // With an empty path the result goes to "crop." plus the extension in the picture folder.
        QCOMPARE(r.path, ownPath ? path : G::imgDir() + QStringLiteral("crop.") + ext);
        QFile f(r.path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Looks at the leading bytes, so a file with the right name but the wrong format fails.
        QCOMPARE(bytes.startsWith("\x89PNG"), ext == QLatin1String("png"));
        const QImage back = QImage::fromData(bytes);
        QCOMPARE(back.size(), QSize(300, 200));
        // JPEG is lossy, so white is tested as a grey value above 240 and not as exactly 255.
        if (ext == QLatin1String("jpg"))
            QVERIFY(qGray(back.pixel(150, 100)) > 240);
    }

    void undecodableEditStoresNothing()
    {
        LogoUtils::setStamp(QString());
        const auto r = ImageCrop::finishCrop(QStringLiteral("stamp"), QByteArray("not a picture"), 1000,
                                             QStringLiteral("jpg"), QString());
        QVERIFY(!r.ok);
        QVERIFY(!LogoUtils::getStamp());
        // Removes what an earlier test may have left, so clearCropFile() really meets a missing
        // file.
        QFile::remove(G::imgDir() + QStringLiteral("crop.jpg"));
        ImageCrop::clearCropFile(); // nothing there: nothing happens
        QVERIFY(!QFile::exists(G::imgDir() + QStringLiteral("crop.jpg")));
    }

    void turningAndMirroringKeepTheCropOnThePicture()
    {
        // A 4 × 2 picture with one red pixel at the top right corner.
        QImage src(4, 2, QImage::Format_RGB32);
        src.fill(Qt::white);
        src.setPixel(3, 0, qRgb(255, 0, 0));
        ImageCrop::Edit e;
        // The crop is given in fractions of the picture as shown: 0.75 × 4 is column 3, and 0.25 ×
        // 4 by 0.5 × 2 is one pixel.
        e.crop = QRectF(0.75, 0, 0.25, 0.5); // just the red pixel
        auto red = [&](const ImageCrop::Edit &x) {
            const QImage out = ImageCrop::apply(src, x);
            return out.size() == QSize(1, 1) && out.pixel(0, 0) == qRgb(255, 0, 0);
        };
        QVERIFY(red(e));
        ImageCrop::Edit turned = e;
        for (int i = 0; i < 4; ++i) {
            // Turning must move the crop rectangle along with the picture, or another pixel would
            // be cut out. The shown size swaps to 2 × 4 after odd numbers of turns, and the fourth
            // brings quarterTurns back to 0.
            turned = turned.rotated();
            QVERIFY2(red(turned), qPrintable(QString::number(i)));
            QCOMPARE(ImageCrop::shownSize(src.size(), turned), i % 2 ? QSize(4, 2) : QSize(2, 4));
            QVERIFY(red(turned.flipped()));
            QVERIFY(red(turned.flipped().rotated()));
        }
        QCOMPARE(turned.quarterTurns, 0);
        QCOMPARE(e.flipped().flipped(), e);
        QCOMPARE(ImageCrop::apply(src, e.flipped().flipped().rotated()).size(), QSize(1, 1));
    }

    void ratiosFitInsideThePicture()
    {
        QCOMPARE(ImageCrop::ratios().size(), 7);
        const QSize shown(400, 300);
        // On 400 × 300 the largest square is 300 × 300, which is 0.75 of the width and the full
        // height, centred.
        const QRectF square = ImageCrop::fitRatio(QRectF(0, 0, 1, 1), 1.0, shown);
        QCOMPARE(square.width() * 400, 300.0);
        QCOMPARE(square.height(), 1.0);
        QCOMPARE(square.center().x(), 0.5);
        // Starts from a small box in the corner. At full width, 16:9 takes 225 of 300 pixels in
        // height; centred on the old box it would hang over the edge, so it has to be moved
        // inside.
        const QRectF wide = ImageCrop::fitRatio(QRectF(0.9, 0.9, 0.1, 0.1), 16.0 / 9.0, shown);
        QCOMPARE(wide.width(), 1.0);
        QVERIFY(wide.bottom() <= 1.0 + 1e-9);
        // Entry 1 stands for the picture's own ratio and follows the turn: 4:3 becomes 3:4.
        QCOMPARE(ImageCrop::ratioValue(1, QSize(400, 300), {}), 400.0 / 300.0);
        ImageCrop::Edit turned = ImageCrop::Edit{}.rotated();
        QCOMPARE(ImageCrop::ratioValue(1, QSize(400, 300), turned), 300.0 / 400.0);
        ImageCrop::Edit fourThree;
        fourThree.ratio = 3;
        QCOMPARE(fourThree.rotated().ratio, 4); // 4*3 turns into 3*4
    }

    void historyUndoesAndRedoes()
    {
        ImageCrop::History h;
        QVERIFY(!h.canUndo());
        const ImageCrop::Edit a = ImageCrop::Edit{}.rotated();
        const ImageCrop::Edit b = a.flipped();
        h.push(a);
        h.push(a); // no change, no step
        h.push(b);
        // The steps are start, a, b, since the repeated a added none. Two undos therefore reach
        // the start.
        h.undo();
        QCOMPARE(h.current(), a);
        h.undo();
        QCOMPARE(h.current(), ImageCrop::Edit{});
        QVERIFY(!h.canUndo());
        h.redo();
        QCOMPARE(h.current(), a);
        h.push(ImageCrop::Edit{}); // a new step drops what could be redone
        QVERIFY(!h.canRedo());
        h.undo();
        QCOMPARE(h.current(), a);
    }

    void localPicturesHaveTheLargerLimit()
    {
        QCOMPARE(ImageDecode::allocationLimitMiB(ImageDecode::Source::Network), 64);
        QCOMPARE(ImageDecode::allocationLimitMiB(ImageDecode::Source::Local), 256);
        // Decoded straight at a covering size, aspect kept.
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        filled(1000, 750).save(&buf, "JPG");
        // The smaller side has to cover 50: 1000 × 750 scaled to height 50 is about 67 wide. The
        // ranges leave room for the decoder's rounding.
        const QImage small = ImageDecode::fromBytesCovering(buf.data(), ImageDecode::Source::Local, QSize(50, 50));
        QVERIFY(small.height() >= 50 && small.height() <= 52);
        QVERIFY(small.width() >= 66 && small.width() <= 68);
    }
};

QTEST_GUILESS_MAIN(TestImageCrop)
#include "tst_image_crop.moc"
