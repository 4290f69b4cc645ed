#pragma once

#include <QString>

// Column keys of the bulk entry grids.
namespace BPKeys {

// A key that starts with "__" is no column of the row's own table (opening stock, its expiry
// and store, sub-unit stock, opening balance): the save writes it elsewhere.
inline bool isVirtual(const QString &key) { return key.startsWith(QLatin1String("__")); }

} // namespace BPKeys
