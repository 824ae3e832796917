// The object selector over an XML repository: the connector it uses, the command and its
// parameters, reopening, the load mode, the connector going away, and bad commands.
#include "PermaSelector.h"
#include "PresentationLibrary.h"

#include "PermaQuery.h"
#include "SelectorTestModel.h"
#include "StringList.h"
#include "db/Params.h"

#include <gtest/gtest.h>

namespace corvix {
namespace {

using namespace permatest;

class PermaSelectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializePresentation();
        RegisterSelectorTestModel();
        // Names and counts run opposite ways: item4 has count 0 and item0 has count 4. So sorting
        // by name and filtering by count pick different orders.
        for (int i = 0; i < 5; ++i)
            Store(QStringLiteral("item%1").arg(4 - i), i);
    }
    void Store(const QString& name, int count)
    {
        // The repository's connector is passed explicitly, so storing does not depend on any
        // default connector.
        TPermaHolder<TSelItem> item = NewPermaObject<TSelItem>(&repo.connector);
        item->SetName(name);
        item->SetDescription(name);
        item->SetCount(count);
        item->Store();
    }
    QStringList Names(TPermaSelector& selector)
    {
        QStringList names;
        // Walks from the first record until Eof, collecting the Name field of each record.
        for (selector.First(); !selector.Eof(); selector.Next())
            names << selector.FieldByName(QStringLiteral("Name"))->AsString();
        return names;
    }
    QString OpenError(TPermaSelector& selector)
    {
        // Returns the message of the exception Open throws, or an empty string when Open succeeds.
        try {
            selector.Open();
        } catch (const Exception& e) {
            return e.Message();
        }
        return {};
    }

    TBusinessRepository repo;
};

TEST_F(PermaSelectorTest, TheSelectorUsesItsOwnConnectorElseTheDefaultElseRefusesToOpen)
{
    TPermaSelector selector;
    selector.SetCommandText(QStringLiteral("SELECT * FROM TSelItem WHERE Count >= 3 ORDER BY Name"));
    // With no connector of its own and no default, Connector() is null, Open throws and the
    // selector stays inactive.
    EXPECT_EQ(selector.Connector(), nullptr);
    EXPECT_EQ(OpenError(selector), QStringLiteral("Connettore non assegnato"));
    EXPECT_FALSE(selector.Active());

    // Once the repository's connector is the default, the selector reports it and its query runs
    // on it. Count >= 3 keeps item1 (3) and item0 (4), listed by name.
    repo.connector.SetIsDefault(true);
    EXPECT_EQ(selector.Connector(), &repo.connector);
    selector.Open();
    EXPECT_EQ(Names(selector), QStringList({"item0", "item1"}));
    EXPECT_EQ(selector.Query()->Connector(), &repo.connector);
    selector.Close();
    // The default is cleared so the next part shows the selector's own connector being used.
    repo.connector.SetIsDefault(false);

    // A second connector over the same accessor finds the same two matching items.
    TPermaXMLConnector own;
    own.SetConnection(&repo.accessor);
    own.Connect();
    selector.SetConnector(&own);
    selector.Open();
    EXPECT_EQ(selector.Query()->Connector(), &own);
    EXPECT_EQ(selector.RecordCount(), 2);
}

TEST_F(PermaSelectorTest, ACommandChangeReopensAndKeepsTheValuesOfParametersThatKeepTheirNames)
{
    TPermaSelector selector;
    selector.SetConnector(&repo.connector);
    selector.SetCommandText(QStringLiteral("SELECT * FROM TSelItem WHERE Count >= :Low ORDER BY Name"));
    // The parameter list follows the command text, one entry per :name.
    ASSERT_EQ(selector.Params()->Count(), 1);
    selector.Params()->ParamByName(QStringLiteral("Low"))->SetValue(3);
    selector.Open();
    EXPECT_EQ(Names(selector), QStringList({"item0", "item1"}));

    selector.SetCommandText(
        QStringLiteral("SELECT * FROM TSelItem WHERE Count >= :Low AND Count < :High ORDER BY Name"));
    // Low keeps 3 because its name survives in the new text, while High is new and null.
    ASSERT_EQ(selector.Params()->Count(), 2);
    EXPECT_EQ(selector.Params()->ParamByName(QStringLiteral("Low"))->Value().toInt(), 3);
    EXPECT_TRUE(selector.Params()->ParamByName(QStringLiteral("High"))->Value().isNull());
    selector.Params()->ParamByName(QStringLiteral("High"))->SetValue(4);
    // Closing and opening runs the query with High set to 4, which leaves only item1 (count 3).
    selector.Close();
    selector.Open();
    EXPECT_EQ(Names(selector), QStringList({"item1"}));

    // Without ParamCheck the parameters stay as they were.
    selector.Close();
    // With ParamCheck off, the new text leaves the two old parameters and adds no Exact.
    selector.SetParamCheck(false);
    selector.SetCommandText(QStringLiteral("SELECT * FROM TSelItem WHERE Count = :Exact"));
    EXPECT_EQ(selector.Params()->Count(), 2);
    EXPECT_EQ(selector.Params()->FindParam(QStringLiteral("Exact")), nullptr);
}

