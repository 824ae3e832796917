// Refreshes the translation repository the program ships (TrxRepository/ of the sources) from
// the designer's windows: corvix_trx_harvest <repository folder>.

#include "Application.h"
#include "DesignerStartup.h"
#include "DesignerTrxRepository.h"

#include <QTextStream>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    corvix::TApplication application(argc, argv);
    const QStringList arguments = corvix::TApplication::arguments();
    QTextStream errors(stderr);
    if (arguments.size() != 2) {
        errors << "Usage: corvix_trx_harvest <repository folder>\n";
        return 2;
    }
    corvix::InitializeLibraryUnits();
    corvix::InitializeDesignerUnits();
    const QStringList missing = corvix::HarvestTranslationRepository(arguments[1]);
    for (const QString& text : missing)
        errors << "No English text for \"" << text << "\"\n";
    return missing.isEmpty() ? 0 : 1;
}
