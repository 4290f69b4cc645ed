/*
 * Checks the named colours, the hex text conversions and the drawn icons. Colour cases are table
 * rows fed to small test functions. Icon cases go through one helper that paints a glyph on a
 * transparent 48 × 48 image and another that counts its solid pixels, so they judge shape and
 * colour without stored reference pictures. The theme number is a global shared by the tests, so
 * it is put back to 0 after each of them.
 */
#include "core/G.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

class TestColors : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after every test function and data row, even when a check has failed and
    // returned early. Without it a test that leaves theme 1 selected would change the colours the
    // next ones read.
    void cleanup() { G::selected_theme_id = 0; }

    void colorFromHex_data();
    void colorFromHex();
    void isColorDark_data();
    void isColorDark();
    void hexTextSurvivesARoundTrip_data();
    void hexTextSurvivesARoundTrip();
    void themeSwitchChangesThemedColoursOnly();
    void iconsDrawInTheirColour();
    void sortIconsDiffer();
    void iconSizes();
    void kitGlyphsAreDistinct();

private:
    // The image is cleared first because a new QImage holds undefined pixels; the alpha checks
    // rely on 0 wherever nothing was painted.
    static QImage render(MyIcons::Kind kind, const QColor &c)
    {
        QImage img(48, 48, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter p(&img);
        MyIcons::paint(kind, p, QRectF(0, 0, 48, 48), c);
        return img;
    }
    // Counts pixels more than half opaque, which leaves out the faint edges of antialiasing. A
    // null area stands for the whole image. QRect's bottom() and right() are the last row and
    // column inside, hence the <= in both loops: QRect(4, 4, 18, 18) covers 4 to 21.
    static int opaquePixels(const QImage &img, QRect area = {})
    {
        if (area.isNull())
            area = img.rect();
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += qAlpha(img.pixel(x, y)) > 128;
        return n;
    }
};

// Six digits get full alpha, and eight digits carry the alpha in front. Text of another length or
// with a non-hexadecimal character gives 0, which is transparent black.
void TestColors::colorFromHex_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<quint32>("argb");
    QTest::newRow("six digits") << "3159e6" << quint32(0xff3159e6);
    QTest::newRow("with #") << "#3159e6" << quint32(0xff3159e6);
    QTest::newRow("eight digits") << "FF3159e6" << quint32(0xff3159e6);
    QTest::newRow("alpha 80 with #") << "#803159e6" << quint32(0x803159e6);
    QTest::newRow("transparent") << "00000000" << quint32(0);
    QTest::newRow("empty") << "" << quint32(0);
    QTest::newRow("short form is not read") << "#fff" << quint32(0);
    QTest::newRow("yellow") << "#FFF000" << quint32(0xfffff000);
    QTest::newRow("not hexadecimal") << "zz3159e6" << quint32(0);
}

void TestColors::colorFromHex()
{
    QFETCH(QString, hex);
    QFETCH(quint32, argb);
    QCOMPARE(quint32(MyColors::colorFromHex(hex).rgba()), argb);
}

void TestColors::isColorDark_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<bool>("dark");
    QTest::newRow("black") << QColor(0, 0, 0) << true;
    QTest::newRow("primary") << MyColors::color_primary() << true;
    QTest::newRow("primary dark") << MyColors::color_primary_dark() << true;
    QTest::newRow("white") << QColor(255, 255, 255) << false;
    QTest::newRow("attention") << QColor(0xfa, 0xab, 0x1a) << false;
    // Mid grey #767676 has luminance 0.181, #757575 0.178: the threshold lies between.
    QTest::newRow("just above threshold") << QColor(0x76, 0x76, 0x76) << false;
    QTest::newRow("just below threshold") << QColor(0x75, 0x75, 0x75) << true;
}

void TestColors::isColorDark()
{
    QFETCH(QColor, color);
    QFETCH(bool, dark);
    QCOMPARE(MyColors::isColorDark(color), dark);
}

void TestColors::hexTextSurvivesARoundTrip_data()
{
    QTest::addColumn<quint32>("argb");
    QTest::newRow("opaque") << quint32(0xff3159e6);
    // An alpha of 0x0a needs its leading zero: written as "a" the text would have seven digits, a
    // length that can't be read back as alpha and colour.
    QTest::newRow("alpha below 0x10") << quint32(0x0a3159e6);
    QTest::newRow("alpha 1") << quint32(0x01000000);
    QTest::newRow("transparent black") << quint32(0);
}

void TestColors::hexTextSurvivesARoundTrip()
{
    QFETCH(quint32, argb);
    const QString text = MyColors::colorToHex(QColor::fromRgba(argb));
    QCOMPARE(text.size(), 8);
    QCOMPARE(text, text.toLower());
    QCOMPARE(quint32(MyColors::colorFromHex(text).rgba()), argb);
}

// Reads the same functions under both themes: the background and attention colours must follow the
// global at the time of the call, while the primary colour stays. The reverse attention colour
// under theme 1 is the attention colour of theme 0.
void TestColors::themeSwitchChangesThemedColoursOnly()
{
    G::selected_theme_id = 0;
    QCOMPARE(MyColors::bg_white(), QColor(0xfa, 0xfa, 0xfa));
    QCOMPARE(MyColors::color_attention(), QColor(0xfa, 0xab, 0x1a));
    QCOMPARE(MyColors::color_primary(), QColor(0x34, 0x49, 0x55));
    G::selected_theme_id = 1;
    QCOMPARE(MyColors::bg_white(), QColor(0x16, 0x16, 0x16));
    QCOMPARE(MyColors::color_attention(), QColor(0x03, 0xda, 0xc6));
    QCOMPARE(MyColors::color_attention_reverse(), QColor(0xfa, 0xab, 0x1a));
    QCOMPARE(MyColors::color_primary(), QColor(0x34, 0x49, 0x55));
    QCOMPARE(MyColors::transparent().alpha(), 0);
}

