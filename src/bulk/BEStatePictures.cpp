// The row pictures of the bulk editor's state.
#include "bulk/ActivityBulkEditState.h"

#include "bulk/BEImagePicker.h"
#include "core/G.h"
#include "db/DB.h"
#include "db/Img.h"

#include <QSet>
#include <QtDebug>

#include <exception>

namespace {

// The row written again as the user's change, so that the next synchronisation sends it with
// its picture and the fetch check does not bring the server's older picture back.
void beStatePicturesStamp(const BERow &row, const QString &path)
{
    // The update and the mark share one try, so a failed update skips the mark. The error is only
    // logged, because the picture file has already changed and the caller still reports success.
    try {
        DB::update(row.kind, {}, {KeyValue(row.kind + QStringLiteral("_id"), row.id)}, true);
        Img::setLastTryGetImage(BEImagePicker::nameOf(path), BEImagePicker::docUpdateTime(path));
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("BEImagePicker.writeFile : ") + QString::fromUtf8(e.what());
    }
}

QString beStatePicturesBase(const QString &file)
{
    const qsizetype cut = std::max(file.lastIndexOf(u'\\'), file.lastIndexOf(u'/'));
    QString base = cut >= 0 ? file.mid(cut + 1) : file;
    // A dot at position 0 starts no extension: ".jpg" stays whole, while "C:\pics\AB-12.front.JPG"
    // becomes "ab-12.front".
    const qsizetype dot = base.lastIndexOf(u'.');
    if (dot > 0)
        base = base.left(dot);
    return base.trimmed().toLower();
}

} // namespace

QString _ActivityBulkEditState::_imgAddress(const BERow &row) const
{
    // The kind keeps product 12 and variant 12 apart: product_12.jpg and sku_12.jpg.
    return G::imgDir() + row.kind + u'_' + QString::number(row.id) + QStringLiteral(".jpg");
}

bool _ActivityBulkEditState::_storeImage(const BERow &row, const QByteArray &bytes, QString *error)
{
    const QString path = _imgAddress(row);
    if (!BEImagePicker::writeFile(path, bytes, true, error))
        return false;
    // Comes after the write, so that a failed one leaves the row unstamped and docUpdateTime() is
    // asked about the new file.
    beStatePicturesStamp(row, path);
    return true;
}

bool _ActivityBulkEditState::_removeImage(const BERow &row)
{
    const QString path = _imgAddress(row);
    if (!BEImagePicker::deleteFile(path))
        return false;
    beStatePicturesStamp(row, path);
    return true;
}

QStringList _ActivityBulkEditState::_imageFiles(const QStringList &files)
{
    QStringList out;
    for (const QString &file : files) {
        // Only the ending of the name is tested; the path goes out in its original spelling and
        // order.
        const QString lower = file.toLower();
        if (lower.endsWith(QLatin1String(".jpg")) || lower.endsWith(QLatin1String(".jpeg"))
            || lower.endsWith(QLatin1String(".png")) || lower.endsWith(QLatin1String(".webp"))
            || lower.endsWith(QLatin1String(".bmp")))
            out << file;
    }
    return out;
}

// Gives each row at most one picture, in two passes: first by file name against code, barcode or
// name, then the unmatched pictures in order to the free rows from the target down. With rows A,
// B, C, D, target B and files c.jpg, x.jpg, y.jpg, C takes c.jpg, B takes x.jpg and D takes y.jpg.
QList<_ActivityBulkEditState::DropPair> _ActivityBulkEditState::_matchDrop(const QStringList &imageFiles,
                                                                           const QList<const BERow *> &visible,
                                                                           const BERow *target)
{
    QSet<QString> used;
    QList<DropPair> pairs;
    QStringList rest;
    const auto norm = [](const BERow &row, const char *column) {
        return row.data.text(QString::fromLatin1(column)).trimmed().toLower();
    };
    for (const QString &file : imageFiles) {
        const QString base = beStatePicturesBase(file);
        const BERow *winner = nullptr;
        // An empty base would equal any blank code or barcode.
        if (!base.isEmpty()) {
            for (const BERow *row : visible) {
                if (used.contains(row->key()))
                    continue;
                const QString code = norm(*row, row->isSku ? "sku_code" : "product_code");
                // Row order decides, not the field: an earlier row matching by name wins over a
                // later one matching by code.
                if (base == code || base == norm(*row, "bar_code") || base == row->name.trimmed().toLower()) {
                    winner = row;
                    break;
                }
            }
        }
        if (winner) {
            used.insert(winner->key());
            pairs.append({winner, file});
        } else {
            rest.append(file);
        }
    }
    qsizetype start = target ? visible.indexOf(target) : 0;
    if (start < 0)
        start = 0;
    qsizetype at = start;
    for (const QString &file : std::as_const(rest)) {
        while (at < visible.size() && used.contains(visible[at]->key()))
            ++at;
        // Pictures left when the rows run out are dropped; the search does not wrap to rows above
        // the target.
        if (at >= visible.size())
            break;
        used.insert(visible[at]->key());
        pairs.append({visible[at], file});
    }
    return pairs;
}
