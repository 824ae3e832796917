/*
 * Tests the message dialogs in both presentations: the task dialog and the classic form. Each
 * DriveMessages replaces the dialog runner, so a dialog is shown, handed to the test's drive
 * function and answered with its result without a nested event loop. Each parameterised test runs
 * once per style. The style and the Italian language are overridden for the fixture's lifetime.
 * Helpers find the buttons and the shown text the same way in either presentation. The cases cover
 * default buttons, captions per language, mnemonics, help contexts, titles, links, placement,
 * layout direction, screenshots and raised errors.
 */
#include "VtDialogs.h"

#include "Exceptions.h"
#include "Screenshots.h"
#include "TestUtils.h"
#include "VtMultiLanguage.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace corvix;

namespace {

// What a test does with a message once it shows.
using TDrive = std::function<void(QDialog*)>;

// Shows each message without a nested event loop, lets the test drive it and answers its result.
struct DriveMessages {
    // Must press a button, send a key or close the dialog, since the runner returns the result as
    // soon as this returns.
    TDrive drive;
    // The lambda captures this, so the DriveMessages object must stay where it was built while its
    // runner is installed.
    test::Override<TDialogRunner> runner{DialogRunner, SetDialogRunner, [this](QDialog* dialog) {
                                             dialog->show();
                                             dialog->activateWindow();
                                             // Waiting for activation lets the keys and clicks the
                                             // drive sends reach the dialog.
                                             EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
                                             drive(dialog);
                                             // Whatever the drive did decides this value: the
                                             // button pressed, or the outcome of Escape or close.
                                             return dialog->result();
                                         }};
};

// The buttons of either presentation, in the order shown.
QList<QPushButton*> Buttons(QDialog* dialog)
{
    // The task dialog lists its own buttons. The classic form's buttons are its direct children,
    // so nested push buttons are left out.
    if (auto* task = qobject_cast<TTaskDialog*>(dialog))
        return task->ButtonWidgets();
    return dialog->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly);
}

QPushButton* ButtonCaptioned(QDialog* dialog, const QString& caption)
{
    for (QPushButton* b : Buttons(dialog))
        if (b->text() == caption)
            return b;
    // A missing caption records a non-fatal failure and gives null, and the test carries on.
    ADD_FAILURE() << "no button " << caption.toStdString();
    return nullptr;
}

QStringList Captions(QDialog* dialog)
{
    QStringList captions;
    for (QPushButton* b : Buttons(dialog))
        captions << b->text();
    return captions;
}

// The dialog's shown text (the task dialog's text label, the classic form's message).
QString ShownText(QDialog* dialog)
{
    if (auto* task = qobject_cast<TTaskDialog*>(dialog))
        return task->TextLabel()->text();
    // The classic form's message is read from its child label named "Message".
    return dialog->findChild<QLabel*>("Message")->text();
}

class VtDialogsTest : public ::testing::TestWithParam<bool> {
protected:
    // The parameter: true for the task dialog, false for the classic form.
    test::Override<bool> style{TaskDialogStyleActive, SetTaskDialogStyleActive, GetParam()};
    // The Italian language makes the captions the tests look for, such as "&Sì" and "Annulla".
    test::Override<TAppLanguage> language{GetCurrentLanguage, SetCurrentLanguage, mlItalian};
};

struct RecordingHelp : THelpService {
    QList<int> contexts;
    // Keeps each help context it is asked to show, in order.
    void ShowHelpContext(int helpContext, const QString&) override { contexts << helpContext; }
};

}  // namespace

TEST(VtDialogsDefaultsTest, DefaultButtonIsTheFirstOfThePreferredOrder)
{
    struct Case {
        TMsgDlgButtons buttons;
        TMsgDlgBtn expected;
    };
    // Worked from the cases: mbOK|mbYes gives mbYes and mbCancel|mbOK gives mbOK, so Yes comes
    // before OK and OK before Cancel. An empty set falls back to mbYes.
    const Case cases[] = {
        {mbNo | mbCancel, mbNo},       {mbOK | mbYes, mbYes},
        {mbCancel | mbOK, mbOK},       {{}, mbYes},
        {mbHelp | mbClose, mbHelp},    {mbNoToAll | mbAll, mbAll},
        {mbIgnore | mbRetry, mbRetry}, {mbYesToAll | mbClose, mbYesToAll},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DefaultMessageButton(c.buttons), c.expected) << c.buttons.toInt();
    // Task dialogs are on by default.
    EXPECT_TRUE(UseTaskDialogs);
}

TEST_P(VtDialogsTest, AnEmptyButtonSetShowsOneDefaultOK)
{
    DriveMessages d{[](QDialog* dialog) {
        EXPECT_EQ(Captions(dialog), QStringList{"OK"});
        // Return presses the default button, which is the single OK.
        QTest::keyClick(dialog, Qt::Key_Return);
    }};
    EXPECT_EQ(VtMessageDlg("Fatto", mtInformation, {}, 0), mrOk);
}

