/*
 * Provides an empty routine that callers can run without effect.
 */
#include "shell/EdgeToEdgeHandler.h"

void EdgeToEdgeHandler::initialize() { }
