/*
 * Reads the first worksheet that has rows from an .xlsx workbook and gives its cells as display
 * texts. Data is pulled through three layers: XlsxPackage inflates a ZIP entry chunk by chunk
 * under byte caps, XlsxXml feeds the chunks to a stream parser and hands out tokens, and
 * XlsxSheetReader builds rows from them. The workbook, shared strings and styles are read before a
 * sheet, because cells refer to strings and formats by index. The package holds one open entry at
 * a time and keeps the text of the first failure, which passes up as a false or negative result.
 */
#include "bulk/XlsxReader.h"

#include "bulk/XlsxZipIo.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTime>

#include <cmath>
#include <cstdio>
#include <cstring>

#include <unzip.h>

namespace {

constexpr qint64 kXlsxChunk = 64 * 1024;
constexpr double kXlsxMaxSerial = 2958465.99999999; // 9999-12-31, Excel's last day

unzFile xlsxZip(void *handle) { return static_cast<unzFile>(handle); }

} // namespace

// ---------------------------------------------------------------------------------------------
// The package

XlsxPackage::XlsxPackage(const XlsxLimits &limits) : m_limits(limits) { }

// The device given to open() must still be there now, since closing the archive ends minizip's use
// of it.
XlsxPackage::~XlsxPackage() { close(); }

// Keeps the first message, so the cause is not overwritten by the failures that follow from it. It
// returns false so that a caller can report and leave in one statement.
bool XlsxPackage::fail(const QString &error)
{
    if (m_error.isEmpty())
        m_error = error;
    return false;
}

// Builds the list of entries, the index by name and the saved positions that begin() works from. A
// failure part way leaves the archive handle set; the next open() or the destructor releases it.
bool XlsxPackage::open(QIODevice *device)
{
    close();
    m_error.clear();
    zlib_filefunc64_def io{};
    fillXlsxDeviceIo(&io, device);
    unzFile zip = unzOpen2_64("workbook", &io);
    if (!zip)
        return fail(QStringLiteral("not a ZIP archive"));
    m_zip = zip;
    // The entries are counted by walking them, never by the count the archive declares.
    int rc = unzGoToFirstFile(zip);
    while (rc == UNZ_OK) {
        if (m_entries.size() >= m_limits.entries)
            return fail(QStringLiteral("more than %1 entries").arg(m_limits.entries));
        char name[1024];
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            return fail(QStringLiteral("unreadable central directory"));
        // The position is kept as raw bytes beside the entry, so begin() can jump straight to it
        // without walking the directory again.
        unz64_file_pos pos{};
        unzGetFilePos64(zip, &pos);
        Entry e;
        // minizip writes no terminator when a name fills the buffer, so the length is bounded by
        // the buffer's size.
        e.name = QString::fromUtf8(name, qstrnlen(name, sizeof name));
        e.declaredSize = info.uncompressed_size;
        e.directory = e.name.endsWith(QLatin1Char('/'));
        // Bit 0 of a ZIP entry's flags marks it as encrypted; begin() turns such an entry down.
        e.encrypted = (info.flag & 1) != 0;
        e.dosDate = quint32(info.dosDate);
        // Names are folded to lower case here and in find(), so the look-up ignores case. Of two
        // entries with the same folded name, the later one is found.
        m_byName.insert(e.name.toLower(), int(m_entries.size()));
        m_entries.append(e);
        m_positions.append(QByteArray(reinterpret_cast<const char *>(&pos), sizeof pos));
        rc = unzGoToNextFile(zip);
    }
    // Only running off the end of the list counts as a complete walk; another code means that the
    // directory broke off.
    if (rc != UNZ_END_OF_LIST_OF_FILE)
        return fail(QStringLiteral("unreadable central directory"));
    return true;
}

// The open entry is closed before the archive it belongs to. The lists are emptied together, as
// m_entries, m_positions and the indexes in m_byName have to match.
void XlsxPackage::close()
{
    if (m_zip) {
        if (m_current >= 0)
            unzCloseCurrentFile(xlsxZip(m_zip));
        unzClose(xlsxZip(m_zip));
    }
    m_zip = nullptr;
    m_current = -1;
    m_entries.clear();
    m_positions.clear();
    m_byName.clear();
}

int XlsxPackage::find(const QString &name) const { return m_byName.value(name.toLower(), -1); }

