#pragma once

#include "account/screens/AuthIcon.h"

#include <functional>

class MyBtn;
class QString;

// The full-width button of the sign-in pages: the program's button, attention-coloured when
// primary, grey otherwise.
MyBtn *authButton(const QString &text, AuthIcon icon, bool primary, std::function<void()> onTap);
