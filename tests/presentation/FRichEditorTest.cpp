/*
 * Drives the rich text editor window end to end. The tests check the names, captions and shortcuts
 * of its components, loading and saving a help topic, and the save, overwrite and discard prompts.
 * They also cover the status text, dragging a ruler indent marker, formatting while the tool bar
 * follows the selection, edit commands, printing to PDF, errors on bad files, and opening from the
 * command line or a drop. Each fixture shows a window under Italian, with classic dialogs, a
 * command line without a file, a temporary folder and a collector of shown errors. TAnswers
 * objects script the replies to the dialogs and messages the window raises during their scope.
 */
#include "FRichEditor.h"

#include "DialogAnswers.h"
#include "Exceptions.h"
#include "RichText.h"
#include "RichTextDescription.h"
#include "Screenshots.h"
#include "TestUtils.h"
#include "VtDialogs.h"
#include "VtHelpProject.h"
#include "VtMultiLanguage.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>
#include <QUrl>

#include <deque>

using namespace corvix;
using test::TAnswers;

namespace {

// The errors the window shows.
struct TShownErrors {
    // errors is declared before shower, so it is constructed before the lambda that captures this
    // can be installed, and it outlives shower.
    QStringList errors;
    test::Override<TExceptionShower> shower{[] { return SetApplicationExceptionShower({}); },
                                            SetApplicationExceptionShower,
                                            [this](const std::exception& e) { errors << QString::fromUtf8(e.what()); }};
};

// A help table topic's rows, as the generator writes them.
QStringList HelpTopicRows()
{
    const QString tabs = QStringLiteral("\\pard\\tx3000\\tx6000\\tx8000");
    return {
        RtfHeaderRow,
        RtfColorTableRow,
        QStringLiteral("\\deflang1040\\pard") + RtfTitleStyle + QStringLiteral(" Tabella/Classe CLIENTI (TClienti)"),
        QStringLiteral("\\par ") + RtfSubtitleStyle + QStringLiteral(" Anagrafica dei clienti") +
            QStringLiteral("\\plain\\f3\\fs20\\cf1 \\{keepn\\}"),
        QStringLiteral("\\par "),
        QStringLiteral("\\par ") + RtfSectionStyle + QStringLiteral(" Struttura Tabella/Classe:"),
        QStringLiteral("\\par ") + tabs + RtfLabelStyle + QStringLiteral(" Nome campo\\tab Tipo\\tab Obbl."),
        QStringLiteral("\\par ") + tabs + RtfNormalStyle + QStringLiteral(" ") + RtfNormalStyle +
            QStringLiteral("\\cf6 CODICE\\plain") + RtfNormalStyle + QStringLiteral("\\tab String\\tab S\u00EC"),
        QStringLiteral("\\par ") + tabs + RtfNormalStyle + QStringLiteral(" ") + RtfNormalStyle +
            QStringLiteral("\\cf6 RAGSOC\\plain") + RtfNormalStyle + QStringLiteral("\\tab String\\tab No"),
        QStringLiteral("\\par \\pard\\qc") + RtfNormalStyle + QStringLiteral(" Totale \u20AC 2 campi"),
        QStringLiteral("\\par \\pard{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}\\fi-360\\li720") + RtfNormalStyle +
            QStringLiteral(" Nota prima"),
        QStringLiteral("\\par Nota seconda"),
        QStringLiteral("\\par \\pard "),
        RtfFooterRow,
        RtfNormalStyle + QStringLiteral("\\par  }"),
    };
}

class RichEditorTest : public ::testing::Test {
protected:
    // EXPECT rather than ASSERT, because a fatal assertion in a constructor would only return from
    // the constructor.
    RichEditorTest()
    {
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    QString Title() const { return QApplication::applicationDisplayName(); }
    QString Text() const { return form.Editor->toPlainText(); }
    bool Modified() const { return form.Editor->document()->isModified(); }
    void Type(const QString& text) { QTest::keyClicks(form.Editor, text); }
    void Trigger(QAction* action)
    {
        // A disabled command stops the test here, naming the command, instead of silently doing
        // nothing.
        ASSERT_TRUE(action->isEnabled()) << action->objectName().toStdString();
        action->trigger();
    }
    // The caret's paragraph's indents in points: first line, other lines from the first, right.
    std::array<double, 3> Indents() const
    {
        // Converts pixels to points at 0.75. The first line is leftMargin plus textIndent, and the
        // other lines sit -textIndent further in. For example, leftMargin 32 with textIndent -16
        // gives 12 and 12 points.
        const QTextBlockFormat f = form.Editor->textCursor().blockFormat();
        return {(f.leftMargin() + f.textIndent()) * 0.75, -f.textIndent() * 0.75, f.rightMargin() * 0.75};
    }

    // Italian is chosen so that captions and prompts read "Senza titolo.rtf" and "Salvare le
    // modifiche". The command line holds only the program name, so the form opens no file. form is
    // declared last, so it is built after the overrides and destroyed before them.
    test::Override<TAppLanguage> language{GetCurrentLanguage, SetCurrentLanguage, mlItalian};
    test::Override<bool> classic{TaskDialogStyleActive, SetTaskDialogStyleActive, false};
    test::Override<std::function<QStringList()>> commandLine{[] { return TfmRichEditor::CommandLine; },
                                                             [](auto f) { TfmRichEditor::CommandLine = f; },
                                                             [] { return QStringList{QStringLiteral("corvix")}; }};
    TShownErrors shown;
    test::TempFolder folder;
    TfmRichEditor form;
};

}  // namespace

TEST_F(RichEditorTest, ComponentsCarryTheirNamesTextsAndShortcuts)
{
    // Each named component must exist as a child widget with that objectName.
    for (const char* name :
         {"Editor",        "Ruler",      "FirstInd",     "LeftInd",         "RightInd",  "StatusBar",   "FontName",
          "FontSize",      "BoldButton", "ItalicButton", "UnderlineButton", "LeftAlign", "CenterAlign", "RightAlign",
          "BulletsButton", "OpenDialog", "SaveDialog",   "FontDialog",      "FileMenu",  "EditMenu"})
        EXPECT_NE(form.findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
    struct Case {
        QAction* action;
        const char* name;
        const char* caption;
        QList<QKeySequence> keys;
        const char* item;
        const char* itemCaption;
    };
    const Case cases[] = {
        {form.FileNewCmd, "FileNewCmd", "&New", {QKeySequence("Ctrl+N")}, "FileNewItem", "&New"},
        {form.FileOpenCmd,
         "FileOpenCmd",
         "&Open...",
         {QKeySequence("Ctrl+O"), QKeySequence("Ctrl+F12")},
         "FileOpenItem",
         "&Open..."},
        {form.FileSaveCmd,
         "FileSaveCmd",
         "&Save",
         {QKeySequence("Ctrl+S"), QKeySequence("Shift+F12")},
         "FileSaveItem",
         "&Save"},
        {form.FileSaveAsCmd, "FileSaveAsCmd", "Save &As...", {}, "FileSaveAsItem", "Save &As..."},
        {form.FilePrintCmd,
         "FilePrintCmd",
         "&Print",
         {QKeySequence("Ctrl+P"), QKeySequence("Ctrl+Shift+F12")},
         "FilePrintItem",
         "&Print..."},
        {form.FileExitCmd, "FileExitCmd", "E&xit", {QKeySequence("Alt+X")}, "FileExitItem", "E&xit"},
        {form.EditUndoCmd, "EditUndoCmd", "&Undo", {QKeySequence("Ctrl+Z")}, "EditUndoItem", "&Undo changes"},
        {form.EditCutCmd, "EditCutCmd", "Cu&t", {QKeySequence("Ctrl+X")}, "EditCutItem", "Cu&t"},
        {form.EditCopyCmd, "EditCopyCmd", "&Copy", {QKeySequence("Ctrl+C")}, "EditCopyItem", "&Copy"},
        {form.EditPasteCmd, "EditPasteCmd", "&Paste", {QKeySequence("Ctrl+V")}, "EditPasteItem", "&Paste"},
        {form.EditFontCmd, "EditFontCmd", "&Font...", {}, "EditFontItem", "&Font..."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.action->objectName(), c.name);
        EXPECT_EQ(c.action->text(), c.caption) << c.name;
        EXPECT_EQ(c.action->shortcuts(), c.keys) << c.name;
        auto* item = form.findChild<QAction*>(QLatin1String(c.item));
        ASSERT_NE(item, nullptr) << c.item;
        EXPECT_EQ(item->text(), c.itemCaption) << c.item;
        // keys.value(size-1) is the last shortcut, or an empty sequence when there are none, since
        // QList::value returns a default for an index out of range.
        EXPECT_EQ(item->shortcut(), c.keys.value(c.keys.size() - 1)) << c.item << ": the menu shows the last key";
    }
    QStringList file;
    for (QAction* a : form.FileMenu->actions())
        file << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // Separators are written as "-", so this string fixes both the captions and the order of the
    // file menu.
    EXPECT_EQ(file.join(u','), "&New,&Open...,&Save,Save &As...,-,&Print...,-,E&xit");
    EXPECT_EQ(form.FontSize->value(), 10);
    EXPECT_EQ(form.FontName->maxVisibleItems(), 10);
    EXPECT_EQ(form.BulletsButton->toolTip(), "Dotted list");
    EXPECT_EQ(form.BulletsButton->statusTip(), "Enter dotted list mode");
    EXPECT_EQ(form.CenterAlign->property("Tag").toInt(), 2);
    EXPECT_EQ(form.RightAlign->property("Tag").toInt(), 1);
    EXPECT_EQ(form.Ruler->Caption().size(), 201);
    EXPECT_EQ(form.Editor->document()->defaultFont().family(), "Arial");
    EXPECT_GE(form.StatusPanels[0]->width(), 120);
    EXPECT_GE(form.StatusPanels[1]->width(), 60);
    EXPECT_EQ(form.StatusPanels[2]->width(), 50);
    EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
    // The title is the file name, untitled here, followed by the application's display name.
    EXPECT_EQ(form.windowTitle(), "Senza titolo.rtf - " + Title());
}

// The designer's print path: a topic loaded from its rows under a bare class-name file name, then
// saved, which asks for a folder; what was written reads back the same.
TEST_F(RichEditorTest, AHelpTopicLoadsAndSavingItsBareNameAsksWhere)
{
    // The topic is loaded from its rows under a bare file name, and the modified flag is cleared,
    // so Save is the only later change.
    LoadRichEditFromStrings(HelpTopicRows(), form.Editor);
    form.SetFileName(QStringLiteral("TClienti.rtf"));
    form.Editor->document()->setModified(false);
    const QString shown = test::DescribeDocument(*form.Editor->document());
    // DescribeDocument quotes each run and lists its format in braces: bold, size in half-points,
    // family and colour.
    EXPECT_TRUE(shown.startsWith("\"Tabella/Classe CLIENTI (TClienti)\"{b fs28 Arial #0000ff}")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("tx3000,6000,8000: \"CODICE\"{fs16 Arial #008000}")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("centre: \"Totale \u20AC 2 campi\"")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("li720 fi-360 bullet: \"Nota seconda\"")) << shown.toStdString();
    test::SaveScreenshot(&form, QStringLiteral("rich_editor_help_topic"));

    // The bare name makes Save ask for a file, answered with a path in the temporary folder.
    // Nothing is written in the working folder, and the file read back must describe the same as
    // before.
    const QString target = folder.File(QStringLiteral("TClienti.rtf"));
    TAnswers answers;
    answers.File(target);
    Trigger(form.FileSaveCmd);
    EXPECT_EQ(form.FileName(), target);
    EXPECT_EQ(form.windowTitle(), "TClienti.rtf - " + Title());
    EXPECT_FALSE(Modified());
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("TClienti.rtf"))) << "nothing in the working folder";
    QTextDocument back;
    RtfToDocument(folder.Read(QStringLiteral("TClienti.rtf")), back);
    EXPECT_EQ(test::DescribeDocument(back).toStdString(), shown.toStdString());
}

