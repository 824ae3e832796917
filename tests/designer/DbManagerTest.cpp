#include "ActionList.h"
#include "Application.h"
#include "CodeEditor.h"
#include "DBCtrls.h"
#include "DBGrids.h"
#include "DesignerTestUtils.h"
#include "DialogAnswers.h"
#include "FDbManager.h"
#include "FLogin.h"
#include "FileDialogs.h"
#include "Formats.h"
#include "MessageForms.h"
#include "TestDatabase.h"
#include "TestUtils.h"
#include "VtDBXpress.h"
#include "VtDbxMetadata.h"
#include "VtDialogs.h"
#include "VtExProgressBar.h"
#include "VtMultiLanguage.h"
#include "VtXDbGrid.h"
#include "db/DataSource.h"
#include "dbx/SqlDataSet.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <csignal>
#include <deque>
#include <map>

#include <unistd.h>

using namespace corvix;
using test::TAnswers;

namespace {

// A database with two tables (one whose name needs quotes, made by isql-fb), a connection file
// with its aliases, and the console over them, shown.
class DbManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.Exec({QStringLiteral("CREATE TABLE CUSTOMERS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40) "
                                "CHECK (NAME <> 'refused'), NOTES BLOB SUB_TYPE TEXT)"),
                 QStringLiteral("INSERT INTO CUSTOMERS (ID, NAME, NOTES) VALUES (1, 'Anna', 'first line')"),
                 QStringLiteral("INSERT INTO CUSTOMERS (ID, NAME) VALUES (2, 'Bruno')")});
        db.Connection().Close();
        Isql(
            QStringLiteral("CREATE TABLE \"order lines\" (\"line\" INTEGER NOT NULL PRIMARY KEY, \"qty\" INTEGER);\n"
                           "INSERT INTO \"order lines\" VALUES (1, 5);\nCOMMIT;\n"));
        const QString database = db.FileName();
        db.Folder().Write(QStringLiteral("dbxconnections.ini"),
                          QStringLiteral("[Test]\nDriverName=Interbase\nDatabase=%1\nUser_Name=SYSDBA\n"
                                         "Password=masterkey\n\n"
                                         "[Ask]\nDriverName=Interbase\nDatabase=%1\nUser_Name=SYSDBA\n\n"
                                         "[Terminated]\nDriverName=Interbase\nDatabase=%1\nUser_Name=SYSDBA\n"
                                         "Password=masterkey\nSQLScriptSeparator=GO\n")
                              .arg(database)
                              .toUtf8());
        form.Beep = [this] { ++beeps; };
        form.SetConnectionIniFileName(db.Folder().File(QStringLiteral("dbxconnections.ini")));
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    void TearDown() override
    {
        // Nothing is asked when the test's window goes.
        if (form.SQLMetadata->Connected() && form.SQLMetadata->InTransaction())
            form.SQLMetadata->Rollback();
        if (form.tbDati->Active()) {
            form.tbDati->Cancel();
            form.tbDati->CancelUpdates();
        }
    }

    // What isql-fb prints for a script run on the database (the console's connection closed).
    QString Isql(const QString& script)
    {
        db.Folder().Write(QStringLiteral("check.sql"), script.toUtf8());
        const test::IsqlResult result = test::RunIsql(db.FileName(), db.Folder().File(QStringLiteral("check.sql")));
        EXPECT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
        return result.Output;
    }
    // The names of the customers, as isql-fb reads them.
    QString CustomerNames()
    {
        // The test reads what is stored, whatever the console still holds.
        form.SQLMetadata->Close();
        const QString output =
            Isql(QStringLiteral("SELECT '[' || LIST(NAME, ',') || ']' FROM (SELECT NAME FROM "
                                "CUSTOMERS ORDER BY ID);\n"));
        const qsizetype from = output.indexOf(u'[');
        const qsizetype to = output.lastIndexOf(u']');
        return from >= 0 && to > from ? output.mid(from + 1, to - from - 1) : output;
    }

    void Connect(const QString& alias = QStringLiteral("Test"))
    {
        const QList<QListWidgetItem*> items = console->lbAlias->findItems(alias, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        console->lbAlias->setCurrentItem(items.first());
        console->alDbManager->UpdateActions();
        ASSERT_TRUE(console->acConnect->isEnabled());
        console->acConnect->trigger();
        ASSERT_TRUE(console->SQLMetadata->Connected());
        console->alDbManager->UpdateActions();
    }
    // Types the text into the editor as a user would (after emptying it).
    void Type(const QString& text)
    {
        console->pcDatabase->setCurrentWidget(console->tsSQLScript);
        console->QueryEditor->SetText(QString());
        console->QueryEditor->setFocus();
        const QStringList lines = text.split(u'\n');
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0) {
                QTest::keyClick(console->QueryEditor->viewport(), Qt::Key_Return);
                // The editor indents the new line as the one before: none here.
                console->QueryEditor->SendScintilla(QsciScintilla::SCI_DELLINELEFT);
            }
            QTest::keyClicks(console->QueryEditor->viewport(), lines[i]);
        }
        console->alDbManager->UpdateActions();
    }
    void Run(TContainedAction* action)
    {
        console->alDbManager->UpdateActions();
        ASSERT_TRUE(action->isEnabled()) << action->objectName().toStdString();
        action->trigger();
        console->alDbManager->UpdateActions();
    }
    QStringList MessageLines() const { return form.QueryMemo->toPlainText().split(u'\n', Qt::SkipEmptyParts); }
    bool Locate(TDataSet* dataSet, const QString& field, const QString& value)
    {
        return dataSet->Locate(field, value, {});
    }

    // The console's columns of results shown, by field name.
    QStringList ResultColumns() const
    {
        QStringList names;
        for (int i = 0; i < console->dgQuery->Columns().Count(); ++i)
            if (console->dgQuery->Columns()[i]->Visible())
                names << console->dgQuery->Columns()[i]->FieldName();
        return names;
    }
    // Clicks the action's button on the script tool bar.
    void Click(TContainedAction* action)
    {
        console->alDbManager->UpdateActions();
        ASSERT_TRUE(action->isEnabled()) << action->objectName().toStdString();
        QWidget* button = nullptr;
        for (auto* bar : console->tbScript->findChildren<QToolBar*>())
            if (QWidget* widget = bar->widgetForAction(action))
                button = widget;
        ASSERT_NE(button, nullptr) << action->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        console->alDbManager->UpdateActions();
    }

    // Clicks the page's tab.
    static void ClickTab(QTabWidget* pages, QWidget* page)
    {
        QTabBar* bar = pages->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(pages->indexOf(page)).center());
    }
    // Drags the right edge of the column's title by dx pixels with the mouse.
    static void DragTitleEdge(TDBGrid* grid, int column, int dx)
    {
        const QRect title = grid->CellRect(column + grid->IndicatorOffset(), 0);
        const QPoint edge(title.left() + title.width(), title.center().y());
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, edge);
        QTest::mouseMove(grid->viewport(), edge + QPoint(dx / 2, 0));
        QTest::mouseMove(grid->viewport(), edge + QPoint(dx, 0));
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, edge + QPoint(dx, 0));
    }
    // The table's row of the tables grid, clicked (on the structure page).
    void ClickTable(const QString& table)
    {
        ClickTab(console->pcDatabase, console->tsDataStructure);
        for (const TGridPaintItem& item : console->dgTabelle->PaintPlan())
            if (item.Kind == TGridPaintItem::pkText && item.Row >= console->dgTabelle->TitleOffset() &&
                item.Text == table) {
                QTest::mouseClick(console->dgTabelle->viewport(), Qt::LeftButton, {},
                                  console->dgTabelle->CellRect(item.Col, item.Row).center());
                return;
            }
        ADD_FAILURE() << table.toStdString() << " is not in the tables grid";
    }
    QString CurrentTable() const
    {
        return console->tbTabelle->Active()
                   ? console->tbTabelle->FieldByName(console->tbTabelle->META_TABLE_NAME())->AsString()
                   : QString();
    }
    // The customers' rows on the data page: the name of the row (by its place, the id's) typed
    // over in its cell, and the edit posted with Return.
    void TypeName(int row, const QString& name, bool post = true)
    {
        ClickTab(console->pcStruttura, console->tsData);
        TDBGrid* grid = console->dgDati;
        int column = 0;
        while (column < grid->Columns().Count() && grid->Columns()[column]->FieldName() != "NAME")
            ++column;
        ASSERT_LT(column, grid->Columns().Count());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->CellRect(column + grid->IndicatorOffset(), row).center());
        ASSERT_EQ(console->tbDati->FieldByName(QStringLiteral("ID"))->AsInteger(), row);
        QTest::keyClick(grid, name.at(0).toLatin1());
        ASSERT_TRUE(grid->EditorMode());
        QTest::keyClicks(grid->InplaceEditor(), name.mid(1));
        if (post)
            QTest::keyClick(grid->InplaceEditor(), Qt::Key_Return);
        console->alDbManager->UpdateActions();
    }
    // The menu's entry, clicked in the menu shown.
    static void ChooseMenu(QMenu* menu, QAction* action)
    {
        menu->popup(QPoint(0, 0));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        ASSERT_TRUE(action->isEnabled()) << action->objectName().toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    }
    // The texts the grid paints in the field's column, row by row under the titles.
    static QStringList ColumnTexts(TDBGrid* grid, const QString& fieldName)
    {
        int column = 0;
        while (column < grid->Columns().Count() && grid->Columns()[column]->FieldName() != fieldName)
            ++column;
        std::map<int, QString> rows;
        for (const TGridPaintItem& item : grid->PaintPlan())
            if (item.Kind == TGridPaintItem::pkText && item.Col == column + grid->IndicatorOffset() &&
                item.Row >= grid->TitleOffset())
                rows[item.Row] = item.Text;
        QStringList texts;
        for (const auto& [row, text] : rows)
            texts << text;
        return texts;
    }
    // The customers' names the data page shows, in its order.
    QStringList ShownNames() { return ColumnTexts(console->dgDati, QStringLiteral("NAME")); }
    static QList<int> Widths(const TDBGrid* grid)
    {
        QList<int> widths;
        for (int i = 0; i < grid->Columns().Count(); ++i)
            widths << grid->Columns()[i]->Width();
        return widths;
    }

    test::TestDatabase db;
    TfmDbManager form;
    // The console the helpers drive: the test's own, or one the program shows.
    TfmDbManager* console = &form;
    int beeps = 0;
};

QString Rows(int n)
{
    return QStringLiteral("La query ha interessato %1 righe").arg(n);
}

// ---- connecting -------------------------------------------------------------------------------

TEST_F(DbManagerTest, TheSummaryListsTheAliasParametersWithThePasswordMasked)
{
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Veltrane Database Manager"));
    QStringList aliases;
    for (int i = 0; i < form.lbAlias->count(); ++i)
        aliases << form.lbAlias->item(i)->text();
    EXPECT_EQ(aliases, (QStringList{"Ask", "Terminated", "Test"}));  // sorted
    form.lbAlias->setCurrentRow(2);
    ASSERT_EQ(form.sgRiepilogo->rowCount(), 5);
    EXPECT_EQ(form.sgRiepilogo->item(0, 0)->text(), QStringLiteral("Parametro"));
    EXPECT_EQ(form.sgRiepilogo->item(0, 1)->text(), QStringLiteral("Valore"));
    EXPECT_EQ(form.sgRiepilogo->item(3, 0)->text(), QStringLiteral("User_Name"));
    EXPECT_EQ(form.sgRiepilogo->item(3, 1)->text(), QStringLiteral("SYSDBA"));
    EXPECT_EQ(form.sgRiepilogo->item(4, 0)->text(), QStringLiteral("Password"));
    EXPECT_EQ(form.sgRiepilogo->item(4, 1)->text(), QStringLiteral("********"));
    {
        // The headers speak the window's language.
        test::Override<TAppLanguage> language{GetCurrentLanguage, SetCurrentLanguage, mlEnglish};
        QTest::mouseClick(form.lbAlias->viewport(), Qt::LeftButton, {},
                          form.lbAlias->visualItemRect(form.lbAlias->item(2)).center());
        EXPECT_EQ(form.sgRiepilogo->item(0, 0)->text(), QStringLiteral("Parameter"));
        EXPECT_EQ(form.sgRiepilogo->item(0, 1)->text(), QStringLiteral("Value"));
        test::SaveScreenshot(&form, QStringLiteral("fmDbManager_SummaryEnglish"));
    }
    form.alDbManager->UpdateActions();
    EXPECT_FALSE(form.acDisconnect->isEnabled());
    EXPECT_FALSE(form.pcDatabase->isTabVisible(form.pcDatabase->indexOf(form.tsSQLScript)));
    test::SaveScreenshot(&form, QStringLiteral("fmDbManager_Summary"));
}

