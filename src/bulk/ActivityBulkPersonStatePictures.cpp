// The person grid's pictures given many at once (chosen or dropped, matched to the rows by file
// name) and its rows taken from the phone book.
#include "bulk/ActivityBulkPersonState.h"

#include "bulk/BEImagePicker.h"
#include "core/grid/BPText.h"

#include <QFileInfo>
#include <QPointer>

namespace {

// Brings a row's name or phone to one form for matching, so " Ali " and "ali" give the same key.
QString bpStatePicturesKey(const QString &text) { return text.trimmed().toLower(); }

} // namespace

std::optional<QByteArray> _ActivityBulkPersonState::_readPictureFile(const QString &file)
{
    // Outside input: only a regular file is opened (never a folder, device or pipe), read
    // within the picker's bound and handed on only when it decodes as a picture.
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return std::nullopt;
    return BEImagePicker::readPicked(file);
}

// A workbook among the files decides the whole drop: the first one found goes to the import hook
// and the other files are ignored, pictures included. Without a workbook, one picture dropped on a
// row goes straight to cropping for that row, while several pictures, or one dropped outside a
// row, go through matching and a question first.
void _ActivityBulkPersonState::_takeDropped(const QStringList &files, BPRow *target)
{
    if (files.isEmpty())
        return;
    for (const QString &file : files)
        if (GridPictures::isWorkbookFile(file)) {
            if (_mediaUi.importWorkbook)
                _mediaUi.importWorkbook(file);
            return;
        }
    const QStringList images = GridPictures::imageFiles(files);
    if (images.isEmpty())
        return;
    if (images.size() == 1 && target) {
        _cropInto(*target, images.first());
        return;
    }
    _pickImages(images, target);
}

// The row is remembered by key and looked up again when the crop answers, since it may have been
// removed by then and a kept pointer would dangle. A cancelled or empty answer leaves the row as
// it was.
void _ActivityBulkPersonState::_cropInto(BPRow &row, const QString &file)
{
    const std::optional<QByteArray> bytes = _readPictureFile(file);
    if (!bytes || !_mediaShown() || !_mediaUi.crop)
        return;
    QPointer<_ActivityBulkPersonState> self(this);
    _mediaUi.crop(_imgWorkAddress(row), *bytes, [self, key = row.key](const std::optional<QByteArray> &cropped) {
        if (!self || !cropped || cropped->isEmpty() || !self->_mediaShown())
            return;
        if (BPRow *r = self->rowByKey(key))
            self->_applyImageTo(*r, *cropped);
    });
}

QList<GridPictures::Pair> _ActivityBulkPersonState::_imagePairs(const QStringList &files, BPRow *startRow)
{
    // No start row, or one that is not found in the grid, counts as 0.
    const int start = startRow ? qMax(0, indexOf(startRow)) : 0;
    const std::optional<BPColumn> phone = BPColumns::byKey(QStringLiteral("phone"));
    GridPictures::MatchRules rules;
    rules.rowCount = rowCount();
    rules.start = start;
    // Each row can be matched by its name or by its phone, both taken as their effective values.
    rules.keysOf = [this, phone](int i, QStringList &keys) {
        const BPRow &r = *_rows[size_t(i)];
        keys << bpStatePicturesKey(_effective(r, _nameColumn));
        if (phone)
            keys << bpStatePicturesKey(_effective(r, *phone));
    };
    // A row that has a picture is never filled again. With start 0 a blank row is passed over, so
    // pictures go to filled rows only; with start 3 a blank row without a picture may take one as
    // well.
    rules.canFill = [this, start](int i) {
        const BPRow &r = *_rows[size_t(i)];
        return !r.hasImage && (start > 0 || _isRowFilled(r));
    };
    // Pairs carry the row's key and not its index, because rows can move or go before the question
    // is answered and the queue reaches them.
    rules.rowKeyOf = [this](int i) { return _rows[size_t(i)]->key; };
    return GridPictures::match(files, rules);
}

// An empty list opens the file picker, and a notice is given if that yields nothing either. The
// matching is done before the question, so no question is asked when no file finds a row. The
// number passed to the question is that of the files, not of the matched pairs.
void _ActivityBulkPersonState::_pickImages(const QStringList &dropped, BPRow *startRow)
{
    QStringList files = dropped;
    if (files.isEmpty() && _mediaUi.pickImageFiles)
        files = _mediaUi.pickImageFiles();
    if (files.isEmpty()) {
        emit notice(QStringLiteral("تصویری انتخاب نشد"));
        return;
    }
    if (_rows.empty())
        return;
    const QList<GridPictures::Pair> pairs = _imagePairs(files, startRow);
    if (pairs.isEmpty() || !_mediaShown() || !_mediaUi.confirmImages)
        return;
    QPointer<_ActivityBulkPersonState> self(this);
    _mediaUi.confirmImages(int(files.size()), [self, pairs] {
        if (self)
            self->_runImageQueue(pairs);
    });
}

