#include "product/screens/ActivityAddOrEditTag.h"

#include "core/S.h"
#include "core/TextController.h"
#include "db/DB.h"
#include "product/CategoryEditing.h"
#include "product/ProductCategory.h"
#include "product/screens/EditorParts.h"
#include "ui/CommonUi.h"
#include "ui/MyEditText.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"
#include "ui/PageLook.h"

#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

ActivityAddOrEditTag::ActivityAddOrEditTag(qint64 tagId, QWidget *parent)
    : QWidget(parent), m_id(tagId), m_edit(tagId > 0), m_name(new TextController({}, this)),
      m_emoji(new TextController({}, this))
{
    PageLook::prepare(this, QStringLiteral("ActivityAddOrEditTag"));
    if (m_edit) {
        SqlStatement st = DB::db().prepare(QStringLiteral(
            "SELECT name, emoji FROM product_category WHERE product_category_id = ? AND remove = 0 LIMIT 1"));
        st.bind(1, m_id);
        if (st.step()) {
            m_name->setText(st.text(0));
            m_emoji->setText(st.text(1));
        }
    }
    MyEditText::Options name;
    name.controller = m_name;
    name.labelText = QStringLiteral("نام تگ");
    name.prefixIconData = MyIcons::Kind::Tag;
    if (m_edit) {
        QToolButton *del = EditorParts::deleteIcon([this] { askRemove(); }, "deleteTagButton");
        name.left_icons = {del};
        m_delete = del;
    }
    MyEditText::Options emoji;
    emoji.controller = m_emoji;
    emoji.labelText = QStringLiteral("ایموجی");
    emoji.fontSize = 24;
    emoji.prefixIconData = MyIcons::Kind::Star;
    emoji.onTap = [this] { pickEmoji(); };

    QWidget *frame = MyScaffold::getAddEditUi([this] { save(); }, {new MyEditText(name), new MyEditText(emoji)}, this,
                                              m_edit ? QStringLiteral("ویرایش تگ") : QStringLiteral("افزودن تگ جدید"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(frame);
}

void ActivityAddOrEditTag::pickEmoji() { EditorParts::pickEmoji(m_emoji); }

void ActivityAddOrEditTag::save()
{
    // An emoji alone is a tag; only a tag with neither is refused.
    if (m_name->text().isEmpty() && m_emoji->text().isEmpty()) {
        MyPopup::message(S::attention(), {.desc = QStringLiteral("نام تگ وارد نشده است.")});
        return;
    }
    try {
        m_id = CategoryEditing::saveTag(m_id, m_name->text(), m_emoji->text());
    } catch (const DbError &e) {
        EditorParts::saveFailed(e);
        return;
    }
    Common::closePage(this);
}

void ActivityAddOrEditTag::askRemove()
{
    QPointer<ActivityAddOrEditTag> self(this);
    EditorParts::askRemove([self] {
        if (!self)
            return;
        ProductCategory::remove(self->m_id);
        Common::closePage(self);
    });
}
