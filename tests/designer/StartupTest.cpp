/*
 * Tests the designer program's startup and shutdown, its application loop and its SIGTERM
 * handling, and how its windows take Italian or English texts. EngineTest is the shared fixture.
 * It initializes the library units once per suite and holds the application version and the
 * recorded title in overrides for each test. On teardown it rebuilds the translation engine, so a
 * test that switches to English leaves none behind. The startup tests drive TDesignerStartup
 * through Start, Run and its destructor, recording every reported step through callbacks. The loop
 * tests use queued timers, forked children and real signals against the single TApplication
 * instance.
 */
#include "../base/TrxTestRepository.h"
#include "ActionList.h"
#include "Application.h"
#include "BaseLibrary.h"
#include "CursorGuard.h"
#include "DPermaHelpFunzioniEnt.h"
#include "DesignerStartup.h"
#include "DesignerTestUtils.h"
#include "DesignerTrxRepository.h"
#include "FAboutWexmoor.h"
#include "FDBStructureEnt.h"
#include "FDefIndiceEnt.h"
#include "FLogResult.h"
#include "FLogin.h"
#include "FProgressForm.h"
#include "FSplash.h"
#include "FWexmoorEnt.h"
#include "FileDialogs.h"
#include "Files.h"
#include "ImageView.h"
#include "PermaSelector.h"
#include "PermaXMLBroker.h"
#include "TerminationSignal.h"
#include "VtFormTranslator.h"
#include "VtMultiLanguage.h"
#include "WexgGlobal.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTimer>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <gtest/gtest.h>

using namespace corvix;

namespace {

// A test that changes the translation engine leaves it as a fresh one.
class EngineTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test; the startup and translation tests need the library
    // units in place before any window or module is built.
    static void SetUpTestSuite() { InitializeLibraryUnits(); }
    void TearDown() override
    {
        // Finalizing and then initializing gives the next test a fresh engine in its default
        // language, undoing any InitTranslator call the test made.
        FinalizeMultiLanguage();
        InitializeMultiLanguage();
    }
    // Given a getter and a setter, the override can read the version before a test changes it (the
    // splash test sets its own) and set it back afterwards.
    test::Override<WexgGlobal::TAppVersion> version{WexgGlobal::AppVersion, WexgGlobal::SetAppVersion};
    // The title lives in the reference RecordedApplicationTitle returns, so both accessors are
    // lambdas around that one reference.
    test::Override<QString> title{[] { return RecordedApplicationTitle(); },
                                  [](const QString& value) { RecordedApplicationTitle() = value; }};
};

using StartupTest = EngineTest;

