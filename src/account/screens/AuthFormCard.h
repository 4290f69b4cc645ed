#pragma once

#include <QFrame>
#include <QList>

// The translucent rounded card that holds a sign-in page's fields and buttons.
class AuthFormCard : public QFrame
{
    Q_OBJECT
public:
    explicit AuthFormCard(const QList<QWidget *> &children, QWidget *parent = nullptr);
};
