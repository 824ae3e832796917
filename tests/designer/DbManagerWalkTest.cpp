// A seeded random walk of the console over a real database. Each step is taken from the window
// (its actions, the navigator's buttons, the tables list, the pages, a cell clicked, keys in the
// grid, a token typed into the cell's editor, a statement run from the script page), each question
// answered at random. After every step the walk checks what the window shows against what the
// database holds, read by a second attachment: a token is only ever in the row and column it was
// typed into, it goes nowhere without the user's word, it reaches the stored rows only on the
// user's word, and the pages show the table the list marks. A failure prints the seed and the
// steps; CORVIX_WALK_SEEDS ("first-last", or one seed) and CORVIX_WALK_STEPS set a longer walk.

#include "ActionList.h"
#include "CodeEditor.h"
#include "DBCtrls.h"
#include "DBGrids.h"
#include "DesignerTestUtils.h"
#include "Dialogs.h"
#include "FDbManager.h"
#include "FileDialogs.h"
#include "MessageForms.h"
#include "TestDatabase.h"
#include "TestUtils.h"
#include "VtDBXpress.h"
#include "VtDbxMetadata.h"
#include "VtXDbGrid.h"
#include "db/DataSource.h"
#include "dbx/SqlDataSet.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

using namespace corvix;

namespace {

// Where a token stands: the table, the row's key (empty while the row has none) and the column.
struct TPlace {
    // The table's name, always a key of kKeys and kTextColumns, so lookups with it by at() find an
    // entry.
    QString Table;
    // The row's key as text; empty while the row has none yet, and Check fills it in the first
    // time the token turns up in the same table and column. For example, a token typed into
    // W1.?.NOTE and later found at W1.1001.NOTE takes "1001" as its key from then on.
    QString Key;
    QString Column;
    // The defaulted equality compares all three fields, so a token found under another key or
    // another column counts as misplaced.
    bool operator==(const TPlace&) const = default;
};

// Renders a place as table.key.column, for example "W1.3.NAME", or "W1.?.NAME" while the key is
// still unknown.
QString Describe(const TPlace& place)
{
    return place.Table + u'.' + (place.Key.isEmpty() ? QStringLiteral("?") : place.Key) + u'.' + place.Column;
}

// The key column of each table and the columns tokens are typed into (SQLNOTE is the statements'
// own).
const std::map<QString, QString> kKeys = {{QStringLiteral("W1"), QStringLiteral("ID")},
                                          {QStringLiteral("W2"), QStringLiteral("CODE")}};
// The first column of each list is how ShownTable tells the tables apart: NAME for W1, TXT for W2.
// The oracle reads only these columns, so a token anywhere else goes unseen.
const std::map<QString, QStringList> kTextColumns = {
    {QStringLiteral("W1"), {QStringLiteral("NAME"), QStringLiteral("NOTE"), QStringLiteral("SQLNOTE")}},
    {QStringLiteral("W2"), {QStringLiteral("TXT")}}};

// One walk owns its own database, window and random generator: the constructor builds and connects
// them, Walk alternates a random step with a check, and the destructor lets go of any pending work
// before the window and then the database are destroyed.
class TConsoleWalk {
public:
    // The generator is seeded with the walk's seed, so the same seed draws the same sequence of
    // numbers.
    explicit TConsoleWalk(quint32 seed) : seed_(seed), random_(seed)
    {
        // W1 has an integer key and W2 a text key, which is why new keys are made differently for
        // the two tables when a row is inserted.
        db_.Exec({QStringLiteral("CREATE TABLE W1 (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), "
                                 "NOTE VARCHAR(40), SQLNOTE VARCHAR(40))"),
                  QStringLiteral("CREATE TABLE W2 (CODE VARCHAR(10) NOT NULL PRIMARY KEY, TXT VARCHAR(40))")});
        // Six W1 rows with NAME and NOTE and a null SQLNOTE, three W2 rows; no seed value has the
        // z<seed>y<n> form of a token.
        QStringList rows;
        for (int id = 1; id <= 6; ++id)
            rows << QStringLiteral("INSERT INTO W1 (ID, NAME, NOTE) VALUES (%1, 'n%1', 'o%1')").arg(id);
        for (int code = 1; code <= 3; ++code)
            rows << QStringLiteral("INSERT INTO W2 (CODE, TXT) VALUES ('C%1', 't%1')").arg(code);
        db_.Exec(rows);
        // The connections file gives the window one alias pointing at this database file; the
        // window reads its aliases from it.
        db_.Folder().Write(QStringLiteral("dbxconnections.ini"),
                           QStringLiteral("[Test]\nDriverName=Interbase\nDatabase=%1\nUser_Name=SYSDBA\n"
                                          "Password=masterkey\n")
                               .arg(db_.FileName())
                               .toUtf8());
        // Beep is replaced by a lambda that does nothing.
        form_.Beep = [] {};
        form_.SetConnectionIniFileName(db_.Folder().File(QStringLiteral("dbxconnections.ini")));
        // Shown first, so the window is active before its actions run.
        Show();
        // The first alias is selected and the actions updated, so acConnect's enabled state
        // reflects a chosen alias when it is triggered.
        form_.lbAlias->setCurrentRow(0);
        form_.alDbManager->UpdateActions();
        form_.acConnect->trigger();
    }
    // form_ is declared after db_, so it is destroyed first, while the database still exists.
    ~TConsoleWalk()
    {
        // An open transaction on the window's connection is rolled back.
        if (form_.SQLMetadata->Connected() && form_.SQLMetadata->InTransaction())
            form_.SQLMetadata->Rollback();
        if (form_.tbDati->Active()) {
            // Cancel drops the record being edited or inserted; CancelUpdates then drops the
            // change log of cached rows.
            form_.tbDati->Cancel();
            form_.tbDati->CancelUpdates();
        }
    }