// Start must run every step in this order with no failure cause; later steps come from Run and
// from the destructor.
TEST_F(StartupTest, RunsInOrderAndClosingTheMainFormQuits)
{
    // Every step name the startup reports, including "Run" and the "Free ..." steps of its
    // destruction.
    QStringList steps;
    // Causes the startup reports for a failed start; a normal start reports none.
    QStringList causes;
    {
        // Scoped so the destructor runs before the final checks, which read the frees and the
        // finalization it reports.
        TDesignerStartup startup(
            *TApplication::Instance(), [&](const QString& step) { steps << step; },
            [&](const QString& cause) { causes << cause; });
        // The program name and a folder, in the shape of a command line.
        startup.Start({QStringLiteral("corvix"), QStringLiteral("/some/folder")});
        EXPECT_EQ(steps, QStringList({"InitializeUnits", "Title", "Initialize", "InitApplicationGlobals",
                                      "SetupLanguage", "dmCorvix", "dmPermaHelpFunzioni", "fmWexmoorEnt", "fmLogResult",
                                      "fmProgressForm", "SetDBManagerClass", "fmLoginDB", "fmDBStructureEnt"}));
        EXPECT_TRUE(causes.isEmpty());
        EXPECT_EQ(TApplication::Instance()->Title(), QStringLiteral("Corvix - Delphi 10.4 Sydney"));
        // The same title must reach both the application object and the recorded title that the
        // splash window shows.
        EXPECT_EQ(RecordedApplicationTitle(), QStringLiteral("Corvix - Delphi 10.4 Sydney"));
        ASSERT_NE(startup.MainForm(), nullptr);
        EXPECT_EQ(startup.MainForm()->objectName(), QStringLiteral("fmWexmoorEnt"));
        // The startup's main form becomes the application's main form, whose closing ends the loop
        // further down.
        EXPECT_EQ(TApplication::Instance()->MainForm(), startup.MainForm());
        // One error dialog for the whole program: a handler's error and one a library control
        // reports itself both reach it.
        QStringList titles;
        {
            // The getter clears the handling and hands back the one in force; the replacement
            // records each dialog's title and answers mrOk.
            test::Override<TAppErrorHandling> handling{[] { return SetAppErrorHandling({}); }, SetAppErrorHandling,
                                                       TAppErrorHandling{[&](const TAppErrorDialog& dialog) {
                                                                             titles << dialog.Title;
                                                                             return int(mrOk);
                                                                         },
                                                                         {}}};
            // An exception thrown inside RunGuarded must reach the dialog with the data-error
            // title.
            RunGuarded([] { throw EDatabaseError(QStringLiteral("x")); });
            // An exception a control reports itself must reach the same dialog, with the file
            // input/output title.
            ApplicationHandleException(EFilerError(QStringLiteral("y")));
        }
        EXPECT_EQ(titles, QStringList({"Data error", "File input/output error"}));
        // The startup registers the drag-copy cursor; the check after the scope shows that its
        // destruction removes it.
        EXPECT_TRUE(ScreenCursor(crDragCopy).has_value());
        ASSERT_NE(fmLogResult, nullptr);
        ASSERT_NE(fmProgressForm, nullptr);
        ASSERT_NE(fmLoginDB, nullptr);
        // Created() follows the order of creation: dmCorvix at index 0, then dmPermaHelpFunzioni
        // at index 1, matching the steps above.
        ASSERT_EQ(dmPermaHelpFunzioni, startup.Created()[1]);
        // The menu selector must read through the module's own XML connector.
        EXPECT_EQ(dmPermaHelpFunzioni->ioslMenu()->Connector(), dmPermaHelpFunzioni->XMLConn());
        // English is the language when none is stored: the windows speak it from the shipped
        // repository.
        EXPECT_EQ(GetCurrentLanguage(), mlEnglish);
        EXPECT_EQ(fmLogResult->windowTitle(), QStringLiteral("Results"));
        EXPECT_EQ(fmLoginDB->bbCancel->text(), QStringLiteral("Cancel"));
        // The last object created is the database structure window, matching the last step
        // reported by Start.
        const auto* dbStructure = qobject_cast<TfmDBStructureEnt*>(startup.Created().back());
        ASSERT_NE(dbStructure, nullptr);
        EXPECT_EQ(dbStructure->windowTitle(), QStringLiteral("Database management"));
        EXPECT_EQ(dbStructure->CreateDB->text(), QStringLiteral("Create database"));
        EXPECT_EQ(dbStructure->pcDatabase->tabText(0), QStringLiteral("Summary"));
        test::SaveScreenshot(startup.MainForm(), QStringLiteral("fmWexmoorEnt"));

        // Closing another window leaves the loop running; closing the main form ends it.
        QTimer::singleShot(0, [] { fmLogResult->show(); });
        // The timers fire only once Run's loop spins. The log window opens at 0 ms and closes at
        // 10 ms, and the loop must survive that close so the 30 ms timer still fires.
        QTimer::singleShot(10, [] { fmLogResult->close(); });
        QTimer::singleShot(30, [&] {
            // By 30 ms Run has reported its own step, so that step is the last one recorded.
            EXPECT_EQ(steps.last(), QStringLiteral("Run"));
            startup.MainForm()->close();
        });
        // Run returns 0 once closing the main form has ended the loop.
        EXPECT_EQ(startup.Run(), 0);
        // A marker, so that the check below looks only at the steps reported by the destructor.
        steps << QStringLiteral("after loop");
    }
    // Destruction frees in exact reverse order of creation (fmDBStructureEnt first, dmCorvix last)
    // and then finalizes the units.
    EXPECT_EQ(steps.mid(steps.indexOf(QStringLiteral("after loop")) + 1),
              QStringList({"Free fmDBStructureEnt", "Free fmLoginDB", "Free fmProgressForm", "Free fmLogResult",
                           "Free fmWexmoorEnt", "Free dmPermaHelpFunzioni", "Free dmCorvix", "FinalizeUnits"}));
    EXPECT_FALSE(ScreenCursor(crDragCopy).has_value());
    // The global form and module pointers are cleared when their objects are freed.
    EXPECT_EQ(fmLogResult, nullptr);
    EXPECT_EQ(dmPermaHelpFunzioni, nullptr);
}

