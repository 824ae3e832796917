// The database structure window over a copy of the sample dictionary, whose connection file points
// at embedded Firebird databases in the copy's folder; isql-fb judges what reached the files.
#include "ActionList.h"
#include "DDBStructure.h"
#include "DesignerStartup.h"
#include "DesignerTestUtils.h"
#include "Dialogs.h"
#include "DictionaryFolder.h"
#include "DictionaryGenerator.h"
#include "DictionaryObjects.h"
#include "FDBStructureEnt.h"
#include "FLogResult.h"
#include "FLogin.h"
#include "FProgressForm.h"
#include "FVtXSelectOption.h"
#include "FileDialogs.h"
#include "Files.h"
#include "MDictionary.h"
#include "MessageForms.h"
#include "Panels.h"
#include "PermaXMLBroker.h"
#include "StringList.h"
#include "TestDatabase.h"
#include "VtDBXpress.h"
#include "VtDbxMetadata.h"
#include "VtMultiLanguage.h"
#include "VtPathMacros.h"
#include "VtXActnList.h"
#include "VtXControls.h"
#include "VtXDbGrid.h"
#include "WexgGlobal.h"
#include "WexgGlobalWidgets.h"
#include "dbx/FirebirdDatabase.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <deque>
#include <map>

using namespace corvix;

namespace corvix {

// The program's manager, recording the calls whose order the window decides.
class TRecordingDBStructure : public TdmDBStructure {
    Q_OBJECT
public:
    // Q_INVOKABLE lets the meta-object system build an instance from the QMetaObject that the
    // fixture hands to SetDBManagerClass. That is how the window ends up with this recorder, which
    // still does all the real work through the base class.
    Q_INVOKABLE explicit TRecordingDBStructure(corvix::TComponent* owner = nullptr) : TdmDBStructure(owner) {}

    // A function-local static, so every instance writes to one list that outlives the window's
    // manager. The fixture constructor and the tests clear it before the calls they want to judge,
    // since entries from earlier commands would otherwise stay in it.
    static QStringList& Calls()
    {
        static QStringList calls;
        return calls;
    }

    using TdmDBStructure::ComputeStoredProc;
    // Records the call's mode before forwarding it. A drop takes precedence over a create: (false,
    // true, true) records "create system", and (true, true, false) records "drop all". The
    // stored-procedure test compares these strings in order.
    bool ComputeStoredProc(bool dropSP, bool createSP, bool onlySysSP, const TDbBuildOptions& options) override
    {
        Calls() << QStringLiteral("%1 %2").arg(dropSP     ? "drop"
                                               : createSP ? "create"
                                                          : "none",
                                               onlySysSP ? "system" : "all");
        // Forwards the call with its arguments unchanged, so the database sees exactly what the
        // plain manager would do. The recorder only observes.
        return TdmDBStructure::ComputeStoredProc(dropSP, createSP, onlySysSP, options);
    }
    // Records "import <table> <module>" ahead of the real import. The structure-import test counts
    // these entries to see how many tables the window passed on before the manager refused one.
    void ImportaTabella(const QString& tableName, const QString& moduleName) override
    {
        Calls() << QStringLiteral("import %1 %2").arg(tableName, moduleName);
        TdmDBStructure::ImportaTabella(tableName, moduleName);
    }
};

}  // namespace corvix

namespace {

// Copies every file under the source tree to the same relative path under the target, making
// parent folders as needed. Empty folders are not reproduced because only QDir::Files are
// iterated. QFile::copy does not overwrite, so a file already at the target is kept.
void CopyFolder(const QString& from, const QString& to)
{
    // The root is made absolute so that relativeFilePath strips the same prefix the iterator puts
    // on each path it yields.
    const QDir root(QDir(from).absolutePath());
    for (QDirIterator it(root.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        const QString target = to + u'/' + root.relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
    }
}

// What a shown log window held.
struct ShownLog {
    // The log window's Action, which "Visualizza log" leaves empty (the build test expects an
    // empty title there).
    QString Title;
    // The lines of the log window's LogResult, in the order it held them.
    QStringList Lines;
};

// The tables a summary's line names after its label (its indented lines following), sorted.
QStringList NamedTables(const QStringList& log, const QString& label)
{
    QString names;
    for (qsizetype i = 0; i < log.size(); ++i) {
        if (!log[i].startsWith(label))
            continue;
        names = log[i].mid(label.size());
        // The continuation lines are those that start with two spaces. The outer loop breaks right
        // after, so moving i forward here skips nothing that is still needed.
        for (++i; i < log.size() && log[i].startsWith(QStringLiteral("  ")); ++i)
            names += u' ' + log[i].trimmed();
        break;
    }
    QStringList tables;
    // SkipEmptyParts drops the empty piece that a trailing comma would otherwise leave.
    for (const QString& name : names.split(u',', Qt::SkipEmptyParts))
        tables << name.trimmed();
    tables.sort();
    return tables;
}

// Each test gets a fresh copy of the samples in a temporary folder, a window wired to fixture
// fields through its Host callbacks, and a dialog runner that answers every dialog from the queued
// replies. Nothing on screen waits for a user.
class DBStructureWindowTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, before any fixture is built, so the library units exist
    // before the first window is made.
    static void SetUpTestSuite() { InitializeLibraryUnits(); }

    // The members are built in declaration order before this body runs. The temp folder, the
    // manager-class and dialog-runner overrides, the dictionary and the progress window therefore
    // all exist before the window is created. The connections file is written after the copy, so
    // it replaces whatever the samples hold.
    DBStructureWindowTest()
    {
        test::PrepareFirebirdEnvironment();
        TRecordingDBStructure::Calls().clear();
        CopyFolder(QStringLiteral("../../samples"), folder.Path());
        // Embedded Firebird checks no password: the one written here only spares the login.
        folder.Write(QStringLiteral("dbxconnections.ini"),
                     "[OrderAndStock]\r\nDriverName=Interbase\r\nDatabase={DictionaryPath}\\OrderAndStock.fdb\r\n"
                     "User_Name=SYSDBA\r\nPassword=masterkey\r\nSQLDialect=3\r\nServerCharSet=UTF8\r\n"
                     "[Asking]\r\nDriverName=Interbase\r\nDatabase={DictionaryPath}\\Asking.fdb\r\n"
                     "User_Name=SYSDBA\r\n");
        // The dictionary is opened on the copy, so whatever a test stores or builds never touches
        // the shipped samples.
        dictionary.Open(folder.Path());
        form = std::make_unique<TfmDBStructureEnt>();
        // The progress window is a fixture member declared before the window. It therefore
        // outlives the window, which the destructor body resets first.
        form->ProgressWindow = &progress;
        // The Host callbacks are lambdas that read fixture fields at call time. A test can set
        // moduleFilter or tableFilter before Show, or between a hide and a new Show, and the
        // window sees the new values.
        form->Host.DictionaryDir = [this] { return IncludeTrailingPathDelimiter(folder.Path()); };
        form->Host.DictionaryConnector = [this]() -> TPermaConnector* { return dictionary.Connector(); };
        form->Host.ModuleFilterEnabled = [this] { return moduleFilter; };
        form->Host.CurrentModuleName = [] { return QStringLiteral("Sales"); };
        form->Host.TableFilter = [this] { return tableFilter; };
        // Fixed at CUSTOMER. The filter test expects exactly this name once "use active filter" is
        // ticked by hand.
        form->Host.CurrentTableName = [] { return QStringLiteral("CUSTOMER"); };
        // Counts reconnections instead of reconnecting. The structure-import test expects exactly
        // one after an import, and none when nothing was chosen.
        form->Host.Reconnect = [this] { ++reconnected; };
    }
    // Replies still queued here were given outside Run, which clears its own, and no dialog
    // consumed them. The window is hidden and destroyed before the overrides and folders are torn
    // down in reverse declaration order.
    ~DBStructureWindowTest() override
    {
        EXPECT_TRUE(replies.empty()) << replies.size() << " answers were not asked for";
        form->hide();
        form.reset();
    }

    // Every dialog the window runs: the log windows kept, the login and the import mode answered
    // by the test, the messages answered in order with their texts kept.
    int Answer(QDialog* dialog)
    {
        // A log window never takes a reply from the queue. Its title and lines go into logs, which
        // Shown() reads back.
        if (auto* log = qobject_cast<TfmLogResult*>(dialog)) {
            logs.push_back({log->Action, log->LogResult});
            return mrOk;
        }
        // A test that expects a login sets loginAnswer. Without one, the login counts as a failure
        // and is cancelled, so the connection does not open.
        if (auto* login = qobject_cast<TfmLoginDB*>(dialog)) {
            EXPECT_TRUE(bool(loginAnswer)) << "an unexpected login";
            return loginAnswer ? loginAnswer(login) : int(mrCancel);
        }
        // A negative importChoice cancels the mode choice. Otherwise the radio group is set to
        // that index and the dialog is closed with OK, just as a user's pick would.
        if (auto* select = qobject_cast<TfmSelectOption*>(dialog)) {
            asked << select->windowTitle();
            if (importChoice < 0)
                return mrCancel;
            select->gb->SetItemIndex(importChoice);
            select->SetModalResult(mrOk);
            return mrOk;
        }
        // A task dialog's text is read from its Text member, and any other dialog's text from a
        // QLabel named "Message". A dialog with neither adds nothing to asked.
        if (auto* task = qobject_cast<TTaskDialog*>(dialog))
            asked << task->Text;
        else if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("Message")))
            asked << label->text();
        // An empty queue means the test did not expect this dialog. It is cancelled so the command
        // can go on.
        if (replies.empty()) {
            // value() yields an empty string instead of failing when no text was recorded for the
            // dialog.
            ADD_FAILURE() << "an unexpected dialog: " << asked.value(asked.size() - 1).toStdString();
            return mrCancel;
        }
        // Replies are consumed strictly in queue order. A command that asks two questions takes
        // the first two replies queued by Run.
        const TModalResult reply = replies.front();
        replies.pop_front();
        // The reply is also set as the modal result, so code that reads the dialog's ModalResult
        // sees the same answer that is returned.
        if (auto* modal = qobject_cast<TModalDialog*>(dialog))
            modal->SetModalResult(reply);
        return reply;
    }

    // The embedded database that the OrderAndStock alias names through {DictionaryPath}.
    QString Database() const { return folder.File(QStringLiteral("OrderAndStock.fdb")); }

    // Waits for exposure so that later clicks and key presses land on a window that is really on
    // screen.
    void Show()
    {
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    // Requires exactly one exact match. Making it current also highlights it in the list, which is
    // what enables "Connetti" (see the highlight test below).
    void SelectAlias(const QString& alias)
    {
        const QList<QListWidgetItem*> items = form->lbAlias->findItems(alias, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << alias.toStdString();
        form->lbAlias->setCurrentItem(items.first());
    }

    // Runs an action as the toolbar does, after the idle update, with the replies given.
    void Run(TContainedAction* action, std::initializer_list<TModalResult> answers = {})
    {
        // Runs a command the way a toolbar press would. The replies are queued and logs are
        // emptied, so Shown() reports this command only. The idle update then runs so the action's
        // enabled state is current. Afterwards the queue must be empty, and it is cleared so
        // leftovers cannot answer a later dialog.
        replies.insert(replies.end(), answers);
        logs.clear();
        action->ActionList()->UpdateActions();
        // A disabled action would do nothing when triggered, so this fails the test instead of
        // letting it go on as if the command had run.
        ASSERT_TRUE(action->isEnabled()) << action->objectName().toStdString();
        action->trigger();
        EXPECT_TRUE(replies.empty()) << action->objectName().toStdString();
        replies.clear();
    }

    // The one log window the last command showed (empty when none).
    ShownLog Shown() const
    {
        // A command shows at most one log or script window. Two would mean the window showed both
        // the log and the script, or showed the same one twice.
        EXPECT_LE(logs.size(), 1u);
        return logs.empty() ? ShownLog() : logs.back();
    }

    // Shows the window and connects to the sample's alias, its file made on confirmation.
    void Connect()
    {
        // When the database file is missing, the window asks whether to create it and receives
        // Yes. A file left by an earlier step opens without any question. asked is cleared
        // afterwards so tests see only the questions of their own commands.
        Show();
        SelectAlias(QStringLiteral("OrderAndStock"));
        if (QFileInfo::exists(Database()))
            Run(form->OpenDB);
        else
            Run(form->OpenDB, {mrYes});
        ASSERT_TRUE(form->dmQxDbManager()->SQLMetaData()->Connected());
        asked.clear();
    }

    // "Creazione database" with the boxes as they stand; the log or script shown.
    ShownLog Build()
    {
        // The build asks for confirmation once, which is answered Yes. What it shows is the log,
        // or the script when "SQL script only" is ticked.
        Run(form->CreateDB, {mrYes});
        return Shown();
    }

    // What isql-fb answers for a script on a database file; the window's connection lets go of
    // it meanwhile, since the engine holds an open file for itself.
    QString Isql(const QString& database, const QString& script, bool listingTables = false)
    {
        // The window's connection is closed before isql-fb runs and reopened afterwards only if it
        // was open. The tables list is then refreshed, so a table created through isql-fb appears
        // in the grid. The script is written to isql.sql in the temp folder, overwriting the
        // previous one.
        TSQLConnection* connection = form->dmQxDbManager()->SQLMetaData();
        const bool connected = connection->Connected();
        connection->Close();
        folder.Write(QStringLiteral("isql.sql"), script.toUtf8());
        const test::IsqlResult result = test::RunIsql(database, folder.File(QStringLiteral("isql.sql")));
        // isql answers a list of no tables as a failure.
        const bool noTables = listingTables && result.Errors.contains(QStringLiteral("There are no tables"));
        EXPECT_TRUE(result.ExitCode == 0 || noTables) << result.Errors.toStdString();
        if (connected) {
            connection->Open();
            form->RefreshTables();
        }
        return result.Output;
    }
    QStringList IsqlTables(const QString& database)
    {
        // SHOW TABLES prints the names separated by whitespace. Splitting and sorting gives a list
        // that compares directly with DictionaryTables().
        QStringList names = Isql(database, QStringLiteral("SHOW TABLES;\n"), true)
                                .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        names.sort();
        return names;
    }
    int IsqlCount(const QString& table)
    {
        // Takes the last number at the end of isql-fb's output. In "COUNT\n=====\n 3\n" the
        // capture is 3. -1 means no number was found.
        const QString output = Isql(Database(), QStringLiteral("SELECT COUNT(*) FROM %1;\n").arg(table));
        const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("(\\d+)\\s*$")).match(output);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }

    // The tables of the dictionary that a database holds.
    QStringList DictionaryTables()
    {
        // Only the tables the manager accepts through IsDictTable with an empty first argument are
        // kept. Their physical names are uppercased to match what Firebird lists.
        QStringList names;
        for (int i = 0; i < dictionary.Objects()->Count(); ++i)
            if (auto* table = dynamic_cast<TDictTable*>(dictionary.Objects()->Items(i)))
                if (form->dmQxDbManager()->IsDictTable(QString(), table))
                    names << table->GetTabPhName().toUpper();
        names.sort();
        return names;
    }

    // Runs the statement on the window's own connection, so the window's metadata and the test's
    // changes share one attachment.
    void Exec(const QString& statement) { form->dmQxDbManager()->SQLMetaData()->ExecuteDirect(statement); }
    // A single CATEGORY row with ID X9. It serves as the one row more than an exported file holds,
    // and as the row the data page is expected to paint.
    static QString ExtraCategory()
    {
        return QStringLiteral(
            "INSERT INTO CATEGORY (CLASS, ID, DX, CODE, NAME) VALUES ('TQxCategory', 'X9', 'Extra', 'XTRA', 'Extra')");
    }

    // The table the tables list stands on.
    QString CurrentTable() const
    {
        // Empty while the tables list is closed, for instance when disconnected.
        TVtSQLMetadata* tables = form->dmQxDbManager()->tbTabelle();
        return tables->Active() ? tables->FieldByName(tables->META_TABLE_NAME())->AsString() : QString();
    }

    // Moves the tables grid to the table and shows the structures page.
    void GoToTable(const QString& table)
    {
        // The structures page is shown first, then the metadata dataset is located. The grids and
        // the commands that act on "the current table" follow that record.
        form->pcDatabase->setCurrentWidget(form->tsStrutture);
        TVtSQLMetadata* tables = form->dmQxDbManager()->tbTabelle();
        ASSERT_TRUE(tables->Active());
        ASSERT_TRUE(tables->Locate(tables->META_TABLE_NAME(), table, {})) << table.toStdString();
    }

    test::TempFolder folder;
    // While the fixture lives, the window builds its manager from the recorder's meta-object, so
    // the calls whose order the window decides are recorded.
    test::Override<const QMetaObject*> managerClass{GetDBManagerClass, SetDBManagerClass,
                                                    &TRecordingDBStructure::staticMetaObject};
    test::Override<QString> dictionaryMacro{DictionaryPathMacro, SetDictionaryPathMacro};
    // Replies to the dialogs other than logs, logins and the import-mode choice, used front first.
    std::deque<TModalResult> replies;
    // The texts and titles of every question asked, in the order asked.
    QStringList asked;
    std::vector<ShownLog> logs;
    std::function<int(TfmLoginDB*)> loginAnswer;
    // Index in the import-mode dialog's radio group. -1 cancels that dialog.
    int importChoice = -1;
    // Declared after replies, asked, logs, loginAnswer and importChoice, so all of them exist
    // before any dialog can reach Answer.
    test::Override<TDialogRunner> runner{DialogRunner, SetDialogRunner, [this](QDialog* d) { return Answer(d); }};
    // Declared before form, so the connector the Host callbacks return outlives the window.
    TDictionaryFolder dictionary;
    TfmProgressForm progress;
    std::unique_ptr<TfmDBStructureEnt> form;
    bool moduleFilter = false;
    QString tableFilter;
    int reconnected = 0;
};

