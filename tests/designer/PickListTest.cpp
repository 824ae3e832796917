// The dictionary pick lists: the search rules typed into their boxes, "Seleziona" on selectable
// fields only, and the entry routines writing their choice.
#include "DesignerStartup.h"
#include "DesignerTestUtils.h"
#include "DictionaryFolder.h"
#include "DictionaryObjects.h"
#include "FElencoCampiEnt.h"
#include "FElencoModelliEnt.h"
#include "FElencoTabelleEnt.h"
#include "MDictionary.h"
#include "MemDataSet.h"
#include "PermaXMLBroker.h"
#include "SmallDictionary.h"
#include "VtDB.h"
#include "VtPermaExposer.h"
#include "VtPermaSelector.h"
#include "VtXButtonEdit.h"
#include "VtXControls.h"
#include "VtXDbGrid.h"

#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace corvix;

namespace {

class PickListTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitializeLibraryUnits(); }
    void SetUp() override
    {
        test::WriteSmallDictionary(folder.Path());
        dictionary.Open(folder.Path());
    }
    TPermaConnector* Connector() const { return dictionary.Connector(); }

    test::TempFolder folder;
    TDictionaryFolder dictionary;
};

// A text field in a dataset of its own, shown in a button edit: what the main window's pickers
// write into.
struct EditedRecord {
    EditedRecord()
    {
        data.defs = {{QStringLiteral("Target"), ftString, 40}};
        data.rows.push_back({1, {QStringLiteral("old")}});
        source.SetDataSet(&data);
        data.Open();
        edit.SetDataSource(&source);
        edit.SetDataField(QStringLiteral("Target"));
    }
    test::TMemDataSet data;
    TDataSource source;
    TVtXDBButtonEdit edit;
};

TEST_F(PickListTest, TheModuleListLocatesByNameAndDescriptionIgnoringCase)
{
    struct Case {
        const char* name;
        const char* description;
        const char* expected;
    };
    // Each row starts from empty boxes on the first module, Sales.
    const Case cases[] = {
        {"sT", "", "Stock"},        // the first letters, any case
        {"se", "", "Services"},     // Sales comes first but does not start so
        {"", "GOO", "Stock"},       // the description alone
        {"s", "serv", "Services"},  // both boxes: both fields
        {"st", "zz", "Stock"},      // a failed locate leaves the cursor where the name put it
        {"x", "", "Sales"},         // so does an unknown name
    };
    TfmElencoModelli form;
    form.tbModels->SetConnector(Connector());
    form.tbModels->Open();
    form.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.description);
        form.edRicNome->clear();
        form.edRicDesc->clear();
        form.tbModels->First();
        QTest::keyClicks(form.edRicNome, QString::fromLatin1(c.name));
        QTest::keyClicks(form.edRicDesc, QString::fromLatin1(c.description));
        EXPECT_EQ(form.tbModels->FieldByName(QStringLiteral("MODNAME"))->AsString(), QString::fromLatin1(c.expected));
    }
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Selezione Modulo per la classe"));
    EXPECT_EQ(form.dgElenco->Columns()[2]->Title()->Caption(), QStringLiteral("Ubicazione"));
    test::SaveScreenshot(&form, QStringLiteral("fmElencoModelli"));
}

TEST_F(PickListTest, TheTableListAppliesTheFirstRuleThatFits)
{
    struct Case {
        const char* className;
        const char* tableName;
        const char* description;
        const char* expected;
    };
    const Case cases[] = {
        {"", "zu", "", "TBeta"},        // table name alone
        {"tg", "", "", "TGamma"},       // class name alone
        {"", "", "zeta", "TAlpha"},     // description alone
        {"tg", "al", "", "TGamma"},     // class and table name, no description: by class name
        {"ta", "be", "gam", "TGamma"},  // table name and description win over the class name
        {"tb", "", "al", "TBeta"},      // class name and description
        {"tg", "", "zeta", "TGamma"},   // they must both match: the cursor stays on the class
    };
    TfmElencoTabelle form;
    form.tbTables->SetConnector(Connector());
    form.tbTables->Open();
    form.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.className) + "/" + c.tableName + "/" + c.description);
        form.edRicNomeClasse->clear();
        form.edRicNomeTabella->clear();
        form.edRicDesc->clear();
        form.tbTables->First();
        QTest::keyClicks(form.edRicNomeClasse, QString::fromLatin1(c.className));
        QTest::keyClicks(form.edRicNomeTabella, QString::fromLatin1(c.tableName));
        QTest::keyClicks(form.edRicDesc, QString::fromLatin1(c.description));
        EXPECT_EQ(form.tbTables->FieldByName(QStringLiteral("TABLGNAME"))->AsString(), QString::fromLatin1(c.expected));
    }
    test::SaveScreenshot(&form, QStringLiteral("fmElencoTabelle"));
}

