/*
 * Tests the dialog for picking an index's fields over a copy of the sample dictionary. The fixture
 * copies the samples to a temporary folder and opens them. It reads the physical field names of
 * TCustomer in dictionary order as the expected available list, and binds the form to table
 * CUSTOMER and class TCustomer. Each fixture test then sets the used-field string and shows the
 * form. Helpers read and set list items, and replay a drag between the two TFieldListBox lists by
 * sending enter, move and drop events to the target's viewport.
 */
#include "ActionList.h"
#include "DesignerStartup.h"
#include "DesignerTestUtils.h"
#include "DictionaryFolder.h"
#include "DictionaryObjects.h"
#include "FDefIndiceEnt.h"
#include "MDictionary.h"
#include "PermaXMLBroker.h"

#include <QDirIterator>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace corvix;

namespace {

// Texts in row order, so that comparisons check the order as well as the content.
QStringList Items(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

// Clears the selection first, then selects every item whose text is in names. Names absent from
// the list are ignored, and items sharing a text are all selected.
void Select(QListWidget* list, const QStringList& names)
{
    list->clearSelection();
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSelected(names.contains(list->item(i)->text()));
}

// Drops what a drag out of `source` carries onto a point of the target list.
void DropOn(TFieldListBox* source, TFieldListBox* target, QPoint at)
{
    // The payload is only the source list's object name, under TFieldListBox's own mime type.
    QMimeData data;
    data.setData(TFieldListBox::MimeType(), source->objectName().toUtf8());
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target->viewport(), &move);
    // A refused move ends the drag as a real one would: no drop is sent and both lists stay as
    // they were.
    if (!move.isAccepted())
        return;
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target->viewport(), &drop);
}

// The sample dictionary, opened from a copy as the program opens it.
class FieldListTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, before any fixture is built.
    static void SetUpTestSuite() { InitializeLibraryUnits(); }
    void SetUp() override
    {
        // The source path is relative to the working directory, and each test gets a fresh copy.
        test::CopyFolder(QStringLiteral("../../samples"), folder.Path());
        dictionary.Open(folder.Path());
        const TPermaHolder<TDictTable> table =
            dictionary::RetrieveStored<TDictTable>(dictionary.Connector(), QStringLiteral("TCustomer"));
        ASSERT_TRUE(table);
        // Tests index up to fields[4], hence the check for at least five names.
        for (int i = 0; i < table->DictFieldCount(); ++i)
            fields << table->GetDictFields(i)->GetFldPhName();
        ASSERT_GE(fields.size(), 5);
        form.DictConnector = dictionary.Connector();
        // The window title is built from this name, "Tabella: CUSTOMER".
        form.NomeTabella = QStringLiteral("CUSTOMER");
        form.NomeClasse = QStringLiteral("TCustomer");
    }
    void TearDown() override { form.hide(); }
    void Show(const QString& selected)
    {
        // Set before show(), after which the tests read the filled lists.
        form.CampiSelezionati = selected;
        form.show();
    }

    test::TempFolder folder;
    TDictionaryFolder dictionary;
    QStringList fields;
    TfmDefIndice form;
};

