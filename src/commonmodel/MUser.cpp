/*
 * Keeps the user-check event and the connected user in function-local statics, and both setters
 * invalidate access caches. The connected user also drives TQxUserInfo's action and search answers
 * and the read-only state of user attributes. TQxUser checks a URI by first asking the event, then
 * the system flag, then its TQxProfile. It checks an object by combining the object's own check
 * with checks on its resource URI and its class URI. Passwords go through the QxPasswords helpers,
 * and a successful check upgrades a clear or outdated stored password.
 */
#include "MUser.h"

#include "Formats.h"
#include "PermaConnector.h"
#include "PermaElements.h"
#include "QxModelMessages.h"
#include "QxPasswords.h"

namespace corvix {

namespace {

TCheckUserAccessEvent& CheckUserAccess()
{
    static TCheckUserAccessEvent event;
    return event;
}

// A raw pointer whose single reference is taken and released only by SetConnectedUser.
TUser*& Connected()
{
    static TUser* user = nullptr;
    return user;
}

void AssertUser(bool condition)
{
    // Throws EAssertionFailed with a fixed text whenever the condition is false.
    if (!condition)
        throw EAssertionFailed(QStringLiteral("Assertion failed (MUser)"));
}

}  // namespace

const TCheckUserAccessEvent& OnCheckUserAccess()
{
    return CheckUserAccess();
}

void SetOnCheckUserAccess(const TCheckUserAccessEvent& event)
{
    CheckUserAccess() = event;
    InvalidateAccessCaches();
}

TUser* ConnectedUser()
{
    return Connected();
}

void SetConnectedUser(TUser* user)
{
    // Setting the same user again changes no reference counts and leaves caches intact.
    if (user == Connected())
        return;
    // The new user gains a count before the old one loses its own; passing null just releases the
    // old user.
    if (user)
        user->AddRef();
    TUser* old = std::exchange(Connected(), user);
    if (old)
        old->Free();
    InvalidateAccessCaches();
}

// --- class operations --------------------------------------------------------------------------

bool TQxUserInfo::IsAccessGrantedToAction(const QString& actionName, const QString& accessMode) const
{
    TUser* connected = ConnectedUser();
    if (!connected)
        return false;
    // The system flag is tested before the administrator flag, so a system user is granted every
    // action.
    if (connected->GetSystem())
        return true;
    if (!connected->GetAdministrator())
        return false;
    return SameTextNoCase(actionName, QStringLiteral("Edit"));
}

void TQxUserInfo::CanQuickSearch(TPermaObjectClass searchClass, bool& isQuickSearch) const
{
    TQxModelInfo::CanQuickSearch(searchClass, isQuickSearch);
    // The base hook runs first, but its result is always replaced by true.
    isQuickSearch = true;
}

void TQxUserInfo::CanFilterSearch(TPermaObjectClass searchClass, bool& isFilterSearch) const
{
    TQxModelInfo::CanFilterSearch(searchClass, isFilterSearch);
    // As with quick search, the base result is replaced, here always by false.
    isFilterSearch = false;
}

// --- access checks -----------------------------------------------------------------------------

bool TQxUser::IsAccessGranted(const QString& resourceURI, const QString& mode)
{
    TProfile* profile = GetProfile();
    // The assertions run before the event is consulted, so even a handler cannot accept a missing
    // profile, URI or mode.
    AssertUser(profile != nullptr);
    AssertUser(!resourceURI.isEmpty());
    AssertUser(!mode.isEmpty());
    // Starting from the system flag gives the handler the answer it would get by default; it may
    // keep or change it.
    bool granted = GetSystem();
    bool handled = false;
    if (CheckUserAccess()) {
        CheckUserAccess()(resourceURI, mode, granted, handled);
        // A handled request returns the handler's answer even for a system user.
        if (handled)
            return granted;
    }
    if (GetSystem())
        return true;
    return CheckedCast<TQxProfile>(profile)->IsAccessGranted(resourceURI, mode);
}

bool TQxUser::IsAccessGranted(TVtPermaObject* object, const QString& mode)
{
    // The system check comes before the assertions, so a system user passes even with a null
    // object or an empty mode.
    if (GetSystem())
        return true;
    AssertUser(object != nullptr);
    AssertUser(!mode.isEmpty());
    // The object's own check runs first. Each URI then goes through the URI overload, so the event
    // and the profile cache apply to both, and && stops at the first refusal.
    if (!object->IsAccessGrantedToObject(mode))
        return false;
    return IsAccessGranted(object->BuildResourceURI(), mode) &&
           IsAccessGranted(object->VtInfo().BuildClassResourceURI({}, {}), mode);
}

TPermaHolder<TQxUser> TQxUser::RetrieveConnectedUser()
{
    TUser* connected = ConnectedUser();
    if (!connected)
        return {};
    // The user is retrieved afresh by the connected user's Id and connector. dynamic_cast yields
    // null, and so an empty holder, when the stored object is not a TQxUser.
    return TPermaHolder<TQxUser>(dynamic_cast<TQxUser*>(
        static_cast<TPermaObject*>(PermaObjectInfo(&TQxUser::staticMetaObject)
                                       .Retrieve(connected->Id(), false, false, connected->Connector(), nullptr))));
}

// --- passwords ---------------------------------------------------------------------------------

void TQxUser::ReplacePassword(const QString& clear)
{
    // An empty clear text stores an empty password instead of hashing the empty text.
    TUser::SetPassword(clear.isEmpty() ? QString() : HashPassword(clear));
}

void TQxUser::SetPassword(const QString& value)
{
    // Writing back exactly the stored string (for example, the hash as loaded) is not hashed
    // again; any other value is treated as clear text.
    if (value == GetPassword())
        return;
    ReplacePassword(value);
}

bool TQxUser::CheckPassword(const QString& clear)
{
    QString stored = GetPassword();
    // An empty stored password or an empty clear text never matches.
    if (stored.isEmpty() || clear.isEmpty())
        return false;
    // A hash is verified and kept unless PasswordNeedsRehash reports another cost. A clear-text
    // password is compared with SameSecret.
    if (IsPasswordHash(stored)) {
        if (!VerifyPassword(stored, clear))
            return false;
        if (!PasswordNeedsRehash(stored))
            return true;
    } else {
        // A password stored in the clear before hashing.
        if (!SameSecret(stored, clear))
            return false;
    }
    // Reached only after a match that needs an upgrade: a clear stored password, or a hash at
    // another cost.
    ReplacePassword(clear);
    // Wipes this local copy of the old stored text.
    WipeText(stored);
    if (IsPersistent())
        Store(caFail);
    return true;
}

void TQxUser::SetDescription(const QString& value)
{
    TUser::SetDescription(value);
    // replace works on the copy returned by GetDescription, so "Sales Desk" becomes the Id
    // "Sales_Desk".
    if (Id().isEmpty())
        SetId(GetDescription().replace(QLatin1Char(' '), QLatin1Char('_')));
}

// --- rights and storage ------------------------------------------------------------------------

void TQxUser::DoUpdateInternalAttributes()
{
    TUser::DoUpdateInternalAttributes();
    TUser* connected = ConnectedUser();
    // Without a connected user, or before the password attribute exists, the rights stay as the
    // base set them.
    if (!connected || !Password_)
        return;
    const bool system = connected->GetSystem();
    // A system user counts as a manager even without the administrator flag.
    const bool manager = system || connected->GetAdministrator();
    Password_->SetReadOnly(!manager);
    Profile_->SetReadOnly(!manager);
    Language_->SetReadOnly(!manager);
    Administrator_->SetReadOnly(!system);
    System_->SetReadOnly(!system);
}

void TQxUser::BeforeStore()
{
    TUser::BeforeStore();
    // Only a new user that already has an Id is checked for a clash.
    if (IsPersistent() || Id().isEmpty())
        return;
    TPermaHolder<TPermaObject> other(static_cast<TPermaObject*>(
        PermaObjectInfo(&TQxUser::staticMetaObject).Retrieve(Id(), false, false, Connector(), nullptr)));
    // Finding this very object is fine; any other object with the same Id refuses the store.
    if (other && other.Get() != this)
        throw EPermaError(Format(QxModelMessages::ERR_USER_EXISTS(), {Id()}));
}

}  // namespace corvix
