#pragma once

#include "core/Decimal.h"

#include <QByteArrayView>

namespace Test {

// Test::tDecimal of stored UTF-8 (a database column): a plain Latin number ("1500", "-2.5")
// is read as it stands, without building a text; anything else goes the tolerant way.
Decimal tDecimalUtf8(QByteArrayView utf8);

} // namespace Test