QStringList Items(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

// The first two cells of a summary row: parameter and value.
QStringList Row(const QTableWidget* grid, int row)
{
    return {grid->item(row, 0)->text(), grid->item(row, 1)->text()};
}

// ---- Components ---------------------------------------------------------------------------------

// The texts of a toolbar's or menu's entries, "-" for a separator.
QStringList Entries(const QList<QAction*>& actions)
{
    QStringList texts;
    for (const QAction* action : actions)
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

TEST_F(DBStructureWindowTest, TheActionsToolbarMenusAndPopUpHoldTheCommandsInTheirOrder)
{
    // The object name to find, then the caption and the hint. The hint is expected both as status
    // tip and, when non-empty, as tool tip.
    struct Case {
        const char* name;
        const char* caption;
        const char* hint;
    };
    const Case cases[] = {
        {"DBConnections", "Leggi file connessioni", "Leggi file delle connessioni disponibili"},
        {"OpenDB", "Connetti", "Connetti al database"},
        {"CloseDB", "Disconnetti", "Disconnetti dal database"},
        {"VerifyDB", "Verifica database", "Verifica struttura database"},
        {"CreateDB", "Creazione database", "Creazione/aggiornamento struttura database"},
        {"acEmptyDB", "Svuota tabella/database", "Svuota tabella o l'intero database"},
        {"actbDeleteTable", "Cancella tabella/database", "Cancella tabella o l'intero database"},
        {"CreateTriggers", "Crea Triggers", "Crea Triggers SQL"},
        {"DeleteTriggers", "Elimina Triggers", "Elimina Triggers SQL"},
        {"CreateSP", "Crea Stored Procedures", "Crea Stored Procedures"},
        {"DeleteSP", "Elimina Stored Procedures", "Elimina Stored Procedures"},
        {"CreateViews", "Crea Viste", "Crea viste logiche"},
        {"DeleteViews", "Elimina viste", "Elimina viste logiche"},
        {"CreateRelations", "Crea relazioni", "Crea relazioni (foreign keys)"},
        {"DeleteRelations", "Elimina relazioni", "Elimina relazioni (foreign keys)"},
        {"UpdateNullDates", "Date: da Zero a Null", "Trasforma le Date Zero in Null"},
        {"ViewLog", "Visualizza log", "Vializza ultimo log"},
        {"ViewScript", "Visualizza Script SQL", "Visualizza lo script SQL generato"},
        {"ImportaTabelle", "Importa struttura nel dizionario",
         "Importa la struttura delle tabelle selezionate nel dizionario"},
        {"actnExportTable", "Esporta tabella XML", "Esporta tabella come clientdataset XML"},
        {"actnImportTable", "Importa tabella XML", "Importa tabella Clientdataset XML"},
        {"VtDataSetSearch", "Ricerca", "Ricerca in tabella"},
        {"WindowClose", "Esci", ""},
    };
    // The count makes sure the list holds no action beyond the 23 checked below.
    EXPECT_EQ(form->alStruttura->ActionCount(), int(std::size(cases)));
    for (const Case& c : cases) {
        auto* action = form->findChild<QAction*>(QString::fromLatin1(c.name));
        ASSERT_NE(action, nullptr) << c.name;
        EXPECT_EQ(action->text(), QString::fromUtf8(c.caption)) << c.name;
        EXPECT_EQ(action->statusTip(), QString::fromUtf8(c.hint)) << c.name;
        // An action with no tool tip of its own reports its text as its tool tip. An empty hint,
        // as for "Esci", therefore could not match, and only its status tip is compared.
        if (*c.hint) {
            EXPECT_EQ(action->toolTip(), QString::fromUtf8(c.hint)) << c.name;
        }
    }
    EXPECT_EQ(form->ImportaTabelle->ShortCut(), QKeySequence(Qt::CTRL | Qt::Key_I));
    EXPECT_EQ(form->VtDataSetSearch->ShortCut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Gestione Database"));

    const QStringList toolbar = {"Leggi file connessioni",
                                 "Connetti",
                                 "Disconnetti",
                                 "-",
                                 "Verifica database",
                                 "Creazione database",
                                 "-",
                                 "Svuota tabella/database",
                                 "Cancella tabella/database",
                                 "-",
                                 "Crea Triggers",
                                 "Elimina Triggers",
                                 "Crea Stored Procedures",
                                 "Elimina Stored Procedures",
                                 "Crea Viste",
                                 "Elimina viste",
                                 "Crea relazioni",
                                 "Elimina relazioni",
                                 "-",
                                 "Visualizza log",
                                 "Visualizza Script SQL",
                                 "-",
                                 "Ricerca",
                                 "Importa struttura nel dizionario",
                                 "Importa tabella XML",
                                 "Esporta tabella XML",
                                 "-",
                                 "Date: da Zero a Null"};
    // 28 entries in five groups separated by "-". The order is compared exactly.
    EXPECT_EQ(Entries(form->toStruttura->actions()), toolbar);
    // Each menu takes Alt and the first letter of its caption that the other does not take.
    EXPECT_EQ(form->mnDatabase->title(), QStringLiteral("&Database"));
    // The "Database" menu: the toolbar up to the log and the script, then "Esci".
    EXPECT_EQ(Entries(form->mnDatabase->actions()), toolbar.mid(0, 21) + QStringList({"-", "Esci"}));
    EXPECT_EQ(form->mnStrutture->title(), QStringLiteral("&Strutture dati"));
    EXPECT_EQ(Entries(form->mnStrutture->actions()), QStringList({"Ricerca", "Importa struttura nel dizionario", "-",
                                                                  "Esporta tabella XML", "Importa tabella XML"}));

    // The pop-up is refilled from the toolbar's enabled buttons each time it opens: its one
    // placeholder goes, and what the idle update enabled since comes in.
    Show();
    // exec blocks in its own event loop, so a zero-time timer owned by the menu closes it from
    // inside that loop. The entries are read after exec returns, and separators are dropped so
    // only the commands are compared.
    const auto popUp = [this] {
        QTimer::singleShot(0, form->pmActions, [this] { form->pmActions->close(); });
        form->pmActions->exec(form->mapToGlobal(QPoint(10, 10)));
        QStringList items = Entries(form->pmActions->actions());
        items.removeAll(QStringLiteral("-"));
        return items;
    };
    // With no current row, no alias is highlighted. After the update, only "Leggi file
    // connessioni" is enabled, so it is the only command the pop-up takes.
    form->lbAlias->setCurrentRow(-1);
    form->alStruttura->UpdateActions();
    EXPECT_EQ(popUp(), QStringList{"Leggi file connessioni"});
    SelectAlias(QStringLiteral("OrderAndStock"));
    form->alStruttura->UpdateActions();
    EXPECT_EQ(popUp(), QStringList({"Leggi file connessioni", "Connetti"}));
}

TEST_F(DBStructureWindowTest, EnglishComesFromTheShippedRepository)
{
    // The program's start-up: the repository and the designer's translated classes.
    WexgGlobal::InitTranslationRepository(mlEnglish);
    // The translated classes are registered before the window is constructed, so the window's
    // texts come out in English when it is made.
    RegisterDesignerTrxClasses();
    {
        // Scoped so that the English window is destroyed before the multi-language state is
        // finalized and initialized again for the tests that follow.
        TfmDBStructureEnt english;
        EXPECT_EQ(english.DBConnections->text(), QStringLiteral("Read connections file"));
        EXPECT_EQ(english.OpenDB->toolTip(), QStringLiteral("Connect to the database"));
        EXPECT_EQ(english.CreateDB->text(), QStringLiteral("Create database"));
        EXPECT_EQ(english.cbScript->text(), QStringLiteral("SQL script only"));
        EXPECT_EQ(english.lbElencoDatabase->text(), QStringLiteral("Database list"));
        EXPECT_EQ(english.pcDatabase->tabText(english.pcDatabase->indexOf(english.tsRiepilogo)),
                  QStringLiteral("Summary"));
        EXPECT_EQ(english.gbOpzioni->title(), QStringLiteral("Database update options"));
        EXPECT_EQ(english.mnStrutture->title(), QStringLiteral("D&ata structures"));
        english.show();
        test::SaveScreenshot(&english, QStringLiteral("fmDBStructureEnt_english"));
    }
    FinalizeMultiLanguage();
    InitializeMultiLanguage();
}

// ---- Aliases and showing ----------------------------------------------------------------------

TEST_F(DBStructureWindowTest, TheAliasesAreSortedAndTheSummaryKeepsFileOrderWithThePasswordMasked)
{
    // Written before Show, which reads the file. The sections are out of alphabetical order, and
    // the blob format appears in three letter cases and as a non-XML value.
    folder.Write(QStringLiteral("dbxconnections.ini"),
                 "[Zeta]\r\nDriverName=Interbase\r\nDatabase=z.fdb\r\nPASSWORD=secret\r\nUser_Name=SYSDBA\r\n"
                 "[Upper]\r\nBlobStreamFormat=SFXML\r\n[Lower]\r\nblobstreamformat=sfxml\r\n"
                 "[Other]\r\nBlobStreamFormat=sfBinary\r\n[Alpha]\r\nDriverName=Interbase\r\n");
    Show();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Gestione Database"));
    EXPECT_EQ(Items(form->lbAlias), (QStringList{"Alpha", "Lower", "Other", "Upper", "Zeta"}));
    SelectAlias(QStringLiteral("Zeta"));
    // A title row plus Zeta's four parameters in file order: DriverName, Database, PASSWORD and
    // User_Name. The password is masked even though its key is uppercase.
    ASSERT_EQ(form->sgRiepilogo->rowCount(), 5);
    EXPECT_EQ(Row(form->sgRiepilogo, 0), (QStringList{"Parametro", "Valore"}));
    EXPECT_EQ(Row(form->sgRiepilogo, 1), (QStringList{"DriverName", "Interbase"}));
    EXPECT_EQ(Row(form->sgRiepilogo, 3), (QStringList{"PASSWORD", "********"}));
    EXPECT_EQ(Row(form->sgRiepilogo, 4), (QStringList{"User_Name", "SYSDBA"}));
    test::SaveScreenshot(form.get(), QStringLiteral("fmDBStructureEnt_Riepilogo"));

    // The box follows the alias's blob format, whatever the letter case.
    struct Case {
        const char* alias;
        bool blobXml;
    };
    // Upper (SFXML) and Lower (sfxml) tick the box. Other (sfBinary), and Alpha and Zeta without
    // the key, leave it unticked. Lower comes back after Other so that the box is seen to follow
    // each selection both ways.
    for (const Case& c : {Case{"Upper", true}, Case{"Alpha", false}, Case{"Lower", true}, Case{"Other", false},
                          Case{"Lower", true}, Case{"Zeta", false}}) {
        SelectAlias(QString::fromLatin1(c.alias));
        EXPECT_EQ(form->cbBlobXml->isChecked(), c.blobXml) << c.alias;
    }
}

TEST_F(DBStructureWindowTest, AFileWithoutSectionsLeavesTheListEmptyAndConnectDisabled)
{
    // A key before any section header belongs to no alias, so the list stays empty.
    folder.Write(QStringLiteral("dbxconnections.ini"), "; no aliases\r\nDriverName=Interbase\r\n");
    Show();
    EXPECT_EQ(form->lbAlias->count(), 0);
    form->alStruttura->UpdateActions();
    EXPECT_FALSE(form->OpenDB->isEnabled());
    EXPECT_TRUE(form->DBConnections->isEnabled());
    EXPECT_FALSE(form->CloseDB->isEnabled());
    EXPECT_FALSE(form->pcDatabase->isTabVisible(form->pcDatabase->indexOf(form->tsStrutture)));
}

// The list's focus row is no choice: "Connetti" waits for an alias the user highlights, and goes
// with the highlight when it is taken away or the list is read again.
TEST_F(DBStructureWindowTest, ConnectIsEnabledForAHighlightedAliasOnly)
{
    Show();
    ASSERT_EQ(Items(form->lbAlias), (QStringList{"Asking", "OrderAndStock"}));
    // The enabled state is read after an idle update. Between updates it would keep the value from
    // the last one.
    const auto enabled = [this] {
        form->alStruttura->UpdateActions();
        return form->OpenDB->isEnabled();
    };
    // The focus comes by the keyboard: the first row gets the focus frame, not the highlight.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->lbAlias->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(form->lbAlias->currentRow(), 0);
    EXPECT_TRUE(form->lbAlias->selectedItems().isEmpty());
    EXPECT_FALSE(enabled());
    EXPECT_EQ(form->sgRiepilogo->rowCount(), 0);

    // A real mouse click in the viewport at the row's centre, with optional modifiers, so the list
    // applies its own selection rules.
    const auto click = [this](int row, Qt::KeyboardModifiers modifiers = {}) {
        const QRect rect = form->lbAlias->visualItemRect(form->lbAlias->item(row));
        QTest::mouseClick(form->lbAlias->viewport(), Qt::LeftButton, modifiers, rect.center());
    };
    click(1);
    EXPECT_TRUE(enabled());
    EXPECT_EQ(Row(form->sgRiepilogo, 1), (QStringList{"DriverName", "Interbase"}));
    // Ctrl+click takes the highlight away from the row, which keeps the focus.
    click(1, Qt::ControlModifier);
    EXPECT_TRUE(form->lbAlias->selectedItems().isEmpty());
    EXPECT_FALSE(enabled());
    // The keyboard highlights as it moves.
    QTest::keyClick(form->lbAlias, Qt::Key_Up);
    EXPECT_EQ(form->lbAlias->selectedItems().value(0)->text(), QStringLiteral("Asking"));
    EXPECT_TRUE(enabled());
    // The list read again has no alias highlighted.
    Run(form->DBConnections);
    EXPECT_FALSE(enabled());
    EXPECT_FALSE(form->CloseDB->isEnabled());
}

TEST_F(DBStructureWindowTest, ShowingPresetsTheBoxesFromTheSettingsAndTheFilters)
{
    // The sample's settings tick every upgrade box, the relations' too (off by default).
    form->cbUpdateRelations->setChecked(false);
    form->cbPO->setChecked(false);
    // Both Host filters are switched on before Show. The module filter then reads Sales from
    // CurrentModuleName, and the table filter reads ORDERROW.
    moduleFilter = true;
    tableFilter = QStringLiteral("ORDERROW");
    Show();
    for (QCheckBox* box : {form->cbPO, form->cbUpdateViews, form->cbUpdateRelations, form->cbUpdateTriggers,
                           form->cbUpdateSP, form->cbExecuteScripts, form->cbUsaFiltroAttivo, form->cbUsaFiltroModuli})
        EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
    // cbPO stays ticked but cannot be changed by the user, and neither can the XML blob box.
    EXPECT_FALSE(form->cbPO->isEnabled());
    EXPECT_FALSE(form->cbBlobXml->isEnabled());
    EXPECT_EQ(form->lbModulo->text(), QStringLiteral("Sales"));
    EXPECT_EQ(form->CurrentModuleFilter(), QStringLiteral("Sales"));
    EXPECT_EQ(form->CurrentTableFilter(), QStringLiteral("ORDERROW"));
    // The DataPump folder sits under the dictionary folder given by the Host, with a trailing
    // delimiter.
    EXPECT_EQ(form->DataPumpFolder(), IncludeTrailingPathDelimiter(folder.Path()) + QStringLiteral("DataPump/"));
    // By hand: the current table, and nothing once unticked.
    QTest::mouseClick(form->cbUsaFiltroAttivo, Qt::LeftButton);
    EXPECT_EQ(form->CurrentTableFilter(), QString());
    EXPECT_EQ(form->lbFiltroAttivo->text(), QString());
    QTest::mouseClick(form->cbUsaFiltroAttivo, Qt::LeftButton);
    EXPECT_EQ(form->CurrentTableFilter(), QStringLiteral("CUSTOMER"));

    // After a hide with both Host filters off, the next Show unticks both boxes again, so a preset
    // holds only for the show that found it.
    form->hide();
    moduleFilter = false;
    tableFilter.clear();
    Show();
    EXPECT_FALSE(form->cbUsaFiltroModuli->isChecked());
    EXPECT_FALSE(form->cbUsaFiltroAttivo->isChecked());
    EXPECT_EQ(form->CurrentModuleFilter(), QString());
    EXPECT_EQ(form->CurrentTableFilter(), QString());
}

// ---- Connecting -------------------------------------------------------------------------------

TEST_F(DBStructureWindowTest, AMissingEmbeddedFileIsCreatedOnConfirmationAndTheLoginIsAnsweredInTheDialog)
{
    Show();
    // The Asking section has no Password, so connecting needs the login dialog, and its embedded
    // file does not exist yet.
    SelectAlias(QStringLiteral("Asking"));
    const QString file = folder.File(QStringLiteral("Asking.fdb"));
    // "No": nothing is made, nothing opens.
    Run(form->OpenDB, {mrNo});
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first(), QStringLiteral("Il file del database \"%1\" non esiste: crearlo vuoto?").arg(file));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(form->dmQxDbManager()->SQLMetaData()->Connected());

    int logins = 0;
    // The login is shown so that a real click on OK sets its modal result, which is returned as
    // the dialog's outcome. The user name comes from the alias, and the password field starts
    // empty.
    loginAnswer = [&logins](TfmLoginDB* login) {
        ++logins;
        login->show();
        EXPECT_EQ(login->edUserName->text(), QStringLiteral("SYSDBA"));
        EXPECT_TRUE(login->edPassword->text().isEmpty());
        QTest::mouseClick(login->bbOK, Qt::LeftButton);
        login->hide();
        return int(login->ModalResult());
    };
    // Yes makes the empty file. Exactly one login follows, and the connection opens.
    Run(form->OpenDB, {mrYes});
    EXPECT_EQ(logins, 1);
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(form->dmQxDbManager()->SQLMetaData()->Connected());
    // Once connected, the alias list, "Connetti" and the reading of the connections file are
    // locked, and the structures page and "Creazione database" are offered.
    form->alStruttura->UpdateActions();
    EXPECT_FALSE(form->lbAlias->isEnabled());
    EXPECT_TRUE(form->pcDatabase->isTabVisible(form->pcDatabase->indexOf(form->tsStrutture)));
    EXPECT_FALSE(form->OpenDB->isEnabled());
    EXPECT_FALSE(form->DBConnections->isEnabled());
    EXPECT_TRUE(form->CreateDB->isEnabled());
    // Esc closes the window and disconnects.
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->dmQxDbManager()->SQLMetaData()->Connected());
    form->alStruttura->UpdateActions();
    EXPECT_TRUE(form->lbAlias->isEnabled());
}

TEST_F(DBStructureWindowTest, BadAliasesGiveAClearErrorAndLeaveTheWindowUsable)
{
    // NoFolder points inside a folder that does not exist, and SqlServer names a driver other than
    // Interbase. Each is expected to fail on its own message.
    folder.Write(QStringLiteral("dbxconnections.ini"),
                 "[NoFolder]\r\nDriverName=Interbase\r\nDatabase={DictionaryPath}\\nowhere\\x.fdb\r\n"
                 "User_Name=SYSDBA\r\nPassword=x\r\n"
                 "[SqlServer]\r\nDriverName=MSSQL\r\nHostName=server\r\nDatabase=db\r\nUser_Name=sa\r\n"
                 "Password=x\r\n");
    Show();
    struct Case {
        const char* alias;
        const char* error;
    };
    const QString nowhere = QDir(folder.Path()).filePath(QStringLiteral("nowhere"));
    for (const Case& c : {Case{"NoFolder", "La cartella del database"}, Case{"SqlServer", "MSSQL"}}) {
        SCOPED_TRACE(c.alias);
        SelectAlias(QString::fromLatin1(c.alias));
        // A fresh recorder per case, so each case must produce exactly one error of its own.
        test::RecordedErrors errors;
        Run(form->OpenDB);
        ASSERT_EQ(errors.Messages.size(), 1);
        EXPECT_TRUE(errors.Messages.first().contains(QString::fromLatin1(c.error)))
            << errors.Messages.first().toStdString();
        EXPECT_FALSE(form->dmQxDbManager()->SQLMetaData()->Connected());
        form->alStruttura->UpdateActions();
        EXPECT_TRUE(form->OpenDB->isEnabled());
        EXPECT_TRUE(form->lbAlias->isEnabled());
    }
    // Connecting to NoFolder neither creates the missing folder nor is asked to.
    EXPECT_FALSE(QFileInfo::exists(nowhere));
}

// ---- Building ---------------------------------------------------------------------------------

TEST_F(DBStructureWindowTest, CreationBuildsTheDictionaryTablesAndVerificationEndsInItsLog)
{
    Connect();
    // A build that meets no error says what it did: every table made; built again, every table
    // found as the dictionary has it.
    const QStringList first = Build().Lines;
    // The build asks exactly this one confirmation, naming the alias.
    EXPECT_EQ(asked, QStringList{"Confermi operazione: Creazione/aggiornamento database \"OrderAndStock\"?"});
    // The progress bar's range is set from CommandMaximum for the build, and the progress window
    // is hidden again once the build is over.
    EXPECT_EQ(progress.pb->maximum(), form->CommandMaximum(form->CreateDB));
    EXPECT_FALSE(progress.isVisible());
    const QStringList tables = DictionaryTables();
    ASSERT_FALSE(tables.isEmpty());
    EXPECT_EQ(IsqlTables(Database()), tables);
    // The last line of a clean run. The elapsed seconds in the middle vary, so only the start and
    // the end are compared.
    const auto finished = [](const QString& line) {
        return line.startsWith(QStringLiteral("Creazione/aggiornamento database \"OrderAndStock\": terminata in ")) &&
               line.endsWith(QStringLiteral(" secondi, 0 errori, 0 avvisi"));
    };
    ASSERT_GE(first.size(), 3) << first.join(u'\n').toStdString();
    // On an empty database every dictionary table is created. With 8 tables the line reads
    // "Tabelle create: 8, modificate: 0, invariate: 0", and the "Create: " line names all 8.
    EXPECT_EQ(first[0], QStringLiteral("Tabelle create: %1, modificate: 0, invariate: 0").arg(tables.size()));
    EXPECT_EQ(NamedTables(first, QStringLiteral("Create: ")), tables);
    EXPECT_TRUE(finished(first.last())) << first.last().toStdString();
    const QStringList again = Build().Lines;
    // The second build finds everything unchanged. Its log is only the count line and the final
    // line, with no named tables.
    ASSERT_EQ(again.size(), 2) << again.join(u'\n').toStdString();
    EXPECT_EQ(again[0], QStringLiteral("Tabelle create: 0, modificate: 0, invariate: %1").arg(tables.size()));
    EXPECT_TRUE(finished(again[1])) << again[1].toStdString();

    // Verifying writes no script: even with the box ticked it ends in its log.
    Exec(QStringLiteral("ALTER TABLE CATEGORY DROP NAME"));
    // The script box is ticked to show that verification ignores it and still ends in its log.
    form->cbScript->setChecked(true);
    Run(form->VerifyDB, {mrYes});
    const ShownLog verified = Shown();
    EXPECT_EQ(verified.Title, QStringLiteral("Verifica database \"OrderAndStock\""));
    EXPECT_TRUE(verified.Lines.join(u'\n').contains(QStringLiteral("\"CATEGORY\"")))
        << verified.Lines.join(u'\n').toStdString();
    // The log stays for "Visualizza log"; a verification leaves no script to show.
    Run(form->ViewLogAction);
    EXPECT_EQ(Shown().Title, QString());
    EXPECT_EQ(Shown().Lines, verified.Lines);
    form->alStruttura->UpdateActions();
    EXPECT_FALSE(form->ViewScriptAction->isEnabled());

    // The data page opens the rows dataset, and the columns page closes it again, so rows are read
    // only while they are on show.
    form->pcDatabase->setCurrentWidget(form->tsStrutture);
    GoToTable(QStringLiteral("CUSTOMER"));
    form->pcStruttura->setCurrentWidget(form->tsDati);
    EXPECT_TRUE(form->dmQxDbManager()->tbDati()->Active());
    EXPECT_TRUE(form->dmQxDbManager()->tbCampiTabella()->Active());
    test::SaveScreenshot(form.get(), QStringLiteral("fmDBStructureEnt_Strutture"));
    form->pcStruttura->setCurrentWidget(form->tsColonne);
    EXPECT_FALSE(form->dmQxDbManager()->tbDati()->Active());

    // The grids sit out a run and come back bound, the columns grid still hiding what it hides.
    const auto shownColumns = [this] {
        QStringList shown;
        const TDBGridColumns& columns = form->dgColumns->Columns();
        for (int i = 0; i < columns.Count(); ++i)
            if (columns.Items(i)->Visible())
                shown << columns.Items(i)->FieldName();
        return shown;
    };
    const QStringList before = shownColumns();
    ASSERT_FALSE(before.isEmpty());
    EXPECT_FALSE(before.contains(QStringLiteral("TableName"), Qt::CaseInsensitive));
    // A zero-interval timer fires whenever the event loop runs, including while the progress
    // window processes events during a command. Each tick seen with progress on show checks
    // whether either data source is still bound.
    int boundWhileRunning = 0;
    int seenWhileRunning = 0;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!progress.isVisible())
            return;
        ++seenWhileRunning;
        boundWhileRunning += form->dsTabelle->DataSet() != nullptr || form->dsCampiTabella->DataSet() != nullptr;
    });
    watch.start();
    Run(form->CreateViews);
    watch.stop();
    EXPECT_GT(seenWhileRunning, 0);
    // No tick during the run found a bound data source. Afterwards both are bound to their
    // datasets again, and the same columns are visible.
    EXPECT_EQ(boundWhileRunning, 0);
    EXPECT_EQ(form->dsTabelle->DataSet(), form->dmQxDbManager()->tbTabelle());
    EXPECT_EQ(form->dsCampiTabella->DataSet(), form->dmQxDbManager()->tbCampiTabella());
    EXPECT_EQ(shownColumns(), before);
}