TEST_F(RichEditorTest, SavingAsksForANameAndBeforeOverwriting)
{
    for (TAppLanguage lang : {mlItalian, mlEnglish}) {
        SetCurrentLanguage(lang);
        const bool italian = lang == mlItalian;
        TfmRichEditor editor;
        editor.show();
        QTest::keyClicks(editor.Editor, "nuovo testo");
        const QString target = folder.File(QStringLiteral("old.rtf"));
        folder.Write(QStringLiteral("old.rtf"), "old");
        {
            TAnswers answers;
            // The save dialog must be the form's SaveDialog preset to the untitled name; it then
            // selects old.rtf. mrNo then refuses the overwrite prompt, so nothing is written, the
            // name stays untitled and the document stays modified. Only the English prompt ends
            // with "?".
            answers
                .Dialog([&](QDialog* d) {
                    auto* save = qobject_cast<QFileDialog*>(d);
                    EXPECT_EQ(save, editor.SaveDialog);
                    EXPECT_EQ(save->selectedFiles().value(0).section(u'/', -1),
                              italian ? "Senza titolo.rtf" : "Untitled.rtf");
                    save->selectFile(target);
                    return int(QDialog::Accepted);
                })
                .Message(mrNo);
            editor.FileSaveCmd->trigger();
            EXPECT_EQ(answers.messages,
                      QStringList{(italian ? "Confermi sovrascrittura di " : "Confirm overwriting of ") + target +
                                  (italian ? "" : "?")});
        }
        EXPECT_EQ(folder.Read(QStringLiteral("old.rtf")), "old") << "No writes nothing";
        EXPECT_TRUE(editor.Editor->document()->isModified());
        EXPECT_EQ(editor.FileName(), italian ? "Senza titolo.rtf" : "Untitled.rtf");

        TAnswers answers;
        // Save As gets the same file, and this time Yes allows the overwrite, which writes the
        // text and clears the modified flag.
        answers.File(target).Message(mrYes);
        editor.FileSaveAsCmd->trigger();
        EXPECT_TRUE(folder.Read(QStringLiteral("old.rtf")).contains("nuovo testo"));
        EXPECT_EQ(editor.windowTitle(), "old.rtf - " + Title());
        EXPECT_FALSE(editor.Editor->document()->isModified());
    }
}

