/*
 * Runs the base library's registrations once at start-up and builds the path of the translation
 * repository from the program folder.
 */
#include "BaseLibrary.h"

#include "Files.h"
#include "QxPDFUtils.h"
#include "Shell.h"
#include "VtCommonMessages.h"
#include "VtDBFromImport.h"
#include "VtDBToExport.h"
#include "VtExcel.h"
#include "VtFields.h"
#include "VtTrxClientDataSet.h"

namespace corvix {

void InitializeBaseLibrary()
{
    VtCommonMessages::SetFourDigitYearFormat();
    RegisterVtFieldClasses();
    RegisterTrxDataSets();
    RegisterExportClasses();
    RegisterImportClasses();
    RegisterExcelClasses();
    // Registered without force, so a viewer that was registered earlier stays in place.
    RegisterPDFViewer([](const QString& fileName) { ShellOpenDocument(fileName); }, false);
}

QString TrxRepositoryFolder()
{
    return GetProgramDir() + QStringLiteral("../TrxRepository/");
}

}  // namespace corvix
