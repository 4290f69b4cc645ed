/*
 * Decides which column of an imported table fills which field. Column titles are compared with a
 * table of synonyms, both reduced by _norm() to the same bare form; titles saved from earlier
 * imports are tried before the words, and when no title leads to a field the columns are assigned
 * by position. The same words serve to judge whether the first row holds titles at all.
 * _saveMapping() merges the titles of a mapping into the saved ones, which a later _autoMap()
 * loads again through BADraft.
 */
#include "bulk/BAImportMapping.h"

#include "bulk/BAColumns.h"
#include "bulk/BADraft.h"

#include "core/grid/BulkNumPadTools.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// fromUtf16 gets no length here, so each word must end in a zero unit, as string literals do.
QStringList baMapWords(std::initializer_list<const char16_t *> words)
{
    QStringList out;
    for (const char16_t *w : words)
        out << QString::fromUtf16(w);
    return out;
}

// A cell that reads as a decimal number once its digits are Latin.
bool baMapNumeric(const QString &cell) { return BulkNumPadTools::parsePlain(BulkNumPadTools::toEn(cell)).has_value(); }

// The normalised synonyms of every key, made once per table.
QList<std::pair<QString, QStringList>> baMapNormalised(const BAImportSynonyms &table)
{
    QList<std::pair<QString, QStringList>> out;
    out.reserve(table.size());
    // The order of the keys is kept, since _autoMapWith() gives a column to the first key that
    // fits.
    for (const auto &[key, words] : table) {
        QStringList n;
        for (const QString &w : words)
            n << BAImport::_norm(w);
        out.append({key, n});
    }
    return out;
}

// Fewer than six columns are read as name, selling price and stock. From six on they follow
// legacyTemplate(), so the seventh column becomes buy_price. A key that is not allowed leaves its
// column unmapped without moving the others, and columns past the end of the list stay unmapped.
void baMapProductPositions(int columnCount, const QStringList &allowed, BAImportMapping &mapping)
{
    if (columnCount < 6) {
        const QStringList first{QStringLiteral("name"), QStringLiteral("sell_price"), QStringLiteral("__inventory")};
        for (int i = 0; i < qMin(columnCount, int(first.size())); ++i)
            if (allowed.contains(first[i]))
                mapping.insert(i, first[i]);
        return;
    }
    const QStringList &keys = BAImport::legacyTemplate();
    for (int i = 0; i < qMin(columnCount, int(keys.size())); ++i)
        if (allowed.contains(keys[i]))
            mapping.insert(i, keys[i]);
}

} // namespace

