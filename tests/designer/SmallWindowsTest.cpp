/*
 * Tests the designer's small windows with GoogleTest and QTest: the progress form, the database
 * login dialog, the result-log window (showing, filtering, saving, loading and printing a log),
 * the about box and the language choice. Each fixture owns the form under test. A modal window is
 * driven by the callback given to test::WhenModal before the call that opens it. File and print
 * dialogs are answered by overriding TOpenDialog's runner or through test::TAnswers. Errors the
 * windows report are collected by test::RecordedErrors and checked for text and count, and
 * screenshots are saved along the way.
 */
#include "Application.h"
#include "DQxDbManager.h"
#include "DesignerStartup.h"
#include "DesignerTestUtils.h"
#include "FAboutWexmoor.h"
#include "FLogResult.h"
#include "FLogin.h"
#include "FProgressForm.h"
#include "FRichEditor.h"
#include "FVtXAboutVCL.h"
#include "FVtXSelectOption.h"
#include "FileDialogs.h"
#include "Files.h"
#include "PrintDialogAnswer.h"
#include "TestDatabase.h"
#include "VtCommonMessages.h"
#include "VtLibMessages.h"
#include "VtMultiLanguage.h"
#include "VtXControls.h"
#include "WidgetScale.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <gtest/gtest.h>

using namespace corvix;

namespace {

// ---- progress ---------------------------------------------------------------------------------

class ProgressTest : public ::testing::Test {
protected:
    // Each test gets a fresh progress form. TearDown ends any operation the test started,
    // including one left running by a failed assertion.
    TfmProgressForm form;
    void TearDown() override { form.ProgressStop(); }
};

// Without ProgressStart there is no operation, so a step answers false and the form stays hidden.
TEST_F(ProgressTest, AStepBeforeAStartAnswersFalse)
{
    EXPECT_FALSE(form.ProgressStep(1, QStringLiteral("uno")));
    EXPECT_FALSE(form.isVisible());
}

TEST_F(ProgressTest, AfterEscEveryStepAnswersFalseUntilTheNextStart)
{
    // A start shows the form modally. Esc then hides it and cancels, so later steps answer false,
    // with or without a description, until the next start resets the cancel.
    form.ProgressStart(QStringLiteral("Verifica database"), 10);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.isModal());
    EXPECT_TRUE(form.ProgressStep(1, QStringLiteral("Tabella ORDERS")));
    test::SaveScreenshot(&form, QStringLiteral("fmProgressForm"));
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.ProgressStep(1, QStringLiteral("Tabella ITEMS")));
    EXPECT_FALSE(form.ProgressStep(1, QString()));
    form.ProgressStart(QStringLiteral("Verifica database"), 10);
    EXPECT_TRUE(form.ProgressStep(1, QString()));
    EXPECT_EQ(form.lbDescrizione->text(), QString()) << "a start empties the step's text";
}

