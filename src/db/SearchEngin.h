#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <vector>

// The relevance of an item (person, product, variant, service …) for a search text; 0 is no
// match. Lists that score many items per keystroke prepare each item once (prepareItem) and
// the search text once per keystroke (prepareQuery), so no name is normalised again; a list
// that is searched as the user types keeps its items in an Index.
class SearchEngin
{
public:
    // Which characters a text holds, one bit per hash of a UTF-16 unit. A text can contain
    // another only when it holds all of its bits, so a missing bit rules a test out without
    // reading the text.
    using CharMask = quint64;
    static CharMask charMask(const QString &text);
    static bool mayContain(CharMask text, CharMask part) { return (part & ~text) == 0; }

    struct Item
    {
        QString name; // as stored
        QString normName; // Common::normalizeFull(name)
        QString lowerName; // normName in lower case
        QString faName; // Common::faToEn(normName)
        QString barcode; // as stored
        QString convBarcode; // Common::faToEn(barcode)
        QString extra; // unchanged
        bool blank = true; // name, barcode and extra all blank
        // Most names have no capitals and no digits: their lower-case and Latin-digit forms
        // are the name itself, and the same test need not run three times.
        bool lowerSame = false;
        bool faSame = false;
        CharMask normMask = 0, lowerMask = 0, faMask = 0, barcodeMask = 0, extraMask = 0;
    };

    struct Word
    {
        QString text;
        QString lower;
        QString fa;
        QString spaced; // " word "
        QString trailing; // "word "
        QString leading; // " word"
        bool lowerSame = false;
        bool faSame = false;
        CharMask textMask = 0, lowerMask = 0, faMask = 0, spacedMask = 0;
    };

    struct Query
    {
        QString raw;
        QString norm;
        CharMask normMask = 0;
        QList<Word> words;
        bool blank = true;
    };

    static Item prepareItem(const QString &extra, const QString &name, const QString &barcode = QString());
    static Query prepareQuery(const QString &search);

    static int scoreItem(const Item &item, const Query &query);
    static int scoreItem(const QString &extra, const QString &name, const QString &search,
                         const QString &barcode = QString());

    // False only when the item surely scores 0 for the query: no word can pass any of the
    // word tests and neither the name nor the barcode equals the text.
    static bool mayScore(const Item &item, const Query &query);

    // True when every item that scores for `query` by a word also did so for `previous`: each
    // word of the query holds, in all its forms, a word of the previous one (the text grew).
    static bool narrows(const Query &query, const Query &previous);

    struct Hit
    {
        int index; // in the index's items
        int score;
        bool operator==(const Hit &o) const { return index == o.index && score == o.score; }
    };

    // The items of a list, prepared once, searched keystroke by keystroke. search() gives the
    // same scores as scoreItem for every item; when the text only narrows the previous one it
    // looks only at the previous hits and at the items that the text equals exactly. The texts
    // the scores read are kept in one block of letters, item after item, beside a small record
    // of each item's masks: a search over a large list reads its memory once, front to back.
    class Index
    {
    public:
        Index() = default;
        explicit Index(QList<Item> items) { setItems(std::move(items)); }
        void setItems(QList<Item> items);
        qsizetype size() const { return qsizetype(m_stored.size()); }

        // The items that score above 0, in item order.
        QList<Hit> search(const QString &text);

    private:
        // One item as the search reads it. Its texts follow each other in m_letters from `at`
        // on: the normalised name, its lower-case and Latin-digit forms where they differ from
        // it, the bar code with Latin digits, the extra text.
        struct Stored
        {
            CharMask normMask, lowerMask, faMask, barcodeMask, extraMask;
            qsizetype at;
            quint32 normLen, lowerLen, faLen, barcodeLen, extraLen;
            bool blank, lowerSame, faSame;
        };
        std::vector<Stored> m_stored;
        std::vector<char16_t> m_letters;
        // Exact matches, which score without any word test passing.
        QHash<QString, QList<int>> m_byName, m_byBarcode, m_byConvBarcode;
        Query m_last;
        QList<Hit> m_lastHits;
        bool m_haveLast = false;
    };
};
