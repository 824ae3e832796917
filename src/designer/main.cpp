#include "BaseLibrary.h"
#include "CorvixVersion.h"
#include "PermaModel.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The base library's start-up, then the framework's: metadata classes registered, the
    // program's class model loaded.
    corvix::InitializeBaseLibrary();
    corvix::InitializePermaModel();
    QTextStream out(stdout);
    out << corvix::ProgramName << ' ' << corvix::VersionMajor << '.' << corvix::VersionMinor << '.'
        << corvix::VersionRelease << '.' << corvix::VersionBuild << '\n';
    return 0;
}
