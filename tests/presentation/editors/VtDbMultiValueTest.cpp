/*
 * Tests the multi-value editor by binding it to the "Vals" string field of a two-row client
 * dataset on a shown form, then driving it through buttons, menu items, keys and direct command
 * calls. After each step a test compares three things: the lines in the list box, the values in
 * storage form, and the raw field text. Record builds that fixture and collects any message the
 * application would display. Answer replaces the dialog runner so that each input dialog is either
 * given a typed text or cancelled. Scoped format settings make the expected date and number texts
 * follow the chosen locale.
 */
#include "VtDbMultiValue.h"

#include "Application.h"
#include "DateTime.h"
#include "FVtXInputValueVCL.h"
#include "Formats.h"
#include "Screenshots.h"
#include "TestUtils.h"
#include "VtXButtons.h"
#include "VtXControls.h"
#include "db/DBClient.h"
#include "db/Fields.h"

#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

namespace corvix {
namespace {

// A locale's settings with four-digit years.
TFormatSettings Settings(QLocale::Language language, QLocale::Territory territory)
{
    TFormatSettings settings = TFormatSettings::FromLocale(QLocale(language, territory));
    // Shrinking first keeps an existing four-digit year from growing to eight. "dd/MM/yyyy"
    // becomes "dd/MM/yy" and then "dd/MM/yyyy" again, while "d/M/yy" only grows to "d/M/yyyy".
    settings.ShortDateFormat.replace(QStringLiteral("yyyy"), QStringLiteral("yy"));
    settings.ShortDateFormat.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return settings;
}

// A record whose "Vals" field holds a list of values, edited by a multi-value control on a form.
struct Record {
    TClientDataSet cds;
    TDataSource source;
    QWidget form;
    // Owned by form as its Qt parent, so it goes away with the record.
    TVtDbMultiValue* mv = nullptr;
    // Texts of the exceptions the application would have displayed while the record exists, in
    // order.
    QStringList shown;
    // Routes the application's exception display into shown, so tests can assert on error texts
    // instead of meeting a message box.
    test::Override<TExceptionShower> shower{[] { return SetApplicationExceptionShower({}); },
                                            SetApplicationExceptionShower,
                                            [this](const std::exception& e) { shown << QString::fromUtf8(e.what()); }};
    // Row 1 holds the text under test and row 2 holds a null list. The cursor starts on row 1, so
    // the editor shows that row once it is bound. Lists are sorted unless the caller asks
    // otherwise.
    explicit Record(TMultiValueContentType type, const QVariant& text = {}, bool sorted = true)
    {
        cds.FieldDefs().Add("Id", ftInteger);
        // 20000 characters leaves room for the 1500-value list of the last test, whose text is
        // 6389 characters long.
        cds.FieldDefs().Add("Vals", ftString, 20000);
        cds.CreateDataSet();
        cds.AppendRecord({1, text});
        // Tests move to this null row with Next to make the editor load a different text.
        cds.AppendRecord({2, QVariant()});
        cds.First();
        source.SetDataSet(&cds);
        form.resize(260, 170);
        mv = new TVtDbMultiValue(&form);
        mv->setObjectName(QStringLiteral("mvValues"));
        mv->SetBoundCaption(QStringLiteral("Valori"));
        // The width of 200 is the width the button-layout test expects for the buttons panel.
        mv->setGeometry(20, 20, 200, 140);
        mv->SetSorted(sorted);
        mv->SetContentType(type);
        mv->SetDataSource(&source);
        mv->SetDataField(QStringLiteral("Vals"));
        form.show();
    }
    // The raw stored text, to check what the editor has or has not written back.
    QString Text() const { return cds.FieldByName("Vals")->AsString(); }
    // The list box texts in display order, which may differ from the stored order when sorted.
    QStringList Lines() const
    {
        QStringList lines;
        for (int i = 0; i < mv->ListBox()->count(); ++i)
            lines << mv->ListBox()->item(i)->text();
        return lines;
    }
    QString States() const
    {
        QString s;
        // One character per button in the order add, delete, lookup, delete all: '_' hidden, '+'
        // enabled, '-' disabled. For example, "+-_-" means add on, delete off, lookup hidden and
        // delete all off.
        for (TVtXBitBtn* b : {mv->AddButton(), mv->DeleteButton(), mv->LookupButton(), mv->DeleteAllButton()})
            s += b->isHidden() ? u'_' : (b->isEnabled() ? u'+' : u'-');
        return s;
    }
};

// Answers each input dialog with a text typed into its edit (empty: cancels).
struct Answer {
    QString text;
    QString title;
    // Shows the dialog and records its title. If text is set, it types the text and clicks OK. A
    // dialog still visible afterwards is rejected, so an empty text reads as a cancel. The
    // dialog's result is what the add command sees.
    test::Override<TDialogRunner> runner{DialogRunner, SetDialogRunner, [this](QDialog* dialog) {
                                             auto* form = qobject_cast<TfmInputValue*>(dialog);
                                             title = form->windowTitle();
                                             form->show();
                                             if (!text.isEmpty()) {
                                                 form->MaskEdit->setText(text);
                                                 QTest::mouseClick(form->bbOK, Qt::LeftButton);
                                             }
                                             if (form->isVisible())
                                                 form->reject();
                                             return form->result();
                                         }};
};

TEST(VtDbMultiValue, StoredAndShownFormsOfEachContentType)
{
    TScopedFormatSettings italian(Settings(QLocale::Italian, QLocale::Italy));
    const QString guid = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    struct Case {
        TMultiValueContentType type;
        QString stored;
        QStringList lines;
        QString written;
    };
    // Each case gives a stored text, the sorted lines under Italian formats, and the values in
    // storage form. For example, currency "1234.5;99" shows "99,00" and "1.234,50" and stores
    // "99.00;1234.50". Float values store four decimals. Reference keys are upper-cased and shown
    // as "key: description" only when a description comes back.
    const Case cases[] = {
        {mcDate, "20230105;20221231", {"31/12/2022", "05/01/2023"}, "20221231;20230105"},
        {mcInteger, "10;9;-3", {"-3", "9", "10"}, "-3;9;10"},
        {mcCurrency, "1234.5;99", {"99,00", "1.234,50"}, "99.00;1234.50"},
        {mcFloat, "2.5;0.12345", {"0,1235", "2,5"}, "0.1235;2.5000"},
        {mcString, "b;A;a", {"A", "a", "b"}, "A;a;b"},
        {mcReference, "k-2;" + guid.toLower(), {"0123456789ABCDEF0123456789ABCDEF", "K-2: Due"}, guid + ";K-2"},
    };
    for (const Case& c : cases) {
        Record r(c.type, c.stored);
        // Only K-2 gets a description, so the GUID key stays bare in its line.
        r.mv->SetOnGetReferenceValue([](QObject*, const QString& id, QString& description) {
            if (id == QStringLiteral("K-2"))
                description = QStringLiteral("Due");
        });
        EXPECT_EQ(r.Lines(), c.lines) << c.stored.toStdString();
        EXPECT_EQ(r.mv->StoredValues().join(u';'), c.written) << c.stored.toStdString();
        // Parsing and reformatting on load must leave the field's own text untouched.
        EXPECT_EQ(r.Text(), c.stored) << "loading writes nothing";
        EXPECT_TRUE(r.shown.isEmpty()) << r.shown.join(u'\n').toStdString();
    }
    // A GUID key with a description shows the description only; the braced form too.
    Record r(mcReference, guid + QStringLiteral(";{01234567-89AB-CDEF-0123-456789ABCDEF}"));
    // The description is built from the key's first three characters, which tells the two GUID
    // spellings apart: "012" and "{01".
    r.mv->SetOnGetReferenceValue([](QObject*, const QString& id, QString& description) {
        description = QStringLiteral("Cliente ") + id.left(3);
    });
    EXPECT_EQ(r.Lines(), (QStringList{"Cliente 012", "Cliente {01"}));
    // Values keeps the key before its description even though the line shows the description
    // alone.
    EXPECT_EQ(r.mv->Values().first(), guid + QStringLiteral(": Cliente 012"));

    // English settings.
    TScopedFormatSettings english(Settings(QLocale::English, QLocale::UnitedStates));
    // Under US settings the same amount takes a comma for thousands and a dot for decimals.
    Record amounts(mcCurrency, QStringLiteral("1234.5"));
    EXPECT_EQ(amounts.Lines(), QStringList{QStringLiteral("1,234.50")});
}

TEST(VtDbMultiValue, AddingKeepsTheOrderAndWritesTheField)
{
    TScopedFormatSettings italian(Settings(QLocale::Italian, QLocale::Italy));
    Record dates(mcDate, QStringLiteral("20230105;20221231"));
    dates.cds.Edit();
    // The new date falls between the two loaded ones by date value.
    dates.mv->AddValue(QStringLiteral("01/01/2023"));
    EXPECT_EQ(dates.mv->Values(), (QStringList{"31/12/2022", "01/01/2023", "05/01/2023"}));
    EXPECT_EQ(dates.Text(), QStringLiteral("20230105;20221231")) << "AddValue only adds to the list";
    // A selected row makes the screenshot show the highlight.
    dates.mv->ListBox()->setCurrentRow(1);
    test::SaveScreenshot(&dates.form, QStringLiteral("vt_db_multi_value_dates"));

    // Through the dialog: sorted, the value takes its place.
    Record numbers(mcString, QStringLiteral("b;d"));
    // Installed for the rest of the test: each dialog opened from here on receives answer.text.
    Answer answer;
    answer.text = QStringLiteral("c");
    // The click opens the input dialog. Its answer "c" lands between "b" and "d" and is written to
    // the field at once.
    QTest::mouseClick(numbers.mv->AddButton(), Qt::LeftButton);
    EXPECT_EQ(answer.title, QStringLiteral("Inserimento valore da aggiungere"));
    EXPECT_EQ(numbers.Text(), QStringLiteral("b;c;d"));
    EXPECT_EQ(numbers.mv->ListBox()->currentRow(), 1) << "the new value is selected";
    EXPECT_EQ(numbers.cds.State(), dsEdit) << "the first command put the dataset into edit state";
    // Unsorted, each added value comes first, and the list keeps showing what the field holds.
    Record unsorted(mcString, QStringLiteral("b;d"), false);
    // Adding "x" and then "a" to "b;d" gives "x;b;d" and then "a;x;b;d".
    for (const char* text : {"x", "a"}) {
        answer.text = QString::fromLatin1(text);
        QTest::mouseClick(unsorted.mv->AddButton(), Qt::LeftButton);
    }
    EXPECT_EQ(unsorted.Text(), QStringLiteral("a;x;b;d"));
    EXPECT_EQ(unsorted.Lines(), (QStringList{"a", "x", "b", "d"}));
    // Turning Sorted on orders the values by their value, not their text; the field stays.
    Record integers(mcInteger, QStringLiteral("10;9;100"), false);
    // Text order would give "10", "100", "9"; by value the order is 9, 10, 100.
    EXPECT_EQ(integers.Lines(), (QStringList{"10", "9", "100"}));
    integers.mv->SetSorted(true);
    EXPECT_EQ(integers.Lines(), (QStringList{"9", "10", "100"}));
    EXPECT_EQ(integers.Text(), QStringLiteral("10;9;100"));
    // A cancelled dialog adds nothing; references are asked in upper case.
    Record refs(mcReference, QStringLiteral("K-1"));
    answer.text.clear();
    // No lookup handler is set, so this click only shows that the lookup leaves the field as it
    // is.
    refs.mv->LookupButton()->click();
    // The add entry is off for references, so it is enabled by hand before AddCommand runs with an
    // empty, cancelling answer.
    refs.mv->AddMenuItem()->setEnabled(true);
    refs.mv->AddCommand();
    EXPECT_EQ(refs.Text(), QStringLiteral("K-1"));
    // Typed in lower case, the key is stored as "K-0" and sorts before "K-1".
    answer.text = QStringLiteral("k-0");
    refs.mv->AddCommand();
    EXPECT_EQ(refs.Text(), QStringLiteral("K-0;K-1"));
    EXPECT_TRUE(numbers.shown.isEmpty()) << numbers.shown.join(u'\n').toStdString();
}

TEST(VtDbMultiValue, DeleteAndDeleteAll)
{
    Record r(mcString, QStringLiteral("a;b;c"));
    r.mv->ListBox()->setCurrentRow(2);
    // Deleting row 2, the last one, moves the selection to the new last row, 1.
    QTest::mouseClick(r.mv->DeleteButton(), Qt::LeftButton);
    EXPECT_EQ(r.Text(), QStringLiteral("a;b"));
    EXPECT_EQ(r.mv->ListBox()->currentRow(), 1) << "the last line, as the same one is gone";
    r.mv->ListBox()->setCurrentRow(0);
    // The menu item runs the same delete. Removing row 0 of "a;b" leaves "b" selected at row 0.
    r.mv->DeleteMenuItem()->trigger();
    EXPECT_EQ(r.Text(), QStringLiteral("b"));
    EXPECT_EQ(r.mv->ListBox()->currentRow(), 0);
    // Delete all writes an empty text as well as clearing the list.
    r.mv->DeleteAllMenuItem()->trigger();
    EXPECT_TRUE(r.mv->Values().isEmpty());
    EXPECT_EQ(r.Text(), QString());
    EXPECT_EQ(r.States(), QStringLiteral("+-_-")) << "an empty list: delete and delete all off";
    EXPECT_TRUE(r.shown.isEmpty()) << r.shown.join(u'\n').toStdString();
    // Delete with no line selected.
    EXPECT_THROW(r.mv->DeleteCommand(), EListError);
    r.mv->DeleteMenuItem()->setEnabled(true);
    // Through the menu, the same error reaches the application's display, with index -1 for no
    // selection.
    r.mv->DeleteMenuItem()->trigger();
    EXPECT_EQ(r.shown, QStringList{QStringLiteral("List index out of bounds (-1)")});
}

TEST(VtDbMultiValue, BadInputLeavesListAndFieldAsTheyWere)
{
    TScopedFormatSettings italian(Settings(QLocale::Italian, QLocale::Italy));
    Record r(mcString, QStringLiteral("a;b"));
    r.cds.Edit();
    try {
        // "b" is already in the list, so the add throws an Italian EComponentError and changes
        // neither list nor field.
        r.mv->AddValue(QStringLiteral("b"));
        ADD_FAILURE() << "no error";
    } catch (const EComponentError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Il valore \"b\" esiste già nella lista"));
    }
    EXPECT_EQ(r.mv->Values(), (QStringList{"a", "b"}));
    EXPECT_EQ(r.Text(), QStringLiteral("a;b"));
    r.cds.Cancel();