TEST_P(VtDialogsTest, WrappersAnswerWhatTheUserChose)
{
    const auto click = [](const char* caption) {
        // Each call builds a drive that left-clicks the button with the given caption.
        return [caption](QDialog* dialog) { QTest::mouseClick(ButtonCaptioned(dialog, caption), Qt::LeftButton); };
    };
    {
        DriveMessages d{click("&Sì")};
        EXPECT_TRUE(ConfirmMessage("Continuare?"));
    }
    {
        DriveMessages d{click("Annulla")};
        EXPECT_FALSE(ConfirmMessage("Continuare?"));
    }
    {
        // Both Escape here and close below count as a refusal.
        DriveMessages d{[](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }};
        EXPECT_FALSE(ConfirmWarning("Continuare?"));
    }
    {
        DriveMessages d{[](QDialog* dialog) { dialog->close(); }};
        EXPECT_FALSE(ConfirmMessage("Continuare?"));
    }
    {
        DriveMessages d{[](QDialog* dialog) {
            // For a warning confirmation, Yes is the default, so Return confirms.
            EXPECT_TRUE(ButtonCaptioned(dialog, "&Sì")->isDefault());
            QTest::keyClick(dialog, Qt::Key_Return);
        }};
        EXPECT_TRUE(ConfirmWarning("Continuare?"));
    }
    {
        DriveMessages d{click("&No")};
        // A refusal raises EAbort in both the plain and the formatted abort wrappers.
        EXPECT_EQ(test::ErrorOf([] { ConfirmOrAbort("Continuare?"); }), "EAbort: Operation aborted");
        EXPECT_EQ(test::ErrorOf([] { ConfirmWarningOrAbortFmt("%s?", {"Continuare"}); }), "EAbort: Operation aborted");
    }
    {
        DriveMessages d{click("&Sì")};
        // With no exception, ErrorOf answers "no error".
        EXPECT_EQ(test::ErrorOf([] { ConfirmOrAbortFmt("%d righe?", {3}); }), "no error");
    }
}

TEST_P(VtDialogsTest, MnemonicsPressTheirButtons)
{
    // A mnemonic presses its button as a short animation: the dialog closes once it ends.
    DriveMessages d{[](QDialog* dialog) {
        // The keys go to the window handle so that Alt+N reaches "&No" as a mnemonic. The press is
        // animated, so the drive waits for the dialog to hide before the result is read.
        QTest::keyClick(dialog->windowHandle(), Qt::Key_N, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([dialog] { return !dialog->isVisible(); }));
    }};
    EXPECT_EQ(VtMessageDlg("Sovrascrivere?", mtConfirmation, mbYes | mbNo, 0), mrNo);
    DriveMessages all{[](QDialog* dialog) {
        // Alt+T presses "&Tutti", the Italian caption of All.
        QTest::keyClick(dialog->windowHandle(), Qt::Key_T, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([dialog] { return !dialog->isVisible(); }));
    }};
    EXPECT_EQ(VtMessageDlg("Sovrascrivere?", mtConfirmation, mbYes | mbAll, 0), mrAll);
}

// In a Yes/No/Cancel question the letter a caption underlines answers it without Alt, as the
// desktop's message boxes do, in either language.
TEST_P(VtDialogsTest, TheUnderlinedLetterAloneAnswersAQuestion)
{
    const struct {
        TAppLanguage language;
        Qt::Key key;
        TModalResult result;
    } cases[] = {
        {mlItalian, Qt::Key_N, mrNo},
        {mlItalian, Qt::Key_S, mrYes},
        {mlEnglish, Qt::Key_N, mrNo},
        {mlEnglish, Qt::Key_Y, mrYes},
    };
    // Worked cases: in Italian, S answers Yes through "&Sì" and N answers No. In English, Y and N
    // do the same.
    for (const auto& c : cases) {
        SetCurrentLanguage(c.language);
        DriveMessages d{[&](QDialog* dialog) {
            QTest::keyClick(dialog->windowHandle(), c.key);
            EXPECT_TRUE(QTest::qWaitFor([dialog] { return !dialog->isVisible(); })) << c.key;
        }};
        EXPECT_EQ(VtMessageDlg("Vuoi aprire il dizionario?", mtConfirmation, mbYes | mbNo | mbCancel, 0), c.result)
            << c.language << " " << c.key;
    }
    // A letter no caption underlines does nothing.
    SetCurrentLanguage(mlEnglish);
    DriveMessages d{[](QDialog* dialog) {
        // Q is underlined in no caption. After 50 ms the dialog is still open, and Escape then
        // gives mrCancel.
        QTest::keyClick(dialog->windowHandle(), Qt::Key_Q);
        QTest::qWait(50);
        EXPECT_TRUE(dialog->isVisible());
        QTest::keyClick(dialog, Qt::Key_Escape);
    }};
    EXPECT_EQ(VtMessageDlg("Open?", mtConfirmation, mbYes | mbNo | mbCancel, 0), mrCancel);
}

