#pragma once

#include "db/Tables.h"

#include <QStringList>

// The texts searched for on each screen and how often, behind the search suggestions.
class SearchTable : public Tables
{
public:
    static inline const QString TABLE = QStringLiteral("search");
    static inline const QString KEYWORD = QStringLiteral("keyword");
    static inline const QString CLASS_NAME = QStringLiteral("class_name");
    static inline const QString COUNT = QStringLiteral("count");

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;

    // Counts one use of the keyword on the screen; blank keywords are not kept.
    static void addKeyWord(const QString &className, const QString &keyword);
    // At most 10 keywords of the screen, most used first (equal counts: the latest first).
    static QStringList getKeyWords(const QString &className);
    static void deleteKeyWord(const QString &className, const QString &keyword);
};
