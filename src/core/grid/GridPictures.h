#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QMimeData;

// Many pictures given to a grid at once: the file kinds a drop or a choice may hold, the key a
// file name is matched by, the pairing of files with rows and the run of crop pages over the
// pairs. Shared by the bulk grids; each grid says what a row's keys are and which rows the
// ordered filling may take.
namespace GridPictures {

// Names ending, in any letter case, in .jpg, .jpeg, .png, .webp or .bmp.
bool isImageFile(const QString &path);
// Names ending, in any letter case, in .xlsx or .xls.
bool isWorkbookFile(const QString &path);
QStringList imageFiles(const QStringList &paths);
// The local files a drop carries; a link dragged from a browser has none and is passed over.
QStringList localFiles(const QMimeData *mime);

// The name without folders (after the last "/" or "\"), without its extension (from the last
// "." on, when that "." is not the first character), trimmed and lower-cased.
QString fileKey(const QString &path);

struct Pair
{
    int row = -1; // index into the grid's rows at the time of matching
    QString rowKey; // the row's lasting key, which the queue finds it by
    QString file;
};

struct MatchRules
{
    int rowCount = 0;
    // Appends the keys a row is found by to `keys` (already lower-cased; blank ones are passed
    // over).
    std::function<void(int row, QStringList &keys)> keysOf;
    std::function<QString(int row)> rowKeyOf;
    // Whether the ordered filling may give a file to the row.
    std::function<bool(int row)> canFill;
    // Where the ordered filling starts; rows above it get only files matched by name.
    int start = 0;
};

// Files whose key names a row go to the first such row, in grid order, not yet paired; the
// rest, in their order, to the next rows from `start` on that are unpaired and may be filled;
// files left over are dropped. The row keys are gathered into one map first, so the work grows
// with files plus rows, never with their product.
QList<Pair> match(const QStringList &files, const MatchRules &rules);

// One crop page after another over the pairs. Each step checks that the grid is still shown;
// a file that cannot be read and a crop that is left are passed over.
struct QueueSteps
{
    std::function<bool()> shown;
    std::function<std::optional<QByteArray>(const QString &file)> read;
    // Opens the crop page for the pair; `answer` gets the cropped bytes or none, once.
    std::function<void(const Pair &pair, const QByteArray &bytes,
                       std::function<void(const std::optional<QByteArray> &cropped)> answer)>
        crop;
    // Attaches the cropped bytes; false when the row is gone or took nothing.
    std::function<bool(const Pair &pair, const QByteArray &cropped)> attach;
    // At the end, while the grid is shown: how many were attached.
    std::function<void(int attached)> done;
};

void runQueue(const QList<Pair> &pairs, QueueSteps steps);

} // namespace GridPictures
