#pragma once

// What the designer's start-up sets in pieces that are not built yet, kept here until they are.

#include "Graphics.h"

namespace corvix {

// The colour ($00BBGGRR) of the alternate rows of every data-aware grid.
void SetDbGridAlternateRowColor(TColor color);
TColor DbGridAlternateRowColor();

}  // namespace corvix
