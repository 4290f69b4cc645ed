/*
 * Builds a translucent rounded card with a soft shadow and stacks the given widgets in it, in list
 * order.
 */
#include "account/screens/AuthFormCard.h"

#include "core/MyColors.h"

#include <QGraphicsDropShadowEffect>
#include <QVBoxLayout>

AuthFormCard::AuthFormCard(const QList<QWidget *> &children, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("authCard"));
    setStyleSheet(QStringLiteral("#authCard{background:%1;border-radius:18px;}")
                      .arg(MyColors::css(MyColors::withAlpha(MyColors::bg_white(), 0.92))));
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 30));
    setGraphicsEffect(shadow);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(18, 18, 18, 18);
    col->setSpacing(12);
    // Adding a widget to the card's layout makes the card its parent, so the children are deleted
    // with it.
    for (QWidget *w : children)
        col->addWidget(w);
}
