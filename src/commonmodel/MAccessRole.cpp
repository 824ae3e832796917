/*
 * Answers a role's grant and denial questions by walking its privilege list. The string entry
 * point refuses a malformed request and parses the URI once into a TVtURI. The parsed form then
 * asks each privilege, fetched through Privilege in list order, and stops at the first match.
 * Privilege turns a list slot into a TQxAccessPrivilege and raises EPermaError for a slot that
 * yields no object.
 */
#include "MAccessRole.h"

#include "Formats.h"
#include "PermaContainers.h"
#include "PermaElements.h"
#include "QxModelMessages.h"

#include <typeinfo>

namespace corvix {

TQxAccessPrivilege* TQxAccessRole::Privilege(int index)
{
    TPermaObject* item = AccessPrivileges_->Items(index);
    // A null item leaves only the slot's reference; its class name and object Id, with the role's
    // Id, fill the message.
    if (!item) {
        const TPermaObjectReference* reference = AccessPrivileges_->RefItems(index);
        throw EPermaError(Format(QxModelMessages::ERR_PRIVILEGE_NOT_LOADED(),
                                 {reference->ObjectClassName(), reference->ObjectId(), Id()}));
    }
    // The class itself is told by its type alone; a descendant by the checked cast.
    if (typeid(*item) == typeid(TQxAccessPrivilege))
        return static_cast<TQxAccessPrivilege*>(item);
    // Anything that is not exactly TQxAccessPrivilege goes through CheckedCast, so a descendant is
    // accepted as well.
    return CheckedCast<TQxAccessPrivilege>(item);
}

bool TQxAccessRole::HasMatchingPrivilege(const TVtURI& request, const QString& mode, bool accessDenied)
{
    // An empty privilege list answers false, so a role with no privileges neither grants nor
    // denies.
    const int count = AccessPrivilegesCount();
    for (int i = 0; i < count; ++i)
        if (Privilege(i)->MatchesRequest(request, mode, accessDenied))
            return true;
    return false;
}

bool TQxAccessRole::HasMatchingPrivilege(const QString& resourceURI, const QString& mode, bool accessDenied)
{
    // Refusing here means no privilege, not even "*", matches a malformed request, and the URI is
    // parsed once for the whole list instead of once per privilege.
    if (IsMalformedAccessRequest(resourceURI, mode))
        return false;
    return HasMatchingPrivilege(TVtURI(resourceURI), mode, accessDenied);
}

bool TQxAccessRole::IsAccessGranted(const QString& resourceURI, const QString& mode)
{
    return HasMatchingPrivilege(resourceURI, mode, false);
}

bool TQxAccessRole::IsAccessDenied(const QString& resourceURI, const QString& mode)
{
    return HasMatchingPrivilege(resourceURI, mode, true);
}

void TQxAccessRole::CanCloneAttribute(TPermaAttribute* attribute, bool& accept)
{
    TAccessRole::CanCloneAttribute(attribute, accept);
    // Whatever the base decided, the AccessPrivileges list is accepted, so a cloned role carries
    // its privileges.
    if (attribute->Name() == u"AccessPrivileges")
        accept = true;
}

}  // namespace corvix
