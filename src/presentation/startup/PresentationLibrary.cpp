#include "PresentationLibrary.h"

#include "PermaAccessors.h"
#include "VtDialogs.h"
#include "VtXBoundLabel.h"
#include "VtXButtonEdit.h"
#include "VtXControls.h"
#include "VtXCurrencyEdit.h"
#include "VtXDBControls.h"

namespace corvix {

void InitializePresentation()
{
    InitializePermaAccessors();
    InitializeVtDialogs();
    // The library's panels are flat and borderless for the whole run.
    SetFlatBevels(true);
    SetNoBorders(true);
    InitializeCurrentRowColor();
    RegisterVtXControls();
    RegisterVtXDBControls();
    RegisterVtXCurrencyEdits();
    RegisterVtXButtonEdits();
}

}  // namespace corvix
