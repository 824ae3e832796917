#pragma once

// A low unit that wrongly includes a higher one.
#include "High.h"
#include "Lower.h"
