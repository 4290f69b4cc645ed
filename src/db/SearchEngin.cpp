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
// Whether the `n` letters at `a` and `b` are the same: a plain loop, since the parts compared
// are a word's few letters and a call of the library's compare costs more than they do.
inline bool sameLetters(const char16_t *a, const char16_t *b, qsizetype n)
{
    for (qsizetype k = 0; k < n; ++k)
        if (a[k] != b[k])
            return false;
    return true;
}

// The first place of `part` in `text` from `from` on, or -1 (an empty part is found at `from`):
// a plain scan, eight places at a time where the processor can, quicker than the library's
// search on texts as short as names, which prepares its search anew at every call. A part of
// two letters or more is looked for by its first two letters at once, so a digit that starts
// most places of a bar code is compared further only where the next digit follows it.
qsizetype findIn(QStringView text, QStringView part, qsizetype from = 0)
{
    const qsizetype n = part.size();
    if (n == 0)
        return from <= text.size() ? from : -1;
    const qsizetype last = text.size() - n; // the last place the part can start at
    if (from > last)
        return -1;
    const char16_t *t = text.utf16();
    const char16_t *w = part.utf16();
    const char16_t first = w[0];
    qsizetype i = from;
#if defined(__SSE2__)
    if (last - i >= 7) {
        const __m128i wantFirst = _mm_set1_epi16(short(first));
        // The eight places from `at` on where the part may start (two bits per place).
        const auto places = [&](qsizetype at) {
            __m128i eq = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(t + at)), wantFirst);
            if (n >= 2) // the text holds a letter after each of these places
                eq = _mm_and_si128(eq, _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(t + at + 1)),
                                                       _mm_set1_epi16(short(w[1]))));
            return unsigned(_mm_movemask_epi8(eq));
        };
        const qsizetype skip = std::min<qsizetype>(n, 2);
        for (;; i += 8) {
            // The last eight places overlap the ones already read: those are masked out.
            const bool end = i + 7 >= last;
            const qsizetype at = end ? last - 7 : i;
            unsigned found = places(at) & (end ? ~0u << (2 * (i - at)) : ~0u);
            while (found) {
                const int bit = std::countr_zero(found);
                const qsizetype p = at + bit / 2;
                if (sameLetters(w + skip, t + p + skip, n - skip))
                    return p;
                found &= ~(3u << bit);
            }
            if (end)
                return -1;
        }
    }
#endif
    for (; i <= last; ++i)
        if (t[i] == first && sameLetters(w + 1, t + i + 1, n - 1))
            return i;
    return -1;
}

bool holds(QStringView text, QStringView part) { return findIn(text, part) >= 0; }

// What the score reads of an item, wherever its texts are kept: the item's own strings, or an
// index's one block of letters.
struct ItemView
{
    QStringView norm, lower, fa, barcode, extra;
    SearchEngin::CharMask normMask, lowerMask, faMask, barcodeMask, extraMask;
    bool lowerSame, faSame;
};

ItemView viewOf(const SearchEngin::Item &it)
{
    return {it.normName,  it.lowerName, it.faName,      it.convBarcode, it.extra,     it.normMask,
            it.lowerMask, it.faMask,    it.barcodeMask, it.extraMask,   it.lowerSame, it.faSame};
}

