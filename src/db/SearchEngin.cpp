#include "db/SearchEngin.h"

#include "core/Common.h"

SearchEngin::Item SearchEngin::prepareItem(const QString &extra, const QString &name, const QString &barcode)
{
    Item it;
    it.name = name;
    it.normName = Common::normalizeFull(name);
    it.lowerName = it.normName.toLower();
    it.faName = Common::faToEn(it.normName);
    it.barcode = barcode;
    it.convBarcode = Common::faToEn(barcode);
    it.extra = extra;
    it.lowerSame = it.lowerName == it.normName;
    it.faSame = it.faName == it.normName;
    it.blank = name.trimmed().isEmpty() && barcode.trimmed().isEmpty() && extra.trimmed().isEmpty();
    return it;
}

SearchEngin::Query SearchEngin::prepareQuery(const QString &search)
{
    Query q;
    q.raw = search;
    q.blank = search.trimmed().isEmpty();
    q.norm = Common::normalizeFull(search);
    for (const QString &part : q.norm.split(QLatin1Char(' '))) {
        const QString w = part.trimmed();
        if (w.isEmpty())
            continue;
        const QString blank(QLatin1Char(' '));
        Word word{w, w.toLower(), Common::faToEn(w), blank + w + blank, w + blank, blank + w};
        word.lowerSame = word.lower == w;
        word.faSame = word.fa == w;
        q.words.append(word);
    }
    return q;
}

int SearchEngin::scoreItem(const Item &item, const Query &q)
{
    if (q.blank || item.blank)
        return 0;
    int score = 0;
    if (item.name == q.raw)
        score += 3000;
    if (item.barcode == q.raw)
        score += 3000;
    if (item.normName == q.norm)
        score += 1100;
    if (item.convBarcode == q.norm)
        score += 1100;
    if (item.normName.contains(q.norm))
        score += 100;
    if (score > 4000)
        return score;

    const QString &name = item.normName;
    for (const Word &w : q.words) {
        const bool inName = name.contains(w.text);
        if (inName) {
            if (name.startsWith(w.text))
                score += 100;
            if (name.contains(w.spaced))
                score += 40;
            if (name.contains(w.trailing))
                score += 40;
            if (name.contains(w.leading))
                score += 40;
            score += 30;
        }
        if (item.lowerSame && w.lowerSame ? inName : item.lowerName.contains(w.lower))
            score += 30;
        if (item.faSame && w.faSame ? inName : item.faName.contains(w.fa))
            score += 30;
        if (!item.convBarcode.isEmpty() && item.convBarcode.contains(w.fa))
            score += 20;
        if (!item.extra.isEmpty() && item.extra.contains(w.text))
            score += 20;
    }
    return score;
}

int SearchEngin::scoreItem(const QString &extra, const QString &name, const QString &search, const QString &barcode)
{
    return scoreItem(prepareItem(extra, name, barcode), prepareQuery(search));
}