// A loop ended by Terminate leaves the application terminated, and a later Run starts a new loop
// (each test that runs the program's loop gets one).
TEST(ApplicationLoop, AfterALoopEndedByTerminateRunStartsANewOne)
{
    TApplication* application = TApplication::Instance();
    // Two rounds, so the second shows that Run starts a new loop even though Terminated is still
    // true from the first.
    for (int round = 0; round < 2; ++round) {
        bool ran = false;
        // Queued before Run, the timer fires inside the loop and ends it from within.
        QTimer::singleShot(0, application, [&] {
            ran = true;
            application->Terminate();
        });
        EXPECT_EQ(application->Run(), 0);
        EXPECT_TRUE(ran) << round;
        EXPECT_TRUE(application->Terminated());
    }
}

// A SIGTERM ends the loop and every modal loop inside it; while the session ends an error reaches
// no dialog, and the main form is closed once the loop is left, told that the session ends.
TEST(ApplicationLoop, ASigtermEndsEveryLoopAndClosesTheMainForm)
{
    TApplication* application = TApplication::Instance();
    // Records whether the application reports the session as ending at the moment the main form
    // receives its close event.
    struct TCloseWatch : QObject {
        bool closedEnding = false;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Close)
                closedEnding = ApplicationEndingSession();
            // Returning false lets the close event go on to the form.
            return false;
        }
    } watch;
    QWidget mainForm;
    mainForm.installEventFilter(&watch);
    mainForm.show();
    // The main form in force is put back by the guard below on every exit from the test, including
    // a failed ASSERT.
    const QPointer<QWidget> previousMain = application->MainForm();
    application->SetMainForm(&mainForm);
    const auto restore = qScopeGuard([&] { application->SetMainForm(previousMain); });
    int reported = 0;
    // Counts the exceptions routed to OnException; the rollback puts the former handler back when
    // the test ends.
    const QScopedValueRollback<TExceptionEvent> handler(application->OnException,
                                                        [&](const Exception&) { ++reported; });
    bool modalEnded = false;
    // Inside the loop the signal is queued first and a modal dialog is then entered; the signal
    // must end both the dialog's exec and the outer loop.
    QTimer::singleShot(0, application, [&] {
        // Queued before exec, so the signal is raised while the modal loop runs.
        QTimer::singleShot(0, application, [] { ::kill(::getpid(), SIGTERM); });
        QDialog dialog;
        dialog.exec();
        modalEnded = true;
        // Raised while the session ends. The zero count checked below shows it reaches no
        // OnException handler.
        application->HandleException(EDatabaseError(QStringLiteral("written to stderr")));
    });
    // Run still returns 0 when the signal has ended it.
    EXPECT_EQ(application->Run(), 0);
    EXPECT_TRUE(modalEnded);
    EXPECT_EQ(reported, 0);
    EXPECT_FALSE(mainForm.isVisible());
    EXPECT_TRUE(watch.closedEnding);
    // After Run returns, the ending-session state is off again, so later tests see an ordinary
    // application.
    EXPECT_FALSE(application->EndingSession());
}