// Supplies the steps that GridPictures::runQueue works through. Each step that needs the state or
// a row checks the QPointer and finds the row by key again, because a crop can stay open while the
// grid changes or is closed.
void _ActivityBulkPersonState::_runImageQueue(const QList<GridPictures::Pair> &pairs)
{
    QPointer<_ActivityBulkPersonState> self(this);
    GridPictures::QueueSteps steps;
    steps.shown = [self] { return self && self->_mediaShown(); };
    steps.read = [](const QString &file) { return _readPictureFile(file); };
    steps.crop = [self](const GridPictures::Pair &pair, const QByteArray &bytes,
                        std::function<void(const std::optional<QByteArray> &)> answer) {
        BPRow *row = self ? self->rowByKey(pair.rowKey) : nullptr;
        if (!row || !self->_mediaUi.crop) {
            // The step returns nothing, so its outcome is known only through this callback; it is
            // called with no picture when the row or the crop hook is missing.
            answer(std::nullopt);
            return;
        }
        self->_mediaUi.crop(self->_imgWorkAddress(*row), bytes, std::move(answer));
    };
    steps.attach = [self](const GridPictures::Pair &pair, const QByteArray &cropped) {
        BPRow *row = self ? self->rowByKey(pair.rowKey) : nullptr;
        // Returning false tells the queue that this picture found no row to go to.
        if (!row)
            return false;
        self->_applyImageTo(*row, cropped);
        return true;
    };
    steps.done = [self](int attached) {
        if (self)
            emit self->notice(BPText::imgDone(attached));
    };
    GridPictures::runQueue(pairs, std::move(steps));
}

void _ActivityBulkPersonState::_importContacts()
{
    if (_isEdit()) {
        emit notice(QStringLiteral(
            "ورود از اکسل فقط در حالت ثبت اشخاص جدید کار می‌کند."));
        return;
    }
    if (!_mediaUi.pickContacts)
        return;
    QPointer<_ActivityBulkPersonState> self(this);
    _mediaUi.pickContacts([self](const std::optional<QList<BPContact>> &contacts, int skipped) {
        if (!self || !contacts || contacts->isEmpty() || !self->_mediaShown())
            return;
        const int added = self->_applyContacts(*contacts);
        QString text = BPText::importAdded(added);
        if (skipped > 0)
            text += BPText::contactsSkipped(skipped);
        if (self->_mediaUi.message)
            self->_mediaUi.message(QStringLiteral("انتخاب از مخاطبین"), text);
    });
}

// Adds one row for each contact until kMaxRows is reached and returns how many were added, which
// the caller puts in its message. Replaces no filled row.
int _ActivityBulkPersonState::_applyContacts(const QList<BPContact> &contacts)
{
    _pushUndo();
    _filling = true;
    // The new rows follow the last filled row; there is no replacing here.
    while (!_rows.empty() && !_isRowFilled(*_rows.back()))
        removeRowAt(rowCount() - 1);
    int added = 0;
    for (const BPContact &contact : contacts) {
        if (rowCount() >= kMaxRows)
            break;
        std::unique_ptr<BPRow> made = _makeRow();
        BPRow &row = *made;
        appendRow(std::move(made));
        const QMap<QString, QString> values = contact.toValues();
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            const std::optional<BPColumn> column = BPColumns::byKey(it.key());
            if (!column)
                continue;
            // Outside text: cut to what the field takes, as the save would refuse more.
            const QString text = column->maxLen > 0 ? it.value().left(column->maxLen) : it.value();
            _set(row, *column, text);
        }
        // The contact's photo is put on the row directly, without the crop step that chosen
        // pictures pass through.
        if (!contact.photo.isEmpty())
            _applyImageTo(row, contact.photo);
        ++added;
    }
    if (rowCount() < kMaxRows)
        appendRow(_makeRow());
    // The phone and address columns always show after a contacts import; the notes go into the
    // info cells without showing that column.
    QList<BPColumn> shown;
    // Going through the available columns keeps their order whatever the order of _columns. A
    // column that was shown but is no longer available drops out here.
    for (const BPColumn &c : _availableColumns()) {
        bool was = c.key == QLatin1String("phone") || c.key == QLatin1String("address");
        for (const BPColumn &before : std::as_const(_columns))
            was = was || before.key == c.key;
        if (was)
            shown.append(c);
    }
    _columns = shown;
    _filling = false;
    _recountAll();
    _scheduleDraft();
    emit columnsChanged();
    markVisibleStale();
    return added;
}