    // Walks the steps; false, with the failure reported, when the oracle finds a fault.
    bool Walk(int steps)
    {
        // Every open-file dialog is answered as cancelled, so no step opens a file.
        test::Override<TOpenDialog::TRunner> noFile(TOpenDialog::Runner, TOpenDialog::SetRunner,
                                                    [](QFileDialog&) { return false; });
        // Every dialog run through DialogRunner is answered by Answer, which picks the answer at
        // random and notes any word it gives.
        test::Override<TDialogRunner> answers(DialogRunner, SetDialogRunner,
                                              [this](QDialog* dialog) { return Answer(dialog); });
        test::RecordedErrors errors;
        for (int i = 0; i < steps; ++i) {
            // Cleared per step, so the log line lists only the dialogs this step raised.
            questions_.clear();
            const QString step = TakeStep();
            // A log line reads like "3. key Esc [text -> n]": the step's number, what it did and
            // each dialog with the number of its answer.
            log_ << QStringLiteral("%1. %2%3")
                        .arg(i + 1)
                        .arg(step, questions_.isEmpty()
                                       ? QString()
                                       : QStringLiteral(" [") + questions_.join(QStringLiteral("; ")) + u']');
            // The check follows every step; the first fault ends the walk, with Fail having
            // already reported it.
            if (!Check())
                return false;
        }
        return true;
    }

private:
    // What the oracle knows of one token, kept in tokens_ under the token's text.
    struct TToken {
        TPlace Place;
        // Set when the token vanished with the user's word; from then on the database must never
        // hold it again.
        bool Dropped = false;
        // Whether the stored rows held the token at the last check; a token already stored may
        // stay stored without a new word.
        bool Stored = false;
        // Another token typed into its cell since: it may go at any step.
        bool Superseded = false;
    };

