/*
 * Translates the sign-in pages' icon names into the program's icon kinds and renders them.
 * authIcon() goes through authIconKind(), so a button given a kind and a label given a QIcon show
 * the same drawing.
 */
#include "account/screens/AuthIcon.h"

MyIcons::Kind authIconKind(AuthIcon which)
{
    using K = MyIcons::Kind;
    switch (which) {
    case AuthIcon::Person:
        return K::Person;
    case AuthIcon::Lock:
        return K::Lock;
    case AuthIcon::SignIn:
        return K::Login;
    case AuthIcon::Phone:
        return K::Phone;
    case AuthIcon::AddPerson:
        return K::AddPerson;
    case AuthIcon::Back:
        return K::ArrowBack;
    case AuthIcon::Clear:
        return K::Clear;
    case AuthIcon::Eye:
        return K::Eye;
    case AuthIcon::EyeOff:
        return K::EyeOff;
    case AuthIcon::Devices:
        return K::Devices;
    case AuthIcon::Info:
        return K::Info;
    case AuthIcon::Clock:
        return K::Clock;
    case AuthIcon::SignOut:
        return K::SignOut;
    case AuthIcon::Store:
        return K::Store;
    // Has no drawing of its own and shares the plain lock.
    case AuthIcon::LockRepeat:
        return K::Lock;
    case AuthIcon::Save:
        return K::Save;
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn about an unhandled one.
    return K::Info;
}

QIcon authIcon(AuthIcon which, const QColor &color, int size)
{
    return MyIcons::icon(authIconKind(which), color, size);
}
