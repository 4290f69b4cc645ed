#pragma once

#include <QString>

// The platform name the server knows this program by. It stays "WINDOWS" on every host: the
// server and the accounts' records expect it, whatever system the program runs on.
class MyPlatform
{
public:
    static QString platformAsString();
};
