// The product grid's imports and row pictures: the rows of an import applied as one step, the
// files dropped on the grid, the sample workbook, and the pictures given to rows one by one or
// in a batch matched by file name.
#include "bulk/ActivityBulkAddState.h"

#include "bulk/BAText.h"
#include "bulk/BulkIdDraws.h"
#include "bulk/BulkImportRows.h"

#include "core/grid/GridStateTools.h"
#include "core/G.h"
#include "core/ImageDecode.h"
#include "core/InstallSettings.h"
#include "core/Login.h"
#include "core/ServerAddress.h"
#include "core/grid/BEThousandFormatter.h"
#include "core/grid/BPText.h"
#include "core/grid/GridPictures.h"
#include "db/DB.h"
#include "db/DbIdDraws.h"

#include <QDebug>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

namespace {

// The largest picture file that is read at all.
constexpr qint64 kBaImportMaxPictureBytes = 256LL * 1024 * 1024;

bool baImportEndsWithAny(const QString &file, std::initializer_list<const char *> endings)
{
    const QString lower = file.toLower();
    for (const char *e : endings)
        if (lower.endsWith(QLatin1String(e)))
            return true;
    return false;
}

QString baImportTitle() { return QStringLiteral("ورود اطلاعات از اکسل"); }

// A number cell as the grid keeps it: what BEThousandFormatter::pretty gives, done in one pass
// for the form the conversion writes (Latin digits, a "-" in front, one "." with digits after).
QString baImportGrouped(const QString &text)
{
    const qsizetype n = text.size();
    qsizetype start = n > 0 && text[0] == QLatin1Char('-') ? 1 : 0;
    qsizetype point = -1;
    for (qsizetype i = start; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('.') && point < 0 && i > start && i + 1 < n)
            point = i;
        else if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return BEThousandFormatter::pretty(text);
    }
    const qsizetype integer = (point < 0 ? n : point) - start;
    if (integer < 1 || integer > BEThousandFormatter::kMaxIntegerDigits)
        return BEThousandFormatter::pretty(text);
    if (integer < 4)
        return text;
    // Written in place into a text of its final size.
    const qsizetype commas = (integer - 1) / 3;
    QString out(n + commas, Qt::Uninitialized);
    QChar *to = out.data();
    const QChar *from = text.constData();
    if (start > 0)
        *to++ = from[0];
    for (qsizetype i = 0; i < integer; ++i) {
        *to++ = from[start + i];
        const qsizetype after = integer - i - 1;
        if (after > 0 && after % 3 == 0)
            *to++ = QLatin1Char(',');
    }
    for (qsizetype i = start + integer; i < n; ++i)
        *to++ = from[i];
    return out;
}

} // namespace

void _ActivityBulkAddState::_pasteFromExcel()
{
    if (_importUi.readClipboard)
        _importUi.readClipboard(GridStateTools::answerTo(this, &_ActivityBulkAddState::_applyImport));
}

void _ActivityBulkAddState::_importFile(const QString &file)
{
    if (_importUi.readFile)
        _importUi.readFile(file, GridStateTools::answerTo(this, &_ActivityBulkAddState::_applyImport));
}

