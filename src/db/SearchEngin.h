#pragma once

#include <QList>
#include <QString>

// The relevance of an item (person, product, variant, service …) for a search text; 0 is no
// match. Lists that score many items per keystroke prepare each item once (prepareItem) and
// the search text once per keystroke (prepareQuery), so no name is normalised again.
class SearchEngin
{
public:
    struct Item
    {
        QString name;        // as stored
        QString normName;    // Common::normalizeFull(name)
        QString lowerName;   // normName in lower case
        QString faName;      // Common::faToEn(normName)
        QString barcode;     // as stored
        QString convBarcode; // Common::faToEn(barcode)
        QString extra;       // unchanged
        bool blank = true;   // name, barcode and extra all blank
        // Most names have no capitals and no digits: their lower-case and Latin-digit forms
        // are the name itself, and the same test need not run three times.
        bool lowerSame = false;
        bool faSame = false;
    };

    struct Word
    {
        QString text;
        QString lower;
        QString fa;
        QString spaced;      // " word "
        QString trailing;    // "word "
        QString leading;     // " word"
        bool lowerSame = false;
        bool faSame = false;
    };

    struct Query
    {
        QString raw;
        QString norm;
        QList<Word> words;
        bool blank = true;
    };

    static Item prepareItem(const QString &extra, const QString &name, const QString &barcode = QString());
    static Query prepareQuery(const QString &search);

    static int scoreItem(const Item &item, const Query &query);
    static int scoreItem(const QString &extra, const QString &name, const QString &search,
                         const QString &barcode = QString());
};
