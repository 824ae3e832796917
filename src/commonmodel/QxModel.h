#pragma once

// The child classes of the common model that applications instantiate. The access checks add
// their own (MAccessPrivilege, MAccessRole, MProfile, MUser).

#include "MFramework.h"

namespace corvix {

class TQxMenuItem : public TMenuItem {
    Q_GADGET
    CORVIX_CLASS
};

class TQxFunction : public TFunction {
    Q_GADGET
    CORVIX_CLASS
};

class TQxFuncFilter : public TFuncFilter {
    Q_GADGET
    CORVIX_CLASS
};

class TQxFuncRole : public TFuncRole {
    Q_GADGET
    CORVIX_CLASS
};

// Named by the class model as the classes of users' languages and of functions' detail pages.
class TQxLanguage : public TLanguage {
    Q_GADGET
    CORVIX_CLASS
};

class TQxFuncDetails : public TFuncDetails {
    Q_GADGET
    CORVIX_CLASS
};

// Registers the classes above by name.
void RegisterQxModelClasses();

}  // namespace corvix
