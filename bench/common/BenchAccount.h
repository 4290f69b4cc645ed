#pragma once

// The setting of a benchmark: the program's folders and settings in a temporary folder, the
// first fiscal year, no synchronisation runs, and accounts opened by user name.

#include <QString>
#include <QTemporaryDir>

namespace bench {

class Environment
{
public:
    Environment();

private:
    QTemporaryDir m_dir;
};

// Signs the user in and opens (and creates) the account's database.
void openAccount(const QString &user);

} // namespace bench