TEST_F(DbManagerTest, AnAliasWithAPasswordConnectsWithoutALogin)
{
    TAnswers answers;  // any dialog fails the test
    Connect();
    EXPECT_FALSE(form.lbAlias->isEnabled());
    EXPECT_TRUE(form.pcDatabase->isTabVisible(form.pcDatabase->indexOf(form.tsDataStructure)));
    EXPECT_TRUE(form.pcDatabase->isTabVisible(form.pcDatabase->indexOf(form.tsSQLScript)));
    EXPECT_EQ(form.tbTabelle->SchemaName(), QStringLiteral("SYSDBA"));
    EXPECT_EQ(form.SQLScriptSeparator, QStringLiteral(";"));
    EXPECT_FALSE(form.SQLMetadata->LoginPrompt());
    Run(form.acDisconnect);
    EXPECT_FALSE(form.SQLMetadata->Connected());
    EXPECT_TRUE(form.lbAlias->isEnabled());
    EXPECT_FALSE(form.tbTabelle->Active());
}

TEST_F(DbManagerTest, AnAliasWithoutAPasswordAsksTheLogin)
{
    TAnswers answers;
    answers.Dialog([](QDialog* dialog) {
        auto* login = qobject_cast<TfmLoginDB*>(dialog);
        EXPECT_NE(login, nullptr);
        if (!login)
            return int(mrCancel);
        EXPECT_EQ(login->edUserName->text(), QStringLiteral("SYSDBA"));
        login->edPassword->setText(QStringLiteral("secret"));
        return int(mrOk);
    });
    Connect(QStringLiteral("Ask"));
    EXPECT_FALSE(form.SQLMetadata->LoginPrompt());
}

