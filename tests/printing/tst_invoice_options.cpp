// The display options of the print state over a test manifest: family labels and the variant a
// family choice takes, weight labels, a font that cannot be loaded, and choices that repeat
// the current one or name no option.
#include "TempEnv.h"
#include "TestAccount.h"

#include "core/MyPreferences.h"
#include "printing/MState.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Three families over the bundled fonts: every asset name reads the bytes of a real font file,
// but "Broken" is no font.
const char *const kManifest = R"([
  {"family": "Beta", "fonts": [{"asset": "assets/fonts/Beta-Regular.ttf"}, {"asset": "assets/fonts/Beta-Bold.ttf"}]},
  {"family": "Alpha", "fonts": [{"asset": "assets/fonts/Alpha-Bold.ttf"}, {"asset": "assets/fonts/Alpha-Light.ttf"},
                                {"asset": "assets/fonts/Alpha-Regular.ttf"}]},
  {"family": "Gamma", "fonts": [{"asset": "assets/fonts/NotoNaskhArabic-Regular.ttf"}, {"asset": "assets/fonts/Broken-Light.ttf"}]}
])";

// Stands in for the app's asset loader: FontManifest.json gives the manifest above, other names
// give the bytes of a font picked by words in the name. Several assets can share bytes:
// Alpha-Light and Alpha-Regular both read NotoSans-Regular, so the tests tell variants apart by
// asset name, not by glyphs.
std::optional<QByteArray> testAsset(const QString &asset)
{
    if (asset == QLatin1String("FontManifest.json"))
        return QByteArray(kManifest);
    // Has to come before the choice below, where "Broken-Light" would fall through to
    // NotoSans-Regular and load as a real font.
    if (asset.contains(QLatin1String("Broken")))
        return QByteArray("not a font");
    const QString real = asset.contains(QLatin1String("Bold")) ? QStringLiteral(":/assets/fonts/NotoSans-Bold.ttf")
                         : asset.contains(QLatin1String("Naskh"))
                             ? QStringLiteral(":/assets/fonts/NotoNaskhArabic-Regular.ttf")
                             : QStringLiteral(":/assets/fonts/NotoSans-Regular.ttf");
    QFile f(real);
    return f.open(QIODevice::ReadOnly) ? std::optional<QByteArray>(f.readAll()) : std::nullopt;
}

} // namespace

// Each test builds its own MState, but the asset reader is static and the preferences outlive a
// test, so a value stored by one test can be seen by the next. Qt Test runs the slots in the order
// they are declared.
class TestInvoiceOptions : public QObject
{
    Q_OBJECT
    TempEnv env;
    // Declared after env, so the account is destroyed while the temporary environment still
    // exists.
    std::unique_ptr<TestAccount> acc;

private slots:
    void initTestCase()
    {
        acc = std::make_unique<TestAccount>(QStringLiteral("invoice_options"));
        // Must be set before the first _ensureInvoiceFontLoaded() call, since the expected
        // families come from the test manifest.
        MState::setAssetReader(&testAsset);
    }
    void cleanupTestCase() { MState::setAssetReader({}); }

    void familiesAndVariants()
    {
        MState s;
        QVERIFY(s._ensureInvoiceFontLoaded());
        // The manifest lists Beta first; the result is ordered by name. A label's number is the
        // 1-based place in this list, so Gamma, third, gets ۳.
        QCOMPARE(s._invoiceFontFamilies(), (QStringList{"Alpha", "Beta", "Gamma"}));
        QCOMPARE(s._invoiceFontFamilyLabel(QStringLiteral("Alpha")), QStringLiteral("فونت ۱"));
        QCOMPARE(s._invoiceFontFamilyLabel(QStringLiteral("Gamma")), QStringLiteral("فونت ۳"));
        // Ordered by weight, not as in the manifest: Bold, Light, Regular there have orders 3, 0,
        // 1 and come out as Light, Regular, Bold.
        QCOMPARE(s._invoiceFontVariants(QStringLiteral("Alpha")),
                 (QStringList{"assets/fonts/Alpha-Light.ttf", "assets/fonts/Alpha-Regular.ttf",
                              "assets/fonts/Alpha-Bold.ttf"}));
        // No family in the manifest: the file name without extension and weight.
        s.fontFamilyByAsset.clear();
        // Weight and extension are matched whatever their case, and just the last hyphenated part
        // is dropped, so the hyphen inside "Some-Font" stays.
        QCOMPARE(s._invoiceFontFamily(QStringLiteral("assets/fonts/Some-Font-MEDIUM.OTF")),
                 QStringLiteral("Some-Font"));
        QCOMPARE(MState::_toPersianNumber(1405), QStringLiteral("۱۴۰۵"));
    }

    void weightLabels_data()
    {
        QTest::addColumn<QString>("asset");
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("label");
        QTest::newRow("light") << "assets/fonts/X-Light.ttf" << 0 << "نازک";
        QTest::newRow("regular") << "assets/fonts/X-Regular.ttf" << 1 << "عادی";
        QTest::newRow("medium") << "assets/fonts/X-Medium.otf" << 2 << "متوسط";
        QTest::newRow("bold") << "assets/fonts/X-BOLD.ttf" << 3 << "ضخیم";
        // A name without a weight sorts with bold, at 3, yet is labelled as regular; order and
        // label can't be derived from each other.
        QTest::newRow("no weight") << "assets/fonts/X.ttf" << 3 << "عادی";
    }
    void weightLabels()
    {
        QFETCH(QString, asset);
        QTEST(MState::_invoiceFontWeightOrder(asset), "order");
        QTEST(MState::_invoiceFontWeightLabel(asset), "label");
    }