    // A reference key is one value whatever its description.
    Record refs(mcReference, QStringLiteral("K-1"));
    int asked = 0;
    // Each call returns a new numbered description, so a description never matches across calls.
    refs.mv->SetOnGetReferenceValue([&](QObject*, const QString&, QString& description) {
        description = QStringLiteral("Descrizione %1").arg(++asked);
    });
    refs.cds.Edit();
    // "k-1" upper-cases to the loaded key "K-1" and is refused as a duplicate, although its
    // description would differ.
    EXPECT_THROW(refs.mv->AddValue(QStringLiteral("k-1")), EComponentError);
    EXPECT_EQ(refs.mv->Values(), QStringList{QStringLiteral("K-1: Descrizione 1")});

    // A dataset that cannot edit, and a read-only field.
    Record locked(mcString, QStringLiteral("a"));
    // Without auto edit, the data source no longer puts the dataset into edit on its own.
    locked.source.SetAutoEdit(false);
    // Called directly, delete all throws the database error.
    EXPECT_THROW(locked.mv->DeleteAllCommand(), EDatabaseError);
    locked.mv->ListBox()->setFocus();
    // The add key and then the menu's delete all each report the no-edit message once, and no
    // dialog is needed for that.
    QTest::keyClick(locked.mv->ListBox(), Qt::Key_Plus);
    locked.mv->DeleteAllMenuItem()->trigger();
    const QString noEdit = QStringLiteral("Impossibile editare il campo se non si è in fase di inserimento/modifica");
    EXPECT_EQ(locked.shown, (QStringList{noEdit, noEdit}));
    EXPECT_EQ(locked.Text(), QStringLiteral("a"));
    EXPECT_EQ(locked.States(), QStringLiteral("+-_+")) << "the buttons follow the field, not the data source";
    // With the field read-only, add and delete all turn off once UpdateButtons runs.
    locked.cds.FieldByName("Vals")->SetReadOnly(true);
    locked.mv->UpdateButtons();
    EXPECT_EQ(locked.States(), QStringLiteral("--_-"));