TEST_F(DBStructureWindowTest, EscAtTheSecondTableShowsTheInterruptionThenTheLogOfWhatRan)
{
    Connect();
    const QString creating = QStringLiteral("Creazione/aggiornamento della tabella \"");
    QStringList announced;
    bool progressShownAtError = true;
    QTimer watch;
    watch.setInterval(0);
    // Takes the table name between the quotes of the progress text. "Creazione/aggiornamento della
    // tabella \"CUSTOMER\"…" gives CUSTOMER. Each new name is added once, and while two have been
    // seen Esc is pressed on the progress window.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QString text = progress.lbDescrizione->text();
        if (!progress.isVisible() || !text.startsWith(creating))
            return;
        const QString table = text.mid(creating.size()).section(u'"', 0, 0);
        if (announced.isEmpty() || announced.last() != table)
            announced << table;
        if (announced.size() == 2)
            QTest::keyClick(&progress, Qt::Key_Escape);
    });
    watch.start();
    test::RecordedErrors errors;
    // Every exception reported is recorded, together with whether the progress window was still on
    // show at that moment.
    TApplication::Instance()->OnException = [&](const Exception& e) {
        errors.Messages << e.Message();
        progressShownAtError = progress.isVisible();
    };
    const ShownLog shown = Build();
    watch.stop();
    ASSERT_EQ(announced.size(), 2);
    // The user's Esc surfaces as exactly this one error. The progress window is already hidden
    // when it is reported.
    EXPECT_EQ(errors.Messages, QStringList{QStringLiteral("Operazione interrotta dall'utente")});
    EXPECT_FALSE(progressShownAtError);
    // The tables made before the Esc stay, each named in the log; the one on show was never made.
    // (The progress window lets events run once a frame, so the tables seen need not be neighbours,
    // and a table seen may be one the dictionary does not build.)
    EXPECT_FALSE(shown.Lines.isEmpty());
    EXPECT_EQ(shown.Title, QStringLiteral("Creazione/aggiornamento database \"OrderAndStock\""));
    const QStringList tables = IsqlTables(Database());
    EXPECT_FALSE(tables.isEmpty());
    // Every table that exists after the interruption must be named by the log as created.
    for (const QString& table : tables)
        EXPECT_TRUE(shown.Lines.contains(QStringLiteral("Creo la struttura della tabella \"%1\"").arg(table)))
            << table.toStdString();
    // The second table announced was in progress when Esc arrived, so it must not exist.
    EXPECT_FALSE(tables.contains(announced[1].toUpper())) << announced.join(u' ').toStdString();
}

