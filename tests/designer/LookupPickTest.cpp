// The look-up drop-downs of the main window: a value picked from the popup or by the keyboard is
// confirmed and found again when the folder is opened afresh.
#include "MainRoadFixture.h"

#include "VtXActnList.h"
#include "VtXDbGrid.h"

#include "db/DataSet.h"
#include "db/Fields.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QMap>
#include <QPushButton>
#include <QToolBar>

namespace corvix::mainroad {
namespace {

// Popup clicks the case's item in the opened list through PickFromPopup; KeyDown presses Down on
// the focused drop-down, so the item picked is the one after the current, known only at run time.
enum class TPick { Popup, KeyDown };

// Goes to the record whose field holds the value.
void GoTo(TDataSet* dataSet, const char* field, const char* value)
{
    // Locate is called with no options, so the value must match the field as written; the failure
    // message names the field and value that found no record.
    ASSERT_TRUE(dataSet->Locate(QString::fromLatin1(field), QString::fromLatin1(value), {})) << field << " = " << value;
}

}  // namespace

class LookupPickTest : public MainRoadSampleTest {
protected:
    // Searches every descendant of the window by object name; the check does not stop the test, so
    // a missing page comes back as null.
    QWidget* Page(const char* name) const
    {
        auto* page = window->findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_NE(page, nullptr) << name;
        return page;
    }
    // Searches the data module's children by object name; as with Page, a missing dataset is
    // reported and null is returned.
    TDataSet* DataSet(const char* name) const
    {
        auto* dataSet = dm->findChild<TDataSet*>(QString::fromLatin1(name));
        EXPECT_NE(dataSet, nullptr) << name;
        return dataSet;
    }
};

// Each case picks a look-up value on one record and confirms it, then the window and data module
// are rebuilt from the folder and every pick is looked for again.
TEST_F(LookupPickTest, PicksAreConfirmedAndStored)
{
    Open(Folder());
    ASSERT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    const struct TCase {
        const char* what;
        int sideBar;
        const char* className;  // the class whose detail page it is, or null
        const char* page;
        const char* dataSet;
        const char* keyField;  // the record: by its name, or a new one with this name
        const char* key;
        bool insert;
        const char* editor;
        TPick pick;
        const char* item;   // the item clicked; by the keyboard, the one below the current
        const char* shown;  // the field that shows the picked item's description
    } cases[] = {
        {"a field's type by the popup", 1, "TCustomer", "tsFields", "tbFields", "FldLgName", "Email", false, "FLDTYPE",
         TPick::Popup, "Intero", "FldType.Description"},
        {"a field's type by the keyboard", 1, "TCustomer", "tsFields", "tbFields", "FldLgName", "VatNumber", false,
         "FLDTYPE", TPick::KeyDown, nullptr, "FldType.Description"},
        {"a field's kind", 1, "TCustomer", "tsFields", "tbFields", "FldLgName", "Email", false, "FLDKIND", TPick::Popup,
         "Campo readonly", "FldKind.Description"},
        {"a trigger's type", 1, "TStockMovement", "tsTriggers", "tbTriggers", "Id", "0000000000000008000000000000000B",
         false, "TrgAuto", TPick::Popup, "Audit lato-server", "TrgAuto.Description"},
        {"a script's type", 4, nullptr, "tsScripts", "tbScripts", "ScLgName", "ACTPRODUCTDEFAULTS", false, "ScriptType",
         TPick::KeyDown, nullptr, "ScriptType.Description"},
        {"a new field's type", 1, "TCustomer", "tsFields", "tbFields", "FldLgName", "Referee", true, "FLDTYPE",
         TPick::Popup, "Riferimento", "FldType.Description"},
    };
    // Holds the text actually picked, one per case in case order, because the KeyDown cases carry
    // no item; the second loop reads it back by the same index.
    QStringList picked;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The window is the active one again once a popup has gone.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // The side-bar item is selected by clicking it; the script case uses item 4 and has no
        // class, so its JumpToClass is skipped.
        SelectSideBar(c.sideBar);
        if (c.className) {
            ASSERT_TRUE(dm->JumpToClass(QString::fromLatin1(c.className)));
        }
        QWidget* page = Page(c.page);
        window->pcMain->setCurrentWidget(page);
        TDataSet* dataSet = DataSet(c.dataSet);
        if (c.insert) {
            // The tool bar's "+" acts on the page of the focused list, as the idle update leaves it.
            page->findChild<TVtXDbGrid*>()->setFocus();
            // Updating the actions here, rather than waiting for the idle update, binds "+" to the
            // grid just focused before it is clicked.
            window->ActionList->UpdateActions();
            QWidget* plus = window->toDati->widgetForAction(window->Action(QStringLiteral("VtDataSetInsert")));
            ASSERT_NE(plus, nullptr);
            QTest::mouseClick(plus, Qt::LeftButton);
            ASSERT_EQ(dataSet->State(), dsInsert);
            // Tab after each text leaves the editor so it writes into its field before the next;
            // the physical name is the key in upper case, e.g. "Referee" gives "REFEREE".
            for (const auto& [editor, text] : {std::pair{"FLDLGNAME", QString::fromLatin1(c.key)},
                                               {"FLDPHNAME", QString::fromLatin1(c.key).toUpper()},
                                               {"DESCRIPTION", QString::fromLatin1(c.key)}}) {
                Type(page, editor, text);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
        } else {
            GoTo(dataSet, c.keyField, c.key);
        }
        // qobject_cast yields null if the field's editor is not a drop-down, which the next check
        // catches.
        auto* combo = qobject_cast<QComboBox*>(window->Editor(page, QString::fromLatin1(c.editor)));
        ASSERT_NE(combo, nullptr);
        // For the KeyDown cases the item is null here and is replaced below with the text read
        // from the drop-down.
        QString item = QString::fromLatin1(c.item);
        if (c.pick == TPick::Popup) {
            PickFromPopup(combo, item);
        } else {
            // There must be an item below the current one; e.g. current index 2 of 20 items picks
            // the text at index 3, read before Down is pressed.
            ASSERT_LT(combo->currentIndex() + 1, combo->count());
            item = combo->itemText(combo->currentIndex() + 1);
            combo->setFocus();
            QTest::keyClick(combo, Qt::Key_Down);
        }
        picked << item;
        // Both the drop-down's text and the description field the look-up fills must show the same
        // item.
        EXPECT_EQ(combo->currentText(), item);
        EXPECT_EQ(dataSet->FieldByName(QString::fromLatin1(c.shown))->AsString(), item);
        // Named by page, so cases on the same page overwrite one picture.
        test::SaveScreenshot(window.get(), QStringLiteral("LookupPick_") + page->objectName());
        // Confirm must leave the dataset browsing with no error; the list is cleared so each case
        // sees only its own errors.
        QTest::mouseClick(window->btConferma, Qt::LeftButton);
        EXPECT_EQ(dataSet->State(), dsBrowse);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        errors.clear();
    }

    // The folder opened afresh holds every pick.
    window.reset();
    // The window goes before the data module, as in TearDown; the folder is then read again from
    // disk, so only what Confirm wrote can be found.
    dm.reset();
    Open(Folder());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TCase& c = cases[i];
        SCOPED_TRACE(c.what);
        SelectSideBar(c.sideBar);
        if (c.className) {
            ASSERT_TRUE(dm->JumpToClass(QString::fromLatin1(c.className)));
        }
        window->pcMain->setCurrentWidget(Page(c.page));
        TDataSet* dataSet = DataSet(c.dataSet);
        GoTo(dataSet, c.keyField, c.key);
        // The look-up's description after reopening must equal the text picked for the same case.
        EXPECT_EQ(dataSet->FieldByName(QString::fromLatin1(c.shown))->AsString(), picked[qsizetype(i)]);
    }
}