    // A stored date that is no date: the list empties and the commands stay off until a good load.
    Record dates(mcDate, QStringLiteral("20230101;2023XX01"));
    // Loading stops at the bad date with a format error, leaving the list empty.
    EXPECT_EQ(dates.shown, QStringList{QStringLiteral("La stringa \"2023XX01\" non è nel formato \"AAAAMMGG\"")});
    EXPECT_TRUE(dates.mv->Values().isEmpty());
    EXPECT_EQ(dates.States(), QStringLiteral("--_-"));
    dates.mv->ListBox()->setFocus();
    // The minus key and delete all do nothing while the load has failed, so the bad text survives.
    QTest::keyClick(dates.mv->ListBox(), Qt::Key_Minus);
    dates.mv->DeleteAllCommand();
    EXPECT_EQ(dates.Text(), QStringLiteral("20230101;2023XX01")) << "nothing written back";
    dates.cds.Next();
    dates.cds.Edit();
    // Writing a valid text reloads the list and turns add and delete all back on. Delete stays off
    // with no row selected.
    dates.cds.FieldByName("Vals")->SetAsString(QStringLiteral("20230101"));
    EXPECT_EQ(dates.mv->Values(), QStringList{QStringLiteral("01/01/2023")});
    EXPECT_EQ(dates.States(), QStringLiteral("+-_+"));
}