TEST_F(ProgressTest, EscQueuedDuringAStepStopsTheOperation)
{
    form.ProgressStart(QStringLiteral("Creazione database"), 10);
    // Posted rather than sent, the Esc waits in the event queue. Only the step's own event
    // processing delivers it, so the step itself must notice the cancel and answer false, and
    // ActiveProgress then reports the operation over.
    QCoreApplication::postEvent(&form, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    EXPECT_FALSE(form.ProgressStep(1, QStringLiteral("Tabella ORDERS")));
    EXPECT_FALSE(form.ActiveProgress());
}

TEST_F(ProgressTest, TheBarIsClampedToItsRange)
{
    // The range runs up to 5 and starts at 1, so the bar starts at 1. A step of 3 gives 4. A step
    // of 10 would give 14 and is held at 5. A step of -20 from 5 would give -15 and is held at 1,
    // the lowest value the test expects.
    form.ProgressStart(QStringLiteral("Op"), 5, 1);
    EXPECT_EQ(form.pb->value(), 1);
    EXPECT_TRUE(form.ProgressStep(3, QString()));
    EXPECT_EQ(form.pb->value(), 4);
    EXPECT_TRUE(form.ProgressStep(10, QString()));
    EXPECT_EQ(form.pb->value(), 5);
    EXPECT_TRUE(form.ProgressStep(-20, QString()));
    EXPECT_EQ(form.pb->value(), 1);
}

TEST_F(ProgressTest, AnEmptyDescriptionProcessesNothing)
{
    form.ProgressStart(QStringLiteral("Op"), 10);
    bool ran = false;
    // A zero-delay single shot runs only when events are processed, so it shows whether a step let
    // the event loop run: the empty step must not, the described step must.
    QTimer::singleShot(0, [&] { ran = true; });
    EXPECT_TRUE(form.ProgressStep(1, QString()));
    EXPECT_FALSE(ran);
    EXPECT_TRUE(form.ProgressStep(1, QStringLiteral("passo")));
    EXPECT_TRUE(ran);
    EXPECT_EQ(form.lbDescrizione->text(), QStringLiteral("passo"));
}

TEST_F(ProgressTest, ABurstOfStepsLetsEventsRunAboutOnceAFrameAndStillSeesEsc)
{
    // A zero-interval timer counts each pass of event processing during 1000 steps. The bound
    // allows one pass for the first step, one spare pass and one pass per EventInterval of elapsed
    // time. For example, if the loop took 50 ms and the interval were 16 ms, at most 2 + 50/16 = 2
    // + 3 = 5 passes are allowed.
    form.ProgressStart(QStringLiteral("Op"), 2000);
    int processed = 0;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] { ++processed; });
    tick.start();
    QElapsedTimer elapsed;
    elapsed.start();
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(form.ProgressStep(1, QStringLiteral("Tabella %1").arg(i)));
    // The first step and then one per frame at most: never once a step.
    EXPECT_GE(processed, 1);
    EXPECT_LE(processed, 2 + elapsed.elapsed() / form.EventInterval());
    EXPECT_EQ(form.lbDescrizione->text(), QStringLiteral("Tabella 999"));
    EXPECT_EQ(form.pb->value(), 1000);
    // A frame later the next step sees the Esc that waited.
    QCoreApplication::postEvent(&form, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    // Sleeping a little longer than one interval makes the next step due to process events, so it
    // reads the Esc posted above and answers false.
    QTest::qSleep(form.EventInterval() + 5);
    EXPECT_FALSE(form.ProgressStep(1, QStringLiteral("Tabella 1000")));
}

TEST_F(ProgressTest, AClickOnAnotherWindowDoesNothingWhileAnOperationRuns)
{
    QWidget other;
    auto* button = new QPushButton(QStringLiteral("Altro comando"), &other);
    other.show();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    // A click as the window system delivers it, to the other window.
    auto click = [&] { QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {}, button->geometry().center()); };
    click();
    ASSERT_EQ(clicks, 1);
    form.ProgressStart(QStringLiteral("Op"), 10);
    // While an operation runs, the click on the other window must not reach its button, even
    // though the step that follows lets events run. After ProgressStop the next click gets
    // through.
    click();
    EXPECT_TRUE(form.ProgressStep(1, QStringLiteral("passo")));
    EXPECT_EQ(clicks, 1);
    form.ProgressStop();
    click();
    EXPECT_EQ(clicks, 2);
}

// ---- login --------------------------------------------------------------------------------------

class LoginTest : public ::testing::Test {
protected:
    // The connection prompts for a login and hands that prompt to the form, so opening it with a
    // value missing shows the form modally.
    void SetUp() override
    {
        db.Connection().SetLoginPrompt(true);
        db.Connection().OnLogin = [this](TSQLConnection* c, TStrings& params) { form.DbExpressSQLLogin(c, params); };
    }
    test::TestDatabase db;
    TfmLoginDB form;
    int shown = 0;
};

TEST_F(LoginTest, BothValuesSetAskNothing)
{
    // Only the password is set here. The user name is whatever the test database already holds,
    // and the next test shows it to be SYSDBA.
    db.Connection().Params().SetValues(QStringLiteral("Password"), QStringLiteral("masterkey"));
    db.Connection().SetConnected(true);
    EXPECT_TRUE(db.Connection().Connected());
}

