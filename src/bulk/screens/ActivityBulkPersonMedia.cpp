// The person grid page's side of its pictures and contacts: files dropped on the page, and the
// dialogs the state asks for (the files dialog, the crop page, the confirmation, the contacts
// picker and the closing message).
#include "bulk/screens/ActivityBulkPerson.h"

#include "bulk/BEImagePicker.h"
#include "core/MyIcons.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridPictures.h"

#include <QDropEvent>
#include <QFileDialog>

void ActivityBulkPerson::setupMedia()
{
    QPointer<ActivityBulkPerson> self(this);
    _ActivityBulkPersonState::MediaUi &ui = m_state->_mediaUi;
    // A crop page above the grid hides the page without closing it.
    ui.shown = [self] { return self && self->window() && self->window()->isVisible(); };
    ui.pickImageFiles = [self]() -> QStringList {
        return QFileDialog::getOpenFileNames(self, QString(), QString(),
                                             QStringLiteral("Images (*.jpg *.jpeg *.png *.webp *.bmp)"));
    };
    ui.crop = [self](const QString &path, const QByteArray &bytes,
                     std::function<void(const std::optional<QByteArray> &)> answer) {
        BEImagePicker::crop(self, path, bytes, std::move(answer));
    };
    ui.confirmImages = [](int files, std::function<void()> start) {
        BEImagePicker::confirmBatch(
            QStringLiteral("افزودن گروهی تصویر"), files,
            QStringLiteral("اگر نام فایل با نام شخص یا شماره تلفن یکی باشد ، خودکار به "
                           "همان ردیف وصل می‌شود ؛ بقیه به ترتیب."),
            std::move(start));
    };
    ui.importWorkbook = [self](const QString &file) {
        if (self)
            self->m_state->_importFile(file);
    };
    ui.pickContacts = [self](BPContacts::Answer answer) {
        if (self)
            BPContacts::pick(self, std::move(answer));
    };
    ui.message = [](const QString &title, const QString &text) {
        MyPopup::message(title, {.desc = text, .title_icon = MyIcons::Kind::Check, .plainDesc = true});
    };
}

void ActivityBulkPerson::_onDropFiles(const QStringList &files, const QPoint &posInPage)
{
    clearDrag();
    if (files.isEmpty())
        return;
    m_state->_takeDropped(files, _rowAt(posInPage));
}

void ActivityBulkPerson::dropEvent(QDropEvent *event)
{
    const QStringList files = GridPictures::localFiles(event->mimeData());
    if (files.isEmpty()) {
        event->ignore();
        clearDrag();
        return;
    }
    event->acceptProposedAction();
    _onDropFiles(files, event->position().toPoint());
}
