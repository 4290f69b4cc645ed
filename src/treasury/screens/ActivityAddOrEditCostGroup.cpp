/*
 * Edits one cost group's name and remark, and offers to delete a group that is already stored. The
 * constructor builds the page once or, without permission, shows a notice instead. Saving and
 * deleting both go through TreasuryPage::write, and the page closes just when that reports
 * success.
 */
#include "treasury/screens/ActivityAddOrEditCostGroup.h"

#include "core/MyColors.h"
#include "core/TextController.h"
#include "treasury/screens/TreasuryPage.h"
#include "ui/CommonUi.h"
#include "ui/MyEditText.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

ActivityAddOrEditCostGroup::ActivityAddOrEditCostGroup(qint64 costGroupId, QWidget *parent)
    : QWidget(parent), m_form(CostEditing::openGroup(costGroupId))
{
    QVBoxLayout *col = TreasuryPage::prepare(this, QStringLiteral("ActivityAddOrEditCostGroup"));
    m_denied = CostEditing::groupDenied(m_form.id);
    // Returning here leaves the page without text controllers, so save() and askRemove() both test
    // m_denied first.
    if (m_denied) {
        col->addWidget(Common::noPermissionUi());
        return;
    }
    m_name = new TextController(m_form.name, this);
    m_info = new TextController(m_form.info, this);

    MyEditText::Options no;
    no.controller = m_name;
    no.labelText = QStringLiteral("عنوان گروه هزینه");
    // A new group has id 0 and nothing to delete, so it gets no button. The button has to join
    // left_icons before the name field is constructed from these options.
    if (m_form.id > 0) {
        auto *remove = new QPushButton(QStringLiteral("حذف گروه"));
        remove->setObjectName(QStringLiteral("removeGroup"));
        remove->setFlat(true);
        remove->setCursor(Qt::PointingHandCursor);
        QFont f = remove->font();
        f.setBold(true);
        remove->setFont(f);
        QPalette pal = remove->palette();
        pal.setColor(QPalette::ButtonText, MyColors::red());
        remove->setPalette(pal);
        connect(remove, &QPushButton::clicked, this, &ActivityAddOrEditCostGroup::askRemove);
        m_remove = remove;
        no.left_icons << remove;
    }
    auto *name = new MyEditText(no);
    name->setObjectName(QStringLiteral("name"));
    MyEditText::Options io;
    io.controller = m_info;
    io.labelText = QStringLiteral("اطلاعات بیشتر");
    io.max_lenght = 1000;
    auto *info = new MyEditText(io);
    info->setObjectName(QStringLiteral("info"));
    col->addWidget(MyScaffold::getAddEditUi([this] { save(); }, {name, info}, this, title()));
}

QString ActivityAddOrEditCostGroup::title() const
{
    return m_form.id < 1 ? QStringLiteral("افزودن گروه هزینه") : QStringLiteral("ویرایش گروه هزینه");
}

void ActivityAddOrEditCostGroup::save()
{
    if (m_denied)
        return;
    m_form.name = m_name->text();
    m_form.info = m_info->text();
    // A refused form stays open with its text, and nothing is written.
    if (const QString refused = CostEditing::groupRefusal(m_form); !refused.isEmpty()) {
        TreasuryPage::refuse(refused);
        return;
    }
    // The id is assigned after saveGroup() returns, so an exception from it leaves m_form.id as it
    // was. On failure the editor stays open and the user can try again.
    if (!TreasuryPage::write([this] { m_form.id = CostEditing::saveGroup(m_form); }))
        return;
    Common::closePage(this);
}

void ActivityAddOrEditCostGroup::askRemove()
{
    if (m_denied || m_form.id < 1)
        return;
    QPointer<ActivityAddOrEditCostGroup> self(this);
    MyPopup::AlertOptions o;
    o.desc = QStringLiteral("آیا برای حذف مطمئن هستید؟");
    o.title_icon = MyIcons::Kind::Delete;
    o.no_work = [] {};
    // The id is captured by value, so a confirmed deletion does not depend on the editor still
    // existing; just closing the page does, hence the later test of self.
    o.yes_work = [self, id = m_form.id] {
        if (!TreasuryPage::write([id] { CostEditing::removeGroup(id); }, QStringLiteral("حذف انجام نشد: ")))
            return;
        if (self)
            Common::closePage(self);
    };
    MyPopup::dialogAlert(QStringLiteral("توجه"), o);
}
