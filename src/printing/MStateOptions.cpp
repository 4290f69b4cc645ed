// The display options of the print state: the font family, weight and size choices and the
// picture sizes, each stored the moment it is chosen, and the per-carton column refreshed.
#include "printing/MState.h"

#include "core/MyPreferences.h"

#include <QRegularExpression>

#include <algorithm>
#include <set>

namespace {

// Carries out the choices of the print options. Each selector checks the wanted value, stores it
// under its preference key, updates the state and reports a Choice. A family choice is narrowed to
// one asset through the variant list and then takes the same path as a direct asset choice, so the
// font file is loaded before anything is stored. Font and font size choices emit rebuild
// themselves, while picture sizes reach the state through the caller's setter. The family, weight
// and label helpers work on the asset list that the font load has filled.
QString fileNameOf(const QString &asset) { return asset.section(u'/', -1).toLower(); }

bool listed(const QList<QPair<QString, QString>> &options, const QString &key)
{
    return std::any_of(options.begin(), options.end(), [&key](const auto &o) { return o.first == key; });
}

} // namespace

QList<QPair<QString, QString>> MState::fontSizeLabels()
{
    return {{QStringLiteral("small"), QStringLiteral("کوچک")},
            {QStringLiteral("medium"), QStringLiteral("متوسط")},
            {QStringLiteral("large"), QStringLiteral("بزرگ")},
            {QStringLiteral("extraLarge"), QStringLiteral("خیلی بزرگ")}};
}

QList<QPair<QString, QString>> MState::imageSizeLabels()
{
    return {{QStringLiteral("veryLarge"), QStringLiteral("خیلی بزرگ (+۵۰٪)")},
            {QStringLiteral("large"), QStringLiteral("بزرگ (+۲۰٪)")},
            {QStringLiteral("medium"), QStringLiteral("متوسط")},
            {QStringLiteral("small"), QStringLiteral("کوچک (−۲۰٪)")},
            {QStringLiteral("verySmall"), QStringLiteral("خیلی کوچک (−۵۰٪)")}};
}