TEST_F(RichEditorTest, AskSaveChangesBeforeOpeningNamingTheFile)
{
    const QString current = folder.File(QStringLiteral("current.rtf"));
    const QString other = folder.File(QStringLiteral("other.txt"));
    // The byte E8 in a plain text file reads back as "è".
    folder.Write(QStringLiteral("other.txt"), "plain caff\xE8");
    form.OpenFile(other);  // a text file
    EXPECT_EQ(Text(), "plain caff\u00E8");
    // The name is set to current.rtf while the content came from other.txt, so the prompt names
    // current.rtf.
    form.SetFileName(current);
    Type("x");
    ASSERT_TRUE(Modified());
    const QString before = Text();
    {  // Cancel changes nothing and shows no open dialog
        TAnswers answers;
        answers.Message(mrCancel);
        Trigger(form.FileOpenCmd);
        // Cancel shows only this one prompt and no open dialog.
        EXPECT_EQ(answers.messages, QStringList{"Salvare le modifiche a " + current + "?"});
    }
    EXPECT_EQ(Text(), before);
    EXPECT_TRUE(Modified());
    EXPECT_EQ(form.FileName(), current);
    // Cancelling is a silent abort, so no error reaches the display.
    EXPECT_TRUE(shown.errors.isEmpty()) << "the silent abort shows nothing";
    {  // Yes saves, then opens
        TAnswers answers;
        answers.Message(mrYes).File(other);
        Trigger(form.FileOpenCmd);
    }
    // Yes saves current.rtf as RTF, with è written as the escape \'e8, and then opens other.txt.
    EXPECT_TRUE(folder.Read(QStringLiteral("current.rtf")).contains("xplain caff\\'e8"));
    EXPECT_EQ(form.FileName(), other);
    EXPECT_EQ(Text(), "plain caff\u00E8");
    Type("y");
    {  // No goes on without saving
        TAnswers answers;
        // No opens current.rtf without saving, so other.txt keeps its bytes and the opened text is
        // the saved "xplain caffè", unmodified.
        answers.Message(mrNo).File(current);
        Trigger(form.FileOpenCmd);
    }
    EXPECT_EQ(folder.Read(QStringLiteral("other.txt")), "plain caff\xE8");
    EXPECT_EQ(Text(), "xplain caff\u00E8");
    EXPECT_FALSE(Modified());
}

