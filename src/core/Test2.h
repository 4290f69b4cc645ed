#pragma once

#include "core/Test.h"

#include <concepts>

// The tolerant parsers applied to the current text of a text field (anything with text(),
// such as a QLineEdit, or toPlainText(), such as a QTextEdit), so logic can read fields
// without depending on widgets.
namespace Test2 {

template <class C>
concept TextController = requires(const C &c)
{
    {
        c.text()
        } -> std::convertible_to<QString>;
}
|| requires(const C &c)
{
    {
        c.toPlainText()
        } -> std::convertible_to<QString>;
};

template <TextController C>
QString currentText(const C &controller)
{
    if constexpr (requires { controller.text(); })
        return controller.text();
    else
        return controller.toPlainText();
}

template <TextController C>
qint64 getInt(const C &controller)
{
    return Test::tInt(currentText(controller));
}

template <TextController C>
double getDouble(const C &controller)
{
    return Test::tDouble(currentText(controller));
}

// A missing field reads as 0.
template <TextController C>
qint64 getInt(const C *controller)
{
    return controller ? getInt(*controller) : 0;
}

template <TextController C>
double getDouble(const C *controller)
{
    return controller ? getDouble(*controller) : 0.0;
}

} // namespace Test2
