/*
 * Builds the form that adds or edits a store and writes the result. An id above zero loads the
 * stored texts, any other id starts a blank form, and the access right asked for differs between
 * the two. A save writes the row first, then the picture under the row's id, and closes the page
 * last.
 */
#include "stock/screens/ActivityAddOrEditStore.h"

#include "account/Access.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/TextController.h"
#include "db/DB.h"
#include "db/Img.h"
#include "records/Store.h"
#include "ui/CommonUi.h"
#include "ui/MyEditText.h"
#include "ui/MyImageView.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"
#include "ui/PageLook.h"
#include "ui/TablesUi.h"

#include <QVBoxLayout>

// The controllers are made before the access test and parented to the page, so the field accessors
// return valid objects even on a refused page.
ActivityAddOrEditStore::ActivityAddOrEditStore(qint64 storeId, QWidget *parent)
    : QWidget(parent), m_id(storeId), m_edit(storeId > 0), m_name(new TextController({}, this)),
      m_phone(new TextController({}, this)), m_address(new TextController({}, this)),
      m_info(new TextController({}, this))
{
    PageLook::prepare(this, QStringLiteral("ActivityAddOrEditStore"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);

    // Editing is judged for this very store, adding with id 0 as there is no store yet.
    m_noAccess =
        m_edit ? Access::isDeny(QStringLiteral("edit_store"), m_id) : Access::isDeny(QStringLiteral("add_store"), 0);
    if (m_noAccess) {
        col->addWidget(Common::noPermissionUi());
        return;
    }
    MyImageView::Options io;
    io.size = 100;
    io.edit_mode = true;
    io.icon = MyIcons::Kind::Store;
    m_img = new MyImageView(G::imgDir() + Store::preImageName + QString::number(m_id) + QStringLiteral(".jpg"), io);
    if (m_edit) {
        const Store_i s = Store::getInstance(m_id);
        m_name->setText(s.NAME);
        m_phone->setText(s.PHONE);
        m_address->setText(s.ADDRESS);
        m_info->setText(s.INFO);
    }
    // The length limit also sets the height: the default 100 leaves max_line alone, while the 1000
    // of the information field gives it 3 lines.
    const auto field = [](TextController *c, const QString &label, MyIcons::Kind icon, int maxLength = 100) {
        MyEditText::Options o;
        o.controller = c;
        o.labelText = label;
        o.prefixIconData = icon;
        o.max_lenght = maxLength;
        if (maxLength > 100)
            o.max_line = 3;
        return new MyEditText(o);
    };
    MyScaffold::AddEditOptions withPicture;
    withPicture.img = m_img;
    QWidget *frame = MyScaffold::getAddEditUi(
        [this] { save(); },
        {field(m_name, QStringLiteral("عنوان انبار"), MyIcons::Kind::Badge),
         field(m_phone, QStringLiteral("تلفن انبار"), MyIcons::Kind::Phone),
         field(m_address, QStringLiteral("آدرس انبار"), MyIcons::Kind::Location),
         field(m_info, QStringLiteral("اطلاعات بیشتر"), MyIcons::Kind::Info, 1000)},
        this, m_edit ? QStringLiteral("ویرایش انبار") : QStringLiteral("افزودن انبار"), withPicture);
    col->addWidget(frame);
}

void ActivityAddOrEditStore::save()
{
    if (m_noAccess)
        return;
    // Blanks make a title; only an empty field is refused.
    if (m_name->text().isEmpty()) {
        MyPopup::message(QStringLiteral("توجه"), {.desc = QStringLiteral("عنوان انبار وارد نشده است.")});
        return;
    }
    Store_i texts;
    texts.NAME = m_name->text();
    texts.PHONE = m_phone->text();
    texts.ADDRESS = m_address->text();
    texts.INFO = m_info->text();
    // Taken before the write, since m_id changes below; it later decides whether the change popup
    // appears.
    const bool isNew = !m_edit;
    try {
        const qint64 id = isNew ? DB::generateRandomNumber(Store::TABLE) : m_id;
        Store::save(id, isNew, texts);
        // Assigned after the write has succeeded. If Store::save throws, a new store keeps its old
        // m_id, the page stays open with its texts, and the next attempt draws another number.
        m_id = id;
    } catch (const std::exception &e) {
        MyPopup::message(QStringLiteral("خطا"), {.desc = QString::fromUtf8(e.what())});
        return;
    }
    // The picture follows the row, so a failed write leaves no picture of a store that is not there.
    Img::TakenPicture picture = m_img->takenPicture();
    // For a new store m_id is by now the generated id, so the picture is filed under the row just
    // written.
    Img::saveImage(picture, Store::preImageName, m_id);
    m_img->takenPictureSaved(picture);
    // Copied so that nothing after closePage has to read a member of a page that may be going
    // away.
    const qint64 id = m_id;
    Common::closePage(this);
    if (isNew)
        TablesUi::showChangePopup(Store::TABLE, id);
}
