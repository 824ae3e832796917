/*
 * Tests for the data-aware controls, each run over a Customers fixture that fills an in-memory
 * client dataset with two customer records and a small city list, shows a form, and collects every
 * error that reaches the application's display. A test binds controls through Bind and drives them
 * with simulated keys, clicks and focus changes. It then checks both what a control shows and what
 * the dataset holds or which state it is in. Steps inside a test build on the record and dataset
 * state left by the step before, so reordering them changes what later assertions see.
 */
#include "VtXDBControls.h"

#include "Dialogs.h"
#include "Screenshots.h"
#include "TestUtils.h"
#include "db/DBClient.h"
#include "db/Fields.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QRadioButton>
#include <QTest>

using namespace corvix;

namespace {

// Customers with a field of every kind the controls show, and a list of cities for the lookup.
struct Customers {
    // The customers dataset, and the source that every control made by Bind is linked to.
    TClientDataSet cds;
    TDataSource source;
    // The list source for the lookup combo, which turns a CityId into a city name (1 is Milano, 2
    // is Roma).
    TClientDataSet cities;
    TDataSource citySource;
    QWidget form;
    QStringList shown;  // errors that reached the application's display
    // While the fixture lives, each error the application would display is appended to shown as
    // UTF-8 text, so tests can compare the exact message instead of getting a dialog.
    test::Override<TExceptionShower> shower{[] { return SetApplicationExceptionShower({}); },
                                            SetApplicationExceptionShower,
                                            [this](const std::exception& e) { shown << QString::fromUtf8(e.what()); }};

