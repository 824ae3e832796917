#include "PresentationLibrary.h"

#include "FVtXAboutVCL.h"
#include "PermaAccessors.h"
#include "PermaBlobStream.h"
#include "VtDbMultiValue.h"
#include "VtDbReferenceButtons.h"
#include "VtDialogs.h"
#include "VtXBoundLabel.h"
#include "VtXButtonEdit.h"
#include "VtXButtons.h"
#include "VtXCheckLst.h"
#include "VtXControls.h"
#include "VtXCurrencyEdit.h"
#include "VtXDBControls.h"
#include "VtXDbImage.h"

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
    RegisterVtXButtons();
    RegisterVtXDbImage();
    RegisterVtXCheckListBox();
    RegisterVtDbReferenceButtons();
    RegisterVtDbMultiValue();
    TVtXDbImageLink::SetDefaultImagesPath({});
    // The library's about box until the program registers its own.
    SetAboutFormClass({});
    RegisterVtXCurrencyEdits();
    RegisterVtXButtonEdits();
}

}  // namespace corvix