// A family named in the manifest wins. Otherwise the name comes from the file:
// "assets/fonts/Abc-Bold.ttf" gives "Abc".
QString MState::_invoiceFontFamily(const QString &asset) const
{
    const QString known = fontFamilyByAsset.value(asset);
    if (!known.isEmpty())
        return known;
    static const QRegularExpression extension(QStringLiteral("\\.(ttf|otf)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression weight(QStringLiteral("-(light|medium|regular|bold)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString name = asset.section(u'/', -1);
    // The extension has to go first, because the weight pattern matches only at the very end of
    // the name.
    name.remove(extension);
    name.remove(weight);
    return name;
}

QStringList MState::_invoiceFontFamilies() const
{
    // The set drops duplicates and sorts the names, so a family keeps its number in
    // _invoiceFontFamilyLabel whatever the order of the assets.
    std::set<QString> families;
    for (const QString &asset : invoiceFontAssets)
        families.insert(_invoiceFontFamily(asset));
    return QStringList(families.begin(), families.end());
}

QStringList MState::_invoiceFontVariants(const QString &family) const
{
    QStringList variants;
    for (const QString &asset : invoiceFontAssets)
        if (_invoiceFontFamily(asset) == family)
            variants << asset;
    // Assets of equal weight order keep their order in the asset list, since the sort is stable.
    std::stable_sort(variants.begin(), variants.end(), [](const QString &a, const QString &b) {
        return _invoiceFontWeightOrder(a) < _invoiceFontWeightOrder(b);
    });
    return variants;
}

int MState::_invoiceFontWeightOrder(const QString &asset)
{
    // The trailing dot in each pattern ties the weight to the end of the base name. Bold and
    // unrecognised names share the last place, 3.
    const QString name = fileNameOf(asset);
    if (name.contains(QLatin1String("-light.")))
        return 0;
    if (name.contains(QLatin1String("-regular.")))
        return 1;
    if (name.contains(QLatin1String("-medium.")))
        return 2;
    return 3;
}

QString MState::_invoiceFontWeightLabel(const QString &asset)
{
    const QString name = fileNameOf(asset);
    if (name.contains(QLatin1String("-light.")))
        return QStringLiteral("نازک");
    if (name.contains(QLatin1String("-regular.")))
        return QStringLiteral("عادی");
    if (name.contains(QLatin1String("-medium.")))
        return QStringLiteral("متوسط");
    if (name.contains(QLatin1String("-bold.")))
        return QStringLiteral("ضخیم");
    return QStringLiteral("عادی");
}

QString MState::_toPersianNumber(int value)
{
    QString t = QString::number(value);
    // Only digits are replaced, so a minus sign would stay. 12 becomes the characters U+06F1 and
    // U+06F2.
    for (QChar &c : t)
        if (c.isDigit())
            c = QChar(0x06F0 + c.digitValue());
    return t;
}

QString MState::_invoiceFontFamilyLabel(const QString &family) const
{
    // indexOf counts from 0, hence the added 1. A family that is not in the list gives -1 and so
    // the number 0.
    return QStringLiteral("فونت ") + _toPersianNumber(int(_invoiceFontFamilies().indexOf(family)) + 1);
}

MState::Choice MState::_selectInvoiceFont(const QString &asset)
{
    if (asset == invoiceFontAsset)
        return Choice::Unchanged;
    const std::optional<QString> family = _loadFontFile(asset);
    if (!family)
        return Choice::Failed;
    MyPreferences::setString(_invoiceFontPrefKey(), asset);
    invoiceFontAsset = asset;
    invoiceFontFamily = *family;
    // The counter tells a holder of an earlier font that the family has changed; it must grow
    // before rebuild is emitted.
    ++fontRevision;
    emit rebuild();
    return Choice::Changed;
}

MState::Choice MState::_selectInvoiceFontFamily(const QString &family)
{
    // A family without assets leaves the choice as it is. The light variant is preferred, and
    // without one the first in weight order is taken.
    const QStringList variants = _invoiceFontVariants(family);
    if (variants.isEmpty())
        return Choice::Unchanged;
    QString chosen = variants.first();
    for (const QString &v : variants)
        if (_invoiceFontWeightLabel(v) == QLatin1String("نازک")) {
            chosen = v;
            break;
        }
    return _selectInvoiceFont(chosen);
}

MState::Choice MState::_selectInvoiceFontSize(const QString &key)
{
    if (!listed(fontSizeLabels(), key) || key == invoiceFontSize)
        return Choice::Unchanged;
    MyPreferences::setString(_invoiceFontSizePrefKey(), key);
    invoiceFontSize = key;
    // The factor is derived from the key, so both must change together before the page is built
    // again.
    fontScale = fontSizeScale(key);
    emit rebuild();
    return Choice::Changed;
}

// Being static, it cannot touch the state: the setter must put the new size in place, and any
// rebuild is left to the caller.
MState::Choice MState::_selectImageSize(const QString &current, const QString &chosen, const QString &prefKey,
                                        const std::function<void(const QString &)> &set)
{
    if (!listed(imageSizeLabels(), chosen) || chosen == current)
        return Choice::Unchanged;
    MyPreferences::setString(prefKey, chosen);
    if (set)
        set(chosen);
    return Choice::Changed;
}

void MState::refreshQuantityPerCartonValues()
{
    // While the column is hidden the rows keep their old values, so this has to run again once it
    // is shown.
    if (!shouldShowQuantityPerCartonColumn())
        return;
    // The header row and rows without a product or SKU id have no carton quantity to look up.
    for (RowStruct &r : rows)
        if (!r.isFirstRow && (r.productId > 0 || r.skuId > 0))
            r.countInCarton = cartonText(r.productId, r.skuId, r.isSub);
}