    Customers()
    {
        cds.FieldDefs().Add("Id", ftInteger, 0, true);
        // Sizes given here reach the controls: the edit bound to Name reports a maxLength of 20.
        cds.FieldDefs().Add("Name", ftString, 20);
        cds.FieldDefs().Add("Active", ftBoolean);
        cds.FieldDefs().Add("Kind", ftString, 5);
        cds.FieldDefs().Add("Notes", ftMemo);
        cds.FieldDefs().Add("Photo", ftBlob);
        cds.FieldDefs().Add("CityId", ftInteger);
        cds.CreateDataSet();
        // Encodes a 24x16 image as PNG in memory, so the image control can later be checked to
        // decode a picture of exactly that size.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage picture(24, 16, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        picture.save(&buffer, "PNG");
        // The first record has CityId 2 and a photo; the second has CityId 1, an empty note and a
        // null photo, which the tests check after Next.
        cds.AppendRecord({1, "Rossi", true, "C", "Cliente storico", png, 2});
        cds.AppendRecord({2, "Bianchi", false, "F", "", QVariant(), 1});
        // Back on the first record, so controls bound later start by showing it.
        cds.First();
        source.SetDataSet(&cds);
        cities.FieldDefs().Add("Id", ftInteger);
        cities.FieldDefs().Add("Name", ftString, 20);
        cities.CreateDataSet();
        cities.AppendRecord({1, "Milano"});
        cities.AppendRecord({2, "Roma"});
        citySource.SetDataSet(&cities);
        // The window must be shown and active, or setFocus and the simulated key clicks would not
        // deliver focus and key events to the controls.
        form.resize(420, 320);
        form.show();
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    // Creates a control of type T as a child of the form, which owns it, binds it to the given
    // field of the customers source and shows it.
    template <class T>
    T* Bind(const QString& field)
    {
        auto* control = new T(&form);
        control->SetDataField(field);
        control->SetDataSource(&source);
        control->show();
        return control;
    }
};

}  // namespace

// The combo shows item texts while storing the matching entries of Values, so index i of the items
// pairs with index i of the values.
TEST(VtXDBControlsTest, ComboShowsDisplayTextsAndStoresCodes)
{
    Customers c;
    auto* combo = c.Bind<TVtXDBComboBox>("Kind");
    combo->SetStyle(csDropDownList);
    combo->Items().SetTexts({"Cliente", "Fornitore"});
    combo->SetValues({"C", "F"});
    // The second record holds "F", the second value, so the combo selects the second item.
    c.cds.Next();
    EXPECT_EQ(combo->CurrentDisplayText(), "Fornitore") << "the second value shows the second item";
    combo->setFocus();
    // Key_Up selects the previous item; the combo writes the paired value "C" into the field,
    // which Post then keeps.
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_EQ(combo->CurrentDisplayText(), "Cliente");
    c.cds.Post();
    EXPECT_EQ(c.cds.FieldByName("Kind")->AsString(), "C") << "choosing the first item stores the first value";

    // "X" matches no value, so with a list style there is no item to show.
    c.cds.Edit();
    c.cds.FieldByName("Kind")->SetAsString("X");
    EXPECT_EQ(combo->CurrentDisplayText(), "") << "a list style shows nothing for an unknown code";
    // After switching to the editable style, resetting the data link makes the combo read the
    // field again and show the raw text.
    combo->SetStyle(csDropDown);
    combo->DataLink()->Reset();
    EXPECT_EQ(combo->CurrentDisplayText(), "X") << "a text that is no value shows unchanged";
    // Cancel drops the unknown "X" so the record keeps "C".
    c.cds.Cancel();

    struct Case {
        QStringList list;
        QString text;
        int index;
    };
    // An exact match wins over a case-insensitive one ("ABC" in {"abc","ABC"} gives 1), the
    // case-insensitive match is used when no exact one exists (gives 0), and no match or an empty
    // list gives -1.
    const Case cases[] = {{{"abc", "ABC"}, "ABC", 1}, {{"abc", "x"}, "ABC", 0}, {{"abc"}, "abd", -1}, {{}, "", -1}};
    for (const Case& k : cases)
        EXPECT_EQ(TVtXDBComboBox::IndexOfText(k.list, k.text), k.index) << k.text.toStdString();
    // The mappings match case-insensitively in both directions, and a value with no pair comes
    // back unchanged.
    EXPECT_EQ(combo->DisplayToValue("fornitore"), "F");
    EXPECT_EQ(combo->ValueToDisplay("f"), "Fornitore");
    EXPECT_EQ(combo->ValueToDisplay("Z"), "Z");
}

TEST(VtXDBControlsTest, ComboExitResetsThroughTheMapping)
{
    Customers c;
    // Without auto edit, typing cannot put the dataset in edit state, so leaving the combo must
    // restore what the field holds.
    c.source.SetAutoEdit(false);
    auto* combo = c.Bind<TVtXDBComboBox>("Kind");
    combo->Items().SetTexts({"Cliente", "Fornitore"});
    combo->SetValues({"C", "F"});
    auto* other = new QLineEdit(&c.form);
    other->show();
    combo->setFocus();
    combo->setEditText("qualcosa");
    other->setFocus();
    QApplication::processEvents();
    // The field still holds "C", and the reset maps it back to its item text.
    EXPECT_EQ(combo->CurrentDisplayText(), "Cliente") << "back to the display text, not the code";
    EXPECT_EQ(c.cds.State(), dsBrowse);
}

TEST(VtXDBControlsTest, ComboRefusesInsertionsBeyondItsLimit)
{
    Customers c;
    auto* combo = c.Bind<TVtXDBComboBox>("Kind");
    // With a limit of two items, the third insertion must fail instead of growing the list.
    combo->setMaxCount(2);
    combo->Items().Add("A");
    // Insert at 0 puts "B" first, so "A" ends at index 1, as the lookup below confirms.
    combo->Items().Insert(0, "B");
    EXPECT_EQ(test::ErrorOf([&] { combo->Items().Add("C"); }), "EOutOfResources: Unable to insert a line");
    EXPECT_EQ(combo->Items().Count(), 2);
    // The lookup ignores case: "a" finds "A".
    EXPECT_EQ(combo->Items().IndexOf("a"), 1);
}

TEST(VtXDBControlsTest, EditTypesIntoTheFieldAndDeleteNeedsAnEditableSource)
{
    Customers c;
    auto* edit = c.Bind<TVtXDBEdit>("Name");
    EXPECT_EQ(edit->text(), "Rossi");
    EXPECT_EQ(edit->maxLength(), 20);
    edit->setFocus();
    // Moves the caret to the end without selecting, so the typed letters append to the field's
    // text.
    edit->end(false);
    QTest::keyClicks(edit, "ni");
    EXPECT_EQ(c.cds.State(), dsEdit) << "typing puts the dataset in edit state";
    c.cds.Post();
    EXPECT_EQ(c.cds.FieldByName("Name")->AsString(), "Rossini");

    // From here keys only change the text while the dataset can be put in edit state.
    c.source.SetAutoEdit(false);
    edit->home(false);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), "Rossini");
    EXPECT_EQ(c.cds.State(), dsBrowse);
    QTest::keyClicks(edit, "x");
    EXPECT_EQ(edit->text(), "Rossini") << "no typing without edit state";

    c.source.SetAutoEdit(true);
    // With auto edit back on, Delete at the start removes the first letter and puts the dataset in
    // edit state.
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), "ossini");
    // Escape throws the typed change away and reloads the field's value.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->text(), "Rossini") << "Esc shows the field again";
}

