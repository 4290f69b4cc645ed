#include "person/screens/ActivityAddOrEditPersonGroup.h"

#include "core/MyColors.h"
#include "core/TextController.h"
#include "db/DB.h"
#include "person/PersonEditing.h"
#include "person/PersonGroup.h"
#include "ui/CommonUi.h"
#include "ui/MyEditText.h"
#include "ui/MyEmojiPicker.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"

#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

ActivityAddOrEditPersonGroup::ActivityAddOrEditPersonGroup(qint64 groupId, QWidget *parent)
    : QWidget(parent), m_id(groupId), m_name(new TextController({}, this)), m_emoji(new TextController({}, this))
{
    setObjectName(QStringLiteral("ActivityAddOrEditPersonGroup"));
    setLayoutDirection(Qt::RightToLeft);
    Common::lightPage(this);
    if (m_id > 0) {
        m_edit = true;
        SqlStatement st = DB::db().prepare(
            QStringLiteral("SELECT name, emoji FROM person_group WHERE person_group_id = ? AND remove = 0 LIMIT 1"));
        st.bind(1, m_id);
        if (st.step()) {
            m_name->setText(st.text(0));
            m_emoji->setText(st.text(1));
        }
    }

    MyEditText::Options name;
    name.controller = m_name;
    name.labelText = QStringLiteral("عنوان گروه اشخاص");
    name.prefixIconData = MyIcons::Kind::Badge;
    if (m_edit) {
        auto *del = new QToolButton;
        del->setObjectName(QStringLiteral("deleteGroupButton"));
        del->setIcon(MyIcons::icon(MyIcons::Kind::Close, MyColors::red(), 20));
        del->setToolTip(QStringLiteral("حذف"));
        del->setAutoRaise(true);
        connect(del, &QToolButton::clicked, this, [this] { askRemove(); });
        name.left_icons = {del};
        m_delete = del;
    }
    MyEditText::Options emoji;
    emoji.controller = m_emoji;
    emoji.labelText = QStringLiteral("ایموجی");
    emoji.fontSize = 24;
    emoji.prefixIconData = MyIcons::Kind::Star;
    emoji.onTap = [this] { pickEmoji(); };

    auto *space = new QWidget;
    space->setFixedHeight(30);
    QWidget *frame =
        MyScaffold::getAddEditUi([this] { save(); }, {new MyEditText(name), new MyEditText(emoji), space}, this,
                                 m_edit ? QStringLiteral("ویرایش گروه اشخاص") : QStringLiteral("افزودن گروه اشخاص"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(frame);
}

void ActivityAddOrEditPersonGroup::pickEmoji()
{
    QPointer<ActivityAddOrEditPersonGroup> self(this);
    auto holder = std::make_shared<QPointer<QWidget>>();
    auto *picker = new MyEmojiPicker([self, holder](const QString &e) {
        if (self)
            self->m_emoji->setText(e);
        if (*holder)
            Common::closePage(*holder);
    });
    *holder = picker;
    Common::openActivity(picker);
}

void ActivityAddOrEditPersonGroup::save()
{
    if (m_name->text().isEmpty() && m_emoji->text().isEmpty()) {
        MyPopup::MessageOptions o;
        o.desc = QStringLiteral("نام گروه وارد نشده است.");
        MyPopup::message(QStringLiteral("توجه"), o);
        return;
    }
    PersonEditing::saveGroup(m_id, m_name->text(), m_emoji->text());
    Common::closePage(this);
}

void ActivityAddOrEditPersonGroup::askRemove()
{
    QPointer<ActivityAddOrEditPersonGroup> self(this);
    MyPopup::AlertOptions o;
    o.desc = QStringLiteral("آیا برای حذف مطمئن هستید؟");
    o.yes_work = [self] {
        if (!self)
            return;
        PersonGroup::remove(self->m_id);
        Common::closePage(self);
    };
    o.no_work = [] {};
    MyPopup::dialogAlert(QStringLiteral("توجه"), o);
}
