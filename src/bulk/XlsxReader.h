#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <atomic>
#include <functional>

class QIODevice;

// A workbook is outside input: everything it can make the reader hold or do is bounded. The
// inflated bytes are counted as they come out of the archive (the sizes its headers declare are
// never trusted).
struct XlsxLimits
{
    static constexpr qint64 kMiB = 1024 * 1024;
    static constexpr int kMaxRows = 1048576; // Excel's own grid
    static constexpr int kMaxColumns = 16384;

    qint64 sheetBytes = 256 * kMiB; // one worksheet
    qint64 sharedStringsBytes = 128 * kMiB;
    qint64 smallPartBytes = 8 * kMiB; // the workbook, its relationships, the styles
    qint64 totalBytes = 512 * kMiB; // everything one read inflates
    int entries = 10000;
    qint64 sharedStrings = 4000000;
    qint64 cells = 4000000; // cells kept; rows past them are counted only
};

// An open workbook package (a ZIP archive) read where it lies, through a QIODevice. Entries are
// found by name whatever their letter case, inflated as a stream and counted against the caps.
class XlsxPackage
{
public:
    struct Entry
    {
        QString name;
        quint64 declaredSize = 0; // from the header: for progress only
        bool directory = false;
        bool encrypted = false;
        quint32 dosDate = 0;
    };

    explicit XlsxPackage(const XlsxLimits &limits = {});
    ~XlsxPackage();
    XlsxPackage(const XlsxPackage &) = delete;
    XlsxPackage &operator=(const XlsxPackage &) = delete;

    // False with error() when the device holds no readable ZIP archive or too many entries. The
    // device must outlive the package (or its close()).
    bool open(QIODevice *device);
    void close();
    const QList<Entry> &entries() const { return m_entries; }
    // The index of the entry of that name (letter case ignored), -1 for none.
    int find(const QString &name) const;

    // Streams one entry: begin, then chunks until 0 (the end) or -1 (a failure, see error()),
    // then end. `cap` bounds this entry's inflated bytes; the whole read is bounded too.
    bool begin(int index, qint64 cap);
    qint64 readChunk(QByteArray *chunk);
    void end();
    qint64 inflatedInEntry() const { return m_entryBytes; }
    // The whole entry in memory (for the small parts and the repair), within `cap`.
    bool readAll(int index, qint64 cap, QByteArray *out);

    void setCancel(const std::atomic_bool *cancel) { m_cancel = cancel; }
    bool cancelled() const { return m_cancel && m_cancel->load(); }
    const XlsxLimits &limits() const { return m_limits; }
    QString error() const { return m_error; }
    bool fail(const QString &error);

private:
    XlsxLimits m_limits;
    void *m_zip = nullptr;
    QList<Entry> m_entries;
    QList<QByteArray> m_positions; // minizip's position of each entry
    QHash<QString, int> m_byName; // lower-case name → index
    const std::atomic_bool *m_cancel = nullptr;
    int m_current = -1;
    qint64 m_entryBytes = 0;
    qint64 m_entryCap = 0;
    qint64 m_totalBytes = 0;
    QString m_error;
};

// One entry of a package read as XML, pulling inflated chunks as the parser needs them. A
// document type declaration is refused, so no entity can be declared and none expanded.
// Names are compared by their local part, whatever prefix they carry ("x:row" is "row").
class XlsxXml
{
public:
    XlsxXml(XlsxPackage &package, int index, qint64 cap);
    ~XlsxXml();
    bool ok() const { return m_ok; }
    // The next token; Invalid at the end of the document or on a failure (see failed()).
    QXmlStreamReader::TokenType next();
    bool failed() const { return !m_ok; }
    QXmlStreamReader &reader() { return m_reader; }
    QStringView name() const { return localName(m_reader.qualifiedName()); }
    QStringView attribute(QStringView local) const;
    // The text of all Characters below the current start element, to its end element; the
    // elements named in `skip` are passed over with what they hold.
    QString text(QStringView skip = {});

    static QStringView localName(QStringView qualified);

private:
    XlsxPackage &m_package;
    QXmlStreamReader m_reader;
    bool m_ok = true;
    bool m_inputDone = false;
};

// The table of the first sheet that has a row.
struct XlsxSheet
{
    QString name;
    QList<QStringList> rows; // the rows kept, each as long as its last cell
    qint64 rowCount = 0; // every row of the sheet, kept or not
    qint64 keptCells = 0;
    bool truncated() const { return rowCount > rows.size(); }
};

// The workbook reader: the sheets in workbook order with their parts from the workbook and its
// relationships, the shared strings, the number formats of the styles, and the first sheet that
// has at least one row, streamed to a table of display texts (later sheets are never read).
struct XlsxReadOptions
{
    XlsxLimits limits{};
    std::function<void(double share)> progress{}; // share of the sheet read, 0 … 1
    const std::atomic_bool *cancel = nullptr;
};

class XlsxReader
{
public:
    using Options = XlsxReadOptions;
    enum class Format { Plain, Date, Time };

    // False with `error` when the package cannot be read, is not a workbook or passes a bound
    // (or the read was cancelled), the sheet then holding the rows read before the failure; true
    // with an empty sheet (rowCount 0) when no sheet has a row.
    static bool readFirstSheet(QIODevice *device, XlsxSheet *sheet, QString *error, const Options &options = {});
    static bool readFirstSheet(const QString &path, XlsxSheet *sheet, QString *error, const Options &options = {});
    static bool readBytes(const QByteArray &bytes, XlsxSheet *sheet, QString *error, const Options &options = {});

    // The display texts of stored values.
    // A number as written, in plain decimal digits without a needless fraction or exponent;
    // false for a text that is no number.
    static bool plainNumber(QStringView written, QString *out);
    static Format formatOf(int numFmtId, const QString &code);
    static Format formatOfCode(const QString &code);
    // A serial day number as a UTC date-time ("2024-01-05T00:00:00.000Z") and as hours,
    // minutes and seconds ("10:20:30", hours past 24 kept).
    static bool dateText(double serial, bool date1904, QString *out);
    static bool timeText(double serial, QString *out);
    // "_xHHHH_" escapes of the shared strings and inline strings decoded.
    static QString unescape(const QString &text);
};