TEST_F(FieldListTest, UsedFieldsAreNotOfferedAndAnUnknownNameStays)
{
    // The used list keeps both names in the given order, the unknown one included. The available
    // list holds every field except fields[2].
    Show(fields[2] + QStringLiteral(";NOSUCHFIELD"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Tabella: CUSTOMER"));
    EXPECT_EQ(Items(form.lbCampiUtil), QStringList({fields[2], QStringLiteral("NOSUCHFIELD")}));
    QStringList offered = fields;
    offered.removeAt(2);
    EXPECT_EQ(Items(form.lbCampidis), offered);
    test::SaveScreenshot(&form, QStringLiteral("fmDefIndice"));
    // Each list's caption is its bound label, shown above it.
    for (TFieldListBox* list : {form.lbCampidis, form.lbCampiUtil}) {
        const QLabel* label = list->BoundLabel();
        EXPECT_TRUE(label->isVisible()) << list->objectName().toStdString();
        // The label ends at or above the list's top and shares its left edge.
        EXPECT_LE(label->geometry().bottom(), list->geometry().top());
        EXPECT_EQ(label->geometry().left(), list->geometry().left());
    }
    EXPECT_EQ(form.lbCampiUtil->BoundCaption(), QStringLiteral("Campi utilizzati:"));
}

TEST_F(FieldListTest, AnUnknownClassOffersNothing)
{
    // With no such class the available list is empty, yet the used names A and B still appear.
    form.NomeClasse = QStringLiteral("TNoSuchClass");
    Show(QStringLiteral("A;B"));
    EXPECT_EQ(form.lbCampidis->count(), 0);
    EXPECT_EQ(Items(form.lbCampiUtil), QStringList({QStringLiteral("A"), QStringLiteral("B")}));
}

TEST_F(FieldListTest, AddAndRemoveKeepTheOrder)
{
    Show(QString());
    // Called by hand in place of the idle pass, so the actions' enabled state follows the current
    // selection.
    form.alDefIndice->UpdateActions();
    EXPECT_FALSE(form.AddField->isEnabled());
    EXPECT_FALSE(form.RemoveField->isEnabled());
    // Selected as fields[4], fields[1], but added in list order: fields[1], fields[4].
    Select(form.lbCampidis, {fields[4], fields[1]});
    form.alDefIndice->UpdateActions();
    ASSERT_TRUE(form.AddField->isEnabled());
    QTest::mouseClick(form.bbAdd, Qt::LeftButton);
    EXPECT_EQ(Items(form.lbCampiUtil), QStringList({fields[1], fields[4]}));
    // A double click adds the item under it.
    form.lbCampidis->clearSelection();
    const QRect first = form.lbCampidis->visualItemRect(form.lbCampidis->item(0));
    // The single click clears any pending state so the double click lands on item 0. After the add
    // that item is fields[0], so fields[0] is appended.
    QTest::mouseClick(form.lbCampidis->viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseDClick(form.lbCampidis->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(Items(form.lbCampiUtil), QStringList({fields[1], fields[4], fields[0]}));
    // Dropping used fields on the available list removes them, appended in used order.
    Select(form.lbCampiUtil, {fields[4], fields[1]});
    DropOn(form.lbCampiUtil, form.lbCampidis, {5, 5});
    EXPECT_EQ(Items(form.lbCampiUtil), QStringList({fields[0]}));
    // The removed fields land at the end of the available list in used order, fields[1] then
    // fields[4].
    EXPECT_EQ(Items(form.lbCampidis).mid(Items(form.lbCampidis).size() - 2), QStringList({fields[1], fields[4]}));
}

TEST_F(FieldListTest, AClickInOneListClearsTheOtherSelection)
{
    Show(fields[0] + u';' + fields[1]);
    Select(form.lbCampiUtil, {fields[0]});
    const QRect item = form.lbCampidis->visualItemRect(form.lbCampidis->item(0));
    QTest::mouseClick(form.lbCampidis->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_TRUE(form.lbCampiUtil->selectedItems().isEmpty());
    EXPECT_EQ(form.lbCampidis->selectedItems().size(), 1);
}

TEST_F(FieldListTest, DropsComeOnlyFromTheOtherListOrReorderTheUsedOne)
{
    // A to D are not fields of TCustomer, so the available list still offers every field.
    Show(QStringLiteral("A;B;C;D"));
    // Available items dropped on the available list go nowhere.
    Select(form.lbCampidis, {fields[0]});
    const QStringList available = Items(form.lbCampidis);
    DropOn(form.lbCampidis, form.lbCampidis, {5, 5});
    EXPECT_EQ(Items(form.lbCampidis), available);
    // Dropped on the used list they are appended.
    DropOn(form.lbCampidis, form.lbCampiUtil, {5, 5});
    EXPECT_EQ(Items(form.lbCampiUtil), QStringList({"A", "B", "C", "D", fields[0]}));
    // Two used fields dropped on the first: the lower one ends first.
    Select(form.lbCampiUtil, {QStringLiteral("C"), QStringLiteral("D")});
    const QRect top = form.lbCampiUtil->visualItemRect(form.lbCampiUtil->item(0));
    // Dropping C and D on the centre of item 0 gives D, C, A, B, because the lower moved item ends
    // first.
    DropOn(form.lbCampiUtil, form.lbCampiUtil, top.center());
    EXPECT_EQ(Items(form.lbCampiUtil), QStringList({"D", "C", "A", "B", fields[0]}));
    EXPECT_TRUE(form.lbCampiUtil->selectedItems().isEmpty());
    // Below the last item is the last place.
    Select(form.lbCampiUtil, {QStringLiteral("D")});
    // Two pixels above the viewport's bottom lies below the last item, so D moves to the end.
    DropOn(form.lbCampiUtil, form.lbCampiUtil, {5, form.lbCampiUtil->viewport()->height() - 2});
    EXPECT_EQ(Items(form.lbCampiUtil), QStringList({"C", "A", "B", fields[0], "D"}));
}

TEST_F(FieldListTest, ShowDefIndiceAnswersTheUsedListOnOkOnly)
{
    struct Case {
        const char* how;
        bool expected;
    };
    // Only ok answers true; cancel, Esc and closing the window must leave fieldsOut untouched.
    const Case cases[] = {{"ok", true}, {"cancel", false}, {"close", false}, {"esc", false}};
    for (const Case& c : cases) {
        QString fieldsOut = QStringLiteral("unchanged");
        // Runs when the modal dialog opens, before ShowDefIndice returns.
        test::WhenModal([&c](QWidget* modal) {
            auto* dialog = qobject_cast<TfmDefIndice*>(modal);
            ASSERT_NE(dialog, nullptr);
            // The class was found from the table's physical name.
            EXPECT_GT(dialog->lbCampidis->count(), 0);
            Select(dialog->lbCampidis, {dialog->lbCampidis->item(0)->text()});
            dialog->alDefIndice->UpdateActions();  // the idle pass that follows a selection
            QTest::mouseClick(dialog->bbAdd, Qt::LeftButton);
            const QString how = QString::fromLatin1(c.how);
            if (how == QLatin1String("ok"))
                QTest::mouseClick(dialog->bbOK, Qt::LeftButton);
            else if (how == QLatin1String("cancel"))
                QTest::mouseClick(dialog->bbCancel, Qt::LeftButton);
            else if (how == QLatin1String("esc"))
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                dialog->close();
        });
        // fields[3] is the initial used list. Adding available item 0 (fields[0]) makes the ok
        // answer "fields[3];fields[0]".
        const bool result =
            ShowDefIndice(dictionary.Connector(), QStringLiteral("CUSTOMER"), QString(), fieldsOut, fields[3]);
        EXPECT_EQ(result, c.expected) << c.how;
        EXPECT_EQ(fieldsOut, c.expected ? fields[3] + u';' + fields[0] : QStringLiteral("unchanged")) << c.how;
    }
}

TEST(FieldListBox, DelimitedText)
{
    TFieldListBox list(nullptr, QStringLiteral("lb"));
    list.addItems({QString(), QStringLiteral("X"), QStringLiteral("Y")});
    // Empty items are skipped when joining, so "", X, Y gives "X;Y".
    EXPECT_EQ(list.TextDelimited(), QStringLiteral("X;Y"));
    // The empty middle part is kept and the trailing one dropped: "X;;Y;" gives X, "", Y.
    list.SetTextDelimited(QStringLiteral("X;;Y;"));
    EXPECT_EQ(Items(&list), QStringList({QStringLiteral("X"), QString(), QStringLiteral("Y")}));
    list.SetTextDelimited(QString());
    EXPECT_EQ(list.count(), 0);
}

}  // namespace
