/*
 * Checks the dataset actions. TVtDataSetSearch asks through TfmRicerca for a key field, a value
 * and options and then locates a record. TVtDataSetInsert, Edit, Post and Cancel run their
 * BeforeExecute hook and then act, and the modal result actions can be found in a TVtXActionList.
 * People builds a three-record client dataset and collects shown errors instead of displaying
 * them. DialogDriver shows each TfmRicerca, drives it and rejects it if it is left open. The
 * search keeps KeyFields, KeyValues and Options between Execute calls: the dialog starts from them
 * and writes the answer back into them.
 */
#include "VtXActnList.h"

#include "Dialogs.h"
#include "Screenshots.h"
#include "TestUtils.h"
#include "VtXButtons.h"
#include "VtXControls.h"
#include "db/DBClient.h"
#include "db/Fields.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace corvix {
namespace {

// People to search, with a memo and a blob that the key list leaves out.
struct People {
    // Fields Id, Name, Notes (memo) and Photo (blob), with three records in the order Rossi,
    // Bianchi, Verdi.
    TClientDataSet cds;
    TDataSource source;
    QStringList shown;  // errors that reached the application's display
    test::Override<TExceptionShower> shower{[] { return SetApplicationExceptionShower({}); },
                                            SetApplicationExceptionShower,
                                            [this](const std::exception& e) { shown << QString::fromUtf8(e.what()); }};
    People()
    {
        cds.FieldDefs().Add("Id", ftInteger, 0, true);
        cds.FieldDefs().Add("Name", ftString, 20);
        cds.FieldDefs().Add("Notes", ftMemo);
        cds.FieldDefs().Add("Photo", ftBlob);
        cds.CreateDataSet();
        // The dialog lists this display label, "Cognome", rather than the field name.
        cds.FieldByName("Name")->SetDisplayLabel(QStringLiteral("Cognome"));
        cds.AppendRecord({1, "Rossi", "", QVariant()});
        cds.AppendRecord({2, "Bianchi", "", QVariant()});
        cds.AppendRecord({3, "Verdi", "", QVariant()});
        // The cursor starts on Rossi, so a successful search visibly moves it.
        cds.First();
        source.SetDataSet(&cds);
    }
    QString Name() const { return cds.FieldByName("Name")->AsString(); }
};

// Runs each modal dialog shown, handing it to drive; the dialog's answer is what drive leaves.
struct DialogDriver {
    std::function<void(TfmRicerca*)> drive;
    test::Override<TDialogRunner> runner{DialogRunner, SetDialogRunner, [this](QDialog* dialog) {
                                             dialog->show();
                                             dialog->activateWindow();
                                             EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
                                             auto* form = qobject_cast<TfmRicerca*>(dialog);
                                             EXPECT_NE(form, nullptr);
                                             // A dialog that is not a TfmRicerca fails the
                                             // expectation above and is then only rejected, not
                                             // driven.
                                             if (form && drive)
                                                 drive(form);
                                             if (dialog->isVisible())
                                                 dialog->reject();
                                             return dialog->result();
                                         }};
};

TEST(VtXActnList, SearchAsksForTheKeyAndLocatesTheRecord)
{
    People people;
    TVtDataSetSearch search;
    search.SetDataSource(&people.source);
    DialogDriver driver;
    QStringList items;
    bool caseChecked = true;
    bool exactChecked = true;
    driver.drive = [&](TfmRicerca* form) {
        for (int i = 0; i < form->cbFieldsMaster->count(); ++i)
            items << form->cbFieldsMaster->itemText(i);
        caseChecked = form->cbCaseSensitive->isChecked();
        exactChecked = form->cbExactKey->isChecked();
        EXPECT_TRUE(form->edRicercaMaster->hasFocus());
        // Index 1 is "Cognome", the Name field.
        form->cbFieldsMaster->setCurrentIndex(1);
        QTest::keyClicks(form->edRicercaMaster, QStringLiteral("bian"));
        test::SaveScreenshot(form, QStringLiteral("vtx_search_dialog"));
        QTest::mouseClick(form->bbRicerca, Qt::LeftButton);
    };
    EXPECT_TRUE(search.Execute());
    EXPECT_EQ(items, (QStringList{QStringLiteral("Id"), QStringLiteral("Cognome")}));
    EXPECT_FALSE(caseChecked) << "the default options leave both boxes clear";
    EXPECT_FALSE(exactChecked);
    EXPECT_TRUE(search.Found);
    EXPECT_EQ(people.Name(), QStringLiteral("Bianchi"));
    EXPECT_EQ(search.KeyFields, QStringLiteral("Name"));
    EXPECT_EQ(search.KeyValues.toString(), QStringLiteral("bian"));
    // With both boxes clear, the search is case-insensitive and by partial key, so "bian" finds
    // "Bianchi".
    EXPECT_EQ(search.Options, TLocateOptions(loCaseInsensitive) | loPartialKey);
    EXPECT_TRUE(people.shown.isEmpty());

    // Nothing found: the data error, and the record stays.
    driver.drive = [](TfmRicerca* form) {
        QTest::keyClicks(form->edRicercaMaster, QStringLiteral("zzz"));
        // Return submits the search like the Ricerca button; "zzz" matches no record.
        QTest::keyClick(form->edRicercaMaster, Qt::Key_Return);
    };
    search.Execute();
    EXPECT_FALSE(search.Found);
    // A failed search shows exactly one error, and the cursor stays on the record found before.
    EXPECT_EQ(people.shown, QStringList{QStringLiteral("Corrispondenza non trovata!")});
    EXPECT_EQ(people.Name(), QStringLiteral("Bianchi"));

    // Closed with Esc: nothing changes.
    people.shown.clear();
    driver.drive = [](TfmRicerca* form) {
        QTest::keyClicks(form->edRicercaMaster, QStringLiteral("Verdi"));
        QTest::keyClick(form->edRicercaMaster, Qt::Key_Escape);
    };
    search.Execute();
    // After Esc, KeyValues still holds the previous answer "zzz", not the "Verdi" typed here.
    EXPECT_EQ(search.KeyValues.toString(), QStringLiteral("zzz")) << "the typed value replaced the preset one";
    EXPECT_EQ(people.Name(), QStringLiteral("Bianchi"));
    EXPECT_TRUE(people.shown.isEmpty());
}

TEST(VtXActnList, TheDialogStartsFromTheSearchSettings)
{
    People people;
    TVtDataSetSearch search;
    search.SetDataSource(&people.source);
    search.KeyFields = QStringLiteral("Name");
    search.KeyValues = QStringLiteral("Ver");
    // Empty options start the dialog with both boxes checked: case-sensitive and exact.
    search.Options = {};
    DialogDriver driver;
    driver.drive = [&](TfmRicerca* form) {
        EXPECT_EQ(form->edRicercaMaster->text(), QStringLiteral("Ver"));
        // The preset value is selected, so typing replaces it.
        EXPECT_EQ(form->edRicercaMaster->selectedText(), QStringLiteral("Ver"));
        EXPECT_EQ(form->cbFieldsMaster->currentText(), QStringLiteral("Cognome"));
        EXPECT_TRUE(form->cbCaseSensitive->isChecked());
        EXPECT_TRUE(form->cbExactKey->isChecked());
        form->edRicercaMaster->setText(QStringLiteral("verdi"));
        QTest::mouseClick(form->bbRicerca, Qt::LeftButton);
    };
    search.Execute();
    // Case-sensitive and exact: "verdi" finds nothing.
    EXPECT_FALSE(search.Found);
    // With both boxes still checked, the answer writes back empty options.
    EXPECT_EQ(search.Options, TLocateOptions());

    // A key field the dataset lacks selects the first item.
    search.KeyFields = QStringLiteral("Missing");
    driver.drive = [](TfmRicerca* form) { EXPECT_EQ(form->cbFieldsMaster->currentIndex(), 0); };
    search.Execute();
}

// The dialog opens over the middle of the window searched in, clear of the buttons along its
// edges (a long list's window fills the screen, its Cancel and Confirm at the bottom right), and
// whole on the work area for a window reaching past the screen's edge.
TEST(VtXActnList, TheDialogOpensOverTheMiddleOfTheWindowSearchedIn)
{
    People people;
    struct FixedScreen : TScreenService {
        QRect ScreenRect(const QWidget*) const override { return {0, 0, 1600, 1000}; }
        // The work area is 40 pixels shorter than the screen, as with a bar along the bottom.
        QRect WorkArea(const QWidget*) const override { return {0, 0, 1600, 960}; }
    } screen;
    test::Override<TScreenService*> keep(ScreenService, SetScreenService, &screen);
    TVtDataSetSearch search;
    search.SetDataSource(&people.source);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Elenco classi"));
    DialogDriver driver;
    QRect placed;
    driver.drive = [&](TfmRicerca* form) { placed = form->frameGeometry(); };
    // The first window fills the work area. The second sits inside it. The third reaches past both
    // edges: 1400 + 400 = 1800 > 1600 and 800 + 300 = 1100 > 960.
    for (const QRect& where : {QRect(0, 0, 1600, 960), QRect(300, 150, 700, 500), QRect(1400, 800, 400, 300)}) {
        SCOPED_TRACE(QStringLiteral("%1,%2 %3x%4")
                         .arg(where.x())
                         .arg(where.y())
                         .arg(where.width())
                         .arg(where.height())
                         .toStdString());
        window.setGeometry(where);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        search.Execute();
        // Every placement keeps the whole dialog on the work area.
        EXPECT_TRUE(screen.WorkArea(nullptr).contains(placed))
            << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height() << " over "
            << window.frameGeometry().x() << "," << window.frameGeometry().y();
        // Centring is checked only for a window that lies wholly on the work area, to within 5
        // pixels.
        if (screen.WorkArea(nullptr).contains(window.frameGeometry()))
            EXPECT_LE((placed.center() - window.frameGeometry().center()).manhattanLength(), 5);
    }
}

TEST(VtXActnList, SearchWithoutTheDialogOnlyKeepsTheAnswer)
{
    People people;
    TVtDataSetSearch search;
    search.SetDataSource(&people.source);
    // Without the dialog, Execute locates with the preset key field and value.
    search.SetShowParamDialog(false);
    search.KeyFields = QStringLiteral("Name");
    search.KeyValues = QStringLiteral("Nobody");
    // Execute returns true even when nothing is found; only Found reports the miss, and no error
    // is shown.
    EXPECT_TRUE(search.Execute());
    EXPECT_FALSE(search.Found);
    EXPECT_TRUE(people.shown.isEmpty());
    search.KeyValues = QStringLiteral("Verdi");
    search.Execute();
    EXPECT_TRUE(search.Found);
    EXPECT_EQ(people.Name(), QStringLiteral("Verdi"));

    // Enabled only while browsing an open dataset.
    search.Update();
    EXPECT_TRUE(search.isEnabled());
    people.cds.Edit();
    search.Update();
    EXPECT_FALSE(search.isEnabled());
    people.cds.Cancel();
    people.cds.Close();
    search.Update();
    EXPECT_FALSE(search.isEnabled());
}

TEST(VtXActnList, SearchButtonWaitsForAKeyField)
{
    // A dataset with only memo and blob fields offers no key field.
    TClientDataSet blobs;
    blobs.FieldDefs().Add("Notes", ftMemo);
    blobs.FieldDefs().Add("Photo", ftBlob);
    blobs.CreateDataSet();
    TfmRicerca form;
    form.DataSet = &blobs;
    form.show();
    EXPECT_EQ(form.cbFieldsMaster->count(), 0);
    // With no field to choose, Ricerca stays disabled.
    EXPECT_FALSE(form.bbRicerca->isEnabled());
    EXPECT_EQ(form.bbChiudi->text(), QStringLiteral("Chiudi"));
    EXPECT_EQ(form.bbRicerca->text(), QStringLiteral("Ricerca"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Valore da ricercare"));
}

TEST(VtXActnList, InsertRunsItsHookFirstAndMayAppend)
{
    People people;
    people.cds.Next();  // Bianchi, in the middle
    TVtDataSetInsert insert;
    insert.SetDataSource(&people.source);
    QStringList log;
    // The hook receives the action as sender and its data source as target, and logs the dataset's
    // state at that moment.
    insert.BeforeExecute = [&](QObject* sender, QObject* target) {
        EXPECT_EQ(sender, &insert);
        EXPECT_EQ(target, &people.source);
        log << QStringLiteral("hook in state %1").arg(int(people.cds.State()));
    };
    // Appending puts the new record at the end, although the cursor is on Bianchi in the middle.
    insert.SetAppendRecord(true);
    EXPECT_TRUE(insert.Execute());
    // The hook ran once and saw dsBrowse, so it runs before the insert begins.
    EXPECT_EQ(log, QStringList{QStringLiteral("hook in state %1").arg(int(dsBrowse))});
    EXPECT_EQ(people.cds.State(), dsInsert);
    people.cds.FieldByName("Id")->SetAsInteger(4);
    people.cds.FieldByName("Name")->SetAsString(QStringLiteral("Neri"));
    people.cds.Post();
    people.cds.Last();
    EXPECT_EQ(people.Name(), QStringLiteral("Neri")) << "appended at the end";

    // The edit, post and cancel actions run their hooks too and then act.
    TVtDataSetEdit edit;
    TVtDataSetPost post;
    TVtDataSetCancel cancel;
    for (TDataSetAction* action : std::initializer_list<TDataSetAction*>{&edit, &post, &cancel})
        action->SetDataSource(&people.source);
    log.clear();
    edit.BeforeExecute = [&](QObject*, QObject*) { log << QStringLiteral("edit"); };
    post.BeforeExecute = [&](QObject*, QObject*) { log << QStringLiteral("post"); };
    cancel.BeforeExecute = [&](QObject*, QObject*) { log << QStringLiteral("cancel"); };
    post.Update();
    // Post is disabled while the dataset is only browsing.
    EXPECT_FALSE(post.isEnabled());
    EXPECT_TRUE(edit.Execute());
    EXPECT_EQ(people.cds.State(), dsEdit);
    // The edit hook appears in the log only once, so a hook runs only when its action actually
    // acts; post never ran, so it left no entry.
    EXPECT_FALSE(edit.Execute()) << "editing already";
    EXPECT_TRUE(cancel.Execute());
    EXPECT_EQ(people.cds.State(), dsBrowse);
    EXPECT_EQ(log, (QStringList{QStringLiteral("edit"), QStringLiteral("cancel")}));
}

TEST(VtXActnList, TheModalResultActionsAreLibraryActions)
{
    QWidget window;
    // The actions are made with the list as their parent, which is how FindAction finds them by
    // object name and ActionCount counts 2.
    TVtXActionList list(&window, QStringLiteral("alMain"));
    auto* ok = new TVtModalResultOK(&list, QStringLiteral("VtModalResultOK"));
    auto* cancel = new TVtModalResultCancel(&list, QStringLiteral("VtModalResultCancel"));
    EXPECT_EQ(list.FindAction(QStringLiteral("VtModalResultOK")), ok);
    EXPECT_EQ(list.ActionCount(), 2);
    // The cast checks that the cancel action is a TVtAction, and so a library action.
    EXPECT_NE(qobject_cast<TVtAction*>(cancel), nullptr);
}

}  // namespace
}  // namespace corvix
