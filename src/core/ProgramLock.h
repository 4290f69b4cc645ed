#pragma once

#include <QString>

// One running copy of the program over one set of user folders: two copies would each keep
// their own view of the preferences and the open database and overwrite each other's work.
namespace ProgramLock {

enum class Result { Acquired, HeldByAnother, Unavailable };

// Takes the lock file in the program's data folder and holds it until the process ends. A
// copy that ended without letting go (a crash) leaves a lock naming a process that is gone,
// which is taken over. Unavailable: the folder cannot hold a lock file; the program runs.
Result acquire();

// True when acquire found the lock of a copy that ended without letting go (killed, crashed, the
// machine lost power): that copy may have left its database in the middle of a write.
bool previousRunEndedUncleanly();

QString lockPath();

} // namespace ProgramLock