// The score of a non-blank item for a non-blank query, `equal` being what the item's stored
// name and bar code add by equalling the typed text (3000 each). Every substring test is
// guarded by its character masks: a test the masks rule out is false anyway, so the score is
// the same, only most of the reading is saved.
int scoreView(const ItemView &item, const SearchEngin::Query &q, int equal)
{
    using E = SearchEngin;
    int score = equal;
    if (item.norm == q.norm)
        score += 1100;
    if (item.barcode == q.norm)
        score += 1100;
    // The first place of the whole text in the name; a one-word text's word starts its places
    // there.
    const qsizetype wholeAt = E::mayContain(item.normMask, q.normMask) ? findIn(item.norm, q.norm) : -1;
    if (wholeAt >= 0)
        score += 100;
    if (score > 4000)
        return score;

    const QStringView name = item.norm;
    for (const E::Word &w : q.words) {
        // One pass over the word's places in the name answers the start, blank-around,
        // blank-after and blank-before tests that the score adds up.
        bool inName = false;
        if (E::mayContain(item.normMask, w.textMask)) {
            const qsizetype len = w.text.size();
            bool spaced = false, trailing = false, leading = false;
            // A word as long as the whole text is the whole text.
            const bool whole = len == q.norm.size();
            for (qsizetype p = whole ? wholeAt : findIn(name, w.text); p >= 0; p = findIn(name, w.text, p + 1)) {
                if (!inName && p == 0)
                    score += 100;
                inName = true;
                const bool before = p > 0 && name[p - 1] == u' ';
                const bool after = p + len < name.size() && name[p + len] == u' ';
                spaced = spaced || (before && after);
                trailing = trailing || after;
                leading = leading || before;
                if (spaced && trailing && leading)
                    break;
            }
            score += (spaced ? 40 : 0) + (trailing ? 40 : 0) + (leading ? 40 : 0) + (inName ? 30 : 0);
        }
        if (item.lowerSame && w.lowerSame ? inName
                                          : E::mayContain(item.lowerMask, w.lowerMask) && holds(item.lower, w.lower))
            score += 30;
        if (item.faSame && w.faSame ? inName : E::mayContain(item.faMask, w.faMask) && holds(item.fa, w.fa))
            score += 30;
        if (!item.barcode.isEmpty() && E::mayContain(item.barcodeMask, w.faMask) && holds(item.barcode, w.fa))
            score += 20;
        if (!item.extra.isEmpty() && E::mayContain(item.extraMask, w.textMask) && holds(item.extra, w.text))
            score += 20;
    }
    return score;
}

// False when no word test of `w` can pass for the item.
bool wordMayPass(const ItemView &item, const SearchEngin::Word &w)
{
    using E = SearchEngin;
    return E::mayContain(item.normMask, w.textMask) || E::mayContain(item.lowerMask, w.lowerMask)
           || E::mayContain(item.faMask, w.faMask)
           || (!item.barcode.isEmpty() && E::mayContain(item.barcodeMask, w.faMask))
           || (!item.extra.isEmpty() && E::mayContain(item.extraMask, w.textMask));
}

// False only when the non-blank item surely scores 0 for the non-blank query; `equal` as for
// scoreView.
bool mayScoreView(const ItemView &item, const SearchEngin::Query &q, int equal)
{
    // A text of blanks between its letters only: nothing to rule out with.
    if (q.words.isEmpty())
        return true;
    if (equal > 0 || item.barcode == q.norm)
        return true;
    // The name equal to or holding the whole text holds its first word as well.
    return std::any_of(q.words.cbegin(), q.words.cend(),
                       [&item](const SearchEngin::Word &w) { return wordMayPass(item, w); });
}

int equalScore(const SearchEngin::Item &item, const SearchEngin::Query &q)
{
    return (item.name == q.raw ? 3000 : 0) + (item.barcode == q.raw ? 3000 : 0);
}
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

int SearchEngin::scoreItem(const Item &item, const Query &q)
{
    if (q.blank || item.blank)
        return 0;
    return scoreView(viewOf(item), q, equalScore(item, q));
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

} // namespace

