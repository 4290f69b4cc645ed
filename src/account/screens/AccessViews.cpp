#include "account/Access.h"

#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace Access {

void noPermissionPopup()
{
    MyPopup::message(QStringLiteral("توجه"), {.desc = QStringLiteral("دسترسی به این بخش محدود می‌باشد."), .yes = QStringLiteral("باشه")});
}

QWidget *noPermissionUiSmall()
{
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("noPermissionSmall"));
    w->setLayoutDirection(Qt::RightToLeft);
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(10, 10, 10, 10);
    col->addStretch(1);
    auto *picture = new QLabel;
    picture->setAlignment(Qt::AlignCenter);
    QPixmap pm(180, 180);
    pm.fill(Qt::transparent);
    QSvgRenderer r(QStringLiteral(":/assets/images/no_permission.svg"));
    if (r.isValid()) {
        QPainter p(&pm);
        r.render(&p);
    }
    picture->setPixmap(pm);
    picture->setFixedHeight(180);
    col->addWidget(picture, 0, Qt::AlignHCenter);
    MyText::Options o;
    o.align = Qt::AlignCenter;
    col->addWidget(new MyText(QStringLiteral("دسترسی محدود"), o), 0, Qt::AlignHCenter);
    col->addStretch(1);
    return w;
}

} // namespace Access