// The summary names the tables made, changed and stopped by an error, as isql-fb finds them.
// "Usa \"Alter Table\"" waits for the connection, which sets it: a tick given before would be
// lost; one given after reaches the build, whose log then says what the upgrade left undone.
TEST_F(DBStructureWindowTest, TheSummaryNamesTheTablesAndTheAlterTickGivenOnceConnectedHolds)
{
    Show();
    // Before connecting, the box is disabled, so this click changes nothing.
    QTest::mouseClick(form->cbUseAlterTable, Qt::LeftButton);
    EXPECT_FALSE(form->cbUseAlterTable->isEnabled());
    EXPECT_FALSE(form->cbUseAlterTable->isChecked());
    // Connecting enables the box and leaves it unticked, whatever was clicked earlier.
    Connect();
    ASSERT_TRUE(form->cbUseAlterTable->isEnabled());
    EXPECT_FALSE(form->cbUseAlterTable->isChecked());
    const QStringList tables = DictionaryTables();
    const QStringList built = Build().Lines;
    // The "Create: " line names exactly the tables isql-fb finds after the first build.
    EXPECT_EQ(NamedTables(built, QStringLiteral("Create: ")), IsqlTables(Database()));

    // Ticked after connecting, so the tick survives until the build reads it.
    QTest::mouseClick(form->cbUseAlterTable, Qt::LeftButton);
    ASSERT_TRUE(form->cbUseAlterTable->isChecked());
    // CATEGORY lacks a column; PRODUCT has one too many, which a view outside the dictionary holds.
    Exec(QStringLiteral("ALTER TABLE CATEGORY DROP NAME"));
    Exec(QStringLiteral("ALTER TABLE PRODUCT ADD EXTRA INTEGER"));
    Exec(QStringLiteral("CREATE VIEW V_EXTRA AS SELECT EXTRA FROM PRODUCT"));
    const QStringList log = Build().Lines;
    const QString shown = log.join(u'\n');
    // Afterwards CATEGORY has NAME again, and PRODUCT still has EXTRA because the view blocks the
    // drop.
    const QString structure = Isql(Database(), QStringLiteral("SHOW TABLE CATEGORY;\nSHOW TABLE PRODUCT;\n"));
    EXPECT_TRUE(structure.contains(QRegularExpression(QStringLiteral("(^|\\n)NAME\\s+VARCHAR"))))
        << structure.toStdString();
    EXPECT_TRUE(structure.contains(QRegularExpression(QStringLiteral("(^|\\n)EXTRA\\s+INTEGER"))))
        << structure.toStdString();
    // Two tables are set apart from the unchanged count: CATEGORY, counted as modified, and
    // PRODUCT, which is left out because of its error. With 8 tables the line reads "Tabelle
    // create: 0, modificate: 1, invariate: 6".
    EXPECT_TRUE(log.contains(QStringLiteral("Tabelle create: 0, modificate: 1, invariate: %1").arg(tables.size() - 2)))
        << shown.toStdString();
    EXPECT_EQ(NamedTables(log, QStringLiteral("Modificate: ")), QStringList{QStringLiteral("CATEGORY")});
    EXPECT_EQ(NamedTables(log, QStringLiteral("Non aggiornate per errore: ")), QStringList{QStringLiteral("PRODUCT")});
    // Only the road of "Alter Table" says what it did before the error.
    EXPECT_TRUE(log.contains(QStringLiteral("Fallito sulla tabella \"PRODUCT\": eliminazione del campo EXTRA")))
        << shown.toStdString();
    // The single failure is counted in the final line.
    EXPECT_TRUE(log.last().endsWith(QStringLiteral(" secondi, 1 errori, 0 avvisi"))) << shown.toStdString();
}

