#include "bulk/screens/BPSaveDialogs.h"

#include "core/MyIcons.h"
#include "ui/MyPopup.h"

namespace BPSaveDialogs {

void showErrors(const QStringList &errors)
{
    MyPopup::MessageOptions o;
    o.desc = errors.mid(0, 12).join(QLatin1Char('\n'));
    o.title_icon = MyIcons::Kind::Warning;
    o.plainDesc = true;
    MyPopup::message(QStringLiteral("خطا در اطلاعات"), o);
}

void askWarnings(const QStringList &warnings, std::function<void()> go)
{
    MyPopup::AlertOptions o;
    o.desc = warnings.mid(0, 10).join(QLatin1Char('\n'));
    o.title_icon = MyIcons::Kind::Warning;
    o.yes = QStringLiteral("با این حال ثبت کن");
    o.no = QStringLiteral("انصراف");
    o.yes_work = std::move(go);
    o.no_work = [] {};
    o.plainDesc = true;
    MyPopup::dialogAlert(QStringLiteral("هشدار"), o);
}

void confirm(bool edit, const QString &text, std::function<void()> go)
{
    MyPopup::AlertOptions o;
    o.desc = text;
    o.title_icon = MyIcons::Kind::Save;
    o.yes = edit ? QStringLiteral("ذخیره تغییرات") : QStringLiteral("ثبت");
    o.no = QStringLiteral("انصراف");
    o.yes_work = std::move(go);
    o.no_work = [] {};
    o.plainDesc = true;
    MyPopup::dialogAlert(QStringLiteral("ثبت اشخاص"), o);
}

void showFailure(const QString &error)
{
    MyPopup::MessageOptions o;
    o.desc = error;
    o.title_icon = MyIcons::Kind::Warning;
    o.plainDesc = true;
    MyPopup::message(QStringLiteral("خطا در ثبت"), o);
}

QString pictureWarning()
{
    return QStringLiteral(
        "⚠️ اطلاعات ثبت شد ولی نوشتن تصویر بعضی ردیف‌ها ناموفق بود.");
}

void showSaved(bool edit, const QString &text, std::function<void()> leave)
{
    if (edit) {
        MyPopup::MessageOptions o;
        o.desc = text;
        o.title_icon = MyIcons::Kind::Check;
        o.plainDesc = true;
        MyPopup::message(QStringLiteral("ثبت شد"), o);
        return;
    }
    MyPopup::AlertOptions o;
    o.desc = text;
    o.title_icon = MyIcons::Kind::Check;
    o.yes = QStringLiteral("ثبت بیشتر");
    o.no = QStringLiteral("خروج");
    o.yes_work = [] {};
    o.no_work = std::move(leave);
    o.plainDesc = true;
    MyPopup::dialogAlert(QStringLiteral("ثبت شد"), o);
}

} // namespace BPSaveDialogs
