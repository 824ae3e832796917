// The main window over a copy of the sample: a cancelled edit leaves nothing behind in any file,
// also what the field's own rules set with it, and the structure window builds and verifies only
// what the user confirmed.
#include "ActionList.h"
#include "DCorvix.h"
#include "DQxDbManager.h"
#include "DialogAnswers.h"
#include "FDBStructureEnt.h"
#include "FElencoTabelleEnt.h"
#include "FWexmoorEnt.h"
#include "MainRoadFixture.h"
#include "TestDatabase.h"
#include "VtDBXpress.h"
#include "VtDbxMetadata.h"
#include "VtPathMacros.h"
#include "VtPermaExposer.h"
#include "VtPermaSelector.h"
#include "VtXButtonEdit.h"
#include "VtXDbGrid.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace corvix;
using corvix::mainroad::MainRoadSampleTest;

namespace {

QString Str(const char* text)
{
    return QString::fromUtf8(text);
}

class CancelledEditTest : public MainRoadSampleTest {
public:
    // The type's item clicked in the drop-down's popup; a click the popup takes too early, as it
    // does on a busy machine, is given again.
    void PickType(const char* type)
    {
        auto* combo = static_cast<QComboBox*>(window->Editor(window->tsFields, Str("FLDTYPE")));
        const int index = combo->findText(Str(type));
        ASSERT_GE(index, 0) << type;
        QTest::mouseClick(combo, Qt::LeftButton);
        QAbstractItemView* view = combo->view();
        ASSERT_TRUE(QTest::qWaitFor([view] { return view->isVisible(); }));
        // An item below the popup's rows is scrolled to first, as the wheel would.
        view->scrollTo(view->model()->index(index, 0));
        const QPoint at = view->visualRect(view->model()->index(index, 0)).center();
        QTest::mouseMove(view->viewport(), at);
        for (int tries = 0; tries < 5 && view->isVisible(); ++tries) {
            QTest::qWait(QApplication::doubleClickInterval() + 50);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        }
        ASSERT_FALSE(view->isVisible());
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TypeField(const char* field, const char* text) { Type(window->tsFields, field, Str(text)); }
    // Typed, then the editor left by Tab: the field takes the text.
    void TypeAndLeave(const char* field, const char* text)
    {
        TypeField(field, text);
        QTest::keyClick(window->Editor(window->tsFields, Str(field)), Qt::Key_Tab);
    }

protected:
    // The sample opened on the field page of TCustomer with CompanyName current, the window active.
    void OpenOnCompanyName()
    {
        Open(Folder());
        ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        SelectSideBar(1);
        ASSERT_TRUE(dm->JumpToClass(Str("TCustomer")));
        window->pcMain->setCurrentWidget(window->tsFields);
        ASSERT_NO_FATAL_FAILURE(mainroad::ClickGridRow(window->dgFields, "FldLgName", Str("CompanyName")));
    }
    // The sample opened on the scripts page of a module, chosen on the modules page.
    void OpenOnScriptsOf(const QString& module)
    {
        Open(Folder());
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        SelectSideBar(0);
        ASSERT_NO_FATAL_FAILURE(mainroad::ClickGridRow(window->dgModels, "ModName", module));
        SelectSideBar(4);
    }
    QString CustomerFile() const { return Folder() + Str("Sales/XMLClasses/TDictTable.TCustomer.1.xml"); }
    QString FieldText(const char* field) const
    {
        return static_cast<QLineEdit*>(window->Editor(window->tsFields, Str(field)))->text();
    }
    // The class's Description typed on its page and confirmed.
    void ConfirmClassDescription(const QString& text)
    {
        window->pcMain->setCurrentWidget(window->tsTables);
        Type(window->tsTables, "DESCRIPTION", text);
        QTest::mouseClick(window->btConferma, Qt::LeftButton);
        ASSERT_EQ(dm->tbTables()->State(), dsBrowse) << errors.join(u'\n').toStdString();
    }
};

// The lines of the second text that differ from the first's, in order; the descriptions of the
// type and the kind, which every store writes in the language of the window, left out.
QStringList ChangedLines(const QString& before, const QString& after)
{
    const QStringList was = before.split(u'\n');
    const QStringList now = after.split(u'\n');
    QStringList changed;
    for (qsizetype i = 0; i < std::max(was.size(), now.size()); ++i) {
        const QString line = now.value(i).trimmed();
        if (was.value(i) != now.value(i) && !line.startsWith(Str("<DesType>")) && !line.startsWith(Str("<DesKind>")))
            changed << line;
    }
    return changed;
}

struct TRuleRow {
    const char* name;
    // The edit of CompanyName (Character, 80) that a rule of the field follows.
    std::function<void(CancelledEditTest&)> edit;
    // A field the rule changed, and the text its editor shows once the edit is made.
    const char* follower;
    const char* followed;
};

class CancelledEditRows : public CancelledEditTest, public ::testing::WithParamInterface<TRuleRow> {};

// Each edit cancelled with "Annulla", then the class's Description confirmed: the class's file
// differs only by that Description, the editors show the stored values again, and closing the
// window afterwards asks nothing.
TEST_P(CancelledEditRows, CancelUndoesWhatTheRulesSetAndOnlyTheConfirmedChangeIsStored)
{
    const TRuleRow& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenOnCompanyName());
    const QString before = test::FileText(CustomerFile());
    ASSERT_EQ(FieldText("FLDLEN"), Str("80"));
    ASSERT_EQ(FieldText("FLDDISPWIDTH"), Str("80"));
    ASSERT_NO_FATAL_FAILURE(row.edit(*this));
    ASSERT_EQ(dm->tbFields()->State(), dsEdit);
    EXPECT_EQ(FieldText(row.follower), Str(row.followed)) << row.follower;
    test::SaveScreenshot(window.get(), Str("CancelledEdit_%1_pending").arg(Str(row.name)));
    QTest::mouseClick(window->btAnnulla, Qt::LeftButton);
    ASSERT_EQ(dm->tbFields()->State(), dsBrowse);
    EXPECT_EQ(FieldText("FLDLEN"), Str("80"));
    EXPECT_EQ(FieldText("FLDDISPWIDTH"), Str("80"));
    EXPECT_EQ(FieldText("FLDDEC"), Str("0"));
    EXPECT_EQ(FieldText("FLDCOLTIT"), Str("CompanyName"));
    // The editors a character field takes are offered again.
    EXPECT_TRUE(window->Editor(window->tsFields, Str("FLDLEN"))->isEnabled());
    EXPECT_FALSE(window->Editor(window->tsFields, Str("FLDDEC"))->isEnabled());
    ASSERT_NO_FATAL_FAILURE(ConfirmClassDescription(Str("Clienti confermati")));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    const QString after = test::FileText(CustomerFile());
    EXPECT_EQ(ChangedLines(before, after), QStringList{Str("<Description>Clienti confermati</Description>")})
        << after.toStdString();
    // Nothing is left to ask about.
    test::TAnswers none;
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(test::FileText(CustomerFile()), after);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, CancelledEditRows,
    ::testing::Values(
        TRuleRow{"TypeSetsLengthAndWidth", [](CancelledEditTest& t) { t.PickType("Intero"); }, "FLDLEN", "10"},
        TRuleRow{"SmallIntegerSetsLength", [](CancelledEditTest& t) { t.PickType("Intero piccolo"); }, "FLDLEN", "3"},
        TRuleRow{"CurrencySetsDecimals", [](CancelledEditTest& t) { t.PickType("Monetario"); }, "FLDDEC", "2"},
        TRuleRow{"ImageLinkSetsLength", [](CancelledEditTest& t) { t.PickType("Immagine (link)"); }, "FLDDISPWIDTH",
                 "100"},
        TRuleRow{"LengthSetsWidth", [](CancelledEditTest& t) { t.TypeAndLeave("FLDLEN", "77"); }, "FLDDISPWIDTH", "77"},
        TRuleRow{"DescriptionSetsCaptions",
                 [](CancelledEditTest& t) { t.TypeAndLeave("DESCRIPTION", "Ragione sociale"); }, "FLDCOLTIT",
                 "Ragione sociale"}),
    [](const ::testing::TestParamInfo<TRuleRow>& info) { return std::string(info.param.name); });

// A module without scripts: a click into the Firebird body and typing start a new script whose
// body holds all that was typed, the focus staying there; Cancel leaves no file behind.
TEST_F(CancelledEditTest, TextTypedIntoTheBodyOfAnEmptyScriptsPageStaysWhereItWasTyped)
{
    ASSERT_NO_FATAL_FAILURE(OpenOnScriptsOf(Str("Sales")));
    ASSERT_EQ(window->pcMain->currentWidget(), window->tsScripts);
    ASSERT_EQ(dm->tbScripts()->RecordCount(), 0);
    const QStringList scripts = QDir(Folder() + Str("XMLScripts")).entryList(QDir::Files);
    auto* body = qobject_cast<QPlainTextEdit*>(window->Editor(window->tsScripts, Str("ScIB")));
    ASSERT_NE(body, nullptr);
    QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, body->viewport()->rect().center());
    ASSERT_EQ(QApplication::focusWidget(), body);
    QTest::keyClicks(body, Str("SELECT 1"));
    test::SaveScreenshot(window.get(), Str("CancelledEdit_scriptBodyTyped"));
    EXPECT_EQ(dm->tbScripts()->State(), dsInsert);
    EXPECT_EQ(QApplication::focusWidget(), body);
    EXPECT_EQ(body->toPlainText(), Str("SELECT 1"));
    EXPECT_EQ(static_cast<QComboBox*>(window->Editor(window->tsScripts, Str("ScriptType")))->currentText(), QString());
    QTest::mouseClick(window->btAnnulla, Qt::LeftButton);
    EXPECT_EQ(dm->tbScripts()->State(), dsBrowse);
    EXPECT_EQ(QDir(Folder() + Str("XMLScripts")).entryList(QDir::Files), scripts);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// The menus take Alt and the first free letter of their captions; Alt with a letter no menu takes
// types nothing into the editor, and Esc there shows the stored value again, the record still in
// edit until Cancel.
TEST_F(CancelledEditTest, AltLettersOpenMenusAndEscResetsOnlyItsOwnEditor)
{
    ASSERT_NO_FATAL_FAILURE(OpenOnCompanyName());
    QStringList titles;
    for (QAction* item : window->menuBar()->actions())
        titles << item->text();
    EXPECT_EQ(titles, QStringList({"&File", "&Operazioni", "&Dati", "&Record", "&Aiuto"}));
    auto* description = static_cast<QLineEdit*>(window->Editor(window->tsFields, Str("DESCRIPTION")));
    description->setFocus();
    auto* dati = window->findChild<QMenu*>(Str("mnDati"));
    ASSERT_NE(dati, nullptr);
    QTest::keyClick(description, Qt::Key_D, Qt::AltModifier);
    EXPECT_TRUE(dati->isVisible());
    dati->close();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    description->setFocus();
    QTest::keyClick(description, Qt::Key_Q, Qt::AltModifier);
    EXPECT_EQ(description->text(), Str("CompanyName"));
    EXPECT_EQ(dm->tbFields()->State(), dsBrowse);

    // Esc in one editor leaves the text typed into another.
    TypeField("FLDEDITCAP", "Ragione sociale");
    TypeField("DESCRIPTION", "Cliente");
    QTest::keyClick(description, Qt::Key_Escape);
    EXPECT_EQ(description->text(), Str("CompanyName"));
    EXPECT_EQ(dm->tbFields()->State(), dsEdit);
    EXPECT_EQ(FieldText("FLDEDITCAP"), Str("Ragione sociale"));
    QTest::mouseClick(window->btAnnulla, Qt::LeftButton);
    EXPECT_EQ(dm->tbFields()->State(), dsBrowse);
    EXPECT_EQ(FieldText("FLDEDITCAP"), Str("CompanyName"));
}

// A script's object picked from the table list: the name that follows it shows at once, and
// Cancel leaves the file as it was.
TEST_F(CancelledEditTest, APickedScriptObjectShowsTheNameThatFollowsItAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(OpenOnScriptsOf(Str("Stock")));
    // The script reached by the keys in its list.
    window->dgScripts->setFocus();
    QTest::keyClick(window->dgScripts, Qt::Key_Home, Qt::ControlModifier);
    for (int moves = 0; moves < 2 && dm->tbScripts()->FieldByName(Str("ScLgName"))->AsString() != "ACTPRODUCTDEFAULTS";
         ++moves)
        QTest::keyClick(window->dgScripts, Qt::Key_Down);
    ASSERT_EQ(dm->tbScripts()->FieldByName(Str("ScLgName"))->AsString(), Str("ACTPRODUCTDEFAULTS"));
    const QString file = Folder() + Str("XMLScripts/TDictScript.ActProductDefaults.1.xml");
    const QString stored = test::FileText(file);
    auto* object = static_cast<TVtXDBButtonEdit*>(window->Editor(window->tsScripts, Str("ScriptObject")));
    test::WhenModal([](QWidget* modal) {
        auto* list = qobject_cast<TfmElencoTabelle*>(modal);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(list));
        QTest::mouseClick(list->edRicNomeTabella, Qt::LeftButton, {}, list->edRicNomeTabella->rect().center());
        QTest::keyClicks(list->edRicNomeTabella, Str("CUSTOMER"));
        QTest::keyClick(list->edRicNomeTabella, Qt::Key_Return);
    });
    QTest::mouseClick(object, Qt::LeftButton, {}, object->ButtonRect().center());
    EXPECT_EQ(object->text(), Str("CUSTOMER"));
    EXPECT_EQ(static_cast<QLineEdit*>(window->Editor(window->tsScripts, Str("ScLgName")))->text(), Str("ACT_CUSTOMER"));
    QTest::mouseClick(window->btAnnulla, Qt::LeftButton);
    EXPECT_EQ(dm->tbScripts()->State(), dsBrowse);
    EXPECT_EQ(static_cast<QLineEdit*>(window->Editor(window->tsScripts, Str("ScLgName")))->text(),
              Str("ACTPRODUCTDEFAULTS"));
    EXPECT_EQ(test::FileText(file), stored);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// What isql-fb answers for a script on a database whose connection the structure window lets go
// meanwhile.
QString Isql(TfmDBStructureEnt& structure, const QString& database, const QString& folder, const QByteArray& text)
{
    TSQLConnection* connection = structure.dmQxDbManager()->SQLMetaData();
    connection->Close();
    QFile script(folder + Str("/check.sql"));
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(text);
    script.close();
    const test::IsqlResult result = test::RunIsql(database, script.fileName(), false);
    connection->Open();
    structure.RefreshTables();
    return result.Output + result.Errors;
}

// "Creazione database" and "Verifica database" with an edit pending in the main window ask first
// what closing asks: Cancel builds nothing and keeps the edit, No drops it and builds what the
// files hold, Yes stores it and builds it. "Importa struttura nel dizionario" answered Cancel
// imports nothing. isql-fb reads what was built.
TEST_F(CancelledEditTest, TheStructureWindowBuildsAndVerifiesOnlyWhatTheUserConfirmed)
{
    test::PrepareFirebirdEnvironment();
    test::Override<QString> macro{DictionaryPathMacro, SetDictionaryPathMacro};
    ASSERT_NO_FATAL_FAILURE(OpenOnCompanyName());
    TfmDBStructureEnt structure;
    structure.ProgressWindow = &progress;
    window->Action(Str("DBStruct"))->trigger();
    ASSERT_TRUE(structure.isVisible());
    const QList<QListWidgetItem*> aliases = structure.lbAlias->findItems(Str("OrderAndStock"), Qt::MatchExactly);
    ASSERT_EQ(aliases.size(), 1);
    structure.lbAlias->setCurrentItem(aliases.first());
    test::TAnswers answers;
    answers.Message(mrYes).Dialog(mainroad::AcceptLogin);
    structure.alStruttura->UpdateActions();
    structure.OpenDB->trigger();
    const QString database = Folder() + Str("OrderAndStock.fdb");
    ASSERT_TRUE(structure.dmQxDbManager()->SQLMetaData()->Connected());
    structure.cbUsaFiltroModuli->setChecked(false);
    structure.cbUsaFiltroAttivo->setChecked(false);
    structure.cbUseAlterTable->setChecked(true);
    QStringList shown;
    const auto keepLog = [&shown](QDialog* dialog) {
        auto* log = qobject_cast<TfmLogResult*>(dialog);
        EXPECT_NE(log, nullptr);
        if (log)
            shown = log->LogResult;
        return int(mrOk);
    };
    const auto run = [&](TContainedAction* action) {
        shown.clear();
        answers.messages.clear();
        structure.alStruttura->UpdateActions();
        action->trigger();
    };
    const auto companyName = [&] {
        const QRegularExpressionMatch match =
            QRegularExpression(Str("COMPANYNAME\\s+VARCHAR\\((\\d+)\\)"))
                .match(Isql(structure, database, folder.Path(), "SHOW TABLE CUSTOMER;\n"));
        return match.hasMatch() ? match.captured(1) : Str("none");
    };
    const QString asked = Str("Le modifiche in corso non sono state confermate. Confermarle?");

    // Cancel: nothing is built, the edit stays.
    TypeField("FLDLEN", "97");
    ASSERT_EQ(dm->tbFields()->State(), dsEdit);
    answers.Message(mrYes).Message(mrCancel);
    run(structure.CreateDB);
    EXPECT_EQ(answers.messages.value(1), asked);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'\n').toStdString();
    EXPECT_EQ(dm->tbFields()->State(), dsEdit);
    EXPECT_EQ(FieldText("FLDLEN"), Str("97"));
    EXPECT_EQ(companyName(), Str("none"));

