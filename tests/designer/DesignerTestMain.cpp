#include "Application.h"
#include "Registry.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // The designer's handlers report to the program's application object; tests never need a
    // display, and never read or write the user's own settings.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    corvix::TApplication application(argc, argv);
    QTemporaryDir settings;
    corvix::SetRegistryRootFolder(settings.path());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