// A process of the application object that runs no loop (the translation-harvest tool) handles
// SIGTERM as it did before the application's handler came: by default the signal ends it, and a
// signal the process was started ignoring stays ignored. The handler is in place when the signal
// comes (a child that finds none exits with 2).
TEST(ApplicationLoop, WithoutALoopASigtermIsHandledAsBeforeTheHandler)
{
    // The instance must exist so that its SIGTERM handler is installed before the children are
    // forked and inherit it.
    ASSERT_NE(TApplication::Instance(), nullptr);
    const auto signalled = [](bool inheritIgnore) {
        // Each case runs in a child, so the signal, which may kill the process, never reaches the
        // test process itself.
        const pid_t child = ::fork();
        if (child == 0) {
            // Reproduces a process started with SIGTERM ignored: the watch is removed, the signal
            // ignored, and the watch installed again; exit status 3 means watching failed.
            if (inheritIgnore) {
                // Watched again over the ignore, as when the process was started ignoring it.
                StopWatchingTerminationSignal();
                ::signal(SIGTERM, SIG_IGN);
                if (WatchTerminationSignal() < 0)
                    ::_exit(3);
            }
            struct sigaction current {};
            ::sigaction(SIGTERM, nullptr, &current);
            // Only the default or the ignore disposition at this point means no handler was
            // installed, which the parent sees as exit status 2.
            if (current.sa_handler == SIG_DFL || current.sa_handler == SIG_IGN)
                ::_exit(2);
            ::kill(::getpid(), SIGTERM);
            ::_exit(0);
        }
        // Filled by waitpid with how the child ended.
        int status = -1;
        EXPECT_GT(child, 0);
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        return status;
    };
    const int byDefault = signalled(false);
    // Default case: with the handler installed, the child must still die of SIGTERM itself, not
    // exit normally.
    EXPECT_TRUE(WIFSIGNALED(byDefault) && WTERMSIG(byDefault) == SIGTERM) << "status " << byDefault;
    const int ignored = signalled(true);
    // Ignore case: the signal is swallowed, and the child goes on to _exit(0).
    EXPECT_TRUE(WIFEXITED(ignored) && WEXITSTATUS(ignored) == 0) << "status " << ignored;
}

TEST_F(StartupTest, TheSplashShowsTheVersionTheTitleAndABlankCaption)
{
    // Version 6.7.3 must appear as its three dotted parts after the Italian prefix.
    WexgGlobal::SetAppVersion({6, 7, 3, 0, QStringLiteral("6.7.3")});
    RecordedApplicationTitle() = QStringLiteral("Corvix - Delphi 10.4 Sydney");
    // The designer units must be initialized before the splash is built; the call at the end of
    // the test finalizes them again.
    InitializeDesignerUnits();
    TSplashForm splash;
    splash.show();
    EXPECT_EQ(splash.paVersion->text(), QStringLiteral("Versione 6.7.3"));
    // The caption is a single space: blank but not empty.
    EXPECT_EQ(splash.windowTitle(), QStringLiteral(" "));
    EXPECT_EQ(splash.paTitle->text(), QStringLiteral("Corvix - Delphi 10.4 Sydney"));
    EXPECT_EQ(splash.paCaricamento->text(), QStringLiteral("Caricamento in corso... attendere."));
    EXPECT_FALSE(splash.Image->pixmap().isNull());
    EXPECT_EQ(splash.size(), QSize(304, 281));
    test::SaveScreenshot(&splash, QStringLiteral("SplashForm"));
    FinalizeDesignerUnits();
}

