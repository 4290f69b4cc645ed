#pragma once

#include "bulk/BAImport.h"
#include "bulk/BAImportMapping.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// What the person grid's import wizard hands back: one map of field key to cell text per
// imported person, in source order.
struct BPImportResult
{
    QList<QMap<QString, QString>> rows;
    bool replace = false;
    int skipped = 0; // source rows left out for having no name
    int groupsMade = 0; // new group names reserved
};

// The person grid's imports without a window: a workbook or the clipboard's text read to a
// bounded table, the header guessed, the columns mapped (a saved mapping per header text, the
// synonyms, else by position) and the table turned into a result. The reader, its repair, the
// clipboard parser and the proposal are the product grid's; the dialogs around them are in
// bulk/screens/BPImportUi.h.
class BPImport
{
public:
    static constexpr int kMaxRows = 5001; // a header row and 5,000 persons
    static constexpr int kMaxColumns = 64;
    static constexpr qint64 kMaxFileBytes = 12582912; // 12 MiB
    static constexpr qsizetype kMaxClipboardChars = 2000000;
    static constexpr const char *kMapPreference = "bulk_person_map";

    // Whether the last read was cut at the row or the column limit.
    static bool rowsCapped();
    static bool columnsCapped();
    static void clearCapped();

    // The fields offered: the name column, then the catalogue's columns.
    static QList<BAImportField> fields();
    static const BAImportSynonyms &synonyms();

    static BATable _clean(const BATable &table) { return BAImport::_clean(table); }
    static BATable _cap(BATable table);
    static bool _looksLikeHeader(const QStringList &row);
    static void _autoMap(const BATable &table, int columnCount, bool hasHeader, const QList<BAImportField> &fields,
                         BAImportMapping &mapping);
    static QMap<QString, QString> loadMapping();
    // With the header option on, the mapped columns' header texts join the saved mapping (a
    // text holding a control character is left out: it would split the stored value).
    static void _saveMapping(const BATable &table, const BAImportMapping &mapping, bool hasHeader);
    static QString _cell(const QStringList &row, int index) { return BAImport::_cell(row, index); }
    static QString _samples(const BATable &table, int column, bool hasHeader)
    {
        return BAImport::_samples(table, column, hasHeader);
    }
    // `dateType` is the grid's calendar (1 Gregorian, else Jalali): a cell the workbook held as
    // a date reaches the grid in it.
    static BPImportResult _build(const BATable &table, const BAImportMapping &mapping, bool hasHeader,
                                 bool skipNameless, bool createGroups, bool replace, int dateType = 0);
    static QString _normalizeDate(const QString &text);

    // The reads behind the dialogs. `fromExcelFile`'s name check, size check, decoding and
    // walk; the clipboard's bounds and parsing. Both clean and cap the table.
    struct Read
    {
        enum class Outcome { Table, WrongName, TooBig, Empty, TooLong };
        Outcome outcome = Outcome::Empty;
        BATable table;
    };
    static Read _readExcelFile(const QString &path);
    static Read _readExcelBytes(const QByteArray &bytes);
    static Read _readClipboardText(const QString &text);
    static bool _decodeExcel(const QByteArray &bytes, XlsxSheet *sheet, QString *error);
};