// Yes on a new document asks where to save it; giving that up keeps the document and opens nothing.
TEST_F(RichEditorTest, AGivenUpSaveKeepsTheDocument)
{
    Type("only copy");
    TAnswers answers;
    // Yes on an untitled document asks for a name. Rejecting that dialog abandons the whole open.
    answers.Message(mrYes).Dialog([](QDialog*) { return int(QDialog::Rejected); });
    Trigger(form.FileOpenCmd);
    EXPECT_EQ(Text(), "only copy");
    EXPECT_TRUE(Modified());
    EXPECT_TRUE(shown.errors.isEmpty());
}

TEST_F(RichEditorTest, ClosingWithCancelKeepsTheWindow)
{
    Type("unsaved");
    {
        TAnswers answers;
        // Closing with changes shows the form's own dialog. Its Cancel button is clicked for real,
        // so close() returns false.
        answers.Dialog([](QDialog* d) {
            // the real form's Cancel button
            d->show();
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("Cancel")), Qt::LeftButton);
            return d->result();
        });
        EXPECT_FALSE(form.close());
    }
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(Text(), "unsaved");
    TAnswers answers;
    // After No, the next close is allowed.
    answers.Message(mrNo);
    EXPECT_TRUE(form.close());
}

// Mends: New asks first and makes a read-only document editable again; Save is off while read-only.
TEST_F(RichEditorTest, NewAsksFirstAndEndsReadOnly)
{
    Type("keep me");
    {
        TAnswers answers;
        answers.Message(mrCancel);
        Trigger(form.FileNewCmd);
        EXPECT_EQ(answers.messages, QStringList{"Salvare le modifiche a Senza titolo.rtf?"});
    }
    EXPECT_EQ(Text(), "keep me");

    const QString file = folder.File(QStringLiteral("locked.rtf"));
    folder.Write(QStringLiteral("locked.rtf"), "{\\rtf1 locked}");
    {
        TAnswers answers;
        // The second argument asks for the file to be opened read-only, as the checks below show:
        // Save, Save As and the Save menu item are disabled.
        answers.Message(mrNo).File(file, true);
        Trigger(form.FileOpenCmd);
    }
    EXPECT_EQ(Text(), "locked");
    EXPECT_TRUE(form.Editor->isReadOnly());
    EXPECT_FALSE(form.FileSaveCmd->isEnabled());
    EXPECT_FALSE(form.FileSaveAsCmd->isEnabled());
    EXPECT_FALSE(form.findChild<QAction*>(QStringLiteral("FileSaveItem"))->isEnabled());

    // The document is unmodified here, so New does not ask. It clears the text, ends read-only and
    // restores the untitled name.
    Trigger(form.FileNewCmd);
    EXPECT_EQ(Text(), "");
    EXPECT_FALSE(form.Editor->isReadOnly());
    EXPECT_TRUE(form.FileSaveCmd->isEnabled());
    EXPECT_EQ(form.FileName(), "Senza titolo.rtf");
}