// The windows' Italian texts, and their English from the repository the program ships.
TEST_F(EngineTest, TheWindowsSpeakItalianAndEnglishFromTheShippedRepository)
{
    // The designer's classes are registered with the translation system before any window is
    // built.
    RegisterDesignerTrxClasses();
    struct Texts {
        QString progress, operation, login, group, logResult, save, warning, saveTitle, filter, defIndice, add, addHint,
            available, splashVersion;
    };
    // Builds each window afresh, so its texts come from whatever language the engine has at that
    // moment.
    auto read = [] {
        TfmProgressForm progress;
        TfmLoginDB login;
        TfmLogResult logResult;
        TfmDefIndice defIndice;
        TSplashForm splash;
        return Texts{progress.windowTitle(),
                     progress.paOperazione->text(),
                     login.windowTitle(),
                     login.gbAccesso->title(),
                     logResult.windowTitle(),
                     logResult.bbSave->text(),
                     logResult.cbWarning->text(),
                     logResult.sdSaveLog->Title(),
                     logResult.odLoadLog->Filter(),
                     defIndice.windowTitle(),
                     defIndice.AddField->text(),
                     defIndice.AddField->toolTip(),
                     defIndice.lbCampidis->BoundLabel()->text(),
                     splash.paVersion->text()};
    };
    const Texts italian = read();
    EXPECT_EQ(italian.progress, QStringLiteral("Operazione in corso... [Esc] per annullare"));
    EXPECT_EQ(italian.login, QStringLiteral("Login database"));
    EXPECT_EQ(italian.group, QStringLiteral("Accesso al Database"));
    EXPECT_EQ(italian.save, QStringLiteral("S&alva"));
    EXPECT_EQ(italian.filter, QStringLiteral("Solo testo (*.txt)|*.txt|Tutti i file (*.*)|*"));
    EXPECT_EQ(italian.defIndice, QStringLiteral("Definizione campi dell'indice"));
    EXPECT_EQ(italian.addHint, QStringLiteral("Aggiunge il campo all'indice"));
    EXPECT_EQ(italian.available, QStringLiteral("Campi disponibili: "));

    // Switches to English from the shipped repository, with Italian as the source language; only
    // windows built after this call speak English.
    InitTranslator(TrxRepositoryFolder(), mlEnglish, false, mlItalian);
    const Texts english = read();
    EXPECT_EQ(english.progress, QStringLiteral("Operation in progress... [Esc] to cancel"));
    EXPECT_EQ(english.operation, QStringLiteral("Operation"));
    EXPECT_EQ(english.login, QStringLiteral("Database login"));
    EXPECT_EQ(english.group, QStringLiteral("Database access"));
    EXPECT_EQ(english.logResult, QStringLiteral("Results"));
    EXPECT_EQ(english.save, QStringLiteral("S&ave"));
    EXPECT_EQ(english.warning, QStringLiteral("Show WARNINGS"));
    EXPECT_EQ(english.saveTitle, QStringLiteral("Save the log"));
    EXPECT_EQ(english.filter, QStringLiteral("Text only (*.txt)|*.txt|All files (*.*)|*"));
    EXPECT_EQ(english.defIndice, QStringLiteral("Index fields"));
    EXPECT_EQ(english.add, QStringLiteral("Add"));
    EXPECT_EQ(english.addHint, QStringLiteral("Adds the field to the index"));
    EXPECT_EQ(english.available, QStringLiteral("Available fields:"));
    // The repository holds the unfilled format, with three %d parts.
    EXPECT_EQ(english.splashVersion, QStringLiteral("Version %d.%d.%d"));
}

// A fresh harvest finds no text the shipped repository lacks.
TEST_F(EngineTest, AHarvestFindsEveryTextTranslated)
{
    test::TempFolder folder;
    // An empty list means the harvest found no text the repository lacks; the checks below confirm
    // that it wrote each form's English file into the folder.
    EXPECT_EQ(HarvestTranslationRepository(folder.Path()), QStringList());
    for (const char* form :
         {"fmProgressForm", "fmLoginDB", "fmLogResult", "fmDefIndice", "SplashForm", "fmVtAbout", "fmAboutCorvix"})
        EXPECT_TRUE(QFileInfo::exists(
            TrxFormFileName(IncludeTrailingPathDelimiter(folder.Path()), mlEnglish, QString::fromLatin1(form))))
            << form;
    // Harvesting the same repository again refreshes it.
    const QString definitions = IncludeTrailingPathDelimiter(folder.Path()) + QStringLiteral("TrxDefine.xml");
    // The definitions file is kept so a second harvest can be checked to leave its bytes
    // unchanged.
    const QByteArray before = ReadFileBytes(definitions);
    EXPECT_EQ(HarvestTranslationRepository(folder.Path()), QStringList());
    EXPECT_EQ(ReadFileBytes(definitions), before);
}