TEST_F(DbManagerTest, AnAliasMissingFromTheFileIsAnErrorAndLeavesTheConnectionClosed)
{
    form.lbAlias->setCurrentRow(2);  // "Test", then the file loses it
    db.Folder().Write(QStringLiteral("dbxconnections.ini"), "[Other]\nDriverName=Interbase\n");
    test::RecordedErrors errors;
    form.alDbManager->UpdateActions();
    form.acConnect->trigger();
    ASSERT_EQ(errors.Messages.size(), 1);
    EXPECT_EQ(errors.Messages.first(),
              QStringLiteral("EIniFileException: Alias Test non trovato nel file di configurazione %1")
                  .arg(form.ConnectionIniFileName()));
    EXPECT_FALSE(form.SQLMetadata->Connected());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(DbManagerTest, ShowDbManagerShowsTheConsoleModallyOverTheFile)
{
    QFont font(QStringLiteral("DejaVu Sans"), 13);
    TAnswers answers;
    answers.Dialog([&](QDialog* dialog) {
        auto* console = qobject_cast<TfmDbManager*>(dialog);
        EXPECT_NE(console, nullptr);
        if (!console)
            return int(mrCancel);
        EXPECT_EQ(console->ConnectionIniFileName(), form.ConnectionIniFileName());
        EXPECT_EQ(console->lbAlias->count(), 3);
        EXPECT_EQ(console->font().pointSize(), 13);
        EXPECT_TRUE(console->windowState().testFlag(Qt::WindowMaximized));
        console->SetModalResult(mrCancel);
        return int(mrCancel);
    });
    ShowDbManager(form.ConnectionIniFileName(), font, true);
}

// ---- statements -------------------------------------------------------------------------------

TEST_F(DbManagerTest, TheFirstSixCharactersTellAQueryFromACommand)
{
    Connect();
    struct Case {
        QString statement;
        bool results;      // the results grid shows rows
        QString message;   // the line in the messages
        bool transaction;  // commit and rollback enabled afterwards
    };
    const Case cases[] = {
        {QStringLiteral("  select id, name from customers order by id"), true, Rows(2), false},
        // Runs as a command: the rows it selects are not shown.
        {QStringLiteral("WITH C AS (SELECT ID FROM CUSTOMERS) SELECT ID FROM C"), false, QString(), true},
        {QStringLiteral("insert into customers (id, name) values (3, 'Carla')"), false, Rows(1), true},
        {QStringLiteral("select count(*) from customers"), true, Rows(1), true},
    };
    for (const Case& c : cases) {
        Type(c.statement);
        Run(form.actnExecuteQuery);
        SCOPED_TRACE(c.statement.toStdString());
        EXPECT_EQ(form.dsQuery->DataSet() != nullptr, c.results);
        EXPECT_EQ(form.pcQuery->isTabVisible(form.pcQuery->indexOf(form.tsQueryResults)), c.results);
        EXPECT_EQ(form.pcQuery->currentWidget(), c.results ? form.tsQueryResults : form.tsMessages);
        ASSERT_EQ(MessageLines().size(), 1);
        if (!c.message.isEmpty())
            EXPECT_EQ(MessageLines().first(), c.message);
        else
            EXPECT_TRUE(MessageLines().first().startsWith(QStringLiteral("La query ha interessato ")));
        EXPECT_EQ(form.actnCommit->isEnabled(), c.transaction);
        EXPECT_EQ(form.actnRollBack->isEnabled(), c.transaction);
        EXPECT_EQ(form.actnCloseQuery->isEnabled(), c.results);
    }
    // The query sees the row inserted in the transaction, in a grid of its own columns.
    EXPECT_EQ(form.tbQuery->Fields().Fields(0)->AsInteger(), 3);
    ASSERT_EQ(form.dgQuery->Columns().Count(), 1);
    EXPECT_EQ(form.dgQuery->Columns().Items(0)->FieldName(), QStringLiteral("COUNT"));
    EXPECT_EQ(beeps, 0);
    test::SaveScreenshot(&form, QStringLiteral("fmDbManager_SQLScript"));
    Run(form.actnCloseQuery);
    EXPECT_EQ(form.dsQuery->DataSet(), nullptr);
    EXPECT_FALSE(form.tbQuery->Active());
}

// Each query shows exactly its own columns in its own order, whatever ran before it: columns in
// common with the query before, none in common, the same ones reordered, and after an error,
// "Close results" and a script.
TEST_F(DbManagerTest, EachQueryShowsItsOwnColumnsInItsOwnOrder)
{
    Isql(
        QStringLiteral("CREATE TABLE T1 (A INTEGER, B INTEGER);\nCREATE TABLE T2 (A INTEGER, C INTEGER, D INTEGER);\n"
                       "CREATE TABLE T3 (E INTEGER, F INTEGER, G INTEGER, H INTEGER);\n"
                       "INSERT INTO T1 VALUES (1, 2);\nCOMMIT;\n"));
    Connect();
    enum TStep { Query, Script, CloseResults, Failing };
    struct Case {
        TStep step;
        QString text;
        QStringList columns;  // none: no results shown
    };
    const Case cases[] = {
        {Query, QStringLiteral("SELECT ID AS CODE, NAME AS COMPANYNAME FROM CUSTOMERS"), {"CODE", "COMPANYNAME"}},
        {Query,
         QStringLiteral("SELECT ID AS CODE, ID * 2 AS TWICE, NAME AS DESCRIPTION FROM CUSTOMERS"),
         {"CODE", "TWICE", "DESCRIPTION"}},
        {Query, QStringLiteral("SELECT A, B FROM T1"), {"A", "B"}},
        {Query, QStringLiteral("SELECT * FROM T2"), {"A", "C", "D"}},
        {Query, QStringLiteral("SELECT * FROM T3"), {"E", "F", "G", "H"}},
        {Query, QStringLiteral("SELECT A, B FROM T1"), {"A", "B"}},
        {Query, QStringLiteral("SELECT B, A FROM T1"), {"B", "A"}},
        {Failing, QStringLiteral("SELECT Z FROM T1"), {}},
        {Query, QStringLiteral("SELECT * FROM T2"), {"A", "C", "D"}},
        {Query, QStringLiteral("SELECT A, B FROM T1"), {"A", "B"}},
        {CloseResults, QString(), {}},
        {Query, QStringLiteral("SELECT B, A FROM T1"), {"B", "A"}},
        {Script, QStringLiteral("SELECT A, B FROM T1;\nSELECT D, A FROM T2;"), {"D", "A"}},
        {Query, QStringLiteral("SELECT * FROM T1"), {"A", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        switch (c.step) {
        case Query:
            Type(c.text);
            Click(form.actnExecuteQuery);
            break;
        case Script:
            Type(c.text);
            Click(form.acExecuteScript);
            break;
        case CloseResults: Click(form.actnCloseQuery); break;
        case Failing: {
            TAnswers answers;
            answers.Message(mrOk);
            Type(c.text);
            Click(form.actnExecuteQuery);
            break;
        }
        }
        EXPECT_EQ(ResultColumns(), c.columns);
        if (!c.columns.isEmpty())
            EXPECT_EQ(form.dgQuery->Columns().Count(), form.tbQuery->FieldCount());
    }
    test::SaveScreenshot(&form, QStringLiteral("fmDbManager_ResultColumns"));
}

// The widths and the order the user gives by dragging stay while the same fields open again: the
// same query run again (wider than the results' maximum too), the columns of another table; a query
// over other fields shows its own columns in its own order, sized as new ones.
TEST_F(DbManagerTest, TheUsersColumnWidthsStayWhileTheSameFieldsOpenAgain)
{
    Isql(
        QStringLiteral("CREATE TABLE T1 (A INTEGER, B INTEGER);\nCREATE TABLE T2 (C VARCHAR(10), D INTEGER);\n"
                       "INSERT INTO T1 VALUES (1, 2);\nCOMMIT;\n"));
    Connect();
    Type(QStringLiteral("SELECT A, B FROM T1"));
    Click(form.actnExecuteQuery);
    ASSERT_EQ(ResultColumns(), (QStringList{"A", "B"}));
    const QList<int> built = Widths(form.dgQuery);
    DragTitleEdge(form.dgQuery, 0, 150);
    ASSERT_EQ(Widths(form.dgQuery), (QList<int>{built[0] + 150, built[1]}));
    // B's title dragged onto A's.
    const QPoint b = form.dgQuery->CellRect(2, 0).center();
    const QPoint a = form.dgQuery->CellRect(1, 0).center();
    QTest::mousePress(form.dgQuery->viewport(), Qt::LeftButton, {}, b);
    QTest::mouseMove(form.dgQuery->viewport(), (a + b) / 2);
    QTest::mouseMove(form.dgQuery->viewport(), a);
    QTest::mouseRelease(form.dgQuery->viewport(), Qt::LeftButton, {}, a);
    const QList<int> dragged = {built[1], built[0] + 150};
    ASSERT_EQ(ResultColumns(), (QStringList{"B", "A"}));
    ASSERT_EQ(Widths(form.dgQuery), dragged);
    ASSERT_GT(dragged[1], 200);
    Click(form.actnExecuteQuery);
    EXPECT_EQ(ResultColumns(), (QStringList{"B", "A"}));
    EXPECT_EQ(Widths(form.dgQuery), dragged);
    EXPECT_EQ(form.dgQuery->Columns()[0]->Field()->AsInteger(), 2);
    test::SaveScreenshot(&form, QStringLiteral("fmDbManager_ColumnWidthsKept"));

    Type(QStringLiteral("SELECT C, D FROM T2"));
    Click(form.actnExecuteQuery);
    EXPECT_EQ(ResultColumns(), (QStringList{"C", "D"}));
    for (const int width : Widths(form.dgQuery))
        EXPECT_LE(width, 200);
    Type(QStringLiteral("SELECT A, B FROM T1"));
    Click(form.actnExecuteQuery);
    EXPECT_EQ(ResultColumns(), (QStringList{"A", "B"}));
    EXPECT_EQ(Widths(form.dgQuery), built);

    // The columns grid keeps its widths from one table to the next.
    ClickTab(form.pcDatabase, form.tsDataStructure);
    ASSERT_EQ(form.pcStruttura->currentWidget(), form.tsColumns);
    TVtXDbGrid* columns = form.dgCampiTabella;
    int first = 0;
    while (first < columns->Columns().Count() && !columns->Columns()[first]->Visible())
        ++first;
    ASSERT_LT(first, columns->Columns().Count());
    const int width = columns->Columns()[first]->Width();
    DragTitleEdge(columns, first, 40);
    ASSERT_EQ(columns->Columns()[first]->Width(), width + 40);
    const QString table = form.tbTabelle->FieldByName(form.tbTabelle->META_TABLE_NAME())->AsString();
    QTest::mouseClick(form.dgTabelle->viewport(), Qt::LeftButton, {}, form.dgTabelle->CellRect(1, 2).center());
    ASSERT_NE(form.tbTabelle->FieldByName(form.tbTabelle->META_TABLE_NAME())->AsString(), table);
    EXPECT_EQ(columns->Columns()[first]->Width(), width + 40);
    test::SaveScreenshot(&form, QStringLiteral("fmDbManager_ColumnsGridWidthKept"));
}

// Every button of the SQL Script tool bar shows at the window's usual size and in a narrower one:
// the groups that do not fit go on a row below, none is left behind an overflow button.
TEST_F(DbManagerTest, TheScriptToolBarShowsEveryButton)
{
    Connect();
    form.pcDatabase->setCurrentWidget(form.tsSQLScript);
    const QStringList texts = {QStringLiteral("Open..."),
                               QStringLiteral("Salva come..."),
                               QStringLiteral("Cut"),
                               QStringLiteral("Copy"),
                               QStringLiteral("Paste"),
                               QStringLiteral("Undo"),
                               QStringLiteral("Esegui la query"),
                               QStringLiteral("Esegui Script"),
                               QStringLiteral("Commit operazioni"),
                               QStringLiteral("Rollback operazioni"),
                               QStringLiteral("Close results")};
    for (const int width : {1000, 600}) {
        SCOPED_TRACE(width);
        form.resize(width, 700);
        QCoreApplication::processEvents();
        const QList<QToolBar*> bars = form.tbScript->findChildren<QToolBar*>();
        QStringList shown;
        QSet<int> rows;
        for (QToolBar* bar : bars) {
            const std::string name = bar->objectName().toStdString();
            EXPECT_GE(bar->width(), bar->sizeHint().width()) << name;
            EXPECT_TRUE(form.tbScript->rect().contains(bar->geometry())) << name;
            for (QToolBar* other : bars)
                EXPECT_TRUE(other == bar || !bar->geometry().intersects(other->geometry())) << name;
            rows.insert(bar->y());
            for (QAction* action : bar->actions()) {
                QWidget* button = bar->widgetForAction(action);
                ASSERT_NE(button, nullptr) << action->text().toStdString();
                EXPECT_TRUE(button->isVisible()) << action->text().toStdString();
                EXPECT_TRUE(bar->rect().contains(button->geometry())) << action->text().toStdString();
                shown << action->text();
            }
        }
        EXPECT_EQ(shown, texts);
        EXPECT_TRUE(form.tsSQLScript->rect().contains(form.tbScript->geometry()));
        EXPECT_EQ(form.tbScript->height(), int(rows.size()) * bars.first()->height());
        test::SaveScreenshot(&form, QStringLiteral("fmDbManager_SQLScript_toolBar_%1").arg(width));
    }
}

// The database's error is shown as an error: the error's caption and icon, one OK button.
TEST_F(DbManagerTest, AFailingStatementShowsTheDatabaseMessageAsAnErrorWithABeep)
{
    Connect();
    TAnswers answers;
    QString caption;
    TTaskDialogIcon icon = tdiNone;
    answers.Dialog([&](QDialog* dialog) {
        auto* task = qobject_cast<TTaskDialog*>(dialog);
        EXPECT_NE(task, nullptr);
        if (task) {
            caption = task->Caption;
            icon = task->MainIcon;
        }
        return int(mrOk);
    });
    Type(QStringLiteral("select * from no_such_table"));
    Run(form.actnExecuteQuery);
    EXPECT_EQ(caption, MessageTypeCaption(mtError));
    EXPECT_EQ(icon, tdiError);
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_TRUE(answers.messages.first().startsWith(QStringLiteral("Errore operazione SQL:\r\n")))
        << answers.messages.first().toStdString();
    EXPECT_TRUE(answers.messages.first().contains(QStringLiteral("NO_SUCH_TABLE")));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(form.dsQuery->DataSet(), nullptr);
}

TEST_F(DbManagerTest, ASelectionRunsAlone)
{
    Connect();
    Type(QStringLiteral("select name from customers where id = 2\ndelete from customers"));
    form.QueryEditor->setSelection(0, 0, 0, form.QueryEditor->text(0).size());
    Run(form.actnExecuteQuery);
    ASSERT_NE(form.dsQuery->DataSet(), nullptr);
    EXPECT_EQ(form.tbQuery->RecordCount(), 1);
    EXPECT_EQ(form.tbQuery->Fields().Fields(0)->AsString(), QStringLiteral("Bruno"));
    EXPECT_FALSE(form.SQLMetadata->InTransaction());
}

// Ctrl+A, then typing over the selection: no selection is left, so F5 runs the typed text whole.
TEST_F(DbManagerTest, TypingOverASelectionRunsTheTypedStatement)
{
    Connect();
    Type(QStringLiteral("delete from customers"));
    QTest::keyClick(form.QueryEditor->viewport(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(form.QueryEditor->SelAvail());
    QTest::keyClicks(form.QueryEditor->viewport(), QStringLiteral("select name from customers where id = 2"));
    EXPECT_FALSE(form.QueryEditor->SelAvail());
    form.alDbManager->UpdateActions();
    EXPECT_FALSE(form.acEditCopy->isEnabled());
    Run(form.actnExecuteQuery);  // F5
    ASSERT_NE(form.dsQuery->DataSet(), nullptr) << MessageLines().join(u'\n').toStdString();
    EXPECT_EQ(form.tbQuery->RecordCount(), 1);
    EXPECT_EQ(form.tbQuery->Fields().Fields(0)->AsString(), QStringLiteral("Bruno"));
}

TEST_F(DbManagerTest, AMemoFieldOfTheResultsShowsBesideTheGrid)
{
    Connect();
    Type(QStringLiteral("select id, notes from customers order by id"));
    Run(form.actnExecuteQuery);
    form.dgQuery->setFocus();
    form.dgQuery->SetSelectedIndex(1);
    EXPECT_TRUE(form.dmQueryMemo->isVisible());
    EXPECT_EQ(form.dmQueryMemo->toPlainText(), QStringLiteral("first line"));
    form.dgQuery->SetSelectedIndex(0);
    EXPECT_FALSE(form.dmQueryMemo->isVisible());
}

// ---- commit and rollback ----------------------------------------------------------------------

TEST_F(DbManagerTest, CommitAndRollbackAskFirstAndIsqlSeesTheOutcome)
{
    struct Case {
        bool commit;
        TModalResult answer;
        QString names;  // what the database holds at the end
    };
    const Case cases[] = {
        {true, mrYes, QStringLiteral("Anna,Bruno,Carla")},
        {true, mrNo, QStringLiteral("Anna,Bruno")},
        {false, mrYes, QStringLiteral("Anna,Bruno")},
        {false, mrNo, QStringLiteral("Anna,Bruno")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.commit << " " << c.answer);
        Connect();
        Type(QStringLiteral("insert into customers (id, name) values (3, 'Carla')"));
        Run(form.actnExecuteQuery);
        {
            TAnswers answers;
            answers.Message(c.answer);
            Run(c.commit ? form.actnCommit : form.actnRollBack);
            ASSERT_EQ(answers.messages.size(), 1);
            EXPECT_EQ(
                answers.messages.first(),
                c.commit
                    ? QStringLiteral("Ci sono operazioni pendenti sul database: confermi registrazione (SQL commit)?")
                    : QStringLiteral("Ci sono operazioni pendenti sul database: confermi abbandono (SQL Rollback)?"));
        }
        // Only a No leaves the transaction open.
        EXPECT_EQ(form.SQLMetadata->InTransaction(), c.answer == mrNo);
        if (form.SQLMetadata->InTransaction())
            form.SQLMetadata->Rollback();
        EXPECT_EQ(CustomerNames(), c.names);
        if (c.names.contains(QStringLiteral("Carla")))
            Isql(QStringLiteral("DELETE FROM CUSTOMERS WHERE ID = 3;\nCOMMIT;\n"));
    }
}

// Closing with work in the open transaction asks what to do with it, and isql-fb sees the answer:
// after an insert, and after rows applied on the data page once a query run as a command opened the
// transaction (they are written in it).
TEST_F(DbManagerTest, ClosingWithAnOpenTransactionAsksWhatToDoWithIt)
{
    struct Case {
        bool appliedRows;  // else an insert
        TModalResult answer;
        bool closed;
        QString names;
    };
    const Case cases[] = {
        // clang-format off
        {false, mrYes, true, QStringLiteral("Anna,Bruno,Carla")},
        {false, mrNo, true, QStringLiteral("Anna,Bruno")},
        {false, mrCancel, false, QStringLiteral("Anna,Bruno")},
        {true, mrYes, true, QStringLiteral("Anna,Bruna")},
        {true, mrNo, true, QStringLiteral("Anna,Bruno")},
        {true, mrCancel, false, QStringLiteral("Anna,Bruno")},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.appliedRows << " " << c.answer);
        form.show();
        Connect();
        if (!c.appliedRows) {
            Type(QStringLiteral("insert into customers (id, name) values (3, 'Carla')"));
            Run(form.actnExecuteQuery);
        } else {
            Type(QStringLiteral("WITH X AS (SELECT ID, NAME FROM CUSTOMERS) SELECT ID, NAME FROM X"));
            Click(form.actnExecuteQuery);
            ASSERT_TRUE(form.SQLMetadata->InTransaction());
            ClickTab(form.pcDatabase, form.tsDataStructure);
            QTest::mouseClick(form.dgTabelle->viewport(), Qt::LeftButton, {}, form.dgTabelle->CellRect(1, 1).center());
            ASSERT_EQ(form.tbTabelle->FieldByName(form.tbTabelle->META_TABLE_NAME())->AsString(),
                      QStringLiteral("CUSTOMERS"));
            ClickTab(form.pcStruttura, form.tsData);
            // The second row's name, typed over.
            int name = 0;
            while (name < form.dgDati->Columns().Count() && form.dgDati->Columns()[name]->FieldName() != "NAME")
                ++name;
            QTest::mouseClick(form.dgDati->viewport(), Qt::LeftButton, {},
                              form.dgDati->CellRect(name + form.dgDati->IndicatorOffset(), 2).center());
            ASSERT_EQ(form.tbDati->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
            QTest::keyClick(form.dgDati, 'B');
            ASSERT_TRUE(form.dgDati->EditorMode());
            QTest::keyClicks(form.dgDati->InplaceEditor(), QStringLiteral("runa"));
            QTest::keyClick(form.dgDati->InplaceEditor(), Qt::Key_Return);
            form.alDbManager->UpdateActions();
            QTest::mouseClick(form.btApplyUpdates, Qt::LeftButton);
            EXPECT_FALSE(form.DataPending());
            test::SaveScreenshot(&form, QStringLiteral("fmDbManager_RowsAppliedInTransaction"));
        }
        {
            TAnswers answers;
            answers.Message(c.answer);
            Run(form.acFileExit);
            ASSERT_EQ(answers.messages.size(), 1);
            EXPECT_TRUE(answers.messages.first().startsWith(QStringLiteral("Ci sono operazioni pendenti")));
        }
        EXPECT_EQ(!form.isVisible(), c.closed);
        EXPECT_EQ(form.SQLMetadata->InTransaction(), !c.closed);
        if (form.SQLMetadata->InTransaction())
            form.SQLMetadata->Rollback();
        EXPECT_EQ(CustomerNames(), c.names);
        Isql(
            QStringLiteral("DELETE FROM CUSTOMERS WHERE ID = 3;\nUPDATE CUSTOMERS SET NAME = 'Bruno' WHERE ID = 2;\n"
                           "COMMIT;\n"));
    }
}

// Closing asks only when a statement that may have changed the database waits in the open
// transaction: not after queries alone (also one run as a command), a refused insert or a
// commit typed in the editor.
TEST_F(DbManagerTest, ClosingAsksOnlyWhenSomethingIsUncommitted)
{
    struct Case {
        QStringList statements;
        bool asks;
    };
    const Case cases[] = {
        {{QStringLiteral("SELECT * FROM CUSTOMERS"), QStringLiteral("SELECT NAME FROM CUSTOMERS")}, false},
        {{QStringLiteral("WITH C AS (SELECT ID FROM CUSTOMERS) SELECT ID FROM C")}, false},
        {{QStringLiteral("insert into customers (id, name) values (3, 'refused')")}, false},
        {{QStringLiteral("insert into customers (id, name) values (3, 'Carla')"), QStringLiteral("commit"),
          QStringLiteral("WITH C AS (SELECT ID FROM CUSTOMERS) SELECT ID FROM C")},
         false},
        {{QStringLiteral("update customers set name = 'Anna' where id = 1"), QStringLiteral("SELECT * FROM CUSTOMERS")},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statements.join(u'|').toStdString());
        form.show();
        Connect();
        for (const QString& statement : c.statements) {
            TAnswers answers;
            if (statement.contains(QStringLiteral("refused")))
                answers.Message(mrOk);
            Type(statement);
            Click(form.actnExecuteQuery);
        }
        TAnswers answers;
        if (c.asks)
            answers.Message(mrNo);
        Run(form.acFileExit);
        EXPECT_EQ(answers.messages.size(), c.asks ? 1 : 0);
        EXPECT_FALSE(form.isVisible());
        form.Disconnect();
        Isql(QStringLiteral("DELETE FROM CUSTOMERS WHERE ID = 3;\nCOMMIT;\n"));
    }
}

// A SIGTERM while the console the program shows holds uncommitted work: the console's modal loop
// and the program's loop end without a question, the work is rolled back with the database closed,
// and the loop answers a clean exit.
TEST_F(DbManagerTest, ASigtermEndsTheProgramRollingBackTheConsolesWork)
{
    form.hide();
    TApplication* application = TApplication::Instance();
    // A console that outlives the signal fails the test rather than holding it.
    QTimer stuck;
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, application, [application] {
        ADD_FAILURE() << "the program outlived SIGTERM";
        application->Terminate();
    });
    stuck.start(30000);
    bool signalled = false;
    QTimer::singleShot(0, application, [&] {
        QTimer::singleShot(0, application, [&] {
            console = qobject_cast<TfmDbManager*>(QApplication::activeModalWidget());
            if (!console) {
                ADD_FAILURE() << "no console shown";
                return application->Terminate();
            }
            Connect();
            Type(QStringLiteral("insert into customers (id, name) values (3, 'Carla')"));
            Click(console->actnExecuteQuery);
            EXPECT_TRUE(console->ChangesPending());
            signalled = true;
            ::kill(::getpid(), SIGTERM);
        });
        ShowDbManager(db.Folder().File(QStringLiteral("dbxconnections.ini")), QFont(), false);
        console = &form;
    });
    EXPECT_EQ(application->Run(), 0);
    stuck.stop();
    EXPECT_TRUE(signalled);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The database engine of the process was left to the program: it still attaches.
    EXPECT_NO_THROW(db.Connection().Open());
    db.Connection().Close();
    EXPECT_EQ(CustomerNames(), QStringLiteral("Anna,Bruno"));
}

// ---- scripts ----------------------------------------------------------------------------------

TEST_F(DbManagerTest, AScriptRunsEachStatementAndStepsTheBar)
{
    Connect();
    Type(
        QStringLiteral("insert into customers (id, name) values (3, 'Carla');\n"
                       "update customers set name = 'Anna;Maria' where id = 1;\n"
                       "delete from customers where id = 2;"));
    Run(form.acExecuteScript);
    EXPECT_EQ(form.pbElaborazione->Max(), 3);
    EXPECT_EQ(form.pbElaborazione->Position(), 3);
    EXPECT_FALSE(form.pnElaborazione->isVisible());
    EXPECT_EQ(MessageLines(), (QStringList{"1: " + Rows(1), "2: " + Rows(1), "3: " + Rows(1)}));
    EXPECT_NE(form.pcQuery->currentWidget(), form.tsQueryResults);
    form.SQLMetadata->Commit();
    EXPECT_EQ(CustomerNames(), QStringLiteral("Anna;Maria,Carla"));
}

TEST_F(DbManagerTest, WithoutTheSeparatorTheScriptCannotRun)
{
    Connect();
    Type(QStringLiteral("select * from customers"));
    EXPECT_TRUE(form.actnExecuteQuery->isEnabled());
    EXPECT_FALSE(form.acExecuteScript->isEnabled());
    Type(QString());
    EXPECT_FALSE(form.actnExecuteQuery->isEnabled());
}

TEST_F(DbManagerTest, ALongerSeparatorEndsAStatementOnlyOnALineOfItsOwn)
{
    Connect(QStringLiteral("Terminated"));
    EXPECT_EQ(form.SQLScriptSeparator, QStringLiteral("GO"));
    Type(
        QStringLiteral("insert into customers (id, name) values (3, 'GO home GO')\nGO\n"
                       "insert into customers (id, name) values (4, 'Dario')\ngo"));
    Run(form.acExecuteScript);
    EXPECT_EQ(form.pbElaborazione->Position(), 2);
    EXPECT_EQ(MessageLines(), (QStringList{"1: " + Rows(1), "2: " + Rows(1)}));
    form.SQLMetadata->Commit();
    EXPECT_EQ(CustomerNames(), QStringLiteral("Anna,Bruno,GO home GO,Dario"));
}

TEST_F(DbManagerTest, AFailingMiddleStatementIsShownAndTheNextOneRuns)
{
    Connect();
    TAnswers answers;
    answers.Message(mrOk);
    Type(
        QStringLiteral("insert into customers (id, name) values (3, 'Carla');\n"
                       "insert into customers (id, name) values (1, 'again');\n"
                       "insert into customers (id, name) values (4, 'Dario');"));
    Run(form.acExecuteScript);
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_TRUE(answers.messages.first().startsWith(QStringLiteral("Errore operazione SQL:\r\n")));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(form.pbElaborazione->Position(), 3);
    const QStringList lines = MessageLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "1: " + Rows(1));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("2: Errore operazione SQL: "))) << lines[1].toStdString();
    EXPECT_EQ(lines[2], "3: " + Rows(1));
    form.SQLMetadata->Commit();
    EXPECT_EQ(CustomerNames(), QStringLiteral("Anna,Bruno,Carla,Dario"));
}

TEST_F(DbManagerTest, AScriptWithSetTermKeepsAProcedureBodyWhole)
{
    Connect();
    Type(
        QStringLiteral("SET TERM ^ ;\n"
                       "CREATE PROCEDURE ADD_CUSTOMER (AID INTEGER, ANAME VARCHAR(40)) AS\n"
                       "BEGIN\n"
                       "  INSERT INTO CUSTOMERS (ID, NAME) VALUES (:AID, :ANAME);\n"
                       "END^\n"
                       "SET TERM ; ^\n"
                       "COMMIT;\n"
                       "EXECUTE PROCEDURE ADD_CUSTOMER(5, 'Elena');"));
    Run(form.acExecuteScript);
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(form.pbElaborazione->Max(), 3);
    form.SQLMetadata->Commit();
    EXPECT_EQ(CustomerNames(), QStringLiteral("Anna,Bruno,Elena"));
}

// ---- the data page ----------------------------------------------------------------------------

TEST_F(DbManagerTest, RowsEditedOnTheDataPageAreAppliedOrUndone)
{
    Connect();
    form.pcDatabase->setCurrentWidget(form.tsDataStructure);
    ASSERT_TRUE(Locate(form.tbTabelle, form.tbTabelle->META_TABLE_NAME(), QStringLiteral("CUSTOMERS")));
    ASSERT_TRUE(form.tbDati->Active());
    EXPECT_EQ(form.tbDati->RecordCount(), 2);
    EXPECT_TRUE(form.tbCampiTabella->Active());
    EXPECT_TRUE(form.tbIndiciTabella->Active());
    form.pcStruttura->setCurrentWidget(form.tsData);
    test::SaveScreenshot(&form, QStringLiteral("fmDbManager_DataStructure"));

    // Undo leaves the table as it was.
    ASSERT_TRUE(Locate(form.tbDati, QStringLiteral("ID"), QStringLiteral("2")));
    form.tbDati->Edit();
    form.tbDati->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Bruna"));
    form.tbDati->Post();
    Run(form.acClientDataSetUndo);
    EXPECT_FALSE(form.DataPending());
    EXPECT_EQ(form.tbDati->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Bruno"));

    // A row the database refuses: nothing applied, the edits still pending.
    form.tbDati->Edit();
    form.tbDati->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Bruna"));
    form.tbDati->Post();
    ASSERT_TRUE(Locate(form.tbDati, QStringLiteral("ID"), QStringLiteral("1")));
    form.tbDati->Edit();
    form.tbDati->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("refused"));
    form.tbDati->Post();
    {
        test::RecordedErrors errors;
        Run(form.acClientDataSetApply);
        ASSERT_EQ(errors.Messages.size(), 1);
        EXPECT_TRUE(errors.Messages.first().contains(QStringLiteral("Errore in fase di aggiornamento del database")))
            << errors.Messages.first().toStdString();
        EXPECT_TRUE(errors.Messages.first().contains(QStringLiteral("CHECK")));
    }
    EXPECT_TRUE(form.DataPending());
    EXPECT_EQ(CustomerNames(), QStringLiteral("Anna,Bruno"));

    Connect();
    ASSERT_TRUE(Locate(form.tbTabelle, form.tbTabelle->META_TABLE_NAME(), QStringLiteral("CUSTOMERS")));
    ASSERT_TRUE(Locate(form.tbDati, QStringLiteral("ID"), QStringLiteral("2")));
    form.tbDati->Edit();
    form.tbDati->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Bruna"));
    form.tbDati->Post();
    Run(form.acClientDataSetApply);
    EXPECT_FALSE(form.DataPending());
    EXPECT_EQ(CustomerNames(), QStringLiteral("Anna,Bruna"));
}

// Back on the structure page after statements of the script page, the table's rows are what the
// database holds now; rows edited and not yet applied stay as they are.
TEST_F(DbManagerTest, TheDataPageShowsWhatTheStatementsChanged)
{
    Connect();
    ClickTab(form.pcDatabase, form.tsDataStructure);
    ASSERT_TRUE(Locate(form.tbTabelle, form.tbTabelle->META_TABLE_NAME(), QStringLiteral("CUSTOMERS")));
    ClickTab(form.pcStruttura, form.tsData);
    ASSERT_EQ(form.tbDati->RecordCount(), 2);

    // Nothing run meanwhile: the rows are not read again.
    int reads = 0;
    form.tbDati->AfterOpen = [&](TDataSet*) { ++reads; };
    ClickTab(form.pcDatabase, form.tsSQLScript);
    ClickTab(form.pcDatabase, form.tsDataStructure);
    EXPECT_EQ(reads, 0);
    form.tbDati->AfterOpen = nullptr;

    ClickTab(form.pcDatabase, form.tsSQLScript);
    Type(QStringLiteral("INSERT INTO CUSTOMERS (ID, NAME) VALUES (3, 'Carla')"));
    Click(form.actnExecuteQuery);
    ClickTab(form.pcDatabase, form.tsDataStructure);
    ClickTab(form.pcStruttura, form.tsData);
    EXPECT_EQ(form.tbDati->RecordCount(), 3);
    EXPECT_TRUE(Locate(form.tbDati, QStringLiteral("NAME"), QStringLiteral("Carla")));
    test::SaveScreenshot(&form, QStringLiteral("fmDbManager_DataAfterStatements"));

    form.tbDati->Edit();
    form.tbDati->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Carlo"));
    form.tbDati->Post();
    ClickTab(form.pcDatabase, form.tsSQLScript);
    ClickTab(form.pcDatabase, form.tsDataStructure);
    EXPECT_TRUE(form.DataPending());
    EXPECT_TRUE(Locate(form.tbDati, QStringLiteral("NAME"), QStringLiteral("Carlo")));
}

TEST_F(DbManagerTest, ATableWhoseNameNeedsQuotesIsBrowsedAndEdited)
{
    Connect();
    ASSERT_TRUE(Locate(form.tbTabelle, form.tbTabelle->META_TABLE_NAME(), QStringLiteral("order lines")));
    ASSERT_TRUE(form.tbDati->Active());
    EXPECT_EQ(form.tbDati->RecordCount(), 1);
    EXPECT_EQ(form.tbDati->FieldByName(QStringLiteral("qty"))->AsInteger(), 5);
    EXPECT_GT(form.tbCampiTabella->RecordCount(), 1);
    form.tbDati->Edit();
    form.tbDati->FieldByName(QStringLiteral("qty"))->SetAsInteger(7);
    form.tbDati->Post();
    Run(form.acClientDataSetApply);
    form.Disconnect();
    EXPECT_TRUE(Isql(QStringLiteral("SELECT \"qty\" FROM \"order lines\";\n")).contains(QStringLiteral("7")));
}

TEST_F(DbManagerTest, UntickingTheDetailsClosesColumnsIndexesAndRows)
{
    Connect();
    ASSERT_TRUE(form.tbDati->Active());
    form.cbShowDetails->click();
    EXPECT_FALSE(form.tbCampiTabella->Active());
    EXPECT_FALSE(form.tbIndiciTabella->Active());
    EXPECT_FALSE(form.tbDati->Active());
    form.tbTabelle->Next();
    EXPECT_FALSE(form.tbDati->Active());
    form.cbShowDetails->click();
    EXPECT_TRUE(form.tbDati->Active());
}

TEST_F(DbManagerTest, ClosingWithRowsNotAppliedAsks)
{
    Connect();
    ASSERT_TRUE(Locate(form.tbTabelle, form.tbTabelle->META_TABLE_NAME(), QStringLiteral("CUSTOMERS")));
    form.tbDati->Edit();
    form.tbDati->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Changed"));
    form.tbDati->Post();
    for (TModalResult answer : {mrNo, mrCancel, mrYes}) {
        TAnswers answers;
        answers.Message(answer);
        Run(form.acFileExit);
        ASSERT_EQ(answers.messages.size(), 1);
        EXPECT_EQ(answers.messages.first(),
                  QStringLiteral("Attenzione: i dati non sono stati memorizzati! Uscire ugualmente?"));
        EXPECT_EQ(form.isVisible(), answer != mrYes);
    }
    EXPECT_EQ(CustomerNames(), QStringLiteral("Anna,Bruno"));
}

// ---- roads out of the work --------------------------------------------------------------------

// Every road that would leave the console's work behind asks first, and each answer does what it
// says, as isql-fb reads it: Database -> Disconnect after an insert and after rows applied into
// the transaction a query run as a command opened (Yes commits, No rolls back, Cancel stays
// connected); another table clicked and the details unticked with an edit posted and not applied
// (Yes applies it, No drops it, Cancel stays on it). With nothing pending for it, no road asks.
TEST_F(DbManagerTest, EveryRoadOutOfTheWorkAsksFirst)
{
    enum TWork { Nothing, Insert, AppliedInTransaction, NotApplied };
    enum TRoad { Disconnecting, OtherTable, DetailsUnticked };
    const QString transaction = QStringLiteral("Ci sono operazioni pendenti sul database.");
    const QString rows = QStringLiteral("Attenzione: i dati non sono stati memorizzati!\r\nS\u00ec: applica");
    struct Case {
        TWork work;
        TRoad road;
        std::vector<TModalResult> answers;  // none: nothing is asked
        QString asked;                      // how the question begins
        bool left;                          // the road went on
        QString names;                      // what the database holds at the end
    };
    const QString stored = QStringLiteral("Anna,Bruno");
    const QString inserted = QStringLiteral("Anna,Bruno,Carla");
    const QString edited = QStringLiteral("Anna,Bruna");
    const Case cases[] = {
        // clang-format off
        {Nothing, Disconnecting, {}, {}, true, stored},
        {Nothing, OtherTable, {}, {}, true, stored},
        {Nothing, DetailsUnticked, {}, {}, true, stored},
        {Insert, Disconnecting, {mrYes}, transaction, true, inserted},
        {Insert, Disconnecting, {mrNo}, transaction, true, stored},
        {Insert, Disconnecting, {mrCancel}, transaction, false, stored},
        // Another table leaves the transaction as it is.
        {Insert, OtherTable, {}, {}, true, stored},
        {AppliedInTransaction, Disconnecting, {mrYes}, transaction, true, edited},
        {AppliedInTransaction, Disconnecting, {mrNo}, transaction, true, stored},
        {AppliedInTransaction, Disconnecting, {mrCancel}, transaction, false, stored},
        {NotApplied, OtherTable, {mrYes}, rows, true, edited},
        {NotApplied, OtherTable, {mrNo}, rows, true, stored},
        {NotApplied, OtherTable, {mrCancel}, rows, false, stored},
        {NotApplied, DetailsUnticked, {mrYes}, rows, true, edited},
        {NotApplied, DetailsUnticked, {mrNo}, rows, true, stored},
        {NotApplied, DetailsUnticked, {mrCancel}, rows, false, stored},
        // Rows not applied, then nothing in a transaction: applied in one of their own.
        {NotApplied, Disconnecting, {mrYes}, rows, true, edited},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.work << " " << c.road << " " << c.answers.size());
        form.cbShowDetails->setChecked(true);
        Connect();
        switch (c.work) {
        case Nothing: break;
        case Insert:
            Type(QStringLiteral("insert into customers (id, name) values (3, 'Carla')"));
            Click(form.actnExecuteQuery);
            break;
        case AppliedInTransaction:
            Type(QStringLiteral("WITH X AS (SELECT ID, NAME FROM CUSTOMERS) SELECT ID, NAME FROM X"));
            Click(form.actnExecuteQuery);
            ASSERT_TRUE(form.SQLMetadata->InTransaction());
            break;
        case NotApplied: break;
        }
        ClickTable(QStringLiteral("CUSTOMERS"));
        ASSERT_EQ(CurrentTable(), QStringLiteral("CUSTOMERS"));
        if (c.work == AppliedInTransaction || c.work == NotApplied)
            TypeName(2, QStringLiteral("Bruna"));
        if (c.work == AppliedInTransaction) {
            QTest::mouseClick(form.btApplyUpdates, Qt::LeftButton);
            ASSERT_FALSE(form.DataPending());
        }
        {
            TAnswers answers;
            for (const TModalResult answer : c.answers)
                answers.Message(answer);
            switch (c.road) {
            case Disconnecting: ChooseMenu(form.mnDatabase, form.acDisconnect); break;
            case OtherTable: ClickTable(QStringLiteral("order lines")); break;
            case DetailsUnticked:
                // On the box itself, at the start of the line.
                QTest::mouseClick(form.cbShowDetails, Qt::LeftButton, {}, QPoint(6, form.cbShowDetails->height() / 2));
                break;
            }
            ASSERT_EQ(answers.messages.size(), c.answers.size());
            if (!c.asked.isEmpty()) {
                EXPECT_TRUE(answers.messages.first().startsWith(c.asked)) << answers.messages.first().toStdString();
            }
        }
        switch (c.road) {
        case Disconnecting: EXPECT_EQ(form.SQLMetadata->Connected(), !c.left); break;
        case OtherTable:
            EXPECT_EQ(CurrentTable(), c.left ? QStringLiteral("order lines") : QStringLiteral("CUSTOMERS"));
            ASSERT_TRUE(form.tbDati->Active());
            EXPECT_EQ(form.tbDati->FindField(QStringLiteral("qty")) != nullptr, c.left);
            break;
        case DetailsUnticked:
            EXPECT_EQ(form.cbShowDetails->isChecked(), !c.left);
            EXPECT_EQ(form.tbDati->Active(), !c.left);
            break;
        }
        // Kept, the edit is still there to apply or drop.
        if (!c.left && c.work == NotApplied) {
            EXPECT_TRUE(form.DataPending());
            EXPECT_EQ(ShownNames(), (QStringList{"Anna", "Bruna"}));
        }
        if (form.SQLMetadata->Connected() && form.SQLMetadata->InTransaction())
            form.SQLMetadata->Rollback();
        EXPECT_EQ(CustomerNames(), c.names);
        Isql(
            QStringLiteral("DELETE FROM CUSTOMERS WHERE ID = 3;\nUPDATE CUSTOMERS SET NAME = 'Bruno' WHERE ID = 2;\n"
                           "COMMIT;\n"));
    }
}

