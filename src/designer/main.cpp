#include "BaseLibrary.h"
#include "CorvixVersion.h"
#include "PermaCodeTypeNames.h"
#include "PermaConnector.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The base library's start-up, then the framework's: metadata, attribute and object classes
    // registered, the program's class model loaded, the object notifier list made.
    corvix::InitializeBaseLibrary();
    corvix::InitializePermaObjects();
    // The source model's type-keyword registry, freed at exit.
    corvix::InitializePermaCode();
    const auto finalizeCode = qScopeGuard([] { corvix::FinalizePermaCode(); });
    QTextStream out(stdout);
    out << corvix::ProgramName << ' ' << corvix::VersionMajor << '.' << corvix::VersionMinor << '.'
        << corvix::VersionRelease << '.' << corvix::VersionBuild << '\n';
    return 0;
}
