/*
 * Starts the common model: the cryptographic library first, throwing when it fails to start, then
 * the framework, the model classes, the framework metadata and granted as the default access.
 */
#include "CommonModel.h"

#include "MUser.h"
#include "PermaObjectClasses.h"
#include "QxModel.h"

#include <sodium.h>

namespace corvix {

void InitializeCommonModel()
{
    if (sodium_init() < 0)
        throw EPermaError(QStringLiteral("Impossibile inizializzare la libreria crittografica"));
    InitializeMFramework();
    // A function-local static, so the registrations run only until one call completes them.
    static const bool registered = [] {
        RegisterQxModelClasses();
        PermaRegisterClassOf<TQxAccessPrivilege>();
        PermaRegisterClassOf<TQxAccessRole>();
        PermaRegisterClassOf<TQxProfile>();
        PermaRegisterClassOf<TQxUser>();
        return true;
    }();
    (void)registered;
    RegisterMFrameworkMetadata();
    SetDefaultAccessGranted(true);
}

}  // namespace corvix
