#pragma once

// The date dialog of the bulk grids is one class with their windowless date routines.
#include "bulk/BADate.h"
