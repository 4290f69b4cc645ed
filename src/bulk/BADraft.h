#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

class GridDraftKeeper;
class JsonValue;

// One saved row of the bulk product entry's draft.
struct BADraftRow
{
    qint64 id = 0;
    bool hasImage = false;
    bool isSku = false;
    bool advanced = false;
    qint64 parentId = 0;
    QString variables;
    QList<QPair<QString, QString>> values; // cell texts by column key, in column order

    JsonValue toMap() const;
    static BADraftRow fromMap(const JsonValue &map);
};

// The saved grid: its columns, its defaults and its rows, with the time of saving.
struct BADraftData
{
    qint64 v = 1;
    qint64 t = 0; // milliseconds since the epoch
    qint64 d = 0; // 1: the time is shown in the Gregorian calendar, else Jalali
    QStringList c;
    QMap<QString, QString> f;
    QList<BADraftRow> r;

    JsonValue toMap() const;
    // None when "c" is there but no list.
    static std::optional<BADraftData> fromMap(const JsonValue &map);
    QString dateForHuman() const;
};

// The bulk product entry's draft in the sealed preferences, under "bulk_add_draft_" and the
// shop code, and its import column mapping under "bulk_add_map_".
class BADraft
{
public:
    static constexpr qsizetype kMaxChars = 2000000;

    // The keeper that stores the draft; a plain one of the preferences when none is set.
    static void setKeeper(GridDraftKeeper *keeper);
    static GridDraftKeeper *keeper();
    static QString prefix() { return QStringLiteral("bulk_add_draft_"); }

    // False when the text is too long or was not written; a draft stored earlier then stays.
    static bool save(const BADraftData &data);
    static std::optional<BADraftData> load();
    static void remove();
    static QString encode(const BADraftData &data);
    static std::optional<BADraftData> decode(const QString &text);

    // The import's saved column mapping: column title → field key (empty when there is none or
    // it cannot be read).
    static QMap<QString, QString> loadMapping();
    static void saveMapping(const QMap<QString, QString> &mapping);
    static QString _mapKey();
};
