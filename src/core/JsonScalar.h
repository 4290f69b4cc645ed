#pragma once

#include "core/JsonText.h"

// A scalar as text: a string as it is, a number as read (one made in the program in its plain
// form), a boolean as true or false; null, a list or an object as nothing.
inline QString jsonScalarText(const JsonValue &v)
{
    switch (v.kind()) {
    case JsonValue::String:
        return v.toString();
    case JsonValue::Int:
        return v.numberText().isEmpty() ? QString::number(v.toInt()) : v.numberText();
    case JsonValue::Double:
        return v.numberText().isEmpty() ? JsonText::number(v.toDouble()) : v.numberText();
    case JsonValue::Bool:
        return JsonText::boolean(v.toBool());
    default:
        return {};
    }
}