// Opens an entry for readChunk, with cap as the most bytes it may inflate to. An entry that is
// still open is ended first, since a minizip handle reads one at a time.
bool XlsxPackage::begin(int index, qint64 cap)
{
    if (!m_zip || index < 0 || index >= m_entries.size())
        return fail(QStringLiteral("no such entry"));
    end();
    const Entry &e = m_entries.at(index);
    if (e.encrypted)
        return fail(QStringLiteral("encrypted entry %1").arg(e.name));
    unz64_file_pos pos{};
    // Copied out and not cast in place, as the bytes in the array need not be aligned for the
    // struct.
    memcpy(&pos, m_positions.at(index).constData(), sizeof pos);
    if (unzGoToFilePos64(xlsxZip(m_zip), &pos) != UNZ_OK)
        return fail(QStringLiteral("entry %1 not found").arg(e.name));
    int method = 0;
    int level = 0;
    // The last argument asks for a raw open, which tells the compression method without inflating.
    // The entry is then closed and, if it is stored (0) or deflated, opened again for reading.
    if (unzOpenCurrentFile2(xlsxZip(m_zip), &method, &level, 1) != UNZ_OK)
        return fail(QStringLiteral("entry %1 cannot be opened").arg(e.name));
    unzCloseCurrentFile(xlsxZip(m_zip));
    if (method != 0 && method != Z_DEFLATED)
        return fail(QStringLiteral("entry %1 has compression method %2").arg(e.name).arg(method));
    if (unzOpenCurrentFile(xlsxZip(m_zip)) != UNZ_OK)
        return fail(QStringLiteral("entry %1 cannot be opened").arg(e.name));
    m_current = index;
    m_entryBytes = 0;
    m_entryCap = cap;
    return true;
}

// Gives the number of bytes read, 0 at the entry's end and -1 on failure. At 0 the entry is
// already closed, so a caller needs no end() after a full read.
qint64 XlsxPackage::readChunk(QByteArray *chunk)
{
    // The comma operator turns fail()'s false into -1; a plain false would be 0 and read as the
    // end of the entry.
    if (m_current < 0)
        return fail(QStringLiteral("no entry open")), -1;
    if (cancelled())
        return fail(QStringLiteral("cancelled")), -1;
    // One byte more than the caps allow shows a breach without inflating further.
    const qint64 room = qMin(m_entryCap - m_entryBytes, m_limits.totalBytes - m_totalBytes) + 1;
    // With a cap of 100 and 100 bytes read, one more byte is asked for: getting it proves the
    // breach, getting none proves the end. The request never falls below 1, because an empty read
    // would also answer 0.
    chunk->resize(qMin(kXlsxChunk, qMax<qint64>(room, 1)));
    const int n = unzReadCurrentFile(xlsxZip(m_zip), chunk->data(), unsigned(chunk->size()));
    if (n < 0) {
        chunk->clear();
        return fail(QStringLiteral("entry %1 is damaged (%2)").arg(m_entries.at(m_current).name).arg(n)), -1;
    }
    chunk->resize(n);
    // The entry's count starts anew in begin(), while the total goes on across entries, so many
    // small parts together still meet the workbook's limit.
    m_entryBytes += n;
    m_totalBytes += n;
    if (m_entryBytes > m_entryCap)
        return fail(
                   QStringLiteral("entry %1 inflates past %2 bytes").arg(m_entries.at(m_current).name).arg(m_entryCap)),
               -1;
    if (m_totalBytes > m_limits.totalBytes)
        return fail(QStringLiteral("the workbook inflates past %1 bytes").arg(m_limits.totalBytes)), -1;
    if (n == 0) {
        // Read to its end: the CRC is checked now.
        const int rc = unzCloseCurrentFile(xlsxZip(m_zip));
        const QString name = m_entries.at(m_current).name;
        // Marked as closed before the result is looked at, so that end() and close() do not close
        // it a second time.
        m_current = -1;
        if (rc != UNZ_OK)
            return fail(QStringLiteral("entry %1 fails its CRC check").arg(name)), -1;
    }
    return n;
}

// Does nothing when no entry is open, so it can follow a full read or a failure. The close result
// is ignored because an entry left early has no finished CRC to compare.
void XlsxPackage::end()
{
    if (m_zip && m_current >= 0)
        unzCloseCurrentFile(xlsxZip(m_zip));
    m_current = -1;
}

// Gives the whole entry or nothing: the bytes gathered before a failure are cleared.
bool XlsxPackage::readAll(int index, qint64 cap, QByteArray *out)
{
    out->clear();
    if (!begin(index, cap))
        return false;
    QByteArray chunk;
    for (;;) {
        const qint64 n = readChunk(&chunk);
        if (n < 0) {
            end();
            out->clear();
            return false;
        }
        if (n == 0)
            return true;
        out->append(chunk);
    }
}

// ---------------------------------------------------------------------------------------------
// XML over an entry

XlsxXml::XlsxXml(XlsxPackage &package, int index, qint64 cap) : m_package(package)
{
    // Prefixes are taken apart by hand, so that an undeclared one is no failure either.
    m_reader.setNamespaceProcessing(false);
    // When the entry cannot be opened, next() gives Invalid at once and failed() reports it, so
    // callers need no separate check after construction.
    m_ok = package.begin(index, cap);
}

// Frees the entry also when a caller stops early, as the sheet reader does after the cells.
XlsxXml::~XlsxXml() { m_package.end(); }

// "x:row" gives "row" and "r:id" gives "id", so a part reads the same whatever prefix its writer
// chose.
QStringView XlsxXml::localName(QStringView qualified)
{
    const qsizetype colon = qualified.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? qualified : qualified.mid(colon + 1);
}