void _ActivityBulkAddState::_applyImport(const std::optional<BAImportResult> &result)
{
    if (!result || !_shown())
        return;
    if (result->rows.isEmpty()) {
        emit notice(BPText::importAdded(0));
        return;
    }
    QPointer<_ActivityBulkAddState> self(this);
    const auto work = [self, r = *result] {
        if (!self)
            return;
        _ActivityBulkAddState &s = *self;
        s._pushUndo();
        s._filling = true;
        BulkImportRows::makeWay(
            s._rows, s._selected, r.replaceAll, [&s](const BARow &row) { return s._isRowFilled(row); },
            [&s](const BARow &row) {
                s._dropRowData(row);
                s._selected.remove(row.key());
            });
        s.m_byKey.clear();
        // The new rows' ids, drawn in one unit of work: one database lock for all the draws in
        // place of one for each.
        const int room = qMax(0, kMaxRows - int(s._rows.size()));
        const int wanted = int(qMin<qsizetype>(r.rows.size(), room));
        QList<qint64> ids;
        BulkIdDraws draws(QStringLiteral("_ActivityBulkAddState._applyImport"));
        try {
            // Ids this grid gave out before are passed, and the drawn ones join them.
            ids = DbIdDraws::draw(QStringLiteral("product"), wanted, s._usedIds);
        } catch (const std::exception &e) {
            qDebug().noquote() << QStringLiteral("_ActivityBulkAddState._applyImport : ") + QString::fromUtf8(e.what());
        }
        draws.finish();
        int added = 0;
        QSet<QString> keys;
        // Each key's column and its place in the cell store, looked up once for the whole import.
        struct Target
        {
            std::optional<BAColumn> column;
            int storeColumn = -1;
            bool typed = false; // a text cell, not a picked one
            bool numeric = false;
            bool seen = false; // the key has received data
            bool name = false;
        };
        std::vector<Target> targets;
        QHash<QString, int> targetOf;
        // The keys of the row before, in order, with their targets: the rows of an import carry
        // the same keys, so a key is looked up by its hash only where it differs.
        std::vector<std::pair<QString, int>> lastKeys;
        const auto targetFor = [&](qsizetype pos, const QString &key) {
            if (pos < qsizetype(lastKeys.size())) {
                const QString &last = lastKeys[size_t(pos)].first;
                // Keys shared between the rows (as the import makes them) match without a read.
                if ((last.constData() == key.constData() && last.size() == key.size()) || last == key)
                    return lastKeys[size_t(pos)].second;
            }
            auto found = targetOf.constFind(key);
            int index = 0;
            if (found != targetOf.constEnd()) {
                index = *found;
            } else {
                Target target{BAColumns::byKey(key), -1, false, false, false, key == QLatin1String("name")};
                if (target.column) {
                    target.storeColumn = s._store.internColumn(target.column->key);
                    target.typed = target.column->isTextValue();
                    target.numeric = target.column->isNumeric();
                }
                index = int(targets.size());
                targets.push_back(std::move(target));
                targetOf.insert(key, index);
            }
            if (pos < qsizetype(lastKeys.size()))
                lastKeys[size_t(pos)] = {key, index};
            else
                lastKeys.emplace_back(key, index);
            return index;
        };
        // A row's writes, put in the store's column order so that each lands at the end of the
        // row's cells.
        struct Write
        {
            int column;
            int target;
            const QString *value;
        };
        std::vector<Write> writes;
        // The defaults for new rows, taken once for all of them.
        const QList<DefaultCell> defaults = s._defaultCells();
        s._store.reserveRows(wanted + 1);
        s.m_named.reserve(s.m_named.size() + wanted);
        for (const QMap<QString, QString> &values : r.rows) {
            if (int(s._rows.size()) >= kMaxRows)
                break;
            ++added;
            auto row = std::make_unique<BARow>();
            row->id = ids.value(added - 1) > 0 ? ids.value(added - 1) : s._newId(false);
            // What _set writes into a new row that no editor shows, with the row's and the
            // columns' places in the store taken once.
            const int storeRow = values.isEmpty() ? -1 : s._store.internRow(row->key());
            bool named = false;
            writes.clear();
            qsizetype pos = 0;
            for (auto it = values.cbegin(); it != values.cend(); ++it, ++pos) {
                const int index = targetFor(pos, it.key());
                Target &t = targets[size_t(index)];
                if (t.name && !named)
                    named = !it.value().trimmed().isEmpty();
                if (!t.column)
                    continue;
                if (t.typed || !it.value().trimmed().isEmpty())
                    writes.push_back({t.storeColumn, index, &it.value()});
                if (!t.seen) {
                    t.seen = true;
                    keys.insert(t.column->key);
                }
            }
            if (storeRow >= 0) {
                // A few writes: sorted in place, a later write of one column kept after the first.
                for (size_t i = 1; i < writes.size(); ++i)
                    for (size_t j = i; j > 0 && writes[j - 1].column > writes[j].column; --j)
                        std::swap(writes[j - 1], writes[j]);
                s._store.reserveCells(storeRow, qsizetype(writes.size()) + defaults.size());
                for (const Write &w : writes) {
                    const Target &t = targets[size_t(w.target)];
                    if (t.typed)
                        s._store.setTyped(storeRow, w.column, t.numeric ? baImportGrouped(*w.value) : *w.value);
                    else
                        s._store.setPicked(storeRow, w.column, *w.value);
                }
            }
            s._fillDefaults(*row, defaults, storeRow); // what _applyDefaultsOn does, its cells taken once
            // The named rows follow without a pass over the whole grid: the kept rows are in
            // the set already, the dropped ones left it with their data.
            if (named)
                s.m_named.insert(row.get());
            s._rows.push_back(std::move(row)); // its id is in _usedIds already
        }
        if (int(s._rows.size()) < kMaxRows)
            s._rows.push_back(s._makeRow(true));

        // The columns that received data join the shown ones, in catalogue order.
        QSet<QString> shown;
        for (const BAColumn &c : s._columns)
            shown.insert(c.key);
        bool grow = false;
        for (const BAColumn &c : BAColumns::all())
            if (keys.contains(c.key) && !shown.contains(c.key))
                grow = true;
        if (grow) {
            QList<BAColumn> columns;
            for (const BAColumn &c : BAColumns::all())
                if (shown.contains(c.key) || keys.contains(c.key))
                    columns.append(c);
            s._columns = columns;
            emit s.columnsChanged();
        }
        s._filling = false;
        s._recount();
        s.markVisibleStale();
        s._scheduleDraft();

        QString text = BPText::importAdded(added);
        const qint64 notAdded = qint64(r.rows.size()) - added + qMax<qint64>(0, r.notRead);
        if (notAdded > 0)
            text += BAText::importTruncated(int(qMin<qint64>(notAdded, INT_MAX)));
        if (r.skipped > 0)
            text += BAText::importSkipped(r.skipped);
        if (r.groupsMade > 0)
            text += QLatin1Char('\n') + BAText::importGroupsMade(r.groupsMade);
        if (r.groupsNotFound > 0)
            text += QLatin1Char('\n') + BAText::importGroupNotFound(r.groupsNotFound);
        if (s._importUi.message)
            s._importUi.message(baImportTitle(), text);
    };
    if (result->replaceAll && anyRowFilled()) {
        if (_importUi.confirm)
            _importUi.confirm(
                baImportTitle(),
                QStringLiteral(
                    "همهٔ ردیف‌های فعلی پاک می‌شوند. آیا مطمئن هستید؟"),
                work);
        return;
    }
    work();
}