TEST(VtXDBControlsTest, CheckBoxWritesAtOnceAndShowsTheFieldAfterAFailure)
{
    Customers c;
    auto* box = c.Bind<TVtXDBCheckBox>("Active");
    box->setText("Attivo");
    box->SetAutoSize(true);
    EXPECT_TRUE(box->isChecked());
    // A click writes the new value to the field at once, with no Post and no loss of focus needed.
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(c.cds.State(), dsEdit);
    EXPECT_FALSE(c.cds.FieldByName("Active")->AsBoolean()) << "written at once";
    c.cds.Cancel();

    // A validator that always throws makes the write fail: the message reaches the application
    // display and the box shows the field's unchanged value again.
    c.cds.FieldByName("Active")->OnValidate = [](TField*) { throw EDatabaseError("Valore non ammesso"); };
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(c.shown, QStringList{"Valore non ammesso"});
    EXPECT_TRUE(box->isChecked()) << "the field shows again";
    EXPECT_TRUE(c.cds.FieldByName("Active")->AsBoolean());
    c.cds.Cancel();

    c.cds.FieldByName("Active")->OnValidate = nullptr;
    // A read-only field keeps the box from changing at all.
    c.cds.FieldByName("Active")->SetReadOnly(true);
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_TRUE(box->isChecked()) << "a read-only field does not toggle";
}

TEST(VtXDBControlsTest, RadioGroupRestoresTheOldValueAndKeepsTheFocus)
{
    Customers c;
    auto* group = c.Bind<TVtXDBRadioGroup>("Kind");
    group->SetItems({"Cliente", "Fornitore"});
    // Values is set after the items, so resetting the data link rereads the field and selects the
    // item for "C".
    group->Values = {"C", "F"};
    group->DataLink()->Reset();
    EXPECT_EQ(group->ItemIndex(), 0);
    // Takes the i-th radio button among the group's children; the test relies on that order
    // following the items.
    const auto radio = [&](int i) { return group->findChildren<QRadioButton*>().at(i); };
    QTest::mouseClick(radio(1), Qt::LeftButton);
    EXPECT_EQ(c.cds.FieldByName("Kind")->AsString(), "F");
    c.cds.Post();

    // Only "C" is rejected, so going back from "F" to the first item fails while "F" stays valid.
    c.cds.FieldByName("Kind")->OnValidate = [](TField* f) {
        if (f->AsString() == "C")
            throw EDatabaseError("Tipo bloccato");
    };
    auto* other = new QLineEdit(&c.form);
    other->show();
    other->setFocus();
    // The click starts while focus is in another control, so the group must take the focus, fail
    // the write and keep the focus.
    QTest::mouseClick(radio(0), Qt::LeftButton);
    EXPECT_EQ(c.shown, QStringList{"Tipo bloccato"});
    EXPECT_EQ(c.cds.FieldByName("Kind")->AsString(), "F");
    EXPECT_EQ(group->ItemIndex(), 1);
    EXPECT_TRUE(group->hasFocus() || group->isAncestorOf(QApplication::focusWidget()));
}