// Gives Invalid both at the end and on failure, so that one loop condition serves; callers ask
// failed() afterwards to tell the two apart.
QXmlStreamReader::TokenType XlsxXml::next()
{
    if (!m_ok)
        return QXmlStreamReader::Invalid;
    for (;;) {
        const QXmlStreamReader::TokenType t = m_reader.readNext();
        if (t == QXmlStreamReader::Invalid) {
            // The parser reports a premature end whenever it runs out of data, and can go on after
            // addData. Once m_inputDone is set the same error means a document that breaks off,
            // and it is reported below.
            if (m_reader.error() == QXmlStreamReader::PrematureEndOfDocumentError && !m_inputDone) {
                QByteArray chunk;
                const qint64 n = m_package.readChunk(&chunk);
                if (n < 0) {
                    m_ok = false;
                    return QXmlStreamReader::Invalid;
                }
                if (n == 0)
                    m_inputDone = true;
                else
                    m_reader.addData(chunk);
                continue;
            }
            m_ok = false;
            m_package.fail(QStringLiteral("XML error: %1").arg(m_reader.errorString()));
            return t;
        }
        // A document type declaration ends the read, so no entity can be declared and expanded.
        // The predefined ones such as &amp; are resolved by the parser and arrive as ordinary
        // characters.
        if (t == QXmlStreamReader::DTD) {
            m_ok = false;
            m_package.fail(QStringLiteral("a document type declaration"));
            return QXmlStreamReader::Invalid;
        }
        if (t == QXmlStreamReader::EntityReference) {
            m_ok = false;
            m_package.fail(QStringLiteral("an entity reference"));
            return QXmlStreamReader::Invalid;
        }
        // m_ok stays true here, which is what makes this Invalid a normal end.
        if (t == QXmlStreamReader::EndDocument)
            return QXmlStreamReader::Invalid;
        return t;
    }
}

// The view points into the parser's own storage and holds only until the next token, so a caller
// that reads on must copy it first. If two attributes share a local name, the first one counts.
QStringView XlsxXml::attribute(QStringView local) const
{
    const QXmlStreamAttributes attributes = m_reader.attributes();
    for (const QXmlStreamAttribute &a : attributes)
        if (localName(a.qualifiedName()) == local)
            return a.value();
    return {};
}

// Must be called at a start element, and reads through its matching end. Without skip it also
// serves to pass over an element with all it holds, leaving the caller's loop at the level where
// it was. On failure it returns the text so far, so failed() has to be asked.
QString XlsxXml::text(QStringView skip)
{
    QString out;
    // The element already entered counts as 1. In <si><r><t>ab</t></r><rPh><t>x</t></rPh></si>,
    // skipping goes to 1 at rPh, 2 at its t and back to 0 at the end of rPh, so the result is
    // "ab".
    int depth = 1;
    int skipping = 0;
    while (depth > 0) {
        const QXmlStreamReader::TokenType t = next();
        switch (t) {
        case QXmlStreamReader::Invalid:
            return out;
        case QXmlStreamReader::StartElement:
            ++depth;
            if (skipping)
                ++skipping;
            else if (!skip.isEmpty() && name() == skip)
                skipping = 1;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            if (skipping)
                --skipping;
            break;
        case QXmlStreamReader::Characters:
            if (!skipping)
                out += m_reader.text();
            break;
        default:
            break;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Display texts

bool XlsxReader::plainNumber(QStringView written, QString *out)
{
    // Works on the characters and not through a double, so no written digit is lost. The digits
    // are collected without their dot, and point tells where it belongs: "1.25E2" gives 125 with
    // one integer digit and exponent 2, so the point falls after the third digit and the text is
    // "125".
    const QStringView s = written.trimmed();
    // Most cells hold a whole number as it is to be shown.
    if (!s.isEmpty() && s.size() < 32 && (s[0] != QLatin1Char('0') || s.size() == 1)) {
        bool plain = true;
        for (const QChar c : s)
            if (c.unicode() < '0' || c.unicode() > '9') {
                plain = false;
                break;
            }
        if (plain) {
            *out = s.toString();
            return true;
        }
    }
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')))
        negative = s[i++] == QLatin1Char('-');
    QString digits;
    qsizetype intDigits = 0;
    // isDigit() also accepts the digits of other scripts, hence the bound at 128.
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) {
        digits += s[i++];
        ++intDigits;
    }
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        ++i;
        while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128)
            digits += s[i++];
    }
    // A sign or a dot with no digit at all is no number.
    if (digits.isEmpty())
        return false;
    qint64 exponent = 0;
    if (i < s.size() && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        ++i;
        bool expNegative = false;
        if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')))
            expNegative = s[i++] == QLatin1Char('-');
        const qsizetype start = i;
        // At most six exponent digits are taken, which keeps the sum small. A seventh stays
        // unread, so the check for the end of the text below refuses the number.
        while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128 && i - start < 6)
            exponent = exponent * 10 + s[i++].digitValue();
        if (i == start)
            return false;
        if (expNegative)
            exponent = -exponent;
    }
    // A double goes no further than 1e±308 (with its digits): anything beyond is no number
    // Excel wrote, and writing it out would only make a huge text.
    if (i != s.size() || exponent > 400 || exponent < -400)
        return false;
    qsizetype point = intDigits + exponent;
    // Leading zeros go first, moving the point with them; then trailing zeros past the point.
    qsizetype lead = 0;
    while (lead < digits.size() && digits[lead] == QLatin1Char('0'))
        ++lead;
    digits.remove(0, lead);
    point -= lead;
    // Zeros alone give "0" whatever the sign or exponent.
    if (digits.isEmpty()) {
        *out = QStringLiteral("0");
        return true;
    }
    QString text;
    // "0.00125" leaves the digits 125 with the point at -2, so two zeros go in after "0.". "12E3"
    // has its point at 5 behind two digits, so three zeros follow and the text is "12000".
    if (point <= 0) {
        text = QStringLiteral("0.") + QString(-point, QLatin1Char('0')) + digits;
    } else if (point >= digits.size()) {
        text = digits + QString(point - digits.size(), QLatin1Char('0'));
    } else {
        text = digits.left(point) + QLatin1Char('.') + digits.mid(point);
    }
    // Zeros are cut only behind a dot, so "1200" keeps its own. The loop needs no lower bound as
    // it stops at the dot at the latest: "2.00" becomes "2." and then "2".
    if (text.contains(QLatin1Char('.'))) {
        qsizetype end = text.size();
        while (text[end - 1] == QLatin1Char('0'))
            --end;
        if (text[end - 1] == QLatin1Char('.'))
            --end;
        text.truncate(end);
    }
    *out = negative && text != QLatin1String("0") ? QLatin1Char('-') + text : text;
    return true;
}