// No road of the console drops its work without a word. From each kind of work (a statement not
// committed, rows applied into the open transaction, an edit posted and not applied, a name typed
// into the cell's editor and not posted) every action of the window's action list and every move
// of the tables list is taken, each question answered Cancel: the road asks at most once, and the
// work is then still pending or stored, as isql-fb reads the database.
TEST_F(DbManagerTest, NoRoadDropsTheWorkWithoutAWord)
{
    enum TWork { Statement, AppliedInTransaction, Posted, Typed };
    using TRoad = std::function<void()>;
    std::vector<std::pair<QString, TRoad>> roads;
    // The actions as the window lists them, so that one added later is taken too.
    for (int i = 0; i < form.alDbManager->ActionCount(); ++i)
        roads.emplace_back(form.alDbManager->Actions(i)->objectName(), [this, action = form.alDbManager->Actions(i)] {
            form.alDbManager->UpdateActions();
            if (action->isEnabled())
                action->trigger();
        });
    const auto key = [this](int code, Qt::KeyboardModifiers modifiers = {}) {
        return [this, code, modifiers] { QTest::keyClick(form.dgTabelle, Qt::Key(code), modifiers); };
    };
    const auto search = [this](const QString& text) {
        return [this, text] {
            QTest::keyClicks(form.dgTabelle, text);
            EXPECT_TRUE(QTest::qWaitFor([this] { return !form.dgTabelle->SearchTimer()->isActive(); }));
        };
    };
    roads.emplace_back("another table clicked", [this] { ClickTable(QStringLiteral("order lines")); });
    roads.emplace_back("the same table clicked", [this] { ClickTable(QStringLiteral("CUSTOMERS")); });
    roads.emplace_back("title clicked", [this] {
        QTest::mouseClick(form.dgTabelle->viewport(), Qt::LeftButton, {}, form.dgTabelle->CellRect(1, 0).center());
    });
    roads.emplace_back("Down", key(Qt::Key_Down));
    roads.emplace_back("Up on the first", key(Qt::Key_Up));
    roads.emplace_back("Ctrl+Home on the first", key(Qt::Key_Home, Qt::ControlModifier));
    roads.emplace_back("Ctrl+End", key(Qt::Key_End, Qt::ControlModifier));
    roads.emplace_back("Page Down", key(Qt::Key_PageDown));
    roads.emplace_back("Page Up", key(Qt::Key_PageUp));
    roads.emplace_back("searching the table shown", search(QStringLiteral("CUST")));
    roads.emplace_back("searching another table", search(QStringLiteral("order")));
    roads.emplace_back("scroll bar dragged", [this] {
        QScrollBar* bar = form.dgTabelle->verticalScrollBar();
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = option.sliderValue = bar->value();
        option.pageStep = bar->pageStep();
        option.singleStep = bar->singleStep();
        const QPoint from =
            bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar).center();
        QTest::mousePress(bar, Qt::LeftButton, {}, from);
        for (int y = from.y(); y < bar->height(); y += 4)
            QTest::mouseMove(bar, QPoint(from.x(), y));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(from.x(), bar->height() - 1));
    });
    const QStringList stored = {QStringLiteral("Anna,Bruno,Carla"), QStringLiteral("Anna,Bruna"),
                                QStringLiteral("Anna,Bruna"), QStringLiteral("Anna,Bruna")};
    // Many tables, so that the list scrolls and pages.
    QString tables;
    for (int i = 0; i < 30; ++i)
        tables += QStringLiteral("CREATE TABLE T%1 (A INTEGER);\n").arg(i, 2, 10, QLatin1Char('0'));
    Isql(tables + QStringLiteral("COMMIT;\n"));
    test::Override<TOpenDialog::TRunner> noFile(TOpenDialog::Runner, TOpenDialog::SetRunner,
                                                [](QFileDialog&) { return false; });
    for (const TWork work : {Statement, AppliedInTransaction, Posted, Typed})
        for (const auto& [name, road] : roads) {
            SCOPED_TRACE(testing::Message() << work << " " << name.toStdString());
            form.show();
            form.cbShowDetails->setChecked(true);
            Connect();
            if (work == Statement) {
                Type(QStringLiteral("insert into customers (id, name) values (3, 'Carla')"));
                Click(form.actnExecuteQuery);
            } else if (work == AppliedInTransaction) {
                Type(QStringLiteral("WITH X AS (SELECT ID FROM CUSTOMERS) SELECT ID FROM X"));
                Click(form.actnExecuteQuery);
            }
            Type(QStringLiteral("select * from customers"));
            ClickTable(QStringLiteral("CUSTOMERS"));
            ASSERT_EQ(CurrentTable(), QStringLiteral("CUSTOMERS"));
            if (work != Statement) {
                TypeName(2, QStringLiteral("Bruna"), work != Typed);
                if (work == AppliedInTransaction)
                    QTest::mouseClick(form.btApplyUpdates, Qt::LeftButton);
            }
            form.dgTabelle->setFocus();
            QStringList asked;
            {
                test::Override<TDialogRunner> cancel(DialogRunner, SetDialogRunner, [&](QDialog* dialog) {
                    if (auto* task = qobject_cast<TTaskDialog*>(dialog))
                        asked << task->Text;
                    if (auto* modal = qobject_cast<TModalDialog*>(dialog))
                        modal->SetModalResult(mrCancel);
                    return int(mrCancel);
                });
                test::RecordedErrors errors;
                road();
                EXPECT_TRUE(errors.Messages.isEmpty()) << errors.Messages.join(u'\n').toStdString();
            }
            EXPECT_LE(asked.size(), 1) << asked.join(u'\n').toStdString();
            // Pending as the user sees it: the transaction still open, the name still in its row
            // as a change or still in the cell's editor.
            const bool pending = [&] {
                if (work == Statement || work == AppliedInTransaction)
                    return form.SQLMetadata->Connected() && form.SQLMetadata->InTransaction();
                if (!form.tbDati->Active() || !form.tbDati->FindField(QStringLiteral("NAME")))
                    return false;
                const bool changed = form.tbDati->ChangeCount() > 0 || form.tbDati->Modified();
                return (changed && ShownNames().contains(QStringLiteral("Bruna"))) ||
                       (form.dgDati->EditorMode() && form.dgDati->InplaceEditor()->text() == QStringLiteral("Bruna"));
            }();
            if (form.tbDati->Active()) {
                form.tbDati->Cancel();
                form.tbDati->CancelUpdates();
            }
            if (form.SQLMetadata->Connected() && form.SQLMetadata->InTransaction())
                form.SQLMetadata->Rollback();
            const QString names = CustomerNames();
            // Undo is the user's own word to drop the rows not applied.
            const bool undone = name == QLatin1String("acClientDataSetUndo") && (work == Posted || work == Typed);
            EXPECT_TRUE(pending || names == stored[work] || undone)
                << "gone, and isql-fb reads " << names.toStdString();
            if (names != QStringLiteral("Anna,Bruno"))
                Isql(
                    QStringLiteral("DELETE FROM CUSTOMERS WHERE ID = 3;\n"
                                   "UPDATE CUSTOMERS SET NAME = 'Bruno' WHERE ID = 2;\nCOMMIT;\n"));
        }
}

