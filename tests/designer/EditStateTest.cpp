// The main window's one edit state: from each kind of edit typed and not confirmed, every command
// of the window's action list and every move of its lists (a click on each grid shown, on each
// side-bar item, on each tab) is run on the sample as copied. Afterwards the text typed is in its
// own record's file and in no other, or the edit is still pending with it; the command may not be
// offered, or ask (every question is answered Cancel). Only Cancel and Delete may drop it, and then
// no file holds it.

#include "DCorvix.h"
#include "DialogAnswers.h"
#include "FVtXSelectOption.h"
#include "FWexmoorEnt.h"
#include "MainRoadFixture.h"
#include "VtMultiLanguage.h"
#include "VtPermaExposer.h"
#include "VtPermaSelector.h"
#include "VtXActnList.h"
#include "VtXControls.h"
#include "VtXDbGrid.h"
#include "WexgGlobal.h"

#include <QDialog>
#include <QDirIterator>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace corvix;

namespace {

QString Str(const char* text)
{
    return QString::fromUtf8(text);
}

using mainroad::FolderFiles;

const QString kTyped = Str("Testo mai confermato");

// A kind of edit: the page and the record its description is typed into, and the name its record's
// file bears.
struct TEditKind {
    const char* name;
    const char* page;
    const char* master;     // the module or the class
    const char* detailKey;  // the field locating the part on a class's detail page; null for none
    const char* detail;
    bool inserting;       // a new record
    const char* thenTab;  // the tab clicked afterwards; null for none
    const char* file;
    int sideBar = 1;  // the classes; 0 the modules, 2 to 4 a module's procedures, views and scripts
};

const TEditKind kKinds[] = {
    {"ClassDescription", "tsTables", "TCustomer", nullptr, nullptr, false, nullptr, "TDictTable.TCustomer.1.xml"},
    {"FieldDescriptionThenClasses", "tsFields", "TCustomer", "FldLgName", "Code", false, "tsTables",
     "TDictTable.TCustomer.1.xml"},
    {"NewField", "tsFields", "TCustomer", nullptr, nullptr, true, nullptr, "TDictTable.TCustomer.1.xml"},
    {"NewClass", "tsTables", "TCustomer", nullptr, nullptr, true, nullptr, "TDictTable.TMarkerClass.1.xml"},
    {"LayoutDescriptionThenFields", "tsLayouts", "TSalesOrder", "LayLgName", "TSalesOrder_E", false, "tsFields",
     "TDictTable.TSalesOrder.1.xml"},
    {"TriggerDescriptionThenClasses", "tsTriggers", "TStockMovement", "TrgName", "STOCKMOVEMENT_AI", false, "tsTables",
     "TDictTable.TStockMovement.1.xml"},
    {"ModuleDescription", "tsModels", "Sales", nullptr, nullptr, false, nullptr, "TDictModule.SALES.1.xml", 0},
    {"NewModule", "tsModels", "Sales", nullptr, nullptr, true, nullptr, "TDictModule.MARKERMOD.1.xml", 0},
    {"IndexDescriptionThenClasses", "tsIndex", "TCustomer", "KeyLgName", "TCustomer1", false, "tsTables",
     "TDictTable.TCustomer.1.xml"},
    {"RelationDescriptionThenFields", "tsRelations", "TStockMovement", "RelName", "STOCKMOVEMENT_STOCK", false,
     "tsFields", "TDictTable.TStockMovement.1.xml"},
    {"ProcedureDescription", "tsStoredProc", "Stock", "SpLgName", "SPSTOCKLEVEL", false, nullptr,
     "TDictStoredProc.SpStockLevel.1.xml", 2},
    {"ViewDescription", "tsViews", "Sales", "ViLgName", "VORDERTOTALS", false, nullptr, "TDictView.VOrderTotals.1.xml",
     3},
    {"ScriptDescription", "tsScripts", "Stock", "ScLgName", "ACTPRODUCTDEFAULTS", false, nullptr,
     "TDictScript.ActProductDefaults.1.xml", 4},
};

class EditStateTest : public mainroad::MainRoadSampleTest {
protected:
    void SetUp() override
    {
        MainRoadSampleTest::SetUp();
        // Every question, file dialog or list a command opens is answered Cancel, and counted.
        QObject::connect(&closer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            ++asked;
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        });
    }
    void TearDown() override
    {
        closer.stop();
        MainRoadSampleTest::TearDown();
    }