// The four columns of the table list fit its grid: neither its scroll bar, nor the keys moving to the
// last column, scroll any of them out of view; a grid made narrower scrolls, and wider shows all
// again.
TEST_F(PickListTest, TheTableListKeepsItsColumnsThatFitInView)
{
    TfmElencoTabelle form;
    form.tbTables->SetConnector(Connector());
    form.tbTables->Open();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    TVtXDbGrid* grid = form.dgElenco;
    const auto shown = [grid] {
        QStringList titles;
        for (const TGridPaintItem& item : grid->PaintPlan())
            if (item.Kind == TGridPaintItem::pkText && item.Row == 0 && item.Col >= grid->IndicatorOffset())
                titles << item.Text;
        return titles;
    };
    const QStringList all = shown();
    ASSERT_EQ(all.size(), 4) << all.join(u'|').toStdString();
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    QTest::mouseClick(grid->horizontalScrollBar(), Qt::LeftButton, {},
                      QPoint(grid->horizontalScrollBar()->width() - 30, grid->horizontalScrollBar()->height() / 2));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_End);
    EXPECT_EQ(shown(), all);
    test::SaveScreenshot(&form, QStringLiteral("fmElencoTabelle_lastColumn"));
    form.resize(260, form.height());
    QTest::keyClick(grid, Qt::Key_End);
    EXPECT_LT(shown().size(), 4);
    form.resize(900, form.height());
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(), all);
}

// The class list opened from an edit holding a class: its name is in the class box, and a click
// there and the letters typed replace it; Return takes the class they find, the one highlighted.
TEST_F(PickListTest, TypingInTheClassBoxReplacesTheClassGivenAndReturnTakesTheMatch)
{
    EditedRecord record;
    record.edit.setText(QStringLiteral("TAlpha"));
    QString typed;
    QString highlighted;
    test::WhenModal([&](QWidget* modal) {
        auto* form = qobject_cast<TfmElencoTabelle*>(modal);
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        EXPECT_EQ(form->edRicNomeClasse->text(), QStringLiteral("TAlpha"));
        QTest::mouseClick(form->edRicNomeClasse, Qt::LeftButton, {}, form->edRicNomeClasse->rect().center());
        QTest::keyClicks(form->edRicNomeClasse, QStringLiteral("tg"));
        typed = form->edRicNomeClasse->text();
        highlighted = form->tbTables->FieldByName(QStringLiteral("TABLGNAME"))->AsString();
        test::SaveScreenshot(form, QStringLiteral("fmElencoTabelle_typed"));
        QTest::keyClick(form->edRicNomeClasse, Qt::Key_Return);
    });
    SelectDictClass(Connector(), &record.edit);
    EXPECT_EQ(typed, QStringLiteral("tg"));
    EXPECT_EQ(highlighted, QStringLiteral("TGamma"));
    EXPECT_EQ(record.edit.text(), QStringLiteral("TGamma"));
}