TEST(VtXDBControlsTest, NavigatorAppendsWithItsEventsInOrder)
{
    Customers c;
    auto* nav = new TVtXDBNavigator(&c.form);
    nav->SetDataSource(&c.source);
    // imAppend adds the new record after the last one, whatever the current record is.
    nav->InsertMode = imAppend;
    QStringList events;
    // Each handler logs its step, so the list shows the order: the navigator's before action, the
    // dataset's after insert, then the navigator's click.
    nav->BeforeAction = [&](TDBNavigator*, TNavigateBtn b) { events << "before " + TDBNavigator::ButtonName(b); };
    c.cds.AfterInsert = [&](TDataSet*) { events << "new record"; };
    nav->OnClick = [&](TDBNavigator*, TNavigateBtn b) { events << "click " + TDBNavigator::ButtonName(b); };
    // Sets the new record's Id, posts it, collects the Ids from first to last, and returns to the
    // first record so the next insert starts there.
    const auto idsAfterPosting = [&](int id) {
        c.cds.FieldByName("Id")->SetAsInteger(id);
        c.cds.Post();
        QStringList ids;
        for (c.cds.First(); !c.cds.Eof(); c.cds.Next())
            ids << c.cds.FieldByName("Id")->AsString();
        c.cds.First();
        return ids;
    };
    QTest::mouseClick(nav->GetButton(nbInsert), Qt::LeftButton);
    EXPECT_EQ(events, (QStringList{"before INSERT", "new record", "click INSERT"}));
    EXPECT_TRUE(nav->GetButton(nbPost)->isEnabled());
    // The current record was the first one, yet the appended 3 ends last.
    EXPECT_EQ(idsAfterPosting(3), (QStringList{"1", "2", "3"})) << "appended at the end from the first record";

    events.clear();
    nav->InsertMode = imInsert;
    QTest::mouseClick(nav->GetButton(nbInsert), Qt::LeftButton);
    EXPECT_EQ(events, (QStringList{"before INSERT", "new record", "click INSERT"}));
    // imInsert puts 9 before the current record, which idsAfterPosting left on the first.
    EXPECT_EQ(idsAfterPosting(9), (QStringList{"9", "1", "2", "3"})) << "inserted before the current record";

    nav->SetButtonsStyle(bsLinux);
    // Each of the twelve buttons must get an icon in the Linux style.
    for (int i = 0; i < 12; ++i)
        EXPECT_FALSE(nav->GetButton(TNavigateBtn(i))->icon().isNull()) << i;
    test::SaveScreenshot(nav, "vtx_db_navigator_linux");
    nav->SetButtonsStyle(bsDefault);
    test::SaveScreenshot(nav, "vtx_db_navigator");
}

TEST(VtXDBControlsTest, SetControlsDataSourceReachesNestedControls)
{
    Customers c;
    auto* panel = new TVtXPanel(&c.form);
    // The edit sits two panels deep, so the call must search the whole child tree, not just the
    // form's direct children.
    auto* inner = new TVtXPanel(panel);
    auto* edit = new TVtXDBEdit(inner);
    edit->SetDataField("Name");
    auto* memo = new TVtXDBMemo(panel);
    memo->SetDataField("Notes");
    auto* nav = new TVtXDBNavigator(&c.form);
    // The navigator has no data field yet receives the source too.
    SetControlsDataSource(&c.form, &c.source);
    EXPECT_EQ(edit->DataSource(), &c.source);
    EXPECT_EQ(memo->DataSource(), &c.source);
    EXPECT_EQ(nav->DataSource(), &c.source);
    EXPECT_EQ(edit->text(), "Rossi");
    EXPECT_EQ(memo->toPlainText(), "Cliente storico");
}

