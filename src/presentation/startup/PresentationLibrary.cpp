#include "PresentationLibrary.h"

#include "PermaAccessors.h"

namespace corvix {

void InitializePresentation()
{
    InitializePermaAccessors();
}

}  // namespace corvix
