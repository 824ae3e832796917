/*
 * Checks how users, profiles and privileges answer access requests against the fixture's roles and
 * users, and also covers action rights, the connected user, the ids of new users and password
 * hashing. Each test gets a fresh temporary XML repository and a TAccessFixture stored on it,
 * built while the test object is constructed. Table rows go through AnswerOf, which turns a raised
 * error into its class name, so a row can expect an error just as it expects an answer.
 * Process-wide settings (default grant, filter and check callbacks, password cost) change only
 * under scoped overrides or guards, and TearDown drops the connected user, so no test passes them
 * on to the next.
 */
#include "CommonModelFixture.h"

#include "Reflection.h"
#include "StringList.h"

#include <gtest/gtest.h>

using namespace corvix;
using namespace qxtest;
using corvix::test::ErrorOf;

namespace {

// Members are built in declaration order before SetUp runs, so the fixture is already stored on
// the repository when each test body starts.
class AccessChecksTest : public ::testing::Test {
protected:
    void SetUp() override { StartCommonModel(); }
    // SetConnectedUser holds a count on the user, and clearing it here gives that count back
    // before the fixture's users are destroyed.
    void TearDown() override { SetConnectedUser(nullptr); }

    TQxUser* User(const char* id) { return fixture->users.at(id).Get(); }
    QString Answer(const char* user, const QString& uri, const QString& mode)
    {
        return AnswerOf(User(user), uri, mode);
    }