// Builds a small repository in the fixture's folder: definitions that make Caption translatable on
// TForm and TLabel, and an English file for fmProgressForm alone. It then switches the engine to
// that repository.
class TrxBaseTest : public test::TrxRepositoryTest {
protected:
    void SetUp() override
    {
        TrxRepositoryTest::SetUp();
        RegisterDesignerTrxClasses();
        TCDSTrxPropList list;
        list.SetFileName(repo + QStringLiteral("TrxDefine.xml"));
        list.OpenCDS();
        list.AppendRecord({QStringLiteral("TForm"), QStringLiteral("Caption"), 0});
        list.AppendRecord({QStringLiteral("TLabel"), QStringLiteral("Caption"), 0});
        list.SaveReformatXMLUTF8(true);
        test::WriteTranslationFile(
            TrxFormFileName(repo, mlEnglish, QStringLiteral("fmProgressForm")), mlEnglish,
            {test::Prop(QStringLiteral("Self"), QStringLiteral("Caption"),
                        QStringLiteral("Operazione in corso... [Esc] per annullare"), QStringLiteral("Working")),
             test::Prop(QStringLiteral("paOperazione"), QStringLiteral("Caption"), QStringLiteral("Operazione"),
                        QStringLiteral("Step"))});
        // Must come after both files are written, since the engine reads the repository when it is
        // set up.
        InitTranslator(repo, mlEnglish, false, mlItalian);
    }
};

TEST_F(TrxBaseTest, EnglishIsAppliedThroughOneTranslatorPerForm)
{
    TfmProgressForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Working"));
    EXPECT_EQ(form.paOperazione->text(), QStringLiteral("Step"));
    // Exactly one translator child per form, and it is the one FormTranslator returns.
    EXPECT_EQ(form.findChildren<TFormTranslatorVCL*>().size(), 1);
    EXPECT_EQ(form.FormTranslator(), form.findChild<TFormTranslatorVCL*>());
    // That translator's form list holds this form alone.
    EXPECT_EQ(form.FormTranslator()->GetFormList()->Count(), 1);
    EXPECT_TRUE(form.font().bold() == false);
    // ExplicitWidth reads back the real width, yet writing it leaves the size alone: setting it to
    // 5 does not resize the form.
    EXPECT_EQ(form.property("ExplicitWidth").toInt(), form.width());
    form.setProperty("ExplicitWidth", 5);
    EXPECT_NE(form.width(), 5);
}

}  // namespace

namespace {

// The designer's about box: the program's picture, Italian texts and English from the shipped
// repository on both of its levels.
TEST_F(EngineTest, TheAboutBoxIsTheDesignersAndSpeaksBothLanguages)
{
    InitializeDesignerUnits();
    // The guard finalizes the designer units even when an ASSERT below returns early.
    auto finalize = qScopeGuard([] { FinalizeDesignerUnits(); });
    // AboutFormClass returns a factory; calling it makes an about box, which the unique_ptr owns.
    std::unique_ptr<TfmVtAbout> made(AboutFormClass()());
    // The cast succeeding proves the factory makes the designer's own subclass rather than the
    // base about form.
    auto* about = qobject_cast<TfmAboutCorvix*>(made.get());
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowTitle(), QStringLiteral("Informazioni"));
    EXPECT_EQ(about->lbRights->text(), QStringLiteral("Tutti i diritti riservati"));
    EXPECT_FALSE(about->Image->Picture().isNull()) << "the program's picture";
    EXPECT_FALSE(about->Image->Transparent());
    test::SaveScreenshot(about, QStringLiteral("fmAboutCorvix"));

    InitTranslator(TrxRepositoryFolder(), mlEnglish, false, mlItalian);
    TfmAboutCorvix english;
    EXPECT_EQ(english.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(english.lbRights->text(), QStringLiteral("All rights reserved"));
    EXPECT_EQ(english.Label3->text(), QStringLiteral("Memory available:"));
    // The repository holds the unfilled format, with four %d parts.
    EXPECT_EQ(english.lbVersion->text(), QStringLiteral("Version %d.%d (Build %d.%d)"));
}

}  // namespace
