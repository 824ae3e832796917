// A class's file holds the class and all its parts, and after every step exactly what the window
// shows as confirmed: one edit at a time (another is settled before an edit begins), no store of a
// class while a record of it is in edit, and Cancel puts the whole class back. The roads are those
// a user met; each file is read back.

#include "DCorvix.h"
#include "DialogAnswers.h"
#include "FWexmoorEnt.h"
#include "MDictionary.h"
#include "MainRoadFixture.h"
#include "VtPermaExposer.h"
#include "VtPermaSelector.h"
#include "VtXActnList.h"
#include "VtXDbGrid.h"

#include <QFile>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace corvix;

namespace {

QString Str(const char* text)
{
    return QString::fromUtf8(text);
}

class ClassFileTest : public mainroad::MainRoadSampleTest {
protected:
    void SetUp() override
    {
        MainRoadSampleTest::SetUp();
        Open(Folder());
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_NO_FATAL_FAILURE(SelectSideBar(1));
    }
    QByteArray File(const QString& relative) const
    {
        QFile file(Folder() + relative);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QByteArray Customer() const { return File(Str("Sales/XMLClasses/TDictTable.TCustomer.1.xml")); }
    QByteArray Product() const { return File(Str("XMLClasses/TDictTable.TProduct.1.xml")); }
    void OnClass(const char* name, QWidget* page)
    {
        ASSERT_TRUE(dm->JumpToClass(Str(name)));
        window->pcMain->setCurrentWidget(page);
    }
    void ClickTab(QWidget* page)
    {
        QTabBar* bar = window->pcMain->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(window->pcMain->indexOf(page)).center());
        ASSERT_EQ(window->pcMain->currentWidget(), page);
    }
    // A command run as from the control that has the focus.
    void Run(QWidget* focus, const char* action)
    {
        focus->setFocus();
        window->ActionList->UpdateActions();
        window->Action(Str(action))->Execute();
    }
    // Confirm and Cancel by their keys, from the control that has the focus.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QWidget* focus = QApplication::focusWidget();
        window->ActionList->UpdateActions();
        QTest::keyClick(focus ? focus : window.get(), key, modifiers);
    }
    void Confirm() { Key(Qt::Key_Return, Qt::ControlModifier); }
    void Cancel() { Key(Qt::Key_Escape, Qt::ShiftModifier); }
    static bool Editing(const TDataSet* dataSet) { return dataSet->State() == dsEdit || dataSet->State() == dsInsert; }
};

