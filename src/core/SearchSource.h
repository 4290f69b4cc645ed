#pragma once

#include "core/Hook.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// What a screen's search bar offers besides the typed text: the keywords stored for the screen
// (most used first) and, on some lists, chips of the most viewed records. The bar asks its
// owner for one, so the bar itself knows no table and no screen.
class SearchSource
{
public:
    struct Record
    {
        enum class Kind { Person, Product };
        Kind kind;
        QString table; // handed to the record opener of the bar
        qint64 id = 0;
        QString name;
    };

    virtual ~SearchSource() = default;
    virtual QStringList keywords() = 0;
    virtual void addKeyword(const QString &keyword) = 0;
    virtual void deleteKeyword(const QString &keyword) = 0;
    virtual QList<Record> mostViewed() { return {}; }
};

namespace SearchSources {

using Factory = std::function<std::shared_ptr<SearchSource>(const QString &context)>;
// Installed at start: makes the source of a search bar from its screen's context name.
void setFactory(Factory factory);
// The installed factory's source for the context, or null (nothing is offered).
std::shared_ptr<SearchSource> forContext(const QString &context);

} // namespace SearchSources