// ---- The commands -----------------------------------------------------------------------------

TEST_F(DBStructureWindowTest, TheMaximaFollowTheCountsAndTheBoxes)
{
    Connect();
    TdmQxDBManager* m = form->dmQxDbManager();
    // t tables, v views, p procedures and s scripts, as the manager counts them. The expected
    // maxima below are built from these values.
    const int t = m->GetTablesCount();
    const int v = m->GetViewsCount();
    const int p = m->GetStoredProcCount();
    const int s = m->GetScriptsCount();
    // The sample: one view, one procedure, two scripts.
    EXPECT_EQ(v, 1);
    EXPECT_EQ(p, 1);
    EXPECT_EQ(s, 2);
    EXPECT_GT(t, 5);
    // These five boxes are ticked or unticked together for each case. The maximum of each command
    // depends only on them and on the counts.
    QCheckBox* boxes[] = {form->cbUpdateViews, form->cbUpdateSP, form->cbUpdateRelations, form->cbUpdateTriggers,
                          form->cbExecuteScripts};
    struct Case {
        TContainedAction* action;
        bool ticked;
        int maximum;
    };
    // With the sample's v = 1, p = 1, s = 2 and, for instance, t = 8, a build with every box
    // ticked comes to 8 + 2 + 4 + 32 + 4 = 50. With the boxes unticked it is just 8, one step per
    // table. The export's maximum is the number of rows in the tables list, not t.
    const Case cases[] = {
        {form->CreateDB, false, t},
        {form->CreateDB, true, t + 2 * v + 4 * p + 4 * t + 2 * s},
        {form->VerifyDB, true, t + p + v},
        {form->acEmptyDB, false, t + v},
        {form->acEmptyDB, true, t + v + 4 * t},
        {form->actbDeleteTable, false, t + v},
        {form->actbDeleteTable, true, t + v + 2 * t},
        {form->CreateViews, true, v},
        {form->DeleteSP, true, p},
        {form->CreateTriggers, true, t},
        {form->DeleteRelations, false, t},
        {form->UpdateNullDates, true, t},
        {form->actnImportTable, false, t},
        {form->actnImportTable, true, 5 * t},
        {form->actnExportTable, true, m->tbTabelle()->RecordCount()},
    };
    for (const Case& c : cases) {
        for (QCheckBox* box : boxes)
            box->setChecked(c.ticked);
        EXPECT_EQ(form->CommandMaximum(c.action), c.maximum) << c.action->objectName().toStdString() << c.ticked;
    }
}

TEST_F(DBStructureWindowTest, EmptyAndDeleteActOnTheDatabaseOrTheCurrentTableByPage)
{
    Connect();
    Build();
    // One row each in PAYMENTTERM and CATEGORY, so emptying one table is seen to leave the other
    // table's row alone.
    Exec(QStringLiteral("INSERT INTO PAYMENTTERM (CLASS, ID, DX, DAYS) VALUES ('TQxPaymentTerm', 'P1', '30', 30)"));
    Exec(ExtraCategory());

    // The structures page: the current table only, with its own confirmation and no outcome.
    GoToTable(QStringLiteral("PAYMENTTERM"));
    asked.clear();
    // On the structures page the command acts on the current table only. It asks one question
    // naming that table and shows no log.
    Run(form->acEmptyDB, {mrYes});
    EXPECT_EQ(asked, QStringList{"Confermi operazione: Svuotamento tabella \"PAYMENTTERM\"?"});
    EXPECT_TRUE(logs.empty());
    EXPECT_EQ(IsqlCount(QStringLiteral("PAYMENTTERM")), 0);
    EXPECT_EQ(IsqlCount(QStringLiteral("CATEGORY")), 1);
    GoToTable(QStringLiteral("PAYMENTTERM"));
    asked.clear();
    Run(form->actbDeleteTable, {mrYes});
    EXPECT_EQ(asked, QStringList{"Confermi operazione: Eliminazione tabella \"PAYMENTTERM\"?"});
    EXPECT_TRUE(logs.empty());
    // After the table is dropped, the tables list is open again, and the database holds every
    // dictionary table except PAYMENTTERM.
    EXPECT_TRUE(form->dmQxDbManager()->tbTabelle()->Active());
    QStringList expected = DictionaryTables();
    expected.removeAll(QStringLiteral("PAYMENTTERM"));
    EXPECT_EQ(IsqlTables(Database()), expected);

    // The summary page: the whole database.
    form->pcDatabase->setCurrentWidget(form->tsRiepilogo);
    Run(form->acEmptyDB, {mrYes});
    EXPECT_EQ(IsqlCount(QStringLiteral("CATEGORY")), 0);
    Run(form->actbDeleteTable, {mrYes});
    EXPECT_EQ(IsqlTables(Database()), QStringList());
}

TEST_F(DBStructureWindowTest, TheStoredProcedureCommandsCallTheManagerTwiceSystemFirstThenLast)
{
    Connect();
    Build();
    // Cleared after the build, so only the two commands below are recorded.
    TRecordingDBStructure::Calls().clear();
    Run(form->CreateSP);
    Run(form->DeleteSP);
    // Creation does the system procedures first, then all of them. Deletion does all of them
    // first, then the system ones.
    EXPECT_EQ(TRecordingDBStructure::Calls(), (QStringList{"create system", "create all", "drop all", "drop system"}));
}