    QWidget* Page(const TEditKind& kind) const { return window->findChild<QWidget*>(Str(kind.page)); }
    TDataSet* Edited(const TEditKind& kind) const { return PageDataSet(Page(kind)); }
    void Run(QWidget* focus, const char* action)
    {
        focus->setFocus();
        window->Action(QString::fromLatin1(action))->Execute();
    }
    void ClickTab(QWidget* page)
    {
        QTabBar* bar = window->pcMain->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(window->pcMain->indexOf(page)).center());
    }
    // The edit of the kind typed, not confirmed.
    void StartEdit(const TEditKind& kind)
    {
        // The window the user types into is the active one, also after a dialog.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QWidget* page = Page(kind);
        const bool module = page == window->tsModels;
        if (kind.sideBar == 1) {
            ASSERT_NO_FATAL_FAILURE(SelectSideBar(1));
            ASSERT_TRUE(dm->JumpToClass(Str(kind.master)));
        } else {
            ASSERT_NO_FATAL_FAILURE(SelectSideBar(0));
            ASSERT_TRUE(dm->tbModels()->Locate(Str("ModName"), Str(kind.master), loCaseInsensitive));
            if (kind.sideBar != 0)
                ASSERT_NO_FATAL_FAILURE(SelectSideBar(kind.sideBar));
        }
        window->pcMain->setCurrentWidget(page);
        if (kind.detailKey)
            ASSERT_TRUE(Edited(kind)->Locate(Str(kind.detailKey), Str(kind.detail), loCaseInsensitive));
        if (kind.inserting) {
            Run(window->findChild<QWidget*>(Str("dg") + Str(kind.page).mid(2)), "VtDataSetInsert");
            if (page == window->tsFields) {
                Type(page, "FLDLGNAME", Str("MarkerField"));
                Type(page, "FLDLEN", Str("10"));
            } else if (module) {
                Type(page, "MODNAME", Str("MarkerMod"));
            } else {
                Type(page, "TABLGNAME", Str("TMarkerClass"));
                Type(page, "TABPHNAME", Str("MARKERCLASS"));
            }
        }
        Type(page, "DESCRIPTION", kTyped);
        if (kind.thenTab)
            ClickTab(window->findChild<QWidget*>(Str(kind.thenTab)));
        editedRecord = static_cast<TPermaCustomExposer*>(Edited(kind))->CurrentObject();
        ASSERT_TRUE(Pending(kind)) << kind.name << " state " << Edited(kind)->State() << " "
                                   << Edited(kind)->FieldByName(Str("Description"))->AsString().toStdString() << " "
                                   << errors.join(u'\n').toStdString();
        ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    }
    // The edit in its dataset, the text in its editor (which writes it into the field as it is left).
    bool Pending(const TEditKind& kind) const
    {
        TDataSet* edited = Edited(kind);
        const auto* editor = qobject_cast<QLineEdit*>(window->Editor(Page(kind), Str("DESCRIPTION")));
        return (edited->State() == dsEdit || edited->State() == dsInsert) &&
               (edited->FieldByName(Str("Description"))->AsString() == kTyped || editor->text() == kTyped);
    }
    // The same record still in edit (not a copy made of it).
    bool StillEdited(const TEditKind& kind) const
    {
        return Pending(kind) && static_cast<TPermaCustomExposer*>(Edited(kind))->CurrentObject() == editedRecord;
    }
    // The files that hold the text typed.
    QStringList Holding() const
    {
        QStringList holding;
        const QMap<QString, QByteArray> files = FolderFiles(Folder());
        for (auto it = files.begin(); it != files.end(); ++it)
            if (it.value().contains(kTyped.toUtf8()))
                holding << it.key();
        return holding;
    }
    QStringList Changed() const
    {
        QStringList changed;
        const QMap<QString, QByteArray> now = FolderFiles(Folder());
        for (auto it = now.begin(); it != now.end(); ++it)
            if (pristine.value(it.key()) != it.value())
                changed << it.key();
        return changed;
    }
    // Back to the sample as copied, with no edit pending: the files changed are copied again and
    // the dictionary read again from them.
    void Settle()
    {
        for (TDataSet* dataSet : std::initializer_list<TDataSet*>{
                 dm->tbFields(), dm->tbIndex(), dm->tbRelations(), dm->tbTriggers(), dm->tbLayouts(), dm->tbTables(),
                 dm->tbStoredProc(), dm->tbViews(), dm->tbScripts(), dm->tbModels()})
            if (dataSet->State() == dsEdit || dataSet->State() == dsInsert)
                dataSet->Cancel();
        dm->SetTableFilter({});
        dm->SetModuleFilterEnabled(true);
        const QMap<QString, QByteArray> now = FolderFiles(Folder());
        if (now == pristine)
            return;
        for (auto it = now.begin(); it != now.end(); ++it)
            if (!pristine.contains(it.key()))
                QFile::remove(Folder() + it.key());
        for (auto it = pristine.begin(); it != pristine.end(); ++it) {
            if (now.value(it.key()) == it.value())
                continue;
            QDir().mkpath(QFileInfo(Folder() + it.key()).absolutePath());
            QFile file(Folder() + it.key());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(it.value());
        }
        // What the edits left changed in the objects goes with them, without a question.
        window->CloseDictionary();
        dm->OpenXMLRepository(Folder());
        window->SyncPagesWithSideBar();
    }

    // The moves of the lists a user can make now: a click on each grid shown (on a row other than
    // the current one), on each side-bar item and on each tab shown.
    struct TRoad {
        QString name;
        std::function<bool()> run;  // false: not offered
    };
    QList<TRoad> Moves()
    {
        QList<TRoad> roads;
        for (TVtXDbGrid* grid :
             {window->dgModels, window->dgTables, window->dgFields, window->dgIndex, window->dgLayouts,
              window->dgRelations, window->dgTriggers, window->dgStoredProc, window->dgViews, window->dgScripts})
            roads.append({grid->objectName(), [grid] {
                              if (!grid->isVisible() || !grid->isEnabled() || grid->DataSource()->DataSet()->IsEmpty())
                                  return false;
                              const int row =
                                  grid->Row() == grid->TitleOffset() ? grid->TitleOffset() + 1 : grid->TitleOffset();
                              QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                                grid->CellRect(grid->IndicatorOffset(), row).center());
                              return true;
                          }});
        for (int item = 0; item < window->IconView->count(); ++item)
            roads.append({Str("SideBar%1").arg(item), [this, item] {
                              if (!window->IconView->isEnabled())
                                  return false;
                              const QRect rect = window->IconView->visualItemRect(window->IconView->item(item));
                              QTest::mouseClick(window->IconView->viewport(), Qt::LeftButton, {}, rect.center());
                              return true;
                          }});
        for (QWidget* page : window->Pages())
            roads.append({page->objectName(), [this, page] {
                              const int index = window->pcMain->indexOf(page);
                              if (!window->pcMain->isTabVisible(index) || !window->pcMain->isTabEnabled(index))
                                  return false;
                              ClickTab(page);
                              return true;
                          }});
        return roads;
    }
    QList<TRoad> Roads()
    {
        QList<TRoad> roads;
        for (int i = 0; i < window->ActionList->ActionCount(); ++i) {
            TContainedAction* action = window->ActionList->Actions(i);
            roads.append({action->objectName(), [this, action] {
                              window->ActionList->UpdateActions();
                              if (!action->isVisible() || !action->isEnabled())
                                  return false;
                              return action->Execute();
                          }});
        }
        return roads + Moves();
    }

    QMap<QString, QByteArray> pristine;
    const TObject* editedRecord = nullptr;
    QTimer closer;
    int asked = 0;
};

