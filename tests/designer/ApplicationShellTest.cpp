/*
 * Tests of the application shell, which read the effects from outside. Exceptions thrown by action
 * handlers, button slots and queued calls each reach the recorded error handler once, and the
 * event loop keeps running. Idle updates of actions run only while their window is shown. A
 * shortcut shared by two actions runs the first enabled one in list order. Cursor guards restore
 * the override cursor however their scope ends. File dialog filters and default extensions are
 * checked, and printed text is read back with pdftotext.
 */
#include "ActionList.h"
#include "Application.h"
#include "CursorGuard.h"
#include "DesignerTestUtils.h"
#include "FileDialogs.h"
#include "PrintText.h"
#include "db/DB.h"

#include <QEventLoop>
#include <QFileDialog>
#include <QMainWindow>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace corvix;

namespace {

// Runs the loop until the events now waiting and those the step posts have run.
void RunLoopFor(int milliseconds)
{
    QEventLoop loop;
    // The timer's context is the loop, so the quit runs inside this exec; anything posted later
    // than the given milliseconds may not have run yet.
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(ApplicationShell, HandlerErrorsReachTheHandlerOnceAndTheLoopGoesOn)
{
    // Created before anything throws, so every message the handler gets is in errors.Messages for
    // the final comparison.
    test::RecordedErrors errors;
    QMainWindow window;
    TActionList list(&window);
    // Four throwers give three messages. EDatabaseError keeps its text, and EAbort reports
    // nothing. A std::runtime_error becomes EUnexpectedProgramError with what() appended. The int
    // has no text, so only the generic message is left.
    const std::function<void()> throwers[] = {
        [] { throw EDatabaseError(QStringLiteral("no table")); },
        [] { throw EAbort(); },
        [] { throw std::runtime_error("broken"); },
        [] { throw 42; },
    };
    for (const auto& thrower : throwers) {
        // The list is the parent, so the actions are not deleted here.
        auto* action = new TContainedAction(&list);
        action->OnExecute = [thrower](QAction*) { thrower(); };
        // trigger runs the handler at once, so these three messages come before the button's and
        // the queued call's.
        action->trigger();
    }
    // A button's handler and a queued call reach the trap of the loop itself.
    QPushButton button;
    QObject::connect(&button, &QPushButton::clicked, [] { throw EInOutError(QStringLiteral("disk")); });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    bool after = false;
    QTimer::singleShot(0, [] { throw std::logic_error("queued"); });
    // This flag is set 5 ms after the queued throw, which shows the loop went on past it.
    QTimer::singleShot(5, [&] { after = true; });
    RunLoopFor(20);
    EXPECT_TRUE(after);
    EXPECT_EQ(errors.Messages,
              QStringList({QStringLiteral("EDatabaseError: no table"),
                           QStringLiteral("EUnexpectedProgramError: Unexpected program error: broken"),
                           QStringLiteral("EUnexpectedProgramError: Unexpected program error"),
                           QStringLiteral("EInOutError: disk"),
                           QStringLiteral("EUnexpectedProgramError: Unexpected program error: queued")}));
}

TEST(ApplicationShell, IdleUpdatesRunInOnePassWhileTheWindowIsUp)
{
    QMainWindow window;
    TActionList list(&window);
    QStringList updates;
    auto* first = new TContainedAction(&list, QStringLiteral("First"));
    auto* second = new TContainedAction(&list, QStringLiteral("Second"));
    first->OnUpdate = [&](QAction* a) { updates << a->objectName(); };
    second->OnUpdate = [&](QAction* a) {
        updates << a->objectName();
        a->setEnabled(false);
    };
    // The window is still hidden, so no OnUpdate runs during this pass of the loop.
    RunLoopFor(10);
    EXPECT_TRUE(updates.isEmpty()) << "no update while the window is hidden";
    window.show();
    RunLoopFor(10);
    // More than one idle pass may fit in 10 ms. Only the first two entries are checked for order,
    // and the equal counts show each pass updates both actions.
    ASSERT_GE(updates.size(), 2);
    EXPECT_EQ(updates.mid(0, 2), QStringList({QStringLiteral("First"), QStringLiteral("Second")}));
    EXPECT_EQ(updates.count(QStringLiteral("First")), updates.count(QStringLiteral("Second")));
    // A state set inside OnUpdate stays on the action after the pass.
    EXPECT_FALSE(second->isEnabled());
}

TEST(ApplicationShell, AKeySharedByTwoActionsRunsTheFirstEnabledInListOrder)
{
    struct Case {
        bool firstEnabled;
        bool secondEnabled;
        QString expected;
    };
    // Both actions carry F8; when neither is enabled, nothing runs and ran stays an empty string.
    const Case cases[] = {
        {true, true, QStringLiteral("first")},
        {false, true, QStringLiteral("second")},
        {true, false, QStringLiteral("first")},
        {false, false, QString()},
    };
    for (const Case& c : cases) {
        QMainWindow window;
        TActionList list(&window);
        QString ran;
        auto* first = new TContainedAction(&list, QStringLiteral("first"));
        auto* second = new TContainedAction(&list, QStringLiteral("second"));
        for (TContainedAction* action : {first, second}) {
            action->SetShortCut(QKeySequence(Qt::Key_F8));
            action->OnExecute = [&ran](QAction* a) { ran = a->objectName(); };
        }
        // The enabled state comes from OnUpdate, so it holds only once an update pass has run
        // before the key arrives.
        first->OnUpdate = [&c](QAction* a) { a->setEnabled(c.firstEnabled); };
        second->OnUpdate = [&c](QAction* a) { a->setEnabled(c.secondEnabled); };
        window.show();
        // The key goes to the window, so it must be the active window for the shortcut to be
        // matched.
        QApplication::setActiveWindow(&window);
        QTest::keyClick(&window, Qt::Key_F8);
        EXPECT_EQ(ran, c.expected) << c.firstEnabled << c.secondEnabled;
    }
}

TEST(ApplicationShell, TheCursorComesBackHoweverTheScopeIsLeft)
{
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The guards are nested, so leaving the inner scope brings back the outer cursor. The throw
    // then leaves the outer scope, and no override is left.
    EXPECT_THROW(
        {
            TCursorGuard wait(Qt::WaitCursor);
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
            {
                TCursorGuard busy(Qt::BusyCursor);
                EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
            }
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
            throw EAbort();
        },
        EAbort);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    RegisterScreenCursor(-99, QCursor(Qt::CrossCursor));
    ASSERT_TRUE(ScreenCursor(-99).has_value());
    EXPECT_EQ(ScreenCursor(-99)->shape(), Qt::CrossCursor);
    // Removed again so this registration is gone for any later test.
    UnregisterScreenCursor(-99);
    EXPECT_FALSE(ScreenCursor(-99).has_value());
}

TEST(ApplicationShell, FileDialogFiltersAndTheDefaultExtension)
{
    // Filters come in label|pattern pairs, and each label gets its pattern appended in
    // parentheses. Patterns joined by ";" become space separated, as in "Immagini (*.bmp *.png)".
    // A trailing label without a pattern is dropped.
    EXPECT_EQ(FileDialogNameFilters(QStringLiteral("Solo testo (*.txt)|*.txt|Tutti i file (*.*)|*")),
              QStringList({QStringLiteral("Solo testo (*.txt) (*.txt)"), QStringLiteral("Tutti i file (*.*) (*)")}));
    EXPECT_EQ(FileDialogNameFilters(QStringLiteral("Immagini|*.bmp;*.png|dangling")),
              QStringList({QStringLiteral("Immagini (*.bmp *.png)")}));

    test::TempFolder folder;
    TSaveDialog save(nullptr, QStringLiteral("sdTest"));
    save.SetDefaultExt(QStringLiteral("txt"));
    save.SetInitialDir(folder.Path());
    save.SetFileName(QStringLiteral("Verifica_APP"));
    save.SetOptions(TOpenOption::ofOverwritePrompt);
    QString shownFolder;
    bool confirmsOverwrite = false;
    // The runner takes the place of the modal run. It records how the dialog was set up, selects a
    // name without extension, and returns true as an accepted dialog.
    test::Override runner(TOpenDialog::Runner, TOpenDialog::SetRunner, [&](QFileDialog& dialog) {
        shownFolder = dialog.directory().absolutePath();
        confirmsOverwrite = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
        dialog.selectFile(folder.File(QStringLiteral("chosen")));
        return true;
    });
    ASSERT_TRUE(save.Execute());
    EXPECT_EQ(shownFolder, QDir(folder.Path()).absolutePath());
    EXPECT_TRUE(confirmsOverwrite);
    // The default extension is added, so "chosen" comes back as "chosen.txt".
    EXPECT_EQ(save.FileName(), folder.File(QStringLiteral("chosen.txt")));

    test::Override cancel(TOpenDialog::Runner, TOpenDialog::SetRunner, [](QFileDialog&) { return false; });
    // A cancelled run returns false and leaves the earlier FileName as it was.
    EXPECT_FALSE(save.Execute());
    EXPECT_EQ(save.FileName(), folder.File(QStringLiteral("chosen.txt")));
}

TEST(ApplicationShell, PrintedLinesComeBackInOrder)
{
    test::TempFolder folder;
    const QString pdf = folder.File(QStringLiteral("print.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QStringList lines;
    for (int i = 1; i <= 120; ++i)
        lines << QStringLiteral("Riga numero %1").arg(i);
    PrintTextLines(printer, lines, QFont(QStringLiteral("Monospace"), 10));
    QProcess text;
    // With -layout, pdftotext writes to standard output ("-"). Blank lines are skipped and each
    // line is trimmed, so only the printed lines are compared, in order.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    QStringList read;
    for (const QString& line : QString::fromUtf8(text.readAllStandardOutput()).split(u'\n'))
        if (!line.trimmed().isEmpty())
            read << line.trimmed();
    EXPECT_EQ(read, lines);
}

}  // namespace
