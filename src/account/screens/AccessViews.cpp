/*
 * Gives the two visible forms of a refused access: a popup with a single button, and a small
 * placeholder to stand where the limited content would be.
 */
#include "account/Access.h"

#include "ui/AssetPicture.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QLabel>
#include <QVBoxLayout>

namespace Access {

void noPermissionPopup()
{
    MyPopup::message(QStringLiteral("توجه"),
                     {.desc = QStringLiteral("دسترسی به این بخش محدود می‌باشد."),
                      .yes = QStringLiteral("باشه")});
}

QWidget *noPermissionUiSmall()
{
    // Has no parent yet: the caller must place it in a layout or delete it.
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("noPermissionSmall"));
    w->setLayoutDirection(Qt::RightToLeft);
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(10, 10, 10, 10);
    // Equal stretches above and below keep the picture and its text centred at any height.
    col->addStretch(1);
    auto *picture = new QLabel;
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(AssetPicture::toHeight(QStringLiteral("assets/images/no_permission.png"), 180));
    picture->setFixedHeight(180);
    col->addWidget(picture, 0, Qt::AlignHCenter);
    MyText::Options o;
    o.align = Qt::AlignCenter;
    col->addWidget(new MyText(QStringLiteral("دسترسی محدود"), o), 0, Qt::AlignHCenter);
    col->addStretch(1);
    return w;
}

} // namespace Access
