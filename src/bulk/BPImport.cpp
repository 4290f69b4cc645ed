/*
 * Turns an Excel file or pasted text into rows of the person grid. A reader produces a cleaned and
 * bounded table, _autoMap() proposes which table column feeds which grid column, and _build()
 * converts the cells by that mapping. _saveMapping() remembers header choices in a preference that
 * _autoMap() consults for the next table. The capped flags are shared by the whole file; both
 * _readExcelFile() and _readClipboardText() clear them first, so they describe the latest read.
 */
#include "bulk/BPImport.h"

#include "bulk/BADate.h"
#include "bulk/BPColumns.h"
#include "bulk/BPPickersPending.h"

#include "core/MyPreferences.h"
#include "core/grid/GridTsv.h"
#include "core/grid/BulkNumPadTools.h"

#include <QDebug>
#include <QFile>
#include <QHash>
#include <QSet>

#include <exception>

namespace {

// Set where rows or cells are cut off, in _cap() and _readExcelBytes(), and lowered only by
// clearCapped().
bool g_bpImportRowsCapped = false;
bool g_bpImportColumnsCapped = false;

// The stored mapping is one string: entries are parted by the first character, header and column
// key by the second. Neither can occur in a saved header, because _saveMapping() passes over
// headers with control characters.
const QChar kBpImportEntrySep(0x0001);
const QChar kBpImportKeySep(0x0002);

QStringList bpImportWords(std::initializer_list<const char16_t *> words)
{
    QStringList out;
    for (const char16_t *w : words)
        out << QString::fromUtf16(w);
    return out;
}

// Without a usable header: name, phone, address by position.
void bpImportPositions(int columnCount, const QStringList &allowed, BAImportMapping &mapping)
{
    // The position is fixed by this order. When a key is not allowed, its column stays unmapped
    // and the later ones do not move up: without "phone", the third column is still the address.
    const QStringList keys{QStringLiteral("name"), QStringLiteral("phone"), QStringLiteral("address")};
    for (int i = 0; i < qMin(columnCount, int(keys.size())); ++i)
        if (allowed.contains(keys[i]))
            mapping.insert(i, keys[i]);
}

bool bpImportHasControl(const QString &text)
{
    // Covers tabs and line breaks as well as the two separators of the stored mapping.
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

// The group ids of a group cell, as the grid keeps them.
QString bpImportGroups(const QString &text, bool create, int *made)
{
    // Splits the cell into names and collects their ids in order of appearance. An unknown name is
    // reserved as a new group when create is set, and otherwise dropped.
    QList<qint64> ids;
    QString part;
    // Ends the name gathered so far. The part is cleared before the blank test, so "a,,b" gives
    // two names and no empty one.
    const auto flush = [&] {
        const QString name = part.trimmed();
        part.clear();
        if (name.isEmpty())
            return;
        qint64 id = BPPickers::idByName(name);
        if (id <= 0 && create) {
            id = BPPickers::reserve(name);
            // Counts only successful reservations, so the total does not include names that got no
            // id.
            if (id > 0)
                ++*made;
        }
        // Naming a group twice in one cell keeps it once, at its first place.
        if (id > 0 && !ids.contains(id))
            ids.append(id);
    };
    for (const QChar c : text) {
        // 0x060C is the Arabic comma. Since "/" and "|" also separate, a group name containing one
        // of them is taken as two names.
        if (c == QChar(0x060C) || c == QLatin1Char(',') || c == QLatin1Char(';') || c == QLatin1Char('#')
            || c == QLatin1Char('|') || c == QLatin1Char('/'))
            flush();
        else
            part += c;
    }
    // The last name has no separator after it and would be lost without this call.
    flush();
    return BPPickers::build(ids);
}

} // namespace

bool BPImport::rowsCapped() { return g_bpImportRowsCapped; }
bool BPImport::columnsCapped() { return g_bpImportColumnsCapped; }

void BPImport::clearCapped()
{
    g_bpImportRowsCapped = false;
    g_bpImportColumnsCapped = false;
}

QList<BAImportField> BPImport::fields()
{
    QList<BAImportField> out;
    // The name comes first and by itself, because all() does not contain it.
    const BPColumn name = BPColumns::name();
    out.append({name.key, name.title});
    for (const BPColumn &c : BPColumns::all())
        out.append({c.key, c.title});
    return out;
}

const BAImportSynonyms &BPImport::synonyms()
{
    // Filled on the first call and shared afterwards, so callers may keep the reference.
    static const BAImportSynonyms table = [] {
        BAImportSynonyms t;
        const auto add = [&t](const char *key, std::initializer_list<const char16_t *> words) {
            t.append({QString::fromLatin1(key), bpImportWords(words)});
        };
        // The first argument is a key of BPColumns, and a key missing there would be ignored by
        // _build(). The words are written in lower case and without spaces, as in "fullname".
        add("name",
            {u"نام", u"نامشخص", u"شخص", u"مشتری", u"طرفحساب", u"name", u"person", u"customer", u"fullname", u"title"});
        add("phone",
            {u"تلفن", u"موبایل", u"همراه", u"شماره", u"شمارهتماس", u"phone", u"mobile", u"tel", u"cell", u"number"});
        add("person_group", {u"گروه", u"گروهها", u"دسته", u"برچسب", u"تگ", u"group", u"tag", u"category"});
        add("address", {u"آدرس", u"نشانی", u"address"});
        add("postal_code", {u"کدپستی", u"postalcode", u"zip", u"zipcode"});
        add("birthday", {u"تولد", u"تاریختولد", u"birthday", u"birthdate", u"dob"});
        add("code_shenase_meli", {u"کدملی", u"شناسهملی", u"ملی", u"nationalcode", u"nationalid", u"meli"});
        add("code_eghtesadi", {u"کداقتصادی", u"اقتصادی", u"economiccode", u"taxid", u"vatid"});
        add("link", {u"لینک", u"سایت", u"وبسایت", u"link", u"website", u"url"});
        add("__debt",
            {u"بدهی", u"طلب", u"مانده", u"ماندهحساب", u"بدهیقبلی", u"طلبقبلی", u"debt", u"balance", u"credit"});
        add("location", {u"موقعیت", u"مختصات", u"location", u"gps", u"latlng", u"coordinates"});
        add("info", {u"توضیحات", u"توضیح", u"یادداشت", u"info", u"description", u"desc", u"note", u"comment"});
        return t;
    }();
    return table;
}

BATable BPImport::_cap(BATable table)
{
    // A table of exactly kMaxRows is left alone and not reported as capped.
    if (table.size() > kMaxRows) {
        table.resize(kMaxRows);
        g_bpImportRowsCapped = true;
    }
    for (QStringList &row : table)
        if (row.size() > kMaxColumns) {
            row.resize(kMaxColumns);
            g_bpImportColumnsCapped = true;
        }
    return table;
}

bool BPImport::_looksLikeHeader(const QStringList &row) { return BAImport::_looksLikeHeaderWith(row, synonyms()); }

void BPImport::_autoMap(const BATable &table, int columnCount, bool hasHeader, const QList<BAImportField> &fields,
                        BAImportMapping &mapping)
{
    // Only the offered fields may be proposed, even if a synonym or a saved choice points to
    // another column.
    QStringList allowed;
    for (const BAImportField &f : fields)
        allowed << f.key;
    // Saved choices are keyed by header text, so they are loaded only when the table has a header.
    // bpImportPositions is handed over for tables that have no usable one.
    BAImport::_autoMapWith(table, columnCount, hasHeader, allowed, synonyms(),
                           hasHeader ? loadMapping() : QMap<QString, QString>(), bpImportPositions, mapping, true);
}

QMap<QString, QString> BPImport::loadMapping()
{
    QMap<QString, QString> out;
    const QString text = MyPreferences::getString(QString::fromLatin1(kMapPreference));
    if (text.trimmed().isEmpty())
        return out;
    for (const QString &entry : text.split(kBpImportEntrySep)) {
        const QStringList parts = entry.split(kBpImportKeySep);
        // An entry that does not split into exactly a header and a key is passed over, so a
        // damaged entry costs only itself.
        if (parts.size() != 2)
            continue;
        out.insert(parts[0].trimmed(), parts[1]);
    }
    return out;
}

void BPImport::_saveMapping(const BATable &table, const BAImportMapping &mapping, bool hasHeader)
{
    // Without a header the first row is data, and there is no text to remember the choice by.
    if (!hasHeader || table.isEmpty())
        return;
    try {
        // Starts from what is stored, so headers of other files survive. If "Tel" was saved as
        // phone and this table maps "City" to address, both are kept; a header seen again takes
        // the new key.
        QMap<QString, QString> saved = loadMapping();
        for (auto it = mapping.cbegin(); it != mapping.cend(); ++it) {
            const QString header = _cell(table.first(), it.key()).trimmed();
            // A control character in the header could break the entry apart when loadMapping()
            // splits the text.
            if (header.isEmpty() || bpImportHasControl(header))
                continue;
            saved.insert(header, it.value());
        }
        QStringList entries;
        for (auto it = saved.cbegin(); it != saved.cend(); ++it)
            entries << it.key() + kBpImportKeySep + it.value();
        if (!MyPreferences::setString(QString::fromLatin1(kMapPreference), entries.join(kBpImportEntrySep)))
            qDebug().noquote() << QStringLiteral("BPImport._saveMapping : the preference was not written");
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("BPImport._saveMapping : ") + QString::fromUtf8(e.what());
    }
}

QString BPImport::_normalizeDate(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QString();
    return BADate::normalize(BulkNumPadTools::toEn(t));
}

// Each cell is converted by the type of its target column. An empty cell, or one that converts to
// nothing, leaves its key out of the row instead of storing an empty text.
BPImportResult BPImport::_build(const BATable &table, const BAImportMapping &mapping, bool hasHeader, bool skipNameless,
                                bool createGroups, bool replace, int dateType)
{
    BPImportResult result;
    result.replace = replace;
    struct Target
    {
        int index;
        BPColumn column;
    };
    QList<Target> targets;
    // The columns are looked up once, before the rows. A key that byKey() does not know is
    // dropped. When two table columns feed the same key, the later one in the mapping wins
    // wherever its cell gives a value.
    for (auto it = mapping.cbegin(); it != mapping.cend(); ++it)
        if (const std::optional<BPColumn> c = BPColumns::byKey(it.value()))
            targets.append({it.key(), *c});
    // Keyed by the whole cell text, so a group list repeated over hundreds of rows is resolved
    // once. Texts that gave no group are remembered too.
    QHash<QString, QString> groupCache;
    const QString nameKey = BPColumns::name().key;
    for (qsizetype r = hasHeader ? 1 : 0; r < table.size(); ++r) {
        const QStringList &row = table[r];
        QMap<QString, QString> values;
        for (const Target &t : targets) {
            const QString cell = _cell(row, t.index).trimmed();
            if (cell.isEmpty())
                continue;
            const BPColumn &c = t.column;
            switch (c.type) {
            case BPType::groups: {
                auto found = groupCache.constFind(cell);
                if (found == groupCache.constEnd())
                    found = groupCache.insert(cell, bpImportGroups(cell, createGroups, &result.groupsMade));
                // Empty when no name in the cell was known and none could be made.
                if (!found->isEmpty())
                    values.insert(c.key, *found);
                break;
            }
            case BPType::number: {
                // Keeps digits, point and minus, which drops thousands separators and currency
                // words: "1,250,000 Rial" becomes "1250000". Digits are converted first, or
                // Persian ones would be thrown away here.
                QString kept;
                for (const QChar ch : BulkNumPadTools::toEn(cell))
                    if ((ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || ch == QLatin1Char('.')
                        || ch == QLatin1Char('-'))
                        kept += ch;
                // What is left may still be no number, such as a lone "-"; the cell is skipped
                // when it does not parse.
                if (const std::optional<Decimal> v = BulkNumPadTools::parsePlain(kept))
                    values.insert(c.key, BulkNumPadTools::norm(*v));
                break;
            }
            case BPType::date: {
                // The reader writes a date cell as a Gregorian date-time: the grid gets the same
                // day in its own calendar. Typed dates keep their parts as they are.
                const QString v = BAImport::_dateValue(BulkNumPadTools::toEn(cell), dateType);
                if (!v.isEmpty())
                    values.insert(c.key, v);
                break;
            }
            default: {
                QString v = cell;
                // Only the plain space is removed, so "0912 345-67" becomes "0912345-67".
                if (c.isPhone)
                    v = BulkNumPadTools::toEn(v).remove(QLatin1Char(' '));
                // Comes after the phone's spaces are gone, so they do not use up its 60
                // characters.
                if (c.maxLen > 0 && v.size() > c.maxLen)
                    v.truncate(c.maxLen);
                if (!v.isEmpty())
                    values.insert(c.key, v);
                break;
            }
            }
        }
        // Tested after the conversion, so a row whose name column is unmapped counts as nameless
        // as well. Without skipNameless such a row is kept, even when it has no values at all.
        if (skipNameless && values.value(nameKey).trimmed().isEmpty()) {
            ++result.skipped;
            continue;
        }
        result.rows.append(values);
    }
    return result;
}

bool BPImport::_decodeExcel(const QByteArray &bytes, XlsxSheet *sheet, QString *error)
{
    return BAImport::_decodeExcel(bytes, sheet, error, {}, QStringLiteral("BPImport"));
}

BPImport::Read BPImport::_readExcelBytes(const QByteArray &bytes)
{
    Read read;
    XlsxSheet sheet;
    QString error;
    if (!_decodeExcel(bytes, &sheet, &error))
        qDebug().noquote() << QStringLiteral("BPImport.fromExcelFile : ") + error;
    // The rows read before a failure stay; the walk takes at most the rows and cells kept.
    BATable table;
    table.reserve(qMin<qsizetype>(sheet.rows.size(), kMaxRows));
    for (const QStringList &row : std::as_const(sheet.rows)) {
        // Tested before a row is taken, so the flag goes up only when there is a row beyond the
        // limit, not when the sheet ends exactly at it.
        if (table.size() >= kMaxRows) {
            g_bpImportRowsCapped = true;
            break;
        }
        QStringList cells;
        const qsizetype n = qMin<qsizetype>(row.size(), kMaxColumns);
        if (row.size() > kMaxColumns)
            g_bpImportColumnsCapped = true;
        cells.reserve(n);
        for (qsizetype i = 0; i < n; ++i) {
            const QString v = row[i].trimmed();
            // A cell holding exactly "null" counts as empty. "NULL" stays as text.
            cells.append(v == QLatin1String("null") ? QString() : v);
        }
        table.append(cells);
    }
    // Here the row limit has already been applied to the raw rows, so rows that _clean() drops
    // have used up part of it.
    read.table = _cap(_clean(table));
    // A file that failed before giving a row ends as Empty too, the same as a blank sheet; the
    // reason is only in the log.
    read.outcome = read.table.isEmpty() ? Read::Outcome::Empty : Read::Outcome::Table;
    return read;
}

BPImport::Read BPImport::_readExcelFile(const QString &path)
{
    // Done before the early returns, so a refused file does not show the flags of the one before
    // it.
    clearCapped();
    Read read;
    // The name is checked first, so a file of another kind is not even opened.
    if (!BAImport::_isExcelName(path)) {
        read.outcome = Read::Outcome::WrongName;
        return read;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug().noquote() << QStringLiteral("BPImport size : ") + file.errorString();
        qDebug().noquote() << QStringLiteral("BPImport.fromExcelFile : ") + file.errorString();
        return read;
    }
    // Refuses by the reported size before any bytes are loaded into memory.
    if (file.size() > kMaxFileBytes) {
        read.outcome = Read::Outcome::TooBig;
        return read;
    }
    // A file that grew since its size was read is still bounded.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    // One byte more than allowed was asked for above, so getting it proves the file is over the
    // limit without reading the rest.
    if (bytes.size() > kMaxFileBytes) {
        read.outcome = Read::Outcome::TooBig;
        return read;
    }
    return _readExcelBytes(bytes);
}

BPImport::Read BPImport::_readClipboardText(const QString &text)
{
    clearCapped();
    Read read;
    if (text.trimmed().isEmpty())
        return read;
    // Counted in UTF-16 units and tested before parsing, so an overlong text costs no parsing.
    if (text.size() > kMaxClipboardChars) {
        read.outcome = Read::Outcome::TooLong;
        return read;
    }
    // The table is cleaned before it is cut, so the limits count the rows and cells that remain
    // after _clean().
    read.table = _cap(_clean(BATsv::parse(text)));
    read.outcome = read.table.isEmpty() ? Read::Outcome::Empty : Read::Outcome::Table;
    return read;
}