// Each command with the script box ticked: the database is left as it was, and what is shown is
// the script (nothing for an empty one). The build's script makes the same tables on a new file.
TEST_F(DBStructureWindowTest, ScriptOnlyRunsTouchNothingAndShowTheScript)
{
    Connect();
    // A table outside the dictionary, holding one row. ReopenMetadata makes the window see it.
    Exec(QStringLiteral("CREATE TABLE KEEP (ID INTEGER)"));
    Exec(QStringLiteral("INSERT INTO KEEP VALUES (1)"));
    form->dmQxDbManager()->ReopenMetadata();
    form->cbScript->setChecked(true);

    // With the script box ticked, the build shows the script it generated, and "Visualizza Script
    // SQL" shows the same lines again.
    const ShownLog built = Build();
    EXPECT_EQ(built.Title, QStringLiteral("Script SQL generato"));
    ASSERT_FALSE(built.Lines.isEmpty());
    Run(form->ViewScriptAction);
    EXPECT_EQ(Shown().Title, QStringLiteral("Script SQL generato"));
    EXPECT_EQ(Shown().Lines, built.Lines);
    // The database still holds only KEEP, so the script-only build changed nothing.
    EXPECT_EQ(IsqlTables(Database()), QStringList{"KEEP"});
    const QString scripted = folder.File(QStringLiteral("scripted.fdb"));
    // Replaying the shown script on a new file creates exactly the dictionary tables, so the
    // script is complete on its own.
    CreateFirebirdDatabase(scripted);
    Isql(scripted, built.Lines.join(QStringLiteral("\n")));
    EXPECT_EQ(IsqlTables(scripted), DictionaryTables());

    // Build the real database, then script every other command over it.
    form->cbScript->setChecked(false);
    Build();
    Exec(
        QStringLiteral("INSERT INTO CUSTOMER (CLASS, ID, DX, CODE, COMPANYNAME) VALUES ('TQxCustomer', 'C1', 'Rossi', "
                       "'C1', 'Rossi')"));
    form->cbScript->setChecked(true);
    // What the database holds: its tables, rows, triggers, procedures, views and foreign keys.
    const auto state = [this] {
        return IsqlTables(Database()).join(u' ') +
               Isql(Database(), QStringLiteral("SELECT (SELECT COUNT(*) FROM CUSTOMER), "
                                               "(SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$SYSTEM_FLAG = 0), "
                                               "(SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$SYSTEM_FLAG = 0), "
                                               "(SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NOT NULL "
                                               "AND RDB$SYSTEM_FLAG = 0), "
                                               "(SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE "
                                               "RDB$CONSTRAINT_TYPE = 'FOREIGN KEY') FROM RDB$DATABASE;\n"));
    };
    const QString before = state();
    // The regex reads the five counts as 1 customer, at least one trigger, 1 procedure, 1 view and
    // at least one foreign key. This proves there is something for each command to leave
    // untouched.
    EXPECT_TRUE(before.contains(QRegularExpression(QStringLiteral("\\s1\\s+[1-9]\\d*\\s+1\\s+1\\s+[1-9]"))))
        << before.toStdString();
    struct Case {
        TContainedAction* action;
        bool confirmed;
        bool summaryPage;
        const char* statement;  // in the script shown
    };
    // Each case gives the command, whether it asks a question (answered Yes), whether it runs from
    // the summary page or on CUSTOMER, and a statement its script must contain. Since none of them
    // touches the database, their order does not matter.
    const Case cases[] = {
        {form->acEmptyDB, true, false, "DELETE FROM CUSTOMER"},
        {form->UpdateNullDates, true, true, "UPDATE SALESORDER SET CREATEDAT = NULL"},
        {form->DeleteTriggers, false, true, "DROP TRIGGER"},
        {form->DeleteRelations, false, true, "ALTER TABLE"},
        {form->DeleteViews, false, true, "DROP VIEW"},
        {form->DeleteSP, false, true, "DROP PROCEDURE"},
        {form->CreateTriggers, false, true, "CREATE OR ALTER TRIGGER"},
        {form->acEmptyDB, true, true, "DELETE FROM"},
        {form->actbDeleteTable, true, false, "DROP TABLE CUSTOMER"},
        {form->actbDeleteTable, true, true, "DROP TABLE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action->objectName().toStdString() + (c.summaryPage ? " summary" : " table"));
        if (c.summaryPage)
            form->pcDatabase->setCurrentWidget(form->tsRiepilogo);
        else
            GoToTable(QStringLiteral("CUSTOMER"));
        if (c.confirmed)
            Run(c.action, {mrYes});
        else
            Run(c.action);
        const ShownLog shown = Shown();
        EXPECT_EQ(shown.Title, QStringLiteral("Script SQL generato"));
        EXPECT_TRUE(shown.Lines.join(u'\n').contains(QString::fromLatin1(c.statement)))
            << shown.Lines.join(u'\n').toStdString();
    }
    // After every scripted command, the tables and all five counts are exactly as before.
    EXPECT_EQ(state(), before);
}

// ---- The data page ----------------------------------------------------------------------------

// What a grid paints, row by row: its titles first, then a line of cell texts per record shown.
QList<QStringList> Painted(TDBGrid* grid)
{
    // The map is keyed by painted row, so rows come out in ascending order, with the titles first.
    // The indicator column is skipped. A grid with one record thus gives two lists, the titles and
    // that record's cells.
    std::map<int, QStringList> rows;
    for (const TGridPaintItem& item : grid->PaintPlan())
        if (item.Kind == TGridPaintItem::pkText && item.Col >= grid->IndicatorOffset())
            rows[item.Row] << item.Text;
    QList<QStringList> painted;
    for (const auto& [row, texts] : rows)
        painted << texts;
    return painted;
}

void ClickTab(QTabWidget* pages, QWidget* page)
{
    QTabBar* tabs = pages->tabBar();
    // A real click on the tab's centre, as a user would change pages. The assert confirms the page
    // did change.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(pages->indexOf(page)).center());
    ASSERT_EQ(pages->currentWidget(), page);
}

// Clicks the cell of the grid that paints the text.
void ClickGridText(TDBGrid* grid, const QString& text)
{
    // Clicks the first cell below the titles whose painted text matches exactly, so it finds only
    // rows that are on screen.
    for (const TGridPaintItem& item : grid->PaintPlan())
        if (item.Kind == TGridPaintItem::pkText && item.Row >= grid->TitleOffset() && item.Text == text) {
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(item.Col, item.Row).center());
            return;
        }
    ADD_FAILURE() << text.toStdString() << " is not in the grid";
}

// Whatever road leads back to a table, the "Dati" page shows that table's rows under its own
// titles; disconnected, it shows nothing.
TEST_F(DBStructureWindowTest, TheDataPageShowsTheRowsOfTheTableClickedAfterEveryRoad)
{
    Connect();
    Build();
    // One row in each of two tables, so the data page can tell the two tables apart by their key
    // and titles.
    Exec(QStringLiteral("INSERT INTO PAYMENTTERM (CLASS, ID, DX, DAYS) VALUES ('TQxPaymentTerm', 'P1', '30', 30)"));
    Exec(ExtraCategory());

    // The buttons of the toolbar, clicked once the idle update has enabled them.
    const auto click = [this](TContainedAction* action) {
        form->alStruttura->UpdateActions();
        QWidget* button = form->toStruttura->widgetForAction(action);
        ASSERT_NE(button, nullptr) << action->objectName().toStdString();
        ASSERT_TRUE(button->isEnabled()) << action->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    };
    const auto clickTable = [this](const QString& table) {
        ClickTab(form->pcDatabase, form->tsStrutture);
        for (const TGridPaintItem& item : form->dgTabelle->PaintPlan())
            if (item.Kind == TGridPaintItem::pkText && item.Row >= form->dgTabelle->TitleOffset() &&
                item.Text == table) {
                QTest::mouseClick(form->dgTabelle->viewport(), Qt::LeftButton, {},
                                  form->dgTabelle->CellRect(item.Col, item.Row).center());
                return;
            }
        ADD_FAILURE() << table.toStdString() << " is not in the tables grid";
    };
    // Connects again the way a user would. The file exists by now, so no question is asked.
    const auto reconnect = [&] {
        SelectAlias(QStringLiteral("OrderAndStock"));
        click(form->OpenDB);
        ASSERT_TRUE(form->dmQxDbManager()->SQLMetaData()->Connected());
    };
    // A table's rows as the data grid shows them: among its column titles some of the table's
    // own and none of the other table's, and the key of its one row among the cells it paints.
    struct Rows {
        QString Table;
        QStringList Titles;
        QString OtherTitle;
        QString Id;
    };
    // CATEGORY must show CODE and NAME but not DAYS, with X9 in its one row. PAYMENTTERM must show
    // DAYS but not CODE, with P1 in its row.
    const Rows category{QStringLiteral("CATEGORY"), {"CODE", "NAME"}, QStringLiteral("DAYS"), QStringLiteral("X9")};
    const Rows payment{QStringLiteral("PAYMENTTERM"), {"DAYS"}, QStringLiteral("CODE"), QStringLiteral("P1")};
    const auto titles = [this] {
        QStringList captions;
        for (int i = 0; i < form->dgElenco->Columns().Count(); ++i)
            captions << form->dgElenco->Columns()[i]->Title()->Caption();
        return captions;
    };
    // The titles are checked on the grid's columns, and the rows on what is painted. Exactly two
    // painted lines mean the titles plus the one row.
    const auto expectShown = [&](const Rows& rows) {
        const QStringList captions = titles();
        for (const QString& title : rows.Titles)
            EXPECT_TRUE(captions.contains(title))
                << rows.Table.toStdString() << ": " << captions.join(u'|').toStdString();
        EXPECT_FALSE(captions.contains(rows.OtherTitle))
            << rows.Table.toStdString() << ": " << captions.join(u'|').toStdString();
        const QList<QStringList> painted = Painted(form->dgElenco);
        ASSERT_EQ(painted.size(), 2) << rows.Table.toStdString();
        EXPECT_TRUE(painted[1].contains(rows.Id)) << painted[1].join(u'|').toStdString();
    };

    clickTable(category.Table);
    ClickTab(form->pcStruttura, form->tsDati);
    expectShown(category);

    // A run walks every table with the grids set aside: the chosen table's rows are read once,
    // after it.
    const auto verify = [this] {
        int opened = 0;
        form->dmQxDbManager()->tbDati()->AfterOpen = [&](TDataSet*) { ++opened; };
        Run(form->VerifyDB, {mrYes});
        form->dmQxDbManager()->tbDati()->AfterOpen = nullptr;
        EXPECT_EQ(opened, 1);
    };
    const auto closeAndShow = [this] {
        QTest::keyClick(form.get(), Qt::Key_Escape);
        EXPECT_FALSE(form->isVisible());
        Show();
    };
    // Each road leads back to a table and then moves to the table that was not on show before it,
    // so the titles and key check that the rows really changed tables. Then refers to the locals
    // above, which outlive the loop.
    const struct {
        const char* Name;
        std::function<void()> Go;
        const Rows& Then;
    } roads[] = {{"disconnect", [&] { click(form->CloseDB); }, payment},
                 {"closed and shown again", closeAndShow, category},
                 {"verification", verify, payment}};
    for (const auto& road : roads) {
        SCOPED_TRACE(road.Name);
        road.Go();
        // Disconnecting and closing the window both end the connection. The data grid must then
        // paint no rows and the structures page must be hidden before reconnecting.
        if (!form->dmQxDbManager()->SQLMetaData()->Connected()) {
            // No rows, on a page that is not offered.
            EXPECT_LE(Painted(form->dgElenco).size(), 1);
            EXPECT_FALSE(form->pcDatabase->isTabVisible(form->pcDatabase->indexOf(form->tsStrutture)));
            reconnect();
        }
        // The list stands on a table again, and the rows shown are that table's.
        TVtSQLMetadata* list = form->dmQxDbManager()->tbTabelle();
        ASSERT_TRUE(list->Active());
        const QString current = list->FieldByName(list->META_TABLE_NAME())->AsString();
        ASSERT_FALSE(current.isEmpty());
        EXPECT_TRUE(form->dmQxDbManager()->tbDati()->Active());
        // The rows are read with the table's name quoted as an identifier.
        EXPECT_EQ(form->dmQxDbManager()->tbDati()->CommandText(),
                  QStringLiteral("SELECT * FROM ") + QuotedIdentifier(current));
        EXPECT_EQ(form->pcStruttura->currentWidget(), form->tsDati);
        clickTable(road.Then.Table);
        expectShown(road.Then);
        test::SaveScreenshot(form.get(), QStringLiteral("fmDBStructureEnt_Dati_%1").arg(road.Name).replace(u' ', u'_'));
    }
    // Emptied, the table chosen shows its titles over no row.
    Run(form->acEmptyDB, {mrYes});
    const QList<QStringList> emptied = Painted(form->dgElenco);
    EXPECT_EQ(emptied.size(), 1);
    EXPECT_TRUE(titles().contains(payment.Titles[0])) << titles().join(u'|').toStdString();
}

