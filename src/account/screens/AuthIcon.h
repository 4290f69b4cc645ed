#pragma once

#include "core/MyIcons.h"

#include <QColor>
#include <QIcon>

// Icons of the welcome, sign-in and sign-up pages, drawn from the program's vector paths.
enum class AuthIcon {
    Person,
    Lock,
    SignIn,
    Phone,
    AddPerson,
    Back,
    Clear,
    Eye,
    EyeOff,
    Devices,
    Info,
    Clock,
    SignOut,
    Store,
    LockRepeat,
    Save
};

QIcon authIcon(AuthIcon which, const QColor &color, int size = 20);

// The program icon behind an AuthIcon, for the kit's buttons.
MyIcons::Kind authIconKind(AuthIcon which);