TEST_F(PickListTest, TheFieldListChoosesOnlySelectableTypes)
{
    TfmElencoCampi form;
    form.DictConnector = Connector();
    form.CampiSelezionabili = {29};
    form.ShowClass(QStringLiteral("TGamma"));
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Elenco campi della tabella TGamma"));
    // It opens on the container, the first selectable field.
    EXPECT_EQ(form.tbFields->FieldByName(QStringLiteral("FLDPHNAME"))->AsString(), QStringLiteral("ITEMS"));
    EXPECT_TRUE(form.bbOK->isEnabled());
    test::SaveScreenshot(&form, QStringLiteral("fmElencoCampi"));
    // Typing moves the cursor, and the button follows each scroll.
    QTest::keyClicks(form.edRicNome, QStringLiteral("ow"));
    EXPECT_EQ(form.tbFields->FieldByName(QStringLiteral("FLDPHNAME"))->AsString(), QStringLiteral("OWNER"));
    EXPECT_FALSE(form.bbOK->isEnabled());
    form.edRicNome->clear();
    QTest::keyClicks(form.edRicDesc, QStringLiteral("it"));
    EXPECT_TRUE(form.bbOK->isEnabled());
    // A double click on a row that cannot be chosen chooses nothing.
    form.tbFields->First();
    form.dgElenco->OnDblClick(form.dgElenco);
    EXPECT_TRUE(form.isVisible());

    // A class without selectable fields opens on its first field; no class or no fields: empty.
    const std::pair<const char*, const char*> others[] = {{"TBeta", "NAME"}, {"TAlpha", ""}, {"TNoSuchClass", ""}};
    for (const auto& [className, first] : others) {
        SCOPED_TRACE(className);
        form.ShowClass(QString::fromLatin1(className));
        const bool hasRows = form.tbFields->Active() && !form.tbFields->IsEmpty();
        EXPECT_EQ(hasRows ? form.tbFields->FieldByName(QStringLiteral("FLDPHNAME"))->AsString() : QString(),
                  QString::fromLatin1(first));
        EXPECT_FALSE(form.bbOK->isEnabled());
    }
}

TEST_F(PickListTest, SelectModuleForClassAnswersTheChoiceOnSelezionaOnly)
{
    for (const bool choose : {true, false}) {
        SCOPED_TRACE(choose);
        QString moduleName = QStringLiteral("ser");
        test::WhenModal([choose](QWidget* modal) {
            auto* form = qobject_cast<TfmElencoModelli*>(modal);
            ASSERT_NE(form, nullptr);
            // The name given is in the name box, and the cursor on the module it starts.
            EXPECT_EQ(form->edRicNome->text(), QStringLiteral("ser"));
            EXPECT_EQ(form->tbModels->FieldByName(QStringLiteral("MODNAME"))->AsString(), QStringLiteral("Services"));
            QTest::mouseClick(choose ? form->bbOK : form->bbCancel, Qt::LeftButton);
        });
        EXPECT_EQ(SelectModuleForClass(Connector(), moduleName), choose);
        EXPECT_EQ(moduleName, choose ? QStringLiteral("Services") : QStringLiteral("ser"));
    }
}

TEST_F(PickListTest, APickWritesTheEditAndPutsItsDatasetInEditState)
{
    enum Routine { Table, Class, Field };
    struct Case {
        Routine routine;
        const char* typed;  // the edit's text before the pick
        bool choose;
        const char* expected;
    };
    const Case cases[] = {
        {Table, "be", true, "BETA"}, {Class, "tb", true, "TBeta"}, {Field, "i", true, "ITEMS"},
        {Table, "be", false, "be"},  {Class, "tb", false, "tb"},   {Field, "i", false, "i"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.routine) + c.typed + (c.choose ? " chosen" : " cancelled"));
        EditedRecord record;
        record.edit.setText(QString::fromLatin1(c.typed));
        test::WhenModal([&c](QWidget* modal) {
            auto* form = qobject_cast<TfmElencoBase*>(modal);
            ASSERT_NE(form, nullptr);
            QTest::mouseClick(c.choose ? form->bbOK : form->bbCancel, Qt::LeftButton);
        });
        if (c.routine == Table)
            SelectDictTable(Connector(), &record.edit);
        else if (c.routine == Class)
            SelectDictClass(Connector(), &record.edit);
        else
            SelectDictField(Connector(), QStringLiteral("TGamma"), &record.edit, {29});
        EXPECT_EQ(record.edit.text(), QString::fromLatin1(c.expected));
        EXPECT_EQ(record.data.State(), c.choose ? dsEdit : dsBrowse);
        if (c.choose) {
            record.data.Post();
            EXPECT_EQ(record.data.FieldByName(QStringLiteral("Target"))->AsString(), QString::fromLatin1(c.expected));
        }
    }
}

}  // namespace
