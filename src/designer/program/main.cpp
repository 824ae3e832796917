/*
 * Starts the designer through TDesignerStartup, then returns its event loop's exit code.
 */
#include "Application.h"
#include "DesignerStartup.h"

int main(int argc, char** argv)
{
    corvix::TApplication application(argc, argv);
    corvix::TDesignerStartup startup(application);
    startup.Start(corvix::TApplication::arguments());
    return startup.Run();
}
