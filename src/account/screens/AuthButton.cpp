/*
 * Builds a sign-in button on top of MyBtn. A primary one gets type 3 and 52 px of height, a
 * secondary one type 1 and 46 px.
 */
#include "account/screens/AuthButton.h"

#include "ui/MyBtn.h"

MyBtn *authButton(const QString &text, AuthIcon icon, bool primary, std::function<void()> onTap)
{
    MyBtn::Options o;
    o.icon = authIconKind(icon);
    o.type = primary ? 3 : 1;
    auto *b = new MyBtn(std::move(onTap), text, o);
    b->setObjectName(primary ? QStringLiteral("authPrimary") : QStringLiteral("authSecondary"));
    b->setFocusPolicy(Qt::StrongFocus);
    b->setFixedHeight(primary ? 52 : 46);
    return b;
}
