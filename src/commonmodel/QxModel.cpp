/*
 * Registers the six common-model child classes with the persistence layer by name.
 */
#include "QxModel.h"

#include "PermaObjectClasses.h"

namespace corvix {

void RegisterQxModelClasses()
{
    PermaRegisterClassOf<TQxMenuItem>();
    PermaRegisterClassOf<TQxFunction>();
    PermaRegisterClassOf<TQxFuncFilter>();
    PermaRegisterClassOf<TQxFuncRole>();
    PermaRegisterClassOf<TQxLanguage>();
    PermaRegisterClassOf<TQxFuncDetails>();
}

}  // namespace corvix
