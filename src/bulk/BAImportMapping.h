#pragma once

#include "bulk/BAImport.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// A field an incoming column can be mapped to.
struct BAImportField
{
    QString key;
    QString title;
};

// Incoming column index (from 0) → field key; a key stands at most once.
using BAImportMapping = QMap<int, QString>;
// Field key → its synonyms, in the order the proposal tries them.
using BAImportSynonyms = QList<std::pair<QString, QStringList>>;

// The import wizard's proposal and the conversion of the incoming table into rows of field
// values, without a window. `_cell`, `_norm`, `_samples` and the generic proposal serve the
// person grid's import as well.
namespace BAImport {

// Titles of the saved mapping: longer titles are not saved, and no title joins beyond the cap.
constexpr qsizetype kMaxSavedTitleChars = 100;
constexpr qsizetype kMaxSavedTitles = 2000;

const BAImportSynonyms &synonyms();
const QStringList &legacyTemplate();

// The row's cell, untrimmed; the empty text past the row's end.
QString _cell(const QStringList &row, int index);
// The form in which titles and words are compared.
QString _norm(const QString &text);
// Up to three non-empty values of the column from the data rows, joined with " ، ".
QString _samples(const BATable &table, int column, bool hasHeader);
// The length of the longest row, at least 1.
int _columnCount(const BATable &table);

// The product grid's offered fields: the name, then the catalogue without the attributes.
QList<BAImportField> _offeredFields();

// No numeric cell and at least one cell equal to a synonym.
bool _looksLikeHeader(const QStringList &firstRow);
bool _looksLikeHeaderWith(const QStringList &firstRow, const BAImportSynonyms &table);

// The proposal: the saved titles, then the synonyms (with the three-character containment
// rule), then by position.
void _autoMap(const BATable &table, int columnCount, bool hasHeader, const QList<BAImportField> &fields,
              BAImportMapping &mapping);
// The same over any grid's words: `positional` maps a table without usable titles. With
// `exactFirst` the titles equal to a word (or saved) are mapped over all columns before the
// containment rule maps the rest.
void _autoMapWith(
    const BATable &table, int columnCount, bool hasHeader, const QStringList &allowedKeys,
    const BAImportSynonyms &words, const QMap<QString, QString> &saved,
    const std::function<void(int columnCount, const QStringList &allowed, BAImportMapping &mapping)> &positional,
    BAImportMapping &mapping, bool exactFirst = false);

// The saved mapping with the titles of the mapped columns set (only with a title row), within
// the bounds above.
QMap<QString, QString> _mergedMapping(const QMap<QString, QString> &saved, const BATable &table,
                                      const BAImportMapping &mapping, bool hasHeader);
void _saveMapping(const BATable &table, const BAImportMapping &mapping, bool hasHeader);

// One group lookup: main id "|" sub id (0 without one); empty when no main group was found.
struct _GroupResult
{
    QString value;
    int created = 0;
};

// The incoming rows as field values by the mapped fields' types. `dateType` is the grid's
// calendar (1 Gregorian, else Jalali): dates the workbook held as date cells are written in it.
BAImportResult _build(const BATable &table, const BAImportMapping &mapping, bool hasHeader, bool skipNameless,
                      bool createGroups, bool replaceAll, int dateType = 0);

// The same conversion a slice of rows at a time, so that a long table can show how far it is.
// The table is held by reference: it must outlive the run.
class _BuildRun
{
public:
    _BuildRun(const BATable &table, const BAImportMapping &mapping, bool hasHeader, bool skipNameless,
              bool createGroups, bool replaceAll, int dateType = 0);
    ~_BuildRun();
    _BuildRun(const _BuildRun &) = delete;
    _BuildRun &operator=(const _BuildRun &) = delete;

    // Converts up to `rows` more rows; false once every row is converted.
    bool step(qsizetype rows);
    qsizetype done() const;
    qsizetype total() const;
    BAImportResult take();

private:
    struct Data;
    std::unique_ptr<Data> d;
};
_GroupResult _resolveGroup(const QString &text, bool createGroups);
QString _resolveTags(const QString &text);
QString _resolveStore(const QString &text);
std::optional<bool> _parseBool(const QString &text);
// A number cell's value in its stored form; none when it reads as no number.
std::optional<QString> _numberValue(const QString &text);
// A date cell's value: the reader's date-time form in the grid's calendar, else `normalize`.
QString _dateValue(const QString &text, int dateType);

} // namespace BAImport
