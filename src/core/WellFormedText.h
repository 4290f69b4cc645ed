#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// Text as it is written anywhere (database, JSON, files): a lone surrogate, which pasted or
// received text can hold (half an emoji), becomes U+FFFD. Left in, it is not a character in
// any encoding and readers swallow or mangle what follows it.
namespace WellFormedText {

bool isWellFormed(QStringView text);
QString repaired(QStringView text);
QByteArray utf8(QStringView text);

// UTF-8 to text keeping a leading U+FEFF, which QString::fromUtf8 drops: in stored text it is
// content, not a byte order mark.
QString fromUtf8(QByteArrayView bytes);

} // namespace WellFormedText
