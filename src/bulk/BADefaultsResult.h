#pragma once

#include "bulk/BADefaults.h"

// The answer of the defaults dialog: the edited defaults, and whether the empty cells of the
// rows already in the grid take them too.
struct BADefaultsResult
{
    BADefaults defaults;
    bool applyToRows = true;
};
