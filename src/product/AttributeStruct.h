#pragma once

#include "db/JsonDetails.h"

#include <QList>
#include <QString>

// One attribute and value pair of a variant. A variant keeps its pairs in `sku.attributes` as
// a compact JSON array, [{"a":1,"b":12},{"a":3,"b":31}]; a value id of 0 means no value chosen.
struct AttributeStruct
{
    qint64 a = 0; // sku_attribute_id
    qint64 b = 0; // sku_value_id

    JsonValue toMap() const;
    // A missing or null member gives 0; a member that is not an integer throws
    // std::runtime_error.
    static AttributeStruct fromJson(const JsonValue &object);
    static QString encode(const QList<AttributeStruct> &pairs);
    // Accepts the older forms too: unquoted member names and the names "attribute_id" and
    // "value_id". Throws std::runtime_error for a text that is not an array of objects.
    static QList<AttributeStruct> decode(const QString &text);

    // The text in the current member names, as decode reads it before parsing: the old names
    // mapped to "a" and "b", then unquoted names quoted.
    static QString repairKeys(const QString &text);

    bool operator==(const AttributeStruct &o) const { return a == o.a && b == o.b; }
};