// Beginning an edit anywhere stores the one pending first, shown as confirmed, or stops on its
// error; the file never holds a value the window does not show as confirmed.
TEST_F(ClassFileTest, AnEditPendingIsSettledBeforeAnotherBegins)
{
    // A class's Description, then a new field on the fields page, confirmed by its key.
    ASSERT_NO_FATAL_FAILURE(OnClass("TCustomer", window->tsTables));
    Type(window->tsTables, "DESCRIPTION", Str("Clienti confermati"));
    ASSERT_NO_FATAL_FAILURE(ClickTab(window->tsFields));
    EXPECT_TRUE(Editing(dm->tbTables()));
    Run(window->dgFields, "VtDataSetInsert");
    EXPECT_EQ(dm->tbTables()->State(), dsBrowse);
    EXPECT_TRUE(Customer().contains("Clienti confermati"));
    Type(window->tsFields, "FLDLGNAME", Str("Marker"));
    Type(window->tsFields, "FLDLEN", Str("12"));
    Confirm();
    EXPECT_EQ(dm->tbFields()->State(), dsBrowse) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(Customer().contains("<FldLgName>Marker"));
    // Cancel on the classes page has nothing left to undo: the file and the window agree.
    ASSERT_NO_FATAL_FAILURE(ClickTab(window->tsTables));
    Cancel();
    EXPECT_EQ(dm->tbTables()->FieldByName(Str("Description"))->AsString(), Str("Clienti confermati"));

    // A field's Description, then the class's Description typed: the field is stored first; the
    // class's own edit, cancelled, leaves no trace.
    ASSERT_NO_FATAL_FAILURE(ClickTab(window->tsFields));
    ASSERT_TRUE(dm->tbFields()->Locate(Str("FldLgName"), Str("Code"), {}));
    Type(window->tsFields, "DESCRIPTION", Str("Codice confermato"));
    ASSERT_NO_FATAL_FAILURE(ClickTab(window->tsTables));
    Type(window->tsTables, "DESCRIPTION", Str("Mai confermata"));
    EXPECT_EQ(dm->tbFields()->State(), dsBrowse);
    EXPECT_TRUE(Customer().contains("Codice confermato"));
    Cancel();
    EXPECT_FALSE(Customer().contains("Mai confermata"));
    EXPECT_FALSE(Editing(dm->tbTables()));

    // A new field its own Confirm refuses (no length), then Delete of an index answered Yes: the
    // field's error stops the delete, and the file is as it was.
    const QByteArray before = Customer();
    ASSERT_NO_FATAL_FAILURE(ClickTab(window->tsFields));
    Run(window->dgFields, "VtDataSetInsert");
    Type(window->tsFields, "FLDLGNAME", Str("NoLength"));
    Type(window->tsFields, "FLDLEN", Str("0"));
    ASSERT_NO_FATAL_FAILURE(ClickTab(window->tsIndex));
    const int indexes = dm->tbIndex()->RecordCount();
    errors.clear();
    {
        // Nothing is asked: the settling fails before the question.
        test::TAnswers none;
        Run(window->dgIndex, "VtDataSetDelete");
    }
    EXPECT_FALSE(errors.isEmpty());
    EXPECT_EQ(dm->tbIndex()->RecordCount(), indexes);
    EXPECT_EQ(Customer(), before);
    EXPECT_EQ(dm->tbFields()->State(), dsInsert);
    Cancel();
    EXPECT_EQ(Customer(), before);

    // A module's Description, then "Ripara": the module is stored as confirmed, no longer in edit.
    ASSERT_NO_FATAL_FAILURE(SelectSideBar(0));
    ASSERT_TRUE(dm->tbModels()->Locate(Str("ModName"), Str("Sales"), loCaseInsensitive));
    Type(window->tsModels, "DESCRIPTION", Str("Vendite confermate"));
    QTest::mouseClick(window->btRipara, Qt::LeftButton);
    EXPECT_EQ(dm->tbModels()->State(), dsBrowse);
    EXPECT_TRUE(File(Str("XMLModules/TDictModule.SALES.1.xml")).contains("Vendite confermate"));
}

// The one routine every write of the window passes refuses a class whose record is in edit.
TEST_F(ClassFileTest, NoStoreWritesAClassWhileARecordOfItIsInEdit)
{
    ASSERT_NO_FATAL_FAILURE(OnClass("TCustomer", window->tsFields));
    const QByteArray before = Customer();
    Type(window->tsFields, "DESCRIPTION", Str("Mai confermata"));
    ASSERT_TRUE(Editing(dm->tbFields()));
    EXPECT_THROW(dm->StoreObject(dm->CurrentTable()), EDatabaseError);
    EXPECT_EQ(Customer(), before);
}

// An index renamed as the primary key made itself primary and its fields required; Cancel puts the
// whole class back, with its change flags, so that the class's next confirmed change is the only
// one in its file and nothing is left unstored.
TEST_F(ClassFileTest, CancelPutsTheWholeClassBack)
{
    ASSERT_NO_FATAL_FAILURE(OnClass("TProduct", window->tsIndex));
    // The primary key's name made free: its index deleted, as confirmed.
    ASSERT_TRUE(dm->tbIndex()->Locate(Str("KeyLgName"), Str("PK_TPRODUCT"), loCaseInsensitive));
    {
        test::TAnswers answers;
        answers.Message(mrYes);
        Run(window->dgIndex, "VtDataSetDelete");
    }
    const QByteArray before = Product();
    ASSERT_FALSE(before.contains("PK_TPRODUCT"));
    ASSERT_TRUE(dm->tbIndex()->Locate(Str("KeyLgName"), Str("TProduct2"), loCaseInsensitive));
    Type(window->tsIndex, "KEYLGNAME", Str("PK_TPRODUCT"));
    QTest::keyClick(window->Editor(window->tsIndex, Str("KEYLGNAME")), Qt::Key_Tab);
    ASSERT_TRUE(dm->CurrentTable()->GetFieldByPhName(Str("PRICE"))->GetFldRqd()) << errors.join(u'\n').toStdString();
    Cancel();
    TDictTable* product = dm->CurrentTable();
    EXPECT_FALSE(product->GetFieldByPhName(Str("PRICE"))->GetFldRqd());
    ASSERT_NE(product->GetIndexByName(Str("TProduct2")), nullptr);
    EXPECT_FALSE(product->GetIndexByName(Str("TProduct2"))->GetKeyPrimary());
    EXPECT_FALSE(product->IsChanged());
    ASSERT_NO_FATAL_FAILURE(ClickTab(window->tsTables));
    Type(window->tsTables, "DESCRIPTION", Str("Prodotti"));
    Confirm();
    // The class's own Description, the last of the file, is the only line that changed.
    QByteArray expected = before;
    const qsizetype at = expected.lastIndexOf("<Description>Product</Description>");
    ASSERT_GE(at, 0);
    expected.replace(at, qsizetype(sizeof("<Description>Product")) - 1, "<Description>Prodotti");
    EXPECT_EQ(Product(), expected) << "the file differs by more than the class's Description";
    EXPECT_TRUE(dm->UnstoredObjects().isEmpty());
}

