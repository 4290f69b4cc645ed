#pragma once

#include "db/Colume.h"

#include <QList>
#include <QString>

// Base of every table class. An instance only produces the table's column list; everything a
// table does is a static operation on the connection.
class Tables
{
public:
    virtual ~Tables() = default;

    // The four SQL type texts that column lists are written with.
    const QString INTEGER_PRIMARY_KEY = QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT ");
    const QString INTEGER = QStringLiteral("INTEGER");
    const QString INTEGER_DEFAULT = QStringLiteral("INTEGER DEFAULT 0");
    const QString TEXT_DEFAULT = QStringLiteral("TEXT DEFAULT ''");

    virtual QString tableName() const = 0;
    virtual QList<Colume> first_columes() const = 0;
};
