#pragma once

// The access role: a list of privileges, asked for a grant or a denial.

#include "MAccessPrivilege.h"

namespace corvix {

class TQxAccessRole : public TQxAccessVersioned<TAccessRole> {
    Q_GADGET
    CORVIX_CLASS
public:
    bool IsAccessGranted(const QString& resourceURI, const QString& mode);
    bool IsAccessDenied(const QString& resourceURI, const QString& mode);
    // The first privilege, in list order, that matches the request with that denial flag. A
    // privilege that cannot be read or is no TQxAccessPrivilege raises.
    bool HasMatchingPrivilege(const QString& resourceURI, const QString& mode, bool accessDenied);
    // The same for a request already parsed and found well formed.
    bool HasMatchingPrivilege(const TVtURI& request, const QString& mode, bool accessDenied);
    // The privilege at index as a TQxAccessPrivilege; EPermaError when it cannot be read.
    TQxAccessPrivilege* Privilege(int index);

    QString GetDetailDescription() override { return Id(); }
    // Cloning a role clones its privileges.
    void CanCloneAttribute(TPermaAttribute* attribute, bool& accept) override;
};

}  // namespace corvix
