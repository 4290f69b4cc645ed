// The new-product chooser, shared by every screen that creates a product: the products tab, the
// product picker and the invoice lines. It belongs to the products tab's class.
#include "product/screens/ActivityListProduct.h"

#include "core/ScreenHooks.h"
#include "product/Product.h"
#include "ui/MyPopup.h"

#include <memory>

namespace {

// The editor is reached by its name, so the chooser works before an editor is part of the
// program (the registry's page says so). Its answer arrives through the result handler before
// it closes.
void openEditor(const QString &screen, ScreenHooks::Args args, std::function<void(qint64)> done)
{
    auto answer = std::make_shared<QVariant>();
    args = ScreenHooks::withResult(std::move(args), [answer](const QVariant &v) { *answer = v; });
    ScreenHooks::open(screen, args, [answer, done] {
        if (done)
            done(answer->isNull() ? 0 : answer->toLongLong());
    });
}

} // namespace

void ActivityListProduct::startCreateNewPoroduct(std::function<void(qint64 result)> done)
{
    MyPopup::AlertOptions o;
    o.desc = QStringLiteral(
        "در این قسمت نوع کالا را انتخاب کنید. برای کالای پیشرفته می‌توانید ویژگی تعریف کنید. "
        "برای مثال رنگ، سایز و ...");
    o.yes = QStringLiteral("کالای پیشرفته");
    o.no = QStringLiteral("کالای ساده");
    o.yes_work = [done] { openEditor(QStringLiteral("ActivityAddOrEditProduct_advanced"), {{Product::ID, 0}}, done); };
    o.no_work = [done] {
        openEditor(QStringLiteral("ActivityAddOrEditProduct_normal"),
                   {{Product::ID, 0}, {QStringLiteral("copy"), false}}, done);
    };
    MyPopup::dialogAlert(QStringLiteral("انتخاب نوع کالا"), o);
}
