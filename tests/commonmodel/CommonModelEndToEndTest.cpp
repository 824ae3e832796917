/*
 * Checks that the common model survives a round trip through XML files: objects stored in SetUp
 * are read back by a fresh connector and answer access checks as they did in memory. SetUp stores
 * the access fixture and a menu with a function, drops the fixture's holders, then reopens the
 * repository, so every object a test uses is read from the files. Tests then change, remove or
 * clone stored objects and reopen again to show that the files and the answers follow. Holders are
 * reset before each Reopen so no object still points at a discarded connector.
 */
#include "CommonModelFixture.h"

#include "PermaContainers.h"
#include "PermaModel.h"
#include "PermaRegistry.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>

using namespace corvix;
using namespace qxtest;
using corvix::test::ErrorOf;

namespace {

// Every file of the folder that holds the text.
QStringList FilesHolding(const QString& folder, const QByteArray& text)
{
    // Walks every subfolder, hidden files included, and reads each file whole; a file that cannot
    // be opened is skipped, not reported.
    QStringList found;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
            found << file.fileName();
    }
    return found;
}

class CommonModelEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The model must be started before the fixture builds any objects.
        StartCommonModel();
        {
            // The fixture lives only in this block, so its holders let go before Reopen drops the
            // connector they were built on.
            TAccessFixture fixture(repository.Connector());
            StoreMenu();
        }
        // Reopening discards the connector, so tests read everything again from the files.
        repository.Reopen();
    }

    // A function with two filter pages, a role page and a detail page, started by a menu item
    // under a root item.
    void StoreMenu()
    {
        TPermaConnector* connector = repository.Connector();
        // The filter, role and detail parts are handed to the function with Release() and only the
        // function is stored; StoredObjectsReadBackWhole finds them again.
        auto function = NewPermaObject<TQxFunction>(connector);
        function->SetId("5");
        function->SetDescription("Customers");
        function->SetFormClass("TfmCustomers");
        function->SetFlag_Menu(true);
        function->SetImageIndex(3);
        function->SetWhereCond("Active = True");
        for (const char* expression : {"Name LIKE 'A%'", "Name LIKE 'B%'"}) {
            auto filter = NewPermaObject<TQxFuncFilter>(connector);
            filter->SetDescription(expression);
            filter->SetFilterExpression(expression);
            function->AddFilterPages(filter.Release());
        }
        auto role = NewPermaObject<TQxFuncRole>(connector);
        role->SetDescription("Sales");
        role->SetImageIndex(2);
        function->AddRoles(role.Release());
        auto details = NewPermaObject<TQxFuncDetails>(connector);
        details->SetDescription("Orders");
        details->SetContainers("Orders;Invoices");
        function->AddDetailPages(details.Release());
        function->Store();

        // The item points at the function, and the root lists the item as its only sub-item; each
        // is stored in its own file.
        auto item = NewPermaObject<TQxMenuItem>(connector);
        item->SetId("CUSTOMERS");
        item->SetDescription("Customers");
        item->SetID_Function(function.Get());
        item->SetHint("Open the customers");
        item->Store();
        auto root = NewPermaObject<TQxMenuItem>(connector);
        root->SetId("ROOT");
        root->SetDescription("Menu");
        root->AddSubItems(item.Get());
        root->Store();
    }

    // Retrieved reads through whichever connector is current, so after a Reopen the user comes
    // from its file.
    TPermaHolder<TQxUser> User(const char* id) { return Retrieved<TQxUser>(repository.Connector(), id); }
    QString Answer(const char* user, const char* uri, const char* mode)
    {
        return AnswerOf(User(user).Get(), uri, mode);
    }
    QString File(const QString& relative) const { return repository.Path() + "/" + relative; }

    // Declared before the repository so the low hashing cost holds from SetUp through the last
    // reopen and is restored only after the repository is gone.
    TCheapPasswords cheap;
    TRepository repository;
};

