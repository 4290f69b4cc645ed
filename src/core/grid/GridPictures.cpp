/*
 * Sorts dropped paths by ending, pairs picture files with grid rows, and takes the pairs through
 * cropping one by one. match() works in two passes, first by file name and then by free rows in
 * order, with one paired flag per row shared by both. runQueue() keeps its state in a shared Run
 * object, which lives on between crop pages through the answer callback.
 */
#include "core/grid/GridPictures.h"

#include <QHash>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <vector>

namespace GridPictures {

namespace {

bool gridPicturesEndsWith(const QString &path, std::initializer_list<QLatin1String> endings)
{
    for (const QLatin1String &e : endings)
        if (path.endsWith(e, Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

bool isImageFile(const QString &path)
{
    return gridPicturesEndsWith(path, {QLatin1String(".jpg"), QLatin1String(".jpeg"), QLatin1String(".png"),
                                       QLatin1String(".webp"), QLatin1String(".bmp")});
}

bool isWorkbookFile(const QString &path)
{
    return gridPicturesEndsWith(path, {QLatin1String(".xlsx"), QLatin1String(".xls")});
}

QStringList imageFiles(const QStringList &paths)
{
    QStringList out;
    for (const QString &p : paths)
        if (isImageFile(p))
            out << p;
    return out;
}

QStringList localFiles(const QMimeData *mime)
{
    QStringList files;
    if (!mime || !mime->hasUrls())
        return files;
    for (const QUrl &url : mime->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}

QString fileKey(const QString &path)
{
    // Both searches give -1 for a bare name, which is then used whole. "a/Red.Shoe.JPG" becomes
    // "red.shoe", while ".png" stays ".png" because its dot is at 0.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    QString name = cut >= 0 ? path.mid(cut + 1) : path;
    if (const qsizetype dot = name.lastIndexOf(u'.'); dot > 0)
        name.truncate(dot);
    return name.trimmed().toLower();
}

// Pairs matched by name come first in the result, then the ordered ones, so the list need not
// follow the order of the files.
QList<Pair> match(const QStringList &files, const MatchRules &rules)
{
    QList<Pair> pairs;
    if (rules.rowCount <= 0 || files.isEmpty())
        return pairs;
    // Key -> the first of its rows, each row entry linking to the next row with the same key, in
    // grid order (built from the last row up, each entry put in front). A lookup moves the head
    // past rows already paired, so every entry is passed at most once in the whole command.
    struct Entry
    {
        int row;
        int next;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(rules.rowCount) * 2);
    QHash<QString, int> head;
    head.reserve(rules.rowCount * 2);
    QStringList keys;
    for (int r = rules.rowCount - 1; r >= 0; --r) {
        keys.clear();
        if (rules.keysOf)
            rules.keysOf(r, keys);
        for (qsizetype k = 0; k < keys.size(); ++k) {
            const QString &key = keys[k];
            if (key.isEmpty() || keys.indexOf(key) < k) // a row named as its phone counts once
                continue;
            auto it = head.find(key);
            if (it == head.end()) {
                head.insert(key, int(entries.size()));
                entries.push_back({r, -1});
            } else {
                // The old head becomes this entry's next. If rows 2 and 5 share a key, row 5 goes
                // in first with next -1, then row 2 is put before it, so lookups meet row 2 first.
                entries.push_back({r, *it});
                *it = int(entries.size()) - 1;
            }
        }
    }
    std::vector<char> paired(size_t(rules.rowCount), 0);
    QStringList waiting;
    for (const QString &file : files) {
        const QString key = fileKey(file);
        auto it = key.isEmpty() ? head.end() : head.find(key);
        int row = -1;
        if (it != head.end()) {
            // A row can stand under several keys, so it may have been paired through another one;
            // the flag catches that. The head ends at -1 when the key's rows are used up, and
            // further files of that name wait for the ordered pass.
            while (*it >= 0 && paired[size_t(entries[size_t(*it)].row)])
                *it = entries[size_t(*it)].next;
            if (*it >= 0)
                row = entries[size_t(*it)].row;
        }
        if (row < 0) {
            waiting << file;
            continue;
        }
        paired[size_t(row)] = 1;
        pairs.append({row, rules.rowKeyOf ? rules.rowKeyOf(row) : QString(), file});
    }
    // A start outside the rows falls back to 0: with 5 rows, a start of 7 begins at the top.
    int next = rules.start < 0 || rules.start >= rules.rowCount ? 0 : rules.start;
    for (const QString &file : std::as_const(waiting)) {
        // canFill is asked only in this pass, so a match by name can take a row it would refuse. A
        // row just filled is stepped over by its paired flag.
        while (next < rules.rowCount && (paired[size_t(next)] || (rules.canFill && !rules.canFill(next))))
            ++next;
        if (next >= rules.rowCount)
            break;
        paired[size_t(next)] = 1;
        pairs.append({next, rules.rowKeyOf ? rules.rowKeyOf(next) : QString(), file});
    }
    return pairs;
}

void runQueue(const QList<Pair> &pairs, QueueSteps steps)
{
    struct Run
    {
        QList<Pair> pairs;
        QueueSteps steps;
        qsizetype next = 0;
        int attached = 0;
        bool inCrop = false;
        bool answeredInCrop = false;
        std::function<void()> step;
        bool shown() const { return !steps.shown || steps.shown(); }
    };
    auto run = std::make_shared<Run>();
    run->pairs = pairs;
    run->steps = std::move(steps);
    // The step is stored inside the Run, so a shared pointer captured here would keep the Run
    // alive forever.
    std::weak_ptr<Run> weak = run;
    run->step = [weak] {
        const std::shared_ptr<Run> r = weak.lock();
        if (!r)
            return;
        while (r->next < r->pairs.size()) {
            if (!r->shown())
                return;
            // The position moves on before the read, so an unreadable file is not tried again.
            const Pair pair = r->pairs[r->next++];
            const std::optional<QByteArray> bytes = r->steps.read ? r->steps.read(pair.file) : std::nullopt;
            if (!bytes || bytes->isEmpty())
                continue;
            if (!r->shown() || !r->steps.crop)
                return;
            // These flags tell an answer given inside the crop call from a later one. The first
            // lets the loop continue without nesting calls; the second starts the step again.
            r->inCrop = true;
            r->answeredInCrop = false;
            // The crop page's answer holds the run until the next page takes it over.
            r->steps.crop(pair, *bytes, [r, pair](const std::optional<QByteArray> &cropped) {
                if (!r->shown())
                    return; // the grid went: the queue ends after the picture in hand
                if (cropped && !cropped->isEmpty() && r->steps.attach && r->steps.attach(pair, *cropped))
                    ++r->attached;
                if (r->inCrop)
                    r->answeredInCrop = true; // answered at once: the loop goes on
                else
                    r->step();
            });
            r->inCrop = false;
            if (!r->answeredInCrop)
                return;
        }
        // An empty list also arrives here and reports 0.
        if (r->shown() && r->steps.done)
            r->steps.done(r->attached);
    };
    run->step();
}

} // namespace GridPictures
