#pragma once

#include <QString>

class QFileDevice;

// Putting a finished file in place so that a crash or power loss leaves either the old file or
// the whole new one: its bytes forced to the disk, then a rename over the target.
namespace FileCommit {

// Forces what was written to the open file onto the disk; false when the system refuses.
bool syncToDisk(QFileDevice &file);

// Renames `from` to `to` in one step, replacing a file already at `to` (never removing it
// before); the folder's entry is forced to the disk too. False, with `error` set, on failure;
// `from` is then left as it was.
bool replace(const QString &from, const QString &to, QString *error = nullptr);

// Forces everything written to the disk that holds `path` onto it, in one pass: cheaper than
// forcing many files one by one. False when the system refuses.
bool syncFileSystem(const QString &path);

// Forces a folder's list of entries (files made, renamed or removed in it) onto the disk.
bool syncFolder(const QString &folder);

// Renames the folder `from` to `to` (which must not exist) in one step on the same disk. The
// caller forces the parent folders' entries to the disk (syncFolder) where it needs the rename
// to be there. False, with `error` set, when it was not moved.
bool moveFolder(const QString &from, const QString &to, QString *error = nullptr);

} // namespace FileCommit