// The table chosen stays chosen through "Verifica database", which walks and reopens the list,
// and the "Dati" page shows its rows once the run is over.
TEST_F(DBStructureWindowTest, VerificationKeepsTheChosenTableAndItsRows)
{
    Connect();
    Build();
    Exec(QStringLiteral("INSERT INTO PAYMENTTERM (CLASS, ID, DX, DAYS) VALUES ('TQxPaymentTerm', 'P1', '30', 30)"));
    ClickTab(form->pcDatabase, form->tsStrutture);
    ClickGridText(form->dgTabelle, QStringLiteral("PAYMENTTERM"));
    ClickTab(form->pcStruttura, form->tsDati);
    // The chosen table is established before the run, so that its survival through the run can be
    // checked.
    ASSERT_EQ(CurrentTable(), QStringLiteral("PAYMENTTERM"));
    Run(form->VerifyDB, {mrYes});
    EXPECT_EQ(CurrentTable(), QStringLiteral("PAYMENTTERM"));
    QStringList fields;
    for (int i = 0; i < form->dgElenco->Columns().Count(); ++i)
        fields << form->dgElenco->Columns()[i]->FieldName();
    EXPECT_TRUE(fields.contains(QStringLiteral("DAYS"))) << fields.join(u'|').toStdString();
    const QList<QStringList> painted = Painted(form->dgElenco);
    ASSERT_EQ(painted.size(), 2);
    EXPECT_TRUE(painted[1].contains(QStringLiteral("P1"))) << painted[1].join(u'|').toStdString();
    test::SaveScreenshot(form.get(), QStringLiteral("fmDBStructureEnt_Dati_after_verification"));
}

// A table whose name needs quotes shows its rows on "Dati" as any other.
TEST_F(DBStructureWindowTest, TheRowsOfATableWhoseNameNeedsQuotesAreShown)
{
    Connect();
    // The table is created through isql-fb. Isql refreshes the tables list afterwards, so the new
    // table appears in the grid.
    Isql(Database(), QStringLiteral("CREATE TABLE \"order lines\" (\"line\" INTEGER, \"qty\" INTEGER);\n"
                                    "INSERT INTO \"order lines\" VALUES (1, 5);\nCOMMIT;\n"));
    ClickTab(form->pcDatabase, form->tsStrutture);
    // The data page is made current before the table is clicked, so the click itself loads the
    // table's rows.
    ClickTab(form->pcStruttura, form->tsDati);
    ClickGridText(form->dgTabelle, QStringLiteral("order lines"));
    const QList<QStringList> painted = Painted(form->dgElenco);
    ASSERT_EQ(painted.size(), 2);
    // The titles are the quoted, lower-case column names as they stand.
    EXPECT_EQ(painted[0], (QStringList{"line", "qty"}));
    EXPECT_TRUE(painted[1].contains(QStringLiteral("5"))) << painted[1].join(u'|').toStdString();
}

// ---- Export and import ------------------------------------------------------------------------

TEST_F(DBStructureWindowTest, SingleTableExportAndImportRoundTripInTheThreeModes)
{
    Connect();
    Build();
    // The sample's own rows of the table, imported through the window first.
    QString chosen;
    // The file dialog picks whatever chosen holds at the time, and is accepted.
    test::Override runner(TOpenDialog::Runner, TOpenDialog::SetRunner, [&](QFileDialog& dialog) {
        dialog.selectFile(chosen);
        return true;
    });
    // Imports the file into CATEGORY in the mode: the log shown, or the message.
    const auto importFile = [&](const QString& file, int mode, bool succeeds = true) {
        chosen = file;
        importChoice = mode;
        asked.clear();
        GoToTable(QStringLiteral("CATEGORY"));
        if (succeeds)
            Run(form->actnImportTable, {mrOk});
        else
            Run(form->actnImportTable);
        EXPECT_EQ(asked.value(0), QStringLiteral("Modalit\u00e0 di importazione"));
        if (!logs.empty())
            return ShownLog{QStringLiteral("log"), logs.back().Lines};
        return ShownLog{QStringLiteral("message"), asked.mid(1)};
    };
    // With the "Dati" page current, the table's rows are shown again once the import is over (the
    // rows painted are read before isql-fb, which needs the database to itself, is asked).
    GoToTable(QStringLiteral("CATEGORY"));
    ClickTab(form->pcStruttura, form->tsDati);
    // After the build CATEGORY is empty, so only the titles are painted.
    EXPECT_EQ(Painted(form->dgElenco).size(), 1);
    const ShownLog first = importFile(folder.File(QStringLiteral("TablesToCopy/CATEGORY.xml")), 0);
    EXPECT_EQ(first.Title, QStringLiteral("message"));
    // The rows painted, less the title line, must match what isql-fb counts, so the grid was read
    // again after the import.
    const qsizetype paintedRows = Painted(form->dgElenco).size() - 1;
    const int rows = IsqlCount(QStringLiteral("CATEGORY"));
    ASSERT_GT(rows, 0);
    EXPECT_EQ(paintedRows, rows);

    GoToTable(QStringLiteral("CATEGORY"));
    // The export goes to the DataPump folder, made beforehand, and reports completion in one
    // message.
    const QString exported = form->DataPumpFolder() + QStringLiteral("CATEGORY.xml");
    QDir().mkpath(form->DataPumpFolder());
    chosen = exported;
    asked.clear();
    Run(form->actnExportTable, {mrOk});
    EXPECT_EQ(asked, QStringList{QStringLiteral("Esportazione File \"%1\" completata!").arg(exported)});
    ASSERT_TRUE(QFileInfo::exists(exported));

    // Each mode on a table holding one row more than the file.
    struct Case {
        int mode;
        bool emptyFirst;
        int expected;
    };
    // Each case starts from an empty table. Not emptying refills it from the file, and the extra
    // row is added whenever the table is not left empty. With R rows in the file: mode 0 leaves a
    // table of R + 1 as it is and fills an empty one with R; mode 1 adds R to the single extra
    // row, giving R + 1; mode 2 turns R + 1 into R.
    for (const Case& c :
         {Case{0, false, rows + 1}, Case{0, true, rows}, Case{1, true, rows + 1}, Case{2, false, rows}}) {
        SCOPED_TRACE(c.mode);
        Exec(QStringLiteral("DELETE FROM CATEGORY"));
        if (!c.emptyFirst)
            form->dmQxDbManager()->ImportFromClientDataSet(exported, TVtAppendMode::amAppend, nullptr, true);
        if (!c.emptyFirst || c.mode == 1)
            Exec(ExtraCategory());
        const ShownLog shown = importFile(exported, c.mode);
        EXPECT_EQ(shown.Title, QStringLiteral("message"));
        EXPECT_EQ(shown.Lines, QStringList{QStringLiteral("Importazione File \"%1\" completata!").arg(exported)});
        EXPECT_EQ(IsqlCount(QStringLiteral("CATEGORY")), c.expected);
    }

    // A file of another table's columns: the log, not a success, and nothing written.
    const QString foreign = form->DataPumpFolder() + QStringLiteral("PAYMENTTERM.xml");
    QFile::copy(exported, foreign);
    const int before = IsqlCount(QStringLiteral("PAYMENTTERM"));
    const ShownLog refused = importFile(foreign, 2, false);
    EXPECT_EQ(refused.Title, QStringLiteral("log"));
    EXPECT_TRUE(refused.Lines.join(u'\n').contains(QStringLiteral("PAYMENTTERM")))
        << refused.Lines.join(u'\n').toStdString();
    EXPECT_EQ(IsqlCount(QStringLiteral("PAYMENTTERM")), before);
}

TEST_F(DBStructureWindowTest, TheWholeDatabaseGoesThroughTheDataPumpFolderAndBack)
{
    Connect();
    Build();
    // The manager's own import, filling CATEGORY only if it is empty, so the database has rows to
    // export.
    form->dmQxDbManager()->ImportFromClientDataSet(folder.File(QStringLiteral("TablesToCopy/CATEGORY.xml")),
                                                   TVtAppendMode::amAppendIfEmpty, nullptr, true);
    const int rows = IsqlCount(QStringLiteral("CATEGORY"));
    ASSERT_GT(rows, 0);
    form->pcDatabase->setCurrentWidget(form->tsRiepilogo);
    // On the summary page, the export covers the whole database and writes one file per table into
    // the DataPump folder.
    Run(form->actnExportTable, {mrYes});
    EXPECT_TRUE(QFileInfo::exists(form->DataPumpFolder() + QStringLiteral("CATEGORY.xml")));
    // The extra row is added after the export. Mode 2 below replaces the table's rows with the
    // file's, bringing the count back to rows.
    Exec(ExtraCategory());

    importChoice = 2;
    Run(form->actnImportTable, {mrYes});
    EXPECT_EQ(IsqlCount(QStringLiteral("CATEGORY")), rows);
    EXPECT_EQ(form->dmQxDbManager()->Errors(), 0) << Shown().Lines.join(u'\n').toStdString();

    // A cancelled choice does nothing.
    importChoice = -1;
    Exec(ExtraCategory());
    Run(form->actnImportTable);
    EXPECT_EQ(IsqlCount(QStringLiteral("CATEGORY")), rows + 1);
}

// A table's file is saved in the DataPump folder, made for it when missing, under the proposed
// name; before the folder exists, the import's dialog opens in the dictionary folder above it.
TEST_F(DBStructureWindowTest, TheTableExportSavesInTheDataPumpFolderMadeForItAndTheImportLooksThere)
{
    Connect();
    Build();
    const QString pump = QDir(form->DataPumpFolder()).absolutePath();
    ASSERT_FALSE(QFileInfo::exists(pump));
    QString shown;
    bool save = false;
    // Records the folder each file dialog opens in. Returning save decides whether the dialog
    // counts as accepted.
    test::Override runner(TOpenDialog::Runner, TOpenDialog::SetRunner, [&](QFileDialog& dialog) {
        shown = dialog.directory().absolutePath();
        return save;
    });
    // Clicks the toolbar button with the replies given, after putting CATEGORY current and
    // updating the actions. Like Run, it requires every reply to be used and then clears the
    // queue.
    const auto click = [this](TContainedAction* action, std::initializer_list<TModalResult> answers = {}) {
        replies.insert(replies.end(), answers);
        GoToTable(QStringLiteral("CATEGORY"));
        form->alStruttura->UpdateActions();
        ASSERT_TRUE(action->isEnabled());
        QTest::mouseClick(form->toStruttura->widgetForAction(action), Qt::LeftButton);
        EXPECT_TRUE(replies.empty());
        replies.clear();
    };
    importChoice = 0;
    click(form->actnImportTable);
    // The DataPump folder does not exist yet, so the import's file dialog opens in the dictionary
    // folder itself. The cancelled dialog imports nothing.
    EXPECT_EQ(shown, QDir(folder.Path()).absolutePath());

    // Save pressed on the name proposed.
    save = true;
    asked.clear();
    click(form->actnExportTable, {mrOk});
    // The export makes the DataPump folder and opens its dialog there, saving under the proposed
    // name CATEGORY.xml. Nothing is written to the current directory.
    EXPECT_EQ(shown, pump);
    const QString exported = pump + QStringLiteral("/CATEGORY.xml");
    EXPECT_EQ(asked, QStringList{QStringLiteral("Esportazione File \"%1\" completata!").arg(exported)});
    EXPECT_TRUE(QFileInfo::exists(exported));
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("CATEGORY.xml"))));

    save = false;
    click(form->actnImportTable);
    // Once the folder exists, the import's dialog opens in it as well.
    EXPECT_EQ(shown, pump);
}