TEST(VtDbMultiValue, ButtonsStandAtTheRightMirroredByTheMenu)
{
    Record r(mcReference, QStringLiteral("7"));
    const int width = r.mv->ButtonsPanel()->width();
    EXPECT_EQ(width, 200);
    // Buttons are 22 by 22 and packed from the right edge of a 200-wide panel, each shifted by 1:
    // delete all at 179, delete at 157, lookup at 135.
    EXPECT_EQ(r.mv->DeleteAllButton()->geometry(), QRect(width - 22 + 1, 0, 22, 22));
    EXPECT_EQ(r.mv->DeleteButton()->geometry(), QRect(width - 44 + 1, 0, 22, 22));
    EXPECT_EQ(r.mv->LookupButton()->geometry(), QRect(width - 66 + 1, 0, 22, 22));
    // For references, add is hidden with a zero size; lookup and delete all are on, and delete is
    // off with no selection.
    EXPECT_EQ(r.mv->AddButton()->size(), QSize(0, 0));
    EXPECT_EQ(r.States(), QStringLiteral("_-++"));
    EXPECT_FALSE(r.mv->AddMenuItem()->isVisible());
    EXPECT_TRUE(r.mv->LookupMenuItem()->isVisible());
    EXPECT_EQ(r.mv->LookupButton()->toolTip(), QStringLiteral("Apri finestra di selezione"));
    test::SaveScreenshot(&r.form, QStringLiteral("vt_db_multi_value_reference"));
    // Setting the property by its enum name switches the type. Add then takes lookup's slot, and
    // the two menu items swap visibility.
    r.mv->setProperty("ContentType", QStringLiteral("mcInteger"));
    EXPECT_EQ(r.mv->ContentType(), mcInteger);
    EXPECT_EQ(r.mv->AddButton()->geometry(), QRect(width - 66 + 1, 0, 22, 22));
    EXPECT_TRUE(r.mv->LookupButton()->isHidden());
    EXPECT_TRUE(r.mv->AddMenuItem()->isVisible());
    EXPECT_FALSE(r.mv->LookupMenuItem()->isVisible());
    r.mv->resize(150, 140);
    // The panel follows the editor's new width, so delete all moves to 150 - 22 + 1 = 129.
    EXPECT_EQ(r.mv->DeleteAllButton()->x(), 150 - 22 + 1);
    r.mv->ListBox()->setCurrentRow(0);
    // A selected row turns delete on in both the button and the menu.
    EXPECT_EQ(r.States(), QStringLiteral("++_+"));
    EXPECT_EQ(r.mv->DeleteMenuItem()->isEnabled(), true);
    EXPECT_FALSE(r.mv->LookupMenuItem()->isEnabled());
}