    // No: the edit is dropped and the database holds what the file holds.
    answers.Message(mrYes).Message(mrNo).Dialog(keepLog);
    run(structure.CreateDB);
    EXPECT_EQ(answers.messages.value(1), asked);
    EXPECT_EQ(dm->tbFields()->State(), dsBrowse);
    EXPECT_EQ(FieldText("FLDLEN"), Str("80"));
    EXPECT_EQ(companyName(), Str("80"));
    EXPECT_TRUE(test::FileText(CustomerFile()).contains(Str("<FldLen>80</FldLen>")));

    // A new field not confirmed, the verification answered No: nothing to report, and no file
    // holds the field.
    window->dgFields->setFocus();
    window->Action(Str("VtDataSetInsert"))->Execute();
    ASSERT_EQ(dm->tbFields()->State(), dsInsert);
    TypeField("FLDLGNAME", "Zpend");
    TypeField("FLDLEN", "15");
    answers.Message(mrYes).Message(mrNo).Dialog(keepLog);
    run(structure.VerifyDB);
    EXPECT_EQ(answers.messages.value(1), asked);
    EXPECT_EQ(dm->tbFields()->State(), dsBrowse);
    EXPECT_EQ(shown.size(), 1) << shown.join(u'\n').toStdString();
    EXPECT_TRUE(shown.value(0).contains(Str(", 0 errori, 0 avvisi"))) << shown.join(u'\n').toStdString();
    EXPECT_FALSE(test::FileText(CustomerFile()).contains(Str("Zpend")));

