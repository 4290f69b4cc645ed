#include "db/SearchEngin.h"

#include "core/Common.h"
#include "db/SearchOrder.h"

#include <algorithm>
#include <bit>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// The first place of `part` in `text` from `from` on, or -1 (an empty part is found at `from`):
// a plain scan, eight places at a time for the first letter where the processor can, quicker
// than the library's search on texts as short as names, which prepares its search anew at
// every call.
qsizetype findIn(const QString &text, const QString &part, qsizetype from = 0)
{
    const qsizetype n = part.size();
    if (n == 0)
        return from <= text.size() ? from : -1;
    const qsizetype last = text.size() - n; // the last place the part can start at
    const auto *t = reinterpret_cast<const char16_t *>(text.constData());
    const auto *w = reinterpret_cast<const char16_t *>(part.constData());
    const char16_t first = w[0];
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi16(short(first));
    for (; i + 7 <= last; i += 8) {
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i *>(t + i));
        auto found = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(eight, wanted)));
        while (found) {
            const int bit = std::countr_zero(found);
            const qsizetype at = i + bit / 2;
            if (std::equal(w + 1, w + n, t + at + 1))
                return at;
            found &= ~(3u << bit);
        }
    }
#endif
    for (; i <= last; ++i)
        if (t[i] == first && std::equal(w + 1, w + n, t + i + 1))
            return i;
    return -1;
}

bool holds(const QString &text, const QString &part) { return findIn(text, part) >= 0; }
} // namespace

SearchEngin::CharMask SearchEngin::charMask(const QString &text)
{
    CharMask m = 0;
    for (const QChar c : text)
        m |= CharMask(1) << ((quint32(c.unicode()) * 0x9E3779B1u) >> 26);
    return m;
}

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
    it.normMask = charMask(it.normName);
    it.lowerMask = it.lowerSame ? it.normMask : charMask(it.lowerName);
    it.faMask = it.faSame ? it.normMask : charMask(it.faName);
    it.barcodeMask = charMask(it.convBarcode);
    it.extraMask = charMask(it.extra);
    return it;
}

SearchEngin::Query SearchEngin::prepareQuery(const QString &search)
{
    Query q;
    q.raw = search;
    q.blank = search.trimmed().isEmpty();
    q.norm = Common::normalizeFull(search);
    q.normMask = charMask(q.norm);
    const QString blank(QLatin1Char(' '));
    for (const QString &part : q.norm.split(QLatin1Char(' '))) {
        const QString w = part.trimmed();
        if (w.isEmpty())
            continue;
        Word word{w, w.toLower(), Common::faToEn(w), blank + w + blank, w + blank, blank + w};
        word.lowerSame = word.lower == w;
        word.faSame = word.fa == w;
        word.textMask = charMask(w);
        word.lowerMask = charMask(word.lower);
        word.faMask = charMask(word.fa);
        word.spacedMask = word.textMask | charMask(blank);
        q.words.append(word);
    }
    return q;
}

