/*
 * Builds the name-and-emoji form from a subclass's Look and turns its buttons into calls to that
 * subclass's store() and removeStored(). The text lives in two controllers: the constructor fills
 * them from the database before the fields are made on them, and the picker and save() then work
 * on the same two. Both virtual calls come from handlers run later, because the subclass part does
 * not exist yet while this constructor runs.
 */
#include "ui/NameEmojiEditor.h"

#include "core/MyColors.h"
#include "core/S.h"
#include "core/TextController.h"
#include "db/DB.h"
#include "ui/CommonUi.h"
#include "ui/MyEditText.h"
#include "ui/MyEmojiPicker.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"
#include "ui/PageLook.h"

#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

// An id above 0 means a stored entry; 0 or less opens an empty form with no delete button.
NameEmojiEditor::NameEmojiEditor(qint64 id, const Look &look, QWidget *parent)
    : QWidget(parent), m_id(id), m_edit(id > 0), m_name(new TextController({}, this)),
      m_emoji(new TextController({}, this)), m_emptyText(look.emptyText)
{
    PageLook::prepare(this, look.objectName);
    if (m_edit) {
        SqlStatement st = DB::db().prepare(look.readSql);
        st.bind(1, m_id);
        // An id without a row leaves both fields empty, and the form still stays in edit mode.
        if (st.step()) {
            m_name->setText(st.text(0));
            m_emoji->setText(st.text(1));
        }
    }
    MyEditText::Options name;
    name.controller = m_name;
    name.labelText = look.nameLabel;
    name.prefixIconData = look.nameIcon;
    if (m_edit) {
        auto *del = new QToolButton;
        del->setObjectName(QString::fromLatin1(look.deleteName));
        del->setIcon(MyIcons::icon(look.deleteIcon, MyColors::red(), 20));
        del->setToolTip(QStringLiteral("حذف"));
        del->setAutoRaise(true);
        connect(del, &QToolButton::clicked, this, [this] { askRemove(); });
        name.left_icons = {del};
        // Stays null for a new entry, so callers of deleteButton() must check it.
        m_delete = del;
    }
    MyEditText::Options emoji;
    emoji.controller = m_emoji;
    emoji.labelText = QStringLiteral("ایموجی");
    emoji.fontSize = 24;
    emoji.prefixIconData = MyIcons::Kind::Star;
    emoji.onTap = [this] { pickEmoji(); };

    QList<QWidget *> fields{new MyEditText(name), new MyEditText(emoji)};
    if (look.roomBelow > 0) {
        auto *space = new QWidget;
        space->setFixedHeight(look.roomBelow);
        fields << space;
    }
    QWidget *frame =
        MyScaffold::getAddEditUi([this] { save(); }, fields, this, m_edit ? look.editTitle : look.addTitle);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(frame);
}

void NameEmojiEditor::pickEmoji() { MyEmojiPicker::openFor(m_emoji); }

void NameEmojiEditor::save()
{
    // An emoji alone is an entry; only one with neither is refused.
    if (m_name->text().isEmpty() && m_emoji->text().isEmpty()) {
        MyPopup::message(S::attention(), {.desc = m_emptyText});
        return;
    }
    if (store())
        Common::closePage(this);
}

void NameEmojiEditor::askRemove()
{
    // The answer comes after this function has returned, when the page may already be gone, so the
    // handler holds a guarded pointer.
    QPointer<NameEmojiEditor> self(this);
    MyPopup::AlertOptions o;
    o.desc = QStringLiteral("آیا برای حذف مطمئن هستید؟");
    o.yes_work = [self] {
        if (!self)
            return;
        // Removal comes first, while the page and its id are still there.
        self->removeStored();
        Common::closePage(self);
    };
    o.no_work = [] {};
    MyPopup::dialogAlert(S::attention(), o);
}
