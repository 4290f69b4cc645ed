// The bulk editor's row pictures: the thumbnails of the name column, choosing, cropping,
// changing and deleting a row's picture, and many pictures dropped onto the grid at once.
#include "bulk/screens/ActivityBulkEdit.h"

#include "bulk/BEImagePicker.h"
#include "bulk/screens/BEImage.h"
#include "bulk/screens/BENameCell.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/grid/BPText.h"
#include "core/grid/GridPictures.h"
#include "core/grid/GridModel.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyPopup.h"
#include "ui/grid/GridView.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QToolButton>
#include <QPointer>
#include <QTableView>

namespace {

// Brings a picture from a click or a file drop to the row it belongs to. Picking, cropping and the
// drop queue all end in _applyImageTo, which stores the bytes first and then updates _images,
// _imageVersion and the name column. While files are dragged, _hover keeps the row under the
// pointer in _dragRowKey and _dragOutsideRows; the name cell reads the first for its highlight,
// and the tint follows the second. One image dropped on a row goes straight to cropping, while
// other drops are matched to the visible rows and confirmed first. Dialogs answer later, so their
// callbacks carry a row key and look the row up again.
QStringList activityBulkEditPicturesFiles(const QMimeData *mime) { return GridPictures::localFiles(mime); }

// While files are dragged over the screen but not over a row's name, everything under the app
// bar is tinted: a drop there matches the files to rows by name. The tint lets pointer and drag
// events through to the grid under it.
class ActivityBulkEditDragTint : public QWidget
{
public:
    explicit ActivityBulkEditDragTint(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("bulk_drag_tint"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QColor c = MyColors::color_attention();
        c.setAlphaF(0.12);
        QPainter(this).fillRect(rect(), c);
    }
};

// One tint serves the page: it is found again by object name among the direct children, made on
// first use, and hidden rather than deleted when turned off. Turning it off before it was ever
// made does nothing.
void activityBulkEditPicturesTint(ActivityBulkEdit *page, bool on)
{
    auto *tint =
        page->findChild<ActivityBulkEditDragTint *>(QStringLiteral("bulk_drag_tint"), Qt::FindDirectChildrenOnly);
    if (!on) {
        if (tint)
            tint->hide();
        return;
    }
    if (!tint)
        tint = new ActivityBulkEditDragTint(page);
    // Under the app bar: the bar is the back arrow's row.
    const QWidget *bar = page->backButton() ? page->backButton()->parentWidget() : nullptr;
    // The bar's bottom edge in page coordinates. A bar placed at y 24 with height 56 gives 80, and
    // the tint takes the page height minus 80. With no back button, or when the button sits
    // directly on the page, the tint starts at 0.
    const int top = bar && bar != page ? bar->mapTo(page, QPoint(0, bar->height())).y() : 0;
    tint->setGeometry(0, top, page->width(), page->height() - top);
    tint->show();
    // Raised at each showing, because widgets added to the page after the tint would otherwise be
    // stacked above it.
    tint->raise();
}

} // namespace

// The hooks are handed view rows, so each one goes through gridRow before asking rowAt. partsOf
// supplies what the name cell draws; the other hooks start the picture picker, the picture menu or
// the new variant dialog.
void ActivityBulkEdit::setupPictures()
{
    setAcceptDrops(true);
    _ActivityBulkEditState *st = m_state.get();
    QPointer<ActivityBulkEdit> self(this);
    BENameCell::Hooks hooks;
    hooks.partsOf = [this, st](int viewRow, BENameCell::Parts &parts) {
        const BERow *row = rowAt(m_model->gridRow(viewRow));
        if (!row)
            return false;
        const QString key = row->key();
        parts.key = key;
        // The add mark is for a product's own row, and then just when the product is advanced;
        // variant rows go without it.
        parts.add = !row->isSku && row->isAdvanced;
        parts.picture.size = 100;
        parts.picture.icon = MyIcons::Kind::Camera;
        parts.picture.bytes = st->_images.value(key);
        parts.picture.path = st->_imgAddress(*row);
        parts.picture.version = st->_imageVersion.value(key, 0);
        parts.picture.highlight = st->_dragRowKey && *st->_dragRowKey == key;
        return true;
    };
    // A view row without a row behind it gives an empty key, and the picker and the menu return
    // early when _rowByKey has no entry for the key they get.
    const auto keyOf = [this](int viewRow) {
        const BERow *row = rowAt(m_model->gridRow(viewRow));
        return row ? row->key() : QString();
    };
    hooks.onPicture = [self, keyOf](int viewRow) {
        if (self)
            self->_pickImageFor(keyOf(viewRow));
    };
    hooks.onPictureMenu = [self, keyOf](int viewRow) {
        if (self)
            self->_imageMenu(keyOf(viewRow));
    };
    hooks.onAdd = [self](int viewRow) {
        if (!self)
            return;
        if (const BERow *row = self->rowAt(self->m_model->gridRow(viewRow)))
            self->_newSku(*row);
    };
    // This has to come before the next line, which moves the hooks away and leaves nothing
    // dependable to install.
    installNameParts(hooks);
    m_nameCell = new BENameCell(m_view, std::move(hooks));
}

// The rows in view order. The paste code indexes this list by view row, so the order must stay
// that of the model.
QList<const BERow *> ActivityBulkEdit::visibleRows() const
{
    QList<const BERow *> rows;
    for (int v = 0; v < m_model->rowCount(); ++v)
        if (const BERow *row = rowAt(m_model->gridRow(v)))
            rows << row;
    return rows;
}

void ActivityBulkEdit::_pickImageFor(const QString &rowKey)
{
    const BERow *row = m_state->_rowByKey.value(rowKey);
    if (!row)
        return;
    QPointer<ActivityBulkEdit> self(this);
    // No bytes means no picture was chosen, and the row stays as it is. An answer that comes while
    // the screen is hidden is dropped too.
    BEImagePicker::pick(this, m_state->_imgAddress(*row), [self, rowKey](const std::optional<QByteArray> &bytes) {
        if (self && bytes && self->isVisible())
            self->_applyImageTo(rowKey, *bytes);
    });
}

// Storing comes first, so a failure leaves the cached bytes and the version untouched. False means
// an unknown key or a failed store; the image queue gets this result from its attach step.
bool ActivityBulkEdit::_applyImageTo(const QString &rowKey, const QByteArray &bytes)
{
    const BERow *row = m_state->_rowByKey.value(rowKey);
    if (!row)
        return false;
    QString error;
    if (!m_state->_storeImage(*row, bytes, &error)) {
        // The old picture stays, and so does its version: nothing was written.
        MyPopup::message(QStringLiteral("خطا در ثبت"), {.desc = error, .plainDesc = true});
        return false;
    }
    m_state->_images.insert(rowKey, bytes);
    // A missing version counts as 0, so a row's first change gives 1 and its second gives 2.
    // partsOf passes the number to the name cell beside the bytes and the path.
    m_state->_imageVersion.insert(rowKey, m_state->_imageVersion.value(rowKey, 0) + 1);
    m_view->names()->viewport()->update();
    return true;
}

MyPopupDialog *ActivityBulkEdit::_imageMenu(const QString &rowKey)
{
    const BERow *row = m_state->_rowByKey.value(rowKey);
    if (!row)
        return nullptr;
    QPointer<ActivityBulkEdit> self(this);
    BottomSheetStruct change;
    change.title = QStringLiteral("تغییر تصویر");
    change.icon = MyIcons::Kind::AddPhoto;
    change.onClick = [self, rowKey] {
        MyPopup::closeTopmost();
        if (self)
            self->_pickImageFor(rowKey);
    };
    BottomSheetStruct remove;
    remove.title = QStringLiteral("حذف تصویر");
    remove.icon = MyIcons::Kind::Delete;
    remove.onClick = [self, rowKey] {
        // The menu closes before the question opens. In the other order the question would be the
        // topmost popup and would be closed instead.
        MyPopup::closeTopmost();
        if (!self)
            return;
        MyPopup::dialogAlert(QStringLiteral("حذف تصویر"),
                             {.desc = QStringLiteral("تصویر این ردیف حذف شود؟"),
                              .yes = QStringLiteral("حذف"),
                              .no = QStringLiteral("انصراف"),
                              .yes_work =
                                  [self, rowKey] {
                                      if (!self)
                                          return;
                                      // Looked up again because the rows may have been reloaded
                                      // while the question was open, which would leave an older
                                      // pointer dangling.
                                      const BERow *row = self->m_state->_rowByKey.value(rowKey);
                                      if (!row)
                                          return;
                                      self->m_state->_removeImage(*row);
                                      // Redrawn even when nothing was removed.
                                      self->m_state->_images.remove(rowKey);
                                      // The version goes up instead of being cleared: starting
                                      // again from 0 would repeat numbers already given to the
                                      // name cell for other pictures.
                                      self->m_state->_imageVersion.insert(
                                          rowKey, self->m_state->_imageVersion.value(rowKey, 0) + 1);
                                      self->m_view->names()->viewport()->update();
                                  },
                              .no_work = [] {},
                              .title_icon = MyIcons::Kind::Delete});
    };
    return MyPopup::listAlert(QList<BottomSheetStruct>{change, remove}, {.title = row->name});
}

// Takes a point in page coordinates and maps it into the view. Null means the point is on no row,
// which the drag code treats as a drop to be matched by name.
const BERow *ActivityBulkEdit::_rowAt(const QPoint &posInPage) const
{
    if (!m_view)
        return nullptr;
    const int viewRow = m_view->rowAt(m_view->mapFrom(this, posInPage));
    if (viewRow < 0 || viewRow >= m_model->rowCount())
        return nullptr;
    return rowAt(m_model->gridRow(viewRow));
}

void ActivityBulkEdit::_hover(const QPoint &posInPage)
{
    const BERow *row = _rowAt(posInPage);
    const std::optional<QString> key = row ? std::optional<QString>(row->key()) : std::nullopt;
    const bool outside = !row;
    // Moves within the same row end here without a repaint. The first move over empty space still
    // gets through: the key is unset on both sides, but outside is true while the stored flag is
    // false, so the tint appears.
    if (key == m_state->_dragRowKey && outside == m_state->_dragOutsideRows)
        return;
    m_state->_dragRowKey = key;
    m_state->_dragOutsideRows = outside;
    m_view->setDropRow(row ? m_model->visibleRowKeys().indexOf(*key) : -1);
    m_view->names()->viewport()->update();
    activityBulkEditPicturesTint(this, outside);
}

// Accepting here is what makes Qt deliver the later move and drop events, so a drag that yields no
// local files is left unaccepted.
void ActivityBulkEdit::dragEnterEvent(QDragEnterEvent *event)
{
    if (activityBulkEditPicturesFiles(event->mimeData()).isEmpty())
        return;
    event->acceptProposedAction();
    _hover(event->position().toPoint());
}

void ActivityBulkEdit::dragMoveEvent(QDragMoveEvent *event)
{
    if (activityBulkEditPicturesFiles(event->mimeData()).isEmpty())
        return;
    event->acceptProposedAction();
    _hover(event->position().toPoint());
}

void ActivityBulkEdit::dragLeaveEvent(QDragLeaveEvent *)
{
    m_state->_dragRowKey.reset();
    m_state->_dragOutsideRows = false;
    activityBulkEditPicturesTint(this, false);
    m_view->setDropRow(-1);
    m_view->names()->viewport()->update();
}

void ActivityBulkEdit::dropEvent(QDropEvent *event)
{
    const QStringList files = activityBulkEditPicturesFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    _onDropFiles(files, event->position().toPoint());
}

void ActivityBulkEdit::_onDropFiles(const QStringList &files, const QPoint &posInPage)
{
    // Qt sends no leave event after a drop, so the hover state, tint and row mark are reset here
    // just as in dragLeaveEvent.
    m_state->_dragRowKey.reset();
    m_state->_dragOutsideRows = false;
    activityBulkEditPicturesTint(this, false);
    m_view->setDropRow(-1);
    m_view->names()->viewport()->update();
    const QStringList images = _ActivityBulkEditState::_imageFiles(files);
    if (images.isEmpty())
        return;
    const BERow *target = _rowAt(posInPage);
    // A single image with a row under it needs no matching or question. Two images on a row, or
    // one image beside the rows, go on to _matchDrop, where target may be null.
    if (images.size() == 1 && target) {
        _cropInto(target->key(), images.first());
        return;
    }
    const QList<_ActivityBulkEditState::DropPair> pairs =
        _ActivityBulkEditState::_matchDrop(images, visibleRows(), target);
    if (pairs.isEmpty())
        return;
    // The pairs are reduced to row keys before the dialog opens, since the row pointers may not
    // last until the answer.
    QList<QPair<QString, QString>> queue;
    for (const auto &pair : pairs)
        queue.append({pair.row->key(), pair.file});
    QPointer<ActivityBulkEdit> self(this);
    MyPopup::dialogAlert(QStringLiteral("تغییر تصویر"), {.desc = BPText::imgDone(int(queue.size())) + u'\n'
                                                                 + QStringLiteral("تصویر را روی همان ردیف رها کن"),
                                                         .yes = QStringLiteral("تایید"),
                                                         .no = QStringLiteral("انصراف"),
                                                         .yes_work =
                                                             [self, queue] {
                                                                 if (self)
                                                                     self->_runImageQueue(queue);
                                                             },
                                                         .no_work = [] {},
                                                         .title_icon = MyIcons::Kind::AddPhoto});
}

void ActivityBulkEdit::_cropInto(const QString &rowKey, const QString &file)
{
    const BERow *row = m_state->_rowByKey.value(rowKey);
    if (!row)
        return;
    const std::optional<QByteArray> bytes = BEImagePicker::readPicked(file);
    if (!bytes || !isVisible())
        return;
    QPointer<ActivityBulkEdit> self(this);
    BEImagePicker::crop(this, m_state->_imgAddress(*row), *bytes,
                        [self, rowKey](const std::optional<QByteArray> &cropped) {
                            if (self && cropped && self->isVisible())
                                self->_applyImageTo(rowKey, *cropped);
                        });
}

void ActivityBulkEdit::_runImageQueue(const QList<QPair<QString, QString>> &pairs)
{
    QList<GridPictures::Pair> queue;
    for (const auto &pair : pairs)
        queue.append({-1, pair.first, pair.second});
    QPointer<ActivityBulkEdit> self(this);
    GridPictures::QueueSteps steps;
    steps.shown = [self] { return self && self->isVisible(); };
    steps.read = [self](const QString &file) {
        return self ? BEImagePicker::readPicked(file) : std::optional<QByteArray>();
    };
    // The answer is called even when the row or the screen is gone, with no bytes, so that the
    // queue gets a reply for this pair. Otherwise it moves on to the crop dialog, which replies
    // later.
    steps.crop = [self](const GridPictures::Pair &pair, const QByteArray &bytes, BEImagePicker::Answer answer) {
        const BERow *row = self ? self->m_state->_rowByKey.value(pair.rowKey) : nullptr;
        if (!row) {
            answer(std::nullopt);
            return;
        }
        BEImagePicker::crop(self, self->m_state->_imgAddress(*row), bytes, std::move(answer));
    };
    steps.attach = [self](const GridPictures::Pair &pair, const QByteArray &cropped) {
        return self && self->_applyImageTo(pair.rowKey, cropped);
    };
    steps.done = [self](int attached) {
        if (self)
            self->notice(BPText::imgDone(attached));
    };
    GridPictures::runQueue(queue, std::move(steps));
}