// Every substring test below is guarded by its character masks: a test the masks rule out is
// false anyway, so the score is the same, only most of the reading is saved.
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
    // The first place of the whole text in the name; a one-word text's word starts its places
    // there.
    const qsizetype wholeAt = mayContain(item.normMask, q.normMask) ? findIn(item.normName, q.norm) : -1;
    if (wholeAt >= 0)
        score += 100;
    if (score > 4000)
        return score;

    const QString &name = item.normName;
    for (const Word &w : q.words) {
        // One pass over the word's places in the name answers the start, blank-around,
        // blank-after and blank-before tests that the score adds up.
        bool inName = false;
        if (mayContain(item.normMask, w.textMask)) {
            const qsizetype len = w.text.size();
            bool spaced = false, trailing = false, leading = false;
            // A word as long as the whole text is the whole text.
            const bool whole = len == q.norm.size();
            for (qsizetype p = whole ? wholeAt : findIn(name, w.text); p >= 0; p = findIn(name, w.text, p + 1)) {
                if (!inName && p == 0)
                    score += 100;
                inName = true;
                const bool before = p > 0 && name.at(p - 1) == QLatin1Char(' ');
                const bool after = p + len < name.size() && name.at(p + len) == QLatin1Char(' ');
                spaced = spaced || (before && after);
                trailing = trailing || after;
                leading = leading || before;
                if (spaced && trailing && leading)
                    break;
            }
            score += (spaced ? 40 : 0) + (trailing ? 40 : 0) + (leading ? 40 : 0) + (inName ? 30 : 0);
        }
        if (item.lowerSame && w.lowerSame ? inName
                                          : mayContain(item.lowerMask, w.lowerMask) && holds(item.lowerName, w.lower))
            score += 30;
        if (item.faSame && w.faSame ? inName : mayContain(item.faMask, w.faMask) && holds(item.faName, w.fa))
            score += 30;
        if (!item.convBarcode.isEmpty() && mayContain(item.barcodeMask, w.faMask) && holds(item.convBarcode, w.fa))
            score += 20;
        if (!item.extra.isEmpty() && mayContain(item.extraMask, w.textMask) && holds(item.extra, w.text))
            score += 20;
    }
    return score;
}

int SearchEngin::scoreItem(const QString &extra, const QString &name, const QString &search, const QString &barcode)
{
    return scoreItem(prepareItem(extra, name, barcode), prepareQuery(search));
}

namespace {
// Every item that passes a word test for `w` passes the same test for a word it holds in all
// its forms.
bool holdsAWordOf(const SearchEngin::Word &w, const SearchEngin::Query &previous)
{
    return std::any_of(previous.words.cbegin(), previous.words.cend(), [&w](const SearchEngin::Word &p) {
        return w.text.contains(p.text) && w.lower.contains(p.lower) && w.fa.contains(p.fa);
    });
}

// False when no word test of `w` can pass for the item.
bool wordMayPass(const SearchEngin::Item &item, const SearchEngin::Word &w)
{
    using E = SearchEngin;
    return E::mayContain(item.normMask, w.textMask) || E::mayContain(item.lowerMask, w.lowerMask)
           || E::mayContain(item.faMask, w.faMask)
           || (!item.convBarcode.isEmpty() && E::mayContain(item.barcodeMask, w.faMask))
           || (!item.extra.isEmpty() && E::mayContain(item.extraMask, w.textMask));
}
} // namespace

bool SearchEngin::mayScore(const Item &item, const Query &q)
{
    if (q.blank || item.blank)
        return false;
    // A text of blanks between its letters only: nothing to rule out with.
    if (q.words.isEmpty())
        return true;
    if (item.name == q.raw || item.barcode == q.raw || item.convBarcode == q.norm)
        return true;
    // The name equal to or holding the whole text holds its first word as well.
    return std::any_of(q.words.cbegin(), q.words.cend(), [&item](const Word &w) { return wordMayPass(item, w); });
}

bool SearchEngin::narrows(const Query &query, const Query &previous)
{
    if (query.blank || previous.blank || query.words.isEmpty() || previous.words.isEmpty())
        return false;
    return std::all_of(query.words.cbegin(), query.words.cend(),
                       [&previous](const Word &w) { return holdsAWordOf(w, previous); });
}

void SearchEngin::Index::setItems(QList<Item> items)
{
    m_items = std::move(items);
    m_byName.clear();
    m_byBarcode.clear();
    m_byConvBarcode.clear();
    for (int i = 0; i < m_items.size(); ++i) {
        const Item &it = m_items.at(i);
        if (it.blank)
            continue;
        if (!it.name.isEmpty())
            m_byName[it.name].append(i);
        if (!it.barcode.isEmpty())
            m_byBarcode[it.barcode].append(i);
        if (!it.convBarcode.isEmpty())
            m_byConvBarcode[it.convBarcode].append(i);
    }
    m_haveLast = false;
    m_lastHits.clear();
}

