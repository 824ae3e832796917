#include "PresentationLibrary.h"

#include "PermaAccessors.h"
#include "VtDialogs.h"

namespace corvix {

void InitializePresentation()
{
    InitializePermaAccessors();
    InitializeVtDialogs();
}

}  // namespace corvix
