// An edit typed in the main window and not confirmed, then a command that leaves or reloads the
// record, or closes the dictionary: the edit is stored in its own record's file first, or the
// question of an exit is asked; no other file holds it. A copy cancelled leaves no row behind, and
// the move commands are offered where the list shown has a record that way.

#include "DCorvix.h"
#include "DialogAnswers.h"
#include "FElencoModelliEnt.h"
#include "FWexmoorEnt.h"
#include "FileDialogs.h"
#include "MDictionary.h"
#include "MainRoadFixture.h"
#include "MessageForms.h"
#include "VtPermaExposer.h"
#include "VtPermaSelector.h"
#include "VtXActnList.h"
#include "VtXDbGrid.h"

#include <QAbstractButton>
#include <QDirIterator>
#include <QLineEdit>
#include <QMap>
#include <QTabWidget>
#include <QToolBar>

#include <gtest/gtest.h>

#include <ostream>

using namespace corvix;

namespace {

using mainroad::ClickGridRow;
using mainroad::FolderFiles;
using mainroad::GridColumn;

QString Str(const char* text)
{
    return QString::fromUtf8(text);
}

// The files added, removed or changed between two pictures of a folder, sorted.
QStringList ChangedFiles(const QMap<QString, QByteArray>& before, const QMap<QString, QByteArray>& after)
{
    QStringList changed;
    for (auto it = before.begin(); it != before.end(); ++it)
        if (after.value(it.key()) != it.value())
            changed << it.key();
    for (auto it = after.begin(); it != after.end(); ++it)
        if (!before.contains(it.key()))
            changed << it.key();
    changed.sort();
    return changed;
}

// The files of a folder that hold a text.
QStringList FilesHolding(const QString& folder, const QString& text)
{
    QStringList holding;
    const QMap<QString, QByteArray> files = FolderFiles(folder);
    for (auto it = files.begin(); it != files.end(); ++it)
        if (QString::fromUtf8(it.value()).contains(text))
            holding << it.key();
    return holding;
}

// A question answered by clicking its button of that result.
test::TAnswers::TAnswer Press(TModalResult result)
{
    return [result](QDialog* dialog) {
        dialog->show();
        QAbstractButton* pressed = nullptr;
        if (auto* task = qobject_cast<TTaskDialog*>(dialog)) {
            for (int i = 0; i < task->Buttons.size() && i < task->ButtonWidgets().size(); ++i)
                if (task->Buttons[i].Result == result)
                    pressed = task->ButtonWidgets()[i];
        } else {
            for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
                if (ButtonModalResult(button) == result)
                    pressed = button;
        }
        EXPECT_NE(pressed, nullptr) << "no button answers " << result;
        if (!pressed) {
            dialog->hide();
            return int(mrCancel);
        }
        QTest::mouseClick(pressed, Qt::LeftButton);
        dialog->hide();
        auto* modal = qobject_cast<TModalDialog*>(dialog);
        return int(modal ? modal->ModalResult() : dialog->result());
    };
}

// The module pick list answered: the module located, "OK" clicked.
test::TAnswers::TAnswer PickModule(const QString& name)
{
    return [name](QDialog* dialog) {
        auto* list = qobject_cast<TfmElencoModelli*>(dialog);
        EXPECT_NE(list, nullptr);
        if (!list)
            return int(mrCancel);
        list->show();
        EXPECT_TRUE(list->tbModels->Locate(QStringLiteral("ModName"), name, loCaseInsensitive));
        QTest::mouseClick(list->bbOK, Qt::LeftButton);
        list->hide();
        return int(list->ModalResult());
    };
}

class EditLeavesRecordTest : public mainroad::MainRoadSampleTest {
protected:
    // The sample opened on the classes, the module filter on, the class current.
    void OpenOnClass(const QString& className)
    {
        Open(Folder());
        ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        SelectSideBar(1);
        ASSERT_TRUE(dm->ModuleFilterEnabled());
        ASSERT_TRUE(dm->JumpToClass(className));
    }
    // The command's button on its tool bar, clicked as offered now.
    void Click(QToolBar* bar, const char* action)
    {
        window->ActionList->UpdateActions();
        QWidget* button = bar->widgetForAction(window->Action(QString::fromLatin1(action)));
        ASSERT_NE(button, nullptr) << action;
        ASSERT_TRUE(button->isEnabled()) << action;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    bool Offered(const char* action)
    {
        window->ActionList->UpdateActions();
        return window->Action(QString::fromLatin1(action))->isEnabled();
    }
    QString CurrentClass() const { return dm->tbTables()->FieldByName(Str("TabLgName"))->AsString(); }
    // The folder dialog answers the folder.
    void ChooseFolder(const QString& chosen)
    {
        directoryRunner.emplace([] { return SetSelectDirectoryRunner({}); },
                                [](TSelectDirectoryRunner r) { SetSelectDirectoryRunner(r); },
                                [chosen](const QString&, QString& folder) {
                                    folder = chosen;
                                    return true;
                                });
    }
    std::optional<test::Override<TSelectDirectoryRunner>> directoryRunner;
};

// How a row answers what its command asks.
enum class TAsked {
    Nothing,
    ModuleStock,   // the module pick list: Stock
    FolderYes,     // another folder, then the question: Yes
    FolderCancel,  // another folder, then the question: Cancel
};

struct TLeavingRow {
    const char* name;
    const char* field;   // the field of TCustomer whose Description is typed; null: the class's own
    const char* action;  // the command, clicked on its tool bar
    TAsked asked;
    // The file that holds the text typed afterwards, relative to the folder; null: none.
    const char* holding;
    // The files that change, sorted.
    QStringList changed;
};

void PrintTo(const TLeavingRow& row, std::ostream* out)
{
    *out << row.name;
}

const char* const kCustomer = "Sales/XMLClasses/TDictTable.TCustomer.1.xml";
const char* const kMovedCustomer = "XMLClasses/TDictTable.TCustomer.1.xml";

const TLeavingRow kLeavingRows[] = {
    {"Duplicate", nullptr, "actnClone", TAsked::Nothing, kCustomer, {kCustomer}},
    {"Refresh", nullptr, "acRefresh", TAsked::Nothing, kCustomer, {kCustomer}},
    {"NextModule", nullptr, "actnModuloSucc", TAsked::Nothing, kCustomer, {kCustomer}},
    {"NextModuleFromAField", "Code", "actnModuloSucc", TAsked::Nothing, kCustomer, {kCustomer}},
    {"MoveToModule",
     nullptr,
     "actnMoveClass",
     TAsked::ModuleStock,
     kMovedCustomer,
     {kCustomer, kMovedCustomer, "XMLModules/TDictModule.SALES.1.xml", "XMLModules/TDictModule.STOCK.1.xml"}},
    {"OtherFolderConfirmed", nullptr, "CambiaDirectory", TAsked::FolderYes, kCustomer, {kCustomer}},
    {"OtherFolderStays", nullptr, "CambiaDirectory", TAsked::FolderCancel, nullptr, {}},
};

class EditLeavesRecordRows : public EditLeavesRecordTest, public ::testing::WithParamInterface<TLeavingRow> {};

TEST_P(EditLeavesRecordRows, TheEditIsStoredInItsOwnRecordOrAskedAbout)
{
    const TLeavingRow& row = GetParam();
    const QString typed = Str("Clienti che ordinano");
    const QString other = folder.Path() + Str("/other/");
    test::CopyFolder(Str("../../samples"), other);
    ASSERT_NO_FATAL_FAILURE(OpenOnClass(Str("TCustomer")));
    const QMap<QString, QByteArray> before = FolderFiles(Folder());
    const QString module = dm->CurrentModule()->GetModName();

    QWidget* page = window->tsTables;
    if (row.field) {
        window->pcMain->setCurrentWidget(window->tsFields);
        ASSERT_TRUE(dm->tbFields()->Locate(Str("FldLgName"), Str(row.field), {}));
        page = window->tsFields;
    }
    Type(page, "DESCRIPTION", typed);
    TDataSet* edited = row.field ? static_cast<TDataSet*>(dm->tbFields()) : dm->tbTables();
    ASSERT_EQ(edited->State(), dsEdit);

    test::TAnswers answers;
    switch (row.asked) {
    case TAsked::Nothing: break;
    case TAsked::ModuleStock: answers.Dialog(PickModule(Str("Stock"))); break;
    case TAsked::FolderYes:
        ChooseFolder(other);
        answers.Dialog(Press(mrYes));
        break;
    case TAsked::FolderCancel:
        ChooseFolder(other);
        answers.Dialog(Press(mrCancel));
        break;
    }
    QToolBar* bar = QString::fromLatin1(row.action).startsWith(u"actnModulo") ? window->toNavigazione
                    : QString::fromLatin1(row.action) == u"CambiaDirectory"   ? window->toFile
                                                                              : window->toDati;
    ASSERT_NO_FATAL_FAILURE(Click(bar, row.action));
    test::SaveScreenshot(window.get(), Str("EditLeavesRecord_") + Str(row.name));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    if (row.asked == TAsked::FolderYes || row.asked == TAsked::FolderCancel)
        EXPECT_EQ(answers.messages,
                  QStringList({Str("Le modifiche in corso non sono state confermate. Confermarle?")}));

    // Only the record's own file holds the text, in its element; no file of the other folder does.
    EXPECT_EQ(ChangedFiles(before, FolderFiles(Folder())), row.changed);
    EXPECT_EQ(FilesHolding(Folder(), typed), row.holding ? QStringList{Str(row.holding)} : QStringList());
    if (row.holding)
        EXPECT_TRUE(
            test::FileText(Folder() + Str(row.holding)).contains(Str("<Description>") + typed + Str("</Description>")));
    EXPECT_EQ(FilesHolding(other, typed), QStringList());

    // What the window shows afterwards.
    switch (row.asked) {
    case TAsked::FolderYes: EXPECT_EQ(WexgGlobal::DictionaryDir(), other); break;
    case TAsked::FolderCancel:
        EXPECT_EQ(WexgGlobal::DictionaryDir(), Folder());
        EXPECT_EQ(edited->State(), dsEdit);
        EXPECT_EQ(qobject_cast<QLineEdit*>(window->Editor(page, Str("DESCRIPTION")))->text(), typed);
        break;
    default:
        if (QLatin1String(row.action) == QLatin1String("actnClone")) {
            // The copy is edited, with the text stored in the class it copies.
            EXPECT_EQ(dm->tbTables()->State(), dsEdit);
            EXPECT_EQ(CurrentClass(), Str("TCustomer"));
            EXPECT_TRUE(dm->tbTables()->FieldByName(Str("TabPhName"))->AsString().isEmpty());
            EXPECT_EQ(dm->tbTables()->FieldByName(Str("Description"))->AsString(), typed);
            break;
        }
        EXPECT_EQ(edited->State(), dsBrowse);
        if (QLatin1String(row.action) == QLatin1String("acRefresh")) {
            EXPECT_EQ(CurrentClass(), Str("TCustomer"));
            EXPECT_EQ(dm->tbTables()->FieldByName(Str("Description"))->AsString(), typed);
        } else if (QLatin1String(row.action) == QLatin1String("actnModuloSucc")) {
            EXPECT_NE(dm->CurrentModule()->GetModName(), module);
        }
        break;
    }
}

// An edit its checks refuse stops the command: the error is shown as Confirm shows it, the edit
// stays to be mended, and no copy is made.
TEST_F(EditLeavesRecordTest, ARefusedEditStopsTheCommand)
{
    ASSERT_NO_FATAL_FAILURE(OpenOnClass(Str("TCustomer")));
    const QMap<QString, QByteArray> before = FolderFiles(Folder());
    const int count = dm->tbTables()->RecordCount();
    QWidget* name = window->Editor(window->tsTables, Str("TABLGNAME"));
    name->setFocus();
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(name, Qt::Key_Backspace);
    ASSERT_EQ(dm->tbTables()->State(), dsEdit);
    ASSERT_NO_FATAL_FAILURE(Click(window->toDati, "actnClone"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(Str("Nome classe"))) << errors[0].toStdString();
    EXPECT_EQ(dm->tbTables()->State(), dsEdit);
    EXPECT_EQ(dm->tbTables()->RecordCount(), count);
    EXPECT_EQ(dm->CurrentTable()->GetTabPhName(), Str("CUSTOMER"));
    EXPECT_EQ(ChangedFiles(before, FolderFiles(Folder())), QStringList());
}

// Duplicate, then Cancel: the copy leaves the grid and the list, the class copied is current again,
// and no file changed.
TEST_F(EditLeavesRecordTest, ACancelledCopyLeavesNoRowBehind)
{
    ASSERT_NO_FATAL_FAILURE(OpenOnClass(Str("TCustomer")));
    const QMap<QString, QByteArray> before = FolderFiles(Folder());
    const QStringList rows = GridColumn(window->dgTables, "Id");
    const int count = dm->tbTables()->RecordCount();
    ASSERT_NO_FATAL_FAILURE(Click(window->toDati, "actnClone"));
    ASSERT_EQ(dm->tbTables()->State(), dsEdit);
    EXPECT_EQ(GridColumn(window->dgTables, "Id").size(), rows.size() + 1);
    Type(window->tsTables, "TABLGNAME", Str("TCustomerCopy"));
    QTest::mouseClick(window->btAnnulla, Qt::LeftButton);
    test::SaveScreenshot(window.get(), Str("EditLeavesRecord_copyCancelled"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(dm->tbTables()->State(), dsBrowse);
    EXPECT_EQ(GridColumn(window->dgTables, "Id"), rows);
    EXPECT_EQ(dm->tbTables()->RecordCount(), count);
    EXPECT_EQ(CurrentClass(), Str("TCustomer"));
    EXPECT_EQ(dm->tbFields()->Subject(), dm->CurrentTable());
    EXPECT_EQ(ChangedFiles(before, FolderFiles(Folder())), QStringList());
    // The list read again from the files is the same.
    dm->tbTables()->Close();
    dm->tbTables()->Open();
    EXPECT_EQ(dm->tbTables()->RecordCount(), count);
}

// The previous and next module, and Move up and Move down of the classes, at the ends of the lists
// shown: offered only where the list has a record that way.
TEST_F(EditLeavesRecordTest, MovesAreOfferedWhereTheListHasARecordThatWay)
{
    ASSERT_NO_FATAL_FAILURE(OpenOnClass(Str("TCustomer")));
    const auto modules = [this] { return std::pair(Offered("actnModuloPrec"), Offered("actnModuloSucc")); };
    const auto classes = [this] { return std::pair(Offered("RecordUp"), Offered("RecordDown")); };
    using Offer = std::pair<bool, bool>;
    // To the first module, then on to the last one.
    while (Offered("actnModuloPrec"))
        ASSERT_NO_FATAL_FAILURE(Click(window->toNavigazione, "actnModuloPrec"));
    EXPECT_EQ(dm->tbModels()->RecNo(), 1);
    EXPECT_EQ(modules(), Offer(false, true));
    ASSERT_NO_FATAL_FAILURE(Click(window->toNavigazione, "actnModuloSucc"));
    EXPECT_EQ(modules(), Offer(true, true));
    while (Offered("actnModuloSucc"))
        ASSERT_NO_FATAL_FAILURE(Click(window->toNavigazione, "actnModuloSucc"));
    EXPECT_EQ(dm->tbModels()->RecNo(), dm->tbModels()->RecordCount());
    EXPECT_EQ(modules(), Offer(true, false));
    // The classes of the module shown: the first and the last row.
    const QStringList shown = GridColumn(window->dgTables, "Id");
    ASSERT_GE(shown.size(), 2);
    ClickGridRow(window->dgTables, "Id", shown.first());
    EXPECT_EQ(classes(), Offer(false, true));
    ClickGridRow(window->dgTables, "Id", shown.last());
    EXPECT_EQ(classes(), Offer(true, false));
    // Nothing moves while a class is edited; the module commands store the edit first.
    Type(window->tsTables, "DESCRIPTION", Str("Edited"));
    EXPECT_EQ(classes(), Offer(false, false));
    EXPECT_EQ(modules(), Offer(true, false));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Commands, EditLeavesRecordRows, ::testing::ValuesIn(kLeavingRows),
                         [](const ::testing::TestParamInfo<TLeavingRow>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