TEST_F(LoginTest, AUserNameAlonePresetsItAndFocusesThePasswordThenTheNextOpeningAsksNothing)
{
    db.Connection().Params().SetValues(QStringLiteral("Password"), QString());
    // The callback runs once the form is shown modally. It checks the preset user name and the
    // focus, types a password and presses OK; SetConnected below returns only after the dialog has
    // closed.
    test::WhenModal([this](QWidget* modal) {
        ++shown;
        EXPECT_EQ(modal, &form);
        EXPECT_EQ(form.edUserName->text(), QStringLiteral("SYSDBA"));
        EXPECT_EQ(form.focusWidget(), form.edPassword);
        QTest::keyClicks(form.edPassword, QStringLiteral("secret"));
        test::SaveScreenshot(&form, QStringLiteral("fmLoginDB"));
        QTest::mouseClick(form.bbOK, Qt::LeftButton);
    });
    db.Connection().SetConnected(true);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(db.Connection().Connected());
    EXPECT_EQ(db.Connection().Params().Values(QStringLiteral("Password")), QStringLiteral("secret"));
    EXPECT_TRUE(form.edPassword->text().isEmpty()) << "the dialog keeps no password";
    // Reopening finds the first login's password stored in the parameters, so no dialog appears
    // and shown stays 1.
    db.Connection().SetConnected(false);
    db.Connection().SetConnected(true);
    EXPECT_EQ(shown, 1);
}

TEST_F(LoginTest, NoUserNameFocusesItsEdit)
{
    // With both values cleared the form must focus the user name edit first. Return in the
    // password edit then accepts the dialog just as OK does.
    db.Connection().Params().SetValues(QStringLiteral("User_Name"), QString());
    db.Connection().Params().SetValues(QStringLiteral("Password"), QString());
    test::WhenModal([this](QWidget*) {
        ++shown;
        EXPECT_EQ(form.focusWidget(), form.edUserName);
        QTest::keyClicks(form.edUserName, QStringLiteral("SYSDBA"));
        QTest::keyClicks(form.edPassword, QStringLiteral("x"));
        QTest::keyClick(form.edPassword, Qt::Key_Return);
    });
    db.Connection().SetConnected(true);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(db.Connection().Connected());
}

TEST_F(LoginTest, CancelLeavesTheConnectionClosedWithoutAnError)
{
    test::RecordedErrors errors;
    db.Connection().Params().SetValues(QStringLiteral("Password"), QString());
    // Cancelling both ways, with the Cancel button and with Esc, must leave the connection closed
    // and the password empty, and record no error message for either.
    for (const bool byEsc : {false, true}) {
        test::WhenModal([this, byEsc](QWidget*) {
            if (byEsc)
                QTest::keyClick(&form, Qt::Key_Escape);
            else
                QTest::mouseClick(form.bbCancel, Qt::LeftButton);
        });
        EXPECT_FALSE(RunGuarded([this] { db.Connection().SetConnected(true); }));
        EXPECT_FALSE(db.Connection().Connected());
    }
    EXPECT_TRUE(errors.Messages.isEmpty());
    EXPECT_TRUE(db.Connection().Params().Values(QStringLiteral("Password")).isEmpty());
}

// ---- result log ---------------------------------------------------------------------------------

class LogResultTest : public ::testing::Test {
protected:
    // Fills the log list and shows the form without a modal loop, for tests that press its buttons
    // directly instead of going through ShowLogResult.
    void Show(const QStringList& lines)
    {
        form.LogResult = lines;
        form.show();
    }
    void TearDown() override { form.hide(); }
    TfmLogResult form;
    test::TempFolder folder;
    test::RecordedErrors errors;
};