TEST_F(RichEditorTest, StatusShowsTheCaretAsShownAndTheModifiedFlag)
{
    Type("uno");
    QTest::keyClick(form.Editor, Qt::Key_Return);
    Type("due");
    QTest::keyClick(form.Editor, Qt::Key_Return);
    Type("tre");
    EXPECT_EQ(form.StatusPanels[1]->text(), "Modificato");
    QTest::keyClick(form.Editor, Qt::Key_Home);
    // Line and column are right-aligned in three places. The English layout spaces the labels
    // differently.
    EXPECT_EQ(form.StatusPanels[0]->text(), "Linea:   3   Colonna:   1");
    {
        test::Override<TAppLanguage> english(GetCurrentLanguage, SetCurrentLanguage, mlEnglish);
        form.ShowCaretPosition();
        EXPECT_EQ(form.StatusPanels[0]->text(), "Row:   3  Column:   1");
    }
    // a paragraph that wraps counts its lines as shown
    form.Editor->setPlainText(QString(2000, u'w').replace(QRegularExpression("(w{9})w"), "\\1 ") + "\nend");
    QTextCursor cursor = form.Editor->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::StartOfBlock);
    form.Editor->setTextCursor(cursor);
    const int shownLines = form.Editor->document()->firstBlock().layout()->lineCount();
    ASSERT_GT(shownLines, 1);
    EXPECT_EQ(form.StatusPanels[0]->text(), QStringLiteral("Linea: %1   Colonna:   1").arg(shownLines + 1, 3));
    // Clearing the modified flag must empty the status panel at once.
    form.Editor->document()->setModified(false);
    EXPECT_EQ(form.StatusPanels[1]->text(), "");
}

