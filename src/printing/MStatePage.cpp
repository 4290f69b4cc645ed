// The sheet page of the print state: A4, A5, A6 and custom sizes in three templates.

#include "printing/MState.h"

#include "core/Common.h"
#include "core/G.h"
#include "core/ImageDecode.h"
#include "core/JsonText.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/Test.h"
#include "db/Settings.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfTable.h"
#include "product/Product.h"
#include "product/SKU.h"
#include "records/InvoiceCost.h"
#include "records/Service.h"
#include "tools/DigitToWord.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <cmath>
#include <set>

using pdf::BlockPtr;

namespace {

// Builds the printable document from the state's data, as a paged sheet or as one tall roll page.
// The entry points first make sure that the invoice font is loaded, because text blocks take the
// family and scale at the moment they are made. Then largeDocument or miniDocument stacks header,
// lines, payments, totals and notes as blocks, and the PDF document lays them out when it is
// written. Preferences, colours and picture sizes are turned into numbers by small helpers that
// both layouts share. Footer and watermark are callbacks that run while pages are painted, so they
// carry copies of what they need.
const QColor kGrey(QStringLiteral("#f5f5f5"));

// A file that cannot be opened gives no value, while an empty file gives an empty array; callers
// can tell the two apart.
std::optional<QByteArray> resourceAsset(const QString &asset)
{
    QFile f(QStringLiteral(":/") + asset);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

// The reader lives in a function so that it exists at its first use, whatever the order of static
// initialisation. The returned reference lets setAssetReader replace it for the whole program.
MState::AssetReader &pageAssetReader()
{
    static MState::AssetReader reader = &resourceAsset;
    return reader;
}

// The names must match the keys of imageSizeLabels. A key offered there but absent here would be
// drawn at factor 1.0 and be replaced when the preference is next loaded.
const QList<QPair<QString, double>> &imageSizeOptions()
{
    static const QList<QPair<QString, double>> o{{QStringLiteral("veryLarge"), 1.5},
                                                 {QStringLiteral("large"), 1.2},
                                                 {QStringLiteral("medium"), 1.0},
                                                 {QStringLiteral("small"), 0.8},
                                                 {QStringLiteral("verySmall"), 0.5}};
    return o;
}

// These names must match the keys of fontSizeLabels for the same reason: a stored size is accepted
// only when it is found here.
const QList<QPair<QString, double>> &fontSizeOptions()
{
    static const QList<QPair<QString, double>> o{{QStringLiteral("small"), 0.85},
                                                 {QStringLiteral("medium"), 1.0},
                                                 {QStringLiteral("large"), 1.15},
                                                 {QStringLiteral("extraLarge"), 1.3}};
    return o;
}

// The empty result marks an unknown name, so the same lookup serves both to validate a stored
// option and to get its factor.
std::optional<double> optionFactor(const QList<QPair<QString, double>> &options, const QString &name)
{
    for (const auto &[n, f] : options)
        if (n == name)
            return f;
    return std::nullopt;
}

// The login name comes first, so users sharing one preference store keep separate choices. User
// "u1" with the logo suffix gives "u1__invoiceLogoSize".
QString userPref(const char *suffix) { return Login::getLoginUserName() + QLatin1String(suffix); }

// The setting packs red, green and blue into one integer, eight bits each with red highest.
// 3719107 gives 56, 191 and 195. Higher bits are masked off, and the colour is opaque.
QColor colorOfSetting(const QString &key, qint64 def)
{
    const qint64 v = Settings::getInt(key, def);
    return QColor::fromRgb(int((v >> 16) & 0xff), int((v >> 8) & 0xff), int(v & 0xff));
}

BlockPtr gap(double w, double h) { return std::make_shared<pdf::Spacer>(w, h); }

// Removes both the ASCII hyphen and the Unicode minus sign wherever they stand. It suits figures
// whose sign is told by the label in front: "-1,500" becomes "1,500".
QString noMinus(QString s)
{
    s.remove(u'-');
    s.remove(QChar(0x2212));
    return s;
}

// The watermark over every page: the text turned by 0.8 radians, as large as fits the
// content whole, at 12 % opacity.
pdf::Document::PagePainter watermarkPainter(const QFont &font, const QColor &color, const QString &watermark,
                                            double scale, bool faDigits)
{
    // All values are captured by copy, since the painter runs when the document is written, after
    // the method that made it has returned.
    return [font, color, watermark, scale, faDigits](QPainter &p, const QRectF &content, int, int) {
        const QString t = faDigits ? Common::enToFa(watermark) : watermark;
        QFont f = font;
        f.setPointSizeF(10 * scale);
        // Measuring against the painter's own device matters, because the same point size covers a
        // different number of units on a printer and on a PDF.
        const QFontMetricsF fm(f, p.device());
        const double w = fm.horizontalAdvance(t), h = fm.height();
        const double angle = 0.8;
        // Width and height of the upright box around the turned text. A text of 100 by 20 needs
        // about 84.0 by 85.7 at 0.8 radians.
        const double bw = w * std::cos(angle) + h * std::sin(angle), bh = w * std::sin(angle) + h * std::cos(angle);
        // The tighter direction decides. With the 84.0 by 85.7 box and a content area of 500 by
        // 700 the factors are 5.95 and 8.17, so 5.95 is used. The lower limit of 1 prevents a
        // division by zero.
        const double grow = std::min(content.width() / std::max(1.0, bw), content.height() / std::max(1.0, bh));
        f.setPointSizeF(10 * scale * grow);
        // Opacity, pen, font and transform are put back by the matching restore, so that nothing
        // painted later inherits them.
        p.save();
        p.setOpacity(0.12);
        p.setFont(f);
        p.setPen(color);
        p.translate(content.center());
        // Qt turns clockwise for positive degrees, so the negative angle makes the text rise from
        // left to right. The origin must already be at the centre, or the text would swing around
        // the page corner.
        p.rotate(-angle * 180 / M_PI);
        // The enlarged font is measured again, as text does not grow exactly in step with its
        // size. The 2 units on each side leave room for rounding.
        const QFontMetricsF big(f, p.device());
        const double bigW = big.horizontalAdvance(t);
        p.drawText(QRectF(-bigW / 2 - 2, -big.height() / 2, bigW + 4, big.height()), Qt::AlignCenter, t);
        p.restore();
    };
}

} // namespace

// --- Preferences and options ---

QString MState::_invoiceFontPrefKey() { return userPref("__invoiceFontAsset"); }
QString MState::_invoiceFontSizePrefKey() { return userPref("__invoiceFontSize"); }
QString MState::_logoSizePrefKey() { return userPref("__invoiceLogoSize"); }
QString MState::_stampSizePrefKey() { return userPref("__invoiceStampSize"); }
QString MState::_signSizePrefKey() { return userPref("__invoiceSignSize"); }
QString MState::_legacyLogoStampSignSizePrefKey() { return userPref("__invoiceLogoStampSignSize"); }

// Replacing the reader does not reload a font: a state that has already tried its load keeps that
// outcome, and a new state reads through the new reader.
void MState::setAssetReader(AssetReader reader)
{
    pageAssetReader() = reader ? std::move(reader) : AssetReader(&resourceAsset);
}

// An unknown option counts as medium, factor 1.0, so a bad value never makes a picture vanish.
double MState::_imageSizeScale(const QString &option) { return optionFactor(imageSizeOptions(), option).value_or(1.0); }

double MState::fontSizeScale(const QString &option) { return optionFactor(fontSizeOptions(), option).value_or(1.0); }

// Looks for a valid size under the picture's own key, then under the older key shared by all three
// pictures, and falls back to medium.
QString MState::_loadImageSizeOption(const QString &prefName)
{
    const QString own = MyPreferences::getString(prefName);
    const QString legacy = MyPreferences::getString(_legacyLogoStampSignSizePrefKey());
    QString result = QStringLiteral("medium");
    if (optionFactor(imageSizeOptions(), own))
        result = own;
    else if (optionFactor(imageSizeOptions(), legacy))
        result = legacy;
    // Writing the result back settles the choice: the next load finds a valid own value and no
    // longer depends on the shared key. An empty or unknown own value is replaced in the same way.
    if (result != own)
        MyPreferences::setString(prefName, result);
    return result;
}

void MState::_loadLogoStampSignSizes()
{
    logoSizeOption = _loadImageSizeOption(_logoSizePrefKey());
    stampSizeOption = _loadImageSizeOption(_stampSizePrefKey());
    signSizeOption = _loadImageSizeOption(_signSizePrefKey());
}

// This is the logo's height; its width follows in logoBlock. veryLarge gives 75 and verySmall 25.
double MState::logoSize() const { return 50 * _imageSizeScale(logoSizeOption); }

double MState::_stampAndSignatureBaseSize() const
{
    const MyPaper::PageFormat f = paper.getPageFromat();
    // A page without a height, such as a roll, is measured by its width alone; otherwise the zero
    // would win as the short side.
    const double shortSide = f.height > 0 ? std::min(f.width, f.height) : f.width;
    // Stamps grow with the paper within limits. A short side of 595 gives about 72.0, one of 200
    // gives 24.2 and is raised to 35.2, and one of 700 gives 84.7 and is cut to 77. The size
    // option is applied after this, so the final edge can lie outside the limits.
    return std::clamp(shortSide * 0.121, 35.2, 77.0);
}

double MState::stampSize() const { return _stampAndSignatureBaseSize() * _imageSizeScale(stampSizeOption); }
double MState::signSize() const { return _stampAndSignatureBaseSize() * _imageSizeScale(signSizeOption); }

// Themes 1 and 2 have their own pair of settings, so changing the colours of one leaves the other
// alone. Any other theme number gets white for both.
void MState::loadColors()
{
    if (selectedTheme == 1) {
        themeColor1 = colorOfSetting(QStringLiteral("invoice_theme_color_1_1"), 3719107);
        themeColor2 = colorOfSetting(QStringLiteral("invoice_theme_color_2_1"), 16053492);
    } else if (selectedTheme == 2) {
        themeColor1 = colorOfSetting(QStringLiteral("invoice_theme_color_1_2"), 16427802);
        themeColor2 = colorOfSetting(QStringLiteral("invoice_theme_color_2_2"), 15921393);
    } else {
        themeColor1 = themeColor2 = Qt::white;
    }
}

QColor MState::textColorOn(const QColor &background) const
{
    // Each channel is first made linear by the sRGB formula, because the luminance weights below
    // hold only for linear light.
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const double l = 0.2126 * channel(background.redF()) + 0.7152 * channel(background.greenF())
                     + 0.0722 * channel(background.blueF());
    // The threshold is the same as a luminance of about 0.337. White gives 1.05 squared, 1.10, and
    // takes textColor; pure red has luminance 0.2126, which gives 0.069, and takes
    // inverseTextColor.
    return (l + 0.05) * (l + 0.05) > 0.15 ? textColor : inverseTextColor;
}

// Works in four steps: list the fonts, settle which one is chosen, settle the size, load the file.
// Corrected preferences are stored before the file is read, so they stay corrected even when the
// load then fails.
bool MState::_loadInvoiceFont(QString *error)
{
    // The set drops paths listed twice and gives the list a fixed order, which also decides which
    // asset is taken when neither the stored one nor the default is present.
    std::set<QString> assets;
    QHash<QString, QString> families;
    // Without a manifest both collections stay empty and the default font below takes over. A
    // document that is not an array yields no entries and ends the same way.
    if (const auto manifest = pageAssetReader()(QStringLiteral("FontManifest.json"))) {
        const QJsonDocument doc = JsonText::readDocument(*manifest);
        for (const QJsonValue &entry : doc.array()) {
            // Malformed entries are passed over one by one, so a single bad entry does not cost
            // the other fonts.
            if (!entry.isObject() || !entry.toObject().value(QLatin1String("fonts")).isArray())
                continue;
            const QJsonValue family = entry.toObject().value(QLatin1String("family"));
            for (const QJsonValue &font : entry.toObject().value(QLatin1String("fonts")).toArray()) {
                const QJsonValue asset = font.toObject().value(QLatin1String("asset"));
                if (!font.isObject() || !asset.isString())
                    continue;
                const QString path = asset.toString();
                // The manifest may list fonts that are not meant for invoices; the folder and the
                // lower-case extension pick out the usable ones.
                if (!path.startsWith(QLatin1String("assets/fonts/"))
                    || !(path.endsWith(QLatin1String(".ttf")) || path.endsWith(QLatin1String(".otf"))))
                    continue;
                assets.insert(path);
                // An asset without a usable family name is still offered. _invoiceFontFamily then
                // derives the family from its file name.
                if (family.isString() && !family.toString().isEmpty())
                    families.insert(path, family.toString());
            }
        }
    }
    invoiceFontAssets = QStringList(assets.begin(), assets.end());
    // The list must not be empty, because the choice below falls back to its first element.
    if (invoiceFontAssets.isEmpty())
        invoiceFontAssets = {defaultFontAsset};
    fontFamilyByAsset = families;

    const QString stored = MyPreferences::getString(_invoiceFontPrefKey());
    // The stored asset is kept if it is still listed, then comes the default, then the first one
    // in order.
    QString choice = invoiceFontAssets.contains(stored)             ? stored
                     : invoiceFontAssets.contains(defaultFontAsset) ? defaultFontAsset
                                                                    : invoiceFontAssets.first();
    invoiceFontAsset = choice;
    // A stored choice that is no longer listed is overwritten, so later runs start from a valid
    // asset.
    if (choice != stored)
        MyPreferences::setString(_invoiceFontPrefKey(), choice);

    const QString size = MyPreferences::getString(_invoiceFontSizePrefKey(), QStringLiteral("medium"));
    // An unknown size becomes medium before the factor is taken, so the option shown and the scale
    // used agree.
    invoiceFontSize = optionFactor(fontSizeOptions(), size) ? size : QStringLiteral("medium");
    fontScale = fontSizeScale(invoiceFontSize);
    if (invoiceFontSize != size)
        MyPreferences::setString(_invoiceFontSizePrefKey(), invoiceFontSize);

    const std::optional<QString> loaded = _loadFontFile(invoiceFontAsset);
    if (!loaded) {
        // The reason names the asset that was tried. The choice itself stays in invoiceFontAsset,
        // while invoiceFontFamily is left as it was.
        if (error)
            *error = QStringLiteral("قلم فاکتور بارگذاری نشد: ") + invoiceFontAsset;
        return false;
    }
    invoiceFontFamily = *loaded;
    ++fontRevision;
    return true;
}

// Returns the family that the font database reports, which can differ from the manifest's name;
// text blocks need this one to find the font.
std::optional<QString> MState::_loadFontFile(const QString &asset)
{
    // The font database keeps what it was given for the life of the program: the bytes of one
    // asset are added once, whichever print screen asks.
    static QHash<QByteArray, QString> familyOfBytes;
    const std::optional<QByteArray> bytes = pageAssetReader()(asset);
    if (!bytes)
        return std::nullopt;
    // The key is the content, not the asset name. Two names with the same bytes share one entry,
    // and new bytes under an old name are loaded as a new font.
    if (familyOfBytes.contains(*bytes))
        return familyOfBytes.value(*bytes);
    const int id = QFontDatabase::addApplicationFontFromData(*bytes);
    // A negative id means the data was refused. That outcome is not remembered here, so a later
    // call with the same bytes tries again.
    const QStringList loaded = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    if (loaded.isEmpty())
        return std::nullopt;
    familyOfBytes.insert(*bytes, loaded.first());
    return loaded.first();
}

// m_fontLoaded has three states: empty before the first call, then true or false. A failure is
// kept as well, so later calls return at once with the same reason instead of reading the files
// again.
bool MState::_ensureInvoiceFontLoaded(QString *error)
{
    if (!m_fontLoaded)
        m_fontLoaded = _loadInvoiceFont(&m_fontError);
    if (!*m_fontLoaded && error)
        *error = m_fontError;
    return *m_fontLoaded;
}

// Digits, font, scale and colour are fixed here, when the block is made. A later change of these
// members shows only after the blocks are built again. A size of 10 at the factor 1.15 is drawn at
// 11.5.
std::shared_ptr<pdf::Text> MState::text(const QString &value, std::optional<QColor> color, double fontSize,
                                        Qt::Alignment textAlign)
{
    QFont font(invoiceFontFamily.value_or(QStringLiteral("Noto Naskh Arabic")));
    return std::make_shared<pdf::Text>(isFaNum ? Common::enToFa(value) : value, font, fontSize * fontScale,
                                       color.value_or(textColor), textAlign);
}

// --- Header ---

BlockPtr MState::logoBlock()
{
    // A logo that is absent or cannot be decoded gives a null block. The headers test for it and
    // then leave out the logo together with the gap beside it.
    const QImage img = logo ? ImageDecode::fromBytes(*logo, ImageDecode::Source::Network) : QImage();
    if (img.isNull())
        return nullptr;
    const double h = logoSize();
    // The height is fixed and the width keeps the proportions: a picture of 400 by 200 at height
    // 50 becomes 100 wide.
    return std::make_shared<pdf::Picture>(img, h * img.width() / std::max(1, img.height()), h);
}

// Themes 1 and 2 have their own header. Any other number gets the framed one, matching the
// fallback of loadColors.
BlockPtr MState::getHeader()
{
    if (selectedTheme == 1)
        return getHeader1();
    if (selectedTheme == 2)
        return getHeader2();
    return getHeader0();
}

// Puts the logo, title and numbers in a row above one framed column that holds the seller and, if
// wanted, the buyer. Empty values still print their labels here, unlike in partiesRow.
BlockPtr MState::getHeader0()
{
    QList<pdf::Row::Cell> top;
    if (BlockPtr l = logoBlock()) {
        top << pdf::Row::Cell{l, 0, 0, true};
        top << pdf::Row::Cell{gap(10, 1), 10};
    }
    // The title has the flexible share of the row, so it takes what the logo and the numbers leave
    // over.
    top << pdf::Row::Cell{text(invoiceTitle, std::nullopt, 14), 0, 1};
    top << pdf::Row::Cell{std::make_shared<pdf::Column>(
                              QList<BlockPtr>{text(QStringLiteral("شماره فاکتور: ") + QString::number(invoiceNumber)),
                                              text(QStringLiteral("تاریخ: ") + invoiceDate)}),
                          0, 0, true};

    // An invalid colour, the default, means no fill. The three cells share the width equally, so
    // the columns of successive lines stand under each other.
    const auto three = [this](const QString &a, const QString &b, const QString &c, QColor fill = QColor()) {
        auto row = std::make_shared<pdf::Row>(QList<pdf::Row::Cell>{
            {text(a), 0, 1}, {text(b, std::nullopt, 10, Qt::AlignHCenter), 0, 1}, {text(c), 0, 1}});
        auto box = std::make_shared<pdf::Box>(row);
        if (fill.isValid())
            box->fill(fill);
        return BlockPtr(box);
    };
    // The empty cells on both sides keep the title in the middle third, in line with the rows made
    // by the lambda above.
    const auto titled = [this](const QString &title) {
        auto row = std::make_shared<pdf::Row>(QList<pdf::Row::Cell>{
            {text(QString()), 0, 1}, {text(title, std::nullopt, 10, Qt::AlignHCenter), 0, 1}, {text(QString()), 0, 1}});
        auto box = std::make_shared<pdf::Box>(row);
        box->fill(kGrey);
        return BlockPtr(box);
    };
    QList<BlockPtr> parties{titled(QStringLiteral(" فروشنده")),
                            three(QStringLiteral(" نام: ") + sellerName, QStringLiteral(" شماره تماس: ") + sellerPhone,
                                  QStringLiteral(" آدرس: ") + sellerAddress)};
    // A delivery note leaves out the seller's official ids. The buyer's ids below depend on the
    // buyer block being shown, so a delivery note can still print those.
    if (!havale && officialIdsShown())
        parties << three(QStringLiteral(" کد پستی: ") + sellerPostalCode,
                         QStringLiteral(" شناسه ملی: ") + sellerCodeMelli,
                         QStringLiteral(" کد اقتصادی:  ") + sellerShomareEghtesadi);
    // A coloured spacer of height 1 serves as a dividing line. It is added even when no buyer
    // block follows.
    parties << std::make_shared<pdf::Spacer>(0, 1, textColor);
    if (showBuyerDetails()) {
        parties << titled(QStringLiteral(" خریدار"));
        parties << three(QStringLiteral(" نام: ") + buyerName, QStringLiteral(" شماره تماس: ") + buyerPhone,
                         QStringLiteral(" آدرس: ") + buyerAddress);
        if (officialIdsShown())
            parties << three(QStringLiteral(" کد پستی: ") + buyerPostalCode,
                             QStringLiteral(" شناسه ملی: ") + buyerCodeMelli,
                             QStringLiteral(" کد اقتصادی: ") + buyerShomareEghtesadi);
    }
    auto frame = std::make_shared<pdf::Box>(std::make_shared<pdf::Column>(parties));
    frame->border(0.5, textColor);
    return std::make_shared<pdf::Column>(
        QList<BlockPtr>{std::make_shared<pdf::Row>(top), gap(0, 6), frame, gap(0, 10)});
}

// Serves both coloured headers. They differ in sellerIdsInNotes: with true a delivery note prints
// the seller's official ids too, with false it leaves them out.
BlockPtr MState::partiesRow(bool sellerIdsInNotes)
{
    const auto box = [this](QList<BlockPtr> lines) {
        auto b = std::make_shared<pdf::Box>(std::make_shared<pdf::Column>(lines));
        b->padding(QMarginsF(6, 6, 6, 6)).border(0, 0, 3, 0, themeColor1);
        return BlockPtr(b);
    };
    // Lines without a value are dropped together with their label, so the box shrinks. The name is
    // added directly and therefore stays even when empty.
    const auto add = [this](QList<BlockPtr> &lines, const QString &label, const QString &value) {
        if (!value.isEmpty())
            lines << text(label + value);
    };
    QList<BlockPtr> seller{text(QStringLiteral(" فروشنده"), themeColor1), text(QStringLiteral(" نام: ") + sellerName)};
    add(seller, QStringLiteral(" تلفن: "), sellerPhone);
    add(seller, QStringLiteral(" آدرس: "), sellerAddress);
    if ((sellerIdsInNotes || !havale) && officialIdsShown()) {
        add(seller, QStringLiteral(" کد اقتصادی:  "), sellerShomareEghtesadi);
        add(seller, QStringLiteral(" شناسه ملی: "), sellerCodeMelli);
        add(seller, QStringLiteral(" کد پستی: "), sellerPostalCode);
    }
    QList<pdf::Row::Cell> cells{{gap(6, 1), 6}, {box(seller), 0, 1}};
    // Without buyer details the seller's box is the one flexible cell and takes the whole width.
    if (showBuyerDetails()) {
        QList<BlockPtr> buyer{text(QStringLiteral(" خریدار"), themeColor1), text(QStringLiteral(" نام: ") + buyerName)};
        add(buyer, QStringLiteral(" شماره تماس: "), buyerPhone);
        add(buyer, QStringLiteral(" آدرس: "), buyerAddress);
        if (officialIdsShown()) {
            add(buyer, QStringLiteral(" کد پستی: "), buyerPostalCode);
            add(buyer, QStringLiteral(" کد اقتصادی: "), buyerShomareEghtesadi);
            add(buyer, QStringLiteral(" شناسه ملی: "), buyerCodeMelli);
        }
        cells << pdf::Row::Cell{box(buyer), 0, 1};
    }
    return std::make_shared<pdf::Row>(cells, false);
}

BlockPtr MState::getHeader1()
{
    // The band's colour comes from a setting and may be dark or light, so the text on it needs the
    // contrast rule; the parties below stand on the page and use the normal colours.
    const QColor on = textColorOn(themeColor1);
    QList<pdf::Row::Cell> band;
    if (BlockPtr l = logoBlock()) {
        band << pdf::Row::Cell{l, 0, 0, true};
        band << pdf::Row::Cell{gap(6, 1), 6};
    }
    band << pdf::Row::Cell{text(invoiceTitle, on, 14), 0, 1};
    band << pdf::Row::Cell{gap(6, 1), 6};
    band << pdf::Row::Cell{std::make_shared<pdf::Column>(QList<BlockPtr>{
                               text(QStringLiteral("شماره فاکتور: ") + QString::number(invoiceNumber), on),
                               text(QStringLiteral("تاریخ: ") + invoiceDate, on)}),
                           0, 0, true};
    auto bandBox = std::make_shared<pdf::Box>(std::make_shared<pdf::Row>(band));
    bandBox->padding(QMarginsF(8, 8, 8, 8)).fill(themeColor1);
    // The false leaves the seller's official ids off a delivery note in this theme.
    return std::make_shared<pdf::Column>(QList<BlockPtr>{bandBox, gap(0, 12), partiesRow(false), gap(0, 10)});
}

BlockPtr MState::getHeader2()
{
    const QColor on = textColorOn(themeColor1);
    // The band follows the logo's size option even when there is no logo: 60 at medium, 90 at
    // veryLarge.
    const double rowHeight = 60 * _imageSizeScale(logoSizeOption);
    // A spacer without width holds the row at its minimum height. The 16 is the padding of 8 above
    // and below, so at medium the inner 44 make up the full 60.
    QList<pdf::Row::Cell> band{{gap(0, rowHeight - 16), 0}};
    if (BlockPtr l = logoBlock()) {
        band << pdf::Row::Cell{l, 0, 0, true};
        band << pdf::Row::Cell{gap(6, 1), 6};
    }
    band << pdf::Row::Cell{text(invoiceTitle, on, 14), 0, 1};
    auto bandBox = std::make_shared<pdf::Box>(std::make_shared<pdf::Row>(band));
    bandBox->padding(QMarginsF(8, 8, 8, 8)).gradient(inverseTextColor, themeColor1, 0.11);
    // The number and date stand outside the gradient band, so they keep the normal text colour.
    auto numbers = std::make_shared<pdf::Box>(std::make_shared<pdf::Column>(
        QList<BlockPtr>{text(QStringLiteral(" شماره فاکتور: ") + QString::number(invoiceNumber)),
                        text(QStringLiteral(" تاریخ: ") + invoiceDate)}));
    numbers->padding(QMarginsF(4, 4, 4, 4)).border(0, 0, 0, 3, themeColor1);
    // The leading spacer again secures the minimum height, this time for the band and the number
    // box together.
    auto top = std::make_shared<pdf::Row>(
        QList<pdf::Row::Cell>{{gap(0, rowHeight), 0}, {bandBox, 0, 1}, {numbers, 0, 0, true}});
    return std::make_shared<pdf::Column>(QList<BlockPtr>{top, gap(0, 12), partiesRow(true), gap(0, 10)});
}

// --- Lines table ---

QList<MState::ColumnWidth> MState::getColumeWidth(const QStringList &headers) const
{
    // Each column starts without a fixed width and with flex 1, so a header missing from the list
    // below gets an ordinary share.
    QList<ColumnWidth> widths(headers.size());
    if (!widths.isEmpty())
        widths[0].fixed = 20;
    // Index 1 is right because linesTable adds the picture directly after the row number. Moving
    // that column means changing this index.
    if (showProductImage && widths.size() > 1)
        widths[1].fixed = 50;
    const QList<QPair<QString, double>> flex{{QStringLiteral("کد"), 0.5},    {QStringLiteral("نام کالا یا خدمات"), 2},
                                             {QStringLiteral("فی"), 0.7},    {QStringLiteral("تعداد"), 0.5},
                                             {QStringLiteral("واحد"), 0.5},  {QStringLiteral("مالیات"), 0.5},
                                             {QStringLiteral("تخفیف"), 0.5}, {QStringLiteral("شرح"), 1}};
    // Columns are found by their header text, since their positions shift with the switches. The
    // texts must equal those of the header row exactly, or the column silently keeps flex 1. The
    // name with 2 gets four times the share of the count with 0.5.
    for (const auto &[header, factor] : flex) {
        const qsizetype i = headers.indexOf(header);
        if (i >= 0 && widths[i].fixed < 0)
            widths[i].flex = factor;
    }
    if (shouldShowQuantityPerCartonColumn()) {
        const qsizetype i = headers.indexOf(QStringLiteral("تعداد در کارتن"));
        if (i >= 0)
            widths[i].flex = 0.65;
    }
    return widths;
}

// Turns the rows into table cells, column by column under the current switches. The first row must
// be the header row and the last one the totals row, as numbering and column widths rely on those
// places.
BlockPtr MState::linesTable()
{
    // A sale or purchase id takes precedence, so a return is recognised only when that id is not
    // set.
    const bool isReturn = backBuySellId > 0 && buySellId <= 0;
    // The coloured themes get extra padding above and below each cell; the plain one has none.
    const double e = selectedTheme == 1 || selectedTheme == 2 ? 4 : 0;
    const QString imgDir = G::imgDir();
    QList<QList<BlockPtr>> cells;
    QList<QColor> backgrounds;
    QStringList headers;
    for (qsizetype index = 0; index < rows.size(); ++index) {
        const RowStruct &r = rows.at(index);
        const auto cell = [this, e](const QString &value) {
            auto t = text(value, std::nullopt, 10, Qt::AlignHCenter);
            t->setWordsOnly(true);
            auto b = std::make_shared<pdf::Box>(t);
            b->padding(QMarginsF(1, e, 1, e));
            return BlockPtr(b);
        };
        QList<BlockPtr> row;
        QStringList texts;
        // Every column goes through here, so blocks and texts stay in step. The texts of the first
        // row become the header list, where an index must mean the same column as in the table.
        const auto add = [&](const QString &value, BlockPtr custom = nullptr) {
            row << (custom ? custom : cell(value));
            texts << value;
        };
        // The index serves as the row number because the header holds index 0. Five rows print the
        // header, 1, 2, 3 and then the star of the totals row.
        const QString number = r.isFirstRow               ? QStringLiteral("ردیف")
                               : index + 1 == rows.size() ? QStringLiteral("*")
                                                          : QStringLiteral(" %1 ").arg(index);
        add(number, text(number, std::nullopt, 7, Qt::AlignHCenter));
        if (showProductImage) {
            if (r.isFirstRow) {
                add(QStringLiteral("تصویر"));
            } else {
                QString file;
                // The first id that is set decides: cost, service, SKU, then product. The SKU
                // stands before the product so that a variant shows its own picture when the row
                // carries both ids. A row with none of them gets an empty cell.
                if (r.invoiceCostId > 0)
                    file = InvoiceCost::preImageName + QString::number(r.invoiceCostId);
                else if (r.serviceId > 0)
                    file = Service::preImageName + QString::number(r.serviceId);
                else if (r.skuId >= 1)
                    file = SKU::preImageName + QString::number(r.skuId);
                else if (r.productId >= 1)
                    file = Product::preImageName + QString::number(r.productId);
                const QString path = file.isEmpty() ? QString() : imgDir + file + QStringLiteral(".jpg");
                // Row pictures come from the server: decoded only by the safe decoder, at the
                // size drawn.
                const QImage img =
                    !path.isEmpty() && QFileInfo::exists(path)
                        ? ImageDecode::fromFileCovering(path, ImageDecode::Source::Network, QSize(50, 50))
                        : QImage();
                // The cell is added even without a picture. Leaving it out would move the row's
                // later cells one column over.
                add(QString(), img.isNull() ? BlockPtr(text(QString()))
                                            : BlockPtr(std::make_shared<pdf::Picture>(img, 50, 50, false)));
            }
        }
        // From here on the conditions read the state, not the row, so the header, each line and
        // the totals get the same columns. A condition on the row's own data would break the
        // table's shape.
        if (showProductCode)
            add(r.code);
        add(r.name);
        add(r.count);
        add(r.unit);
        if (shouldShowQuantityPerCartonColumn())
            add(r.countInCarton);
        if (!havale)
            add(r.fee);
        // A return has neither this column nor the discount column, but it keeps the two tax
        // columns further down.
        if (haveTax && !isReturn && !havale)
            add(r.sum);
        // hideOff takes effect only when there is neither tax nor a line discount. A percentage,
        // if the row has one, is printed in place of the amount.
        if (!havale && !isReturn && (haveTax || hasLineOff || !hideOff))
            add(r.offPercent.isEmpty() ? r.off : r.offPercent);
        if (haveTax && !havale)
            add(r.sumAfterOff);
        if (haveTax && !havale)
            add(r.tax);
        if (!havale)
            add(r.rowSum);
        if (showProductInfo && !havale)
            add(r.invoiceInfo);
        // With no rows the list stays empty and the table gets no columns.
        if (index == 0)
            headers = texts;
        cells << row;
        // The plain theme alternates two fills starting with grey for the header; the coloured
        // themes give all rows the same one.
        if (selectedTheme == 1 || selectedTheme == 2)
            backgrounds << themeColor2;
        else
            backgrounds << (index % 2 == 0 ? kGrey : inverseTextColor);
    }
    QList<pdf::Table::ColumnWidth> widths;
    // The widths can be worked out only now, once the header texts of the visible columns are
    // known.
    for (const ColumnWidth &w : getColumeWidth(headers))
        widths << pdf::Table::ColumnWidth{w.fixed, w.flex};
    const bool coloured = selectedTheme == 1 || selectedTheme == 2;
    return std::make_shared<pdf::Table>(widths, cells, backgrounds, coloured ? 2 : 0.5,
                                        coloured ? inverseTextColor : textColor, true);
}

// --- Totals, stamps, receipt, payments ---

BlockPtr MState::totalsTable()
{
    // The kind is read from the ids in a fixed order: sale or purchase first, then return, then
    // pre-invoice. These two flags must keep that order, or a document with two ids would count as
    // both.
    const bool isReturn = backBuySellId > 0 && buySellId <= 0;
    const bool isPre = preInvoiceId > 0 && buySellId <= 0 && backBuySellId <= 0;
    const bool coloured = selectedTheme == 1 || selectedTheme == 2;
    const QString cur = u' ' + G::currency();
    QList<BlockPtr> lines;
    const auto line = [&](const QString &t) { lines << text(t + cur); };
    // A return prints no sub-total, other discount or payment, and a pre-invoice no payment:
    // those documents have none.
    if (!isReturn)
        line(QStringLiteral("جمع جز: ") + amount(feeSum));
    // A line discount or tax of zero is left out altogether. The comparison is on exact decimals,
    // so no rounding can hide a small amount.
    if (offSum > Decimal())
        line(QStringLiteral("تخفیف سطری: ") + amount(offSum));
    // The text may already carry Persian digits, so it is turned into Latin ones before the
    // comparison with zero.
    if (!isReturn && Common::faToEn(otherOff) != QLatin1String("0"))
        line(QStringLiteral("سایر تخفیف ها: ") + otherOff);
    if (taxSum > Decimal())
        line(QStringLiteral("مالیات : ") + amount(taxSum));
    if (!isReturn && !isPre)
        line(QStringLiteral("پرداخت: ") + paid);
    if (showPreviosDebt) {
        // A positive old debt is the seller's claim. Zero and negative values go to the buyer's
        // line, where the sign is dropped because the label tells it.
        if (Test::tDouble(previousDebt) > 0)
            line(QStringLiteral("طلب قبلی فروشنده: ") + previousDebt);
        else
            line(QStringLiteral("طلب قبلی خریدار: ") + noMinus(previousDebt));
    }
    // The sign picks the label and is then removed from the figure. On a sale a payable of
    // "-2,000" prints as the buyer's claim of 2,000.
    const bool negative = Test::tDouble(payable) < 0;
    const QString label = !negative ? QStringLiteral("مبلغ قابل پرداخت: ")
                          : isBuy   ? QStringLiteral("مانده خریدار: ")
                                    : QStringLiteral("طلب خریدار: ");
    const QString payableText = label + noMinus(payable) + cur;
    if (coloured) {
        // The payable stands out as a filled band in the coloured themes, which again needs the
        // contrast rule for its text.
        auto band = std::make_shared<pdf::Box>(text(payableText, textColorOn(themeColor1)));
        band->padding(QMarginsF(0, 10, 0, 10)).fill(themeColor1);
        lines << band;
    } else {
        lines << text(payableText);
    }
    if (showLastPriceAsWord) {
        lines << gap(0, 2) << std::make_shared<pdf::Spacer>(0, 1, Qt::black) << gap(0, 2);
        // The words are made from the figure without its sign, so they match the payable line
        // above.
        lines << text(DigitToWord::toWord(Common::getDoubleString(noMinus(payable))) + cur);
    }
    auto totals = std::make_shared<pdf::Box>(std::make_shared<pdf::Column>(lines));
    totals->padding(QMarginsF(4, 4, 4, 4));

    // The label is always printed, but the pictures only where asked; the other party's box stays
    // free for a signature by hand.
    const auto stampBox = [this](const QString &label, bool withPictures) {
        QList<BlockPtr> squares;
        if (withPictures) {
            const auto square = [](const std::optional<QByteArray> &bytes, double edge) {
                // A picture that is absent or cannot be decoded becomes an empty image, and the
                // block is still made with the full edge length.
                const QImage img = bytes ? ImageDecode::fromBytes(*bytes, ImageDecode::Source::Network) : QImage();
                return BlockPtr(std::make_shared<pdf::Picture>(img, edge, edge));
            };
            squares << square(stamp, stampSize()) << square(sign, signSize());
        }
        QList<BlockPtr> content{text(label, std::nullopt, 10, Qt::AlignHCenter)};
        if (!squares.isEmpty())
            content << std::make_shared<pdf::Wrap>(squares, 5, 5, true);
        auto box = std::make_shared<pdf::Box>(std::make_shared<pdf::Column>(content));
        box->padding(QMarginsF(4, 4, 4, 4));
        return box;
    };
    // The shop is the seller on a sale and the buyer on a purchase, so its stamp and signature go
    // to one of the two boxes, never both.
    auto seller = stampBox(QStringLiteral("مهر و امضای فروشنده"), !isBuy);
    auto buyer = stampBox(QStringLiteral("مهر و امضای خریدار"), isBuy);
    const double sep = coloured ? 3 : 0.5;
    const QColor sepColor = coloured ? themeColor1 : textColor;
    // The separators sit on boxes around the first two cells, so the contents keep their own
    // padding and the totals need no line of their own.
    auto sellerCell = std::make_shared<pdf::Box>(seller);
    sellerCell->border(sep, 0, 0, 0, sepColor);
    auto buyerCell = std::make_shared<pdf::Box>(buyer);
    buyerCell->border(sep, 0, 0, 0, sepColor);
    auto row = std::make_shared<pdf::Row>(
        QList<pdf::Row::Cell>{{sellerCell, 0, 1, true}, {buyerCell, 0, 1, true}, {totals, 0, 1, true}}, false);
    // The coloured themes stand without an outer frame; the plain one is framed like its header.
    if (coloured)
        return row;
    auto frame = std::make_shared<pdf::Box>(row);
    frame->border(0.5, textColor);
    return frame;
}

// Takes the place of the totals on a delivery note, so no amounts appear there.
BlockPtr MState::receiptBox()
{
    auto box = std::make_shared<pdf::Box>(std::make_shared<pdf::Column>(QList<BlockPtr>{
        text(QStringLiteral("کالاها صحیح و سالم تحویل گرفته شد.")), text(QStringLiteral("امضای تحویل گیرنده: "))}));
    box->padding(QMarginsF(4, 4, 4, 4)).border(1, textColor);
    return box;
}

// paymentDetails must be set, since it is read here without a test. Both callers check it together
// with the switch.
BlockPtr MState::paymentsBox()
{
    const auto table = [this](const QList<QStringList> &data) {
        QList<QList<BlockPtr>> cells;
        QList<QColor> backgrounds;
        for (qsizetype i = 0; i < data.size(); ++i) {
            QList<BlockPtr> row;
            for (const QString &v : data[i]) {
                auto b = std::make_shared<pdf::Box>(text(v, std::nullopt, 10, Qt::AlignHCenter));
                b->padding(QMarginsF(3, 1, 3, 1));
                row << b;
            }
            cells << row;
            // The first row holds the header texts and is filled grey. An invalid colour leaves
            // the other rows without a fill.
            backgrounds << (i == 0 ? kGrey : QColor());
        }
        // The number of columns comes from the header row, and all of them keep the default width.
        // Each record must therefore have as many texts as its header.
        QList<pdf::Table::ColumnWidth> widths(data.isEmpty() ? 0 : data.first().size());
        return BlockPtr(std::make_shared<pdf::Table>(widths, cells, backgrounds, 0.5, textColor, false));
    };
    QList<BlockPtr> items{text(QStringLiteral("جزییات پرداخت:"))};
    // An empty list means no table at all, not even a header; the test also keeps an empty table
    // from being laid out.
    if (!paymentDetails->payments.isEmpty())
        items << table(paymentDetails->payments);
    items << gap(4, 10);
    if (!paymentDetails->cheques.isEmpty())
        items << table(paymentDetails->cheques);
    auto box = std::make_shared<pdf::Box>(std::make_shared<pdf::Wrap>(items, 0, 0));
    box->padding(QMarginsF(4, 4, 4, 4)).border(0.5, textColor);
    return box;
}

// --- The document ---

std::optional<QByteArray> MState::getLargeInvoice(QString *error)
{
    // Both steps report through the same error: building fails when the font cannot be loaded,
    // writing when the document cannot be produced.
    std::unique_ptr<pdf::Document> doc = largeDocument(error);
    if (!doc)
        return std::nullopt;
    return doc->toPdf(invoiceTitle, error);
}

bool MState::paintLargeInvoice(QPagedPaintDevice &device, QString *error)
{
    std::unique_ptr<pdf::Document> doc = largeDocument(error);
    // Writing is tried only with a document in hand, and its own result becomes the answer.
    return doc && doc->write(device, error);
}

std::unique_ptr<pdf::Document> MState::largeDocument(QString *error)
{
    // This has to come first, as the blocks below take the font family and scale while they are
    // being made.
    if (!_ensureInvoiceFontLoaded(error))
        return nullptr;
    // Roll papers have no fixed page height, so they are handed to the roll layout. A caller of
    // the sheet functions thus gets the roll page for them.
    if (paper.paperType == QLatin1String("8cm") || paper.paperType == QLatin1String("5cm"))
        return miniDocument();
    const MyPaper::PageFormat format = paper.getPageFromat();
    auto owned = std::make_unique<pdf::Document>();
    pdf::Document &doc = *owned;
    doc.pageSize = QSizeF(format.width, format.height);
    doc.margin = margin;
    // The footer's space grows with the font: at the factor 1.3 it is 18.2 for text of size 11.7.
    doc.footerHeight = 14 * fontScale;

    // The order in which blocks are added is their order on paper.
    doc.blocks << getHeader() << gap(0, 6) << linesTable();
    // The details are loaded data and the switch is the user's choice; paymentsBox needs the
    // first, so both are tested.
    if (paymentDetails && showInvoicePaymentDetails)
        doc.blocks << gap(0, 6) << paymentsBox();
    doc.blocks << gap(0, 6) << (havale ? receiptBox() : totalsTable()) << gap(0, 6);
    const auto note = [this](const QString &t) { return std::make_shared<pdf::NoteBox>(text(t), 4, 0.5, textColor); };
    // On the sheet the note depends on its switch as well as on having text; the roll layout tests
    // the text alone.
    if (showInvoiceInfo && !invoiceInfo.isEmpty())
        doc.blocks << note(invoiceInfo);
    doc.blocks << gap(0, 6);
    if (!invoiceFooter.isEmpty())
        doc.blocks << note(invoiceFooter);

    // These copies are for the callbacks. They run when the document is written, and by capturing
    // values instead of the state they stay valid on their own.
    const QFont font(invoiceFontFamily.value_or(QString()));
    const QColor color = textColor;
    const bool faDigits = isFaNum;
    const double scale = fontScale;
    // Page number and count arrive as arguments because the count is known only after the blocks
    // have been laid out.
    doc.footer = [font, color, faDigits, scale](QPainter &p, const QRectF &content, int page, int pages) {
        QString t =
            QStringLiteral("صفحه: ") + QString::number(page) + QStringLiteral(" از ") + QString::number(pages) + u' ';
        if (faDigits)
            t = Common::enToFa(t);
        QFont f = font;
        f.setPointSizeF(9 * scale);
        p.setFont(f);
        p.setPen(color);
        // AlignAbsolute keeps the text at the right edge even when the layout direction is right
        // to left, where Qt would otherwise swap the sides.
        p.drawText(content, Qt::AlignBottom | Qt::AlignRight | Qt::AlignAbsolute, t);
    };
    const QString watermark = invoiceWatermark;
    // A watermark of blanks alone sets no overlay.
    if (!watermark.trimmed().isEmpty()) {
        doc.overlay = watermarkPainter(font, color, watermark, scale, faDigits);
    }
    return owned;
}

// --- The roll page (8 and 5 cm receipts) ---

double MState::miniLogoSize() const { return 100 * _imageSizeScale(logoSizeOption); }

std::optional<QByteArray> MState::getMiniSize(QString *error)
{
    // miniDocument does not check the font itself, so it has to be loaded before that call.
    if (!_ensureInvoiceFontLoaded(error))
        return std::nullopt;
    return miniDocument()->toPdf(invoiceTitle, error);
}

// Builds the receipt as one column and centres it on the paper. It shares the totals' rules with
// totalsTable but not its code or all of its labels, so a change to those rules has to be made in
// both.
std::unique_ptr<pdf::Document> MState::miniDocument()
{
    const MyPaper::PageFormat format = paper.getPageFromat();
    auto doc = std::make_unique<pdf::Document>();
    // The height of 0 asks for a page as tall as its content, so the receipt is not split.
    doc->pageSize = QSizeF(format.width, 0);
    doc->margin = 4;
    const QString cur = G::currency();
    const auto framed = [this](BlockPtr child, double border, QMarginsF padding) {
        auto box = std::make_shared<pdf::Box>(std::move(child));
        box->padding(padding).border(border, textColor);
        return box;
    };
    const auto rule = [this](double h) { return std::make_shared<pdf::Spacer>(0, h, textColor); };
    // The height includes the line itself: 8 gives 3.5 blank, a line of 1 and 3.5 blank.
    const auto divider = [](double h, QColor color) {
        return std::make_shared<pdf::Column>(
            QList<BlockPtr>{gap(0, (h - 1) / 2), std::make_shared<pdf::Spacer>(0, 1, color), gap(0, (h - 1) / 2)});
    };
    // Most receipt text is one size below the sheet's 10, because the paper is narrow.
    const auto small = [this](const QString &t, Qt::Alignment a = Qt::AlignRight) {
        return text(t, std::nullopt, 9, a);
    };

    // The header block.
    QList<BlockPtr> header;
    const QImage img = logo ? ImageDecode::fromBytes(*logo, ImageDecode::Source::Network) : QImage();
    const double logoWidth = miniLogoSize();
    // Here the option sets the logo's width and the height follows, the reverse of the sheet: 400
    // by 200 at width 100 becomes 50 high. Without a logo just a thin gap remains.
    if (img.isNull())
        header << gap(logoWidth, 1);
    else
        header << std::make_shared<pdf::Row>(QList<pdf::Row::Cell>{
            {gap(0, 1), 0, 1},
            {std::make_shared<pdf::Picture>(img, logoWidth, logoWidth * img.height() / std::max(1, img.width()), false),
             logoWidth},
            {gap(0, 1), 0, 1}});
    header << text(invoiceTitle, std::nullopt, 14, Qt::AlignHCenter);
    // Returns and pre-invoices have no sale id and print no number here, only the date.
    if (buySellId > 0)
        header << small(QStringLiteral("شماره فاکتور: ") + QString::number(invoiceNumber), Qt::AlignHCenter);
    header << small(QStringLiteral("تاریخ: ") + invoiceDate, Qt::AlignHCenter);
    header << gap(0, 10);
    QList<BlockPtr> parties{small(QStringLiteral("فروشنده: ") + sellerName),
                            small(QStringLiteral("شماره تماس: ") + sellerPhone),
                            small(QStringLiteral("آدرس: ") + sellerAddress), divider(8, textColor)};
    if (showBuyerDetails())
        parties << small(QStringLiteral("خریدار: ") + buyerName) << small(QStringLiteral("شماره تماس: ") + buyerPhone)
                << small(QStringLiteral("آدرس: ") + buyerAddress);
    header << framed(std::make_shared<pdf::Column>(parties), 1, QMarginsF(4, 0, 4, 4)) << gap(0, 4);

    // The items box.
    QList<BlockPtr> items{text(QStringLiteral("کالاها یا خدمات "), std::nullopt, 10, Qt::AlignHCenter), rule(1)};
    const auto strip = [](QList<pdf::Row::Cell> cells, QColor fill) {
        auto box = std::make_shared<pdf::Box>(std::make_shared<pdf::Row>(std::move(cells)));
        box->fill(fill);
        return box;
    };
    for (int i = 0; i < rows.size(); ++i) {
        const RowStruct &r = rows.at(i);
        // The column headings are of no use in this layout. Skipping by flag leaves the index
        // alone, so it still equals the row number of the line.
        if (r.isFirstRow)
            continue;
        // The last row is the totals row. It gets no name strip, and its amounts are labelled as
        // totals.
        const bool last = i == rows.size() - 1;
        if (!last) {
            QList<pdf::Row::Cell> cells{
                {text(u' ' + QString::number(i) + u' ', std::nullopt, 7, Qt::AlignHCenter), 0, 0, true}};
            // The code takes a share of the strip only when the line has one, so the name gains
            // the room otherwise. Unlike in the sheet's table, the strips need not line up.
            if (showProductCode && !r.code.isEmpty())
                cells << pdf::Row::Cell{small(r.code, Qt::AlignHCenter), 0, 1};
            cells << pdf::Row::Cell{small(r.name, Qt::AlignHCenter), 0, 2};
            if (!havale)
                cells << pdf::Row::Cell{small(QStringLiteral("فی: ") + r.fee, Qt::AlignHCenter), 0, 2};
            items << strip(cells, kGrey);
        }
        QList<pdf::Row::Cell> amounts{
            {small((last ? QStringLiteral("تعداد کل: ") : QStringLiteral("تعداد: ")) + r.count + u' ' + r.unit,
                   Qt::AlignHCenter),
             0, 2}};
        // A delivery note shows quantities alone. The currency is added to the grand total but not
        // to each line, which saves width.
        if (!havale)
            amounts << pdf::Row::Cell{small(last ? QString(QStringLiteral("جمع کل: ") + r.rowSum + cur)
                                                 : QString(QStringLiteral("جمع: ") + r.rowSum),
                                            Qt::AlignHCenter),
                                      0, 2};
        items << strip(amounts, inverseTextColor);
        if (showProductInfo && !r.invoiceInfo.isEmpty())
            items << strip({{small(r.invoiceInfo, Qt::AlignHCenter), 0, 1}}, kGrey);
        // The line separates products; after the totals the frame of the box closes the list.
        if (!last)
            items << rule(1.5);
    }
    auto itemsBox = std::make_shared<pdf::Box>(std::make_shared<pdf::Column>(items));
    itemsBox->border(2, textColor);

    QList<BlockPtr> body = header;
    body << itemsBox;
    if (paymentDetails && showInvoicePaymentDetails)
        body << gap(0, 6) << paymentsBox() << gap(0, 6);
    body << gap(0, 4);

    // As on the sheet, a delivery note ends with the receipt text in place of the amounts.
    if (havale) {
        body << framed(
            std::make_shared<pdf::Column>(QList<BlockPtr>{small(QStringLiteral("کالاها صحیح و سالم تحویل گرفته شد.")),
                                                          small(QStringLiteral("امضای تحویل گیرنده: "))}),
            1, QMarginsF(4, 4, 4, 4));
    } else {
        // The same order of ids as in totalsTable decides the kind, so both layouts agree on what
        // is left out.
        const bool isReturn = backBuySellId > 0 && buySellId <= 0;
        const bool isPre = preInvoiceId > 0 && buySellId <= 0 && backBuySellId <= 0;
        const QString c = u' ' + cur;
        QList<BlockPtr> t;
        // As on the sheet: a return has no sub-total, other discount or payment, a pre-invoice no payment.
        if (!isReturn)
            t << small(QStringLiteral("جمع جز: ") + amount(feeSum) + c);
        if (offSum > Decimal())
            t << small(QStringLiteral("تخفیف سطری: ") + amount(offSum) + c);
        // Persian digits are turned into Latin ones first, so a zero in either script is
        // recognised.
        if (!isReturn && Common::faToEn(otherOff) != QLatin1String("0"))
            t << text(QStringLiteral("سایر تخفیف ها: ") + otherOff + c);
        if (taxSum > Decimal())
            t << text(QStringLiteral("مالیات : ") + amount(taxSum) + c);
        if (!isReturn && !isPre)
            t << small(QStringLiteral("پرداخت: ") + paid);
        // Only a value above zero is shown as the seller's claim. Zero and below go to the buyer's
        // line without their sign.
        if (showPreviosDebt)
            t << text((Test::tDouble(previousDebt) > 0 ? QStringLiteral("طلب قبلی فروشنده: ") + previousDebt
                                                       : QStringLiteral("طلب قبلی خریدار: ") + noMinus(previousDebt))
                      + c);
        // The label carries the sign, so it has to be chosen before noMinus strips it from the
        // figure.
        const bool negative = Test::tDouble(payable) < 0;
        const QString label = !negative                  ? QStringLiteral("مبلغ قابل پرداخت: ")
                              : isBuy && showPreviosDebt ? QStringLiteral("طلب فروشنده: ")
                              : isBuy                    ? QStringLiteral("طلب خریدار: ")
                                                         : QStringLiteral("طلب مشتری: ");
        t << small(label + noMinus(payable) + c);
        if (showLastPriceAsWord)
            t << divider(5, Qt::black) << small(DigitToWord::toWord(Common::getDoubleString(noMinus(payable))) + c);
        body << framed(std::make_shared<pdf::Column>(t), 1, QMarginsF(4, 4, 4, 4));
    }
    const auto note = [&](const QString &t) {
        return framed(std::make_shared<pdf::Row>(QList<pdf::Row::Cell>{{small(t), 0, 1}}), 1, QMarginsF(4, 4, 4, 4));
    };
    // Any filled note is printed here, without asking showInvoiceInfo.
    if (!invoiceInfo.isEmpty())
        body << note(invoiceInfo);
    if (!invoiceFooter.isEmpty())
        body << note(invoiceFooter);
    body << gap(0, 4);
    // At most 300 wide, centred on a wider page.
    const double width = std::min(300.0, format.width - 8);
    // The outer cells share the rest equally, which centres the column. The 8 is the margin of 4
    // on both sides: a width of 400 gives a column of 300 with 46 left on each side, and a width
    // of 226 gives a column of 218.
    doc->blocks << std::make_shared<pdf::Row>(
        QList<pdf::Row::Cell>{{gap(0, 1), 0, 1}, {std::make_shared<pdf::Column>(body), width}, {gap(0, 1), 0, 1}});

    const QString watermark = invoiceWatermark;
    // On the roll the watermark is limited to delivery notes, while the sheet prints it on each
    // kind of document.
    if (havale && !watermark.trimmed().isEmpty()) {
        doc->overlay =
            watermarkPainter(QFont(invoiceFontFamily.value_or(QString())), textColor, watermark, fontScale, isFaNum);
    }
    return doc;
}