TEST_P(VtDialogsTest, CaptionsFollowTheLanguage)
{
    // Asking for every button shows the full display order that each case lists.
    const TMsgDlgButtons every = mbYes | mbNo | mbOK | mbCancel | mbAbort | mbRetry | mbIgnore | mbAll | mbNoToAll |
                                 mbYesToAll | mbHelp | mbClose;
    struct Case {
        TAppLanguage language;
        TMsgDlgType type;
        QString caption;
        QStringList buttons;
    };
    const Case cases[] = {
        {mlItalian,
         mtWarning,
         "Attenzione",
         {"&Sì", "&No", "OK", "Annulla", "Interrompi", "Riprova", "Ignora", "&Tutti", "&No a tutti", "&Sì a tutti",
          "&Aiuto", "&Chiudi"}},
        {mlEnglish,
         mtConfirmation,
         "Confirm",
         {"&Yes", "&No", "OK", "Cancel", "Abort", "Retry", "Ignore", "&All", "&No to all", "&Yes to all", "&Help",
          "&Close"}},
    };
    for (const Case& c : cases) {
        SetCurrentLanguage(c.language);
        DriveMessages d{[&](QDialog* dialog) {
            EXPECT_EQ(Captions(dialog), c.buttons);
            EXPECT_EQ(dialog->windowTitle(), c.caption);
            dialog->close();
        }};
        VtMessageDlg("Testo", c.type, every, 0);
    }
    SetCurrentLanguage(mlEnglish);
    // A custom message takes the Information title.
    const std::pair<TMsgDlgType, QString> types[] = {
        {mtWarning, "Warning"}, {mtError, "Error"}, {mtInformation, "Information"}, {mtCustom, "Information"}};
    for (const auto& [type, caption] : types) {
        DriveMessages d{[&](QDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(), caption);
            dialog->close();
        }};
        VtMessageDlg("Text", type, mbOK, 0);
    }
}

// Pressing Help leaves the dialog open. Context 0 never reaches the help service, so only 77 is
// recorded.
TEST_P(VtDialogsTest, HelpStaysOpenAndShowsOnlyAContext)
{
    RecordingHelp help;
    test::Override<THelpService*> keep([] { return SetHelpService(nullptr); }, SetHelpService, &help);
    for (const int context : {0, 77}) {
        DriveMessages d{[](QDialog* dialog) {
            // With OK|Help, Help is the last button and OK the first.
            QPushButton* helpButton = Buttons(dialog).last();
            QTest::mouseClick(helpButton, Qt::LeftButton);
            EXPECT_TRUE(dialog->isVisible());
            QTest::mouseClick(Buttons(dialog).first(), Qt::LeftButton);
        }};
        EXPECT_EQ(VtMessageDlg("Testo", mtInformation, mbOK | mbHelp, context), mrOk);
    }
    EXPECT_EQ(help.contexts, QList<int>{77});
}

TEST_P(VtDialogsTest, TitledMessages)
{
    DriveMessages d{[](QDialog* dialog) {
        // The task dialog shows the title in its own label. The classic form puts the title,
        // uppercased, on a line above the text.
        if (auto* task = qobject_cast<TTaskDialog*>(dialog)) {
            EXPECT_EQ(task->TitleLabel()->text(), "Salvataggio");
            EXPECT_EQ(ShownText(dialog), "File salvato");
        } else {
            EXPECT_EQ(ShownText(dialog), "SALVATAGGIO\nFile salvato");
        }
        // The default passed as mbNo overrides the usual Yes.
        EXPECT_TRUE(ButtonCaptioned(dialog, "&No")->isDefault());
        dialog->close();
    }};
    VtMessageDlgTitleDef("Salvataggio", "File salvato", mtInformation, mbYes | mbNo, mbNo, 0);
}