// Each road from each kind of edit: the text is in its record's file only, or still pending.
TEST_F(EditStateTest, NoCommandOrMoveDropsAnEditOrWritesItElsewhere)
{
    Open(Folder());
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The sample as the opening leaves it (it writes the lookups).
    pristine = FolderFiles(Folder());
    closer.start(5);
    QStringList outcomes;
    for (const TEditKind& kind : kKinds) {
        const int roads = int(Roads().size());
        for (int road = 0; road < roads; ++road) {
            errors.clear();
            ASSERT_NO_FATAL_FAILURE(StartEdit(kind));
            if (road == 0)
                test::SaveScreenshot(window.get(), Str("EditState_") + Str(kind.name));
            const TRoad move = Roads().at(road);
            const QString name = Str(kind.name) + u'/' + move.name;
            asked = 0;
            const bool offered = move.run();
            ASSERT_TRUE(window->isVisible()) << name.toStdString();
            const QStringList holding = Holding();
            const bool pending = Pending(kind);
            const bool stored = holding.size() == 1 && holding.first().endsWith(Str(kind.file), Qt::CaseInsensitive);
            const bool discarding = move.name == u"VtDataSetCancel" || move.name == u"VtDataSetDelete";
            EXPECT_TRUE(holding.isEmpty() || stored)
                << name.toStdString() << " wrote it into " << holding.join(u' ').toStdString();
            // A file of a record still in edit is as it was: nothing of the class was written with the
            // edit pending, whatever it held.
            const QStringList changed = Changed();
            const bool written = std::any_of(changed.begin(), changed.end(), [&](const QString& path) {
                return path.endsWith(Str(kind.file), Qt::CaseInsensitive);
            });
            if (StillEdited(kind))
                EXPECT_FALSE(written) << name.toStdString() << " wrote " << kind.file << " with the edit pending";
            // Cancel, wherever the page shown, drops the edit and leaves its file as it was.
            if (offered && move.name == u"VtDataSetCancel")
                EXPECT_TRUE(!pending && holding.isEmpty() && !written)
                    << name.toStdString() << " left the edit pending or a trace in "
                    << changed.join(u' ').toStdString();
            // A tab changes the page shown, whichever it is: the edit stays pending.
            if (offered && window->findChild<QWidget*>(move.name) && move.name.startsWith(u"ts"))
                EXPECT_TRUE(pending) << name.toStdString() << " settled the edit";
            EXPECT_TRUE(stored || pending || (discarding && holding.isEmpty()))
                << name.toStdString() << " dropped the edit; " << errors.join(u'\n').toStdString() << " state "
                << Edited(kind)->State() << " changed: " << Changed().join(u' ').toStdString();
            outcomes << name + u' ' +
                            (!offered  ? Str("not offered")
                             : stored  ? Str("stored")
                             : pending ? Str("pending")
                                       : Str("discarded")) +
                            (asked ? Str(", asked") : QString());
            ASSERT_NO_FATAL_FAILURE(Settle());
        }
    }
    // What each road did, for the reader of the test's output.
    RecordProperty("outcomes", outcomes.join(u'\n').toStdString());
}

