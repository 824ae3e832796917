/*
 * Holds two process-wide settings in function-local statics: the answer for profiles without
 * roles, and an optional filter that can drop roles from a check. Changing either one calls
 * InvalidateAccessCaches. TQxProfile::IsAccessGranted answers a (resource URI, mode) request from
 * a per-profile cache stamped with the access generation, and calls Evaluate on a miss. Evaluate
 * makes two passes over the roles, which Role loads and type-checks: the first looks for a grant,
 * the second looks for a denial that overrides it.
 */
#include "MProfile.h"

#include "Formats.h"
#include "PermaContainers.h"
#include "PermaElements.h"
#include "QxModelMessages.h"

namespace corvix {

namespace {

// A function-local static exists on first use whatever the static initialization order is, and
// starts true.
bool& DefaultGranted()
{
    static bool granted = true;
    return granted;
}

TFilterProfileRoleEvent& FilterProfileRole()
{
    // Stays an empty std::function until SetOnFilterProfileRole is called, so TakesPart tests it
    // before calling it.
    static TFilterProfileRoleEvent event;
    return event;
}

}  // namespace

bool DefaultAccessGranted()
{
    return DefaultGranted();
}

void SetDefaultAccessGranted(bool value)
{
    DefaultGranted() = value;
    // Cached answers made under the old default must not outlive it.
    InvalidateAccessCaches();
}

const TFilterProfileRoleEvent& OnFilterProfileRole()
{
    return FilterProfileRole();
}

void SetOnFilterProfileRole(const TFilterProfileRoleEvent& event)
{
    FilterProfileRole() = event;
    // A new filter can change which roles take part, so answers already cached are invalidated.
    InvalidateAccessCaches();
}

TQxAccessRole* TQxProfile::Role(int index)
{
    // Items gives null for a role that is not loaded; RefItems then still supplies its class name
    // and Id for the error, along with this profile's Id.
    TPermaObject* item = AccessRoles_->Items(index);
    if (!item) {
        const TPermaObjectReference* reference = AccessRoles_->RefItems(index);
        throw EPermaError(Format(QxModelMessages::ERR_ROLE_NOT_LOADED(),
                                 {reference->ObjectClassName(), reference->ObjectId(), Id()}));
    }
    return CheckedCast<TQxAccessRole>(item);
}

bool TQxProfile::TakesPart(TQxAccessRole* role)
{
    // Starting at true means every role takes part when no filter is set; the filter can only turn
    // a role off.
    bool accept = true;
    if (FilterProfileRole())
        FilterProfileRole()(this, role, accept);
    return accept;
}

bool TQxProfile::Evaluate(const QString& resourceURI, const QString& mode)
{
    const TVtURI request(resourceURI);
    const int count = AccessRolesCount();
    bool granted = false;
    // Stops at the first role that takes part and matches with false. Example: with roles A
    // (filtered out) and B (matching), granted becomes true at i = 1 and the loop ends.
    for (int i = 0; i < count && !granted; ++i) {
        TQxAccessRole* role = Role(i);
        granted = TakesPart(role) && role->HasMatchingPrivilege(request, mode, false);
    }
    if (!granted)
        return false;
    // Walks every role again: any role that takes part and matches with true refuses the request,
    // even though an earlier role granted it.
    for (int i = 0; i < count; ++i) {
        TQxAccessRole* role = Role(i);
        if (TakesPart(role) && role->HasMatchingPrivilege(request, mode, true))
            return false;
    }
    return true;
}

bool TQxProfile::IsAccessGranted(const QString& resourceURI, const QString& mode)
{
    // Profiles without roles skip the cache. A malformed request is refused even when the default
    // is true.
    if (AccessRolesCount() == 0)
        return DefaultAccessGranted() && !IsMalformedAccessRequest(resourceURI, mode);
    // The cache is created only on the first check of a profile that has roles.
    if (!accessGrantedCache_)
        accessGrantedCache_ = std::make_unique<TAccessGrantedCache>();
    TAccessGrantedCache& cache = *accessGrantedCache_;
    // A generation that differs means access settings changed after these answers were stored.
    if (cache.Generation != AccessCacheGeneration()) {
        cache.Answers.clear();
        cache.Generation = AccessCacheGeneration();
    }
    const std::pair<QString, QString> key(resourceURI, mode);
    if (const auto found = cache.Answers.constFind(key); found != cache.Answers.constEnd())
        return found.value();
    // Only well-formed requests are answered and cached.
    if (IsMalformedAccessRequest(resourceURI, mode))
        return false;
    const bool granted = Evaluate(resourceURI, mode);
    // Reading roles and privileges for the first time may have raised the version.
    if (cache.Generation != AccessCacheGeneration()) {
        cache.Answers.clear();
        cache.Generation = AccessCacheGeneration();
    }
    // The answer is stored under the generation read after Evaluate, so it belongs to the version
    // the roles were read at.
    cache.Answers.insert(key, granted);
    return granted;
}

TVtPermaObject* TQxProfile::CloneMaster(TVtPermaObject* newMaster, const QString& masterAttributeName)
{
    // The holder owns the clone until Release, so an exception from the cast or from Assign frees
    // it.
    TPermaHolder<TVtPermaObject> clone(TProfile::CloneMaster(newMaster, masterAttributeName));
    auto* profile = CheckedCast<TQxProfile>(clone.Get());
    profile->AccessRoles_->Assign(AccessRoles_);
    return clone.Release();
}

}  // namespace corvix