    // Yes: the edit is stored, then built.
    TypeField("FLDLEN", "97");
    answers.Message(mrYes).Message(mrYes).Dialog(keepLog);
    run(structure.CreateDB);
    EXPECT_EQ(answers.messages.value(1), asked);
    EXPECT_EQ(dm->tbFields()->State(), dsBrowse);
    EXPECT_TRUE(test::FileText(CustomerFile()).contains(Str("<FldLen>97</FldLen>")));
    EXPECT_EQ(companyName(), Str("97"));
    // Nothing pending: nothing asked, and nothing to report.
    answers.Message(mrYes).Dialog(keepLog);
    run(structure.VerifyDB);
    EXPECT_EQ(answers.messages.size(), 1);
    EXPECT_EQ(shown.size(), 1) << shown.join(u'\n').toStdString();

    // The structure import answered Cancel imports nothing and keeps the class's edit.
    structure.pcDatabase->setCurrentWidget(structure.tsStrutture);
    TVtSQLMetadata* tables = structure.dmQxDbManager()->tbTabelle();
    ASSERT_TRUE(tables->Locate(tables->META_TABLE_NAME(), Str("CUSTOMER"), {}));
    structure.dgTabelle->SelectedRows().SetCurrentRowSelected(true);
    window->pcMain->setCurrentWidget(window->tsTables);
    Type(window->tsTables, "DESCRIPTION", Str("Clienti importati"));
    ASSERT_EQ(dm->tbTables()->State(), dsEdit);
    const QString stored = test::FileText(CustomerFile());
    answers.Message(mrCancel);
    run(structure.ImportaTabelle);
    EXPECT_EQ(answers.messages, QStringList{asked});
    EXPECT_EQ(dm->tbTables()->State(), dsEdit);
    EXPECT_EQ(test::FileText(CustomerFile()), stored);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    structure.dmQxDbManager()->SQLMetaData()->Close();
    structure.hide();
}

}  // namespace
