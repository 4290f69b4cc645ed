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
    };

    struct Word
    {
        QString text;
        QString lower;
        QString fa;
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