// Looks for date and time letters outside quoted text, brackets and escaped characters, so the "d"
// in "[Red]0.00" does not make a number a date. "hh:mm" is a time, because the "m" beside hours
// means minutes.
XlsxReader::Format XlsxReader::formatOfCode(const QString &code)
{
    bool dateLetter = false;
    bool timeLetter = false;
    bool month = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('"')) {
            const qsizetype close = code.indexOf(QLatin1Char('"'), i + 1);
            // The index is set on the closing mark and the loop steps past it. Without a closing
            // mark the rest of the code belongs to the quoted text and the walk ends.
            i = close < 0 ? code.size() : close;
        } else if (c == QLatin1Char('[')) {
            const qsizetype close = code.indexOf(QLatin1Char(']'), i + 1);
            i = close < 0 ? code.size() : close;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i; // the next character is shown, or stands for its width or the fill
        } else {
            switch (c.toLower().unicode()) {
            case 'd':
            case 'y':
                dateLetter = true;
                break;
            case 'h':
            case 's':
                timeLetter = true;
                break;
            case 'm':
                month = true;
                break;
            default:
                break;
            }
        }
    }
    // Date letters win over time letters: "yyyy-mm-dd hh:mm" is a date, and dateText gives the
    // time of day along with it.
    if (dateLetter)
        return Format::Date;
    if (timeLetter)
        return Format::Time;
    // An "m" with neither hours nor seconds beside it is the month.
    return month ? Format::Date : Format::Plain;
}

// A code from the styles part decides when there is one. Built-in formats are known by their id
// alone, since a workbook need not write out their codes.
XlsxReader::Format XlsxReader::formatOf(int id, const QString &code)
{
    if (!code.isEmpty())
        return formatOfCode(code);
    if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58))
        return Format::Date;
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47))
        return Format::Time;
    return Format::Plain;
}

// The whole part of the serial counts days and the fraction is the time of day: 45000.5 gives
// 2023-03-15T12:00:00.000Z in the 1900 system. On false, out is left as it was.
bool XlsxReader::dateText(double serial, bool date1904, QString *out)
{
    if (!std::isfinite(serial) || serial < 0 || serial > kXlsxMaxSerial)
        return false;
    qint64 days = qint64(std::floor(serial));
    qint64 ms = qint64(std::llround((serial - double(days)) * 86400000.0));
    // Rounding can fill the day: a fraction of 0.9999999999 comes to 86400000 ms, which is no
    // valid time, so it is carried over as midnight of the next day.
    if (ms >= 86400000) {
        ++days;
        ms -= 86400000;
    }
    QDate date;
    // Excel's 1900 system counts a 29 February 1900, so serials past it need an epoch one day
    // earlier. 59 gives 1900-02-28, 60 falls on that same day, and 61 gives 1900-03-01.
    if (date1904)
        date = QDate(1904, 1, 1).addDays(days);
    else if (days < 60)
        date = QDate(1899, 12, 31).addDays(days);
    else if (days == 60)
        date = QDate(1900, 2, 28); // the leap day 1900 never had
    else
        date = QDate(1899, 12, 30).addDays(days);
    // Written out by hand: a date format string is parsed anew on every call, and a sheet may
    // hold a hundred thousand dates.
    char text[32];
    const int n =
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", date.year(), date.month(), date.day(),
                      int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60), int(ms % 1000));
    *out = QString::fromLatin1(text, n);
    return true;
}

bool XlsxReader::timeText(double serial, QString *out)
{
    if (!std::isfinite(serial) || serial < 0 || serial > kXlsxMaxSerial)
        return false;
    // The whole serial is rounded to seconds before it is split, so a carry reaches minutes and
    // hours. Hours do not wrap at 24: 1.5 gives "36:00:00".
    const qint64 seconds = qint64(std::llround(serial * 86400.0));
    *out = QStringLiteral("%1:%2:%3")
               .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
               .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
               .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return true;
}