void _ActivityBulkAddState::_onDropFiles(const QStringList &files, BARow *dropRow)
{
    if (files.isEmpty())
        return;
    for (const QString &f : files)
        if (baImportEndsWithAny(f, {".xlsx", ".xls"})) {
            _importFile(f);
            return;
        }
    QStringList pictures;
    for (const QString &f : files)
        if (baImportEndsWithAny(f, {".jpg", ".jpeg", ".png", ".webp", ".bmp"}))
            pictures << f;
    if (pictures.isEmpty())
        return;
    if (pictures.size() == 1 && dropRow) {
        _cropInto(*dropRow, pictures.first());
        return;
    }
    _pickImages(pictures, dropRow);
}

QString _ActivityBulkAddState::_sampleAddress()
{
    QString host = Login::getServer();
    if (host.trimmed().isEmpty())
        host = InstallSettings::defaultServer();
    return ServerAddress::httpsUrl(host, QStringLiteral("/app/zolvani/assets/product.xlsx")).toString();
}

void _ActivityBulkAddState::_sampleFile()
{
    const auto fail = [](const QString &error) {
        qDebug().noquote() << QStringLiteral("bulk_add sample file : ") + error;
    };
    const QString address = _sampleAddress();
    if (address.isEmpty()) {
        fail(QStringLiteral("no server is set"));
        return;
    }
    if (_importUi.openUrl)
        _importUi.openUrl(address, fail);
}

QString _ActivityBulkAddState::_imgAddress(const BARow &row) const
{
    return G::imgDir() + (row.isSku ? QStringLiteral("sku") : QStringLiteral("product")) + QLatin1Char('_')
           + QString::number(row.id) + QStringLiteral(".jpg");
}

