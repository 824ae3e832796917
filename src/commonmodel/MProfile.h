#pragma once

// The profile: a list of access roles, with its answers cached; and the process-wide answer of a
// profile without roles and the filter that may leave roles out of a check.

#include "MAccessRole.h"

#include <QHash>

#include <functional>
#include <memory>
#include <utility>

namespace corvix {

class TQxProfile;

// The answer of a profile that has no access roles (True at start-up).
bool DefaultAccessGranted();
void SetDefaultAccessGranted(bool value);

// May leave a role of a profile out of a check (accept starts true); none at start-up.
using TFilterProfileRoleEvent = std::function<void(TQxProfile* profile, TQxAccessRole* role, bool& accept)>;
const TFilterProfileRoleEvent& OnFilterProfileRole();
void SetOnFilterProfileRole(const TFilterProfileRoleEvent& event);

// Answers by (resource URI, mode), with the access version they were made at.
struct TAccessGrantedCache {
    QHash<std::pair<QString, QString>, bool> Answers;
    quint64 Generation = 0;
};

class TQxProfile : public TQxAccessVersioned<TProfile> {
    Q_GADGET
    CORVIX_CLASS
public:
    // Granted by a role that takes part and denied by none; DefaultAccessGranted without roles.
    // A malformed request is refused; a role that cannot be read or is no TQxAccessRole raises.
    // Answers are cached until the access version changes.
    bool IsAccessGranted(const QString& resourceURI, const QString& mode);
    // The role at index as a TQxAccessRole; EPermaError when it cannot be read.
    TQxAccessRole* Role(int index);

    // A clone lists the same roles (they are not the profile's details).
    TVtPermaObject* CloneMaster(TVtPermaObject* newMaster = nullptr, const QString& masterAttributeName = {}) override;

private:
    bool TakesPart(TQxAccessRole* role);
    bool Evaluate(const QString& resourceURI, const QString& mode);

    std::unique_ptr<TAccessGrantedCache> accessGrantedCache_;
};

}  // namespace corvix