// An apply the database refuses one row of writes none of them, whichever button started it and
// with or without the transaction a query run as a command opened; its error is shown. Then the
// row mended and applied again writes each row once, or Undo and (in the transaction) Commit store
// nothing: as isql-fb reads the database.
TEST_F(DbManagerTest, AFailedApplyWritesNoneOfItsRows)
{
    enum TButton { Navigator, Window };
    enum TAfter { Mended, Undone };
    for (const TButton button : {Navigator, Window})
        for (const bool transaction : {true, false})
            for (const TAfter after : {Mended, Undone}) {
                SCOPED_TRACE(testing::Message() << button << " " << transaction << " " << after);
                Connect();
                if (transaction) {
                    Type(QStringLiteral("WITH X AS (SELECT ID FROM CUSTOMERS) SELECT ID FROM X"));
                    Click(form.actnExecuteQuery);
                }
                ClickTable(QStringLiteral("CUSTOMERS"));
                TypeName(2, QStringLiteral("Bruna"));
                QTest::mouseClick(form.dnDati->GetButton(nbInsert), Qt::LeftButton);
                ASSERT_TRUE(form.dgDati->EditorMode());
                QTest::keyClicks(form.dgDati->InplaceEditor(), QStringLiteral("3"));
                QTest::keyClick(form.dgDati->InplaceEditor(), Qt::Key_Tab);
                QTest::keyClick(form.dgDati, 'C');
                QTest::keyClicks(form.dgDati->InplaceEditor(), QStringLiteral("arla"));
                QTest::keyClick(form.dgDati->InplaceEditor(), Qt::Key_Return);
                TypeName(1, QStringLiteral("refused"));
                const auto apply = [&] {
                    form.alDbManager->UpdateActions();
                    QTest::mouseClick(button == Navigator
                                          ? static_cast<QWidget*>(form.dnDati->GetButton(nbApplyUpdates))
                                          : form.btApplyUpdates,
                                      Qt::LeftButton);
                    form.alDbManager->UpdateActions();
                };
                {
                    test::RecordedErrors errors;
                    apply();
                    ASSERT_EQ(errors.Messages.size(), 1);
                    EXPECT_TRUE(errors.Messages.first().contains(QStringLiteral("CHECK")))
                        << errors.Messages.first().toStdString();
                }
                EXPECT_EQ(form.tbDati->ChangeCount(), 3);
                EXPECT_EQ(ShownNames(), (QStringList{"refused", "Carla", "Bruna"}));
                if (after == Mended) {
                    TypeName(1, QStringLiteral("Anny"));
                    test::RecordedErrors errors;
                    apply();
                    EXPECT_TRUE(errors.Messages.isEmpty()) << errors.Messages.join(u'\n').toStdString();
                    EXPECT_FALSE(form.DataPending());
                } else {
                    QTest::mouseClick(form.btUndo, Qt::LeftButton);
                    EXPECT_EQ(ShownNames(), (QStringList{"Anna", "Bruno"}));
                }
                if (transaction) {
                    TAnswers answers;
                    answers.Message(mrYes);
                    Click(form.actnCommit);
                }
                EXPECT_EQ(CustomerNames(),
                          after == Mended ? QStringLiteral("Anny,Bruna,Carla") : QStringLiteral("Anna,Bruno"));
                Isql(QStringLiteral(
                    "DELETE FROM CUSTOMERS WHERE ID = 3;\nUPDATE CUSTOMERS SET NAME = 'Bruno' WHERE ID = 2;\n"
                    "UPDATE CUSTOMERS SET NAME = 'Anna' WHERE ID = 1;\nCOMMIT;\n"));
            }
}