TEST_F(RichEditorTest, DraggingTheLeftMarkerMovesTheLeftIndentAndKeepsTheFirst)
{
    Type(
        QStringLiteral("A paragraph with enough words to wrap onto further lines once its indents grow. ").repeated(4));
    QTextBlockFormat indents;
    indents.setLeftMargin(24 * 4.0 / 3);  // first line 12 pt, other lines 12 pt further in
    indents.setTextIndent(-12 * 4.0 / 3);
    form.Editor->textCursor().mergeBlockFormat(indents);
    // SelectionChange moves the ruler markers to the new format before they are dragged.
    form.SelectionChange();
    const auto before = Indents();
    ASSERT_DOUBLE_EQ(before[0], 12);
    ASSERT_DOUBLE_EQ(before[1], 12);
    const int firstX = form.FirstInd->x();

    // a click without movement changes nothing beyond one unit
    QTest::mouseClick(form.LeftInd, Qt::LeftButton, {}, QPoint(5, 4));
    EXPECT_NEAR(Indents()[0], 12, 1);
    EXPECT_NEAR(Indents()[1], 12, 1);

    // 60 pixels to the right: 45 points more of left indent, the first line where it was
    QTest::mousePress(form.LeftInd, Qt::LeftButton, {}, QPoint(5, 4));
    // The mouse-move event, with the left button held, is sent by hand to the marker.
    QMouseEvent move(QEvent::MouseMove, QPointF(65, 4), form.LeftInd->mapToGlobal(QPointF(65, 4)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.LeftInd, &move);
    QTest::mouseRelease(form.LeftInd, Qt::LeftButton, {}, QPoint(5, 4));
    const auto after = Indents();
    EXPECT_NEAR(after[0], 12, 1);
    EXPECT_NEAR(after[1], 12 + 45, 1);
    EXPECT_EQ(form.FirstInd->x(), firstX);
    EXPECT_EQ(form.LeftInd->x(), int((after[0] + after[1]) * 4 / 3) + 2);
    test::SaveScreenshot(&form, QStringLiteral("rich_editor_ruler_after_drag"));
    test::SaveScreenshot(form.Ruler, QStringLiteral("rich_editor_ruler"));
}

// While the tool bar follows the selection its own signals apply nothing: a selection of two
// sizes keeps both.
TEST_F(RichEditorTest, FormatsActOnlyOutsideTheSync)
{
    // Two runs: "small " at 10 pt and "large" at 14 pt in DejaVu Serif. The selection from 3 to
    // the end makes the bar show 14, the run at its end. Setting the spin box during that sync
    // must not resize the selection.
    QTextCursor cursor(form.Editor->document());
    QTextCharFormat small;
    small.setFontPointSize(10);
    QTextCharFormat large;
    large.setFontPointSize(14);
    large.setFontFamilies({QStringLiteral("DejaVu Serif")});
    cursor.insertText("small ", small);
    cursor.insertText("large", large);
    cursor.setPosition(3);
    form.Editor->setTextCursor(cursor);  // the bar shows 10
    cursor.setPosition(form.Editor->document()->characterCount() - 1, QTextCursor::KeepAnchor);
    form.Editor->setTextCursor(cursor);  // the bar shows the large run's 14 and its font
    EXPECT_EQ(form.FontSize->value(), 14);
    const QString sizes = test::DescribeDocument(*form.Editor->document());
    // Sizes are in half-points: fs20 is 10 pt and fs28 is 14 pt.
    EXPECT_EQ(sizes.toStdString(), "\"small \"{fs20} \"large\"{fs28 DejaVu Serif}");

    // outside the sync the bar formats the selection
    QTest::mouseClick(form.BoldButton, Qt::LeftButton);
    form.FontSize->setValue(16);
    QTest::mouseClick(form.CenterAlign, Qt::LeftButton);
    QTest::mouseClick(form.BulletsButton, Qt::LeftButton);
    EXPECT_EQ(test::DescribeDocument(*form.Editor->document()).toStdString(),
              "centre bullet: \"sma\"{fs20} \"ll \"{b fs32} \"large\"{b fs32 DejaVu Serif}");
    // A second click on the bullets button takes the paragraph out of its list.
    QTest::mouseClick(form.BulletsButton, Qt::LeftButton);
    EXPECT_EQ(form.Editor->textCursor().currentList(), nullptr);
}

TEST_F(RichEditorTest, EditCommandsFollowTheSelectionAndUndo)
{
    EXPECT_FALSE(form.EditCutCmd->isEnabled());
    EXPECT_FALSE(form.EditUndoCmd->isEnabled());
    Type("words");
    EXPECT_TRUE(form.EditUndoCmd->isEnabled());
    // Shift+Left selects the final "s", which enables Cut and Copy. After the cut, the clipboard
    // holds text, which enables Paste.
    QTest::keyClick(form.Editor, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_TRUE(form.EditCutCmd->isEnabled());
    EXPECT_TRUE(form.EditCopyCmd->isEnabled());
    Trigger(form.EditCutCmd);
    EXPECT_EQ(Text(), "word");
    EXPECT_TRUE(form.EditPasteCmd->isEnabled());
    Trigger(form.EditPasteCmd);
    EXPECT_EQ(Text(), "words");
}

TEST_F(RichEditorTest, PrintingWritesTheTopicThroughThePrinter)
{
    LoadRichEditFromStrings(HelpTopicRows(), form.Editor);
    form.SetFileName(QStringLiteral("TClienti.rtf"));
    const QString pdf = folder.File(QStringLiteral("printed.pdf"));
    TAnswers answers;
    // The print dialog is accepted with its printer redirected to a PDF file in the temporary
    // folder.
    answers.Dialog([&](QDialog* d) {
        auto* print = qobject_cast<QPrintDialog*>(d);
        EXPECT_NE(print, nullptr);
        print->printer()->setOutputFormat(QPrinter::PdfFormat);
        print->printer()->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    Trigger(form.FilePrintCmd);
    // Runs an external tool, waits up to 60 seconds and returns its standard output.
    auto run = [](const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    for (const char* words : {"Tabella/Classe CLIENTI (TClienti)", "dei clienti", "CODICE", "RAGSOC",
                              "Totale \u20AC 2 campi", "Nota seconda"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(words))) << words << "\n" << text.toStdString();
    // The file name must appear in pdfinfo's output for the printed PDF.
    EXPECT_TRUE(run(QStringLiteral("pdfinfo"), {pdf}).contains(QStringLiteral("TClienti.rtf")));
    // the bullets' indent is printed as shown: "Nota" stands about 18 points in from "Struttura"
    const QString boxes = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // Reads xMin, the left edge of the first box holding exactly that word, from the bounding-box
    // output of pdftotext.
    auto left = [&](const QString& word) {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("xMin=\"([0-9.]+)\"[^>]*>") + word + QStringLiteral("<")).match(boxes);
        EXPECT_TRUE(m.hasMatch()) << word.toStdString();
        return m.captured(1).toDouble();
    };
    // "Nota prima" begins at li720 plus fi-360, which is 360 twips, or 18 points in from the
    // margin where "Struttura" begins.
    EXPECT_NEAR(left(QStringLiteral("Nota")) - left(QStringLiteral("Struttura")), 18, 4);
    // The page image is written next to the screenshots, in the folder of the ruler screenshot.
    const QString page =
        QFileInfo(test::SaveScreenshot(form.Ruler, QStringLiteral("rich_editor_ruler"))).absolutePath() +
        QStringLiteral("/rich_editor_printed_page");
    // Renders the PDF to one PNG at 50 dpi, which must not be empty.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-singlefile"), pdf, page});
    EXPECT_GT(QFileInfo(page + QStringLiteral(".png")).size(), 0);
}

// A truncated or foreign file shows the reader's error; a failed write shows its own. The
// document, its name and its modified flag stay as they were.
TEST_F(RichEditorTest, BadFilesAndFailedWritesKeepTheDocument)
{
    // good.rtf is opened and then typed into, so the document is modified before each bad open.
    const QString good = folder.File(QStringLiteral("good.rtf"));
    folder.Write(QStringLiteral("good.rtf"), "{\\rtf1 good}");
    form.OpenFile(good);
    Type("more ");
    const QString before = Text();
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* error;
    };
    // In "{\rtf1 {\b cut" the second "{" is the 8th character and is never closed. The other file
    // holds bytes that are not RTF.
    const Case cases[] = {
        {"truncated.rtf", "{\\rtf1 {\\b cut", "the \"{\" at position 8 is never closed"},
        {"picture.rtf", QByteArray("\x89PNG\r\n\x1a\n", 8), "The text is not RTF"},
    };
    for (const Case& c : cases) {
        folder.Write(QString::fromLatin1(c.name), c.bytes);
        shown.errors.clear();
        TAnswers answers;
        // mrNo answers the save prompt that the modified document raises before each open.
        answers.Message(mrNo).File(folder.File(QString::fromLatin1(c.name)));
        Trigger(form.FileOpenCmd);
        ASSERT_EQ(shown.errors.size(), 1) << c.name;
        EXPECT_TRUE(shown.errors[0].contains(QLatin1String(c.error))) << shown.errors[0].toStdString();
        EXPECT_EQ(Text(), before) << c.name;
        EXPECT_EQ(form.FileName(), good) << c.name;
        EXPECT_TRUE(Modified()) << c.name;
    }

    shown.errors.clear();
    // A file in a missing subfolder cannot be written. Exactly one error is shown, the document
    // stays modified, and good.rtf is untouched.
    form.SetFileName(folder.File(QStringLiteral("missing/good.rtf")));
    Trigger(form.FileSaveCmd);
    EXPECT_EQ(shown.errors.size(), 1);
    EXPECT_TRUE(Modified());
    EXPECT_EQ(folder.Read(QStringLiteral("good.rtf")), "{\\rtf1 good}");
}

// The command line's file opens only into a window without a document; a dropped file asks first.
TEST_F(RichEditorTest, CommandLineAndDroppedFiles)
{
    const QString file = folder.File(QStringLiteral("given.rtf"));
    folder.Write(QStringLiteral("given.rtf"), "{\\rtf1 given}");
    // With a file on the command line, a window that has no document opens it when shown.
    TfmRichEditor::CommandLine = [file] { return QStringList{QStringLiteral("corvix"), file}; };
    {
        TfmRichEditor empty;
        empty.show();
        EXPECT_EQ(empty.Editor->toPlainText(), "given");
        EXPECT_EQ(empty.FileName(), file);
    }
    // This window gets its topic before show, so the command-line file does not replace it.
    TfmRichEditor topic;
    LoadRichEditFromStrings(HelpTopicRows(), topic.Editor);
    topic.SetFileName(QStringLiteral("TClienti.rtf"));
    topic.show();
    EXPECT_EQ(topic.FileName(), "TClienti.rtf");
    EXPECT_TRUE(topic.Editor->toPlainText().startsWith("Tabella/Classe CLIENTI"));

    // The typing goes to the fixture's form, which makes it modified before the drops.
    Type("dirty");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    auto drop = [&] {
        // The drag must be accepted on the viewport. The drop then raises the save prompt: Cancel
        // keeps "dirty", and No opens the dropped file.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.Editor->viewport(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.Editor->viewport(), &event);
    };
    {
        TAnswers answers;
        answers.Message(mrCancel);
        drop();
    }
    EXPECT_EQ(Text(), "dirty");
    TAnswers answers;
    answers.Message(mrNo);
    drop();
    EXPECT_EQ(Text(), "given");
    EXPECT_EQ(form.FileName(), file);
}
