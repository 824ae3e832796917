#include "DesignerStubs.h"

namespace corvix {

namespace {

quint32& AlternateRowColor()
{
    static quint32 color = 0x00FFFFFF;
    return color;
}

}  // namespace

void SetDbGridAlternateRowColor(quint32 color)
{
    AlternateRowColor() = color;
}

quint32 DbGridAlternateRowColor()
{
    return AlternateRowColor();
}

}  // namespace corvix
