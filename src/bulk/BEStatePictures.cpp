// The row pictures of the bulk editor's state.
#include "bulk/ActivityBulkEditState.h"

#include "bulk/BEImagePicker.h"
#include "core/G.h"
#include "core/grid/GridPictures.h"
#include "db/DB.h"
#include "db/Img.h"

#include <QtDebug>

#include <exception>

namespace {

// The row written again as the user's change, so that the next synchronisation sends it with
// its picture and the fetch check does not bring the server's older picture back.
void beStatePicturesStamp(const BERow &row, const QString &path)
{
    try {
        DB::update(row.kind, {}, {KeyValue(row.kind + QStringLiteral("_id"), row.id)}, true);
        Img::setLastTryGetImage(BEImagePicker::nameOf(path), BEImagePicker::docUpdateTime(path));
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("BEImagePicker.writeFile : ") + QString::fromUtf8(e.what());
    }
}

} // namespace

QString _ActivityBulkEditState::_imgAddress(const BERow &row) const
{
    return G::imgDir() + row.kind + u'_' + QString::number(row.id) + QStringLiteral(".jpg");
}

bool _ActivityBulkEditState::_storeImage(const BERow &row, const QByteArray &bytes, QString *error)
{
    const QString path = _imgAddress(row);
    if (!BEImagePicker::writeFile(path, bytes, true, error))
        return false;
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

QStringList _ActivityBulkEditState::_imageFiles(const QStringList &files) { return GridPictures::imageFiles(files); }

QList<_ActivityBulkEditState::DropPair> _ActivityBulkEditState::_matchDrop(const QStringList &imageFiles,
                                                                           const QList<const BERow *> &visible,
                                                                           const BERow *target)
{
    // A row is found by its code, its bar code or its name; the rest go down from the target.
    const auto norm = [](const BERow &row, const char *column) {
        return row.data.text(QString::fromLatin1(column)).trimmed().toLower();
    };
    GridPictures::MatchRules rules;
    rules.rowCount = int(visible.size());
    rules.start = target ? int(std::max<qsizetype>(0, visible.indexOf(target))) : 0;
    rules.keysOf = [&](int i, QStringList &keys) {
        const BERow &row = *visible[i];
        keys << norm(row, row.isSku ? "sku_code" : "product_code") << norm(row, "bar_code")
             << row.name.trimmed().toLower();
    };
    QList<DropPair> pairs;
    for (const GridPictures::Pair &p : GridPictures::match(imageFiles, rules))
        pairs.append({visible[p.row], p.file});
    return pairs;
}
