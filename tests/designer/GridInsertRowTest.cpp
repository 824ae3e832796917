// The console's Data page: a row inserted with the navigator's "+" is the row typed into, whether
// the user clicks into it first or types at once, and "Apply Updates" adds it to the table, the
// other rows unchanged (as isql-fb reads them).
#include "ActionList.h"
#include "DBCtrls.h"
#include "DBGrids.h"
#include "DesignerTestUtils.h"
#include "FDbManager.h"
#include "TestDatabase.h"
#include "TestUtils.h"
#include "VtDBXpress.h"
#include "VtDbxMetadata.h"
#include "VtXDbGrid.h"
#include "db/DataSource.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace corvix;

namespace {

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

class GridInsertRowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.Exec({S("CREATE TABLE CUSTOMER (ID VARCHAR(10) NOT NULL PRIMARY KEY, COMPANYNAME VARCHAR(40), "
                   "CITY VARCHAR(20))"),
                 S("INSERT INTO CUSTOMER VALUES ('C1', 'One Ltd', 'Milan')"),
                 S("INSERT INTO CUSTOMER VALUES ('C2', 'Two Ltd', 'Turin')"),
                 S("INSERT INTO CUSTOMER VALUES ('C3', 'Three Ltd', 'Genoa')"),
                 S("CREATE TABLE PAIRS (A VARCHAR(10) NOT NULL PRIMARY KEY, B VARCHAR(20))"),
                 S("INSERT INTO PAIRS VALUES ('a1', 'first')"), S("INSERT INTO PAIRS VALUES ('a2', 'second')"),
                 S("INSERT INTO PAIRS VALUES ('a3', 'third')")});
        db.Connection().Close();
        db.Folder().Write(S("dbxconnections.ini"),
                          S("[Test]\nDriverName=Interbase\nDatabase=%1\nUser_Name=SYSDBA\nPassword=masterkey\n")
                              .arg(db.FileName())
                              .toUtf8());
        form.SetConnectionIniFileName(db.Folder().File(S("dbxconnections.ini")));
        form.resize(1000, 700);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    void TearDown() override
    {
        if (form.tbDati->Active()) {
            form.tbDati->Cancel();
            form.tbDati->CancelUpdates();
        }
    }

    void Connect()
    {
        const QList<QListWidgetItem*> items = form.lbAlias->findItems(S("Test"), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        form.lbAlias->setCurrentItem(items.first());
        form.alDbManager->UpdateActions();
        form.acConnect->trigger();
        ASSERT_TRUE(form.SQLMetadata->Connected());
        form.alDbManager->UpdateActions();
    }
    static void ClickTab(QTabWidget* pages, QWidget* page)
    {
        // The tabs laid out as they are now (the console's pages come and go with the connection).
        QApplication::processEvents();
        QTabBar* bar = pages->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(pages->indexOf(page)).center());
    }
    static void ClickCell(TDBGrid* grid, int col, int row)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(col, row).center());
    }
    // The table chosen in the list by a click on its row, and its Data page shown.
    void ShowRows(const QString& table)
    {
        ClickTab(form.pcDatabase, form.tsDataStructure);
        ASSERT_EQ(form.pcDatabase->currentWidget(), form.tsDataStructure);
        ASSERT_TRUE(form.tbTabelle->Locate(form.tbTabelle->META_TABLE_NAME(), table, {}));
        ClickCell(form.dgTabelle, 1, form.dgTabelle->Row());
        ASSERT_EQ(form.tbTabelle->FieldByName(form.tbTabelle->META_TABLE_NAME())->AsString(), table);
        ClickTab(form.pcStruttura, form.tsData);
        ASSERT_TRUE(form.tbDati->Active());
        // The page laid out: the grid shows its rows.
        QApplication::processEvents();
    }
    // Keys go where the keyboard focus is, one at a time, as the user's do.
    static void Type(const QString& text)
    {
        for (const QChar c : text) {
            QWidget* focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            QTest::keyClicks(focused, QString(c));
        }
    }
    static void Tab() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }
    QStringList TableListTitles() const
    {
        QStringList titles;
        for (int i = 0; i < form.dgTabelle->Columns().Count(); ++i)
            titles << form.dgTabelle->Columns()[i]->Title()->Caption();
        return titles;
    }
    // What isql-fb reads of a table, one line per row.
    QString Read(const QString& query)
    {
        if (form.SQLMetadata->Connected())
            form.Disconnect();
        db.Folder().Write(S("check.sql"), (query + S(";\n")).toUtf8());
        const test::IsqlResult result = test::RunIsql(db.FileName(), db.Folder().File(S("check.sql")));
        EXPECT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
        QStringList lines;
        for (const QString& line : result.Output.split(u'\n'))
            if (!line.trimmed().isEmpty() && !line.startsWith(u'=') && !line.contains(S("CONCATENATION")))
                lines << line.simplified();
        return lines.join(u'|');
    }

    test::TestDatabase db;
    TfmDbManager form;
};

