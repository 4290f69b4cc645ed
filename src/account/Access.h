#pragma once

#include <QStringList>

// The rights of an employee account: one plain integer preference per right, named after it.
class Access
{
public:
    // The 65 rights in the order of the permissions JSON.
    static const QStringList &rightNames();

    // Stores 0 for every right, so an employee account starts with nothing granted.
    static void setAllPermitonsDeny();
};