    // Light, regular and bold take the light file; regular and bold the regular one.
    void familyChoice_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("light, regular, bold") << "Alpha"
                                              << "assets/fonts/Alpha-Light.ttf";
        QTest::newRow("regular and bold") << "Beta"
                                          << "assets/fonts/Beta-Regular.ttf";
    }
    void familyChoice()
    {
        QFETCH(QString, family);
        QFETCH(QString, chosen);
        MState s;
        QVERIFY(s._ensureInvoiceFontLoaded());
        // Spy and revision are taken after the font has loaded, so the counts below cover the
        // family choice alone.
        QSignalSpy rebuilds(&s, &MState::rebuild);
        const int revision = s.fontRevision;
        QCOMPARE(s._selectInvoiceFontFamily(family), MState::Choice::Changed);
        QCOMPARE(s.invoiceFontAsset, chosen);
        QCOMPARE(MyPreferences::getString(MState::_invoiceFontPrefKey()), chosen);
        QCOMPARE(s.fontRevision, revision + 1);
        QCOMPARE(rebuilds.size(), 1);
        // The font in use again: nothing stored, no rebuild.
        MyPreferences::setString(MState::_invoiceFontPrefKey(), QStringLiteral("marker"));
        // The marker differs from the chosen asset, so a needless write would show; storing the
        // same asset again would otherwise go unnoticed.
        QCOMPARE(s._selectInvoiceFont(chosen), MState::Choice::Unchanged);
        QCOMPARE(MyPreferences::getString(MState::_invoiceFontPrefKey()), QStringLiteral("marker"));
        QCOMPARE(rebuilds.size(), 1);
        // An unknown family counts as Unchanged; Failed is for a font that was found but could not
        // be loaded.
        QCOMPARE(s._selectInvoiceFontFamily(QStringLiteral("Nobody")), MState::Choice::Unchanged);
    }

    // A file that is no font fails and leaves the old font in place, stored and loaded.
    void unloadableFont()
    {
        MState s;
        QVERIFY(s._ensureInvoiceFontLoaded());
        const QString before = s.invoiceFontAsset;
        const auto family = s.invoiceFontFamily;
        QSignalSpy rebuilds(&s, &MState::rebuild);
        // This asset is listed under Gamma and its bytes can be read, so the failure comes from
        // loading them as a font, not from an unknown name.
        QCOMPARE(s._selectInvoiceFont(QStringLiteral("assets/fonts/Broken-Light.ttf")), MState::Choice::Failed);
        QCOMPARE(s.invoiceFontAsset, before);
        QCOMPARE(s.invoiceFontFamily, family);
        // familyChoice leaves "marker" stored, so in a full run this also needs the stored value
        // to have been replaced by the asset in use.
        QCOMPARE(MyPreferences::getString(MState::_invoiceFontPrefKey()), before);
        QCOMPARE(rebuilds.size(), 0);
    }

    void sizeChoices()
    {
        MState s;
        QVERIFY(s._ensureInvoiceFontLoaded());
        QSignalSpy rebuilds(&s, &MState::rebuild);
        // "medium" is the size already in force and "huge" is no option; the result is the same
        // for both, so a caller can't tell them apart by it.
        QCOMPARE(s._selectInvoiceFontSize(QStringLiteral("medium")), MState::Choice::Unchanged);
        QCOMPARE(s._selectInvoiceFontSize(QStringLiteral("huge")), MState::Choice::Unchanged);
        QCOMPARE(rebuilds.size(), 0);
        QCOMPARE(s._selectInvoiceFontSize(QStringLiteral("extraLarge")), MState::Choice::Changed);
        QCOMPARE(s.fontScale, 1.3);
        QCOMPARE(MyPreferences::getString(MState::_invoiceFontSizePrefKey()), QStringLiteral("extraLarge"));
        QCOMPARE(rebuilds.size(), 1);
        // Puts the stored size back for later states. This writes the preference directly, so s
        // itself keeps its scale of 1.3.
        MyPreferences::setString(MState::_invoiceFontSizePrefKey(), QStringLiteral("medium"));

        QString field = QStringLiteral("medium");
        // _selectImageSize is static and gets the current value, the preference key and a setter,
        // so a local string can play the field without an MState.
        const auto set = [&field](const QString &k) { field = k; };
        const QString key = MState::_stampSizePrefKey();
        MyPreferences::setString(key, QStringLiteral("marker"));
        QCOMPARE(MState::_selectImageSize(field, QStringLiteral("medium"), key, set), MState::Choice::Unchanged);
        QCOMPARE(MState::_selectImageSize(field, QStringLiteral("giant"), key, set), MState::Choice::Unchanged);
        QCOMPARE(MyPreferences::getString(key), QStringLiteral("marker"));
        // A valid new size must reach both places: the field through the setter and the preference
        // under the key, replacing the marker.
        QCOMPARE(MState::_selectImageSize(field, QStringLiteral("verySmall"), key, set), MState::Choice::Changed);
        QCOMPARE(field, QStringLiteral("verySmall"));
        QCOMPARE(MyPreferences::getString(key), QStringLiteral("verySmall"));
    }
};

// The moc include after this is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestInvoiceOptions)
#include "tst_invoice_options.moc"