TEST_F(CommonModelEndToEndTest, StoredObjectsReadBackWhole)
{
    // Files are named folder/Class.Id.1.xml; the four privilege files, one per fixture role, sit
    // under ACCESSPRIVILEGE with generated ids.
    for (const char* file :
         {"APPUSER/TQxUser.READ.1.xml", "PROFILE/TQxProfile.P_READ.1.xml", "ACCESSROLE/TQxAccessRole.NOUSERS.1.xml",
          "QxFUNCTION/TQxFunction.5.1.xml", "MENUITEM/TQxMenuItem.ROOT.1.xml", "MENUITEM/TQxMenuItem.CUSTOMERS.1.xml"})
        EXPECT_TRUE(QFile::exists(File(file))) << file;
    EXPECT_EQ(QDir(File("ACCESSPRIVILEGE")).entryList(QDir::Files).size(), 4);
    // The System attribute is stored under the field name the model gives it, spelled as shown.
    EXPECT_EQ(FindModelClassMetadata("TQxUser")->MemberMap()->Find("System")->GetFieldName(), "SYSYEM");

    auto root = Retrieved<TQxMenuItem>(repository.Connector(), "ROOT");
    ASSERT_TRUE(root);
    ASSERT_EQ(root->SubItemsCount(), 1);
    // The menu is followed from the root through its item to the function, and each part comes
    // back in its stored order with its stored values.
    TQxFunction* function = CheckedCast<TQxFunction>(root->GetSubItems(0)->GetID_Function());
    EXPECT_EQ(function->Id(), "5");
    EXPECT_EQ(function->GetWhereCond(), "Active = True");
    EXPECT_EQ(function->GetImageIndex(), 3);
    EXPECT_TRUE(function->GetFlag_Menu());
    ASSERT_EQ(function->FilterPagesCount(), 2);
    EXPECT_EQ(function->GetFilterPages(1)->GetFilterExpression(), "Name LIKE 'B%'");
    ASSERT_EQ(function->RolesCount(), 1);
    EXPECT_EQ(function->GetRoles(0)->GetImageIndex(), 2);
    ASSERT_EQ(function->DetailPagesCount(), 1);
    EXPECT_EQ(function->GetDetailPages(0)->GetContainers(), "Orders;Invoices");

    auto user = User("SYS");
    EXPECT_TRUE(user->GetSystem());
    EXPECT_EQ(user->GetProfile()->Id(), "P_SYS");
    // A privilege read back keeps its pattern and points at the role object read with it.
    auto role = Retrieved<TQxAccessRole>(repository.Connector(), "NOUSERS");
    ASSERT_EQ(role->AccessPrivilegesCount(), 1);
    EXPECT_EQ(role->GetAccessPrivileges(0)->GetResourceURI(), "model://TQxUser/?Id=*");
    EXPECT_EQ(role->GetAccessPrivileges(0)->GetAccessRole(), role.Get());
}

