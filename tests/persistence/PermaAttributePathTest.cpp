/*
 * Tests FindAttributeByPath, which walks a dotted path of attribute names from an object and
 * follows element attributes into the objects they hold. SetUp registers the complex test model
 * and stores, through one XML connector, a person P1 and two masters: LED with P1 as leader and
 * FREE with none. A second connector on the same folder then serves Read, so tests work on copies
 * retrieved from the files, with references loaded on the way.
 */
#include "PermaObjectClasses.h"
#include "PermaXMLBroker.h"

#include "PermaComplexTestModel.h"
#include "TestUtils.h"

#include <gtest/gtest.h>

using namespace corvix;
using namespace permatest;

namespace {

// Attribute paths over objects read back from an XML repository, so that references are
// loaded on the way.
class PermaAttributePathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterComplexTestModel();
        files.SetRootFolder(folder.Path());
        connector.SetConnection(&files);
        connector.Connect();
        // The person is stored first, so LED's Leader can refer to it when LED is stored.
        TPermaHolder<TTestPerson> leader = StoredPerson(&connector, QStringLiteral("P1"), QStringLiteral("Ann"));
        for (const QString& id : {QStringLiteral("LED"), QStringLiteral("FREE")}) {
            TPermaHolder<TTestMaster> master = NewPermaObject<TTestMaster>(&connector);
            master->SetId(id);
            if (id == QLatin1String("LED"))
                master->Leader_->SetValue(leader.Get());
            master->Store();
        }
        // A separate accessor and connector read the stored files, so retrieved objects are not
        // the instances built above.
        readFiles.SetRootFolder(folder.Path());
        reader.SetConnection(&readFiles);
    }
    TPermaHolder<TTestMaster> Read(const QString& id)
    {
        // Retrieves by id through the reading connector; the result is cast through TPermaObject
        // down to TTestMaster for the holder.
        auto* object = PermaObjectInfo(&TTestMaster::staticMetaObject).Retrieve(id, false, false, &reader, nullptr);
        return TPermaHolder<TTestMaster>(static_cast<TTestMaster*>(static_cast<TPermaObject*>(object)));
    }

    test::TempFolder folder;
    TXMLFilesAccessor files;
    TPermaXMLConnector connector;
    TXMLFilesAccessor readFiles;
    TPermaXMLConnector reader;
};

// Each path is checked with strict off and on, with the same result both times, because the walk
// either finds every name or stops before reaching an unknown one.
TEST_F(PermaAttributePathTest, PathsLeadThroughElementsToTheNamedAttribute)
{
    TPermaHolder<TTestMaster> led = Read(QStringLiteral("LED"));
    TPermaHolder<TTestMaster> free = Read(QStringLiteral("FREE"));
    ASSERT_TRUE(led && free);
    ASSERT_EQ(led->Leader_->Value()->Id(), QStringLiteral("P1"));
    auto* leader = static_cast<TTestPerson*>(led->Leader_->Value());
    struct Case {
        TPermaObject* object;
        QString path;
        TPermaAttribute* expected;
    } cases[] = {
        {led.Get(), QStringLiteral("Leader"), led->Leader_},
        {led.Get(), QStringLiteral("Leader.Name"), leader->Name_},
        {led.Get(), QStringLiteral("Part.Name"), static_cast<TTestDetail*>(led->Part_->Value())->Name_},
        // An element without object ends the walk on itself.
        {free.Get(), QStringLiteral("Leader.Name"), free->Leader_},
        {free.Get(), QStringLiteral("Leader.Nothing.Name"), free->Leader_},
        // A plain attribute keeps the object: the next part is its neighbour.
        {leader, QStringLiteral("Name.Age"), leader->Age_},
        {led.Get(), QStringLiteral("Leader."), led->Leader_},
        {led.Get(), QString(), nullptr},
        {nullptr, QStringLiteral("Leader"), nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindAttributeByPath(c.path, c.object, false), c.expected) << c.path.toStdString();
        EXPECT_EQ(FindAttributeByPath(c.path, c.object, true), c.expected) << c.path.toStdString();
    }
}

// An unknown name gives null when not strict and raises EPermaError when strict. The message names
// the class where the lookup failed: TTestMaster at the first step, TTestPerson after passing
// through Leader.
TEST_F(PermaAttributePathTest, UnknownNamesAnswerNilOrRaiseWhenStrict)
{
    TPermaHolder<TTestMaster> led = Read(QStringLiteral("LED"));
    for (const auto& [path, className] : {std::pair{QStringLiteral("Nothing"), QStringLiteral("TTestMaster")},
                                          std::pair{QStringLiteral("Leader.Nothing"), QStringLiteral("TTestPerson")}}) {
        EXPECT_EQ(FindAttributeByPath(path, led.Get(), false), nullptr);
        try {
            FindAttributeByPath(path, led.Get(), true);
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const EPermaError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Attributo 'Nothing' non trovato per la classe %1 ").arg(className));
        }
    }
}

}  // namespace
