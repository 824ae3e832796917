/*
 * Holds the grids' alternate row colour in a function-local static, 0x00FFFFFF until
 * SetDbGridAlternateRowColor replaces it.
 */
#include "DesignerStubs.h"

namespace corvix {

namespace {

TColor& AlternateRowColor()
{
    static TColor color = 0x00FFFFFF;
    return color;
}

}  // namespace

void SetDbGridAlternateRowColor(TColor color)
{
    AlternateRowColor() = color;
}

TColor DbGridAlternateRowColor()
{
    return AlternateRowColor();
}

}  // namespace corvix
