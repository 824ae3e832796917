// The main window's lists over a copy of the sample: a record added with "Nuovo" is typed into in
// its row of the grid (a click into the row keeps it) and stored on "Conferma" in its own file, every
// other file unchanged.
#include "ActionList.h"
#include "DCorvix.h"
#include "FWexmoorEnt.h"
#include "MainRoadFixture.h"
#include "VtPermaExposer.h"
#include "VtPermaSelector.h"
#include "VtXActnList.h"
#include "VtXDbGrid.h"

#include <QDirIterator>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace corvix;
using corvix::mainroad::MainRoadSampleTest;

namespace {

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

class GridInsertMainWindowTest : public MainRoadSampleTest {
protected:
    void OpenActive()
    {
        Open(Folder());
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // Every object file of the folder, by its path, with its bytes.
    QHash<QString, QByteArray> Files() const
    {
        QHash<QString, QByteArray> files;
        QDirIterator it(Folder(), {S("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            files.insert(path.mid(Folder().size()), file.readAll());
        }
        return files;
    }
    // The files added or changed since `before`.
    QStringList Changed(const QHash<QString, QByteArray>& before) const
    {
        QStringList changed;
        const QHash<QString, QByteArray> after = Files();
        for (auto it = after.begin(); it != after.end(); ++it)
            if (before.value(it.key()) != it.value())
                changed << it.key();
        changed.sort();
        return changed;
    }
    static void ClickCell(TDBGrid* grid, int col, int row)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(col, row).center());
    }
    // The grid column of a field's column.
    static int ColOf(TVtXDbGrid* grid, const char* field)
    {
        const int index = grid->ColumnIndexByFieldName(S(field));
        EXPECT_GE(index, 0) << field;
        return grid->IndicatorOffset() + index;
    }
    // The button of the "Nuovo" command on the data tool bar, clicked.
    void ClickNew()
    {
        window->ActionList->UpdateActions();
        QAction* action = window->Action(S("VtDataSetInsert"));
        ASSERT_TRUE(action->isEnabled());
        QWidget* button = window->toDati->widgetForAction(action);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Clicks the cell of the new row and types the text into it, one key at a time where the focus is.
    static void TypeInto(TVtXDbGrid* grid, int col, const QString& text)
    {
        ClickCell(grid, col, grid->Row());
        for (const QChar c : text)
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
};

TEST_F(GridInsertMainWindowTest, ANewModuleIsTypedIntoItsRowAndStored)
{
    OpenActive();
    SelectSideBar(0);
    TVtXDbGrid* grid = window->dgModels;
    ClickCell(grid, ColOf(grid, "ModName"), 2);
    ASSERT_EQ(dm->tbModels()->FieldByName(S("ModName"))->AsString(), S("Services"));
    const QHash<QString, QByteArray> before = Files();
    ClickNew();
    ASSERT_EQ(dm->tbModels()->State(), dsInsert);
    const int row = grid->Row();
    TypeInto(grid, ColOf(grid, "ModName"), S("ModGrid"));
    EXPECT_EQ(dm->tbModels()->State(), dsInsert);
    EXPECT_EQ(grid->Row(), row);
    TypeInto(grid, ColOf(grid, "Description"), S("Typed in the grid"));
    EXPECT_FALSE(grid->Columns()[grid->ColumnIndexByFieldName(S("Description"))]->Title()->Caption().contains(S("]-")));
    test::SaveScreenshot(window.get(), S("MainRoad_moduleTypedIntoGrid"));
    QTest::mouseClick(window->btConferma, Qt::LeftButton);
    ASSERT_EQ(dm->tbModels()->State(), dsBrowse) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    const QStringList changed = Changed(before);
    ASSERT_EQ(changed.size(), 1) << changed.join(u' ').toStdString();
    const QByteArray stored = Files().value(changed.first());
    EXPECT_TRUE(stored.contains("<ModName>ModGrid</ModName>")) << stored.constData();
    EXPECT_TRUE(stored.contains("<Description>Typed in the grid</Description>")) << stored.constData();
}

// The name typed into the new row, Tab, the description typed: each in its own column.
TEST_F(GridInsertMainWindowTest, TabMovesTheNewModulesRowToItsNextColumn)
{
    OpenActive();
    SelectSideBar(0);
    TVtXDbGrid* grid = window->dgModels;
    ClickCell(grid, ColOf(grid, "ModName"), 1);
    ClickNew();
    ASSERT_EQ(dm->tbModels()->State(), dsInsert);
    const auto type = [](const QString& text) {
        for (const QChar c : text)
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
    };
    type(S("TabMod"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(grid->SelectedIndex(), grid->ColumnIndexByFieldName(S("Description")));
    type(S("Typed after Tab"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    test::SaveScreenshot(window.get(), S("MainRoad_moduleRowTab"));
    EXPECT_EQ(dm->tbModels()->FieldByName(S("ModName"))->AsString(), S("TabMod"));
    EXPECT_EQ(dm->tbModels()->FieldByName(S("Description"))->AsString(), S("Typed after Tab"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(GridInsertMainWindowTest, ANewClassIsTypedIntoItsRowAndStored)
{
    OpenActive();
    SelectSideBar(1);
    // The classes of one module: a new class is that module's.
    dm->SetModuleFilterEnabled(true);
    ASSERT_TRUE(dm->JumpToClass(S("TPaymentTerm")));
    window->pcMain->setCurrentWidget(window->tsTables);
    TVtXDbGrid* grid = window->dgTables;
    ClickCell(grid, ColOf(grid, "TabLgName"), grid->Row());
    const QHash<QString, QByteArray> before = Files();
    ClickNew();
    ASSERT_EQ(dm->tbTables()->State(), dsInsert);
    const int row = grid->Row();
    TypeInto(grid, ColOf(grid, "TabPhName"), S("GRIDCLASS"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(dm->tbTables()->State(), dsInsert);
    EXPECT_EQ(grid->Row(), row);
    TypeInto(grid, ColOf(grid, "TabLgName"), S("TGridClass"));
    EXPECT_EQ(dm->tbTables()->State(), dsInsert);
    test::SaveScreenshot(window.get(), S("MainRoad_classTypedIntoGrid"));
    QTest::mouseClick(window->btConferma, Qt::LeftButton);
    ASSERT_EQ(dm->tbTables()->State(), dsBrowse) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    // The new class's file, and its module's list of classes.
    const QStringList changed = Changed(before);
    ASSERT_EQ(changed.size(), 2) << changed.join(u' ').toStdString();
    EXPECT_TRUE(changed[0].endsWith(S("XMLClasses/TDictTable.TGridClass.1.xml"))) << changed[0].toStdString();
    EXPECT_TRUE(changed[1].startsWith(S("XMLModules/"))) << changed[1].toStdString();
    const QByteArray stored = Files().value(changed[0]);
    EXPECT_TRUE(stored.contains("<TabPhName>GRIDCLASS</TabPhName>")) << stored.constData();
    EXPECT_TRUE(stored.contains("<TabLgName>TGridClass</TabLgName>")) << stored.constData();
}

}  // namespace