void TestColors::iconsDrawInTheirColour()
{
    for (auto kind :
         {MyIcons::Kind::MandeHesab, MyIcons::Kind::Tasviye, MyIcons::Kind::Sort19, MyIcons::Kind::Sort91}) {
        const QImage img = render(kind, MyColors::red());
        QVERIFY(opaquePixels(img) > 40);
        // Only fully opaque pixels are compared, since a half-covered edge pixel can lose a little
        // of its colour to rounding.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(img.pixel(x, y)) == 255)
                    QCOMPARE(QColor(img.pixel(x, y)), MyColors::red());
    }
    // The check of the settled mark is cut out of its disc; the centre of the unsettled mark
    // is crossed, its upper left broken.
    const QImage done = render(MyIcons::Kind::Tasviye, Qt::black);
    QCOMPARE(qAlpha(done.pixel(21, 30)), 0);
    QVERIFY(qAlpha(done.pixel(10, 10)) > 0);
    const QImage open = render(MyIcons::Kind::MandeHesab, Qt::black);
    QVERIFY(qAlpha(open.pixel(24, 24)) > 0);
    // The two 18-pixel squares mirror each other through the centre (4 to 21 against 26 to 43), so
    // a mark with no gap at the upper left would give about equal counts and fail.
    QVERIFY(opaquePixels(open, QRect(4, 4, 18, 18)) < opaquePixels(open, QRect(26, 26, 18, 18)));
}

void TestColors::sortIconsDiffer()
{
    const QImage up = render(MyIcons::Kind::Sort19, Qt::black);
    const QImage down = render(MyIcons::Kind::Sort91, Qt::black);
    QVERIFY(up != down);
    // The arrow beside the digits is the same in both.
    const QRect arrow(27, 0, 21, 48);
    // The area spans columns 27 to 47. As the whole images differ and these columns match, the
    // difference must lie in columns 0 to 26.
    QCOMPARE(up.copy(arrow), down.copy(arrow));
}

void TestColors::kitGlyphsAreDistinct()
{
    using K = MyIcons::Kind;
    // Clear is left out on purpose: it draws the same glyph as Close, as checked below, and would
    // fail the search for duplicates. A new kind added here must have a shape of its own.
    const QList<K> kinds{K::Check,     K::Close,        K::More,      K::Calculator, K::Help,         K::Refresh,
                         K::WifiOff,   K::NoInternet,   K::Copy,      K::Login,      K::Exit,         K::Badge,
                         K::Info,      K::ArrowForward, K::Star,      K::Person,     K::Lock,         K::Eye,
                         K::EyeOff,    K::Phone,        K::AddPerson, K::Devices,    K::Clock,        K::SignOut,
                         K::ArrowBack, K::Minus,        K::Backspace, K::Percent,    K::BalanceScale, K::LongReceipt,
                         K::Wallet,    K::BarChart,     K::Payments,  K::SumSign,    K::PieChart,     K::Sparkle,
                         K::Verified,  K::ExpandMore,   K::ArrowUp,   K::ArrowDown,  K::ShoppingBag,  K::CreditCard,
                         K::Cheque,    K::OpenInNew,    K::Download,  K::Search,     K::Store,        K::Edit,
                         K::Delete,    K::ListNumbered, K::Location,  K::Add,        K::Box};
    QList<QImage> seen;
    for (K kind : kinds) {
        const QImage img = render(kind, MyColors::green());
        QVERIFY(opaquePixels(img) > 20);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(img.pixel(x, y)) == 255)
                    QCOMPARE(QColor(img.pixel(x, y)), MyColors::green());
        // QImage compares by pixels, and all glyphs share one size and colour, so equal images
        // mean equal shapes.
        QVERIFY(!seen.contains(img));
        seen << img;
    }
    QCOMPARE(render(K::Clear, Qt::black), render(K::Close, Qt::black));
    // value(0) gives an invalid size when the icon lists none, so that case fails as a comparison
    // instead of reading past the list. The default size depends on the kind: 18 for Star, 16 for
    // Tasviye.
    QCOMPARE(MyIcons::icon(K::Star, Qt::red).availableSizes().value(0), QSize(18, 18));
    QCOMPARE(MyIcons::icon(K::Tasviye, Qt::red).availableSizes().value(0), QSize(16, 16));
    QCOMPARE(MyIcons::icon(K::Info, Qt::red, 44).pixmap(44, 44).size(), QSize(44, 44));
}

void TestColors::iconSizes()
{
    QCOMPARE(MyIcons::mande_hesab(Qt::red).availableSizes().value(0), QSize(14, 14));
    QCOMPARE(MyIcons::tasviye(Qt::red).availableSizes().value(0), QSize(16, 16));
    QCOMPARE(MyIcons::tasviye(Qt::red, 24).availableSizes().value(0), QSize(24, 24));
    QCOMPARE(MyIcons::sort19(Qt::red).availableSizes().value(0), QSize(16, 16));
    // QIcon doesn't enlarge a stored pixmap, so an icon holding just a smaller one would return
    // less than the 32 pixels asked for.
    const QPixmap pm = MyIcons::sort91(Qt::red).pixmap(32, 32);
    QCOMPARE(pm.size(), QSize(32, 32));
    QVERIFY(opaquePixels(pm.toImage()) > 0);
}

// QPixmap needs a GUI application object, which the guiless main would not create.
QTEST_MAIN(TestColors)
#include "tst_colors.moc"