TEST_F(PermaSelectorTest, AReopenRunsTheQueryAgainWithTheLoadModeAndMaxCountOfThatMoment)
{
    TPermaSelector selector;
    selector.SetConnector(&repo.connector);
    selector.SetCommandText(QStringLiteral("SELECT * FROM TSelItem ORDER BY Name"));
    selector.Open();
    EXPECT_EQ(selector.RecordCount(), 5);
    // Once open, ObjectClass is the class named in the FROM clause.
    EXPECT_EQ(selector.ObjectClass(), &TSelItem::staticMetaObject);
    // item9 is stored while the selector is open. Until the selector reopens, the record count
    // stays 5 and the query still reports lmKeysFirst, though lmFullBurst has been requested.
    Store(QStringLiteral("item9"), 9);
    selector.SetRequestedLoadMode(lmFullBurst);
    EXPECT_EQ(selector.Query()->RequestedLoadMode(), lmKeysFirst);
    EXPECT_EQ(selector.RecordCount(), 5);
    selector.Close();
    // The reopen runs the query again in full burst and sees item9, which sorts last by name.
    selector.Open();
    EXPECT_EQ(selector.Query()->RequestedLoadMode(), lmFullBurst);
    EXPECT_EQ(Names(selector).last(), QStringLiteral("item9"));
    selector.Close();
    // MaxCount 2 limits the next opening to two of the six stored items.
    selector.SetMaxCount(2);
    selector.Open();
    EXPECT_EQ(selector.RecordCount(), 2);
}

TEST_F(PermaSelectorTest, FreeingTheConnectorClosesTheSelector)
{
    TPermaSelector selector;
    auto own = std::make_unique<TPermaXMLConnector>();
    own->SetConnection(&repo.accessor);
    own->Connect();
    selector.SetConnector(own.get());
    selector.SetCommandText(QStringLiteral("SELECT * FROM TSelItem"));
    selector.Open();
    // Destroying the connector while the selector is open closes the selector and clears its
    // connector. A later Open then fails as it does with no connector at all.
    own.reset();
    EXPECT_FALSE(selector.Active());
    EXPECT_EQ(selector.Connector(), nullptr);
    EXPECT_EQ(OpenError(selector), QStringLiteral("Connettore non assegnato"));
}

TEST_F(PermaSelectorTest, ABadCommandGivesTheQuerysErrorAndTheSelectorStaysClosed)
{
    TPermaSelector selector;
    selector.SetConnector(&repo.connector);
    // One command names an unknown class and the other has an incomplete condition. The error may
    // come from SetCommandText or from Open, so both are caught into one message.
    for (const char* command : {"SELECT * FROM TNoSuchClass", "SELECT * FROM TSelItem WHERE Count >"}) {
        SCOPED_TRACE(command);
        QString error;
        try {
            selector.SetCommandText(QString::fromLatin1(command));
            error = OpenError(selector);
        } catch (const Exception& e) {
            error = e.Message();
        }
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(selector.Active());
    }
}

// An open selector given a command that its query refuses is closed with the error: no records
// stay beside a text they do not answer, and every later opening meets the same error until the
// command is mended.
TEST_F(PermaSelectorTest, ARefusedCommandClosesAnOpenSelector)
{
    TPermaSelector selector;
    selector.SetConnector(&repo.connector);
    for (const char* command : {"SELECT * FROM TNoSuchClass", "SELECT * FROM TSelItem WHERE Count >"}) {
        SCOPED_TRACE(command);
        // Before each refused command the selector is given a working command and opened.
        selector.SetCommandText(QStringLiteral("SELECT * FROM TSelItem WHERE Count >= 3 ORDER BY Name"));
        selector.Open();
        ASSERT_EQ(Names(selector), QStringList({"item0", "item1"}));

        const QString refused = QString::fromLatin1(command);
        QString error;
        try {
            selector.SetCommandText(refused);
        } catch (const Exception& e) {
            error = e.Message();
        }
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(selector.Active());
        // The refused text is kept as the command, and a later Open raises the same message.
        EXPECT_EQ(selector.Command()->Text().trimmed(), refused);
        EXPECT_EQ(OpenError(selector), error);
        EXPECT_FALSE(selector.Active());
    }
    // A valid text lets the selector open again; Count < 1 leaves only item4.
    selector.SetCommandText(QStringLiteral("SELECT * FROM TSelItem WHERE Count < 1"));
    selector.Open();
    EXPECT_EQ(Names(selector), QStringList({"item4"}));
}

TEST_F(PermaSelectorTest, LoadedAppliesTheCommandAndOpensWithAutoOpen)
{
    TPermaSelector selector;
    // After the line is added, Top already exists as a parameter. Loaded then applies the command
    // and, with AutoOpen, opens: Count < 2 gives item4 and item3.
    selector.Command()->Add(QStringLiteral("SELECT * FROM TSelItem WHERE Count < :Top"));
    selector.Params()->ParamByName(QStringLiteral("Top"))->SetValue(2);
    selector.SetConnector(&repo.connector);
    selector.SetAutoOpen(true);
    selector.Loaded();
    ASSERT_TRUE(selector.Active());
    EXPECT_EQ(selector.RecordCount(), 2);
    // The provider's parameters close the selector; the next opening uses them.
    TParams values;
    // Top 4 admits counts 0 to 3, four records.
    values.CreateParam(ftInteger, QStringLiteral("Top"), ptInput)->SetValue(4);
    selector.PSSetParams(&values);
    EXPECT_FALSE(selector.Active());
    selector.Open();
    EXPECT_EQ(selector.RecordCount(), 4);
    EXPECT_FALSE(selector.PSInTransaction());
}

}  // namespace
}  // namespace corvix
