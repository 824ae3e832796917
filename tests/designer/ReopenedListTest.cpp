// A class's parts are read again when the class is duplicated or a field or class is moved, each
// list closed and opened with its controls off. Afterwards every page's editors show the record
// its grid marks, on every road a user has to those commands: the pop-up menu of a grid, the menu
// "Record", the keys.

#include "DCorvix.h"
#include "FWexmoorEnt.h"
#include "MainRoadFixture.h"
#include "VtPermaExposer.h"
#include "VtXActnList.h"
#include "VtXDbGrid.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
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

class ReopenedListTest : public mainroad::MainRoadSampleTest {
protected:
    void ClickTab(QWidget* page)
    {
        QTabBar* bar = window->pcMain->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(window->pcMain->indexOf(page)).center());
        ASSERT_EQ(window->pcMain->currentWidget(), page);
    }
    // Clicks the item of a menu shown that bears the caption.
    static void ClickItem(QMenu* menu, const QString& caption)
    {
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        QStringList items;
        for (QAction* action : menu->actions()) {
            items << action->text();
            if (action->text() == caption) {
                ASSERT_TRUE(action->isEnabled()) << caption.toStdString();
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return;
            }
        }
        menu->close();
        FAIL() << "no item " << caption.toStdString() << " in " << items.join(u',').toStdString();
    }
    // The grid's pop-up menu, opened by the mouse's right button on its current row.
    void PopupItem(TVtXDbGrid* grid, const QString& caption)
    {
        window->ActionList->UpdateActions();  // as the idle pass before the click does
        const QPoint at = grid->CellRect(grid->IndicatorOffset(), grid->Row()).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid->viewport(), &event);
        ClickItem(window->pmActions, caption);
    }
    // A menu of the menu bar, opened by a click on its title.
    void MenuItem(const char* menuName, const QString& caption)
    {
        auto* menu = window->findChild<QMenu*>(Str(menuName));
        ASSERT_NE(menu, nullptr);
        window->ActionList->UpdateActions();
        QMenuBar* bar = window->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        ClickItem(menu, caption);
    }
    // The editors of each page whose list shows a record that show another text than its field.
    QStringList Disagreements() const
    {
        QStringList found;
        for (QWidget* page : window->Pages()) {
            TDataSet* dataSet = PageDataSet(page);
            if (!dataSet || !dataSet->Active() || dataSet->IsEmpty())
                continue;
            for (TField* field : dataSet->Fields()) {
                const auto* editor = qobject_cast<QLineEdit*>(window->Editor(page, field->FieldName()));
                if (editor && editor->text() != field->Text() && editor->text() != field->DisplayText())
                    found << Str("%1.%2 shows \"%3\", the record holds \"%4\"")
                                 .arg(page->objectName(), field->FieldName(), editor->text(), field->Text());
            }
        }
        return found;
    }
};

struct TRoad {
    const char* name;
    std::function<void()> run;
};

TEST_F(ReopenedListTest, EveryPageShowsTheRecordItsGridMarks)
{
    const QString duplicate = Str("Duplica Classe/Tabella");
    const auto editLayout = [this] {
        Type(window->tsLayouts, "DESCRIPTION", Str("Layout modificato"));
        ASSERT_EQ(dm->tbLayouts()->State(), dsEdit);
    };
    const auto moveDown = [this](QWidget* page, TVtXDbGrid* grid) {
        ClickTab(page);
        if (grid == window->dgFields)
            mainroad::ClickGridRow(grid, "FldLgName", Str("OrderDate"));
        const int row = grid->Row();
        QTest::keyClick(grid, Qt::Key_Down, Qt::ControlModifier);
        ASSERT_EQ(grid->Row(), row + 1) << "moved down";
        ClickTab(window->tsLayouts);
    };
    const TRoad roads[] = {
        {"DuplicateFromTheLayoutsPopupWithALayoutEdited",
         [&] {
             editLayout();
             PopupItem(window->dgLayouts, duplicate);
         }},
        {"DuplicateFromTheRecordMenuWithALayoutEdited",
         [&] {
             editLayout();
             MenuItem("mnRecord", duplicate);
         }},
        {"DuplicateFromTheLayoutsPopup", [&] { PopupItem(window->dgLayouts, duplicate); }},
        {"FieldMovedDownByItsKey", [&] { moveDown(window->tsFields, window->dgFields); }},
        {"ClassMovedDownByItsKey", [&] { moveDown(window->tsTables, window->dgTables); }},
    };
    for (const TRoad& road : roads) {
        SCOPED_TRACE(road.name);
        window.reset();
        dm.reset();
        Open(Folder());
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        SelectSideBar(1);
        ASSERT_TRUE(dm->JumpToClass(Str("TSalesOrder")));
        ClickTab(window->tsLayouts);
        ASSERT_NO_FATAL_FAILURE(mainroad::ClickGridRow(window->dgLayouts, "LayLgName", Str("TSalesOrder_E")));
        EXPECT_TRUE(Disagreements().isEmpty()) << Disagreements().join(u'\n').toStdString();

        ASSERT_NO_FATAL_FAILURE(road.run());
        QApplication::processEvents();
        test::SaveScreenshot(window.get(), Str("ReopenedList_") + Str(road.name));
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        const auto* name = qobject_cast<QLineEdit*>(window->Editor(window->tsLayouts, Str("LAYLGNAME")));
        EXPECT_EQ(name->text(), mainroad::GridCurrent(window->dgLayouts, "LayLgName"));
        EXPECT_TRUE(Disagreements().isEmpty()) << Disagreements().join(u'\n').toStdString();
    }
}

}  // namespace
