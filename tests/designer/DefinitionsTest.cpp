// The main window's definitions made with the mouse: a new index and a new relation through their
// definition buttons and the field-list dialog, built into a real database; names picked with a
// "..." button kept through the boxes ticked after them; modules that still own classes; the
// triggers list; a class moved to another module.

#include "DCorvix.h"
#include "DQxDbManager.h"
#include "DialogAnswers.h"
#include "FDBStructureEnt.h"
#include "FDefIndiceEnt.h"
#include "FElencoModelliEnt.h"
#include "FElencoTabelleEnt.h"
#include "FLogResult.h"
#include "FLogin.h"
#include "MainRoadFixture.h"
#include "Screenshots.h"
#include "TestDatabase.h"
#include "VtDBXpress.h"
#include "VtPathMacros.h"
#include "VtPermaExposer.h"
#include "VtPermaSelector.h"
#include "VtXActnList.h"
#include "VtXButtonEdit.h"
#include "VtXControls.h"
#include "VtXDbGrid.h"
#include "dbx/SqlConnection.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace corvix;
using corvix::mainroad::AcceptLogin;
using corvix::mainroad::MainRoadSampleTest;

namespace {

class DefinitionsTest : public MainRoadSampleTest {
protected:
    // The file of a dictionary object, wherever its module keeps it.
    QString ObjectFile(const QString& fileName) const
    {
        QDirIterator it(Folder(), {fileName}, QDir::Files, QDirIterator::Subdirectories);
        return it.hasNext() ? it.next() : QString();
    }
    QString ClassText(const char* className) const
    {
        return test::FileText(ObjectFile(QStringLiteral("TDictTable.%1.1.xml").arg(QLatin1String(className))));
    }
    // A class of the classes item on one of its pages.
    void ShowClass(const char* className, QWidget* page)
    {
        SelectSideBar(1);
        ASSERT_TRUE(dm->JumpToClass(QString::fromLatin1(className)));
        window->pcMain->setCurrentWidget(page);
    }
    // A command's button on its tool bar, clicked as it is after the idle update.
    void ClickCommand(QToolBar* bar, const char* name)
    {
        window->ActionList->UpdateActions();
        QAction* action = window->Action(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        ASSERT_TRUE(action->isEnabled()) << name;
        QWidget* button = bar->widgetForAction(action);
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void ClickButton(const char* name)
    {
        window->ActionList->UpdateActions();
        auto* button = window->findChild<QToolButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void ClickBox(QWidget* page, const char* field)
    {
        auto* box = qobject_cast<QCheckBox*>(window->Editor(page, QString::fromLatin1(field)));
        ASSERT_NE(box, nullptr) << field;
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    // The "..." of a button edit, its table list answered by choosing the row of that value.
    void PickClass(test::TAnswers& answers, QWidget* page, const char* field, const char* column, const char* value)
    {
        auto* edit = qobject_cast<TVtXDBButtonEdit*>(window->Editor(page, QString::fromLatin1(field)));
        ASSERT_NE(edit, nullptr) << field;
        bool chosen = false;
        answers.Dialog([&](QDialog* dialog) {
            auto* list = qobject_cast<TfmElencoTabelle*>(dialog);
            EXPECT_NE(list, nullptr);
            if (!list)
                return int(mrCancel);
            list->show();
            chosen = list->tbTables->Locate(QString::fromLatin1(column), QString::fromLatin1(value), {});
            QTest::mouseClick(chosen ? list->bbOK : list->bbCancel, Qt::LeftButton);
            list->hide();
            return int(list->ModalResult());
        });
        QTest::mouseClick(edit, Qt::LeftButton, {}, edit->ButtonRect().center());
        ASSERT_TRUE(chosen) << value;
        EXPECT_EQ(edit->text(), QString::fromLatin1(value));
    }
    QString EditorText(QWidget* page, const char* field) const
    {
        auto* edit = qobject_cast<QLineEdit*>(window->Editor(page, QString::fromLatin1(field)));
        return edit ? edit->text() : QString();
    }
};

QStringList Items(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

// The field-list dialog answered with the mouse: what it offers and uses on entry is kept, the
// fields named are double-clicked over to the used list, then OK.
test::TAnswers::TAnswer ChooseFields(const QStringList& names, QStringList* offered, QStringList* used)
{
    return [=](QDialog* dialog) {
        auto* form = qobject_cast<TfmDefIndice*>(dialog);
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(mrCancel);
        form->show();
        *offered = Items(form->lbCampidis);
        *used = Items(form->lbCampiUtil);
        for (const QString& name : names) {
            const QList<QListWidgetItem*> found = form->lbCampidis->findItems(name, Qt::MatchExactly);
            EXPECT_EQ(found.size(), 1) << name.toStdString();
            if (found.isEmpty())
                continue;
            const QRect rect = form->lbCampidis->visualItemRect(found.first());
            QTest::mouseClick(form->lbCampidis->viewport(), Qt::LeftButton, {}, rect.center());
            QTest::mouseDClick(form->lbCampidis->viewport(), Qt::LeftButton, {}, rect.center());
        }
        test::SaveScreenshot(form, QStringLiteral("Definitions_fmDefIndice"));
        QTest::mouseClick(form->bbOK, Qt::LeftButton);
        form->hide();
        return int(form->ModalResult());
    };
}

// An index and a relation of TCategory made with the mouse alone: "Nuovo", the definition buttons
// answered in the field-list dialog, the referenced table picked with "...", a box ticked, Confirm.
// Both are written to the class's file and built into the sample's database.
TEST_F(DefinitionsTest, ANewIndexAndRelationAreMadeWithTheMouseAndBuiltIntoTheDatabase)
{
    test::PrepareFirebirdEnvironment();
    test::Override<QString> macro{DictionaryPathMacro, SetDictionaryPathMacro};
    Open(Folder());
    ShowClass("TCategory", window->tsIndex);
    test::TAnswers answers;
    QStringList offered, used;

    // A new index: its own empty field list, a numbered name; the fields come from the dialog.
    const int indexes = dm->tbIndex()->RecordCount();
    ASSERT_GE(indexes, 1);
    ClickCommand(window->toDati, "VtDataSetInsert");
    ASSERT_EQ(dm->tbIndex()->State(), dsInsert);
    EXPECT_EQ(static_cast<QListWidget*>(window->lbDefIndice)->count(), 0);
    EXPECT_EQ(EditorText(window->tsIndex, "KEYLGNAME"), QStringLiteral("TCategory2"));
    answers.Dialog(ChooseFields({"NAME"}, &offered, &used));
    ClickButton("btDefIndice");
    EXPECT_EQ(offered, QStringList({"ID", "DX", "CODE", "NAME"}));
    EXPECT_TRUE(used.isEmpty());
    EXPECT_EQ(Items(static_cast<QListWidget*>(window->lbDefIndice)), QStringList({"NAME"}));
    EXPECT_EQ(window->focusWidget(), window->Editor(window->tsIndex, QStringLiteral("KEYLGNAME")));
    test::SaveScreenshot(window.get(), QStringLiteral("Definitions_tsIndex"));
    QTest::mouseClick(window->btConferma, Qt::LeftButton);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    ASSERT_EQ(dm->tbIndex()->State(), dsBrowse);
    EXPECT_EQ(dm->tbIndex()->RecordCount(), indexes + 1);
    const QString index = ClassText("TCategory");
    EXPECT_TRUE(index.contains(QRegularExpression(
        QStringLiteral(
            "<KeyLgName>TCategory2</KeyLgName>.*<KeyFlds>NAME</KeyFlds>.*<Description>TCategory2</Description>"),
        QRegularExpression::DotMatchesEverythingOption)))
        << index.toStdString();

    // A new relation: the referenced table picked, a box ticked (the pick stays), the fields of
    // both tables from the dialog; the name follows what was picked.
    window->pcMain->setCurrentWidget(window->tsRelations);
    ClickCommand(window->toDati, "VtDataSetInsert");
    ASSERT_EQ(dm->tbRelations()->State(), dsInsert);
    EXPECT_EQ(static_cast<QListWidget*>(window->lbRellgtFlds)->count(), 0);
    PickClass(answers, window->tsRelations, "RELLOOKTAB", "TABPHNAME", "CATEGORY");
    ClickBox(window->tsRelations, "RELACTIVE");
    EXPECT_EQ(EditorText(window->tsRelations, "RELLOOKTAB"), QStringLiteral("CATEGORY"));
    answers.Dialog(ChooseFields({"CODE"}, &offered, &used));
    ClickButton("btDefCampiSorgenti");
    EXPECT_TRUE(offered.contains(QStringLiteral("CODE")));
    answers.Dialog(ChooseFields({"ID"}, &offered, &used));
    ClickButton("btDefCampiLookup");
    EXPECT_EQ(offered, QStringList({"ID", "DX", "CODE", "NAME"}));
    EXPECT_EQ(Items(static_cast<QListWidget*>(window->lbRellgtFlds)), QStringList({"CODE"}));
    EXPECT_EQ(Items(static_cast<QListWidget*>(window->lbRellktFlds)), QStringList({"ID"}));
    EXPECT_EQ(EditorText(window->tsRelations, "RELNAME"), QStringLiteral("CATEGORY_ID"));
    test::SaveScreenshot(window.get(), QStringLiteral("Definitions_tsRelations"));
    QTest::mouseClick(window->btConferma, Qt::LeftButton);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    ASSERT_EQ(dm->tbRelations()->State(), dsBrowse);
    const QString relation = ClassText("TCategory");
    EXPECT_TRUE(relation.contains(QRegularExpression(
        QStringLiteral("<RelName>CATEGORY_ID</RelName>\\s*<RelLookTab>CATEGORY</RelLookTab>.*<RelLgTFlds>CODE</"
                       "RelLgTFlds>\\s*<RelLkTFlds>ID</RelLkTFlds>.*<RelActive>TRUE</RelActive>"),
        QRegularExpression::DotMatchesEverythingOption)))
        << relation.toStdString();

    // The database built from the window holds both: the class alone (the filter of the table list),
    // without the persistence support, whose keys are on CLASS and ID, which no dictionary field names.
    QTest::mouseClick(window->toFile->widgetForAction(window->Action(QStringLiteral("acFilterTable"))), Qt::LeftButton);
    ASSERT_EQ(dm->TableFilter(), QStringLiteral("CATEGORY"));
    TfmDBStructureEnt structure;
    structure.ProgressWindow = &progress;
    // The commands follow the confirmed relation at the idle update, as before a user's click.
    window->ActionList->UpdateActions();
    window->Action(QStringLiteral("DBStruct"))->trigger();
    ASSERT_TRUE(structure.isVisible());
    const QList<QListWidgetItem*> aliases =
        structure.lbAlias->findItems(QStringLiteral("OrderAndStock"), Qt::MatchExactly);
    ASSERT_EQ(aliases.size(), 1);
    structure.lbAlias->setCurrentItem(aliases.first());
    answers.Message(mrYes).Dialog(AcceptLogin);
    structure.alStruttura->UpdateActions();
    structure.OpenDB->trigger();
    const QString database = Folder() + QStringLiteral("OrderAndStock.fdb");
    ASSERT_TRUE(structure.dmQxDbManager()->SQLMetaData()->Connected());
    QStringList log;
    answers.Message(mrYes).Dialog([&](QDialog* dialog) {
        if (auto* shown = qobject_cast<TfmLogResult*>(dialog))
            log = shown->LogResult;
        return int(mrOk);
    });
    structure.cbUsaFiltroModuli->setChecked(false);
    ASSERT_TRUE(structure.cbUsaFiltroAttivo->isChecked());
    structure.cbPO->setChecked(false);
    structure.alStruttura->UpdateActions();
    structure.CreateDB->trigger();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    // The class's table is made; only the views and procedures over tables not built fail.
    EXPECT_TRUE(log.join(u'\n').contains(QStringLiteral("Tabelle create: 1,"))) << log.join(u'\n').toStdString();
    // The summary names the table made; no other line speaks of it.
    QStringList others = log;
    EXPECT_EQ(others.removeAll(QStringLiteral("Create: CATEGORY")), 1) << log.join(u'\n').toStdString();
    EXPECT_FALSE(others.join(u'\n').contains(QStringLiteral("CATEGORY"))) << log.join(u'\n').toStdString();
    structure.dmQxDbManager()->SQLMetaData()->Close();
    structure.hide();
    QFile script(folder.Path() + QStringLiteral("/check.sql"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("SHOW INDEX CATEGORY;\nSHOW TABLE CATEGORY;\n");
    script.close();
    const test::IsqlResult shown = test::RunIsql(database, script.fileName());
    EXPECT_EQ(shown.ExitCode, 0) << shown.Errors.toStdString();
    EXPECT_TRUE(shown.Output.contains(QRegularExpression(QStringLiteral("TCATEGORY2 INDEX ON CATEGORY\\(NAME\\)"))))
        << shown.Output.toStdString();
    EXPECT_TRUE(shown.Output.contains(
        QRegularExpression(QStringLiteral("CATEGORY_ID:\\s*Foreign key \\(CODE\\)\\s*References CATEGORY \\(ID\\)"))))
        << shown.Output.toStdString();
}

// A class picked with "..." and a box ticked before Confirm: both are stored.
TEST_F(DefinitionsTest, APickStaysWhenABoxIsTickedAfterIt)
{
    Open(Folder());
    struct Case {
        const char* className;
        const char* fieldName;  // the field of the class edited; none for the class itself
        const char* picked;     // the editor of the "..." and the class picked there
        const char* pick;
        const char* box;  // the box ticked after it
        const char* stored[2];
    };
    const Case cases[] = {
        {"TPaymentTerm",
         nullptr,
         "PARENTCLASSNAME",
         "TProduct",
         "TABCACHE",
         {"<ParentClassName>TProduct</ParentClassName>", "<TabCache>TRUE</TabCache>"}},
        {"TCustomer",
         "ADDRESS",
         "FLDLKCLASS",
         "TCategory",
         "FLDRDONLY",
         {"<FldLkClass>TCategory</FldLkClass>", "<FldRdOnly>TRUE</FldRdOnly>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picked);
        QWidget* page = c.fieldName ? window->tsFields : window->tsTables;
        ShowClass(c.className, page);
        if (c.fieldName)
            ASSERT_TRUE(dm->tbFields()->Locate(QStringLiteral("FldPhName"), QString::fromLatin1(c.fieldName), {}));
        test::TAnswers answers;
        PickClass(answers, page, c.picked, "TABLGNAME", c.pick);
        ClickBox(page, c.box);
        EXPECT_EQ(EditorText(page, c.picked), QString::fromLatin1(c.pick));
        QTest::mouseClick(window->btConferma, Qt::LeftButton);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        const QString text = ClassText(c.className);
        for (const char* stored : c.stored)
            EXPECT_TRUE(text.contains(QLatin1String(stored))) << stored;
    }
}

// The triggers list: each title once, the name among them, the bodies on their own pages.
TEST_F(DefinitionsTest, TheTriggersListShowsTheirNames)
{
    Open(Folder());
    ShowClass("TStockMovement", window->tsTriggers);
    QStringList titles;
    QString name;
    for (int i = 0; i < window->dgTriggers->Columns().Count(); ++i) {
        const TColumn* column = window->dgTriggers->Columns()[i];
        if (!column->Visible())
            continue;
        titles << column->Title()->Caption();
        if (column->Field() && column->Field()->FieldName() == QLatin1String("TrgName"))
            name = column->Field()->DisplayText();
    }
    EXPECT_EQ(QSet<QString>(titles.begin(), titles.end()).size(), titles.size()) << titles.join(u'|').toStdString();
    EXPECT_EQ(name, QStringLiteral("STOCKMOVEMENT_AI"));
    for (const char* body : {"Testo InterBase", "Testo Oracle", "Testo SQL Server", "Testo DB2"})
        EXPECT_FALSE(titles.contains(QLatin1String(body))) << body;
    test::SaveScreenshot(window.get(), QStringLiteral("Definitions_tsTriggers"));
}

// A module that still owns a class is refused for deletion, naming it, before any question; the
// class moved to another module leaves the module's list at once, and the module then goes.
TEST_F(DefinitionsTest, AModuleGoesOnlyWhenNothingIsLeftInIt)
{
    Open(Folder());
    dm->SetModuleFilterEnabled(true);
    SelectSideBar(0);
    ASSERT_TRUE(dm->tbModels()->Locate(QStringLiteral("ModName"), QStringLiteral("Services"), {}));
    const QString moduleFile = Folder() + QStringLiteral("XMLModules/TDictModule.SERVICES.1.xml");
    ASSERT_TRUE(QFileInfo::exists(moduleFile));
    {
        test::TAnswers none;
        ClickCommand(window->toDati, "VtDataSetDelete");
    }
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], QStringLiteral("Il modulo \"Services\" non può essere cancellato: gli appartengono ancora "
                                        "TServiceProduct"));
    EXPECT_TRUE(QFileInfo::exists(moduleFile));

    SelectSideBar(1);
    ASSERT_EQ(dm->tbTables()->RecordCount(), 1);
    test::TAnswers answers;
    answers.Dialog([](QDialog* dialog) {
        auto* list = qobject_cast<TfmElencoModelli*>(dialog);
        EXPECT_NE(list, nullptr);
        if (!list)
            return int(mrCancel);
        list->show();
        const bool found = list->tbModels->Locate(QStringLiteral("MODNAME"), QStringLiteral("Stock"), {});
        EXPECT_TRUE(found);
        QTest::mouseClick(found ? list->bbOK : list->bbCancel, Qt::LeftButton);
        list->hide();
        return int(list->ModalResult());
    });
    ClickCommand(window->toDati, "actnMoveClass");
    EXPECT_TRUE(errors.size() == 1) << errors.join(u'\n').toStdString();
    EXPECT_EQ(dm->tbTables()->RecordCount(), 0);
    EXPECT_TRUE(ClassText("TServiceProduct").contains(QStringLiteral("<ModuleName>STOCK</ModuleName>")));

    SelectSideBar(0);
    ASSERT_EQ(dm->tbModels()->FieldByName(QStringLiteral("ModName"))->AsString(), QStringLiteral("Services"));
    answers.Message(mrYes);
    ClickCommand(window->toDati, "VtDataSetDelete");
    EXPECT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(moduleFile));
}

}  // namespace
