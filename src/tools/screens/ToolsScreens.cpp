#include "tools/screens/ToolsScreens.h"

#include "tools/screens/Calculator.h"
#include "ui/MyEditText.h"

namespace ToolsScreens {

void install()
{
    MyEditText::setCalculatorFactory([](TextController *holder, std::function<void()> submit) -> QWidget * {
        return new Calculator(holder, std::move(submit));
    });
}

} // namespace ToolsScreens
