#pragma once

#include "db/Sqlite.h"

#include <QString>

// Statements kept prepared on this thread's connection: the row writers' inserts, and the few
// look-ups that run at every keystroke or sale. The connection's own code drops them whenever
// it closes or another one opens, so none of them outlives its connection or reaches another
// account's file.
namespace KeptStatements {

void drop();

// A statement of a text that lives as long as the program (a function's static text: it is
// found by its address), prepared on this thread's connection once and reset when the use
// ends, so that it never holds a read of the database.
class Use
{
public:
    explicit Use(const QString &staticSql);
    ~Use();
    Use(const Use &) = delete;
    Use &operator=(const Use &) = delete;

    SqlStatement &operator*() { return *m_st; }
    SqlStatement *operator->() { return m_st; }

private:
    SqlStatement *m_st;
};

} // namespace KeptStatements