// An empty list returns at once: the form is not shown and Action is unchanged. A non-empty list
// then shows the form modally, titled by the action, with the lines in the memo and the warnings
// box checked.
TEST_F(LogResultTest, AnEmptyListShowsNothing)
{
    bool shown = false;
    form.Action = QStringLiteral("Prima");
    form.ShowLogResult(QStringLiteral("APP"), folder.Path(), QStringLiteral("Verifica"), {});
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.Action, QStringLiteral("Prima"));

    test::WhenModal([&](QWidget* modal) {
        shown = modal == &form;
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Verifica"));
        EXPECT_EQ(form.MemoLines(), QStringList({QStringLiteral("riga 1"), QStringLiteral("riga 2")}));
        EXPECT_TRUE(form.cbWarning->isChecked());
        test::SaveScreenshot(&form, QStringLiteral("fmLogResult"));
        QTest::mouseClick(form.bbClose, Qt::LeftButton);
    });
    form.ShowLogResult(QStringLiteral("APP"), folder.Path(), QStringLiteral("Verifica"),
                       {QStringLiteral("riga 1"), QStringLiteral("riga 2")});
    EXPECT_TRUE(shown);
}

// A log shown without an action keeps the form's caption, and the window widens to show the
// summary its last line holds.
TEST_F(LogResultTest, ALogWithoutActionIsTitledAndItsSummaryLineShowsWhole)
{
    const QString summary = QStringLiteral(
        "Creazione/aggiornamento database \"OrdiniEMagazzino\": terminata in 2,7 secondi, 0 errori, 0 avvisi");
    test::WhenModal([&](QWidget*) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Risultati"));
        // The memo's viewport must be at least as wide as the summary's pixel width in the memo's
        // font, so the line shows without scrolling sideways.
        const int text = form.meVerifyResult->fontMetrics().horizontalAdvance(summary);
        EXPECT_GE(form.meVerifyResult->viewport()->width(), text);
        test::SaveScreenshot(&form, QStringLiteral("fmLogResult_summary"));
        QTest::mouseClick(form.bbClose, Qt::LeftButton);
    });
    form.ShowLogResult({}, folder.Path(), {}, {QStringLiteral("Unit scritta: Ordini.pas"), summary});
}

