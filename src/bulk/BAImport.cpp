/*
 * Reads an Excel file or clipboard text into a table of rows for the bulk import. An Excel file
 * goes to the reader first; only when that fails does baImportDecode have repairExcelBytes rebuild
 * the workbook in memory and read it once more. The repair has two stages that belong together:
 * _repairSharedStrings drops duplicate strings and returns an old-to-new index map, and the
 * worksheet passes use that map to renumber cells and drop empty ones. Clipboard text is parsed
 * directly, within a cell bound. Both ways end in _clean, which cuts blank rows at the edges.
 */
#include "bulk/BAImport.h"

#include "bulk/XlsxZipIo.h"
#include "core/grid/GridTsv.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QXmlStreamWriter>

#include <zip.h>

Q_LOGGING_CATEGORY(lcBulkImport, "kestrova.bulk.import")

namespace {

bool baImportBlank(const QString &s)
{
    for (const QChar c : s)
        if (!c.isSpace())
            return false;
    return true;
}

bool baImportRowEmpty(const QStringList &row)
{
    for (const QString &cell : row)
        if (!baImportBlank(cell))
            return false;
    return true;
}

// One token of a buffered element, enough to write it again.
struct BAImportToken
{
    QXmlStreamReader::TokenType type = QXmlStreamReader::NoToken;
    QString qualifiedName;
    QXmlStreamAttributes attributes;
    QXmlStreamNamespaceDeclarations namespaces;
    QString text;
    bool cdata = false;
    QString piTarget;
};

// Copies the parts of the reader's current token into strings of its own, because the reader's
// string views last only until its next step. An end element needs no more than its type, as the
// writer closes the element it opened last.
BAImportToken baImportTake(QXmlStreamReader &r)
{
    BAImportToken t;
    t.type = r.tokenType();
    switch (t.type) {
    case QXmlStreamReader::StartElement:
        t.qualifiedName = r.qualifiedName().toString();
        t.attributes = r.attributes();
        t.namespaces = r.namespaceDeclarations();
        break;
    case QXmlStreamReader::Characters:
        t.text = r.text().toString();
        t.cdata = r.isCDATA();
        break;
    case QXmlStreamReader::Comment:
        t.text = r.text().toString();
        break;
    case QXmlStreamReader::ProcessingInstruction:
        t.piTarget = r.processingInstructionTarget().toString();
        t.text = r.processingInstructionData().toString();
        break;
    default:
        break;
    }
    return t;
}

void baImportWrite(const BAImportToken &t, QXmlStreamWriter &w)
{
    switch (t.type) {
    case QXmlStreamReader::StartElement: {
        w.writeStartElement(t.qualifiedName);
        // The declarations can come among the attributes or apart in namespaces. Writing both
        // would give an element the same attribute twice, which is not well-formed XML, so the
        // list is used only when no attribute declares a namespace.
        bool declaresAsAttributes = false;
        for (const QXmlStreamAttribute &a : t.attributes)
            if (a.qualifiedName().startsWith(QLatin1String("xmlns")))
                declaresAsAttributes = true;
        if (!declaresAsAttributes)
            for (const QXmlStreamNamespaceDeclaration &ns : t.namespaces)
                w.writeAttribute(ns.prefix().isEmpty() ? QStringLiteral("xmlns")
                                                       : QStringLiteral("xmlns:") + ns.prefix().toString(),
                                 ns.namespaceUri().toString());
        for (const QXmlStreamAttribute &a : t.attributes)
            w.writeAttribute(a.qualifiedName().toString(), a.value().toString());
        break;
    }
    case QXmlStreamReader::EndElement:
        w.writeEndElement();
        break;
    case QXmlStreamReader::Characters:
        if (t.cdata)
            w.writeCDATA(t.text);
        else
            w.writeCharacters(t.text);
        break;
    case QXmlStreamReader::Comment:
        w.writeComment(t.text);
        break;
    case QXmlStreamReader::ProcessingInstruction:
        w.writeProcessingInstruction(t.piTarget, t.text);
        break;
    default:
        break;
    }
}

// The current token written as it was: a start element with its attributes, and its namespace
// declarations when the reader reports them apart.
void baImportCopyToken(QXmlStreamReader &r, QXmlStreamWriter &w)
{
    if (r.tokenType() != QXmlStreamReader::StartDocument) {
        baImportWrite(baImportTake(r), w);
        return;
    }
    // Without an XML declaration in the source the writer still puts in its default one.
    if (r.documentVersion().isEmpty())
        w.writeStartDocument();
    else
        w.writeStartDocument(r.documentVersion().toString(), r.isStandaloneDocument());
}

// The current start element and everything in it, to its end element.
bool baImportBuffer(XlsxXml &xml, QList<BAImportToken> *tokens)
{
    // The reader must stand on the start element. That token is taken here, so the depth starts at
    // 1, and the loop ends with the matching end element as the last token and the reader still on
    // it.
    tokens->append(baImportTake(xml.reader()));
    int depth = 1;
    while (depth > 0) {
        const auto t = xml.next();
        if (t == QXmlStreamReader::Invalid)
            return false;
        if (t == QXmlStreamReader::StartElement)
            ++depth;
        else if (t == QXmlStreamReader::EndElement)
            --depth;
        tokens->append(baImportTake(xml.reader()));
    }
    return true;
}

// The text content (text and CDATA of every descendant, untrimmed) of the first child element
// of that local name; -1 as its position when there is none.
QString baImportChildText(const QList<BAImportToken> &tokens, QStringView local, qsizetype *at = nullptr)
{
    int depth = 0;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const BAImportToken &t = tokens.at(i);
        if (t.type == QXmlStreamReader::StartElement) {
            ++depth;
            // Depth 1 is the buffered element itself, so depth 2 means a direct child; an element
            // of the same name nested deeper is not taken.
            if (depth == 2 && XlsxXml::localName(t.qualifiedName) == local) {
                if (at)
                    *at = i;
                QString text;
                // Only the tokens up to the child's own end count, and nested text is joined: an
                // "is" with two runs "ab" and "c" gives "abc".
                int inner = 1;
                for (qsizetype j = i + 1; j < tokens.size() && inner > 0; ++j) {
                    const BAImportToken &u = tokens.at(j);
                    if (u.type == QXmlStreamReader::StartElement)
                        ++inner;
                    else if (u.type == QXmlStreamReader::EndElement)
                        --inner;
                    else if (u.type == QXmlStreamReader::Characters)
                        text += u.text;
                }
                return text;
            }
        } else if (t.type == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    if (at)
        *at = -1;
    return {};
}

QString baImportAttribute(const BAImportToken &t, QStringView local)
{
    for (const QXmlStreamAttribute &a : t.attributes)
        if (XlsxXml::localName(a.qualifiedName()) == local)
            return a.value().toString();
    return {};
}

// Keep writes the cell as it came, Remove leaves the whole element out, and Remap changes only the
// index in its "v".
enum class BAImportCellFate { Keep, Remove, Remap };

// What the repair does with one buffered "c" element.
BAImportCellFate baImportFate(const QList<BAImportToken> &cell, const std::optional<QList<int>> &indexMap,
                              int *newIndex)
{
    const QString v = baImportChildText(cell, u"v");
    // A cell with no value, no inline text and no formula carries at most formatting and is
    // dropped. Spaces count as content here, since the texts are not trimmed.
    if (v.isEmpty() && baImportChildText(cell, u"is").isEmpty() && baImportChildText(cell, u"f").isEmpty())
        return BAImportCellFate::Remove;
    // Only cells of type "s" hold an index into the shared strings; without a map there is nothing
    // to check it against.
    if (!indexMap || baImportAttribute(cell.first(), u"t") != QLatin1String("s"))
        return BAImportCellFate::Keep;
    const QString digits = v.trimmed();
    // Signs, points and anything else but Latin digits are refused, and toLongLong clears ok on
    // overflow, so a failed parse does not reach the lookup.
    bool ok = !digits.isEmpty();
    for (const QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            ok = false;
    const qint64 old = ok ? digits.toLongLong(&ok) : -1;
    // An index past the list points at no string, so the cell goes. With strings A, B, A, C the
    // map is 0, 1, 0, 2: a cell with 1 is kept, 2 becomes 0, 3 becomes 2 and 4 is removed.
    if (!ok || old < 0 || old >= indexMap->size())
        return BAImportCellFate::Remove;
    *newIndex = indexMap->at(old);
    return *newIndex == old ? BAImportCellFate::Keep : BAImportCellFate::Remap;
}

// The cell with the children of its "v" replaced by the new index.
void baImportWriteRemapped(const QList<BAImportToken> &cell, int newIndex, QXmlStreamWriter &w)
{
    // baImportFate answers Remap only for a cell with text in "v", so the position is found here.
    qsizetype v = -1;
    baImportChildText(cell, u"v", &v);
    for (qsizetype i = 0; i < cell.size(); ++i) {
        baImportWrite(cell.at(i), w);
        if (i != v)
            continue;
        // The new index goes in right after the start of "v", and the old content is passed over
        // unwritten. For the tokens c, v, "3", end, end, i moves from 1 to 3, the end of "v", and
        // the outer loop goes on to the end of the cell.
        w.writeCharacters(QString::number(newIndex));
        int inner = 1;
        while (inner > 0 && ++i < cell.size()) {
            const auto type = cell.at(i).type;
            if (type == QXmlStreamReader::StartElement)
                ++inner;
            else if (type == QXmlStreamReader::EndElement)
                --inner;
        }
        if (i < cell.size())
            baImportWrite(cell.at(i), w); // the end of "v"
    }
}

// Writes what the XML writer gives into the entry being written to the new archive.
class BAImportZipSink : public QIODevice
{
public:
    // The archive stays the caller's, with an entry already open in it; the device only passes
    // bytes on.
    explicit BAImportZipSink(zipFile zip) : m_zip(zip) { open(QIODevice::WriteOnly); }
    bool failed() const { return m_failed; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        // The error is kept in m_failed, since QXmlStreamWriter gives no result for a single
        // write; repairExcelBytes asks failed() after the pass.
        if (zipWriteInFileInZip(m_zip, data, unsigned(size)) != ZIP_OK) {
            m_failed = true;
            return -1;
        }
        return size;
    }

private:
    zipFile m_zip;
    bool m_failed = false;
};

// One pass over a worksheet part: counts what the repair would change and, with a writer,
// writes the repaired part. False on a failure of the part.
bool baImportWorksheetPass(XlsxPackage &package, int index, const std::optional<QList<int>> &indexMap, int *skipped,
                           int *remapped, QXmlStreamWriter *w)
{
    XlsxXml xml(package, index, package.limits().sheetBytes);
    // Invalid ends the loop for a finished part and for a broken one alike; failed() below tells
    // them apart.
    for (auto t = xml.next(); t != QXmlStreamReader::Invalid; t = xml.next()) {
        if (t == QXmlStreamReader::StartElement && xml.name() == QLatin1String("c")) {
            QList<BAImportToken> cell;
            if (!baImportBuffer(xml, &cell))
                break;
            int newIndex = 0;
            switch (baImportFate(cell, indexMap, &newIndex)) {
            case BAImportCellFate::Remove:
                ++*skipped;
                break;
            case BAImportCellFate::Remap:
                ++*remapped;
                if (w)
                    baImportWriteRemapped(cell, newIndex, *w);
                break;
            case BAImportCellFate::Keep:
                if (w)
                    for (const BAImportToken &token : cell)
                        baImportWrite(token, *w);
                break;
            }
            // baImportBuffer has read up to the cell's end element; copying the current token as
            // well would write an end too many.
            continue;
        }
        if (w)
            baImportCopyToken(xml.reader(), *w);
    }
    if (xml.failed())
        return false;
    if (w)
        w->writeEndDocument();
    return true;
}

// Gives false in every case, so a caller can set the message and leave in one statement; error may
// be null.
bool baImportFail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

namespace BAImport {

// Blank rows at the two ends go, those between filled rows stay: blank, A, blank, B, blank gives
// first 1 and last 4, thus A, blank, B. A wholly blank table comes out empty.
BATable _clean(const BATable &table)
{
    qsizetype first = 0;
    qsizetype last = table.size();
    while (first < last && baImportRowEmpty(table.at(first)))
        ++first;
    while (last > first && baImportRowEmpty(table.at(last - 1)))
        --last;
    return table.mid(first, last - first);
}

// Finds shared strings stored more than once. The first pass fills the old-to-new index map; if
// there are duplicates, a second pass writes the part again with only the first of each. An empty
// optional means that the part could not be read, not that it had no duplicates.
std::optional<_SharedStringsRepair> _repairSharedStrings(XlsxPackage &package, QString *error)
{
    _SharedStringsRepair result;
    int index = -1;
    for (qsizetype i = 0; i < package.entries().size(); ++i)
        if (package.entries().at(i).name == QLatin1String("xl/sharedStrings.xml")) {
            index = int(i);
            break;
        }
    if (index < 0 || package.entries().at(index).directory)
        return result;

    // First pass: the key of every "si" is the element written out, markup included.
    QList<int> indexMap;
    // Runs beside indexMap, one entry for each "si": true for the one to keep.
    QList<bool> first;
    QHash<QString, int> seen;
    {
        XlsxXml xml(package, index, package.limits().sharedStringsBytes);
        for (auto t = xml.next(); t != QXmlStreamReader::Invalid; t = xml.next()) {
            if (t != QXmlStreamReader::StartElement || xml.name() != QLatin1String("si"))
                continue;
            if (indexMap.size() >= package.limits().sharedStrings) {
                package.fail(QStringLiteral("more than %1 shared strings").arg(package.limits().sharedStrings));
                break;
            }
            QList<BAImportToken> si;
            if (!baImportBuffer(xml, &si))
                break;
            QString key;
            QXmlStreamWriter keyWriter(&key);
            for (const BAImportToken &token : si)
                baImportWrite(token, keyWriter);
            const auto found = seen.constFind(key);
            if (found == seen.constEnd()) {
                // Taken before the insert, so it is the number of strings kept so far and the
                // position this one gets in the rebuilt part.
                const int next = int(seen.size());
                seen.insert(key, next);
                indexMap.append(next);
                first.append(true);
            } else {
                indexMap.append(found.value());
                first.append(false);
            }
        }
        if (xml.failed()) {
            if (error)
                *error = package.error();
            return std::nullopt;
        }
    }
    result.indexMap = indexMap;
    // Without duplicates the map is 0, 1, 2 and so on, and the part stays as it is. The map still
    // goes back, as baImportFate uses it to find indexes out of range.
    if (seen.size() == indexMap.size())
        return result;

    // Second pass: the part written again without the later duplicates.
    QByteArray rebuilt;
    {
        QBuffer out(&rebuilt);
        out.open(QIODevice::WriteOnly);
        QXmlStreamWriter w(&out);
        XlsxXml xml(package, index, package.limits().sharedStringsBytes);
        bool root = true;
        qsizetype si = 0;
        for (auto t = xml.next(); t != QXmlStreamReader::Invalid; t = xml.next()) {
            // The first start element is the root. Its uniqueCount has to match the strings that
            // remain: A, B, A, C gives 3. It is added when absent, and the other attributes are
            // kept.
            if (t == QXmlStreamReader::StartElement && root) {
                root = false;
                BAImportToken token = baImportTake(xml.reader());
                QXmlStreamAttributes attributes;
                bool set = false;
                for (const QXmlStreamAttribute &a : token.attributes) {
                    if (XlsxXml::localName(a.qualifiedName()) == QLatin1String("uniqueCount")) {
                        attributes.append(a.qualifiedName().toString(), QString::number(seen.size()));
                        set = true;
                    } else {
                        attributes.append(a);
                    }
                }
                if (!set)
                    attributes.append(QStringLiteral("uniqueCount"), QString::number(seen.size()));
                token.attributes = attributes;
                baImportWrite(token, w);
                continue;
            }
            if (t == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si")) {
                QList<BAImportToken> element;
                if (!baImportBuffer(xml, &element))
                    break;
                // si counts the elements as the first pass did, dropped ones included, so it fits
                // the positions in first.
                if (si < first.size() && first.at(si))
                    for (const BAImportToken &token : element)
                        baImportWrite(token, w);
                ++si;
                continue;
            }
            baImportCopyToken(xml.reader(), w);
        }
        if (xml.failed()) {
            if (error)
                *error = package.error();
            return std::nullopt;
        }
        w.writeEndDocument();
    }
    result.rebuiltPart = rebuilt;
    return result;
}

std::optional<XlsxImportRepairResult> repairExcelBytes(const QByteArray &bytes, QString *error,
                                                       const XlsxLimits &limits)
{
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    XlsxPackage package(limits);
    if (!package.open(&in)) {
        baImportFail(error, package.error());
        return std::nullopt;
    }
    // Comes before the rebuilding, since the worksheets need the finished map wherever the shared
    // strings stand in the archive.
    const std::optional<_SharedStringsRepair> strings = _repairSharedStrings(package, error);
    if (!strings)
        return std::nullopt;

    XlsxImportRepairResult result;
    QByteArray archive;
    QBuffer out(&archive);
    zlib_filefunc64_def io{};
    fillXlsxDeviceIo(&io, &out);
    zipFile zip = zipOpen2_64("repaired", APPEND_STATUS_CREATE, nullptr, &io);
    if (!zip) {
        baImportFail(error, QStringLiteral("Unable to rebuild Excel file"));
        return std::nullopt;
    }
    // Closes the archive before giving up, so the handle is released on this path as well; an
    // empty reason becomes the general message.
    auto abandon = [&](const QString &why) {
        zipClose(zip, nullptr);
        baImportFail(error, why.isEmpty() ? QStringLiteral("Unable to rebuild Excel file") : why);
        return std::nullopt;
    };
    // An entry copied as it is (inflated and deflated again, within the caps).
    auto copy = [&](int index, qint64 cap) {
        if (!package.begin(index, cap))
            return false;
        QByteArray chunk;
        for (qint64 n; (n = package.readChunk(&chunk)) != 0;) {
            if (n < 0 || zipWriteInFileInZip(zip, chunk.constData(), unsigned(n)) != ZIP_OK) {
                package.end();
                return false;
            }
        }
        return true;
    };
    // Entries are written in their old order and under their old names; only the shared strings
    // and changed worksheets get new content.
    for (qsizetype i = 0; i < package.entries().size(); ++i) {
        const XlsxPackage::Entry &e = package.entries().at(i);
        const QByteArray name = e.name.toUtf8();
        zip_fileinfo info{};
        info.dosDate = e.dosDate;
        // Entry names are written as UTF-8 and flagged so (bit 11).
        if (zipOpenNewFileInZip4_64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                    e.directory ? 0 : Z_DEFLATED, e.directory ? 0 : Z_DEFAULT_COMPRESSION, 0,
                                    -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0, 1 << 11, 0)
            != ZIP_OK)
            return abandon({});
        bool ok = true;
        if (e.directory) {
            // nothing to write
        } else if (e.name == QLatin1String("xl/sharedStrings.xml") && strings->rebuiltPart) {
            const QByteArray &part = *strings->rebuiltPart;
            ok = zipWriteInFileInZip(zip, part.constData(), unsigned(part.size())) == ZIP_OK;
        } else if (e.name.startsWith(QLatin1String("xl/worksheets/"))) {
            // The first run has no writer and only counts, which decides between rewriting the
            // part and copying it. A part below this folder without "c" elements counts nothing
            // and is copied.
            int skipped = 0;
            int remapped = 0;
            if (!baImportWorksheetPass(package, int(i), strings->indexMap, &skipped, &remapped, nullptr))
                return abandon(package.error());
            if (skipped + remapped > 0) {
                BAImportZipSink sink(zip);
                QXmlStreamWriter w(&sink);
                // The writing run counts the same cells a second time; the totals come from the
                // first run, so this number is thrown away.
                int again = 0;
                if (!baImportWorksheetPass(package, int(i), strings->indexMap, &again, &again, &w))
                    return abandon(package.error());
                ok = !sink.failed() && !w.hasError();
                result.skippedCells += skipped;
                result.remappedCells += remapped;
            } else {
                ok = copy(int(i), limits.sheetBytes);
            }
        } else {
            ok = copy(int(i), limits.totalBytes);
        }
        if (!ok && !package.error().isEmpty())
            return abandon(package.error());
        if (zipCloseFileInZip(zip) != ZIP_OK || !ok)
            return abandon({});
    }
    // zipClose writes the archive's central directory, so the bytes are complete only after it and
    // are handed on below.
    if (zipClose(zip, nullptr) != ZIP_OK || archive.isEmpty()) {
        baImportFail(error, QStringLiteral("Unable to rebuild Excel file"));
        return std::nullopt;
    }
    result.bytes = archive;
    return result;
}

namespace {

// The reader first; on its failure the repair once, and the reader again on what it made.
bool baImportDecode(const std::function<bool(XlsxSheet *, QString *)> &decode,
                    const std::function<bool(QByteArray *, QString *)> &loadBytes, XlsxSheet *sheet, QString *error,
                    const XlsxReader::Options &options, const QString &logName = QStringLiteral("BAImport"))
{
    // Kept apart from why, because it is still the message to give when the repair finds nothing
    // to change.
    QString first;
    if (decode(sheet, &first))
        return true;
    // A cancelled read can come back as a failure too; it must not start the repair.
    if (options.cancel && options.cancel->load())
        return baImportFail(error, first);
    QByteArray bytes;
    QString why;
    if (!loadBytes(&bytes, &why))
        return baImportFail(error, why);
    const std::optional<XlsxImportRepairResult> repaired = repairExcelBytes(bytes, &why, options.limits);
    if (!repaired)
        return baImportFail(error, why);
    // With no cell changed a second read has nothing new to go on, so the first error is the
    // answer.
    if (repaired->skippedCells < 1 && repaired->remappedCells < 1)
        return baImportFail(error, first);
    qCDebug(lcBulkImport).noquote() << logName
                                           + QStringLiteral(": skipped %1 empty formatted cells and remapped %2 "
                                                            "shared-string cells before importing.")
                                                 .arg(repaired->skippedCells)
                                                 .arg(repaired->remappedCells);
    return XlsxReader::readBytes(repaired->bytes, sheet, error, options);
}

} // namespace

bool _decodeExcel(const QByteArray &bytes, XlsxSheet *sheet, QString *error, const XlsxReader::Options &options,
                  const QString &logName)
{
    // The bytes are already in memory, so loading them cannot fail; QByteArray shares its data, so
    // the assignment makes no deep copy.
    return baImportDecode([&](XlsxSheet *s, QString *e) { return XlsxReader::readBytes(bytes, s, e, options); },
                          [&](QByteArray *out, QString *) {
                              *out = bytes;
                              return true;
                          },
                          sheet, error, options, logName);
}

bool _decodeExcelFile(const QString &path, XlsxSheet *sheet, QString *error, const XlsxReader::Options &options)
{
    return baImportDecode([&](XlsxSheet *s, QString *e) { return XlsxReader::readFirstSheet(path, s, e, options); },
                          [&](QByteArray *out, QString *e) {
                              // Runs only after the direct read by path has failed, so a workbook
                              // the reader accepts is not loaded whole here.
                              QFile file(path);
                              if (!file.open(QIODevice::ReadOnly))
                                  return baImportFail(e, file.errorString());
                              // The repair works in memory: a file it could not hold whole is
                              // past the bound of the whole read anyway.
                              if (file.size() > options.limits.totalBytes)
                                  return baImportFail(e, QStringLiteral("the workbook is too large to repair"));
                              *out = file.readAll();
                              return true;
                          },
                          sheet, error, options);
}

ExcelRead _readExcelFile(const QString &path, const XlsxReader::Options &options)
{
    ExcelRead read;
    XlsxSheet sheet;
    QString failure;
    const bool ok = _decodeExcelFile(path, &sheet, &failure, options);
    // Asked before ok, so that a read cancelled by now is reported neither as failed nor as a
    // table, even if it had just finished.
    if (options.cancel && options.cancel->load()) {
        read.outcome = ExcelRead::Outcome::Cancelled;
        return read;
    }
    if (ok && sheet.rowCount == 0) {
        failure = QStringLiteral("no sheet of the workbook has a row");
    }
    if (!ok || sheet.rowCount == 0) {
        qCDebug(lcBulkImport).noquote() << QStringLiteral("BAImport.fromExcelFile: ") + failure;
        read.failure = failure;
        read.outcome = ExcelRead::Outcome::Failed;
        return read;
    }
    // Both counts are taken before _clean, so they include blank rows at the ends. A sheet whose
    // rows are all blank ends as Empty, while one without rows was Failed above.
    read.rowCount = sheet.rowCount;
    read.keptRows = sheet.rows.size();
    read.table = _clean(sheet.rows);
    read.outcome = read.table.isEmpty() ? ExcelRead::Outcome::Empty : ExcelRead::Outcome::Table;
    return read;
}

bool _isExcelName(const QString &fileName)
{
    const QString lower = fileName.toLower();
    return lower.endsWith(QLatin1String(".xlsx")) || lower.endsWith(QLatin1String(".xls"));
}

ClipboardRead _readClipboardText(const QString &text, qint64 maxCells)
{
    ClipboardRead read;
    if (text.size() > kMaxClipboardChars) {
        read.outcome = ClipboardRead::Outcome::TooLong;
        return read;
    }
    if (baImportBlank(text))
        return read;
    // A text of n characters has at most n separators and thus n + 1 cells, so one shorter than
    // maxCells cannot pass the bound and is parsed without limits.
    qsizetype maxRows = GridTsv::kNoLimit;
    qsizetype width = GridTsv::kNoLimit;
    // A text that could hold more cells than the bound is measured first (nothing kept), so
    // that the rows kept hold at most the bound.
    if (text.size() >= maxCells) {
        const GridTsv::Table counted = GridTsv::parse(text, 0, 0);
        // At least 1, as it divides next. A bound of 1000 and a width of 30 give 33 rows, 990
        // cells at most.
        width = qMax<qsizetype>(counted.width, 1);
        maxRows = qsizetype(maxCells / width);
    }
    const GridTsv::Table parsed = BATsv::parse(text, maxRows, width);
    read.rowCount = parsed.rowCount;
    read.keptRows = parsed.rows.size();
    read.table = _clean(parsed.rows);
    read.outcome = read.table.isEmpty() ? ClipboardRead::Outcome::Empty : ClipboardRead::Outcome::Table;
    return read;
}

} // namespace BAImport
