#include "CorvixVersion.h"
#include "PermaModel.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The framework's start-up: metadata classes registered, the program's class model loaded.
    corvix::InitializePermaModel();
    QTextStream out(stdout);
    out << corvix::ProgramName << ' ' << corvix::VersionMajor << '.' << corvix::VersionMinor << '.'
        << corvix::VersionRelease << '.' << corvix::VersionBuild << '\n';
    return 0;
}
