/*
 * Builds XLSX workbooks for tests by three routes. A Book holds raw XML for its parts; bookParts
 * turns it into named parts with matching relationships, and zipParts packs them into archive
 * bytes, which book does in one step. writeBomb starts from the same parts but writes one of them
 * to disk in blocks, so its full text is not held in memory. writeXlsx lets libxlsxwriter produce
 * the file and leaves the filling to the caller. The XML helpers paste their input in as it
 * stands, so callers pass text that is already escaped, or malformed on purpose.
 */
#pragma once

// Workbooks for the import's tests: written with libxlsxwriter where it can, and part by part
// with minizip where a workbook needs what it does not write (the 1904 flag, prefixes, cells
// without positions, phonetic runs, hostile parts).

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

#include <functional>

#include <xlsxwriter.h>
#include <zip.h>

namespace XlsxFixtures {

using Parts = QList<QPair<QString, QByteArray>>;

// The parts as a ZIP archive, each deflated (or stored, for a bomb of a known size).
inline QByteArray zipParts(const Parts &parts, int level = Z_DEFAULT_COMPRESSION)
{
    // The archive goes through a temporary file, as zipOpen64 takes a path. f is declared after
    // dir and so is closed first, and the directory is removed only once readAll has copied the
    // bytes.
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("parts.zip")).toLocal8Bit();
    zipFile zip = zipOpen64(path.constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return {};
    for (const auto &p : parts) {
        // Zeroed, so no date from the clock gets into the entry.
        zip_fileinfo info{};
        const QByteArray name = p.first.toUtf8();
        // The last argument turns on ZIP64 records for the entry, so its size is not bound to 32
        // bits.
        zipOpenNewFileInZip64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, level, 1);
        zipWriteInFileInZip(zip, p.second.constData(), unsigned(p.second.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    QFile f(QString::fromLocal8Bit(path));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

inline QByteArray sheetXml(const QByteArray &sheetData)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
           + sheetData + "</sheetData></worksheet>";
}

inline QByteArray sharedStringsXml(const QList<QByteArray> &items)
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                     "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"";
    // Both counts are the length of the list: equal items are not merged, so a cell's index n
    // means the item at place n.
    out += QByteArray::number(items.size()) + "\" uniqueCount=\"" + QByteArray::number(items.size()) + "\">";
    // An item that begins with an opening angle bracket is taken as ready content of the si
    // element, for runs and phonetics; other text gets a t element around it. Plain text that
    // begins with that sign has to come escaped.
    for (const QByteArray &i : items)
        out += i.startsWith("<") ? QByteArray("<si>" + i + "</si>") : QByteArray("<si><t>" + i + "</t></si>");
    return out + "</sst>";
}

// Styles whose cell formats are the given number formats, in order (custom ones from 164).
inline QByteArray stylesXml(const QList<int> &xfFormats, const QList<QPair<int, QByteArray>> &custom = {})
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    if (!custom.isEmpty()) {
        out += "<numFmts count=\"" + QByteArray::number(custom.size()) + "\">";
        for (const auto &c : custom)
            out += "<numFmt numFmtId=\"" + QByteArray::number(c.first) + "\" formatCode=\"" + c.second + "\"/>";
        out += "</numFmts>";
    }
    // One base format has to exist, since each xf below refers to it with xfId 0.
    out += "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\"/></cellStyleXfs><cellXfs>";
    // A cell's s attribute counts from zero in this list: with xfFormats {0, 14}, s="1" selects
    // number format 14.
    for (int f : xfFormats)
        out += "<xf numFmtId=\"" + QByteArray::number(f) + "\" xfId=\"0\"/>";
    return out + "</cellXfs></styleSheet>";
}

// The input of bookParts. Sheets are numbered by their place in the list, so sheets[0] becomes
// Sheet1, rId1 and worksheets/sheet1.xml.
struct Book
{
    QList<QByteArray> sheets; // whole worksheet parts
    QByteArray sharedStrings; // empty: no part
    QByteArray styles; // empty: no part
    QByteArray workbookPr; // attributes of workbookPr, e.g. date1904="1"
    Parts extra; // further parts, or parts replacing the ones made here
    QByteArray extraRels; // further relationships of the workbook
};

inline Parts bookParts(const Book &b)
{
    Parts parts;
    QByteArray sheets;
    QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (int i = 0; i < b.sheets.size(); ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        sheets += "<sheet name=\"Sheet" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n
                + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                  "Target=\"worksheets/sheet"
                + n + ".xml\"/>";
    }
    // These ids end in a letter and so cannot meet the numbered sheet ids; extraRels has to choose
    // others again.
    if (!b.sharedStrings.isEmpty())
        rels += "<Relationship Id=\"rIdS\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                "sharedStrings\" Target=\"sharedStrings.xml\"/>";
    if (!b.styles.isEmpty())
        rels += "<Relationship Id=\"rIdT\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                "styles\" Target=\"styles.xml\"/>";
    rels += b.extraRels + "</Relationships>";
    const QByteArray workbook = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                                "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                                "<workbookPr "
                                + b.workbookPr + "/><sheets>" + sheets + "</sheets></workbook>";
    // Leaves out a generated part when extra holds the same name, compared exactly, so that
    // appending extra below does not give the archive two entries of one name.
    auto put = [&](const QString &name, const QByteArray &data) {
        for (const auto &e : b.extra)
            if (e.first == name)
                return;
        parts.append({name, data});
    };
    put(QStringLiteral("[Content_Types].xml"),
        "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
    put(QStringLiteral("xl/workbook.xml"), workbook);
    put(QStringLiteral("xl/_rels/workbook.xml.rels"), rels);
    for (int i = 0; i < b.sheets.size(); ++i)
        put(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1), b.sheets.at(i));
    if (!b.sharedStrings.isEmpty())
        put(QStringLiteral("xl/sharedStrings.xml"), b.sharedStrings);
    if (!b.styles.isEmpty())
        put(QStringLiteral("xl/styles.xml"), b.styles);
    // A part with a new name gets no relationship here; extraRels must carry one if the workbook
    // is to point to it.
    parts += b.extra;
    return parts;
}

inline QByteArray book(const Book &b) { return zipParts(bookParts(b)); }

// A workbook at `path` whose part `part` (the first worksheet unless named) inflates to about
// `inflated` bytes of little empty elements between `head` and `tail`: it deflates to a few
// hundred KiB.
inline bool writeBomb(const QString &path, qint64 inflated,
                      const QString &part = QStringLiteral("xl/worksheets/sheet1.xml"),
                      const QByteArray &head = "<worksheet><sheetData>",
                      const QByteArray &tail = "</sheetData></worksheet>")
{
    Book b;
    b.sheets = {"<worksheet><sheetData/></worksheet>"};
    // Gives the book an xl/styles.xml and its relationship, so that the styles can be the inflated
    // part too.
    b.styles = "<styleSheet/>";
    Parts parts = bookParts(b);
    // The small version goes, so that the name occurs once; a name not found here simply becomes
    // one more part.
    parts.removeIf([&part](const auto &p) { return p.first == part; });
    const QByteArray local = path.toLocal8Bit();
    zipFile zip = zipOpen64(local.constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    for (const auto &p : parts) {
        zip_fileinfo info{};
        zipOpenNewFileInZip64(zip, p.first.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9,
                              1);
        zipWriteInFileInZip(zip, p.second.constData(), unsigned(p.second.size()));
        zipCloseFileInZip(zip);
    }
    zip_fileinfo info{};
    zipOpenNewFileInZip64(zip, part.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 1);
    zipWriteInFileInZip(zip, head.constData(), unsigned(head.size()));
    const QByteArray filler = QByteArray("<x/>").repeated(1 << 18); // 1 MiB
    // Whole fillers only, so the size is rounded up: 1.5 MiB asked for gives two of them, and zero
    // gives none. head and tail come on top.
    for (qint64 written = 0; written < inflated; written += filler.size())
        zipWriteInFileInZip(zip, filler.constData(), unsigned(filler.size()));
    zipWriteInFileInZip(zip, tail.constData(), unsigned(tail.size()));
    zipCloseFileInZip(zip);
    return zipClose(zip, nullptr) == ZIP_OK;
}

// A workbook written by libxlsxwriter into `path`.
inline bool writeXlsx(const QString &path, const std::function<void(lxw_workbook *)> &fill)
{
    const QByteArray p = path.toUtf8();
    lxw_workbook *wb = workbook_new(p.constData());
    if (!wb)
        return false;
    fill(wb);
    // Closing writes the file and frees the workbook, so fill must not keep wb, its sheets or its
    // formats for later use.
    return workbook_close(wb) == LXW_NO_ERROR;
}

} // namespace XlsxFixtures