    // Shown and active, as the window the user works in: its keys reach its actions.
    void Show()
    {
        // Activated and waited for, so the key clicks of the steps reach the window's actions.
        form_.show();
        form_.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form_));
    }

    // A uniform number in [0, bound), or 0 for a bound of 0 or less; callers picking from a vector
    // check it is not empty first.
    int Random(int bound) { return bound > 0 ? int(random_.bounded(quint32(bound))) : 0; }

    // Picks one of four results at random, logs the dialog's class name or task text with the
    // answer, sets the result on modal dialogs and returns it as an int to DialogRunner.
    int Answer(QDialog* dialog)
    {
        static const TModalResult results[] = {mrYes, mrNo, mrCancel, mrOk};
        const TModalResult result = results[Random(4)];
        QString text = dialog->metaObject()->className();
        if (auto* task = qobject_cast<TTaskDialog*>(dialog))
            text = task->Text;
        questions_ << text.left(40) + QStringLiteral(" -> ") + QString::number(result);
        if (auto* modal = qobject_cast<TModalDialog*>(dialog))
            modal->SetModalResult(result);
        // A word that lets go of work: rows dropped, the window left, the transaction rolled back,
        // a row deleted.
        const bool rows = text.startsWith(QStringLiteral("Attenzione: i dati non sono stati memorizzati!\r\n"));
        const bool leave = text.startsWith(QStringLiteral("Attenzione: i dati non sono stati memorizzati! Uscire"));
        const bool transaction = text.startsWith(QStringLiteral("Ci sono operazioni pendenti sul database.\r\n"));
        const bool rollback = text.contains(QStringLiteral("confermi abbandono"));
        const bool commit = text.contains(QStringLiteral("confermi registrazione"));
        // Drop words: No to the unsaved-rows or pending-transaction prompt, Yes to the leave or
        // abandon prompt, and mrOk on any dialog that is none of the five prompts. For example,
        // the abandon prompt answered mrNo sets neither word.
        if ((rows && result == mrNo) || (leave && result == mrYes) || (transaction && result == mrNo) ||
            (rollback && result == mrYes) ||
            (!rows && !leave && !transaction && !rollback && !commit && result == mrOk))
            dropWord_ = true;
        // Store words: Yes to the unsaved-rows, pending-transaction or commit prompt.
        if (((rows || transaction || commit) && result == mrYes))
            storeWord_ = true;
        return int(result);
    }

    // Clicks the centre of the page's tab, so the page changes as it does for a user; a page that
    // is not in these tabs or is hidden is skipped without a word, so callers that need the page
    // check it afterwards.
    static void ClickTab(QTabWidget* pages, QWidget* page)
    {
        const int index = pages->indexOf(page);
        if (index < 0 || !pages->isTabVisible(index))
            return;
        QTabBar* bar = pages->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }

    // The table name in the current row of the tables list, or empty while the list is closed or
    // has no rows.
    QString CurrentTable() const
    {
        return form_.tbTabelle->Active() && !form_.tbTabelle->IsEmpty()
                   ? form_.tbTabelle->FieldByName(form_.tbTabelle->META_TABLE_NAME())->AsString()
                   : QString();
    }
    // The table whose rows the data page shows, by its columns.
    QString ShownTable() const
    {
        // Closed data means no table is shown.
        if (!form_.tbDati->Active())
            return {};
        // kTextColumns iterates W1 before W2; the first table whose first text column is a field
        // of tbDati wins.
        for (const auto& [table, columns] : kTextColumns)
            if (form_.tbDati->FindField(columns.first()))
                return table;
        return {};
    }
    // Empty when no table is shown or the rows are empty outside an insert; during an insert it is
    // the new row's key field, which stays empty until a key is typed.
    QString CurrentKey() const
    {
        const QString table = ShownTable();
        if (table.isEmpty() || (form_.tbDati->IsEmpty() && form_.tbDati->State() != dsInsert))
            return {};
        return form_.tbDati->FieldByName(kKeys.at(table))->AsString();
    }

    // ---- the steps ------------------------------------------------------------------------------

    QString TakeStep()
    {
        // Words hold only for the step that gives them: Check runs right after it with these flags
        // and they are reset before the next step.
        dropWord_ = storeWord_ = false;
        // Enabled states are refreshed, so ActionStep picks among the actions enabled in the
        // window's present state.
        form_.alDbManager->UpdateActions();
        using TStep = std::pair<int, std::function<QString()>>;
        // Weights add up to 42, so typing a token is picked 10 times in 42 and a transaction key 2
        // times in 42.
        const std::vector<TStep> steps = {
            {4, [this] { return ActionStep(); }},     {5, [this] { return NavigatorStep(); }},
            {3, [this] { return TablesStep(); }},     {3, [this] { return PageStep(); }},
            {6, [this] { return CellClickStep(); }},  {5, [this] { return GridKeyStep(); }},
            {10, [this] { return TypeTokenStep(); }}, {4, [this] { return StatementStep(); }},
            {2, [this] { return TransactionStep(); }}};
        int total = 0;
        for (const auto& [weight, step] : steps)
            total += weight;
        // For example, pick 10 passes ActionStep (10 - 4 = 6) and NavigatorStep (6 - 5 = 1) and
        // takes TablesStep, whose weight 3 exceeds 1.
        int pick = Random(total);
        for (const auto& [weight, step] : steps) {
            if (pick < weight) {
                const QString taken = step();
                // A step can leave the window hidden, for example when the leave prompt is
                // answered Yes; it is shown again so later keys reach it.
                if (!form_.isVisible())
                    Show();
                return taken;
            }
            pick -= weight;
        }
        // Not reached: pick is always below the sum of the weights.
        return {};
    }

    QString ActionStep()
    {
        // Only enabled actions can be picked, and acOpenConfig never is.
        std::vector<TContainedAction*> enabled;
        for (int i = 0; i < form_.alDbManager->ActionCount(); ++i) {
            auto* action = static_cast<TContainedAction*>(form_.alDbManager->Actions(i));
            if (action->isEnabled() && action != form_.acOpenConfig)
                enabled.push_back(action);
        }
        if (enabled.empty())
            return QStringLiteral("no action enabled");
        TContainedAction* action = enabled[Random(int(enabled.size()))];
        // Connecting needs a selected alias, so the first one is selected when none is.
        if (action == form_.acConnect && form_.lbAlias->currentRow() < 0)
            form_.lbAlias->setCurrentRow(0);
        // Choosing undo or rollback is itself the drop word; choosing apply is the store word.
        if (action == form_.acClientDataSetUndo || action == form_.actnRollBack)
            dropWord_ = true;
        if (action == form_.acClientDataSetApply)
            storeWord_ = true;
        // The statement run again writes its token again (or fails and writes nothing).
        if (action == form_.actnExecuteQuery || action == form_.acExecuteScript)
            for (auto& [text, known] : tokens_)
                if (form_.QueryEditor->Text().contains(text))
                    known = {known.Place, false, known.Stored, true};
        action->trigger();
        return QStringLiteral("action ") + action->objectName();
    }

    QString NavigatorStep()
    {
        // With no rows open the step moves one click toward the data page instead.
        if (!form_.tbDati->Active())
            return ClickDataPage();
        std::vector<TNavigateBtn> enabled;
        // Every navigator button value from 0 through nbCancelUpdates is tried for being enabled.
        for (int i = 0; i <= nbCancelUpdates; ++i)
            if (form_.dnDati->GetButton(TNavigateBtn(i))->isEnabled())
                enabled.push_back(TNavigateBtn(i));
        if (enabled.empty())
            return QStringLiteral("no navigator button enabled");
        const TNavigateBtn button = enabled[Random(int(enabled.size()))];
        // Cancel, cancel updates and delete are drop words given by the click; apply is a store
        // word.
        if (button == nbCancel || button == nbCancelUpdates || button == nbDelete)
            dropWord_ = true;
        if (button == nbApplyUpdates)
            storeWord_ = true;
        // The data page is shown and the table and key read before the click, so a delete still
        // knows the row it takes.
        ClickDataPage();
        const QString table = ShownTable();
        const QString key = CurrentKey();
        QTest::mouseClick(form_.dnDati->GetButton(button), Qt::LeftButton);
        // A row deleted with the user's word takes its values with it when it is applied.
        if (button == nbDelete && dropWord_)
            for (auto& [text, known] : tokens_)
                if (known.Place.Table == table && known.Place.Key == key)
                    known.Superseded = true;
        // A new row gets a key of its own at once.
        if (button == nbInsert && form_.dgDati->EditorMode() && form_.dgDati->SelectedField() &&
            form_.dgDati->SelectedField()->FieldName() == kKeys.at(ShownTable())) {
            const QString key = ShownTable() == QLatin1String("W1") ? QString::number(1000 + ++keys_)
                                                                    : QStringLiteral("K%1").arg(++keys_);
            QTest::keyClicks(form_.dgDati->InplaceEditor(), key);
            QTest::keyClick(form_.dgDati->InplaceEditor(), Qt::Key_Tab);
            return QStringLiteral("navigator + with key ") + key;
        }
        return QStringLiteral("navigator ") + TDBNavigator::ButtonName(button);
    }

    // Reaches the data page one click per call: the structure page first; if details are unticked,
    // only the tick is clicked this time; otherwise the data tab. A later call shows the data tab.
    QString ClickDataPage()
    {
        ClickTab(form_.pcDatabase, form_.tsDataStructure);
        if (!form_.cbShowDetails->isChecked()) {
            // Clicked at x = 6, on the check box's indicator, halfway down.
            QTest::mouseClick(form_.cbShowDetails, Qt::LeftButton, {}, QPoint(6, form_.cbShowDetails->height() / 2));
            return QStringLiteral("details ticked");
        }
        ClickTab(form_.pcStruttura, form_.tsData);
        return QStringLiteral("data page shown");
    }

    QString TablesStep()
    {
        ClickTab(form_.pcDatabase, form_.tsDataStructure);
        TVtXDbGrid* grid = form_.dgTabelle;
        switch (Random(4)) {
        case 0: {
            // One of the first two rows below the title, column 1, since the list holds two
            // tables.
            const int row = grid->TitleOffset() + Random(2);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(1, row).center());
            return QStringLiteral("tables list row %1 clicked").arg(row);
        }
        case 1:
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Down);
            return QStringLiteral("tables list Down");
        case 2:
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
            return QStringLiteral("tables list Ctrl+Home");
        default: {
            // Toggling details is checked right after: ticked, the data page must show the marked
            // table; unticked, its rows must be closed.
            const bool ticked = form_.cbShowDetails->isChecked();
            QTest::mouseClick(form_.cbShowDetails, Qt::LeftButton, {}, QPoint(6, form_.cbShowDetails->height() / 2));
            return ticked ? QStringLiteral("details unticked") : QStringLiteral("details ticked");
        }
        }
    }

    QString PageStep()
    {
        // Six pages; for a page of pcStruttura the structure page of pcDatabase is clicked first
        // so its tabs are shown.
        const std::pair<QTabWidget*, QWidget*> pages[] = {
            {form_.pcDatabase, form_.tsSummary},   {form_.pcDatabase, form_.tsDataStructure},
            {form_.pcDatabase, form_.tsSQLScript}, {form_.pcStruttura, form_.tsColumns},
            {form_.pcStruttura, form_.tsIndexes},  {form_.pcStruttura, form_.tsData}};
        const auto& [tabs, page] = pages[Random(6)];
        if (tabs == form_.pcStruttura)
            ClickTab(form_.pcDatabase, form_.tsDataStructure);
        ClickTab(tabs, page);
        return QStringLiteral("tab ") + page->objectName();
    }

    QString CellClickStep()
    {
        if (!form_.tbDati->Active())
            return ClickDataPage();
        ClickDataPage();
        TDBGrid* grid = form_.dgDati;
        // Rows are limited to both the visible rows and the records, with at least one: 3 records
        // and 10 visible rows give 3, an empty table gives 1.
        const int rows = std::min(grid->VisibleRowCount(), std::max(1, form_.tbDati->RecordCount()));
        const int row = grid->TitleOffset() + Random(rows);
        // Columns start after the indicator column.
        const int col = grid->IndicatorOffset() + Random(grid->Columns().Count());
        const QRect cell = grid->CellRect(col, row);
        // An empty rectangle means the cell is not on screen, so nothing is clicked.
        if (cell.isEmpty())
            return QStringLiteral("cell %1,%2 not shown").arg(col).arg(row);
        // One pick in three is a double click.
        if (Random(3) == 0) {
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            return QStringLiteral("cell %1,%2 double clicked").arg(col).arg(row);
        }
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        return QStringLiteral("cell %1,%2 clicked").arg(col).arg(row);
    }

    QString GridKeyStep()
    {
        if (!form_.tbDati->Active())
            return ClickDataPage();
        ClickDataPage();
        static const std::pair<int, const char*> keys[] = {
            {Qt::Key_Return, "Return"}, {Qt::Key_Escape, "Esc"}, {Qt::Key_Tab, "Tab"},     {Qt::Key_Down, "Down"},
            {Qt::Key_Up, "Up"},         {Qt::Key_F2, "F2"},      {Qt::Key_Right, "Right"}, {Qt::Key_F5, "F5"}};
        const auto& [key, name] = keys[Random(8)];
        // Esc is taken as a drop word, as it may cancel the edit.
        if (key == Qt::Key_Escape)
            dropWord_ = true;
        // While the cell editor is open the key goes to it, otherwise to the grid.
        QWidget* target = form_.dgDati->EditorMode() ? static_cast<QWidget*>(form_.dgDati->InplaceEditor())
                                                     : static_cast<QWidget*>(form_.dgDati);
        target->setFocus();
        QTest::keyClick(target, Qt::Key(key));
        return QStringLiteral("key ") + QLatin1String(name);
    }

    QString TypeTokenStep()
    {
        if (!form_.tbDati->Active())
            return ClickDataPage();
        ClickDataPage();
        TDBGrid* grid = form_.dgDati;
        const QString table = ShownTable();
        TField* field = grid->SelectedField();
        // Typing needs a shown table with rows.
        if (table.isEmpty() || form_.tbDati->IsEmpty())
            return QStringLiteral("no rows to type into");
        // If the selected cell is not a text column tokens are typed into (SQLNOTE belongs to the
        // statements), a random typed column of the current row is clicked first; for W2 the only
        // choice is TXT.
        if (!field || !kTextColumns.at(table).contains(field->FieldName()) ||
            field->FieldName() == QLatin1String("SQLNOTE")) {
            // A click on a text cell of the current row first.
            QStringList typed = kTextColumns.at(table);
            typed.removeAll(QStringLiteral("SQLNOTE"));
            const QString name = typed[Random(int(typed.size()))];
            int column = 0;
            while (column < grid->Columns().Count() && grid->Columns()[column]->FieldName() != name)
                ++column;
            // The cell is sought on the grid's current row, so the click keeps the record.
            const QRect cell = grid->CellRect(column + grid->IndicatorOffset(), grid->Row());
            if (cell.isEmpty())
                return QStringLiteral("no text cell shown");
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            field = grid->SelectedField();
            if (!field || field->FieldName() != name)
                return QStringLiteral("the click on %1 did not select it").arg(name);
        }
        // Tokens read z<seed>y<n>, for example "z3y5" for the fifth token of seed 3; count_ makes
        // each unique within the walk.
        const QString token = QStringLiteral("z%1y%2").arg(seed_).arg(++count_);
        // The key is read now; for a new row without a key it is empty and Check fills it in
        // later.
        const TPlace place{table, CurrentKey(), field->FieldName()};
        // The token typed replaces what the cell held: the user's own word for a token there.
        Supersede(place);
        grid->setFocus();
        // With the editor open, Ctrl+A selects its text so the token replaces it; otherwise the
        // first character opens the editor and the rest goes into it.
        if (grid->EditorMode()) {
            QTest::keyClick(grid->InplaceEditor(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(grid->InplaceEditor(), token);
        } else {
            QTest::keyClick(grid, token.at(0).toLatin1());
            if (!grid->EditorMode())
                return QStringLiteral("the cell took no typing");
            QTest::keyClicks(grid->InplaceEditor(), token.mid(1));
        }
        // Recorded only once typing reached the editor, with fresh flags.
        tokens_[token] = {place};
        return QStringLiteral("typed %1 into %2").arg(token, Describe(place));
    }

    // Marks every token at exactly this place, key included, as free to vanish.
    void Supersede(const TPlace& place)
    {
        for (auto& [text, known] : tokens_)
            if (known.Place == place)
                known.Superseded = true;
    }

    QString StatementStep()
    {
        ClickTab(form_.pcDatabase, form_.tsSQLScript);
        // The statement is typed only when the script page is really shown.
        if (!form_.tsSQLScript->isVisible())
            return QStringLiteral("script page not shown");
        QString statement;
        TPlace place;
        QString token;
        // Two picks in six update an existing W1 row, one inserts a row with key 2000 + n, one
        // commits, one rolls back, one selects.
        switch (Random(6)) {
        case 0:
        case 1: {
            token = QStringLiteral("z%1y%2").arg(seed_).arg(++count_);
            const int id = 1 + Random(6);
            place = {QStringLiteral("W1"), QString::number(id), QStringLiteral("SQLNOTE")};
            statement = QStringLiteral("update W1 set SQLNOTE = '%1' where ID = %2").arg(token).arg(id);
            break;
        }
        case 2: {
            token = QStringLiteral("z%1y%2").arg(seed_).arg(++count_);
            const int id = 2000 + ++keys_;
            place = {QStringLiteral("W1"), QString::number(id), QStringLiteral("SQLNOTE")};
            statement = QStringLiteral("insert into W1 (ID, SQLNOTE) values (%1, '%2')").arg(id).arg(token);
            break;
        }
        case 3: statement = QStringLiteral("commit"); break;
        case 4: statement = QStringLiteral("rollback"); break;
        default: statement = QStringLiteral("select * from W1"); break;
        }
        if (statement == QLatin1String("rollback"))
            dropWord_ = true;
        if (statement == QLatin1String("commit"))
            storeWord_ = true;
        // The statement is set, the editor focused and the actions refreshed, so F5 runs it
        // through the window's own action.
        form_.QueryEditor->SetText(statement);
        form_.QueryEditor->setFocus();
        form_.alDbManager->UpdateActions();
        QTest::keyClick(form_.QueryEditor->viewport(), Qt::Key_F5);
        // A statement that found no row to change stored nothing.
        const QString log = form_.QueryMemo->toPlainText().trimmed();
        static const QRegularExpression count(QStringLiteral("La query ha interessato (\\d+) righe$"));
        const QRegularExpressionMatch rows = count.match(log.section(u'\n', -1));
        if (!token.isEmpty() && rows.hasMatch() && rows.captured(1).toInt() > 0) {
            Supersede(place);
            tokens_[token] = {place};
        }
        return QStringLiteral("run: ") + statement;
    }

    QString TransactionStep()
    {
        // Half the picks press F10 as the commit, half Ctrl+U as the rollback, each being the
        // step's store or drop word.
        const bool commit = Random(2) == 0;
        QWidget* focus = QApplication::focusWidget();
        // The key goes to the focused widget if it is in the window, else to the query editor.
        if (!focus || focus->window() != &form_)
            focus = form_.QueryEditor->viewport();
        if (!commit)
            dropWord_ = true;
        if (commit)
            storeWord_ = true;
        QTest::keyClick(focus, commit ? Qt::Key_F10 : Qt::Key_U, commit ? Qt::NoModifier : Qt::ControlModifier);
        return commit ? QStringLiteral("F10") : QStringLiteral("Ctrl+U");
    }

    // ---- the oracle -----------------------------------------------------------------------------

    // Every place of every text column holding a token, as a query on the connection reads them.
    static void ReadStored(TSQLConnection* connection, std::multimap<QString, TPlace>& found)
    {
        for (const auto& [table, columns] : kTextColumns) {
            // A fresh query per table, closed before the next one.
            TSQLQuery query;
            query.SetSQLConnection(connection);
            query.SetSQL(QStringLiteral("SELECT * FROM ") + table);
            query.Open();
            for (; !query.Eof(); query.Next())
                for (const QString& column : columns)
                    found.emplace(query.FieldByName(column)->AsString(),
                                  TPlace{table, query.FieldByName(kKeys.at(table))->AsString(), column});
            query.Close();
        }
    }
    // The work the data page holds: the rows the change log keeps (through a second cursor on
    // them), the values of the record being edited that differ from its row, and the cell editor's
    // text. Unchanged rows only show what the database held when they were read.
    void ReadPage(std::multimap<QString, TPlace>& found)
    {
        // Nothing is read while no table is shown.
        const QString table = ShownTable();
        if (table.isEmpty())
            return;
        const QString key = kKeys.at(table);
        std::map<std::pair<QString, QString>, QString> shown;
        TClientDataSet clone;
        // The clone walks the rows and their change log without moving tbDati's own cursor or
        // ending its edit.
        clone.CloneCursor(form_.tbDati, true);
        for (clone.First(); !clone.Eof(); clone.Next())
            for (const QString& column : kTextColumns.at(table)) {
                const QString value = clone.FieldByName(column)->AsString();
                // Every row's value is remembered, so the edited record below counts only where it
                // differs from its row.
                shown[{clone.FieldByName(key)->AsString(), column}] = value;
                if (clone.UpdateStatus() != usUnmodified)
                    found.emplace(value, TPlace{table, clone.FieldByName(key)->AsString(), column});
            }
        // The edited record's values count even before they are posted, where they differ from the
        // row they came from.
        if (form_.tbDati->State() == dsEdit || form_.tbDati->State() == dsInsert)
            for (const QString& column : kTextColumns.at(table)) {
                const QString value = form_.tbDati->FieldByName(column)->AsString();
                const QString rowKey = form_.tbDati->FieldByName(key)->AsString();
                const auto row = shown.find({rowKey, column});
                if (row == shown.end() || row->second != value)
                    found.emplace(value, TPlace{table, rowKey, column});
            }
        // The cell editor's text counts at the selected cell of the current row.
        if (form_.dgDati->EditorMode() && form_.dgDati->SelectedField())
            found.emplace(form_.dgDati->InplaceEditor()->text(),
                          TPlace{table, CurrentKey(), form_.dgDati->SelectedField()->FieldName()});
    }

    bool Fail(const QString& what)
    {
        // With CORVIX_WALK_DEBUG set, every row with its update status, then the dataset's state,
        // the editor's text and the change count are written to stderr.
        if (qEnvironmentVariableIsSet("CORVIX_WALK_DEBUG") && form_.tbDati->Active()) {
            TClientDataSet clone;
            clone.CloneCursor(form_.tbDati, true);
            for (clone.First(); !clone.Eof(); clone.Next()) {
                QStringList values;
                for (int i = 0; i < clone.FieldCount(); ++i)
                    values << clone.Fields()[i]->AsString();
                fprintf(stderr, "ROW %d %s\n", int(clone.UpdateStatus()), qPrintable(values.join(u'|')));
            }
            fprintf(stderr, "STATE %d editor %d [%s] changes %d\n", int(form_.tbDati->State()),
                    int(form_.dgDati->EditorMode()), qPrintable(form_.dgDati->InplaceEditor()->text()),
                    form_.tbDati->ChangeCount());
        }
        // Reports the seed and every step so far, so the walk can be replayed with
        // CORVIX_WALK_SEEDS; returns false for the caller to return.
        ADD_FAILURE() << "seed " << seed_ << ": " << what.toStdString() << "\nsteps:\n"
                      << log_.join(u'\n').toStdString();
        return false;
    }

    bool Check()
    {
        // The pages show the table the list marks.
        if (form_.cbShowDetails->isChecked() && form_.tbDati->Active() && ShownTable() != CurrentTable())
            return Fail(QStringLiteral("the list marks %1, the data page shows %2").arg(CurrentTable(), ShownTable()));
        // Unticked details must leave the data rows closed.
        if (!form_.cbShowDetails->isChecked() && form_.tbDati->Active())
            return Fail(QStringLiteral("the details are unticked and the rows still open"));
        std::multimap<QString, TPlace> stored;
        std::multimap<QString, TPlace> pending;
        std::multimap<QString, TPlace> page;
        // Three views: the stored rows, the window transaction's rows when one is open, and the
        // page's pending work.
        ReadStored(&db_.Connection(), stored);
        if (form_.SQLMetadata->Connected() && form_.SQLMetadata->InTransaction())
            ReadStored(form_.SQLMetadata, pending);
        ReadPage(page);
        for (auto& [token, known] : tokens_) {
            // For every entry of the token in a view: marks it seen, gives an unknown key the key
            // of a match in the same table and column, and fails on any other place. For example,
            // a token typed into W2.?.TXT found at W2.K2.TXT takes K2, and a later find at
            // W2.K3.TXT fails.
            const auto check = [&](const std::multimap<QString, TPlace>& places, const char* where, bool& seen) {
                for (auto [at, end] = places.equal_range(token); at != end; ++at) {
                    seen = true;
                    TPlace& place = known.Place;
                    if (place.Key.isEmpty() && at->second.Table == place.Table && at->second.Column == place.Column)
                        place.Key = at->second.Key;
                    if (!(at->second == place))
                        return Fail(QStringLiteral("%1 typed into %2 is %3 at %4")
                                        .arg(token, Describe(place), QLatin1String(where), Describe(at->second)));
                }
                return true;
            };
            bool inStore = false;
            bool inTransaction = false;
            bool onPage = false;
            if (!check(stored, "stored", inStore) || !check(pending, "pending", inTransaction) ||
                !check(page, "on the page", onPage))
                return false;
            // A row kept on the page may still show a value its transaction took back: only the
            // database must not hold it again.
            if (known.Dropped && (inStore || inTransaction))
                return Fail(QStringLiteral("%1, dropped by the user's word, is back").arg(token));
            // A token newly stored since the last check needs a store word in this step.
            if (inStore && !known.Stored && !storeWord_)
                return Fail(QStringLiteral("%1 was stored without the user's word").arg(token));
            // Updated each check, so a token stored, then removed and stored again needs a new
            // word.
            known.Stored = inStore;
            // Gone from every view: allowed only with a drop word in this step or once superseded;
            // the token is then marked dropped.
            if (!known.Dropped && !inStore && !inTransaction && !onPage) {
                if (!dropWord_ && !known.Superseded)
                    return Fail(
                        QStringLiteral("%1 typed into %2 is gone without a word").arg(token, Describe(known.Place)));
                known.Dropped = true;
            }
        }
        return true;
    }

    // The seed, reported on failure and part of every token.
    quint32 seed_;
    QRandomGenerator random_;
    test::TestDatabase db_;
    TfmDbManager form_;
    // Every token of the walk by its text, with where it was typed and what the oracle knows of
    // it.
    std::map<QString, TToken> tokens_;
    QStringList log_;
    QStringList questions_;
    // The words of the step being taken; reset at its start.
    bool dropWord_ = false;
    bool storeWord_ = false;
    // Tokens made so far, for their unique suffix.
    int count_ = 0;
    // New keys made so far, shared by navigator and statement inserts.
    int keys_ = 0;
};

// "first-last" or one seed from the environment, else the seeds CI walks.
std::vector<quint32> Seeds()
{
    // A value like "5-9" walks seeds 5 through 9 and "7" walks seed 7 alone, since its one part is
    // both first and last; an unset or empty variable, or one with more than one dash, gives the
    // seeds 1, 3 and 6.
    const QStringList range = qEnvironmentVariable("CORVIX_WALK_SEEDS").split(u'-');
    if (range.size() == 2 || (range.size() == 1 && !range[0].isEmpty())) {
        std::vector<quint32> seeds;
        for (quint32 seed = range.first().toUInt(); seed <= range.last().toUInt(); ++seed)
            seeds.push_back(seed);
        return seeds;
    }
    return {1, 3, 6};
}

TEST(DbManagerWalkTest, NoStepLosesOrMisplacesATypedValue)
{
    // 80 steps unless CORVIX_WALK_STEPS gives another count.
    const int steps =
        qEnvironmentVariableIsSet("CORVIX_WALK_STEPS") ? qEnvironmentVariableIntValue("CORVIX_WALK_STEPS") : 80;
    for (const quint32 seed : Seeds()) {
        // Each seed gets a fresh walk with its own database and window; the first failing seed
        // ends the run.
        TConsoleWalk walk(seed);
        if (!walk.Walk(steps))
            return;
    }
}

}  // namespace
