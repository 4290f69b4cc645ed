#pragma once

#include <QString>

// One column of a table definition: its stored name and its SQL type text.
struct Colume
{
    QString name;
    QString type;
};
