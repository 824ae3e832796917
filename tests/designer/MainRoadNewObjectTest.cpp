// The main window over a copy of the sample: a new class's detail pages are its own, an exit asks
// for what is not stored, and the search of the class list makes what it finds current.
#include "DCorvix.h"
#include "DDBStructure.h"
#include "DialogAnswers.h"
#include "FElencoTabelleEnt.h"
#include "FVtXRicercaVCL.h"
#include "FWexmoorEnt.h"
#include "MDictionary.h"
#include "MainRoadFixture.h"
#include "PermaXMLBroker.h"
#include "TestDatabase.h"
#include "VtDBXpress.h"
#include "VtPathMacros.h"
#include "VtPermaExplorer.h"
#include "VtPermaExposer.h"
#include "VtPermaSelector.h"
#include "VtXButtonEdit.h"
#include "VtXButtons.h"
#include "VtXControls.h"
#include "VtXDBControls.h"
#include "VtXDbGrid.h"
#include "WexgGlobal.h"
#include "dbx/FirebirdDatabase.h"

#include <QComboBox>
#include <QDirIterator>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

using namespace corvix;
using corvix::mainroad::MainRoadSampleTest;

namespace {

QString Str(const char* text)
{
    return QString::fromUtf8(text);
}

class MainRoadNewObjectTest : public MainRoadSampleTest {
protected:
    // Every class file of the folder, by its path, with its text.
    QHash<QString, QByteArray> ClassFiles() const
    {
        QHash<QString, QByteArray> files;
        QDirIterator it(Folder(), {Str("TDictTable.*.xml")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files.insert(path, test::FileText(path).toUtf8());
        }
        return files;
    }
    // Whether a class file of that class is in the folder (in its module's folder or not).
    bool Stored(const QString& className) const
    {
        const QStringList paths = ClassFiles().keys();
        return std::any_of(paths.begin(), paths.end(), [&](const QString& path) {
            return path.endsWith(Str("/TDictTable.") + className + Str(".1.xml"));
        });
    }
    QString CurrentClass() const { return dm->tbTables()->FieldByName(Str("TabLgName"))->AsString(); }
    // A command on the data source of a grid, as the grid's focus chooses it.
    void Run(QWidget* grid, const char* action)
    {
        grid->setFocus();
        window->Action(QString::fromLatin1(action))->Execute();
    }
    void Confirm() { QTest::mouseClick(window->btConferma, Qt::LeftButton); }
    // The sample opened on the field page of TCustomer, the window active.
    void OpenCustomersFields()
    {
        Open(Folder());
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        SelectSideBar(1);
        dm->SetModuleFilterEnabled(false);
        ASSERT_TRUE(dm->JumpToClass(Str("TCustomer")));
        window->pcMain->setCurrentWidget(window->tsFields);
    }
    // Searches the class list for a class name through the search dialog.
    void Search(const QString& className)
    {
        test::WhenModal([className](QWidget* modal) {
            auto* dialog = qobject_cast<TfmRicerca*>(modal);
            ASSERT_NE(dialog, nullptr);
            const int index = dialog->cbFieldsMaster->findData(Str("TabLgName"));
            ASSERT_GE(index, 0);
            dialog->cbFieldsMaster->setCurrentIndex(index);
            dialog->edRicercaMaster->setFocus();
            QTest::keyClick(dialog->edRicercaMaster, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(dialog->edRicercaMaster, className);
            QTest::mouseClick(dialog->bbRicerca, Qt::LeftButton);
        });
        Run(window->dgTables, "VtDataSetSearch");
    }
};

// Classes, "+", a name, Confirm: each detail page is titled with the new class and empty, whether
// or not it was visited before; a field added there is written to the new class's file and to no
// other. An exit asks for a part not confirmed and for a class changed but not stored.
TEST_F(MainRoadNewObjectTest, ANewClassHasItsOwnDetailPages)
{
    Open(Folder());
    // Active, so that an editor left writes what was typed into its field.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    SelectSideBar(1);
    dm->SetModuleFilterEnabled(true);
    ASSERT_TRUE(dm->JumpToClass(Str("TPaymentTerm")));
    ASSERT_GT(dm->tbFields()->RecordCount(), 0);
    window->pcMain->setCurrentWidget(window->tsFields);
    window->pcMain->setCurrentWidget(window->tsTables);
    const QHash<QString, QByteArray> before = ClassFiles();

    Run(window->dgTables, "VtDataSetInsert");
    ASSERT_EQ(dm->tbTables()->State(), dsInsert);
    Type(window->tsTables, "TABLGNAME", Str("TFoo"));
    Type(window->tsTables, "TABPHNAME", Str("FOO"));
    Confirm();
    ASSERT_EQ(dm->tbTables()->State(), dsBrowse) << errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(CurrentClass(), Str("TFoo"));
    const std::pair<QWidget*, TVtPermaExposer*> pages[] = {{window->tsFields, dm->tbFields()},
                                                           {window->tsIndex, dm->tbIndex()},
                                                           {window->tsRelations, dm->tbRelations()},
                                                           {window->tsTriggers, dm->tbTriggers()},
                                                           {window->tsLayouts, dm->tbLayouts()}};
    for (const auto& [page, detail] : pages) {
        ASSERT_TRUE(window->pcMain->isTabVisible(window->pcMain->indexOf(page))) << page->objectName().toStdString();
        window->pcMain->setCurrentWidget(page);
        EXPECT_EQ(window->dtTabella->text(), Str("TFoo")) << page->objectName().toStdString();
        EXPECT_EQ(detail->Subject(), dm->CurrentTable()) << page->objectName().toStdString();
        // Its fields are those it inherits, no other's.
        for (detail->First(); !detail->Eof(); detail->Next())
            EXPECT_TRUE(detail == dm->tbFields() && detail->FieldByName(Str("FldInherited"))->AsBoolean())
                << page->objectName().toStdString();
    }
    test::SaveScreenshot(window.get(), Str("MainRoad_newClassLayouts"));

    window->pcMain->setCurrentWidget(window->tsFields);
    Run(window->dgFields, "VtDataSetInsert");
    ASSERT_EQ(dm->tbFields()->State(), dsInsert);
    Type(window->tsFields, "FLDLGNAME", Str("Zed"));
    Type(window->tsFields, "FLDLEN", Str("10"));
    Confirm();
    ASSERT_EQ(dm->tbFields()->State(), dsBrowse) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    test::SaveScreenshot(window.get(), Str("MainRoad_newClassFields"));
    const QHash<QString, QByteArray> after = ClassFiles();
    QStringList changed;
    for (auto it = after.begin(); it != after.end(); ++it)
        if (before.value(it.key()) != it.value())
            changed << QFileInfo(it.key()).fileName();
    EXPECT_EQ(changed, QStringList({"TDictTable.TFoo.1.xml"}));
    const auto newFile = std::find_if(after.begin(), after.end(), [](const QByteArray& text) {
        return text.contains("<TabLgName>TFoo</TabLgName>");
    });
    ASSERT_NE(newFile, after.end());
    EXPECT_TRUE(newFile.value().contains("<FldLgName>Zed</FldLgName>"));

    // A part typed but not confirmed: Cancel keeps the window; No closes it after one question,
    // storing nothing.
    Run(window->dgFields, "VtDataSetInsert");
    Type(window->tsFields, "FLDLGNAME", Str("Yod"));
    Type(window->tsFields, "FLDLEN", Str("4"));
    {
        test::TAnswers answers;
        answers.Message(mrCancel);
        window->close();
        EXPECT_EQ(answers.messages.size(), 1);
    }
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(dm->tbFields()->State(), dsInsert);
    {
        test::TAnswers answers;
        answers.Message(mrNo);
        window->close();
        EXPECT_EQ(answers.messages.size(), 1);
    }
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(test::FileText(newFile.key()).toUtf8(), after.value(newFile.key()));

    // A class changed and not stored: the exit asks, and Yes stores it.
    window->show();
    dm->OpenXMLRepository(Folder());
    ASSERT_TRUE(dm->JumpToClass(Str("TFoo")));
    dm->CurrentTable()->SetDescription(Str("Changed, not stored"));
    {
        test::TAnswers answers;
        answers.Message(mrYes);
        window->close();
        EXPECT_EQ(answers.messages.size(), 1);
    }
    EXPECT_TRUE(test::FileText(newFile.key()).contains(Str("Changed, not stored")));
}

// A new field of TCustomer whose type becomes "Riferimento", by the popup or by the keys: the
// class editor and its "..." are open once the type is left (the popup's pick needs no leaving),
// the class is picked in the class list before the first Confirm, and the class file holds it.
TEST_F(MainRoadNewObjectTest, ANewReferenceGetsItsClassBeforeTheFirstConfirm)
{
    ASSERT_NO_FATAL_FAILURE(OpenCustomersFields());
    auto* type = qobject_cast<QComboBox*>(window->Editor(window->tsFields, Str("FLDTYPE")));
    auto* referenced = qobject_cast<TVtXDBButtonEdit*>(window->Editor(window->tsFields, Str("FLDLKCLASS")));
    ASSERT_TRUE(type && referenced);
    const int reference = type->findText(Str("Riferimento"));
    ASSERT_GE(reference, 0);
    const struct {
        bool byKeys;
        const char* field;
        const char* typed;
        const char* picked;
    } cases[] = {{false, "Referee", "twa", "TWarehouse"}, {true, "Supplier", "tadd", "TAddress"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // Active again after the class list.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        Run(window->dgFields, "VtDataSetInsert");
        ASSERT_EQ(dm->tbFields()->State(), dsInsert);
        Type(window->tsFields, "FLDLGNAME", Str(c.field));
        Type(window->tsFields, "FLDPHNAME", Str(c.field).toUpper());
        ASSERT_NE(type->currentIndex(), reference);
        EXPECT_FALSE(referenced->isEnabled());
        if (c.byKeys) {
            type->setFocus();
            const Qt::Key key = type->currentIndex() < reference ? Qt::Key_Down : Qt::Key_Up;
            while (type->currentIndex() != reference)
                QTest::keyClick(type, key);
            QTest::keyClick(type, Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), window->Editor(window->tsFields, Str("FLDKIND")));
        } else {
            mainroad::PickFromPopup(type, Str("Riferimento"));
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        }
        ASSERT_TRUE(referenced->isEnabled());
        EXPECT_TRUE(window->Editor(window->tsFields, Str("FLDCONTAINER"))->isEnabled());
        EXPECT_FALSE(window->Editor(window->tsFields, Str("FLDLEN"))->isEnabled());
        test::WhenModal([&c](QWidget* modal) {
            auto* list = qobject_cast<TfmElencoTabelle*>(modal);
            ASSERT_NE(list, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowActive(list));
            QTest::mouseClick(list->edRicNomeClasse, Qt::LeftButton, {}, list->edRicNomeClasse->rect().center());
            QTest::keyClicks(list->edRicNomeClasse, Str(c.typed));
            QTest::keyClick(list->edRicNomeClasse, Qt::Key_Return);
        });
        QTest::mouseClick(referenced, Qt::LeftButton, {}, referenced->ButtonRect().center());
        EXPECT_EQ(referenced->text(), Str(c.picked));
        test::SaveScreenshot(window.get(), Str("MainRoad_newReference"));
        Confirm();
        ASSERT_EQ(dm->tbFields()->State(), dsBrowse) << errors.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    // The folder read afresh has both references with their classes.
    window.reset();
    dm.reset();
    Open(Folder());
    ASSERT_TRUE(dm->JumpToClass(Str("TCustomer")));
    TDictTable* customer = dm->CurrentTable();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const TDictField* field = customer->GetFieldByName(Str(c.field));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->FieldType(), int(dftReference));
        EXPECT_EQ(field->GetFldLkClass(), Str(c.picked));
    }
}

// Tab from the first editor of a new field visits the editors as they stand on the page: each one
// to the right of the last in its row, or in a row below it; the type right after the names.
TEST_F(MainRoadNewObjectTest, TabFollowsTheFieldPageLeftToRightAndTopToBottom)
{
    ASSERT_NO_FATAL_FAILURE(OpenCustomersFields());
    Run(window->dgFields, "VtDataSetInsert");
    ASSERT_EQ(dm->tbFields()->State(), dsInsert);
    QWidget* detail = window->tsFields->findChild<QWidget*>(Str("tsFieldsDetail"));
    ASSERT_NE(detail, nullptr);
    QWidget* first = window->Editor(window->tsFields, Str("FLDLGNAME"));
    first->setFocus();
    QList<QWidget*> visited{first};
    // The note's memo takes Tab as text: the walk ends there, or where the focus leaves the page.
    while (visited.size() < 60 && !qobject_cast<QPlainTextEdit*>(visited.last())) {
        QTest::keyClick(visited.last(), Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        if (!next || !detail->isAncestorOf(next) || visited.contains(next))
            break;
        visited << next;
    }
    ASSERT_GE(visited.size(), 4);
    const QStringList firstFour = {Str("FLDLGNAME"), Str("FLDPHNAME"), Str("FLDTYPE"), Str("FLDKIND")};
    for (int i = 0; i < firstFour.size(); ++i)
        EXPECT_EQ(visited[i], window->Editor(window->tsFields, firstFour[i])) << firstFour[i].toStdString();
    EXPECT_TRUE(qobject_cast<QPlainTextEdit*>(visited.last())) << visited.last()->objectName().toStdString();
    const auto place = [detail](QWidget* widget) { return QRect(widget->mapTo(detail, QPoint()), widget->size()); };
    for (int i = 1; i < visited.size(); ++i) {
        const QRect before = place(visited[i - 1]);
        const QRect after = place(visited[i]);
        const bool sameRow = after.top() < before.bottom() && before.top() < after.bottom();
        EXPECT_TRUE(sameRow ? after.left() > before.left() : after.top() >= before.bottom())
            << visited[i - 1]->objectName().toStdString() << " then " << visited[i]->objectName().toStdString();
    }
    test::SaveScreenshot(window.get(), Str("MainRoad_fieldPageTabOrder"));
}

// "Duplica Classe/Tabella" and Confirm: the module's tree of objects shows the copy as soon as the
// modules are shown again.
TEST_F(MainRoadNewObjectTest, TheModulesTreeShowsADuplicatedClass)
{
    Open(Folder());
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    SelectSideBar(1);
    dm->SetModuleFilterEnabled(true);
    ASSERT_TRUE(dm->JumpToClass(Str("TPaymentTerm")));
    const QString module = dm->CurrentModule()->GetModName();
    const auto treeTexts = [this] {
        QTreeWidget* tree = window->ieDictClassList->TreeView();
        tree->expandAll();
        QStringList texts;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            texts << (*it)->text(0);
        return texts;
    };
    SelectSideBar(0);
    ASSERT_TRUE(treeTexts().contains(Str("TDictTable TPaymentTerm"))) << treeTexts().join(Str(", ")).toStdString();
    SelectSideBar(1);
    ASSERT_EQ(CurrentClass(), Str("TPaymentTerm"));
    Run(window->dgTables, "actnClone");
    ASSERT_EQ(dm->tbTables()->State(), dsEdit);
    Type(window->tsTables, "TABLGNAME", Str("TPaymentTermCopy"));
    Type(window->tsTables, "TABPHNAME", Str("PAYMENTTERMCOPY"));
    Confirm();
    ASSERT_EQ(dm->tbTables()->State(), dsBrowse) << errors.join(QLatin1Char('\n')).toStdString();
    SelectSideBar(0);
    ASSERT_EQ(dm->CurrentModule()->GetModName(), module);
    EXPECT_TRUE(treeTexts().contains(Str("TDictTable TPaymentTermCopy"))) << treeTexts().join(Str(", ")).toStdString();
    test::SaveScreenshot(window.get(), Str("MainRoad_duplicatedClassInTree"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

// F7 on the class list, class name TProduct (module Stock) while the list shows module Sales:
// with the module filter on, the list does not hold it and the search says so, leaving the class
// shown current; with the filter off it is found and current, and the next edit acts on it, as the
// read-only modules say.
TEST_F(MainRoadNewObjectTest, TheClassASearchFindsIsCurrentAndIsTheOneEdited)
{
    Open(Folder());
    SelectSideBar(1);
    for (bool filtered : {true, false}) {
        dm->SetModuleFilterEnabled(filtered);
        ASSERT_TRUE(dm->JumpToClass(Str("TPaymentTerm")));
        errors.clear();
        Search(Str("TProduct"));
        if (filtered) {
            EXPECT_EQ(errors.size(), 1) << errors.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(CurrentClass(), Str("TPaymentTerm"));
            continue;
        }
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(CurrentClass(), Str("TProduct"));
        EXPECT_EQ(dm->CurrentTable()->GetTabLgName(), Str("TProduct"));
        EXPECT_EQ(dm->tbFields()->Subject(), dm->CurrentTable());
        // The module of the class found decides.
        WexgGlobal::ProgramSettings().ReadOnlyModules = Str("SALES");
        Run(window->dgTables, "VtDataSetEdit");
        EXPECT_EQ(dm->tbTables()->State(), dsEdit);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        dm->tbTables()->Cancel();
        WexgGlobal::ProgramSettings().ReadOnlyModules = Str("STOCK");
        Run(window->dgTables, "VtDataSetEdit");
        EXPECT_EQ(dm->tbTables()->State(), dsBrowse);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].contains(Str("STOCK"), Qt::CaseInsensitive)) << errors[0].toStdString();
        WexgGlobal::ProgramSettings().ReadOnlyModules.clear();
    }
}

}  // namespace

// The class name box takes 32 characters, but the persistent class name made from it (the "Qx" of
// the sample's CHILDPREFIX after the "T") must fit the 32 characters of the CLASS column: names of
// 31 and 32 characters are refused at Confirm, saying how long a name may be; one of 30 is stored,
// and the build makes its table.
TEST_F(MainRoadNewObjectTest, AClassNameIsRefusedWhenItsPersistentNameDoesNotFitTheClassColumn)
{
    test::PrepareFirebirdEnvironment();
    test::Override<QString> macro{DictionaryPathMacro, SetDictionaryPathMacro};
    Open(Folder());
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    SelectSideBar(1);
    // A new class goes to the module shown.
    dm->SetModuleFilterEnabled(true);
    ASSERT_TRUE(dm->JumpToClass(Str("TPaymentTerm")));
    window->pcMain->setCurrentWidget(window->tsTables);
    const QString name30 = Str("TAbcdefghijklmnopqrstuvwxyzAbc");
    ASSERT_EQ(name30.size(), 30);
    Run(window->dgTables, "VtDataSetInsert");
    ASSERT_EQ(dm->tbTables()->State(), dsInsert);
    Type(window->tsTables, "TABPHNAME", Str("LONGCLASS"));
    for (const QString& name : {name30 + Str("D"), name30 + Str("DE")}) {
        errors.clear();
        Type(window->tsTables, "TABLGNAME", name);
        Confirm();
        EXPECT_EQ(dm->tbTables()->State(), dsInsert) << name.toStdString();
        // The name box's write names the box before the message.
        ASSERT_EQ(errors.size(), 1) << name.toStdString();
        EXPECT_TRUE(errors.first().endsWith(WexgGlobal::MsgErrNomeClasseTroppoLungo()(name, 30)))
            << errors.first().toStdString();
        EXPECT_FALSE(Stored(name)) << name.toStdString();
    }
    test::SaveScreenshot(window.get(), Str("MainRoad_classNameTooLong"));

    errors.clear();
    Type(window->tsTables, "TABLGNAME", name30);
    Confirm();
    ASSERT_EQ(dm->tbTables()->State(), dsBrowse) << errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(Stored(name30));

    TdmDBStructure manager;
    manager.SetDictionaryParams(Folder(), Str("dbxconnections.ini"), dm->icDictXML());
    bool blobXml = false;
    bool alterTable = false;
    CreateFirebirdDatabase(Folder() + Str("OrderAndStock.fdb"));
    manager.OpenDB(Str("OrderAndStock"), blobXml, alterTable, [](TSQLConnection*, TStrings&) {});
    TDbBuildOptions options = TDbBuildOptions::FromSettings(WexgGlobal::ProgramSettings());
    // Its table alone: the views and scripts read the sample's other tables.
    options.SingleTable = Str("LONGCLASS");
    options.UpdateViews = options.UpdateSP = options.UpdateRelations = options.UpdateTriggers = false;
    options.ExecuteScriptSQL = false;
    ASSERT_TRUE(manager.CreateDB(options)) << manager.GetLogResult()->Text().toStdString();
    EXPECT_EQ(manager.Errors(), 0) << manager.GetLogResult()->Text().toStdString();
    manager.SQLMetaData()->Close();
    QFile script(folder.Path() + Str("/check.sql"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(
        "SHOW TABLES;\nSELECT RDB$DEFAULT_SOURCE FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
        "'LONGCLASS' AND RDB$FIELD_NAME = 'CLASS';\n");
    script.close();
    const test::IsqlResult shown = test::RunIsql(Folder() + Str("OrderAndStock.fdb"), script.fileName());
    ASSERT_EQ(shown.ExitCode, 0) << shown.Errors.toStdString();
    EXPECT_TRUE(shown.Output.contains(QRegularExpression(Str("\\bLONGCLASS\\b")))) << shown.Output.toStdString();
    EXPECT_TRUE(shown.Output.contains(Str("'TQxAbcdefghijklmnopqrstuvwxyzAbc'"))) << shown.Output.toStdString();
}

// Confirm names first what the user has to fill or mend, by the captions the window shows: a new
// class left empty its class name (not the Id, which no control shows, made from that name); a new
// Character field of length 0 that the length shown must be more than 0.
TEST_F(MainRoadNewObjectTest, ConfirmNamesTheFieldToFillAndWhatIsWrongWithTheValueShown)
{
    ASSERT_NO_FATAL_FAILURE(OpenCustomersFields());
    const auto lines = [this] {
        EXPECT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
        return errors.value(0).split(Str("\r\n"), Qt::SkipEmptyParts);
    };
    const QString length = dm->tbFields()->FieldByName(Str("FldLen"))->DisplayLabel();
    Run(window->dgFields, "VtDataSetInsert");
    Type(window->tsFields, "FLDLGNAME", Str("Zed"));
    Type(window->tsFields, "FLDLEN", Str("0"));
    Confirm();
    EXPECT_EQ(dm->tbFields()->State(), dsInsert);
    EXPECT_EQ(lines(), QStringList({Str("Il campo \"%1\" deve essere maggiore di zero.").arg(length)}));
    test::SaveScreenshot(window.get(), Str("MainRoad_fieldLengthZero"));
    Run(window->dgFields, "VtDataSetCancel");

    errors.clear();
    dm->SetModuleFilterEnabled(true);
    ASSERT_TRUE(dm->JumpToClass(Str("TPaymentTerm")));
    window->pcMain->setCurrentWidget(window->tsTables);
    Run(window->dgTables, "VtDataSetInsert");
    ASSERT_EQ(dm->tbTables()->State(), dsInsert);
    Confirm();
    EXPECT_EQ(dm->tbTables()->State(), dsInsert);
    const QString className = dm->tbTables()->FieldByName(Str("TabLgName"))->DisplayLabel();
    const QStringList shown = lines();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first(), Str("Il campo \"%1\" è obbligatorio!").arg(className));
    EXPECT_FALSE(shown.contains(Str("Il campo \"Codice\" è obbligatorio!"))) << shown.join(u'\n').toStdString();
}