TEST(VtDbMultiValue, TheTextLastLoadedIsNotLoadedAgain)
{
    Record r(mcReference, QStringLiteral("K-1;K-2"));
    int asked = 0;
    // The handler is called once per key loaded, so two per load of "K-1;K-2".
    r.mv->SetOnGetReferenceValue([&](QObject*, const QString&, QString&) { ++asked; });
    EXPECT_EQ(asked, 2) << "setting the handler reloads";
    EXPECT_EQ(r.mv->OldValue(), QStringLiteral("K-1;K-2"));
    // Moving to the null row and back loads "K-1;K-2" again, because the last text loaded was the
    // empty one.
    r.cds.Next();
    r.cds.Prior();
    EXPECT_EQ(asked, 4);
    r.cds.Refresh();
    // Refresh, an explicit load and a click all meet the same text as last loaded, so no key is
    // described again.
    r.mv->LoadValues();
    QTest::mouseClick(r.mv, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(asked, 4) << "the same text is not read again";
    // Setting a handler reloads even when the text has not changed.
    r.mv->SetOnGetReferenceValue([&](QObject*, const QString&, QString&) { ++asked; });
    EXPECT_EQ(asked, 6);
}

TEST(VtDbMultiValue, KeysOfBothKeyboards)
{
    Record r(mcString, QStringLiteral("a;b"));
    Answer answer;
    int lookups = 0;
    // The handler receives the editor itself as sender.
    r.mv->OnButtonClick = [&](QObject* sender) {
        EXPECT_EQ(sender, r.mv);
        ++lookups;
    };
    r.form.activateWindow();
    r.mv->ListBox()->setFocus();
    answer.text = QStringLiteral("c");
    // The main-keyboard plus and the keypad plus each open the add dialog, adding "c" and then
    // "d".
    QTest::keyClick(r.mv->ListBox(), Qt::Key_Plus);
    answer.text = QStringLiteral("d");
    QTest::keyClick(r.mv->ListBox(), Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(r.Text(), QStringLiteral("a;b;c;d"));
    r.mv->ListBox()->setCurrentRow(0);
    // Each minus deletes the row at 0, first "a" and then "b", leaving "c;d".
    QTest::keyClick(r.mv->ListBox(), Qt::Key_Minus);
    QTest::keyClick(r.mv->ListBox(), Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(r.Text(), QStringLiteral("c;d"));
    QTest::keyClick(r.mv->ListBox(), Qt::Key_F3);
    // String lists hide the lookup button, yet plain F3 still reaches the handler.
    EXPECT_EQ(lookups, 1) << "F3 runs the lookup whatever the buttons";
    QTest::keyClick(r.mv->ListBox(), Qt::Key_F3, Qt::ControlModifier);
    EXPECT_EQ(lookups, 1) << "Ctrl+F3 is another key";
    r.mv->LookupCommand();
    EXPECT_EQ(lookups, 2);
    // Once the editor is read-only, a direct LookupCommand no longer calls the handler.
    r.mv->SetReadOnly(true);
    r.mv->LookupCommand();
    EXPECT_EQ(lookups, 2);
    EXPECT_TRUE(r.shown.isEmpty()) << r.shown.join(u'\n').toStdString();
}

TEST(VtDbMultiValue, ThousandsOfValuesAreAllKept)
{
    QStringList parts;
    // The numbers 0 to 1499 stay in that order because the record is built unsorted.
    for (int i = 0; i < 1500; ++i)
        parts << QString::number(i);
    Record r(mcInteger, parts.join(u';'), false);
    ASSERT_EQ(r.mv->Values().size(), 1500);
    r.mv->ListBox()->setCurrentRow(0);
    // 1499 values remain after deleting row 0, joined by 1498 separators.
    r.mv->DeleteCommand();
    EXPECT_EQ(r.Text().count(u';'), 1498) << "the write keeps every value but the one deleted";
}

}  // namespace
}  // namespace corvix