// A long log opens at its last lines, where a run sums up what it did, and the keys that move
// through a text move through it.
TEST_F(LogResultTest, ALongLogOpensAtItsSummaryAndTheKeysMoveThroughIt)
{
    // There are 400 filler lines and three summary lines, 403 in all, so last is 402. lineShown
    // tells whether the cursor rectangle at the start of a line lies inside the viewport.
    QStringList lines;
    for (int i = 1; i <= 400; ++i)
        lines << QStringLiteral("Riga %1 del log").arg(i);
    lines << QStringLiteral("Tabelle create: 0, modificate: 1, invariate: 9") << QStringLiteral("Modificate: SUPPLIER")
          << QStringLiteral(
                 "Creazione/aggiornamento database \"OrdiniEMagazzino\": terminata in 2,7 secondi, 0 "
                 "errori, 0 avvisi");
    const int last = int(lines.size()) - 1;
    bool shown = false;
    test::WhenModal([&](QWidget*) {
        shown = true;
        QPlainTextEdit* memo = form.meVerifyResult;
        const QScrollBar* bar = memo->verticalScrollBar();
        const auto lineShown = [memo](int line) {
            const QTextCursor at(memo->document()->findBlockByNumber(line));
            return memo->viewport()->rect().contains(memo->cursorRect(at));
        };
        for (int line : {last - 2, last - 1, last})
            EXPECT_TRUE(lineShown(line)) << line;
        EXPECT_FALSE(lineShown(0));
        test::SaveScreenshot(&form, QStringLiteral("fmLogResult_opensAtSummary"));
        // The keys go where the window's focus is.
        QWidget* keys = form.focusWidget() ? form.focusWidget() : &form;
        // Ctrl+Home reaches the top. Two PageDowns move further down, and PageUp returns exactly
        // to where the first PageDown led. Ctrl+End then brings the summary back into view and
        // takes the first line out of it.
        QTest::keyClick(keys, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(bar->value(), 0);
        EXPECT_TRUE(lineShown(0));
        QTest::keyClick(keys, Qt::Key_PageDown);
        const int down = bar->value();
        EXPECT_GT(down, 0);
        QTest::keyClick(keys, Qt::Key_PageDown);
        EXPECT_GT(bar->value(), down);
        QTest::keyClick(keys, Qt::Key_PageUp);
        EXPECT_EQ(bar->value(), down);
        QTest::keyClick(keys, Qt::Key_End, Qt::ControlModifier);
        EXPECT_GT(bar->value(), down);
        EXPECT_TRUE(lineShown(last));
        EXPECT_FALSE(lineShown(0));
        QTest::mouseClick(form.bbClose, Qt::LeftButton);
    });
    form.ShowLogResult(QStringLiteral("APP"), folder.Path(), QStringLiteral("Creazione"), lines);
    EXPECT_TRUE(shown);
}

// The window keeps to its screen's work area, frame included, however long the summary of the run
// (a failed import's) and wherever the user left it: shown again after being moved to the screen's
// right edge, it is whole on the screen.
TEST_F(LogResultTest, TheWindowStaysOnItsScreen)
{
    // The test uses two starting points. One is the work area's top-left corner. The other is 150
    // pixels left of the top-right corner and 40 below it, from where an unadjusted window would
    // run off the right edge. The summary carries 400 extra characters.
    const QRect area = form.screen()->availableGeometry();
    const QString summary = QStringLiteral("Importazione di ORDERS non riuscita: ") + QString(400, u'x');
    for (const QPoint& leftAt : {area.topLeft(), area.topRight() - QPoint(150, -40)}) {
        form.move(leftAt);
        QRect shown;
        test::WhenModal([&](QWidget*) {
            // The frame geometry is read while the window is shown, so it is the place where the
            // window actually appeared, frame included.
            shown = form.frameGeometry();
            QTest::mouseClick(form.bbClose, Qt::LeftButton);
        });
        form.ShowLogResult(QStringLiteral("APP"), folder.Path(), QStringLiteral("Importazione"),
                           {QStringLiteral("ERRORE: tabella ORDERS"), summary});
        EXPECT_TRUE(area.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                                          << shown.height() << " on " << area.width() << "x" << area.height();
        EXPECT_GE(shown.width(), 640) << "the window keeps its width where the screen has room";
    }
}

TEST_F(LogResultTest, UncheckingHidesTheWarningsOfTheCurrentLanguage)
{
    // In these cases a line is a warning only when its first characters are the current language's
    // upper-case prefix. Lower case, a leading space or the other language's prefix do not count.
    struct Case {
        TAppLanguage language;
        QString line;
        bool warning;
    };
    const Case cases[] = {
        {mlItalian, QStringLiteral("ATTENZIONE: tabella vuota"), true},
        {mlItalian, QStringLiteral("Attenzione: tabella vuota"), false},
        {mlItalian, QStringLiteral("ATTENTION: empty table"), false},
        {mlItalian, QStringLiteral(" ATTENZIONE"), false},
        {mlEnglish, QStringLiteral("ATTENTION: empty table"), true},
        {mlEnglish, QStringLiteral("ATTENZIONE: tabella vuota"), false},
        {mlEnglish, QStringLiteral("Attention: empty table"), false},
    };
    // The override puts the language back when the test ends.
    test::Override language(GetCurrentLanguage, SetCurrentLanguage);
    for (const Case& c : cases) {
        SetCurrentLanguage(c.language);
        EXPECT_EQ(TfmLogResult::IsWarningLine(c.line), c.warning) << c.line.toStdString();
    }

    SetCurrentLanguage(mlEnglish);
    // Building the line from MsgWarningPrefix makes it match the English prefix. Unchecking the
    // box hides only that line, and checking it again shows all three.
    const QString warning = DQxDbManager::MsgWarningPrefix() + QStringLiteral(" ORDERS: no index");
    Show({QStringLiteral("Table ORDERS created"), warning, QStringLiteral("Table ITEMS created")});
    QTest::mouseClick(form.cbWarning, Qt::LeftButton);
    EXPECT_FALSE(form.cbWarning->isChecked());
    EXPECT_EQ(form.MemoLines(),
              QStringList({QStringLiteral("Table ORDERS created"), QStringLiteral("Table ITEMS created")}));
    QTest::mouseClick(form.cbWarning, Qt::LeftButton);
    EXPECT_EQ(form.MemoLines().size(), 3);
}

TEST_F(LogResultTest, TheProposedFileName)
{
    // A database given as a path proposes its own folder and a name ending in _Database. A bare
    // alias proposes the default folder passed in and the alias itself. A '/' or '?' in the action
    // becomes '_', as when "A?B" becomes "A_B".
    struct Case {
        QString database, action, folder, file;
    };
    const Case cases[] = {
        {QStringLiteral("C:\\Data\\App.fdb"), QStringLiteral("Verifica"), QStringLiteral("C:\\Data"),
         QStringLiteral("Verifica_Database.txt")},
        {QStringLiteral("/data/app.fdb"), QStringLiteral("Verifica"), QStringLiteral("/data"),
         QStringLiteral("Verifica_Database.txt")},
        {QStringLiteral("APP"), QStringLiteral("Verifica"), QStringLiteral("/logs"),
         QStringLiteral("Verifica_APP.txt")},
        {QStringLiteral("APP"), QStringLiteral("Creazione/aggiornamento database"), QStringLiteral("/logs"),
         QStringLiteral("Creazione_aggiornamento database_APP.txt")},
        {QStringLiteral("server:/db/app.fdb"), QStringLiteral("A?B"), QStringLiteral("server:/db"),
         QStringLiteral("A_B_Database.txt")},
    };
    for (const Case& c : cases) {
        const TfmLogResult::TProposal proposal =
            TfmLogResult::ProposedLogFile(c.database, QStringLiteral("/logs"), c.action);
        EXPECT_EQ(proposal.Folder, c.folder) << c.database.toStdString();
        EXPECT_EQ(proposal.FileName, c.file) << c.database.toStdString();
    }
}

TEST_F(LogResultTest, SavingWritesTheMemoAndLoadingReplacesTheMemoOnly)
{
    Show({QStringLiteral("riga 1"), QStringLiteral("riga è 2")});
    form.DatabaseName = QStringLiteral("APP");
    form.DefaultDir = folder.Path();
    form.Action = QStringLiteral("Verifica");
    QString proposed;
    // The runner stands in for the file dialog: it records the path the save dialog proposes and
    // accepts it, so the log is written there.
    test::Override runner(TOpenDialog::Runner, TOpenDialog::SetRunner, [&](QFileDialog& dialog) {
        proposed = dialog.selectedFiles().value(0);
        return true;
    });
    QTest::mouseClick(form.bbSave, Qt::LeftButton);
    EXPECT_EQ(proposed, QDir(folder.Path()).absoluteFilePath(QStringLiteral("Verifica_APP.txt")));
    // The saved file holds the memo's lines in UTF-8, each followed by CR LF, the last one
    // included; "è" is written as the bytes C3 A8.
    EXPECT_EQ(folder.Read(QStringLiteral("Verifica_APP.txt")), QByteArray("riga 1\r\nriga \xC3\xA8 2\r\n"));

    folder.Write(QStringLiteral("old.txt"), QByteArray("vecchio \xE8\r\nlog\r\n"));  // Windows-1252
    const QString old = folder.File(QStringLiteral("old.txt"));
    test::Override load(TOpenDialog::Runner, TOpenDialog::SetRunner, [&](QFileDialog& dialog) {
        dialog.selectFile(old);
        return true;
    });
    // Loading shows the Windows-1252 file decoded in the memo, but LogResult, the list the form
    // was shown with, stays as it was.
    QTest::mouseClick(form.bbCarica, Qt::LeftButton);
    EXPECT_EQ(form.MemoLines(), QStringList({QStringLiteral("vecchio è"), QStringLiteral("log")}));
    EXPECT_EQ(form.LogResult.size(), 2);
    EXPECT_EQ(form.LogResult.first(), QStringLiteral("riga 1"));
    // Checking the box again shows the log list.
    QTest::mouseClick(form.cbWarning, Qt::LeftButton);
    QTest::mouseClick(form.cbWarning, Qt::LeftButton);
    EXPECT_EQ(form.MemoLines(), form.LogResult);
    EXPECT_TRUE(errors.Messages.isEmpty()) << errors.Messages.join(u'\n').toStdString();
}

TEST_F(LogResultTest, AnUnreadableLogOrAnUnwritableFolderIsAClearErrorAndLosesNothing)
{
    // Italian is set so the error texts can be compared with their Italian opening words.
    test::Override language(GetCurrentLanguage, SetCurrentLanguage, mlItalian);
    Show({QStringLiteral("riga 1")});
    const QString missing = folder.File(QStringLiteral("missing.txt"));
    test::Override load(TOpenDialog::Runner, TOpenDialog::SetRunner, [&](QFileDialog& dialog) {
        dialog.selectFile(missing);
        return true;
    });
    // Loading a missing file records one EInOutError naming the path. The memo keeps its line and
    // the window stays open.
    QTest::mouseClick(form.bbCarica, Qt::LeftButton);
    ASSERT_EQ(errors.Messages.size(), 1);
    EXPECT_TRUE(errors.Messages[0].startsWith(QStringLiteral("EInOutError: Impossibile leggere il file ") + missing))
        << errors.Messages[0].toStdString();
    EXPECT_EQ(form.MemoLines(), QStringList({QStringLiteral("riga 1")}));
    EXPECT_TRUE(form.isVisible());

    const QString target = folder.File(QStringLiteral("no/such/folder/log.txt"));
    test::Override save(TOpenDialog::Runner, TOpenDialog::SetRunner, [&](QFileDialog& dialog) {
        dialog.selectFile(target);
        return true;
    });
    // Saving into a folder that does not exist records a second error naming the target. It
    // creates neither that file nor anything else in the test folder.
    QTest::mouseClick(form.bbSave, Qt::LeftButton);
    ASSERT_EQ(errors.Messages.size(), 2);
    EXPECT_TRUE(errors.Messages[1].startsWith(QStringLiteral("EInOutError: Impossibile salvare il file ") + target))
        << errors.Messages[1].toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
}

// "Stampa" offers the print dialog that the rich-text window offers too, with the same choices (a
// PDF file among them): the memo's lines reach the chosen file in order, and a cancelled dialog
// prints nothing.
TEST_F(LogResultTest, PrintingOffersTheProgramsPrintChoicesAndSendsTheMemoLinesInOrder)
{
    const QString pdf = folder.File(QStringLiteral("log.pdf"));
    QStringList logChoices;
    test::TAnswers answers;
    // PrintToPdf answers the print dialog by printing to the PDF file, and it records the choices
    // the dialog offered in logChoices.
    answers.Dialog(test::PrintToPdf(pdf, &logChoices));
    Show({QStringLiteral("Tabella ORDERS creata"), QStringLiteral("Tabella ITEMS creata")});
    QTest::mouseClick(form.bbStampa, Qt::LeftButton);
    ASSERT_TRUE(errors.Messages.isEmpty()) << errors.Messages.join(u'\n').toStdString();
    QProcess text;
    // pdftotext writes the PDF's text to standard output. Its first two non-empty lines must be
    // the memo's lines, in order.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(text.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts).mid(0, 2),
              QStringList({QStringLiteral("Tabella ORDERS creata"), QStringLiteral("Tabella ITEMS creata")}));

    ASSERT_TRUE(QFile::remove(pdf));
    // A rejected dialog must print nothing and report no error.
    answers.Dialog([](QDialog*) { return int(QDialog::Rejected); });
    QTest::mouseClick(form.bbStampa, Qt::LeftButton);
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_TRUE(errors.Messages.isEmpty());

    QStringList editorChoices;
    // The rich-text editor's print command is answered by recording its choices and cancelling, so
    // both windows' lists can be compared. Exactly one of those choices must name PDF.
    answers.Dialog([&](QDialog* dialog) {
        editorChoices = test::PrintChoices(dialog);
        return int(QDialog::Rejected);
    });
    TfmRichEditor editor;
    editor.FilePrintCmd->trigger();
    EXPECT_EQ(logChoices, editorChoices);
    EXPECT_TRUE(logChoices.filter(QStringLiteral("PDF")).size() == 1) << logChoices.join(u',').toStdString();
}

// ---- about box and language choice -------------------------------------------------------------

// The about box of the program named in its settings, and the choice of the language as the main
// window offers it, in both languages: every text shows whole, inside its box.
TEST(SmallDialogsTest, TheAboutBoxAndTheLanguageChoiceShowTheirTextsWhole)
{
    test::Override<TAppLanguage> language{GetCurrentLanguage, SetCurrentLanguage};
    // The language override and this scope guard restore the language and the application title
    // when the test ends.
    const auto title = qScopeGuard([previous = ApplicationTitle()] { TApplication::Instance()->SetTitle(previous); });
    for (const TAppLanguage shown : {mlItalian, mlEnglish}) {
        SetCurrentLanguage(shown);
        const QString suffix = shown == mlEnglish ? QStringLiteral("_english") : QString();
        SCOPED_TRACE(suffix.toStdString());
        // The title joins a bracketed program name, the designer's title and the multilingual
        // text, which gives the application name label a long text to fit.
        TApplication::Instance()->SetTitle(QStringLiteral("[Order and stock] ") + QString::fromLatin1(DesignerTitle) +
                                           QLatin1Char(' ') + VtCommonMessages::STR_MULTILINGUA());
        test::WhenModal([&](QWidget* modal) {
            auto* box = qobject_cast<TfmAboutCorvix*>(modal);
            EXPECT_NE(box, nullptr);
            if (box) {
                test::SaveScreenshot(box, QStringLiteral("fmAboutCorvix_title") + suffix);
                QLabel* name = box->lbAppName;
                const int flags = name->wordWrap() ? int(Qt::TextWordWrap) : 0;
                // The text is measured at the label's own width, with its wrapping and up to 1000
                // pixels of height. It must fit the label, the label must end above the version
                // label, and the OK button must end inside the box.
                const QRect needed =
                    name->fontMetrics().boundingRect(QRect(0, 0, name->width(), 1000), flags, name->text());
                EXPECT_LE(needed.width(), name->width()) << name->text().toStdString();
                EXPECT_LE(needed.height(), name->height()) << name->text().toStdString();
                EXPECT_LE(name->geometry().bottom(), box->lbVersion->y());
                EXPECT_LE(box->findChild<QWidget*>(QStringLiteral("bbOK"))->geometry().bottom(), box->height());
            }
            modal->close();
        });
        ShowAboutBox([] { return new TfmAboutCorvix; }, 6, 7, 3, 0, 0);

        QStringList lines;
        // One line per language; the lines are joined with line breaks for RunSelectOption below,
        // one option per line.
        for (const TAppLanguage offered : {mlItalian, mlEnglish})
            lines << GetAppLanguageName(offered);
        test::WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<TfmSelectOption*>(modal);
            EXPECT_NE(dialog, nullptr);
            if (dialog) {
                // Scaled as the form's resizing scales it for a screen a third taller than the one
                // it was made for; the window system gives the window its new size later, and the
                // group keeps the size it was scaled to.
                ScaleBy(dialog, 4, 3);
                const QRect inside = dialog->gb->contentsRect();
                // Each radio button, with 4 extra pixels above and below, must lie inside the
                // group box's contents rectangle after the scaling.
                for (QRadioButton* button : dialog->gb->findChildren<QRadioButton*>())
                    EXPECT_TRUE(inside.contains(button->geometry().adjusted(0, -4, 0, 4)))
                        << button->text().toStdString() << " at " << button->geometry().bottom() << " in "
                        << inside.bottom();
                test::SaveScreenshot(dialog, QStringLiteral("fmSelectOption_language") + suffix);
            }
            modal->close();
        });
        RunSelectOption(lines.join(QLatin1Char('\n')), nullptr, true, VtLibMessages::STR_SELECT(), 0, 0);
    }
}

}  // namespace
