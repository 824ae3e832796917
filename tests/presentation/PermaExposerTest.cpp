#include "PermaExposer.h"
#include "PresentationLibrary.h"

#include "ExposerTestModel.h"
#include "PermaTestBroker.h"
#include "Variants.h"

#include <gtest/gtest.h>

namespace corvix {
namespace {

using namespace permatest;

// A master thing whose Items (parts) hold things coded A, B, C.
class PermaExposerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializePresentation();
        RegisterPermaTestModel();
        RegisterExposerTestModel();
        master = NewPermaObject<TExpoThing>(connector.Get());
        master->SetCode(QStringLiteral("M"));
        for (const char* code : {"A", "B", "C"})
            AddThing(QString::fromLatin1(code), code[0] - 'A' + 1);
        ds.SetName(QStringLiteral("Things"));
    }
    TExpoThing* AddThing(const QString& code, int quantity)
    {
        TPermaHolder<TExpoThing> thing = NewPermaObject<TExpoThing>(connector.Get());
        thing->SetCode(code);
        thing->SetQuantity(quantity);
        master->Items_->Add(thing.Release());
        return static_cast<TExpoThing*>(master->Items_->Items(master->Items_->Count() - 1));
    }
    void OpenItems()
    {
        ds.SetMode(amContent);
        ds.SetContainerName(QStringLiteral("Items"));
        ds.SetSubject(master.Get());
    }
    TExpoThing* Item(int index) const { return static_cast<TExpoThing*>(master->Items_->Items(index)); }
    QString Codes() const
    {
        QString codes;
        for (int i = 0; i < master->Items_->Count(); ++i)
            codes += Item(i)->Code();
        return codes;
    }
    TField* F(const char* name) const { return ds.FieldByName(QString::fromLatin1(name)); }
    TExpoThing* Current() { return static_cast<TExpoThing*>(ds.CurrentObject()); }

    TDefaultTestConnector connector;
    TPermaHolder<TExpoThing> master;
    TPermaExposer ds;
};

TEST_F(PermaExposerTest, Smoke)
{
    OpenItems();
    ASSERT_TRUE(ds.Active());
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(F("Code")->AsString(), "A");
    EXPECT_EQ(F("Code")->Size(), 10);
    ds.Next();
    EXPECT_EQ(F("Code")->AsString(), "B");
    EXPECT_EQ(ds.RecNo(), 2);
    ds.Edit();
    F("Code")->SetAsString(QStringLiteral("BB"));
    EXPECT_EQ(Item(1)->Code(), "BB");
    ds.Cancel();
    EXPECT_EQ(Item(1)->Code(), "B");
    ds.Edit();
    F("Quantity")->SetAsInteger(7);
    EXPECT_EQ(F("Total")->AsFloat(), 0.0);
    ds.Post();
    EXPECT_EQ(Item(1)->Quantity(), 7);
    ds.Insert();
    F("Code")->SetAsString(QStringLiteral("X"));
    ds.Post();
    EXPECT_EQ(Codes(), "AXBC");
    ds.Append();
    F("Code")->SetAsString(QStringLiteral("Z"));
    ds.Post();
    EXPECT_EQ(Codes(), "AXBCZ");
    ds.First();
    ds.Delete();
    EXPECT_EQ(Codes(), "XBCZ");
    EXPECT_EQ(F("Code")->AsString(), "X");
}

}  // namespace
}  // namespace corvix
