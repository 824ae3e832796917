#include "BaseLibrary.h"
#include "CommonModel.h"
#include "CorvixVersion.h"
#include "DDBStructure.h"
#include "DictionaryFolder.h"
#include "MDictionary.h"
#include "PermaCodeTypeNames.h"
#include "PermaConnector.h"
#include "PermaXMLBroker.h"
#include "PermaXMLConnectionDefEditForm.h"
#include "PresentationLibrary.h"
#include "VtPermaPersistence.h"
#include "VtStrUtils.h"
#include "WexgGlobal.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The base library's start-up, then the framework's: metadata, attribute and object classes
    // registered, the program's class model loaded, the object notifier list made; then the XML
    // broker's, the business objects', the presentation library's, the common application model's and the dictionary's.
    corvix::InitializeBaseLibrary();
    corvix::InitializePermaObjects();
    corvix::InitializePermaXMLBroker();
    corvix::InitializeVtPermaPersistence();
    corvix::InitializePresentation();
    corvix::InitializeCommonModel();
    corvix::InitializeDictionary();
    corvix::InitializeDBStructure();
    corvix::RegisterPermaXMLConnectionDefEditForm();
    // The stored visual style, the program's version and the user-interface language, before
    // any window; a stored value this program cannot use is reported and passed over.
    QTextStream errors(stderr);
    for (const QString& cause : {corvix::WexgGlobal::InitApplicationGlobals(), corvix::WexgGlobal::SetupLanguage()})
        if (!cause.isEmpty())
            errors << cause << '\n';
    // The source model's type-keyword registry, freed at exit.
    corvix::InitializePermaCode();
    const auto finalizeCode = qScopeGuard([] { corvix::FinalizePermaCode(); });
    QTextStream out(stdout);
    out << corvix::ProgramName << ' ' << corvix::VersionMajor << '.' << corvix::VersionMinor << '.'
        << corvix::VersionRelease << '.' << corvix::VersionBuild << '\n';
    // Until the window exists: the folder of the first parameter is opened as the window opens it,
    // the count of its objects of each class is shown, then its connection's database is brought
    // up to it and the build's log and the count of its tables are shown.
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2 || corvix::IsSwitchParam(arguments[1]))
        return 0;
    corvix::TDictionaryFolder dictionary;
    try {
        dictionary.Open(arguments[1]);
        for (const auto& [className, count] : dictionary.CountsByClass())
            out << className << ": " << count << '\n';
        out.flush();
        const corvix::TDictionaryDatabaseBuild build = corvix::BringDatabaseUpToDictionary(arguments[1], dictionary);
        out << "Database: " << build.Database << '\n';
        for (const QString& line : build.Log)
            out << line << '\n';
        out << "Tables: " << build.Tables << '\n';
    } catch (const corvix::Exception& e) {
        out.flush();
        errors << e.Message() << '\n';
        return 1;
    }
    return 0;
}
