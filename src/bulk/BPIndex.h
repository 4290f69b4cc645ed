#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// Which names and phone numbers the stored persons already have, for the person grid's checks:
// the live persons' normalised names and phones held in two maps, each key with the ids of at
// most two persons (enough to tell whether a person other than a given one has it). The maps
// are read once, with one count and one scan, at the first question after the grid opens or a
// save; with very many persons each question goes to the database instead. Process-wide, UI
// thread only.
class BPIndex
{
public:
    static constexpr qint64 kPerQueryAbove = 300000;

    // Whether a live person other than exceptId (0: any person) has this name or phone, in the
    // grid's normalised forms. An empty normalised text answers no.
    static bool nameExists(const QString &name, qint64 exceptId);
    static bool phoneExists(const QString &phone, qint64 exceptId);
    // Forgets both maps and the per-query choice: the next question reads the persons again.
    static void invalidate();

    // The number of live persons above which questions go to the database (tests lower it).
    static void setPerQueryAbove(std::optional<qint64> above);
    static bool perQuery() { return _perQuery; }
    static bool built() { return _names.has_value(); }

private:
    static void _build();
    static bool _has(const QHash<QString, QList<qint64>> &map, const QString &key, qint64 id);

    static inline std::optional<QHash<QString, QList<qint64>>> _names;
    static inline QHash<QString, QList<qint64>> _phones;
    static inline bool _perQuery = false;
    static inline std::optional<qint64> _threshold;
};
