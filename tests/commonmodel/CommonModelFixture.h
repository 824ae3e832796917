#pragma once

// The common model started as the program starts it, a temporary XML repository, and the access
// fixture: roles ALL (grants model://*/* in "R"), NOUSERS (denies model://TQxUser/?Id=* in "R"),
// F5 (grants model://TQxFunction/?Id=5 in "RW") and DENY (denies "*" in "*"); users READ (ALL,
// NOUSERS), F5U (F5), SYS (system; DENY), EMPTY (a profile without roles) and NOPROF (a profile
// that is gone).

#include "CommonModel.h"
#include "MUser.h"
#include "PermaConnector.h"
#include "PermaXMLBroker.h"
#include "PermaXMLFiles.h"
#include "QxModel.h"
#include "QxPasswords.h"
#include "TestUtils.h"
#include "VtPermaPersistence.h"
#include "VtPermaStartup.h"

#include <sodium.h>

#include <QScopedValueRollback>

#include <map>

namespace qxtest {

using namespace corvix;

inline void StartCommonModel()
{
    static const bool started = [] {
        InitializePermaObjects();
        InitializePermaXMLBroker();
        InitializeVtPermaPersistence();
        InitializeCommonModel();
        return true;
    }();
    (void)started;
    RegisterMFrameworkMetadata();
    POClassPrefix() = QxClassPrefix();
}

// Hashes at libsodium's least cost while it lives.
class TCheapPasswords {
public:
    TCheapPasswords() : keep_(PasswordCost(), TPasswordCost{crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN}) {}

private:
    QScopedValueRollback<TPasswordCost> keep_;
};

// A temporary XML repository and a connector on it.
class TRepository {
public:
    TRepository() { Open(); }
    // A fresh connector on the same folder (objects read again).
    void Reopen()
    {
        connector.reset();
        accessor.reset();
        Open();
    }
    TPermaXMLConnector* Connector() const { return connector.get(); }
    QString Path() const { return folder.Path(); }

    corvix::test::TempFolder folder;
    std::unique_ptr<TXMLFilesAccessor> accessor;
    std::unique_ptr<TPermaXMLConnector> connector;

private:
    void Open()
    {
        accessor = std::make_unique<TXMLFilesAccessor>();
        accessor->SetRootFolder(folder.Path());
        connector = std::make_unique<TPermaXMLConnector>();
        connector->SetConnection(accessor.get());
        connector->Connect();
    }
};

template <class T>
TPermaHolder<T> Retrieved(TPermaConnector* connector, const QString& id)
{
    return TPermaHolder<T>(dynamic_cast<T*>(static_cast<TPermaObject*>(
        PermaObjectInfo(&T::staticMetaObject).Retrieve(id, false, false, connector, nullptr))));
}

// "grant", "deny" or the class of the error the check raised.
inline QString AnswerOf(TQxUser* user, const QString& uri, const QString& mode)
{
    try {
        return user->IsAccessGranted(uri, mode) ? QStringLiteral("grant") : QStringLiteral("deny");
    } catch (const Exception& e) {
        return QString::fromLatin1(e.ClassName());
    }
}

struct TPrivilegeRow {
    const char* uri;
    const char* modes;
    bool denied;
};

// Builds and stores the access fixture on the connector.
class TAccessFixture {
public:
    explicit TAccessFixture(TPermaConnector* connector) : connector_(connector)
    {
        AddRole("ALL", {{"model://*/*", "R", false}});
        AddRole("NOUSERS", {{"model://TQxUser/?Id=*", "R", true}});
        AddRole("F5", {{"model://TQxFunction/?Id=5", "RW", false}});
        AddRole("DENY", {{"*", "*", true}});
        AddProfile("P_READ", {"ALL", "NOUSERS"});
        AddProfile("P_F5", {"F5"});
        AddProfile("P_SYS", {"DENY"});
        AddProfile("P_EMPTY", {});
        AddUser("READ", "P_READ");
        AddUser("F5U", "P_F5");
        AddUser("SYS", "P_SYS", true);
        AddUser("EMPTY", "P_EMPTY");
        // Its file names a profile that is gone; in memory it has none.
        AddProfile("P_GONE", {});
        AddUser("NOPROF", "P_GONE");
        profiles.at("P_GONE")->Dispose();
        users.at("NOPROF")->SetProfile(nullptr);
    }

    TQxAccessRole* AddRole(const char* id, std::initializer_list<TPrivilegeRow> privileges)
    {
        auto role = NewPermaObject<TQxAccessRole>(connector_);
        role->SetId(id);
        role->SetDescription(QStringLiteral("Role ") + id);
        for (const TPrivilegeRow& row : privileges) {
            auto privilege = NewPermaObject<TQxAccessPrivilege>(connector_);
            privilege->SetDescription(QString::fromLatin1(row.uri));
            privilege->SetResourceURI(row.uri);
            privilege->SetGrantModes(row.modes);
            privilege->SetAccessDenied(row.denied);
            role->AddAccessPrivileges(privilege.Get());
            privilege->Store();
        }
        role->Store();
        roles[id] = std::move(role);
        return roles[id].Get();
    }

    void AddProfile(const char* id, std::initializer_list<const char*> roleIds)
    {
        auto profile = NewPermaObject<TQxProfile>(connector_);
        profile->SetId(id);
        profile->SetDescription(QStringLiteral("Profile ") + id);
        for (const char* roleId : roleIds)
            profile->AddAccessRoles(roles.at(roleId).Get());
        profile->Store();
        profiles[id] = std::move(profile);
    }

    void AddUser(const char* id, const char* profileId, bool system = false)
    {
        auto user = NewPermaObject<TQxUser>(connector_);
        user->SetId(id);
        user->SetDescription(QStringLiteral("User ") + id);
        user->SetProfile(profiles.at(profileId).Get());
        user->SetSystem(system);
        user->Store();
        users[id] = std::move(user);
    }

    std::map<std::string, TPermaHolder<TQxAccessRole>> roles;
    std::map<std::string, TPermaHolder<TQxProfile>> profiles;
    std::map<std::string, TPermaHolder<TQxUser>> users;

private:
    TPermaConnector* connector_;
};

}  // namespace qxtest