// The window's Commit (F10) and Rollback (Ctrl+U) keys reach their actions from the cell editor
// and from the SQL editor alike: each asks its question (answered Cancel), and the text typed into
// the cell is not erased by the key.
TEST_F(DbManagerTest, TheTransactionKeysReachTheirActionsFromEveryEditor)
{
    Connect();
    Type(QStringLiteral("insert into customers (id, name) values (3, 'Carla')"));
    Click(form.actnExecuteQuery);
    ClickTable(QStringLiteral("CUSTOMERS"));
    TypeName(2, QStringLiteral("Bruna"), false);
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool cellEditor;  // else the SQL editor
        QString asked;
    };
    const QString commit = QStringLiteral("Ci sono operazioni pendenti sul database: confermi registrazione");
    const QString rollback = QStringLiteral("Ci sono operazioni pendenti sul database: confermi abbandono");
    const Case cases[] = {
        {Qt::Key_U, Qt::ControlModifier, true, rollback},
        {Qt::Key_F10, {}, true, commit},
        {Qt::Key_U, Qt::ControlModifier, false, rollback},
        {Qt::Key_F10, {}, false, commit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.cellEditor);
        QWidget* editor = c.cellEditor ? static_cast<QWidget*>(form.dgDati->InplaceEditor())
                                       : static_cast<QWidget*>(form.QueryEditor->viewport());
        if (c.cellEditor) {
            form.pcDatabase->setCurrentWidget(form.tsDataStructure);
            ASSERT_TRUE(form.dgDati->EditorMode());
        } else {
            form.pcDatabase->setCurrentWidget(form.tsSQLScript);
        }
        editor->setFocus();
        TAnswers answers;
        answers.Message(mrCancel);
        form.alDbManager->UpdateActions();
        QTest::keyClick(editor, Qt::Key(c.key), c.modifiers);
        ASSERT_EQ(answers.messages.size(), 1);
        EXPECT_TRUE(answers.messages.first().startsWith(c.asked)) << answers.messages.first().toStdString();
        EXPECT_EQ(form.dgDati->InplaceEditor()->text(), QStringLiteral("Bruna"));
        EXPECT_TRUE(form.SQLMetadata->InTransaction());
    }
}