TEST_P(VtDialogsTest, OnlyTheMessagesOwnLinksAreLive)
{
    QStringList opened;
    test::Override<TLinkOpener> opener(MessageLinkOpener, SetMessageLinkOpener,
                                       [&](const QString& target) { opened << target; });
    // The task dialog keeps the message's uppercase anchor as a live link, with lowercased tags,
    // and escapes all other markup. The classic form turns the link into plain text with its
    // target in brackets.
    const QString msg = "Vedi <A HREF=\"/tmp/guida.pdf\">la guida</A> per <b>x</b> & y";
    DriveMessages d{[&](QDialog* dialog) {
        if (auto* task = qobject_cast<TTaskDialog*>(dialog)) {
            EXPECT_EQ(task->TextLabel()->textFormat(), Qt::RichText);
            EXPECT_EQ(ShownText(dialog),
                      "Vedi <a href=\"/tmp/guida.pdf\">la guida</a> per &lt;b&gt;x&lt;/b&gt; &amp; y");
            emit task->TextLabel()->linkActivated("/tmp/guida.pdf");
        } else {
            EXPECT_EQ(ShownText(dialog), "Vedi la guida (/tmp/guida.pdf) per <b>x</b> & y");
        }
        dialog->close();
    }};
    VtMessageDlg(msg, mtInformation, mbOK, 0);
    // Only the task style gives the opener a link to follow.
    EXPECT_EQ(opened, GetParam() ? QStringList{"/tmp/guida.pdf"} : QStringList{});

    DriveMessages lower{[&](QDialog* dialog) {
        if (auto* task = qobject_cast<TTaskDialog*>(dialog)) {
            EXPECT_EQ(task->TextLabel()->textFormat(), Qt::PlainText);
        }
        // A lowercase anchor makes the task dialog show the whole text as plain text. The classic
        // form still rewrites it as "testo (x.txt)".
        EXPECT_EQ(ShownText(dialog), GetParam() ? "<a href=\"x.txt\">testo</a>" : "testo (x.txt)");
        dialog->close();
    }};
    VtMessageDlg("<a href=\"x.txt\">testo</a>", mtInformation, mbOK, 0);
}

TEST_P(VtDialogsTest, PositionOnTheInjectedScreen)
{
    struct FixedScreen : TScreenService {
        QRect ScreenRect(const QWidget*) const override { return {0, 0, 1200, 900}; }
        QRect WorkArea(const QWidget*) const override { return {0, 40, 1200, 860}; }
    } screen;
    test::Override<TScreenService*> keep([] { return SetScreenService(nullptr); }, SetScreenService, &screen);
    for (const QPoint asked : {QPoint(-1, -1), QPoint(30, 50)}) {
        DriveMessages d{[&](QDialog* dialog) {
            // The task style places within the work area (0,40,1200,860), the classic form within
            // the full screen. For (-1,-1) both centre, for example x = (1200 − width) / 2. For
            // (30,50) the task dialog goes to (30,90), offset by the area's corner, and the
            // classic form to (30,50).
            const QRect area = GetParam() ? screen.WorkArea(nullptr) : screen.ScreenRect(nullptr);
            const QPoint centred(area.left() + (area.width() - dialog->width()) / 2,
                                 area.top() + (area.height() - dialog->height()) / 2);
            const QPoint expected = asked.x() < 0 ? centred : (GetParam() ? area.topLeft() + asked : asked);
            // A tolerance of one pixel absorbs the rounding of the halved sizes.
            EXPECT_NEAR(dialog->x(), expected.x(), 1);
            EXPECT_NEAR(dialog->y(), expected.y(), 1);
            dialog->close();
        }};
        VtXMessageDlgPos("Testo", mtInformation, mbOK, 0, asked.x(), asked.y());
    }
}

TEST(VtDialogsTaskTest, RightToLeftApplicationsGetRightToLeftDialogs)
{
    // Runs with the default style only, under a right-to-left application.
    test::Override<Qt::LayoutDirection> direction(QApplication::layoutDirection, QApplication::setLayoutDirection,
                                                  Qt::RightToLeft);
    DriveMessages d{[](QDialog* dialog) {
        EXPECT_EQ(dialog->layoutDirection(), Qt::RightToLeft);
        dialog->close();
    }};
    ShowInfoMessage("Testo");
}

TEST_P(VtDialogsTest, Screenshots)
{
    DriveMessages d{[](QDialog* dialog) {
        test::SaveScreenshot(dialog, GetParam() ? "message_task_dialog" : "message_classic_form");
        dialog->close();
    }};
    VtMessageDlgTitle("Eliminare la classe?", "La classe \"Cliente\" e i suoi campi saranno eliminati.", mtWarning,
                      mbYes | mbNo | mbCancel | mbHelp, 0);
}

TEST(VtDialogsRaiseTest, RaiseRoutinesCarryTheHelpContext)
{
    try {
        // The thrown EDatabaseError carries both the message and help context 12.
        RaiseDatabaseMessage("Tabella mancante", 12);
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Tabella mancante");
        EXPECT_EQ(e.HelpContext(), 12);
    }
    // A plain message exception is reported with the generic "Exception" prefix.
    EXPECT_EQ(test::ErrorOf([] { RaiseMessageException("Errore"); }), "Exception: Errore");
}

// Names the two instances Task for true and Classic for false.
INSTANTIATE_TEST_SUITE_P(Presentations, VtDialogsTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Task" : "Classic"; });
