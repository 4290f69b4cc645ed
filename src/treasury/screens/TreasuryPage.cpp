#include "treasury/screens/TreasuryPage.h"

#include "account/Access.h"
#include "core/MyColors.h"
#include "core/Test.h"
#include "ui/CommonUi.h"
#include "ui/MyPopup.h"

#include <QVBoxLayout>
#include <QWidget>

#include <exception>

namespace TreasuryPage {

QVBoxLayout *prepare(QWidget *page, const QString &name)
{
    page->setObjectName(name);
    page->setLayoutDirection(Qt::RightToLeft);
    Common::lightPage(page);
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    return col;
}

bool write(const std::function<void()> &work, const QString &failed)
{
    try {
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
    return BottomSheetStruct{.title = r.title, .icon = MyIcons::Kind::Delete, .onClick = [r] {
                                 if (Access::isDeny(r.right, r.id)) {
                                     Access::noPermissionPopup();
                                     return;
                                 }
                                 MyBottomSheet::closeShown();
                                 MyPopup::AlertOptions o;
                                 o.desc = r.question;
                                 o.title_icon = MyIcons::Kind::Delete;
                                 o.yes_work = [remove = r.remove, afterDelete = r.afterDelete] {
                                     if (!write(remove, QStringLiteral("حذف انجام نشد: ")))
                                         return;
                                     if (afterDelete)
                                         afterDelete();
                                 };
                                 MyPopup::dialogAlert(r.dialogTitle, o);
                             }};
}

} // namespace TreasuryPage
