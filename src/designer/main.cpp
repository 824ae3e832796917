#include "BaseLibrary.h"
#include "CorvixVersion.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    corvix::InitializeBaseLibrary();
    QTextStream out(stdout);
    out << corvix::ProgramName << ' ' << corvix::VersionMajor << '.' << corvix::VersionMinor << '.'
        << corvix::VersionRelease << '.' << corvix::VersionBuild << '\n';
    return 0;
}