QByteArray _ActivityBulkAddState::_readPictureFile(const QString &file)
{
    // A picked or dropped file is outside input: read only within the bound, and handed on
    // only when it decodes as a picture.
    QFile f(file);
    if (f.size() > kBaImportMaxPictureBytes || !f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.read(kBaImportMaxPictureBytes + 1);
    if (bytes.isEmpty() || bytes.size() > kBaImportMaxPictureBytes
        || !ImageDecode::isPicture(bytes, ImageDecode::Source::Local))
        return {};
    return bytes;
}

void _ActivityBulkAddState::_pickImageFor(BARow &row)
{
    if (!_importUi.pickImageFile)
        return;
    const QString file = _importUi.pickImageFile();
    if (file.isEmpty() || !_shown())
        return;
    _cropInto(row, file);
}

void _ActivityBulkAddState::_cropInto(BARow &row, const QString &file)
{
    const QByteArray bytes = _readPictureFile(file);
    if (bytes.isEmpty() || !_shown() || !_importUi.crop)
        return;
    QPointer<_ActivityBulkAddState> self(this);
    _importUi.crop(bytes, [self, key = row.key()](const QByteArray &jpeg) {
        if (!self || jpeg.isEmpty() || !self->_shown())
            return;
        if (BARow *r = self->rowByKey(key))
            self->_applyImageTo(*r, jpeg);
    });
}

void _ActivityBulkAddState::_applyImageTo(BARow &row, const QByteArray &bytes)
{
    _setPicture(row, bytes);
    emit cellWritten(&row, QStringLiteral("name"));
}

void _ActivityBulkAddState::_removeImage(BARow &row)
{
    // Every row here is unsaved: a file at its address belongs to no row of this grid (a row
    // brought back from a draft may carry an id a stored record has taken since), so nothing
    // is deleted; the row only lets go of its bytes.
    _setPicture(row, QByteArray());
    emit cellWritten(&row, QStringLiteral("name"));
}

QList<std::pair<QString, QString>> _ActivityBulkAddState::_matchImages(const QStringList &files, BARow *startRow) const
{
    int start = 0;
    if (startRow)
        start = indexOf(startRow);
    QSet<QString> taken;
    QList<std::pair<QString, QString>> pairs;
    QStringList rest;
    const auto cellOf = [this](const BARow &r, const QString &key) { return _rawKey(r, key).trimmed().toLower(); };
    for (const QString &file : files) {
        const QString stem = GridPictures::fileKey(file);
        const BARow *match = nullptr;
        if (!stem.isEmpty())
            for (const auto &r : _rows) {
                if (taken.contains(r->key()))
                    continue;
                if (cellOf(*r, QStringLiteral("product_code")) == stem || cellOf(*r, QStringLiteral("bar_code")) == stem
                    || _raw(*r, _nameColumn).trimmed().toLower() == stem) {
                    match = r.get();
                    break;
                }
            }
        if (match) {
            taken.insert(match->key());
            pairs.append({match->key(), file});
        } else {
            rest << file;
        }
    }
    for (const QString &file : rest) {
        const BARow *chosen = nullptr;
        for (size_t i = size_t(qMax(0, start)); i < _rows.size() && !chosen; ++i) {
            const BARow &r = *_rows[i];
            if (!taken.contains(r.key()) && !r.hasImage && (start > 0 || _isRowFilled(r)))
                chosen = &r;
        }
        for (size_t i = 0; i < _rows.size() && !chosen; ++i) {
            const BARow &r = *_rows[i];
            if (!taken.contains(r.key()) && !r.hasImage)
                chosen = &r;
        }
        if (!chosen)
            chosen = _rows.back().get();
        taken.insert(chosen->key());
        pairs.append({chosen->key(), file});
    }
    return pairs;
}

void _ActivityBulkAddState::_pickImages(const QStringList &dropped, BARow *startRow)
{
    QStringList files = dropped;
    if (files.isEmpty() && _importUi.pickImageFiles)
        files = _importUi.pickImageFiles();
    if (files.isEmpty()) {
        emit notice(QStringLiteral("هیچ تصویری انتخاب نشده است."));
        return;
    }
    if (_rows.empty()) {
        emit notice(QStringLiteral("ابتدا چند ردیف اضافه کن"));
        return;
    }
    const QList<std::pair<QString, QString>> pairs = _matchImages(files, startRow);
    if (!_shown() || !_importUi.confirmBatch)
        return;
    QPointer<_ActivityBulkAddState> self(this);
    _importUi.confirmBatch(int(files.size()), [self, pairs] {
        if (self)
            self->_runImageQueue(pairs);
    });
}

void _ActivityBulkAddState::_runImageQueue(const QList<std::pair<QString, QString>> &pairs)
{
    QList<GridPictures::Pair> queue;
    for (const auto &pair : pairs)
        queue.append({-1, pair.first, pair.second});
    QPointer<_ActivityBulkAddState> self(this);
    GridPictures::QueueSteps steps;
    steps.shown = [self] { return self && self->_shown(); };
    steps.read = [](const QString &file) {
        const QByteArray bytes = _readPictureFile(file);
        return bytes.isEmpty() ? std::nullopt : std::optional<QByteArray>(bytes);
    };
    steps.crop = [self](const GridPictures::Pair &, const QByteArray &bytes,
                        std::function<void(const std::optional<QByteArray> &)> answer) {
        if (!self || !self->_importUi.crop) {
            answer(std::nullopt);
            return;
        }
        self->_importUi.crop(bytes, [answer](const QByteArray &jpeg) {
            answer(jpeg.isEmpty() ? std::nullopt : std::optional<QByteArray>(jpeg));
        });
    };
    steps.attach = [self](const GridPictures::Pair &pair, const QByteArray &jpeg) {
        BARow *row = self ? self->rowByKey(pair.rowKey) : nullptr;
        if (!row)
            return false;
        self->_applyImageTo(*row, jpeg);
        return true;
    };
    steps.done = [self](int attached) {
        if (self)
            emit self->notice(BPText::imgDone(attached));
    };
    GridPictures::runQueue(queue, std::move(steps));
}