// Confirm and Cancel act on the one pending edit from any page and by their keys: a duplicated
// class confirmed with its source's name is refused in the system's words, and cancelled.
TEST_F(ClassFileTest, ConfirmAndCancelReachThePendingEditFromEveryPage)
{
    ASSERT_NO_FATAL_FAILURE(OnClass("TCustomer", window->tsTables));
    const int classes = dm->tbTables()->RecordCount();
    Run(window->dgTables, "actnClone");
    ASSERT_EQ(dm->tbTables()->State(), dsEdit);
    // The page shown changes by its keys from anywhere.
    window->Editor(window->tsTables, Str("DESCRIPTION"))->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(window->pcMain->currentWidget(), window->tsFields);
    errors.clear();
    Confirm();
    EXPECT_EQ(errors, QStringList{Str("La classe TCustomer esiste già: cambiare il nome della classe")});
    EXPECT_EQ(dm->tbTables()->State(), dsEdit);
    Cancel();
    EXPECT_EQ(dm->tbTables()->State(), dsBrowse);
    EXPECT_EQ(dm->tbTables()->RecordCount(), classes);
    EXPECT_TRUE(window->dgFields->isEnabled());
    // Both stand in the "Dati" menu with their keys.
    EXPECT_EQ(window->Action(Str("VtDataSetPost"))->ShortCut(), QKeySequence(Str("Ctrl+Return")));
    EXPECT_EQ(window->Action(Str("VtDataSetCancel"))->ShortCut(), QKeySequence(Str("Shift+Esc")));
}

// Smaller roads of the same window: a title double-clicked sorts and edits nothing; a class that
// others refer to is deleted only once the question names them; a new part added and cancelled
// leaves nothing to ask about before a build.
TEST_F(ClassFileTest, TitlesReferencesAndACancelledNewPart)
{
    ASSERT_NO_FATAL_FAILURE(OnClass("TCustomer", window->tsTables));
    TVtXDbGrid* grid = window->dgTables;
    const QPoint title = grid->CellRect(grid->IndicatorOffset() + 1, 0).center();
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, title);
    EXPECT_EQ(dm->tbTables()->State(), dsBrowse);
    {
        test::TAnswers answers;
        answers.Message(mrNo);
        Run(grid, "VtDataSetDelete");
        ASSERT_EQ(answers.messages.size(), 1);
        EXPECT_TRUE(answers.messages.first().contains(Str("TSalesOrder"))) << answers.messages.first().toStdString();
    }
    EXPECT_TRUE(dm->tbTables()->Locate(Str("TabLgName"), Str("TCustomer"), {}));

    ASSERT_NO_FATAL_FAILURE(OnClass("TStockMovement", window->tsRelations));
    Run(window->dgRelations, "VtDataSetInsert");
    ASSERT_EQ(dm->tbRelations()->State(), dsInsert);
    Cancel();
    EXPECT_TRUE(dm->UnstoredObjects().isEmpty());
    test::TAnswers none;
    window->LeaveEdit(TfmWexmoorEnt::lvDictionary);
    EXPECT_TRUE(none.messages.isEmpty());
}

}  // namespace