// A row whose key another row of the page already has is refused naming the table and the key; a
// name emptied in a column that must have one is stored as the database stores an empty value
// there, a null, which the database refuses: nothing is written.
TEST_F(DbManagerTest, RowsTheTableCannotHoldAreRefusedInItsOwnWords)
{
    Isql(
        QStringLiteral("CREATE TABLE REQUIRED_NAMES (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20) NOT NULL);\n"
                       "INSERT INTO REQUIRED_NAMES VALUES (1, 'Anna');\nCOMMIT;\n"));
    Connect();
    ClickTable(QStringLiteral("REQUIRED_NAMES"));
    ClickTab(form.pcStruttura, form.tsData);
    {
        test::RecordedErrors errors;
        QTest::mouseClick(form.dnDati->GetButton(nbInsert), Qt::LeftButton);
        ASSERT_TRUE(form.dgDati->EditorMode());
        QTest::keyClicks(form.dgDati->InplaceEditor(), QStringLiteral("1"));
        QTest::keyClick(form.dgDati->InplaceEditor(), Qt::Key_Tab);
        QTest::keyClick(form.dgDati, 'B');
        QTest::keyClick(form.dgDati->InplaceEditor(), Qt::Key_Return);
        QTest::mouseClick(form.dnDati->GetButton(nbPost), Qt::LeftButton);
        ASSERT_EQ(errors.Messages.size(), 1);
        EXPECT_EQ(
            errors.Messages.first(),
            QStringLiteral("EDatabaseError: La tabella REQUIRED_NAMES ha gi\u00e0 una riga con la chiave ID = 1"));
    }
    form.tbDati->Cancel();
    // The name of the first row emptied in its cell.
    int name = 0;
    while (name < form.dgDati->Columns().Count() && form.dgDati->Columns()[name]->FieldName() != "NAME")
        ++name;
    QTest::mouseClick(form.dgDati->viewport(), Qt::LeftButton, {},
                      form.dgDati->CellRect(name + form.dgDati->IndicatorOffset(), 1).center());
    QTest::keyClick(form.dgDati, Qt::Key_F2);
    ASSERT_TRUE(form.dgDati->EditorMode());
    QTest::keyClick(form.dgDati->InplaceEditor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(form.dgDati->InplaceEditor(), Qt::Key_Delete);
    // The text typed is an edit: the buttons that post, apply or undo it are there for it.
    form.alDbManager->UpdateActions();
    EXPECT_TRUE(form.acClientDataSetApply->isEnabled());
    EXPECT_TRUE(form.dnDati->GetButton(nbPost)->isEnabled());
    QTest::keyClick(form.dgDati->InplaceEditor(), Qt::Key_Return);
    {
        test::RecordedErrors errors;
        Run(form.acClientDataSetApply);
        ASSERT_EQ(errors.Messages.size(), 1);
        EXPECT_TRUE(errors.Messages.first().contains(QStringLiteral("NAME"))) << errors.Messages.first().toStdString();
    }
    form.tbDati->Cancel();
    form.tbDati->CancelUpdates();
    form.SQLMetadata->Close();
    EXPECT_TRUE(
        Isql(QStringLiteral("SELECT '[' || NAME || ']' FROM REQUIRED_NAMES;\n")).contains(QStringLiteral("[Anna]")));
}

// The navigator's Refresh reads the rows the database stores (a name another connection changed
// and committed), and asks first about an edit not applied (kept with Cancel); right after "+"
// nothing is pending.
TEST_F(DbManagerTest, TheNavigatorsRefreshReadsTheStoredRows)
{
    Connect();
    ClickTable(QStringLiteral("CUSTOMERS"));
    ClickTab(form.pcStruttura, form.tsData);
    QTest::mouseClick(form.dnDati->GetButton(nbInsert), Qt::LeftButton);
    form.alDbManager->UpdateActions();
    EXPECT_FALSE(form.acClientDataSetApply->isEnabled());
    form.tbDati->Cancel();
    db.Connection().Open();
    db.Connection().ExecuteDirect(QStringLiteral("UPDATE CUSTOMERS SET NAME = 'Bruna' WHERE ID = 2"));
    db.Connection().Close();
    TypeName(1, QStringLiteral("Anny"));
    {
        TAnswers answers;
        answers.Message(mrCancel);
        QTest::mouseClick(form.dnDati->GetButton(nbRefresh), Qt::LeftButton);
        EXPECT_EQ(answers.messages.size(), 1);
    }
    EXPECT_EQ(ShownNames(), (QStringList{"Anny", "Bruno"}));
    EXPECT_TRUE(form.DataPending());
    Run(form.acClientDataSetUndo);
    QTest::mouseClick(form.dnDati->GetButton(nbRefresh), Qt::LeftButton);
    EXPECT_EQ(ShownNames(), (QStringList{"Anna", "Bruna"}));
}

// After a rollback (Ctrl+U with the data page shown) the page shows what the database holds:
// rows applied into the transaction and rolled back with it are read again; rows edited and not
// applied are asked about first.
TEST_F(DbManagerTest, AfterARollbackTheDataPageShowsWhatIsStored)
{
    enum TWork { AppliedAfterWith, NotAppliedAfterWith };
    struct Case {
        TWork work;
        std::vector<TModalResult> answers;  // after the confirmation: the rows' question
        QStringList shown;
    };
    const Case cases[] = {
        {AppliedAfterWith, {}, {"Anna", "Bruno"}},
        {NotAppliedAfterWith, {mrCancel}, {"Anna", "Bruna"}},
        {NotAppliedAfterWith, {mrNo}, {"Anna", "Bruno"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.work << " " << c.answers.size());
        Connect();
        Type(QStringLiteral("WITH X AS (SELECT ID FROM CUSTOMERS) SELECT ID FROM X"));
        Click(form.actnExecuteQuery);
        ClickTable(QStringLiteral("CUSTOMERS"));
        TypeName(2, c.work == AppliedAfterWith ? QStringLiteral("rb") : QStringLiteral("Bruna"));
        if (c.work == AppliedAfterWith) {
            QTest::mouseClick(form.btApplyUpdates, Qt::LeftButton);
            ASSERT_FALSE(form.DataPending());
        }
        {
            TAnswers answers;
            answers.Message(mrYes);
            for (const TModalResult answer : c.answers)
                answers.Message(answer);
            form.alDbManager->UpdateActions();
            QTest::keyClick(form.dgDati, Qt::Key_U, Qt::ControlModifier);
            ASSERT_EQ(answers.messages.size(), 1 + c.answers.size());
        }
        EXPECT_FALSE(form.SQLMetadata->InTransaction());
        EXPECT_EQ(form.pcDatabase->currentWidget(), form.tsDataStructure);
        EXPECT_EQ(ShownNames(), c.shown);
        test::SaveScreenshot(&form, QStringLiteral("fmDbManager_DataAfterTransactionEnd_%1").arg(int(c.work)));
        if (form.tbDati->Active()) {
            form.tbDati->Cancel();
            form.tbDati->CancelUpdates();
        }
        EXPECT_EQ(CustomerNames(), QStringLiteral("Anna,Bruno"));
    }
}

// A table created and one dropped, each committed: the tables list is read again and stays on the
// table chosen while that is still there.
TEST_F(DbManagerTest, TheTablesListFollowsCreateAndDropOnceCommitted)
{
    Connect();
    const auto listed = [this] { return ColumnTexts(form.dgTabelle, form.tbTabelle->META_TABLE_NAME()); };
    const auto runAndCommit = [this](const QString& statement) {
        Type(statement);
        Click(form.actnExecuteQuery);
        TAnswers answers;
        answers.Message(mrYes);
        Click(form.actnCommit);
    };
    ClickTable(QStringLiteral("order lines"));
    runAndCommit(QStringLiteral("CREATE TABLE T9 (Z INTEGER)"));
    ClickTab(form.pcDatabase, form.tsDataStructure);
    EXPECT_EQ(listed(), (QStringList{"CUSTOMERS", "order lines", "T9"}));
    EXPECT_EQ(CurrentTable(), QStringLiteral("order lines"));
    EXPECT_NE(form.tbDati->FindField(QStringLiteral("qty")), nullptr);

    // The table shown is the one dropped: the list goes back to its first table.
    ClickTable(QStringLiteral("T9"));
    ClickTab(form.pcStruttura, form.tsData);
    ASSERT_NE(form.tbDati->FindField(QStringLiteral("Z")), nullptr);
    runAndCommit(QStringLiteral("DROP TABLE T9"));
    ClickTab(form.pcDatabase, form.tsDataStructure);
    EXPECT_EQ(listed(), (QStringList{"CUSTOMERS", "order lines"}));
    EXPECT_EQ(CurrentTable(), QStringLiteral("CUSTOMERS"));
    EXPECT_EQ(ShownNames(), (QStringList{"Anna", "Bruno"}));
    test::SaveScreenshot(&form, QStringLiteral("fmDbManager_TablesAfterDrop"));
    form.Disconnect();
    EXPECT_FALSE(Isql(QStringLiteral("SHOW TABLES;\n")).contains(QStringLiteral("T9")));
}

// ---- what the rows hold, whichever page is shown --------------------------------------------

// A name typed into row 2's cell and not posted, then a statement run from the script page (also
// followed by Commit or Ctrl+U answered Yes): the rows are read again only through the guard,
// which posts the name into its row and asks. Applied or kept, the name is in row 2's NAME alone;
// dropped, nowhere; and a click on row 1's ID cell afterwards writes nothing into it.
TEST_F(DbManagerTest, AStatementRunFromTheScriptPageReadsTheRowsThroughTheGuard)
{
    enum TThen { BackToTheData, Commit, Rollback };
    for (const TThen then : {BackToTheData, Commit, Rollback})
        for (const TModalResult answer : {mrYes, mrNo, mrCancel}) {
            SCOPED_TRACE(testing::Message() << then << " " << answer);
            Connect();
            ClickTable(QStringLiteral("CUSTOMERS"));
            TypeName(2, QStringLiteral("Bruna"), false);
            Type(QStringLiteral("update customers set notes = 'run' where id = 1"));
            Click(form.actnExecuteQuery);
            // The transaction's questions answered Yes, the rows' question (each time) as the case says.
            QStringList asked;
            test::Override<TDialogRunner> answers(DialogRunner, SetDialogRunner, [&](QDialog* dialog) {
                auto* task = qobject_cast<TTaskDialog*>(dialog);
                asked << (task ? task->Text : QString());
                const TModalResult result = asked.last().startsWith(QStringLiteral("Attenzione")) ? answer : mrYes;
                if (auto* modal = qobject_cast<TModalDialog*>(dialog))
                    modal->SetModalResult(result);
                return int(result);
            });
            switch (then) {
            case BackToTheData: ClickTab(form.pcDatabase, form.tsDataStructure); break;
            case Commit: Click(form.actnCommit); break;
            case Rollback: QTest::keyClick(form.QueryEditor->viewport(), Qt::Key_U, Qt::ControlModifier); break;
            }
            ASSERT_FALSE(asked.isEmpty());
            EXPECT_TRUE(asked.last().startsWith(QStringLiteral("Attenzione: i dati non sono stati")))
                << asked.last().toStdString();
            EXPECT_FALSE(form.dgDati->EditorMode());
            ClickTab(form.pcDatabase, form.tsDataStructure);
            ClickTab(form.pcStruttura, form.tsData);
            const int idColumn = 0;
            QTest::mouseClick(form.dgDati->viewport(), Qt::LeftButton, {},
                              form.dgDati->CellRect(idColumn + form.dgDati->IndicatorOffset(), 1).center());
            EXPECT_EQ(form.tbDati->FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
            if (form.DataPending())
                QTest::mouseClick(form.btApplyUpdates, Qt::LeftButton);
            if (form.SQLMetadata->InTransaction())
                form.SQLMetadata->Commit();
            form.SQLMetadata->Close();
            const QString stored =
                Isql(QStringLiteral("SELECT ID || ':' || NAME || ':' || COALESCE(NOTES, '-') FROM "
                                    "CUSTOMERS ORDER BY ID;\n"));
            const QString notes = then == Rollback ? QStringLiteral("first line") : QStringLiteral("run");
            EXPECT_TRUE(stored.contains(QStringLiteral("1:Anna:") + notes)) << stored.toStdString();
            EXPECT_TRUE(stored.contains(answer == mrNo ? QStringLiteral("2:Bruno:-") : QStringLiteral("2:Bruna:-")))
                << stored.toStdString();
            Isql(
                QStringLiteral("UPDATE CUSTOMERS SET NAME = 'Bruno' WHERE ID = 2;\n"
                               "UPDATE CUSTOMERS SET NOTES = 'first line' WHERE ID = 1;\nCOMMIT;\n"));
        }
}

// A name typed into a cell and not posted is work whichever page is shown when the window is
// closed or disconnected: the road asks; Cancel keeps the name in its cell, Yes goes on as the
// question says (the close leaves the name, Disconnect applies it).
TEST_F(DbManagerTest, TheWorkCountsWhicheverPageIsShown)
{
    enum TRoad { Close, Disconnect };
    for (QWidget* page : {form.tsSummary, form.tsSQLScript, form.tsDataStructure})
        for (const TRoad road : {Close, Disconnect}) {
            SCOPED_TRACE(testing::Message() << page->objectName().toStdString() << " " << road);
            form.show();
            Connect();
            ClickTable(QStringLiteral("CUSTOMERS"));
            TypeName(2, QStringLiteral("Bruna"), false);
            if (page == form.tsDataStructure)
                ClickTab(form.pcStruttura, form.tsColumns);
            else
                ClickTab(form.pcDatabase, page);
            const auto take = [&] {
                if (road == Close)
                    form.close();
                else
                    ChooseMenu(form.mnDatabase, form.acDisconnect);
            };
            {
                TAnswers answers;
                answers.Message(mrCancel);
                take();
                ASSERT_EQ(answers.messages.size(), 1);
            }
            EXPECT_TRUE(form.isVisible());
            EXPECT_TRUE(form.SQLMetadata->Connected());
            EXPECT_TRUE(form.DataPending());
            {
                TAnswers answers;
                answers.Message(mrYes);
                take();
            }
            EXPECT_EQ(form.SQLMetadata->Connected() && form.isVisible(), false);
            EXPECT_EQ(CustomerNames(), road == Close ? QStringLiteral("Anna,Bruno") : QStringLiteral("Anna,Bruna"));
            Isql(QStringLiteral("UPDATE CUSTOMERS SET NAME = 'Bruno' WHERE ID = 2;\nCOMMIT;\n"));
            form.tbDati->Close();
        }
}

// A new row given a key another row has, not posted: every road out of it shows the error and
// stops; the list stays on the table, the box ticked, the connection and the window open, and the
// row is still there to mend.
TEST_F(DbManagerTest, ARefusedValueStopsEveryRoad)
{
    using TRoad = std::function<void()>;
    const std::vector<std::pair<const char*, TRoad>> roads = {
        {"another table clicked", [this] { ClickTable(QStringLiteral("order lines")); }},
        {"Down in the tables list",
         [this] {
             form.dgTabelle->setFocus();
             QTest::keyClick(form.dgTabelle, Qt::Key_Down);
         }},
        {"details unticked",
         [this] {
             QTest::mouseClick(form.cbShowDetails, Qt::LeftButton, {}, QPoint(6, form.cbShowDetails->height() / 2));
         }},
        {"Disconnect", [this] { ChooseMenu(form.mnDatabase, form.acDisconnect); }},
        {"close", [this] { form.close(); }},
        {"navigator's Refresh", [this] { QTest::mouseClick(form.dnDati->GetButton(nbRefresh), Qt::LeftButton); }},
    };
    for (const auto& [name, road] : roads) {
        SCOPED_TRACE(name);
        form.show();
        form.cbShowDetails->setChecked(true);
        // A road the refusal stopped left the connection open.
        if (!form.SQLMetadata->Connected())
            Connect();
        ClickTable(QStringLiteral("CUSTOMERS"));
        ClickTab(form.pcStruttura, form.tsData);
        QTest::mouseClick(form.dnDati->GetButton(nbInsert), Qt::LeftButton);
        ASSERT_TRUE(form.dgDati->EditorMode());
        QTest::keyClicks(form.dgDati->InplaceEditor(), QStringLiteral("1"));
        {
            test::RecordedErrors errors;
            road();
            ASSERT_EQ(errors.Messages.size(), 1);
            EXPECT_TRUE(errors.Messages.first().contains(QStringLiteral("ID = 1")))
                << errors.Messages.first().toStdString();
        }
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(form.SQLMetadata->Connected());
        EXPECT_TRUE(form.cbShowDetails->isChecked());
        EXPECT_EQ(CurrentTable(), QStringLiteral("CUSTOMERS"));
        ASSERT_TRUE(form.tbDati->Active());
        EXPECT_EQ(form.tbDati->State(), dsInsert);
        EXPECT_EQ(form.tbDati->FieldByName(QStringLiteral("ID"))->AsString(), QStringLiteral("1"));
        form.tbDati->Cancel();
        form.tbDati->CancelUpdates();
    }
    EXPECT_EQ(CustomerNames(), QStringLiteral("Anna,Bruno"));
}

// A typed COMMIT or ROLLBACK (any case, WORK and a closing ';' allowed) ends the transaction as the
// commands do: the data page then shows what is stored, and nothing is left to ask about.
TEST_F(DbManagerTest, ATypedCommitOrRollbackSettlesThePages)
{
    for (const QString& end : {QStringLiteral("commit;"), QStringLiteral("Rollback Work")}) {
        SCOPED_TRACE(end.toStdString());
        const bool commit = end.startsWith(u'c');
        form.show();
        Connect();
        Type(QStringLiteral("WITH X AS (SELECT ID FROM CUSTOMERS) SELECT ID FROM X"));
        Click(form.actnExecuteQuery);
        ClickTable(QStringLiteral("CUSTOMERS"));
        TypeName(2, QStringLiteral("Bruna"));
        QTest::mouseClick(form.btApplyUpdates, Qt::LeftButton);
        ASSERT_TRUE(form.ChangesPending());
        Type(end);
        Click(form.actnExecuteQuery);
        EXPECT_FALSE(form.SQLMetadata->InTransaction());
        EXPECT_FALSE(form.ChangesPending());
        ClickTab(form.pcDatabase, form.tsDataStructure);
        EXPECT_EQ(ShownNames(), commit ? (QStringList{"Anna", "Bruna"}) : (QStringList{"Anna", "Bruno"}));
        EXPECT_EQ(CustomerNames(), commit ? QStringLiteral("Anna,Bruna") : QStringLiteral("Anna,Bruno"));
        Isql(QStringLiteral("UPDATE CUSTOMERS SET NAME = 'Bruno' WHERE ID = 2;\nCOMMIT;\n"));
    }
}

// A script typed since it was opened, saved or run is asked about before Open replaces it and
// before the window closes; No keeps it. Opened, saved or run, it goes without a word.
TEST_F(DbManagerTest, AChangedScriptIsAskedAboutBeforeItGoes)
{
    Connect();
    db.Folder().Write(QStringLiteral("other.sql"), QByteArray("select 1 from rdb$database"));
    QString chosen = db.Folder().File(QStringLiteral("other.sql"));
    test::Override runner(TOpenDialog::Runner, TOpenDialog::SetRunner, [&](QFileDialog& dialog) {
        dialog.selectFile(chosen);
        return true;
    });
    const QString typed = QStringLiteral("select * from customers");
    Type(typed);
    {
        TAnswers answers;
        answers.Message(mrNo);
        Run(form.actnFileOpen);
        ASSERT_EQ(answers.messages.size(), 1);
        EXPECT_TRUE(answers.messages.first().startsWith(QStringLiteral("Lo script SQL \u00e8 stato modificato")));
    }
    EXPECT_EQ(form.QueryEditor->Text(), typed);
    {
        TAnswers answers;
        answers.Message(mrNo);
        form.close();
    }
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.QueryEditor->Text(), typed);
    {
        TAnswers answers;
        answers.Message(mrYes);
        Run(form.actnFileOpen);
    }
    EXPECT_EQ(form.QueryEditor->Text(), QStringLiteral("select 1 from rdb$database"));
    Type(typed);
    chosen = db.Folder().File(QStringLiteral("saved.sql"));
    Run(form.actnFileSaveAs);
    form.close();
    EXPECT_FALSE(form.isVisible());
    form.show();
    Type(typed + QStringLiteral(" where id = 1"));
    Click(form.actnExecuteQuery);
    form.close();
    EXPECT_FALSE(form.isVisible());
}

// The navigator's Edit hands the keyboard to the column the user chose: the text typed goes into
// row 2's NAME, not into its key.
TEST_F(DbManagerTest, TheNavigatorsEditTypesIntoTheChosenColumn)
{
    Connect();
    ClickTable(QStringLiteral("CUSTOMERS"));
    TypeName(2, QStringLiteral("Bruno"));
    form.tbDati->CancelUpdates();
    ASSERT_EQ(form.dgDati->SelectedField()->FieldName(), QStringLiteral("NAME"));
    QTest::mouseClick(form.dnDati->GetButton(nbEdit), Qt::LeftButton);
    ASSERT_TRUE(form.dgDati->EditorMode());
    QTest::keyClicks(form.dgDati->InplaceEditor(), QStringLiteral("ne"));
    QTest::mouseClick(form.btApplyUpdates, Qt::LeftButton);
    EXPECT_EQ(CustomerNames(), QStringLiteral("Anna,Brunone"));
}

// Columns named like reserved words are written quoted; a row whose values a trigger changed is
// read back as stored after the apply, so that it can be edited and applied again.
TEST_F(DbManagerTest, RowsWithReservedColumnNamesOrChangedByTheServerAreAppliedAgain)
{
    Isql(
        QStringLiteral("CREATE TABLE ORDERS (ID INTEGER NOT NULL PRIMARY KEY, \"ORDER\" INTEGER, \"VALUE\" "
                       "VARCHAR(20), EDITS INTEGER DEFAULT 0);\n"
                       "SET TERM ^;\nCREATE TRIGGER ORDERS_EDITS FOR ORDERS BEFORE UPDATE AS BEGIN "
                       "NEW.EDITS = COALESCE(OLD.EDITS, 0) + 1; END^\nSET TERM ;^\n"
                       "INSERT INTO ORDERS (ID, \"ORDER\", \"VALUE\") VALUES (1, 1, 'a');\nCOMMIT;\n"));
    Connect();
    ClickTable(QStringLiteral("ORDERS"));
    for (const QString& value : {QStringLiteral("b"), QStringLiteral("c")}) {
        SCOPED_TRACE(value.toStdString());
        form.tbDati->Edit();
        form.tbDati->FieldByName(QStringLiteral("VALUE"))->SetAsString(value);
        form.tbDati->FieldByName(QStringLiteral("ORDER"))->SetAsInteger(value == u"b" ? 2 : 3);
        form.tbDati->Post();
        form.alDbManager->UpdateActions();
        test::RecordedErrors errors;
        QTest::mouseClick(form.btApplyUpdates, Qt::LeftButton);
        EXPECT_TRUE(errors.Messages.isEmpty()) << errors.Messages.join(u'\n').toStdString();
        EXPECT_FALSE(form.DataPending());
    }
    EXPECT_EQ(form.tbDati->FieldByName(QStringLiteral("EDITS"))->AsInteger(), 2);
    form.SQLMetadata->Close();
    EXPECT_TRUE(Isql(QStringLiteral("SELECT ID || ':' || \"ORDER\" || ':' || \"VALUE\" || ':' || EDITS FROM ORDERS;\n"))
                    .contains(QStringLiteral("1:3:c:2")));
}

// The keys of the data page: the first Esc takes back the cell typed into, the next the row; F5
// there runs nothing; Tab leaves the grids (the data grid from its last column), Ctrl+Tab changes
// the page; "-" asks before deleting.
TEST_F(DbManagerTest, TheDataPagesKeysActOnTheDataPage)
{
    Connect();
    Type(QStringLiteral("update customers set name = 'run' where id = 1"));
    ClickTable(QStringLiteral("CUSTOMERS"));
    TypeName(2, QStringLiteral("Bruna"), false);
    QLineEdit* editor = form.dgDati->InplaceEditor();
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_TRUE(form.dgDati->EditorMode());
    EXPECT_EQ(editor->text(), QStringLiteral("Bruno"));
    EXPECT_EQ(form.tbDati->State(), dsEdit);
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(form.dgDati->EditorMode());
    EXPECT_EQ(form.tbDati->State(), dsBrowse);

    form.alDbManager->UpdateActions();
    QTest::keyClick(form.dgDati, Qt::Key_F5);
    EXPECT_FALSE(form.SQLMetadata->InTransaction());

    form.dgDati->setFocus();
    form.dgDati->SetSelectedIndex(form.dgDati->Columns().Count() - 1);
    QTest::keyClick(form.dgDati, Qt::Key_Tab);
    EXPECT_FALSE(form.dgDati->hasFocus());
    form.dgDati->setFocus();
    QTest::keyClick(form.dgDati, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_NE(form.pcStruttura->currentWidget(), form.tsData);

    ClickTab(form.pcDatabase, form.tsSummary);
    form.sgRiepilogo->setFocus();
    QTest::keyClick(form.sgRiepilogo, Qt::Key_Tab);
    EXPECT_FALSE(form.sgRiepilogo->hasFocus());

    ClickTab(form.pcDatabase, form.tsDataStructure);
    ClickTab(form.pcStruttura, form.tsData);
    {
        TAnswers answers;
        answers.Message(mrCancel);
        QTest::mouseClick(form.dnDati->GetButton(nbDelete), Qt::LeftButton);
        ASSERT_EQ(answers.messages.size(), 1);
    }
    EXPECT_EQ(form.tbDati->RecordCount(), 2);
    EXPECT_FALSE(form.DataPending());
}

// A new connection starts an empty log.
TEST_F(DbManagerTest, TheLogIsTheConnectionsOwn)
{
    Connect();
    Type(QStringLiteral("select * from customers"));
    Click(form.actnExecuteQuery);
    ASSERT_FALSE(MessageLines().isEmpty());
    form.Disconnect();
    Connect();
    EXPECT_TRUE(MessageLines().isEmpty());
}

// ---- script files -----------------------------------------------------------------------------

TEST_F(DbManagerTest, ScriptFilesAreReadInTheirEncodingAndWrittenAsUtf8)
{
    Connect();
    QString chosen;
    test::Override runner(TOpenDialog::Runner, TOpenDialog::SetRunner, [&](QFileDialog& dialog) {
        dialog.selectFile(chosen);
        return true;
    });
    db.Folder().Write(QStringLiteral("utf8.sql"), QStringLiteral("select 'caff\u00e8' from rdb$database;").toUtf8());
    db.Folder().Write(QStringLiteral("ansi.sql"), QByteArray("select 'caff\xe8' from rdb$database;"));
    for (const char* name : {"utf8.sql", "ansi.sql"}) {
        chosen = db.Folder().File(QString::fromLatin1(name));
        Run(form.actnFileOpen);
        EXPECT_EQ(form.QueryEditor->Text(), QStringLiteral("select 'caff\u00e8' from rdb$database;")) << name;
        EXPECT_EQ(form.SQLScriptFileName, chosen);
    }
    form.QueryEditor->SetText(QStringLiteral("select 'citt\u00e0'   \nfrom rdb$database"));
    chosen = db.Folder().File(QStringLiteral("saved.sql"));
    Run(form.actnFileSaveAs);
    EXPECT_EQ(db.Folder().Read(QStringLiteral("saved.sql")),
              QStringLiteral("select 'citt\u00e0'\nfrom rdb$database").toUtf8());
    EXPECT_EQ(form.SQLScriptFileName, db.Folder().File(QStringLiteral("ansi.sql")));

    // A file that cannot be read is an error and leaves the editor as it was.
    chosen = db.Folder().File(QStringLiteral("missing.sql"));
    test::RecordedErrors errors;
    Run(form.actnFileOpen);
    EXPECT_EQ(errors.Messages.size(), 1);
    EXPECT_EQ(form.QueryEditor->Text(), QStringLiteral("select 'citt\u00e0'\nfrom rdb$database"));
    EXPECT_EQ(form.SQLScriptFileName, db.Folder().File(QStringLiteral("ansi.sql")));
}

}  // namespace
