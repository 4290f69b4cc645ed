#include "reports/screens/ActivityReportExport.h"

#include "core/S.h"
#include "ui/MyPopup.h"

namespace EntityReportExport {

namespace {
void notAvailable()
{
    MyPopup::message(S::attention(), MyPopup::MessageOptions{QStringLiteral("دریافت گزارش هنوز در این نسخه در دسترس نیست.")});
}
} // namespace

void generateArray(QWidget *, const EntityReport::MState &) { notAvailable(); }
void showProductSummury(QWidget *, const EntityReport::MState &, bool) { notAvailable(); }

} // namespace EntityReportExport