QList<SearchEngin::Hit> SearchEngin::Index::search(const QString &text)
{
    const Query q = prepareQuery(text);
    QList<Hit> hits;
    if (q.blank) {
        m_haveLast = false;
        m_lastHits.clear();
        return hits;
    }
    auto consider = [&](int i) {
        const Item &it = m_items.at(i);
        if (!mayScore(it, q))
            return;
        const int score = scoreItem(it, q);
        if (score > 0)
            hits.append(Hit{i, score});
    };
    if (m_haveLast && narrows(q, m_last)) {
        // An item the text equals scores without any word test: it may be new among the hits.
        QList<int> exact;
        auto addExact = [&exact](const QHash<QString, QList<int>> &map, const QString &key) {
            const auto found = map.constFind(key);
            if (found != map.cend())
                exact += *found;
        };
        addExact(m_byName, q.raw);
        addExact(m_byBarcode, q.raw);
        addExact(m_byConvBarcode, q.norm);
        std::sort(exact.begin(), exact.end());
        exact.erase(std::unique(exact.begin(), exact.end()), exact.end());
        hits.reserve(m_lastHits.size() + exact.size());
        auto e = exact.cbegin();
        for (const Hit &h : std::as_const(m_lastHits)) {
            for (; e != exact.cend() && *e < h.index; ++e)
                consider(*e);
            if (e != exact.cend() && *e == h.index)
                ++e;
            consider(h.index);
        }
        for (; e != exact.cend(); ++e)
            consider(*e);
    } else if (m_haveLast && !m_last.blank && !m_last.words.isEmpty() && !q.words.isEmpty()) {
        // A word was added: the items it may bring are looked for among all; the rest of the
        // text can only score on the previous hits.
        QList<Word> added;
        for (const Word &w : q.words)
            if (!holdsAWordOf(w, m_last))
                added << w;
        auto h = m_lastHits.cbegin();
        for (int i = 0; i < m_items.size(); ++i) {
            const Item &it = m_items.at(i);
            bool candidate = h != m_lastHits.cend() && h->index == i;
            if (candidate)
                ++h;
            else
                candidate =
                    std::any_of(added.cbegin(), added.cend(), [&it](const Word &w) { return wordMayPass(it, w); })
                    || it.name == q.raw || it.barcode == q.raw || it.convBarcode == q.norm;
            if (candidate && !it.blank) {
                const int score = scoreItem(it, q);
                if (score > 0)
                    hits.append(Hit{i, score});
            }
        }
    } else {
        for (int i = 0; i < m_items.size(); ++i)
            consider(i);
    }
    m_last = q;
    m_lastHits = hits;
    m_haveLast = true;
    return hits;
}

QList<SearchEngin::Hit> SearchOrder::bestFirst(const QList<SearchEngin::Hit> &hits)
{
    using Hit = SearchEngin::Hit;
    const auto better = [](const Hit &a, const Hit &b) { return a.score > b.score; };
    if (hits.size() < 64) {
        QList<Hit> out = hits;
        std::stable_sort(out.begin(), out.end(), better);
        return out;
    }
    int low = hits.first().score, high = low;
    for (const Hit &h : hits) {
        low = std::min(low, h.score);
        high = std::max(high, h.score);
    }
    const qint64 range = qint64(high) - low + 1;
    if (range > (qint64(1) << 16)) {
        QList<Hit> out = hits;
        std::stable_sort(out.begin(), out.end(), better);
        return out;
    }
    // Counted by score: where each score's hits start, the highest score first; each hit then
    // goes to its score's next place, so equal scores keep their order.
    std::vector<qsizetype> start(std::size_t(range) + 1, 0);
    for (const Hit &h : hits)
        ++start[std::size_t(high - h.score) + 1];
    for (std::size_t i = 1; i < start.size(); ++i)
        start[i] += start[i - 1];
    QList<Hit> out(hits.size());
    Hit *place = out.data();
    for (const Hit &h : hits)
        place[start[std::size_t(high - h.score)]++] = h;
    return out;
}