namespace BAImport {

// The order of the keys carries meaning, because some words stand under two of them. "qty" belongs
// to both `qty` and `__inventory`: with both allowed and free, the first column titled so gets
// `qty` and a second one `__inventory`. A key added further up can take columns from those below
// it.
const BAImportSynonyms &synonyms()
{
    static const BAImportSynonyms table = [] {
        BAImportSynonyms t;
        const auto add = [&t](const char *key, std::initializer_list<const char16_t *> words) {
            t.append({QString::fromLatin1(key), baMapWords(words)});
        };
        add("name", {u"نام", u"نامکالا", u"کالا", u"شرحکالا", u"عنوان", u"name", u"productname", u"title", u"item"});
        add("product_code", {u"کد", u"کدکالا", u"کدمحصول", u"code", u"productcode", u"sku", u"itemcode"});
        add("bar_code", {u"بارکد", u"بارکید", u"barcode", u"ean", u"upc"});
        add("main_group", {u"گروه", u"گروهکالایی", u"دسته", u"دستهبندی", u"category", u"group"});
        add("tags", {u"برچسب", u"برچسبها", u"تگ", u"tag", u"tags", u"label"});
        add("buy_price", {u"قیمتخرید", u"خرید", u"buy", u"buyprice", u"cost", u"purchaseprice"});
        add("sell_price", {u"قیمتفروش", u"فروش", u"قیمت", u"sell", u"sellprice", u"price", u"saleprice"});
        add("sell_price2", {u"قیمتفروش2", u"قیمتفروش۲", u"فروش2", u"فروشدوم", u"sellprice2", u"price2", u"wholesale"});
        add("tax", {u"مالیات", u"ارزشافزوده", u"tax", u"vat"});
        add("unit", {u"واحد", u"واحدشمارش", u"unit", u"uom"});
        add("unit_sub", {u"واحدفرعی", u"واحد2", u"subunit", u"unitsub"});
        add("zarib", {u"ضریب", u"ضریبواحدفرعی", u"zarib", u"factor", u"ratio"});
        add("qty", {u"تعداددرکارتن", u"تعدادکارتن", u"درکارتن", u"qty", u"qtypercarton", u"percarton", u"packsize"});
        add("buy_price_sub", {u"قیمتخریدواحدفرعی", u"خریدفرعی", u"buypricesub"});
        add("sell_price_sub", {u"قیمتفروشواحدفرعی", u"فروشفرعی", u"sellpricesub"});
        add("sell_price_sub2", {u"قیمتفروش2واحدفرعی", u"فروش2فرعی", u"sellpricesub2"});
        add("__inventory",
            {u"موجودی", u"تعداد", u"موجودیاولیه", u"انبار", u"inventory", u"qty", u"quantity", u"stock", u"count"});
        add("__inventory_sub", {u"موجودیفرعی", u"تعدادفرعی", u"موجودیاولیهفرعی", u"inventorysub", u"qtysub"});
        add("__expire", {u"انقضا", u"تاریخانقضا", u"انقضاء", u"expire", u"expiry", u"expirydate", u"exp"});
        add("__store", {u"انبار", u"نامانبار", u"store", u"warehouse"});
        add("min_inventory", {u"حداقلموجودی", u"نقطهسفارش", u"mininventory", u"minstock", u"reorder"});
        add("min_expire", {u"هشدارانقضا", u"حداقلروز", u"minexpire"});
        add("weight", {u"وزن", u"weight"});
        add("width", {u"عرض", u"width"});
        add("height", {u"ارتفاع", u"height"});
        add("length", {u"طول", u"length"});
        add("invoice_info", {u"توضیحفاکتور", u"شرحفاکتور", u"invoiceinfo"});
        add("info", {u"توضیحات", u"توضیح", u"اطلاعاتبیشتر", u"info", u"description", u"desc", u"note"});
        add("is_online", {u"نمایشدرفروشگاه", u"آنلاین", u"اینترنتی", u"online", u"isonline", u"published"});
        add("online_off", {u"تخفیف", u"تخفیفاینترنتی", u"off", u"discount"});
        add("online_info", {u"توضیحفروشگاه", u"توضیحاینترنتی", u"onlineinfo"});
        return t;
    }();
    return table;
}

// A key's place in the list is its column number, so inserting or moving one shifts the meaning of
// the columns after it.
const QStringList &legacyTemplate()
{
    static const QStringList keys{
        QStringLiteral("name"),          QStringLiteral("product_code"),    QStringLiteral("bar_code"),
        QStringLiteral("unit"),          QStringLiteral("unit_sub"),        QStringLiteral("zarib"),
        QStringLiteral("buy_price"),     QStringLiteral("buy_price_sub"),   QStringLiteral("sell_price"),
        QStringLiteral("sell_price2"),   QStringLiteral("sell_price_sub"),  QStringLiteral("sell_price_sub2"),
        QStringLiteral("__inventory"),   QStringLiteral("__inventory_sub"), QStringLiteral("__expire"),
        QStringLiteral("info"),          QStringLiteral("invoice_info"),    QStringLiteral("tax"),
        QStringLiteral("min_inventory"), QStringLiteral("min_expire")};
    return keys;
}

// A column past the end of a short row reads as empty, so callers can go through all columns of
// the table without checking each row's length.
QString _cell(const QStringList &row, int index) { return index >= 0 && index < row.size() ? row[index] : QString(); }

QString _norm(const QString &text)
{
    // Drops spaces, the zero-width non-joiner, direction marks and some punctuation: "Sell_Price
    // (2)" becomes "sellprice2", which is a word of sell_price2.
    static const QRegularExpression drop(QStringLiteral("[\\s\\x{200c}\\x{200f}\\x{200e}_\\-\\.\\(\\)\\[\\]:/]"));
    QString t = BulkNumPadTools::toEn(text.trimmed().toLower());
    t.replace(QChar(0x064A), QChar(0x06CC)); // Arabic yeh
    t.replace(QChar(0x0643), QChar(0x06A9)); // Arabic kaf
    // Heh with yeh above and teh marbuta both become a plain heh, so different spellings of a word
    // compare equal.
    t.replace(QChar(0x06C0), QChar(0x0647));
    t.replace(QChar(0x0629), QChar(0x0647));
    t.remove(drop);
    return t;
}

QString _samples(const BATable &table, int column, bool hasHeader)
{
    QStringList found;
    // Stops at the third non-empty cell, so a long table is read to its end only when the column
    // is nearly empty.
    for (qsizetype r = hasHeader ? 1 : 0; r < table.size() && found.size() < 3; ++r) {
        const QString v = _cell(table[r], column).trimmed();
        if (!v.isEmpty())
            found << v;
    }
    return found.join(QStringLiteral(" ، "));
}

int _columnCount(const BATable &table)
{
    // Starts at 1, so even an empty table has one column. The widest row decides, not the first.
    qsizetype n = 1;
    for (const QStringList &row : table)
        n = qMax(n, row.size());
    return int(n);
}

QList<BAImportField> _offeredFields()
{
    QList<BAImportField> out;
    // The name is added on its own, ahead of the columns from all(); columns of the attributes
    // type are not offered.
    const BAColumn name = BAColumns::name();
    out.append({name.key, name.title});
    for (const BAColumn &c : BAColumns::all())
        if (c.type != BAType::attributes)
            out.append({c.key, c.title});
    return out;
}

// One numeric cell rules out a header whatever the others say: "Name" beside "12" is data.
// Otherwise a single cell equal to a synonym is enough. Containment is not used here, so "Product
// name list" alone makes no header.
bool _looksLikeHeaderWith(const QStringList &firstRow, const BAImportSynonyms &table)
{
    const auto normalised = baMapNormalised(table);
    int hits = 0;
    for (const QString &cell : firstRow) {
        const QString t = cell.trimmed();
        if (t.isEmpty())
            continue;
        if (baMapNumeric(t))
            return false;
        const QString n = _norm(t);
        for (const auto &entry : normalised)
            hits += int(entry.second.count(n));
    }
    return hits > 0;
}

bool _looksLikeHeader(const QStringList &firstRow) { return _looksLikeHeaderWith(firstRow, synonyms()); }

// Adds column index to key pairs to `mapping`, which is not cleared first. While titles are
// matched, `taken` keeps a key from going to two columns.
void _autoMapWith(const BATable &table, int columnCount, bool hasHeader, const QStringList &allowedKeys,
                  const BAImportSynonyms &words, const QMap<QString, QString> &saved,
                  const std::function<void(int, const QStringList &, BAImportMapping &)> &positional,
                  BAImportMapping &mapping, bool exactFirst)
{
    const QSet<QString> allowed(allowedKeys.cbegin(), allowedKeys.cend());
    if (hasHeader && !table.isEmpty()) {
        const auto normalised = baMapNormalised(words);
        QSet<QString> taken;
        const auto matches = [](const QString &form, const QString &n, bool containment) {
            // Containment needs three characters on both sides. Without that bound a two-letter
            // synonym, such as the Persian word for code, would claim each title that has those
            // letters somewhere inside.
            return form == n
                   || (containment && form.size() >= 3 && n.size() >= 3 && (form.contains(n) || n.contains(form)));
        };
        // One pass: per column the saved title, then the words in table order, each equal or
        // containing. With exactFirst, a first pass takes the saved titles and the equal words
        // of every column, and the containment rule maps what is left in a second.
        // Maps column i to the first free key with a form its word matches; false when none has.
        const auto mapWord = [&](int i, const QString &n, bool containment) {
            // Between several fitting keys the table order decides: by containment "Unit price"
            // goes to sell_price through "price", because that key stands ahead of `unit`.
            for (const auto &[key, forms] : normalised) {
                if (!allowed.contains(key) || taken.contains(key))
                    continue;
                for (const QString &f : forms)
                    if (matches(f, n, containment)) {
                        mapping.insert(i, key);
                        taken.insert(key);
                        return true;
                    }
            }
            return false;
        };
        QList<int> open;
        for (int i = 0; i < columnCount; ++i) {
            const QString title = _cell(table.first(), i).trimmed();
            if (title.isEmpty())
                continue;
            // Saved titles are looked up trimmed but not normalised, so a title spelled
            // differently misses its entry. A saved key that is not allowed or already taken falls
            // through to the words.
            const QString savedKey = saved.value(title);
            if (!savedKey.isEmpty() && allowed.contains(savedKey) && !taken.contains(savedKey)) {
                mapping.insert(i, savedKey);
                taken.insert(savedKey);
                continue;
            }
            // The flag matters for a title such as "Item code": with containment allowed at once
            // it goes to `name`, whose word "item" it contains; with equal words first it goes to
            // product_code.
            if (!mapWord(i, _norm(title), !exactFirst))
                open.append(i);
        }
        // Keys taken in the first pass stay taken, so containment can only hand out what no saved
        // title or equal word has claimed.
        if (exactFirst)
            for (int i : open)
                mapWord(i, _norm(_cell(table.first(), i)), true);
        // One mapped column is enough to skip the positional rule; columns without a match then
        // stay unmapped.
        if (!mapping.isEmpty())
            return;
    }
    // Calling an empty std::function throws, so this test lets a caller pass none and go without
    // the rule.
    if (positional)
        positional(columnCount, allowedKeys, mapping);
}

void _autoMap(const BATable &table, int columnCount, bool hasHeader, const QList<BAImportField> &fields,
              BAImportMapping &mapping)
{
    // Only offered fields may be mapped, so a saved title that leads to any other key has no
    // effect.
    QStringList allowed;
    for (const BAImportField &f : fields)
        allowed << f.key;
    _autoMapWith(table, columnCount, hasHeader, allowed, synonyms(), BADraft::loadMapping(), baMapProductPositions,
                 mapping);
}

QMap<QString, QString> _mergedMapping(const QMap<QString, QString> &saved, const BATable &table,
                                      const BAImportMapping &mapping, bool hasHeader)
{
    // Starts from what is saved, so titles that this table does not have are kept.
    QMap<QString, QString> out = saved;
    if (!hasHeader || table.isEmpty())
        return out;
    for (auto it = mapping.cbegin(); it != mapping.cend(); ++it) {
        const QString title = _cell(table.first(), it.key()).trimmed();
        // A title over the limit is left out, not cut: a cut one would not be found again by its
        // full text.
        if (title.isEmpty() || title.size() > kMaxSavedTitleChars)
            continue;
        // At the limit new titles are refused, while a title already saved still gets its new key.
        if (!out.contains(title) && out.size() >= kMaxSavedTitles)
            continue;
        out.insert(title, it.value());
    }
    return out;
}

void _saveMapping(const BATable &table, const BAImportMapping &mapping, bool hasHeader)
{
    // Without a header there are no titles to remember, and the saved ones are not written again.
    if (!hasHeader)
        return;
    // The saved titles are loaded and merged first, so that the map handed to saveMapping holds
    // the old entries as well as the new.
    BADraft::saveMapping(_mergedMapping(BADraft::loadMapping(), table, mapping, hasHeader));
}

} // namespace BAImport
