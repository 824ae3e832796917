#include "BaseLibrary.h"

#include "Files.h"
#include "VtCommonMessages.h"
#include "VtFields.h"
#include "VtTrxClientDataSet.h"

namespace corvix {

void InitializeBaseLibrary()
{
    VtCommonMessages::SetFourDigitYearFormat();
    RegisterVtFieldClasses();
    RegisterTrxDataSets();
}

QString TrxRepositoryFolder()
{
    return GetProgramDir() + QStringLiteral("../TrxRepository/");
}

}  // namespace corvix
