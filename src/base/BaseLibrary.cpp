#include "BaseLibrary.h"

#include "VtCommonMessages.h"
#include "VtFields.h"

namespace corvix {

void InitializeBaseLibrary()
{
    VtCommonMessages::SetFourDigitYearFormat();
    RegisterVtFieldClasses();
}

}  // namespace corvix
