/*
 * Provides the common steps of the treasury screens: rebuilding a view, checking rights, making
 * editor fields and saving. A view calls Rebuilt::setColumn once, then refused() and show() in
 * each build. Failures travel as exceptions from the store or remove callback up to write(), which
 * turns them into a message and false, so callers stop before closing a page or running a
 * follow-up.
 */
#include "treasury/screens/TreasuryPage.h"

#include "account/Access.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/Test.h"
#include "core/TextController.h"
#include "ui/CommonUi.h"
#include "ui/MyEditText.h"
#include "ui/MyImageView.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"
#include "ui/PageLook.h"
#include "ui/TablesUi.h"

#include <QVBoxLayout>
#include <QWidget>

#include <exception>

namespace TreasuryPage {

QVBoxLayout *prepare(QWidget *page, const QString &name) { return PageLook::column(page, name); }

bool write(const std::function<void()> &work, const QString &failed)
{
    try {
        // Only exceptions derived from std::exception become a message; another type passes
        // through to the caller.
        work();
    } catch (const std::exception &e) {
        MyPopup::MessageOptions o;
        o.desc = failed + QString::fromUtf8(e.what());
        MyPopup::message(QStringLiteral("خطا"), o);
        return false;
    }
    return true;
}

void refuse(const QString &message)
{
    MyPopup::MessageOptions o;
    o.desc = message;
    MyPopup::message(QStringLiteral("توجه"), o);
}

BottomSheetStruct removalRow(Removal r)
{
    // The fields are copied into the callbacks, as the row is tapped after r has gone.
    return PageLook::removalRow(
        {.title = r.title,
         .question = r.question,
         .dialogTitle = r.dialogTitle,
         .refused = [right = r.right, id = r.id] { return refusedOn(right, id); },
         .remove = [remove = r.remove] { return write(remove, QStringLiteral("حذف انجام نشد: ")); },
         .afterDelete = r.afterDelete});
}

bool Rebuilt::refused(const QString &right, qint64 id)
{
    // Refused builds count as well.
    ++m_builds;
    // The pointer is null on the first build. deleteLater waits for the event loop, so a rebuild
    // started from a button inside the old frame does not destroy that button during its own call.
    if (m_frame)
        m_frame->deleteLater();
    m_denied = Access::isDeny(right, id);
    // The no-permission page becomes the current frame, so the next build removes it like any
    // other.
    if (m_denied)
        show(Common::noPermissionUi());
    return m_denied;
}

void Rebuilt::show(QWidget *frame)
{
    m_frame = frame;
    m_col->addWidget(frame);
}

bool refusedOn(const QString &right, qint64 id)
{
    if (!Access::isDeny(right, id))
        return false;
    Access::noPermissionPopup();
    return true;
}

QHash<QString, TextController *> texts(QObject *page, const QList<QPair<QString, QString>> &start)
{
    // If a name occurs twice, the later controller takes its place in the hash.
    QHash<QString, TextController *> out;
    for (const auto &s : start)
        out.insert(s.first, new TextController(s.second, page));
    return out;
}

bool refusedPage(QVBoxLayout *column, const QString &right, qint64 id)
{
    const bool denied = Access::isDeny(right, id);
    if (denied)
        column->addWidget(Common::noPermissionUi());
    return denied;
}

MyEditText *field(TextController *text, const QString &name, const QString &label,
                  const std::function<void(MyEditTextOptions &)> &more)
{
    MyEditText::Options o;
    o.controller = text;
    o.labelText = label;
    // Runs after the defaults, so it can override them, and before the field is constructed from
    // the options.
    if (more)
        more(o);
    auto *e = new MyEditText(o);
    e->setObjectName(name);
    return e;
}

MyImageView *picture(const QString &prefix, qint64 recordId)
{
    MyImageView::Options io;
    io.size = 100;
    io.edit_mode = true;
    // The file name joins prefix, id and extension: prefix "a_" with id 12 gives "a_12.jpg" in the
    // image directory.
    return new MyImageView(G::imgDir() + prefix + QString::number(recordId) + QStringLiteral(".jpg"), io);
}

MyEditText *personField(TextController *text, const QString &name, const QString &label, qint64 personId,
                        std::optional<bool> autoFocus, std::function<void()> onTap)
{
    MyEditText::Options o;
    o.controller = text;
    o.labelText = label;
    o.readOnly = true;
    o.autoFocus = autoFocus;
    o.prefixIconAsWidget = TablesUi::getCircleImage(QStringLiteral("person"), personId);
    o.onTap = std::move(onTap);
    auto *e = new MyEditText(o);
    e->setObjectName(name);
    return e;
}

MyEditText *infoField(TextController *text, const QString &name)
{
    MyEditText::Options io;
    io.controller = text;
    io.labelText = QStringLiteral("اطلاعات بیشتر");
    io.max_lenght = 1000;
    auto *info = new MyEditText(io);
    info->setObjectName(name);
    return info;
}

QWidget *editorFrame(QWidget *page, MyImageView *picture, const QList<QWidget *> &sections, std::function<void()> save,
                     const QString &title)
{
    MyScaffold::AddEditOptions so;
    so.img = picture;
    return MyScaffold::getAddEditUi(std::move(save), sections, page, title, so);
}

void saveAndClose(QWidget *page, MyImageView *picture, bool isNew, bool draft, const QString &table,
                  const std::function<qint64(Img::TakenPicture *)> &store)
{
    qint64 id = 0;
    // The id is filled inside the callback. A false answer leaves the editor open with its input.
    if (!picture->saveWithPicture([&](Img::TakenPicture *taken) { id = store(taken); }))
        return;
    Common::closePage(page);
    // Decided after the page has closed; edits and drafts end without the dialog.
    if (isNew && !draft)
        TablesUi::showChangePopup(table, id);
}

void writeAndClose(QWidget *page, MyImageView *picture, bool isNew, const QString &table,
                   const std::function<qint64(Img::TakenPicture *)> &store, const std::function<void(qint64)> &stored)
{
    // Kept outside the write because the same object is filled by store and then handed back to
    // the picture.
    Img::TakenPicture taken = picture->takenPicture();
    qint64 id = 0;
    if (!write([&] { id = store(&taken); }))
        return;
    // Reached only after a successful write. The picture is settled and `stored` has the id before
    // the page closes, so both still work on a live editor.
    picture->takenPictureSaved(taken);
    stored(id);
    Common::closePage(page);
    if (isNew)
        TablesUi::showChangePopup(table, id);
}

} // namespace TreasuryPage