bool SearchEngin::mayScore(const Item &item, const Query &q)
{
    if (q.blank || item.blank)
        return false;
    return mayScoreView(viewOf(item), q, equalScore(item, q));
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
    m_stored.clear();
    m_letters.clear();
    m_byName.clear();
    m_byBarcode.clear();
    m_byConvBarcode.clear();
    qsizetype letters = 0;
    for (const Item &it : std::as_const(items))
        letters += it.normName.size() + (it.lowerSame ? 0 : it.lowerName.size()) + (it.faSame ? 0 : it.faName.size())
                   + it.convBarcode.size() + it.extra.size();
    m_letters.reserve(std::size_t(letters));
    m_stored.reserve(std::size_t(items.size()));
    const auto put = [this](const QString &text) {
        m_letters.insert(m_letters.end(), text.utf16(), text.utf16() + text.size());
        return quint32(text.size());
    };
    for (int i = 0; i < items.size(); ++i) {
        const Item &it = items.at(i);
        Stored st{it.normMask,
                  it.lowerMask,
                  it.faMask,
                  it.barcodeMask,
                  it.extraMask,
                  qsizetype(m_letters.size()),
                  0,
                  0,
                  0,
                  0,
                  0,
                  it.blank,
                  it.lowerSame,
                  it.faSame};
        st.normLen = put(it.normName);
        st.lowerLen = it.lowerSame ? st.normLen : put(it.lowerName);
        st.faLen = it.faSame ? st.normLen : put(it.faName);
        st.barcodeLen = put(it.convBarcode);
        st.extraLen = put(it.extra);
        m_stored.push_back(st);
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
    const auto view = [this](const Stored &st) {
        const char16_t *t = m_letters.data() + st.at;
        const QStringView norm(t, st.normLen);
        t += st.normLen;
        QStringView lower = norm, fa = norm;
        if (!st.lowerSame) {
            lower = QStringView(t, st.lowerLen);
            t += st.lowerLen;
        }
        if (!st.faSame) {
            fa = QStringView(t, st.faLen);
            t += st.faLen;
        }
        const QStringView barcode(t, st.barcodeLen);
        const QStringView extra(t + st.barcodeLen, st.extraLen);
        return ItemView{norm,      lower,          fa,           barcode,      extra,    st.normMask, st.lowerMask,
                        st.faMask, st.barcodeMask, st.extraMask, st.lowerSame, st.faSame};
    };
    // What the stored name and bar code add by equalling the text, by item, in item order; the
    // items are visited in item order, so one cursor walks it.
    std::vector<std::pair<int, int>> equal;
    for (const auto *map : {&m_byName, &m_byBarcode})
        if (const auto found = map->constFind(q.raw); found != map->cend())
            for (const int i : *found)
                equal.emplace_back(i, 3000);
    std::sort(equal.begin(), equal.end());
    std::size_t kept = 0;
    for (std::size_t k = 0; k < equal.size(); ++k) {
        if (kept > 0 && equal[kept - 1].first == equal[k].first)
            equal[kept - 1].second += equal[k].second; // both the name and the bar code
        else
            equal[kept++] = equal[k];
    }
    equal.resize(kept);
    auto nextEqual = equal.cbegin();
    const auto equalAt = [&](int i) {
        while (nextEqual != equal.cend() && nextEqual->first < i)
            ++nextEqual;
        return nextEqual != equal.cend() && nextEqual->first == i ? nextEqual->second : 0;
    };
    const auto consider = [&](int i) {
        const Stored &st = m_stored[std::size_t(i)];
        if (st.blank)
            return;
        const ItemView v = view(st);
        const int e = equalAt(i);
        if (!mayScoreView(v, q, e))
            return;
        const int score = scoreView(v, q, e);
        if (score > 0)
            hits.append(Hit{i, score});
    };
    const int count = int(m_stored.size());
    if (m_haveLast && narrows(q, m_last)) {
        // An item the text equals scores without any word test: it may be new among the hits.
        std::vector<int> exact;
        for (const auto &e : equal)
            exact.push_back(e.first);
        if (const auto found = m_byConvBarcode.constFind(q.norm); found != m_byConvBarcode.cend())
            exact.insert(exact.end(), found->cbegin(), found->cend());
        std::sort(exact.begin(), exact.end());
        exact.erase(std::unique(exact.begin(), exact.end()), exact.end());
        hits.reserve(m_lastHits.size() + qsizetype(exact.size()));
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
        for (int i = 0; i < count; ++i) {
            const Stored &st = m_stored[std::size_t(i)];
            bool candidate = h != m_lastHits.cend() && h->index == i;
            if (candidate)
                ++h;
            if (st.blank)
                continue;
            const ItemView v = view(st);
            const int e = equalAt(i);
            if (!candidate)
                candidate = std::any_of(added.cbegin(), added.cend(), [&v](const Word &w) { return wordMayPass(v, w); })
                            || e > 0 || v.barcode == q.norm;
            if (candidate) {
                const int score = scoreView(v, q, e);
                if (score > 0)
                    hits.append(Hit{i, score});
            }
        }
    } else {
        for (int i = 0; i < count; ++i)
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