// ---- Importing structures ---------------------------------------------------------------------

// The structure import wants a table chosen; with several it stops at the first, which the
// manager refuses, and reloads the dictionary.
TEST_F(DBStructureWindowTest, TheStructureImportWantsATableStopsAtTheFirstAndReloadsTheDictionary)
{
    Connect();
    Build();
    form->pcDatabase->setCurrentWidget(form->tsStrutture);
    // None chosen: the button says that one must be; nothing is imported or reloaded.
    {
        // No row is selected, so the button raises the message. Nothing is recorded as imported,
        // no reconnection happens, and no progress is shown.
        ASSERT_EQ(form->dgTabelle->SelectedRows().Count(), 0);
        TRecordingDBStructure::Calls().clear();
        test::RecordedErrors errors;
        form->alStruttura->UpdateActions();
        ASSERT_TRUE(form->ImportaTabelle->isEnabled());
        QTest::mouseClick(form->toStruttura->widgetForAction(form->ImportaTabelle), Qt::LeftButton);
        EXPECT_EQ(errors.Messages, QStringList({"Exception: Scegliere nell'elenco almeno una tabella da importare"}));
        EXPECT_TRUE(TRecordingDBStructure::Calls().isEmpty());
        EXPECT_EQ(reconnected, 0);
        EXPECT_FALSE(progress.isVisible());
    }
    TVtSQLMetadata* tables = form->dmQxDbManager()->tbTabelle();
    // Each of the two tables is located, and its row is selected in the grid.
    for (const char* name : {"CUSTOMER", "CATEGORY"}) {
        ASSERT_TRUE(tables->Locate(tables->META_TABLE_NAME(), QString::fromLatin1(name), {}));
        form->dgTabelle->SelectedRows().SetCurrentRowSelected(true);
    }
    ASSERT_EQ(form->dgTabelle->SelectedRows().Count(), 2);
    TRecordingDBStructure::Calls().clear();
    test::RecordedErrors errors;
    Run(form->ImportaTabelle);
    EXPECT_TRUE(logs.empty());
    // Only one import call is recorded. The manager refuses the first table, whose error ends with
    // "non disponibile", and the second is never tried. The dictionary is still reloaded once.
    EXPECT_EQ(TRecordingDBStructure::Calls().size(), 1);
    ASSERT_EQ(errors.Messages.size(), 1);
    EXPECT_TRUE(errors.Messages.first().endsWith(QStringLiteral("non disponibile")));
    EXPECT_EQ(reconnected, 1);
    EXPECT_FALSE(progress.isVisible());
}

// ---- A generated dictionary ----------------------------------------------------------------------

// The window over a generated dictionary shaped for a build (classes with references, details,
// relations, triggers, views, procedures and scripts), its alias on an embedded file that does not
// exist yet.
class GeneratedStructureWindowTest : public DBStructureWindowTest {
protected:
    // Runs after the base fixture. It generates the dictionary into a second folder, copies the
    // templates there and writes that folder's own connection file. It then reopens the fixture's
    // dictionary on it and points DictionaryDir there, while the other Host callbacks stay as the
    // base set them.
    GeneratedStructureWindowTest()
    {
        test::DictionaryShape shape;
        shape.Classes = 60;
        shape.Fields = 14;
        shape.Modules = 3;
        shape.RedirectingModules = 1;
        shape.Views = 5;
        shape.Procedures = 5;
        shape.Scripts = 8;
        shape.ForBuild = true;
        made = test::GenerateDictionary(generated.Path(), shape);
        CopyFolder(QStringLiteral("../../Templates"), generated.File(QStringLiteral("Templates")));
        generated.Write(QStringLiteral("dbxconnections.ini"),
                        "[Generated]\r\nDriverName=Interbase\r\nDatabase={DictionaryPath}\\Generated.fdb\r\n"
                        "User_Name=SYSDBA\r\nPassword=masterkey\r\n");
        dictionary.Open(generated.Path());
        form->Host.DictionaryDir = [this] { return IncludeTrailingPathDelimiter(generated.Path()); };
    }

    QString GeneratedDatabase() const { return generated.File(QStringLiteral("Generated.fdb")); }

    // Every user table's columns as isql-fb lists them, "TABLE.COLUMN".
    QStringList IsqlColumns()
    {
        const QString output =
            Isql(GeneratedDatabase(),
                 QStringLiteral("SELECT TRIM(F.RDB$RELATION_NAME) || '.' || TRIM(F.RDB$FIELD_NAME) FROM "
                                "RDB$RELATION_FIELDS F JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = "
                                "F.RDB$RELATION_NAME WHERE R.RDB$SYSTEM_FLAG = 0 AND R.RDB$VIEW_BLR IS NULL;\n"));
        QStringList columns;
        static const QRegularExpression row(QStringLiteral("^\\s*(\\w+\\.\\w+)\\s*$"),
                                            QRegularExpression::MultilineOption);
        for (auto it = row.globalMatch(output); it.hasNext();)
            columns << it.next().captured(1);
        columns.sort();
        return columns;
    }
    // The columns the dictionary defines for its tables, with the window's options.
    QStringList DictionaryColumns()
    {
        QStringList columns;
        TdmQxDBManager* m = form->dmQxDbManager();
        for (int i = 0; i < dictionary.Objects()->Count(); ++i) {
            auto* table = dynamic_cast<TDictTable*>(dictionary.Objects()->Items(i));
            if (!table || !m->IsDictTable(QString(), table))
                continue;
            TFieldDefs fields(nullptr);
            TIndexDefs indexes;
            TStringList defaults;
            m->LoadDictTableDefs(table->GetTabLgName(), table->GetTabPhName(), fields, indexes, defaults,
                                 form->cbPO->isChecked(), form->cbMultiLanguage->isChecked(),
                                 form->cbBlobXml->isChecked());
            for (int f = 0; f < fields.Count(); ++f)
                columns << table->GetTabPhName().toUpper() + u'.' + fields[f]->Name.toUpper();
        }
        columns.sort();
        return columns;
    }
    // What "Verifica database" logged before the summary that ends its log (nothing when it found
    // nothing).
    QStringList Verified()
    {
        Run(form->VerifyDB, {mrYes});
        QStringList lines = Shown().Lines;
        EXPECT_FALSE(lines.isEmpty());
        if (!lines.isEmpty()) {
            EXPECT_TRUE(lines.last().startsWith(QStringLiteral("Verifica database \"Generated\": terminata in ")))
                << lines.last().toStdString();
            lines.removeLast();
        }
        return lines;
    }

    test::TempFolder generated;
    test::GeneratedDictionary made;
};

TEST_F(GeneratedStructureWindowTest, IsBuiltVerifiedAndUpgradedWithItsRowsKept)
{
    Show();
    SelectAlias(QStringLiteral("Generated"));
    // The Generated alias points at a file that does not exist, so Yes creates it before
    // connecting.
    Run(form->OpenDB, {mrYes});
    ASSERT_TRUE(form->dmQxDbManager()->SQLMetaData()->Connected());
    // The log holds only its summary: every table made.
    const QStringList built = Build().Lines;
    ASSERT_GE(built.size(), 3) << built.join(u'\n').toStdString();
    // Every generated physical table is created. The progress bar ends full.
    EXPECT_EQ(built[0], QStringLiteral("Tabelle create: %1, modificate: 0, invariate: 0").arg(made.PhNames.size()));
    EXPECT_EQ(progress.pb->value(), progress.pb->maximum());

    const QStringList tables = DictionaryTables();
    EXPECT_EQ(tables.size(), made.PhNames.size());
    EXPECT_EQ(IsqlTables(GeneratedDatabase()), tables);
    const QStringList columns = IsqlColumns();
    // Each table holds more than the generated 14 fields. For example, 60 tables give more than
    // 840 columns. The list must also match the dictionary's own columns exactly.
    EXPECT_GT(columns.size(), tables.size() * 14);
    EXPECT_EQ(columns, DictionaryColumns());
    const QString objects = Isql(GeneratedDatabase(), QStringLiteral("SHOW VIEWS;\nSHOW PROCEDURES;\n"));
    for (const QString& name : made.Views + made.Procedures)
        EXPECT_TRUE(objects.contains(name.toUpper())) << name.toStdString();
    EXPECT_EQ(Verified(), QStringList());

    // A row, then a string widened in the dictionary: the verification names the column, the
    // upgrade through "Alter Table" widens it and keeps the row, and a second verification is quiet.
    Isql(GeneratedDatabase(), QStringLiteral("INSERT INTO CLASS0005 (CLASS, ID, DX, FIELD04) VALUES ('TClass0005', "
                                             "'K1', 'kept', 'KEPT');\nCOMMIT;\n"));
    QString className = QStringLiteral("TClass0005");
    TPermaHolder<TDictTable> changed(FindOrRetrieveDictTable(dictionary.Connector(), dictionary.Objects(), className));
    ASSERT_TRUE(changed);
    TDictField* field = changed->GetFieldByPhName(QStringLiteral("FIELD04"));
    ASSERT_NE(field, nullptr);
    // The field must be shorter than 47, so setting it to 47 is a real widening. Storing the class
    // puts the change in the dictionary that the verification reads.
    ASSERT_LT(field->GetFldLen(), 47);
    field->SetFldLen(47);
    changed->Store();
    const QStringList differences = Verified();
    EXPECT_TRUE(differences.join(u'\n').contains(QStringLiteral("FIELD04"))) << differences.join(u'\n').toStdString();

    // "Use Alter Table" is ticked on the connected window, so the upgrade changes the table in
    // place rather than rebuilding it.
    form->cbUseAlterTable->setChecked(true);
    const QStringList upgraded = Build().Lines;
    // The summary line, the line naming CLASS0005 as modified, and the final line. The widened
    // column then reads VARCHAR(47), the row's value is still there, and a last verification finds
    // nothing.
    ASSERT_EQ(upgraded.size(), 3) << upgraded.join(u'\n').toStdString();
    EXPECT_EQ(upgraded[0],
              QStringLiteral("Tabelle create: 0, modificate: 1, invariate: %1").arg(made.PhNames.size() - 1));
    EXPECT_EQ(upgraded[1], QStringLiteral("Modificate: CLASS0005"));
    EXPECT_TRUE(Isql(GeneratedDatabase(), QStringLiteral("SHOW TABLE CLASS0005;\n"))
                    .contains(QRegularExpression(QStringLiteral("FIELD04\\s+VARCHAR\\(47\\)"))));
    EXPECT_TRUE(Isql(GeneratedDatabase(), QStringLiteral("SELECT FIELD04 FROM CLASS0005 WHERE ID = 'K1';\n"))
                    .contains(QStringLiteral("KEPT")));
    EXPECT_EQ(IsqlTables(GeneratedDatabase()), tables);
    EXPECT_EQ(Verified(), QStringList());
}

}  // namespace

#include "DBStructureWindowTest.moc"
