/*
 * Supplies search bars with stored keywords and, for two list contexts, with often viewed records.
 * install() registers a factory; the object it makes keeps just its context string and goes to the
 * database on each call, so nothing is cached here. Standard exceptions from the database end in
 * this code, and the search bar gets an empty or shorter result.
 */
#include "shell/SearchSources.h"

#include "core/SearchSource.h"
#include "db/DB.h"
#include "db/SearchTable.h"
#include "person/Person.h"
#include "product/Product.h"

#include <exception>

namespace {

// The six most viewed live rows; the table and columns are our own constants.
QList<SearchSource::Record> mostViewed(SearchSource::Record::Kind kind, const QString &table, const QString &idColumn,
                                       const QString &nameColumn, const QString &viewColumn)
{
    QList<SearchSource::Record> out;
    try {
        // The four-argument arg() fills the markers in one pass, so a percent sign inside a name
        // is not taken for a marker. %4 both filters and sorts: view counts 0, 3 and 9 give the
        // row with 9, then the one with 3.
        SqlStatement st = DB::db().prepare(QStringLiteral("SELECT %1, %2 FROM %3 WHERE remove = 0 AND %4 > 0 "
                                                          "ORDER BY %4 DESC LIMIT 6")
                                               .arg(idColumn, nameColumn, table, viewColumn));
        while (st.step())
            out.append({kind, table, st.int64(0), st.text(1)});
    } catch (const std::exception &) {
        // No database yet (or no such table): no chips.
    }
    return out;
}

class StoredKeywords : public SearchSource
{
public:
    explicit StoredKeywords(const QString &context) : m_context(context) { }

    QStringList keywords() override
    {
        try {
            return SearchTable::getKeyWords(m_context);
        } catch (const std::exception &) {
            return {}; // without a database there is nothing to suggest
        }
    }
    void addKeyword(const QString &keyword) override
    {
        // A failed write is dropped without telling the caller; the keyword is simply not
        // suggested later.
        try {
            SearchTable::addKeyWord(m_context, keyword);
        } catch (const std::exception &) { }
    }
    void deleteKeyword(const QString &keyword) override
    {
        try {
            SearchTable::deleteKeyWord(m_context, keyword);
        } catch (const std::exception &) { }
    }
    QList<Record> mostViewed() override
    {
        // The leading :: picks the free function. Without it the name would resolve to this
        // member, which takes no arguments.
        if (m_context == QLatin1String("ActivityListPerson"))
            return ::mostViewed(Record::Kind::Person, Person::TABLE, Person::ID, Person::NAME, Person::VIEW);
        if (m_context == QLatin1String("ActivityListProduct"))
            return ::mostViewed(Record::Kind::Product, Product::TABLE, Product::ID, Product::NAME, Product::VIEW);
        return {};
    }

private:
    QString m_context;
};

} // namespace

namespace ShellSearch {

void install()
{
    SearchSources::setFactory([](const QString &context) { return std::make_shared<StoredKeywords>(context); });
}

} // namespace ShellSearch
