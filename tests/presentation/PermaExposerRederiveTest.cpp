// Objects that write attributes while they are read (a place or a translated label derived again
// on every reading) must not move the cursor of the exposer that reads them.
#include "PermaExposer.h"
#include "PresentationLibrary.h"

#include "ExposerTestModel.h"
#include "PermaTestBroker.h"
#include "db/DataSource.h"

#include <gtest/gtest.h>

namespace corvix {
namespace {

using namespace permatest;

// A link that keeps a window of records, as a grid does.
class TWindowLink : public TDataLink {
public:
    // The names of the records in the window, in order.
    QStringList Names()
    {
        QStringList names;
        const int active = ActiveRecord();
        for (int i = 0; i < RecordCount(); ++i) {
            SetActiveRecord(i);
            names << DataSet()->FieldByName(QStringLiteral("Name"))->AsString();
        }
        SetActiveRecord(active);
        return names;
    }
};

class PermaExposerRederiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializePresentation();
        RegisterShelfModel();
        TExpoRow::Suffix = QStringLiteral(" (it)");
        shelf = NewPermaObject<TExpoShelf>(connector.Get());
        for (const char* name : {"A", "B", "C", "D", "E"}) {
            TPermaHolder<TExpoRow> row = NewPermaObject<TExpoRow>(connector.Get());
            row->SetName(QString::fromLatin1(name));
            shelf->Rows_->Add(row.Release());
        }
        ds.SetMode(amContent);
        ds.SetContainerName(QStringLiteral("Rows"));
        source.SetDataSet(&ds);
    }
    QString Name() const { return ds.FieldByName(QStringLiteral("Name"))->AsString(); }

    TDefaultTestConnector connector;
    TPermaHolder<TExpoShelf> shelf;
    TPermaExposer ds;
    TDataSource source;
};

// The first reading of every row after a new subject, a move or a change of language writes
// the row's derived attributes: the cursor stays where the navigation put it.
TEST_F(PermaExposerRederiveTest, DerivedAttributesWrittenOnReadingLeaveTheCursorInPlace)
{
    struct Case {
        const char* what;
        std::function<void(TExpoShelf*)> change;
    };
    const Case cases[] = {
        {"nothing changed", [](TExpoShelf*) {}},
        {"another language", [](TExpoShelf*) { TExpoRow::Suffix = QStringLiteral(" (en)"); }},
        {"a row moved", [](TExpoShelf* shelf) { shelf->Rows_->Move(3, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ds.SetSubject(nullptr);
        ds.Close();
        c.change(shelf.Get());
        ds.SetSubject(shelf.Get());
        const QString target = static_cast<TExpoRow*>(shelf->Rows_->Items(3))->Name();
        ASSERT_TRUE(ds.Locate(QStringLiteral("Name"), target, {}));
        EXPECT_EQ(Name(), target);
        EXPECT_EQ(ds.RecNo(), 4);
        ds.Next();
        EXPECT_EQ(ds.RecNo(), 5);
        EXPECT_EQ(ds.FieldByName(QStringLiteral("Place"))->AsInteger(), 5);
        // A refresh after the language changed under the open dataset keeps the record too.
        TExpoRow::Suffix = QStringLiteral(" (de)");
        ds.Refresh();
        EXPECT_EQ(ds.RecNo(), 5);
        EXPECT_EQ(ds.FieldByName(QStringLiteral("Label"))->AsString(), Name() + " (de)");
        TExpoRow::Suffix = QStringLiteral(" (it)");
    }
}

// A window of records opened on a new subject holds each row once, in the container's order,
// whether the window was there before the dataset opened or grew after.
TEST_F(PermaExposerRederiveTest, AWindowOfRecordsShowsEachRowOnce)
{
    for (const bool windowFirst : {true, false}) {
        SCOPED_TRACE(windowFirst ? "window before opening" : "window after opening");
        ds.SetSubject(nullptr);
        ds.Close();
        TExpoRow::Suffix = windowFirst ? QStringLiteral(" (en)") : QStringLiteral(" (it)");
        TWindowLink link;
        link.SetDataSource(&source);
        if (windowFirst)
            link.SetBufferCount(10);
        ds.SetSubject(shelf.Get());
        if (!windowFirst)
            link.SetBufferCount(10);
        EXPECT_EQ(link.Names(), QStringList({"A", "B", "C", "D", "E"}));
        EXPECT_EQ(Name(), "A");
    }
}

}  // namespace
}  // namespace corvix
