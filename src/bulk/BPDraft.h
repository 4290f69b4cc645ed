#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

class GridDraftKeeper;
class JsonValue;

// One saved row of the person grid: the business id it will be saved under, whether it was
// given a picture (the bytes stay out of the draft), and its cell texts by column key. An undo
// snapshot also marks the cells of a stored person that are to be emptied: "!" + column key
// with the value "1".
struct BPDraftRow
{
    qint64 id = 0;
    bool hasImage = false;
    QList<QPair<QString, QString>> values;

    JsonValue toMap() const;
    static BPDraftRow fromMap(const JsonValue &map);
};

// The saved person grid: "v" 2, "t" the time of saving (ms), "d" the calendar of the birthday
// column, "c" the visible columns, "f" always empty, "g" the groups made in the grid and not yet
// stored (written only when there are some), "r" the rows; keys written in this order.
struct BPDraftData
{
    qint64 v = 2;
    qint64 t = 0;
    qint64 d = 0;
    QStringList c;
    QList<QPair<QString, QString>> g; // reserved group id in decimal -> name
    QList<BPDraftRow> r;

    JsonValue toMap() const;
    // None when "c" is there but no list.
    static std::optional<BPDraftData> fromMap(const JsonValue &map);
    QString dateForHuman() const;
};

// The person grid's draft in the sealed preferences, under "bulk_person_draft_" and the shop
// code. Only the add mode keeps one.
class BPDraft
{
public:
    static constexpr qsizetype kMaxChars = 2000000;

    static void setKeeper(GridDraftKeeper *keeper);
    static GridDraftKeeper *keeper();
    static QString prefix() { return QStringLiteral("bulk_person_draft_"); }

    // False when the text is too long or was not written; the draft stored earlier then stays.
    static bool save(const BPDraftData &data);
    // None when nothing readable is stored, or the stored draft has no row.
    static std::optional<BPDraftData> load();
    static void remove();
    static QString encode(const BPDraftData &data);
    // A snapshot without rows is read as well.
    static std::optional<BPDraftData> decode(const QString &text);
};