TEST_F(CommonModelEndToEndTest, ReadBackObjectsAnswerTheTable)
{
    // The same rows as the in-memory table, now answered by objects read from files; NOPROF's file
    // names a profile that is gone, so it still raises.
    const struct {
        const char* user;
        const char* uri;
        const char* mode;
        const char* expected;
    } cases[] = {
        {"READ", "model://TQxFunction/?Id=7", "R", "grant"},
        {"READ", "model://TQxFunction/?Id=7", "W", "deny"},
        {"READ", "model://TQxUser/?Id=BOB&Page=1", "R", "deny"},
        {"READ", "model://TQxUser/", "R", "deny"},
        {"F5U", "model://TQxFunction/?Id=5", "W", "grant"},
        {"F5U", "model://TQxFunction/?Id=6", "W", "deny"},
        {"EMPTY", "model://TQxUser/?Id=BOB", "R", "grant"},
        {"SYS", "model://TQxUser/?Id=BOB", "R", "grant"},
        {"NOPROF", "model://TQxUser/?Id=BOB", "R", "EAssertionFailed"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Answer(c.user, c.uri, c.mode), c.expected) << c.user << " " << c.uri << " " << c.mode;
    auto function = Retrieved<TQxFunction>(repository.Connector(), "5");
    // The object check also works on a function read back from its file.
    EXPECT_TRUE(User("F5U")->IsAccessGranted(function.Get(), "W"));
}

TEST_F(CommonModelEndToEndTest, StoredChangesDecideAtOnceAndAfterReading)
{
    EXPECT_EQ(Answer("READ", "model://TQxFunction/?Id=7", "R"), "grant");
    auto all = Retrieved<TQxAccessRole>(repository.Connector(), "ALL");
    // Storing the changed privilege changes the answer at once, and the file keeps the change
    // after a reopen.
    all->Privilege(0)->SetGrantModes("W");
    all->Privilege(0)->Store();
    EXPECT_EQ(Answer("READ", "model://TQxFunction/?Id=7", "R"), "deny");
    // The holder is released before Reopen so no object stays bound to the old connector.
    all.Reset();
    repository.Reopen();
    EXPECT_EQ(Answer("READ", "model://TQxFunction/?Id=7", "R"), "deny");
}

TEST_F(CommonModelEndToEndTest, APaddedDenialStillDenies)
{
    // Stored without the trimming setter.
    auto noUsers = Retrieved<TQxAccessRole>(repository.Connector(), "NOUSERS");
    // The pattern is read back with its spaces, yet it still denies READ's user requests and
    // leaves functions granted.
    noUsers->Privilege(0)->ResourceURI_->SetValue(" model://TQxUser/?Id=* ");
    noUsers->Privilege(0)->Store();
    noUsers.Reset();
    repository.Reopen();
    EXPECT_EQ(Retrieved<TQxAccessRole>(repository.Connector(), "NOUSERS")->Privilege(0)->GetResourceURI(),
              " model://TQxUser/?Id=* ");
    EXPECT_EQ(Answer("READ", "model://TQxUser/?Id=BOB", "R"), "deny");
    EXPECT_EQ(Answer("READ", "model://TQxFunction/?Id=7", "R"), "grant");
}

TEST_F(CommonModelEndToEndTest, ARoleThatCannotBeReadIsAnError)
{
    // READ's profile names NOUSERS, so its check fails with EPermaError on every call instead of
    // caching an answer; F5U's profile does not use that role and is answered as before.
    ASSERT_TRUE(QFile::remove(File("ACCESSROLE/TQxAccessRole.NOUSERS.1.xml")));
    EXPECT_EQ(Answer("READ", "model://TQxFunction/?Id=7", "R"), "EPermaError");
    EXPECT_EQ(Answer("READ", "model://TQxFunction/?Id=7", "R"), "EPermaError");
    EXPECT_EQ(Answer("F5U", "model://TQxFunction/?Id=5", "R"), "grant");
}

TEST_F(CommonModelEndToEndTest, AClearPasswordIsMigratedAndFoundNowhere)
{
    {
        // A clear password written through the attribute and stored ends up in at least one file.
        auto user = User("READ");
        user->Password_->SetValue("hunter2!");
        user->Store();
    }
    ASSERT_FALSE(FilesHolding(repository.Path(), "hunter2!").isEmpty());
    repository.Reopen();
    auto user = User("READ");
    // A wrong password changes nothing; the right one replaces the clear text with a hash, after
    // which no file holds the clear text, and the hash still checks after another reopen.
    EXPECT_FALSE(user->CheckPassword("hunter2"));
    EXPECT_TRUE(user->CheckPassword("hunter2!"));
    EXPECT_EQ(FilesHolding(repository.Path(), "hunter2!"), QStringList());
    user.Reset();
    repository.Reopen();
    EXPECT_TRUE(User("READ")->CheckPassword("hunter2!"));
}

TEST_F(CommonModelEndToEndTest, ClonedRolesOwnTheirPrivilegesAndClonedProfilesShareRoles)
{
    auto all = Retrieved<TQxAccessRole>(repository.Connector(), "ALL");
    // A clone with details gets a new id and a privilege of its own, also with a new id, that
    // points back at the clone and keeps the same pattern.
    TPermaHolder<TQxAccessRole> role(CheckedCast<TQxAccessRole>(all->CloneWithDetails()));
    ASSERT_TRUE(role);
    EXPECT_NE(role->Id(), "ALL");
    ASSERT_EQ(role->AccessPrivilegesCount(), 1);
    TQxAccessPrivilege* privilege = role->Privilege(0);
    EXPECT_NE(privilege->Id(), all->Privilege(0)->Id());
    EXPECT_EQ(privilege->GetAccessRole(), role.Get());
    EXPECT_EQ(privilege->GetResourceURI(), "model://*/*");

    auto read = Retrieved<TQxProfile>(repository.Connector(), "P_READ");
    // A cloned profile refers to the same role objects as the original, so its role 0 is the very
    // ALL read for this test.
    TPermaHolder<TQxProfile> profile(CheckedCast<TQxProfile>(read->CloneWithDetails()));
    ASSERT_TRUE(profile);
    ASSERT_EQ(profile->AccessRolesCount(), 2);
    EXPECT_EQ(profile->Role(0), all.Get());
    EXPECT_TRUE(profile->IsAccessGranted("model://TQxFunction/?Id=7", "R"));

    const QString privilegeId = privilege->Id();
    const QString cloneId = role->Id();
    // Disposing ALL deletes its file but leaves the file of the clone's privilege.
    all->Dispose();
    all.Reset();
    EXPECT_FALSE(QFile::exists(File("ACCESSROLE/TQxAccessRole.ALL.1.xml")));
    EXPECT_TRUE(QFile::exists(File("ACCESSPRIVILEGE/TQxAccessPrivilege." + privilegeId + ".1.xml")));
    // All holders are released before Reopen; the clone still grants from its own files, while
    // READ, whose profile still names ALL, now raises EPermaError.
    role.Reset();
    profile.Reset();
    read.Reset();
    repository.Reopen();
    auto clone = Retrieved<TQxAccessRole>(repository.Connector(), cloneId);
    ASSERT_TRUE(clone);
    EXPECT_TRUE(clone->IsAccessGranted("model://TQxFunction/?Id=7", "R"));
    EXPECT_EQ(Answer("READ", "model://TQxFunction/?Id=7", "R"), "EPermaError");
}

}  // namespace