// "Cambia lingua" with an edit pending: the language is saved only once the question about the
// changes in progress lets the program restart; Cancel keeps the window, the edit and the language.
TEST_F(EditStateTest, TheLanguageIsSavedOnlyWhenTheRestartGoesAhead)
{
    Open(Folder());
    const auto stored = [] {
        return ReadLanguageSetting(QString::fromLatin1(WexgGlobal::CompanyKey),
                                   QCoreApplication::applicationFilePath());
    };
    const test::Override<TAppLanguage> language{stored,
                                                [](TAppLanguage value) {
                                                    WriteLanguageSetting(QString::fromLatin1(WexgGlobal::CompanyKey),
                                                                         QCoreApplication::applicationFilePath(),
                                                                         value);
                                                },
                                                mlItalian};
    QStringList restarted;
    window->Restarter = [&](const QString& program, const QString&) { restarted << program; };
    ASSERT_NO_FATAL_FAILURE(StartEdit(kKinds[0]));
    const auto english = [](QDialog* dialog) {
        auto* options = qobject_cast<TfmSelectOption*>(dialog);
        EXPECT_NE(options, nullptr);
        if (!options)
            return int(mrCancel);
        options->gb->SetItemIndex(1);
        return int(mrOk);
    };
    {
        test::TAnswers answers;
        answers.Dialog(english).Message(mrOk).Message(mrCancel);
        window->Action(Str("actnTrxForm"))->Execute();
        EXPECT_EQ(answers.messages.last(), Str("Le modifiche in corso non sono state confermate. Confermarle?"));
    }
    EXPECT_EQ(stored(), mlItalian);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(Pending(kKinds[0]));
    EXPECT_TRUE(restarted.isEmpty());
    {
        test::TAnswers answers;
        answers.Dialog(english).Message(mrOk).Message(mrYes);
        window->Action(Str("actnTrxForm"))->Execute();
    }
    EXPECT_EQ(stored(), mlEnglish);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(restarted.size(), 1);
    EXPECT_EQ(Holding(), QStringList({Str("Sales/XMLClasses/TDictTable.TCustomer.1.xml")}));
}

}  // namespace