TEST(VtXDBControlsTest, EveryControlOverTheCustomers)
{
    Customers c;
    auto* name = c.Bind<TVtXDBEdit>("Name");
    name->setGeometry(100, 10, 150, 22);
    name->BoundLabel()->SetLabelPosition(lpLeftMiddle);
    name->BoundLabel()->SetLabelSpacing(4);
    name->SetBoundCaption("Nome");
    auto* id = c.Bind<TVtXDBText>("Id");
    id->setGeometry(270, 10, 40, 22);
    auto* active = c.Bind<TVtXDBCheckBox>("Active");
    active->setText("Attivo");
    active->move(100, 40);
    active->SetAutoSize(true);
    auto* kind = c.Bind<TVtXDBComboBox>("Kind");
    kind->Items().SetTexts({"Cliente", "Fornitore"});
    kind->SetValues({"C", "F"});
    kind->DataLink()->Reset();
    kind->setGeometry(100, 70, 150, 24);
    kind->BoundLabel()->SetLabelPosition(lpLeftMiddle);
    kind->BoundLabel()->SetLabelSpacing(4);
    kind->SetBoundCaption("Tipo");
    // The lookup shows the Name of the city whose Id equals the record's CityId: 2 gives Roma.
    auto* city = c.Bind<TVtXDBLookupComboBox>("CityId");
    city->SetListSource(&c.citySource, "Id", "Name");
    city->setGeometry(100, 100, 150, 24);
    city->BoundLabel()->SetLabelPosition(lpLeftMiddle);
    city->BoundLabel()->SetLabelSpacing(4);
    city->SetBoundCaption("Città");
    EXPECT_EQ(city->currentText(), "Roma");
    EXPECT_EQ(city->DropDownRows(), 15);
    auto* notes = c.Bind<TVtXDBMemo>("Notes");
    notes->setGeometry(10, 150, 200, 80);
    notes->SetBoundCaption("Note");
    auto* photo = c.Bind<TVtXDBImage>("Photo");
    photo->setGeometry(230, 150, 80, 80);
    photo->SetBoundCaption("Foto");
    EXPECT_EQ(photo->Picture().size(), QSize(24, 16));
    // Stretch is on without being set here.
    EXPECT_TRUE(photo->Stretch());
    auto* nav = new TVtXDBNavigator(&c.form);
    nav->SetDataSource(&c.source);
    nav->move(10, 250);
    nav->show();
    test::SaveScreenshot(&c.form, "vtx_db_controls");

    // Every bound control must follow the move to the second record; its null blob leaves the
    // image empty.
    c.cds.Next();
    EXPECT_EQ(name->text(), "Bianchi");
    EXPECT_EQ(id->text(), "2");
    EXPECT_FALSE(active->isChecked());
    EXPECT_EQ(kind->CurrentDisplayText(), "Fornitore");
    EXPECT_EQ(city->currentText(), "Milano");
    EXPECT_TRUE(photo->Picture().isNull());
    city->setFocus();
    // Selecting row 1 and emitting activated, as a user choice would, writes that row's Id (2)
    // into CityId.
    city->setCurrentIndex(1);
    emit city->activated(1);
    EXPECT_EQ(c.cds.FieldByName("CityId")->AsInteger(), 2);
    // Each control publishes DataSource and DataField as Qt properties, so they can be found
    // through the meta-object.
    for (QObject* control : std::initializer_list<QObject*>{name, id, active, kind, notes, photo, city}) {
        EXPECT_GE(control->metaObject()->indexOfProperty("DataSource"), 0);
        EXPECT_GE(control->metaObject()->indexOfProperty("DataField"), 0);
    }
}

TEST(VtXDBControlsTest, MemoTypesInItsCharCase)
{
    Customers c;
    auto* memo = c.Bind<TVtXDBMemo>("Notes");
    // With upper case on, typed letters are stored in upper case while the text already in the
    // field stays as it was.
    memo->CharCase = ecUpperCase;
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, " ok");
    EXPECT_EQ(memo->toPlainText(), "Cliente storico OK");
    EXPECT_EQ(c.cds.State(), dsEdit);
}

TEST(VtXDBControlsTest, EditFollowsTheFieldsMask)
{
    Customers c;
    // The mask ">L-0;1;_" asks for a letter shown in upper case, a literal dash and a digit; the 1
    // keeps literals in the stored value and "_" marks empty places.
    c.cds.FieldByName("Kind")->SetEditMask(">L-0;1;_");
    auto* edit = c.Bind<TVtXDBEdit>("Kind");
    auto* other = new QLineEdit(&c.form);
    other->show();
    // The field's "C" fills the letter place and the digit place shows as "_".
    EXPECT_EQ(edit->EditText(), "C-_");
    edit->setFocus();
    edit->selectAll();
    // With the whole text selected, a lower-case "f" replaces the letter and the mask shows it as
    // "F".
    QTest::keyClicks(edit, "f");
    EXPECT_EQ(edit->EditText(), "F-_");
    other->setFocus();
    // The mask is still not full, so leaving fails: the message is shown, the focus stays in the
    // edit and the typed text is kept.
    EXPECT_EQ(c.shown, QStringList{"Invalid input value.  Use escape key to abandon changes"});
    EXPECT_TRUE(edit->hasFocus()) << "a text that does not fill the mask keeps the focus";
    EXPECT_EQ(edit->EditText(), "F-_") << "and what was typed";
    QTest::keyClicks(edit, "7");
    other->setFocus();
    // Once the digit fills the mask, leaving succeeds and stores the text with its literal dash.
    EXPECT_EQ(c.cds.FieldByName("Kind")->AsString(), "F-7");
}
