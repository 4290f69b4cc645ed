/*
 * Answers with one fixed platform name, without asking the running system.
 */
#include "shell/MyPlatform.h"

QString MyPlatform::platformAsString() { return QStringLiteral("WINDOWS"); }