// Replaces _xHHHH_ by the UTF-16 unit with that hex code, so "_x000D_" becomes a carriage return.
// Replaced text is not scanned again: "_x005F_x000D_" gives the literal "_x000D_", since the walk
// goes on behind the first escape.
QString XlsxReader::unescape(const QString &text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('_') && i + 6 < text.size() && text[i + 1] == QLatin1Char('x')
            && text[i + 6] == QLatin1Char('_')) {
            bool ok = false;
            const uint code = QStringView(text).mid(i + 2, 4).toUInt(&ok, 16);
            // toUInt passes over leading blanks, so a code that begins with one is turned down
            // separately and stays as written.
            if (ok && !text[i + 2].isSpace()) {
                out += QChar(char16_t(code));
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// The reader

namespace {

// What the small parts say about the workbook, filled before a sheet is read. Cells point into
// sharedStrings and styleFormats by position, so neither list may leave out an entry.
struct XlsxBook
{
    struct Sheet
    {
        QString name;
        QString part;
    };
    QList<Sheet> sheets;
    bool date1904 = false;
    QString sharedStringsPart;
    QString stylesPart;
    QStringList sharedStrings;
    QList<XlsxReader::Format> styleFormats; // by cell style index
};

// A relationship's target as a part name inside the package; empty when it climbs out of it.
QString xlsxResolve(const QString &folder, const QString &target, bool *outside)
{
    // A target that starts with "/" counts from the package's root, another one from folder. With
    // folder "xl", "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml", "../a.xml" gives
    // "a.xml" and "../../a.xml" sets outside. The flag is only ever set, so the caller starts it
    // at false.
    QStringList parts;
    QString path = target;
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    else if (!folder.isEmpty())
        parts = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &p : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (p == QLatin1String("."))
            continue;
        if (p == QLatin1String("..")) {
            if (parts.isEmpty()) {
                *outside = true;
                return {};
            }
            parts.removeLast();
            continue;
        }
        parts.append(p);
    }
    return parts.join(QLatin1Char('/'));
}

// Joins two parts: the workbook lists the sheets with a relationship id each, and the
// relationships part maps those ids to part names. The sheets keep the workbook's order.
bool xlsxReadWorkbook(XlsxPackage &package, XlsxBook *book)
{
    const int index = package.find(QStringLiteral("xl/workbook.xml"));
    if (index < 0)
        return package.fail(QStringLiteral("no xl/workbook.xml"));
    QList<QPair<QString, QString>> sheets; // name, relationship id
    {
        // The package has a single open entry, so this reader goes out of scope before the
        // relationships part is begun.
        XlsxXml xml(package, index, package.limits().smallPartBytes);
        for (auto t = xml.next(); t != QXmlStreamReader::Invalid; t = xml.next()) {
            if (t != QXmlStreamReader::StartElement)
                continue;
            const QStringView n = xml.name();
            if (n == QLatin1String("sheet")) {
                // The id is written as "r:id"; the sheet's "sheetId" has another local name and is
                // not taken for it.
                sheets.append({xml.attribute(u"name").toString(), xml.attribute(u"id").toString()});
            } else if (n == QLatin1String("workbookPr")) {
                const QStringView v = xml.attribute(u"date1904").trimmed();
                book->date1904 = v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            }
        }
        if (xml.failed())
            return false;
    }
    QHash<QString, QString> targets; // relationship id → part
    const int relsIndex = package.find(QStringLiteral("xl/_rels/workbook.xml.rels"));
    // Without a relationships part no id has a target, and the list of sheets stays empty.
    if (relsIndex >= 0) {
        XlsxXml xml(package, relsIndex, package.limits().smallPartBytes);
        for (auto t = xml.next(); t != QXmlStreamReader::Invalid; t = xml.next()) {
            if (t != QXmlStreamReader::StartElement || xml.name() != QLatin1String("Relationship"))
                continue;
            // External targets name no part of the package.
            if (xml.attribute(u"TargetMode").compare(QLatin1String("External"), Qt::CaseInsensitive) == 0)
                continue;
            bool outside = false;
            const QString part = xlsxResolve(QStringLiteral("xl"), xml.attribute(u"Target").toString(), &outside);
            if (outside)
                return package.fail(QStringLiteral("a relationship target outside the package"));
            // Types are compared by their ending because strict and transitional workbooks put
            // different prefixes before it.
            const QString type = xml.attribute(u"Type").toString();
            if (type.endsWith(QLatin1String("/sharedStrings")))
                book->sharedStringsPart = part;
            else if (type.endsWith(QLatin1String("/styles")))
                book->stylesPart = part;
            targets.insert(xml.attribute(u"Id").toString(), part);
        }
        if (xml.failed())
            return false;
    }
    // A sheet whose id leads to no part is left out.
    for (const auto &s : sheets) {
        const QString part = targets.value(s.second);
        if (!part.isEmpty())
            book->sheets.append({s.first, part});
    }
    // The usual names stand in when no relationship names these parts. The parts may still be
    // absent, which their readers accept.
    if (book->sharedStringsPart.isEmpty())
        book->sharedStringsPart = QStringLiteral("xl/sharedStrings.xml");
    if (book->stylesPart.isEmpty())
        book->stylesPart = QStringLiteral("xl/styles.xml");
    return true;
}

// A workbook without this part simply has no shared strings. An empty item is still appended, as
// leaving it out would shift the index of the ones after it.
bool xlsxReadSharedStrings(XlsxPackage &package, XlsxBook *book)
{
    const int index = package.find(book->sharedStringsPart);
    if (index < 0)
        return true;
    XlsxXml xml(package, index, package.limits().sharedStringsBytes);
    for (auto t = xml.next(); t != QXmlStreamReader::Invalid; t = xml.next()) {
        if (t != QXmlStreamReader::StartElement || xml.name() != QLatin1String("si"))
            continue;
        if (book->sharedStrings.size() >= package.limits().sharedStrings)
            return package.fail(QStringLiteral("more than %1 shared strings").arg(package.limits().sharedStrings));
        // Plain and rich text alike: the texts of its runs, the phonetic runs left out.
        book->sharedStrings.append(XlsxReader::unescape(xml.text(u"rPh")));
    }
    return !xml.failed();
}

// Collects the number format of each cell style in file order, which is the order a cell's "s"
// attribute counts in. A workbook without this part has no style formats, so its numbers are shown
// plain.
bool xlsxReadStyles(XlsxPackage &package, XlsxBook *book)
{
    const int index = package.find(book->stylesPart);
    if (index < 0)
        return true;
    QHash<int, QString> codes;
    QList<int> xfFormats;
    XlsxXml xml(package, index, package.limits().smallPartBytes);
    int inCellXfs = 0;
    int depth = 0;
    for (auto t = xml.next(); t != QXmlStreamReader::Invalid; t = xml.next()) {
        if (t == QXmlStreamReader::EndElement) {
            // Compared before depth goes down, so it matches the end of cellXfs itself and not
            // that of a child.
            if (inCellXfs == depth)
                inCellXfs = 0;
            --depth;
            continue;
        }
        if (t != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        const QStringView n = xml.name();
        if (n == QLatin1String("numFmt")) {
            codes.insert(xml.attribute(u"numFmtId").toInt(), xml.attribute(u"formatCode").toString());
        } else if (n == QLatin1String("cellXfs")) {
            // Remembers the level of cellXfs, as xf elements stand in other lists too. With
            // cellXfs at depth 2, only an xf at depth 3 counts.
            inCellXfs = depth;
        } else if (inCellXfs && depth == inCellXfs + 1 && n == QLatin1String("xf")) {
            if (xfFormats.size() >= 65536)
                return package.fail(QStringLiteral("too many cell formats"));
            xfFormats.append(xml.attribute(u"numFmtId").toInt());
        }
    }
    if (xml.failed())
        return false;
    // Resolved after the walk, when all the codes are known, wherever they stood. An id without a
    // code gives the empty text, and formatOf then goes by the id.
    for (int id : xfFormats)
        book->styleFormats.append(XlsxReader::formatOf(id, codes.value(id)));
    return true;
}

// "AB12" → 28; 0 for a reference without letters, -1 past Excel's last column.
int xlsxColumnOf(QStringView ref)
{
    // Counts in base 26 with digits 1 to 26 and no zero: in "AB12", A gives 1, B gives 1 * 26 + 2
    // = 28, and the "1" ends the walk.
    int column = 0;
    for (const QChar c : ref) {
        const char16_t u = c.unicode();
        if (u >= 'A' && u <= 'Z')
            column = column * 26 + (u - 'A' + 1);
        else if (u >= 'a' && u <= 'z')
            column = column * 26 + (u - 'a' + 1);
        else
            break;
        // Checked at each letter, so a long run of letters stops before the number can overflow.
        if (column > XlsxLimits::kMaxColumns)
            return -1;
    }
    return column;
}

// Reads one worksheet part into the sheet it is given. It keeps references to the package, book
// and options, which must outlive it, and m_xml points to a local of read(), so the private
// methods work only while that runs.
class XlsxSheetReader
{
public:
    XlsxSheetReader(XlsxPackage &package, const XlsxBook &book, const XlsxReader::Options &options, XlsxSheet *sheet)
        : m_package(package), m_book(book), m_options(options), m_sheet(sheet)
    { }

    bool read(int index)
    {
        const qint64 declared = qint64(m_package.entries().at(index).declaredSize);
        XlsxXml xml(m_package, index, m_package.limits().sheetBytes);
        m_xml = &xml;
        qint64 lastReport = 0;
        for (auto t = xml.next(); t != QXmlStreamReader::Invalid; t = xml.next()) {
            if (t == QXmlStreamReader::EndElement && xml.name() == QLatin1String("sheetData"))
                break; // what follows the cells is not needed
            if (t != QXmlStreamReader::StartElement || xml.name() != QLatin1String("row"))
                continue;
            if (!readRow())
                return false;
            // Progress is reported at most once per row, and only after another MiB has been
            // inflated. The declared size is the archive's own claim, so the share is held at 1.0,
            // and 0.0 is reported when none is declared.
            if (m_options.progress && m_package.inflatedInEntry() - lastReport > (1 << 20)) {
                lastReport = m_package.inflatedInEntry();
                m_options.progress(declared > 0 ? qMin(1.0, double(lastReport) / double(declared)) : 0.0);
            }
        }
        return !xml.failed();
    }

private:
    bool readRow()
    {
        const QStringView r = m_xml->attribute(u"r");
        qint64 number = m_sheet->rowCount + 1;
        if (!r.isEmpty()) {
            bool ok = false;
            const qint64 given = r.trimmed().toLongLong(&ok);
            if (!ok || given < 1 || given > XlsxLimits::kMaxRows)
                return m_package.fail(QStringLiteral("row number %1 outside the sheet").arg(r.toString()));
            // Rows only move forward: after five rows, one numbered 3 becomes the sixth, while one
            // numbered 8 first gets empty rows 6 and 7.
            number = qMax(number, given);
        }
        if (number > XlsxLimits::kMaxRows)
            return m_package.fail(QStringLiteral("more than %1 rows").arg(XlsxLimits::kMaxRows));
        // A gap of rows gives empty rows.
        while (m_sheet->rowCount + 1 < number)
            keep(QStringList());
        QStringList cells;
        int column = 0;
        for (auto t = m_xml->next(); t != QXmlStreamReader::Invalid; t = m_xml->next()) {
            if (t == QXmlStreamReader::EndElement && m_xml->name() == QLatin1String("row"))
                break;
            if (t != QXmlStreamReader::StartElement)
                continue;
            if (m_xml->name() != QLatin1String("c")) {
                m_xml->text(); // passed over with what it holds
                continue;
            }
            const QStringView ref = m_xml->attribute(u"r");
            // A cell without a reference, or one whose reference has no letters, takes the column
            // after the last cell.
            int at = ref.isEmpty() ? column + 1 : xlsxColumnOf(ref);
            if (at == 0)
                at = column + 1;
            if (at < 0 || at > XlsxLimits::kMaxColumns)
                return m_package.fail(QStringLiteral("a cell past column %1").arg(XlsxLimits::kMaxColumns));
            column = at;
            const QString value = readCell();
            if (m_xml->failed())
                return false;
            // An empty cell does not lengthen the row, so empty cells at its end leave no trace. A
            // value in D after one in A first fills B and C with blanks. A cell whose column is
            // already there replaces the earlier value.
            if (!value.isEmpty() || cells.size() >= at) {
                while (cells.size() < at)
                    cells.append(QString());
                cells[at - 1] = value;
            }
        }
        if (m_xml->failed())
            return false;
        keep(cells);
        return true;
    }

    void keep(const QStringList &cells)
    {
        // Counted even when the row is not kept: readRow numbers rows by it, and a rowCount above
        // rows.size() shows that the sheet was cut.
        ++m_sheet->rowCount;
        // Once a row does not fit, it and every later row are only counted.
        if (m_full || m_sheet->keptCells + cells.size() > m_package.limits().cells) {
            m_full = true;
            return;
        }
        // Only cells count against the limit, so an empty row costs nothing.
        m_sheet->keptCells += cells.size();
        m_sheet->rows.append(cells);
    }

    // The display text of the cell at the current start element, read to its end.
    QString readCell()
    {
        // Taken before the next token, which the attribute texts do not outlive.
        enum class Kind { Number, Shared, Inline, Boolean, Text, Error, Date };
        // A cell without a type is a number, and so is one of an unknown type.
        Kind type = Kind::Number;
        int style = 0;
        bool styled = true;
        {
            const QXmlStreamAttributes attributes = m_xml->reader().attributes();
            for (const QXmlStreamAttribute &a : attributes) {
                const QStringView n = XlsxXml::localName(a.qualifiedName());
                if (n == QLatin1String("t")) {
                    const QStringView t = a.value();
                    type = t == QLatin1String("s")           ? Kind::Shared
                           : t == QLatin1String("inlineStr") ? Kind::Inline
                           : t == QLatin1String("b")         ? Kind::Boolean
                           : t == QLatin1String("str")       ? Kind::Text
                           : t == QLatin1String("e")         ? Kind::Error
                           : t == QLatin1String("d")         ? Kind::Date
                                                             : Kind::Number;
                } else if (n == QLatin1String("s")) {
                    // An unreadable style index clears styled, and the number is then shown plain
                    // instead of in the format at index 0.
                    style = a.value().toInt(&styled);
                }
            }
        }
        QString value;
        bool hasValue = false;
        QString inlineText;
        for (auto t = m_xml->next(); t != QXmlStreamReader::Invalid; t = m_xml->next()) {
            if (t == QXmlStreamReader::EndElement && m_xml->name() == QLatin1String("c"))
                break;
            if (t != QXmlStreamReader::StartElement)
                continue;
            const QStringView n = m_xml->name();
            // Only the first "v" counts; a second one falls through to the last branch and is
            // passed over.
            if (n == QLatin1String("v") && !hasValue) {
                value = m_xml->text();
                hasValue = true;
            } else if (n == QLatin1String("is")) {
                inlineText = m_xml->text(u"rPh");
            } else {
                m_xml->text(); // the formula and anything else
            }
        }
        QString shown;
        if (type == Kind::Inline) {
            shown = XlsxReader::unescape(inlineText);
        } else if (!hasValue) {
            // A cell with a style or a formula but no stored value is empty; formulas are not
            // calculated.
            return {};
        } else if (type == Kind::Shared) {
            bool ok = false;
            const qint64 i = QStringView(value).trimmed().toLongLong(&ok);
            // A dangling index reads as an empty cell.
            if (ok && i >= 0 && i < m_book.sharedStrings.size())
                shown = m_book.sharedStrings.at(i);
        } else if (type == Kind::Boolean) {
            const QString v = value.trimmed();
            if (v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                shown = QStringLiteral("true");
            else if (v == QLatin1String("0") || v.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                shown = QStringLiteral("false");
        } else if (type == Kind::Text) {
            shown = XlsxReader::unescape(value);
        } else if (type == Kind::Error) {
            return {}; // "#N/A", "#DIV/0!" and the like
        } else if (type == Kind::Date) {
            QDateTime at = QDateTime::fromString(value.trimmed(), Qt::ISODateWithMs);
            if (at.isValid()) {
                // A date without a zone keeps its clock reading and is only relabelled as UTC:
                // 10:00 stays 10:00Z. One with an offset is converted, so 10:00+02:00 becomes
                // 08:00Z.
                if (at.timeSpec() == Qt::LocalTime)
                    at.setTimeSpec(Qt::UTC);
                shown = at.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
            }
        } else {
            // A style index past the list falls back to Plain. The converters below leave shown
            // untouched when they refuse a value, so such a cell reads as empty.
            const XlsxReader::Format f = styled && style >= 0 && style < m_book.styleFormats.size()
                                             ? m_book.styleFormats.at(style)
                                             : XlsxReader::Format::Plain;
            if (f == XlsxReader::Format::Plain) {
                XlsxReader::plainNumber(value, &shown);
            } else {
                bool ok = false;
                const double serial = QStringView(value).trimmed().toDouble(&ok);
                if (ok) {
                    if (f == XlsxReader::Format::Date)
                        XlsxReader::dateText(serial, m_book.date1904, &shown);
                    else
                        XlsxReader::timeText(serial, &shown);
                }
            }
        }
        // Applies to every kind that gets this far: outer blanks go, and a cell holding just the
        // word "null" counts as empty.
        shown = shown.trimmed();
        return shown == QLatin1String("null") ? QString() : shown;
    }

    XlsxPackage &m_package;
    const XlsxBook &m_book;
    const XlsxReader::Options &m_options;
    XlsxSheet *m_sheet;
    XlsxXml *m_xml = nullptr;
    bool m_full = false;
};

} // namespace

bool XlsxReader::readFirstSheet(QIODevice *device, XlsxSheet *sheet, QString *error, const Options &options)
{
    *sheet = XlsxSheet();
    XlsxPackage package(options.limits);
    package.setCancel(options.cancel);
    XlsxBook book;
    // Run on the spot, so that each way out meets the one place below where the error text is set.
    // The && chain keeps the order: the workbook part names the parts that the next two readers
    // look for.
    const bool ok = [&] {
        if (!package.open(device) || !xlsxReadWorkbook(package, &book) || !xlsxReadSharedStrings(package, &book)
            || !xlsxReadStyles(package, &book))
            return false;
        for (const XlsxBook::Sheet &s : book.sheets) {
            // A sheet whose part is not in the archive is passed over, not taken as a failure.
            const int index = package.find(s.part);
            if (index < 0)
                continue;
            // Each sheet gets a fresh candidate, so one without rows leaves nothing behind when
            // the next is tried.
            XlsxSheet candidate;
            candidate.name = s.name;
            XlsxSheetReader reader(package, book, options, &candidate);
            if (!reader.read(index)) {
                *sheet = std::move(candidate); // what was read before the failure
                return false;
            }
            // A row counts even if its cells are all empty. When no sheet has a row, the read
            // still succeeds and gives the empty sheet set at the start.
            if (candidate.rowCount > 0) {
                *sheet = std::move(candidate);
                break;
            }
        }
        return true;
    }();
    if (!ok && error)
        *error = package.error().isEmpty() ? QStringLiteral("unreadable workbook") : package.error();
    if (ok && options.progress)
        options.progress(1.0);
    return ok;
}

// Empties the sheet also when the file cannot be opened, so old rows never stay beside an error.
bool XlsxReader::readFirstSheet(const QString &path, XlsxSheet *sheet, QString *error, const Options &options)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *sheet = XlsxSheet();
        if (error)
            *error = QStringLiteral("cannot open %1: %2").arg(path, file.errorString());
        return false;
    }
    return readFirstSheet(&file, sheet, error, options);
}

bool XlsxReader::readBytes(const QByteArray &bytes, XlsxSheet *sheet, QString *error, const Options &options)
{
    QBuffer buffer;
    // The bytes go in before the buffer is opened, as QBuffer refuses new data while it is open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readFirstSheet(&buffer, sheet, error, options);
}
