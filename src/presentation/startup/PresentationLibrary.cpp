#include "PresentationLibrary.h"

#include "PermaAccessors.h"
#include "PermaBlobStream.h"
#include "VtDialogs.h"
#include "VtXBoundLabel.h"
#include "VtXControls.h"
#include "VtXDBControls.h"

namespace corvix {

void InitializePresentation()
{
    InitializePermaAccessors();
    RegisterPermaBlobStreams();
    InitializeVtDialogs();
    // The library's panels are flat and borderless for the whole run.
    SetFlatBevels(true);
    SetNoBorders(true);
    InitializeCurrentRowColor();
    RegisterVtXControls();
    RegisterVtXDBControls();
}

}  // namespace corvix