// The field's type drop-down lists the types in the order of their codes, not of their codes read
// as text (Carattere, Ora, Data e Ora, ...), as its popup shows them from the top.
TEST_F(LookupPickTest, TheTypeDropDownListsTheTypesInTheOrderOfTheirCodes)
{
    Open(Folder());
    SelectSideBar(1);
    ASSERT_TRUE(dm->JumpToClass(QStringLiteral("TCustomer")));
    QWidget* page = Page("tsFields");
    window->pcMain->setCurrentWidget(page);
    GoTo(DataSet("tbFields"), "FldLgName", "Email");
    // The window is made active before the click so that the click opens the popup.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto* combo = qobject_cast<QComboBox*>(window->Editor(page, QStringLiteral("FLDTYPE")));
    ASSERT_NE(combo, nullptr);
    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView* view = combo->view();
    ASSERT_TRUE(view->isVisible());
    // A map keyed by each row's top pixel orders the texts by where they stand on screen: rows at
    // y 0, 20 and 40 come out in that order from values().
    QMap<int, QString> fromTheTop;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QModelIndex index = view->model()->index(row, combo->modelColumn());
        fromTheTop.insert(view->visualRect(index).top(), index.data().toString());
    }
    test::SaveScreenshot(view->window(), QStringLiteral("LookupPick_FLDTYPE_popup"));
    // Escape closes the popup without changing the field, so the check leaves the record as it
    // was.
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(fromTheTop.values(), QStringList({"Carattere",
                                                "Intero piccolo",
                                                "Intero",
                                                "Vero/Falso",
                                                "Virgola mobile",
                                                "Monetario",
                                                "Data",
                                                "Ora",
                                                "Data e Ora",
                                                "Carattere (Valori.Multipli)",
                                                "Blob",
                                                "Memo (note)",
                                                "Immagine (link)",
                                                "Colore",
                                                "Carattere (lista)",
                                                "Riferimento",
                                                "Contenitore",
                                                "Carattere (nome file)",
                                                "Carattere (cartella)",
                                                "Memo HTML (note)"}));
    // Opening and closing the popup must reach the error dialog with nothing.
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

}  // namespace corvix::mainroad