    // Declared first so the common model is started before the repository and the fixture are
    // built; SetUp runs too late for the fixture's constructor, which creates and stores model
    // objects.
    bool started = (StartCommonModel(), true);
    TRepository repository;
    // The fixture's roles, profiles and users are all stored through this repository's connector.
    std::unique_ptr<TAccessFixture> fixture = std::make_unique<TAccessFixture>(repository.Connector());
};

TEST_F(AccessChecksTest, UsersAreAnsweredByTheirProfilesRoles)
{
    // With the default set to grant, EMPTY, whose profile has no roles, is granted;
    // ProcessWideStateDecides shows the same request denied once the default is false. READ's W
    // request on a function is still denied, so the default does not fill in for a missing grant
    // when the profile has roles.
    corvix::test::Override<bool> defaultGranted(DefaultAccessGranted, SetDefaultAccessGranted, true);
    // Traced from the fixture: READ gets R anywhere from ALL, but NOUSERS denies every TQxUser
    // request, with or without an Id. F5U's Id=5 pattern grants a request with no Id but not Id=6,
    // and the class name must match case for case. SYS is granted as a system user although its
    // only role denies everything. A missing profile, an empty mode or an empty URI raises instead
    // of answering.
    const struct {
        const char* user;
        const char* uri;
        const char* mode;
        const char* expected;
    } cases[] = {
        {"READ", "model://TQxFunction/?Id=7", "R", "grant"},
        {"READ", "model://TQxFunction/?Id=7", "W", "deny"},
        {"READ", "model://TQxUser/?Id=BOB", "R", "deny"},
        {"READ", "model://TQxUser/", "R", "deny"},
        {"READ", "model://TQxUser/?Id=BOB&Page=1", "R", "deny"},
        {"F5U", "model://TQxFunction/?Id=5", "W", "grant"},
        {"F5U", "model://TQxFunction/", "W", "grant"},
        {"F5U", "model://TQxFunction/?Id=6", "W", "deny"},
        {"F5U", "model://TQxFunction/?&Id=6", "W", "deny"},
        {"F5U", "model://tqxfunction/?Id=5", "W", "deny"},
        {"EMPTY", "model://TQxUser/?Id=BOB", "R", "grant"},
        {"SYS", "model://TQxUser/?Id=BOB", "R", "grant"},
        {"NOPROF", "model://TQxFunction/?Id=7", "R", "EAssertionFailed"},
        {"READ", "model://TQxFunction/?Id=7", "", "EAssertionFailed"},
        {"READ", "", "R", "EAssertionFailed"},
        // Requests the checks refuse: untrimmed, an empty piece, a piece without "=", a
        // repeated or empty name.
        {"READ", " model://TQxFunction/?Id=7", "R", "deny"},
        {"READ", "model://TQxFunction/?Id=7", "R ", "deny"},
        {"READ", "model://TQxFunction/?Id=7&", "R", "deny"},
        {"READ", "model://TQxFunction/?Id", "R", "deny"},
        {"READ", "model://TQxFunction/?Id=7&id=8", "R", "deny"},
        {"READ", "model://TQxFunction/?=7", "R", "deny"},
        {"EMPTY", "model://TQxFunction/?&Id=7", "R", "deny"},
    };
    // Streaming the row into the failure message names the case that broke.
    for (const auto& c : cases)
        EXPECT_EQ(Answer(c.user, c.uri, c.mode), c.expected) << c.user << " " << c.uri << " " << c.mode;
}

TEST_F(AccessChecksTest, ObjectChecksTakeTheObjectAndItsClass)
{
    auto five = NewPermaObject<TQxFunction>(repository.Connector());
    five->SetId("5");
    auto six = NewPermaObject<TQxFunction>(repository.Connector());
    six->SetId("6");
    // An object is checked as its class and Id, so five becomes a TQxFunction request with Id 5,
    // which F5's pattern grants, while six does not match it.
    EXPECT_TRUE(User("F5U")->IsAccessGranted(five.Get(), "W"));
    EXPECT_FALSE(User("F5U")->IsAccessGranted(six.Get(), "W"));
    // A system user is granted even for a null object, while for F5U the same null raises the
    // assertion, as an empty mode does.
    EXPECT_TRUE(User("SYS")->IsAccessGranted(static_cast<TVtPermaObject*>(nullptr), "R"));
    EXPECT_EQ(ErrorOf([&] { User("F5U")->IsAccessGranted(static_cast<TVtPermaObject*>(nullptr), "W"); }),
              "EAssertionFailed: Assertion failed (MUser)");
    EXPECT_EQ(ErrorOf([&] { User("F5U")->IsAccessGranted(five.Get(), ""); }),
              "EAssertionFailed: Assertion failed (MUser)");
}

TEST_F(AccessChecksTest, ProcessWideStateDecides)
{
    {
        // The override puts the previous default back when the block ends, so only this check sees
        // the default as deny.
        corvix::test::Override<bool> keep(DefaultAccessGranted, SetDefaultAccessGranted, false);
        EXPECT_EQ(Answer("EMPTY", "model://TQxUser/?Id=BOB", "R"), "deny");
    }
    // Without the system flag, SYS is answered by its DENY role, whose "*" pattern and "*" modes
    // refuse everything. The flag is not restored because the next test builds its own fixture.
    User("SYS")->SetSystem(false);
    EXPECT_EQ(Answer("SYS", "model://TQxUser/?Id=BOB", "R"), "deny");

    EXPECT_EQ(Answer("READ", "model://TQxUser/?Id=BOB", "R"), "deny");
    // The filter drops NOUSERS from READ's profile and leaves only ALL, so the User request that
    // was just denied is now granted.
    SetOnFilterProfileRole([](TQxProfile*, TQxAccessRole* role, bool& accept) { accept = role->Id() != "NOUSERS"; });
    // The callback is process-wide; the guard clears it when the test ends so later tests see
    // every role again.
    auto clearFilter = qScopeGuard([] { SetOnFilterProfileRole({}); });
    EXPECT_EQ(Answer("READ", "model://TQxUser/?Id=BOB", "R"), "grant");

    // The check decides only requests that name Id=SECRET, and it denies them; for those it
    // overrides even the system user SYS.
    SetOnCheckUserAccess([](const QString& uri, const QString&, bool& granted, bool& handled) {
        handled = uri.contains("Id=SECRET");
        granted = false;
    });
    auto clearCheck = qScopeGuard([] { SetOnCheckUserAccess({}); });
    EXPECT_EQ(Answer("SYS", "model://TQxUser/?Id=SECRET", "R"), "deny");
    // Requests the callback leaves unhandled fall through to the roles, and the filter is still
    // installed, so READ is granted.
    EXPECT_EQ(Answer("READ", "model://TQxUser/?Id=BOB", "R"), "grant");
}

TEST_F(AccessChecksTest, ModesArePartsOfTheGrantModes)
{
    auto privilege = NewPermaObject<TQxAccessPrivilege>(repository.Connector());
    // A new privilege has "*" as its URI and as its modes, so it matches even a text that is not a
    // URI, with an empty mode.
    EXPECT_TRUE(privilege->Matches("anything at all", ""));
    privilege->SetGrantModes("RW");
    // With grant modes "RW", a mode must be a non-empty, case-sensitive run of that text: "R", "W"
    // and "RW" match, while "WR" fails although both of its letters appear.
    const struct {
        const char* mode;
        bool matches;
    } cases[] = {{"R", true}, {"W", true}, {"RW", true}, {"", false}, {"r", false}, {"WR", false}};
    for (const auto& c : cases)
        EXPECT_EQ(privilege->MatchesGrantMode(c.mode), c.matches) << c.mode;
    // A "*" in the grant modes lets every listed mode through, even an empty or lower-case one.
    privilege->SetGrantModes("R*");
    for (const char* mode : {"", "X", "r"})
        EXPECT_TRUE(privilege->MatchesGrantMode(mode)) << mode;
}

TEST_F(AccessChecksTest, ResourceUrisAreTrimmedAndMalformedOnesRaise)
{
    auto privilege = NewPermaObject<TQxAccessPrivilege>(repository.Connector());
    // The setter trims spaces, tabs and line ends and keeps the wildcard, which then matches a
    // full request.
    privilege->SetResourceURI(" \t*\r\n");
    EXPECT_EQ(privilege->GetResourceURI(), "*");
    EXPECT_TRUE(privilege->Matches("model://TQxUser/?Id=BOB", "R"));

    // A bar in the class part lists alternatives, so either class matches but no other does.
    privilege->SetResourceURI("model://TQxFunction|TQxMenuItem/");
    EXPECT_TRUE(privilege->Matches("model://TQxMenuItem/?Id=A"));
    EXPECT_TRUE(privilege->Matches("model://TQxFunction/"));
    EXPECT_FALSE(privilege->Matches("model://TQxUser/"));

    // Each pattern is malformed: one has an empty piece, one a piece without "=", one a name
    // repeated with different case. CheckValues reports each with the validity message, and
    // matching against it raises EPermaError instead of answering.
    for (const char* pattern : {"model://TQxUser/?&Id=ADMIN", "model://TQxUser/?Id", "model://TQxUser/?Id=A&ID=B"}) {
        privilege->SetResourceURI(pattern);
        TStringList errors;
        privilege->CheckValues(&errors);
        EXPECT_TRUE(errors.Text().contains(QStringLiteral("non è un URI di risorsa valido"))) << pattern;
        EXPECT_TRUE(ErrorOf([&] { privilege->Matches("model://TQxUser/?Id=ADMIN"); }).startsWith("EPermaError"))
            << pattern;
    }
}

// A denial looks only at the parameters it names; a grant needs a pattern for each.
TEST_F(AccessChecksTest, DenialsCheckOnlyTheParametersTheyName)
{
    // The Id pattern takes ADMIN or ROOT as alternatives.
    auto privilege = NewPermaObject<TQxAccessPrivilege>(repository.Connector());
    privilege->SetResourceURI("model://TQxUser/?Id=ADMIN|ROOT");
    privilege->SetAccessDenied(true);
    // As a denial, the order of the parameters and the extra Page do not matter, and a request
    // with no Id at all is still denied; only an Id outside the alternatives escapes.
    const struct {
        const char* uri;
        bool denied;
    } cases[] = {
        {"model://TQxUser/?Id=ADMIN&Page=1", true}, {"model://TQxUser/?Page=1&Id=ROOT", true},
        {"model://TQxUser/?Id=BOB", false},         {"model://TQxUser/", true},
        {"model://TQxUser/?Page=1", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(privilege->Matches(c.uri, "R", true), c.denied) << c.uri;
    // As a grant, the request's Page has no pattern, so the privilege does not match, while the
    // same Id on its own matches.
    privilege->SetAccessDenied(false);
    EXPECT_FALSE(privilege->Matches("model://TQxUser/?Id=ADMIN&Page=1", "R", false));
    EXPECT_TRUE(privilege->Matches("model://TQxUser/?Id=ADMIN", "R", false));
}

TEST_F(AccessChecksTest, CachedAnswersAreKeyedByUriAndModeAndDroppedOnChange)
{
    // The role's only privilege grants Id=5 in the modes "R|W", and a request with the mode "R|W"
    // matches it as a run of those modes.
    TQxAccessRole* role = fixture->AddRole("PIPE", {{"model://TQxFunction/?Id=5", "R|W", false}});
    auto profile = NewPermaObject<TQxProfile>(repository.Connector());
    profile->SetId("P_PIPE");
    profile->AddAccessRoles(role);
    EXPECT_TRUE(profile->IsAccessGranted("model://TQxFunction/?Id=5", "R|W"));
    EXPECT_FALSE(profile->IsAccessGranted("model://TQxFunction/?Id=5|R", "W"));

    // A revoked privilege denies at once.
    TQxProfile* read = fixture->profiles.at("P_READ").Get();
    // P_READ is granted through ALL's privilege; changing that privilege's modes to W changes the
    // next answer at once, and setting R back restores it.
    EXPECT_TRUE(read->IsAccessGranted("model://TQxFunction/?Id=7", "R"));
    fixture->roles.at("ALL")->Privilege(0)->SetGrantModes("W");
    EXPECT_FALSE(read->IsAccessGranted("model://TQxFunction/?Id=7", "R"));
    fixture->roles.at("ALL")->Privilege(0)->SetGrantModes("R");
    EXPECT_TRUE(read->IsAccessGranted("model://TQxFunction/?Id=7", "R"));
    // So does a removed role, and an application's own call.
    read->DeleteAccessRoles(0);
    // Deleting ALL, the first role, leaves only NOUSERS, which grants nothing here.
    EXPECT_FALSE(read->IsAccessGranted("model://TQxFunction/?Id=7", "R"));
    // InvalidateAccessCaches moves the generation counter, which is all the test can observe of
    // it.
    const quint64 before = AccessCacheGeneration();
    InvalidateAccessCaches();
    EXPECT_NE(AccessCacheGeneration(), before);
}

TEST_F(AccessChecksTest, ActionsOnPrivilegesAndUsers)
{
    const TVtPermaObjectInfo& privilege = VtPermaObjectInfo(&TQxAccessPrivilege::staticMetaObject);
    // A privilege's linkdetail and DetachDetail actions are refused in W mode, while editing it is
    // allowed.
    EXPECT_FALSE(privilege.IsAccessGrantedToAction("linkdetail", "W"));
    EXPECT_FALSE(privilege.IsAccessGrantedToAction("DetachDetail", "W"));
    EXPECT_TRUE(privilege.IsAccessGrantedToAction("Edit", "W"));

    const TVtPermaObjectInfo& user = VtPermaObjectInfo(&TQxUser::staticMetaObject);
    // Editing a user is refused with no connected user, and also with the plain user READ
    // connected.
    EXPECT_FALSE(user.IsAccessGrantedToAction("Edit", ""));
    SetConnectedUser(User("READ"));
    EXPECT_FALSE(user.IsAccessGrantedToAction("Edit", ""));
    User("READ")->SetAdministrator(true);
    // Once READ is an administrator, the action name matches without regard to case, but Delete
    // stays refused and a trailing space is not trimmed.
    EXPECT_TRUE(user.IsAccessGrantedToAction("edit", ""));
    EXPECT_FALSE(user.IsAccessGrantedToAction("Delete", ""));
    EXPECT_FALSE(user.IsAccessGrantedToAction("Edit ", ""));
    SetConnectedUser(User("SYS"));
    // The system user SYS may delete users.
    EXPECT_TRUE(user.IsAccessGrantedToAction("Delete", ""));

    // Each flag starts at the opposite of its expected result, so the two asserts show that the
    // calls wrote both of them.
    bool quick = false;
    bool filter = true;
    user.CanQuickSearch(nullptr, quick);
    user.CanFilterSearch(nullptr, filter);
    EXPECT_TRUE(quick);
    EXPECT_FALSE(filter);
}

TEST_F(AccessChecksTest, TheConnectedUserHoldsACountAndSetsRights)
{
    TQxUser* plain = User("F5U");
    const int count = plain->RefCount();
    // The connected user holds one count on the user until it is replaced.
    SetConnectedUser(plain);
    EXPECT_EQ(plain->RefCount(), count + 1);
    EXPECT_EQ(TQxUser::RetrieveConnectedUser().Get(), plain);

    TQxUser* target = User("EMPTY");
    // Rights come from the connected user, not from the target: with the plain user F5U connected,
    // EMPTY's password and system flag are read-only.
    target->UpdateInternalAttributes();
    EXPECT_TRUE(target->Password_->ReadOnly());
    EXPECT_TRUE(target->System_->ReadOnly());
    // Once the connected user is an administrator, the password and the profile become editable,
    // but the administrator flag stays read-only.
    plain->SetAdministrator(true);
    target->UpdateInternalAttributes();
    EXPECT_FALSE(target->Password_->ReadOnly());
    EXPECT_FALSE(target->Profile_->ReadOnly());
    EXPECT_TRUE(target->Administrator_->ReadOnly());
    // Clearing the connected user gives the count back and leaves no user to retrieve.
    SetConnectedUser(nullptr);
    EXPECT_EQ(plain->RefCount(), count);
    EXPECT_FALSE(TQxUser::RetrieveConnectedUser());
}

TEST_F(AccessChecksTest, NewUsersTakeTheirIdFromTheDescriptionAndNoTakenOne)
{
    auto desk = NewPermaObject<TQxUser>(repository.Connector());
    // The id is the trimmed description in upper case with spaces turned into underscores, so "
    // Sales Desk " gives SALES_DESK.
    desk->SetDescription("  Sales Desk ");
    EXPECT_EQ(desk->Id(), "SALES_DESK");
    // An id that is already set is not derived again.
    desk->SetDescription("Other");
    EXPECT_EQ(desk->Id(), "SALES_DESK");

    auto impostor = NewPermaObject<TQxUser>(repository.Connector());
    // The id is derived even when it is taken: "read" gives READ, which the fixture's user already
    // has, and only Store refuses it with EPermaError, leaving the object unstored.
    impostor->SetDescription("read");
    EXPECT_EQ(impostor->Id(), "READ");
    EXPECT_EQ(ErrorOf([&] { impostor->Store(); }), "EPermaError: Esiste già un utente con codice 'READ'");
    EXPECT_FALSE(impostor->IsPersistent());
}

// The cheap member lowers the hashing cost for each test and restores it when the test object is
// destroyed.
class PasswordTest : public AccessChecksTest {
protected:
    TCheapPasswords cheap;
};

TEST_F(PasswordTest, ThePropertyStoresAHashAndTakesItsOwnAnswerBack)
{
    TQxUser* user = User("READ");
    // Written as a published property, as an editor writes it.
    SetPropValue(user, "Password", QStringLiteral("s3cret"));
    // Reading the property back gives an argon2id hash, never the clear text.
    const QString hash = GetPropValue(user, "Password").toString();
    EXPECT_TRUE(hash.startsWith("$argon2id$")) << hash.toStdString();
    EXPECT_FALSE(hash.contains("s3cret"));
    // A hash set back is stored unchanged and still checks against the clear text it came from;
    // the check is case-sensitive, and an empty text fails.
    user->SetPassword(hash);
    EXPECT_EQ(user->GetPassword(), hash);
    EXPECT_TRUE(user->CheckPassword("s3cret"));
    EXPECT_FALSE(user->CheckPassword("S3cret"));
    EXPECT_FALSE(user->CheckPassword(""));
    // A text that only looks like a hash is taken as a clear text.
    user->SetPassword("$argon2id$v=19$m=8,t=1,p=1$x$y");
    EXPECT_TRUE(user->CheckPassword("$argon2id$v=19$m=8,t=1,p=1$x$y"));
    // An empty password fails every check, including one with the empty text.
    user->SetPassword("");
    EXPECT_EQ(user->GetPassword(), "");
    EXPECT_FALSE(user->CheckPassword(""));
    EXPECT_FALSE(user->CheckPassword("s3cret"));
}

TEST_F(PasswordTest, ClearAndOldHashesAreReplacedOnTheFirstSuccessfulCheck)
{
    TQxUser* user = User("READ");
    // SetValue on the attribute skips the hashing setter, so the stored value is clear text.
    user->Password_->SetValue("legacy");
    user->Store();
    // A failed check leaves the clear text in place.
    EXPECT_FALSE(user->CheckPassword("Legacy"));
    EXPECT_EQ(user->GetPassword(), "legacy");
    // A successful check replaces the clear text with a hash and stores it, which is why the user
    // shows no unsaved change.
    EXPECT_TRUE(user->CheckPassword("legacy"));
    EXPECT_TRUE(IsPasswordHash(user->GetPassword()));
    EXPECT_FALSE(user->IsChanged());

    const QString cheapHash = user->GetPassword();
    // Raising the operations cost one above the minimum makes the cheap hash out of date;
    // QScopedValueRollback restores the cost when the test ends.
    QScopedValueRollback dearer(PasswordCost(),
                                TPasswordCost{crypto_pwhash_OPSLIMIT_MIN + 1, crypto_pwhash_MEMLIMIT_MIN});
    // The next successful check hashes again at the new cost and stores the result, so the hash
    // changes and no longer needs a rehash.
    EXPECT_TRUE(user->CheckPassword("legacy"));
    EXPECT_NE(user->GetPassword(), cheapHash);
    EXPECT_FALSE(PasswordNeedsRehash(user->GetPassword()));
    EXPECT_FALSE(user->IsChanged());
}

TEST_F(PasswordTest, AFailedStoreRaisesAndShowsNoPassword)
{
    TQxUser* user = User("F5U");
    // The password is stored as clear text, so the next successful check has to store a hash.
    user->Password_->SetValue("opensesame");
    user->Store();
    // Without a connector that store fails, so the check raises EPermaError, and the message must
    // not contain the password.
    user->SetConnector(nullptr);
    const QString error = ErrorOf([&] { user->CheckPassword("opensesame"); });
    EXPECT_TRUE(error.startsWith("EPermaError")) << error.toStdString();
    EXPECT_FALSE(error.contains("opensesame")) << error.toStdString();
}

}  // namespace