TEST_F(GridInsertRowTest, TheRowInsertedIsTheRowTypedIntoAndApplied)
{
    struct Case {
        const char* table;
        const char* current;  // the row current when "+" is clicked
        // The grid clicked: the second row made current with the mouse and the new row's first
        // cell clicked before typing. Else the navigator's buttons only, the keyboard still on
        // the table list.
        bool clickFirst;
        QStringList typed;  // one text per column, Tab between
        const char* query;
        const char* rows;
    };
    const Case cases[] = {
        {"CUSTOMER",
         "C2",
         true,
         {S("C9"), S("Nine Ltd"), S("Rome")},
         "SELECT ID || ',' || COMPANYNAME || ',' || CITY FROM CUSTOMER ORDER BY ID",
         "C1,One Ltd,Milan|C2,Two Ltd,Turin|C3,Three Ltd,Genoa|C9,Nine Ltd,Rome"},
        {"PAIRS",
         "a2",
         false,
         {S("n9"), S("new")},
         "SELECT A || ',' || B FROM PAIRS ORDER BY A",
         "a1,first|a2,second|a3,third|n9,new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        Connect();
        ShowRows(S(c.table));
        const QStringList titles = TableListTitles();
        TDBGrid* grid = form.dgDati;
        if (c.clickFirst)
            ClickCell(grid, 1, 2);
        else
            QTest::mouseClick(form.dnDati->GetButton(nbNext), Qt::LeftButton);
        ASSERT_EQ(form.tbDati->Fields()[0]->AsString(), S(c.current));
        QTest::mouseClick(form.dnDati->GetButton(nbInsert), Qt::LeftButton);
        ASSERT_EQ(form.tbDati->State(), dsInsert);
        const int row = grid->Row();
        EXPECT_TRUE(grid->hasFocus() || grid->InplaceEditor()->hasFocus());
        if (c.clickFirst) {
            ClickCell(grid, 1, row);
            EXPECT_EQ(form.tbDati->State(), dsInsert);
            EXPECT_EQ(grid->Row(), row);
        }
        for (int i = 0; i < c.typed.size(); ++i) {
            if (i > 0)
                Tab();
            Type(c.typed[i]);
        }
        test::SaveScreenshot(&form, S("fmDbManager_rowTypedIntoInsertedRow_") + S(c.table));
        // The table list searched for nothing meanwhile.
        EXPECT_EQ(TableListTitles(), titles);
        EXPECT_EQ(form.tbDati->State(), dsInsert);
        form.alDbManager->UpdateActions();
        ASSERT_TRUE(form.btApplyUpdates->isEnabled());
        QTest::mouseClick(form.btApplyUpdates, Qt::LeftButton);
        EXPECT_FALSE(form.DataPending());
        EXPECT_EQ(Read(S(c.query)), S(c.rows));
    }
}

}  // namespace
