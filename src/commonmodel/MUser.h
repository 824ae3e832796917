#pragma once

// The application user: access checks through its profile, the rights on user records that the
// connected user has, and the password kept as an Argon2id string.

#include "MProfile.h"

#include <functional>

namespace corvix {

class TQxUser;

// May decide a user's check before the profile is asked; none at start-up.
using TCheckUserAccessEvent =
    std::function<void(const QString& resourceURI, const QString& mode, bool& granted, bool& handled)>;
const TCheckUserAccessEvent& OnCheckUserAccess();
void SetOnCheckUserAccess(const TCheckUserAccessEvent& event);

// The user on whose behalf the application runs, held by one count; none at start-up.
TUser* ConnectedUser();
void SetConnectedUser(TUser* user);

class TQxUserInfo : public TQxModelInfo {
public:
    using TQxModelInfo::TQxModelInfo;
    // Decided by the connected user: a system user may do everything, an administrator only
    // "Edit" (A-Z folded); anyone else, and no connected user, nothing.
    bool IsAccessGrantedToAction(const QString& actionName, const QString& accessMode) const override;
    // Users are found by quick search, never by filter search.
    void CanQuickSearch(TPermaObjectClass searchClass, bool& isQuickSearch) const override;
    void CanFilterSearch(TPermaObjectClass searchClass, bool& isFilterSearch) const override;
};

class TQxUser : public TUser {
    Q_GADGET
    CORVIX_CLASS
public:
    template <class T>
    static std::unique_ptr<TPermaClassInfo> MakeClassInfo()
    {
        return std::make_unique<TVtPermaObjectInfoOf<T, TQxUserInfo>>();
    }

    // A system user is granted everything; otherwise the object must allow the mode and its
    // resource and class URIs must be granted. EAssertionFailed without object or mode.
    bool IsAccessGranted(TVtPermaObject* object, const QString& mode);
    // OnCheckUserAccess when it handles the request, else everything for a system user, else
    // the profile's answer. EAssertionFailed without profile, URI or mode.
    bool IsAccessGranted(const QString& resourceURI, const QString& mode);
    // The stored user whose Id is the connected user's; null when none is connected.
    static TPermaHolder<TQxUser> RetrieveConnectedUser();

    // Stores the Argon2id string of the clear text given (the stored string itself changes
    // nothing; an empty text clears the password).
    void SetPassword(const QString& value) override;
    // Whether the clear text is the user's password. A stored clear text that matches is
    // replaced by its hash, and a hash made at another cost renewed, and the user stored.
    bool CheckPassword(const QString& clear);
    // The inherited setter; a user without Id takes the description with "_" for each blank.
    void SetDescription(const QString& value) override;

protected:
    void DoUpdateInternalAttributes() override;
    // A new user whose Id another user has is refused.
    void BeforeStore() override;

private:
    void ReplacePassword(const QString& clear);
};

}  // namespace corvix
