/*
 * Tests for the fields layout dialog, the check list box it uses, and field moves on an open
 * object exposer. Parts builds a client dataset with five fields and two records, watched by a
 * LayoutCounter. Each dialog test calls SetSourceDataSet, then SetExcludedFields if needed, then
 * FillFields, in that order. It then works the list through its methods, actions or mouse events.
 * Results are read back through Listed for the list and Parts::Names for the dataset's field
 * order.
 */
#include "FVtXLayoutCampiVCL.h"

#include "../ExposerTestModel.h"
#include "Dialogs.h"
#include "PermaExposer.h"
#include "PresentationLibrary.h"
#include "Screenshots.h"
#include "TestUtils.h"
#include "VtXActnList.h"
#include "VtXButtons.h"
#include "VtXCheckLst.h"
#include "db/DBClient.h"
#include "db/DataSource.h"
#include "db/Fields.h"

#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace corvix {
namespace {

// A link that counts the layout changes it hears.
struct LayoutCounter : TDataLink {
    // Starts at zero; tests compare it before and after an action rather than expecting an exact
    // total.
    int layouts = 0;
    void LayoutChanged() override
    {
        ++layouts;
        // Passes the call on so the link's own layout handling still runs.
        TDataLink::LayoutChanged();
    }
};

// An open client dataset of five fields and two records, watched by a link.
struct Parts {
    TClientDataSet cds;
    TDataSource source;
    LayoutCounter counter;
    Parts()
    {
        cds.FieldDefs().Add("Id", ftInteger);
        cds.FieldDefs().Add("ParentId", ftInteger);
        cds.FieldDefs().Add("Code", ftString, 10);
        cds.FieldDefs().Add("Name", ftString, 30);
        cds.FieldDefs().Add("Note", ftString, 30);
        cds.CreateDataSet();
        cds.AppendRecord({1, 10, "A1", "Bolt", "steel"});
        cds.AppendRecord({2, 20, "B2", "Nut", "brass"});
        // Leaves the cursor on the first record, so later reads start at Id 1, Code "A1".
        cds.First();
        source.SetDataSet(&cds);
        counter.SetDataSource(&source);
    }
    // Gives the dataset's current field order, which is what OK rewrites.
    QStringList Names() const { return cds.Fields().Names(); }
};

// Encodes each item as its text plus "+" if checked or "-" if unchecked, e.g. "Id+" or
// "ParentId-".
QStringList Listed(TVtXCheckListBox* clb)
{
    QStringList items;
    for (int i = 0; i < clb->Count(); ++i)
        items << clb->Items(i) + (clb->Checked(i) ? "+" : "-");
    return items;
}

void UpdateActions(TfmVtXLayoutCampi& form)
{
    // Forces the action list to recompute enabled states right away, so Up and Down can be checked
    // straight after a selection change.
    form.VtXActionList->UpdateActions();
}

TEST(FVtXLayoutCampi, ListsTheFieldsButTheExcludedNamesComparedWhole)
{
    Parts p;
    TfmVtXLayoutCampi form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Change Fields layout"));
    EXPECT_EQ(form.size(), QSize(266, 249));
    form.SetSourceDataSet(&p.cds);
    // "ParentId" excluded does not hide "Id"; blanks around a name do not count.
    form.SetExcludedFields(QStringLiteral("ParentId; note"));
    form.FillFields();
    // The lowercase "note" still removes "Note", so the expectation also shows the names are
    // compared without regard to case; every listed field starts checked.
    EXPECT_EQ(Listed(form.clb), (QStringList{"Id+", "Code+", "Name+"}));
    for (const char* name : {"clb", "toolbar", "btDowm", "btUp", "paBottom", "btPost", "btCancel", "VtXActionList",
                             "OK", "Cancel", "Up", "Down", "ImageList"})
        EXPECT_NE(form.findChild<QObject*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(form.OK->toolTip(), QStringLiteral("Confirm fields layout"));
    EXPECT_EQ(form.btUp->text(), QStringLiteral("Move up"));
    EXPECT_EQ(form.btPost->text(), QStringLiteral("OK"));
    EXPECT_TRUE(form.btPost->isDefault());
    EXPECT_TRUE(form.btCancel->Cancel());
}

TEST(FVtXLayoutCampi, UpAndDownMoveTheItemWithItsMarkAndSelection)
{
    Parts p;
    TfmVtXLayoutCampi form;
    form.SetSourceDataSet(&p.cds);
    form.FillFields();
    form.show();
    UpdateActions(form);
    EXPECT_FALSE(form.Up->isEnabled()) << "nothing selected";
    EXPECT_FALSE(form.Down->isEnabled());
    form.clb->SetItemIndex(0);
    UpdateActions(form);
    EXPECT_FALSE(form.Up->isEnabled()) << "the first item";
    EXPECT_TRUE(form.Down->isEnabled());
    form.clb->SetChecked(0, false);
    // Id, unchecked at index 0, swaps with ParentId: it keeps its "-" mark and the selection
    // follows it to index 1.
    QTest::mouseClick(form.btDowm, Qt::LeftButton);
    EXPECT_EQ(Listed(form.clb), (QStringList{"ParentId+", "Id-", "Code+", "Name+", "Note+"}));
    EXPECT_EQ(form.clb->ItemIndex(), 1);
    form.clb->SetItemIndex(4);
    UpdateActions(form);
    EXPECT_TRUE(form.Up->isEnabled());
    EXPECT_FALSE(form.Down->isEnabled()) << "the last item";
    // Note at index 4 moves above Name, and the selection follows it to index 3.
    QTest::mouseClick(form.btUp, Qt::LeftButton);
    EXPECT_EQ(Listed(form.clb), (QStringList{"ParentId+", "Id-", "Code+", "Note+", "Name+"}));
    EXPECT_EQ(form.clb->ItemIndex(), 3);
    test::SaveScreenshot(&form, QStringLiteral("vtx_layout_campi"));
}

// Drags the item at `from` (a point in the list) to `to` with the mouse.
void Drag(TVtXCheckListBox* clb, QPoint from, QPoint to)
{
    // Events go to the viewport because item rectangles are in viewport coordinates.
    QWidget* viewport = clb->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // A first small move of 3 pixels starts the drag before the pointer jumps to the target.
    QTest::mouseMove(viewport, from + QPoint(0, 3));
    QTest::mouseMove(viewport, to);
    EXPECT_TRUE(clb->Dragging());
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    EXPECT_FALSE(clb->Dragging());
}

TEST(FVtXLayoutCampi, DroppingSwapsWithTheItemUnderThePointOrTheLast)
{
    Parts p;
    TfmVtXLayoutCampi form;
    form.SetSourceDataSet(&p.cds);
    form.FillFields();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    TVtXCheckListBox* clb = form.clb;
    clb->SetChecked(1, false);
    const auto centre = [&](int i) { return clb->visualItemRect(clb->item(i)).center(); };
    // The text of the item, away from its check box.
    const auto text = [&](int i) { return centre(i) + QPoint(20, 0); };
    // ParentId (index 1) dropped on Name (index 3): the two trade places and the selection lands
    // on the dropped item at 3.
    Drag(clb, text(1), text(3));
    EXPECT_EQ(Listed(clb), (QStringList{"Id+", "Name+", "Code+", "ParentId-", "Note+"})) << "a swap, not a move";
    EXPECT_EQ(clb->ItemIndex(), 3);
    // A point 20 pixels under the last row, asserted inside the viewport: dropping there swaps Id
    // at 0 with Note, the last item.
    const QPoint below(text(4).x(), clb->visualItemRect(clb->item(4)).bottom() + 20);
    ASSERT_LT(below.y(), clb->viewport()->height());
    Drag(clb, text(0), below);
    EXPECT_EQ(Listed(clb), (QStringList{"Note+", "Name+", "Code+", "ParentId-", "Id+"}));
    // Dropped on itself: nothing changes.
    Drag(clb, text(2), text(2) + QPoint(30, 0));
    EXPECT_EQ(Listed(clb), (QStringList{"Note+", "Name+", "Code+", "ParentId-", "Id+"}));
}

TEST(FVtXLayoutCampi, OKOrdersTheFieldsAndRemovesTheUncheckedOnes)
{
    Parts p;
    // Raw pointers to two fields OK will remove, kept to check their state afterwards.
    TField* parent = p.cds.FieldByName("ParentId");
    TField* note = p.cds.FieldByName("Note");
    // A control-style link bound to Note, to see what it is left with once Note is removed.
    TFieldDataLink noteLink;
    noteLink.SetDataSource(&p.source);
    noteLink.SetFieldName(QStringLiteral("Note"));
    ASSERT_EQ(noteLink.Field(), note);
    {
        // Scoped so the form is gone before the dataset is checked.
        TfmVtXLayoutCampi form;
        form.SetSourceDataSet(&p.cds);
        // With Id excluded the list is ParentId, Code, Name, Note; after the exchange and the two
        // unchecks only Code and Name stay checked.
        form.SetExcludedFields(QStringLiteral("Id"));
        form.FillFields();
        form.clb->Exchange(0, 3);  // Note, Code, Name, ParentId
        form.clb->SetChecked(3, false);
        form.clb->SetChecked(0, false);
        // Taken just before OK so only the changes OK makes are counted.
        const int before = p.counter.layouts;
        form.OK->trigger();
        EXPECT_EQ(form.ModalResult(), mrOk);
        EXPECT_GT(p.counter.layouts, before) << "the controls hear of the new layout";
    }
    // The listed fields take the list's order; the excluded one falls behind them.
    EXPECT_EQ(p.Names(), (QStringList{"Code", "Name", "Id"}));
    EXPECT_TRUE(p.cds.Active());
    EXPECT_EQ(noteLink.Field(), nullptr) << "a control of a removed field is left without one";
    // The removed fields live on with their owner, out of the list.
    EXPECT_EQ(parent->Index(), -1);
    EXPECT_EQ(p.cds.FindField("Note"), nullptr);
    EXPECT_EQ(note->Owner(), &p.cds);
    // The values follow their fields, on this record and the next.
    EXPECT_EQ(p.cds.Fields()[0]->AsString(), QStringLiteral("A1"));
    EXPECT_EQ(p.cds.Fields()[2]->AsInteger(), 1);
    p.cds.Next();
    EXPECT_EQ(p.cds.Fields()[1]->AsString(), QStringLiteral("Nut"));
    // An edit after the reorder writes Name and leaves Code at "B2", so each value stays with its
    // field.
    p.cds.Edit();
    p.cds.FieldByName("Name")->SetAsString(QStringLiteral("Washer"));
    p.cds.Post();
    EXPECT_EQ(p.cds.FieldByName("Name")->AsString(), QStringLiteral("Washer"));
    EXPECT_EQ(p.cds.FieldByName("Code")->AsString(), QStringLiteral("B2"));

    // Every field unchecked: the list is emptied.
    TfmVtXLayoutCampi all;
    all.SetSourceDataSet(&p.cds);
    all.FillFields();
    all.clb->UncheckAll();
    all.OK->trigger();
    EXPECT_EQ(all.ModalResult(), mrOk);
    EXPECT_TRUE(p.Names().isEmpty());
}

TEST(FVtXLayoutCampi, AMissingNameChangesNothingAndKeepsTheDialogOpen)
{
    Parts p;
    QStringList shown;
    // Sends shown errors into `shown` instead of displaying them; the first lambda supplies the
    // shower in place before the override.
    test::Override<TExceptionShower> shower{[] { return SetApplicationExceptionShower({}); },
                                            SetApplicationExceptionShower,
                                            [&](const std::exception& e) { shown << QString::fromUtf8(e.what()); }};
    TfmVtXLayoutCampi form;
    form.SetSourceDataSet(&p.cds);
    form.FillFields();
    form.clb->Exchange(0, 1);
    form.clb->SetChecked(2, false);
    // "Gone" names no field of the dataset, so OK must fail while a swap and an uncheck are also
    // pending.
    form.clb->AddItem(QStringLiteral("Gone"));
    form.OK->trigger();
    EXPECT_EQ(shown, QStringList{QStringLiteral("Field 'Gone' not found")});
    EXPECT_EQ(form.ModalResult(), mrNone);
    EXPECT_EQ(p.Names(), (QStringList{"Id", "ParentId", "Code", "Name", "Note"})) << "no index moved";

    // Cancel after the failed OK still closes with mrCancel and leaves the order as it was.
    form.Cancel->trigger();
    EXPECT_EQ(form.ModalResult(), mrCancel);
    EXPECT_EQ(p.Names(), (QStringList{"Id", "ParentId", "Code", "Name", "Note"}));
}

TEST(FVtXLayoutCampi, ShowFieldsLayoutDialogPlacesTheDialogAndAnswersOK)
{
    Parts p;
    QPoint at;
    QStringList listed;
    std::function<void(TfmVtXLayoutCampi*)> drive;
    // Stands in for running the dialog modally. It records the dialog's position and list, shows
    // it, runs `drive`, rejects it if still visible, and returns its result.
    test::Override<TDialogRunner> runner{DialogRunner, SetDialogRunner, [&](QDialog* dialog) {
                                             auto* form = qobject_cast<TfmVtXLayoutCampi*>(dialog);
                                             at = form->pos();
                                             listed = Listed(form->clb);
                                             form->show();
                                             drive(form);
                                             if (form->isVisible())
                                                 form->reject();
                                             return form->result();
                                         }};
    // Assigned after the runner is built; the runner captures `drive` by reference and sees each
    // new value.
    drive = [](TfmVtXLayoutCampi* form) {
        form->clb->SetChecked(3, false);
        QTest::mouseClick(form->btPost, Qt::LeftButton);
    };
    // The dialog is placed at 40,60 and Code is excluded, so it is not listed. Unchecking Note
    // (index 3) then OK leaves Id, ParentId, Name, with excluded Code behind them.
    EXPECT_TRUE(ShowFieldsLayoutDialog(&p.cds, 40, 60, QStringLiteral("Code")));
    EXPECT_EQ(at, QPoint(40, 60));
    EXPECT_EQ(listed, (QStringList{"Id+", "ParentId+", "Name+", "Note+"}));
    EXPECT_EQ(p.Names(), (QStringList{"Id", "ParentId", "Name", "Code"})) << "Note unchecked, Code excluded";
    drive = [](TfmVtXLayoutCampi* form) {
        form->clb->UncheckAll();
        QTest::mouseClick(form->btCancel, Qt::LeftButton);
    };
    // All unchecked, then Cancel: the call returns false and the order is untouched.
    EXPECT_FALSE(ShowFieldsLayoutDialog(&p.cds, 0, 0, {}));
    EXPECT_EQ(p.Names(), (QStringList{"Id", "ParentId", "Name", "Code"}));
}

TEST(VtXCheckListBox, ReadOnlySelectsButKeepsTheMarks)
{
    QWidget form;
    form.resize(200, 150);
    auto* clb = new TVtXCheckListBox(&form);
    clb->setGeometry(10, 30, 180, 110);
    clb->SetBoundCaption(QStringLiteral("Campi"));
    for (const char* text : {"Uno", "Due", "Tre"})
        clb->AddItem(QString::fromLatin1(text));
    clb->CheckAll();
    clb->SetChecked(2, false);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The check box of item 1; onText sits 30 pixels to its right on the same row.
    const QRect box = clb->CheckBoxRect(1);
    ASSERT_TRUE(box.isValid());
    const QPoint onBox = box.center();
    const QPoint onText(box.right() + 30, box.center().y());

    // Editable: a click on the box toggles it.
    QTest::mouseClick(clb->viewport(), Qt::LeftButton, {}, onBox);
    EXPECT_FALSE(clb->Checked(1));
    // Restores the mark before read-only mode is tested.
    clb->SetChecked(1, true);

    clb->SetReadOnly(true);
    EXPECT_EQ(clb->property("ReadOnly"), QVariant(true));
    QTest::mouseClick(clb->viewport(), Qt::LeftButton, {}, onBox);
    QTest::mouseDClick(clb->viewport(), Qt::LeftButton, {}, onBox);
    EXPECT_TRUE(clb->Checked(1)) << "a press on the box is ignored";
    EXPECT_EQ(clb->ItemIndex(), -1) << "and selects nothing";
    QTest::mouseClick(clb->viewport(), Qt::LeftButton, {}, onText);
    EXPECT_EQ(clb->ItemIndex(), 1) << "a press on the text selects";
    EXPECT_TRUE(clb->Checked(1));
    clb->setFocus();
    QTest::keyClick(clb, Qt::Key_Space);
    EXPECT_TRUE(clb->Checked(1)) << "Space does nothing";
    QTest::keyClick(clb, Qt::Key_Down);
    EXPECT_EQ(clb->ItemIndex(), 2) << "the keys still move";
    QTest::keyClick(clb, Qt::Key_Space);
    // Item 2 was unchecked before, so it is still unchecked and Space left it alone.
    EXPECT_FALSE(clb->Checked(2));
    test::SaveScreenshot(&form, QStringLiteral("vtx_check_list_box"));

    // The loop shows UncheckAll still clears every mark while the list is read-only.
    clb->UncheckAll();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(clb->Checked(i));
}

// Moving and removing fields of an open object exposer: the records read on through the slots.
TEST(FVtXLayoutCampi, FieldsMovedAndRemovedOnAnOpenExposerKeepTheirValues)
{
    using namespace permatest;
    InitializePresentation();
    RegisterPermaTestModel();
    RegisterExposerTestModel();
    TDefaultTestConnector connector;
    // Master whose Items hold three things, codes A, B, C and quantities 10, 20, 30, giving the
    // exposer three records.
    TPermaHolder<TExpoThing> master = NewPermaObject<TExpoThing>(connector.Get());
    for (int i = 1; i <= 3; ++i) {
        TPermaHolder<TExpoThing> thing = NewPermaObject<TExpoThing>(connector.Get());
        thing->SetCode(QString(QChar(u'A' + i - 1)));
        thing->SetQuantity(i * 10);
        master->Items_->Add(thing.Release());
    }
    TPermaExposer ds;
    ds.SetMode(amContent);
    ds.SetContainerName(QStringLiteral("Items"));
    ds.SetSubject(master.Get());
    ASSERT_TRUE(ds.Active());
    TDataSource source;
    source.SetDataSet(&ds);
    LayoutCounter counter;
    counter.SetDataSource(&source);
    TField* code = ds.FieldByName("Code");
    TField* quantity = ds.FieldByName("Quantity");
    // A guarded pointer, so the end of the test can tell whether the removed field object was
    // deleted.
    QPointer<TField> weight = ds.FieldByName("Weight");
    // Moving Quantity to the front is one layout change.
    quantity->SetIndex(0);
    EXPECT_EQ(counter.layouts, 1);
    ds.Fields().Remove(weight);
    EXPECT_EQ(counter.layouts, 2);
    ds.Fields().Remove(weight);
    EXPECT_EQ(counter.layouts, 2) << "a field out of the list is not removed again";
    EXPECT_EQ(ds.Fields()[0], quantity);
    // The last record is the third thing: quantity 30, code C.
    ds.Last();
    EXPECT_EQ(quantity->AsInteger(), 30);
    EXPECT_EQ(code->AsString(), QStringLiteral("C"));
    // The edit is made through the code field after the moves; reading it back after leaving and
    // returning to the record shows it was stored.
    ds.Edit();
    code->SetAsString(QStringLiteral("ZZ"));
    ds.Post();
    ds.First();
    EXPECT_EQ(ds.Fields()[0]->AsInteger(), 10);
    ds.Last();
    EXPECT_EQ(code->AsString(), QStringLiteral("ZZ"));
    EXPECT_TRUE(weight) << "the removed field stays with its owner";
}

}  // namespace
}  // namespace corvix
