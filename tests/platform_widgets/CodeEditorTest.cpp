#include "CodeEditor.h"

#include "Screenshots.h"

#include <gtest/gtest.h>

#include <Qsci/qscilexersql.h>
#include <QApplication>
#include <QFontInfo>
#include <QTest>

using namespace corvix;

namespace {

// An editor shown and focused, so that typed keys reach it.
struct ShownEditor {
    TCodeEditor editor;
    ShownEditor()
    {
        editor.resize(500, 200);
        editor.show();
        editor.activateWindow();
        editor.setFocus();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&editor));
    }
};

}  // namespace

TEST(CodeEditorTest, IsSetUpAsACodeEditor)
{
    ShownEditor shown;
    TCodeEditor& editor = shown.editor;
    editor.SetSqlHighlighting();
    EXPECT_NE(qobject_cast<QsciLexerSQL*>(editor.lexer()), nullptr);
    EXPECT_TRUE(QFontInfo(editor.lexer()->defaultFont()).fixedPitch());
    EXPECT_EQ(editor.marginType(0), QsciScintilla::NumberMargin);
    EXPECT_GT(editor.marginWidth(0), 0);
    EXPECT_EQ(editor.edgeColumn(), 120);
    EXPECT_EQ(editor.edgeMode(), QsciScintilla::EdgeLine);

    // A tab is typed as blanks, and a new line keeps the indentation of the one before.
    QTest::keyClick(editor.viewport(), Qt::Key_Tab);
    QTest::keyClicks(editor.viewport(), QStringLiteral("select"));
    QTest::keyClick(editor.viewport(), Qt::Key_Return);
    QTest::keyClicks(editor.viewport(), QStringLiteral("x"));
    EXPECT_EQ(editor.Text(), QStringLiteral("    select\n    x"));
    test::SaveScreenshot(&editor, QStringLiteral("CodeEditor"));
}

TEST(CodeEditorTest, TrimsTheBlanksOfTheLineLeft)
{
    ShownEditor shown;
    TCodeEditor& editor = shown.editor;
    QTest::keyClicks(editor.viewport(), QStringLiteral("select 1   "));
    EXPECT_EQ(editor.Text(), QStringLiteral("select 1   "));  // still on the line: kept
    QTest::keyClick(editor.viewport(), Qt::Key_Return);
    QTest::keyClicks(editor.viewport(), QStringLiteral("from t  "));
    EXPECT_EQ(editor.Text(), QStringLiteral("select 1\nfrom t  "));
    QTest::keyClick(editor.viewport(), Qt::Key_Up);
    EXPECT_EQ(editor.Text(), QStringLiteral("select 1\nfrom t"));

    // The line left is followed through lines that come and go above it.
    editor.SetText(QStringLiteral("a\nb\nc  "));
    editor.setCursorPosition(2, 3);
    editor.insertAt(QStringLiteral("new\n"), 0, 0);  // the caret's line is now the fourth
    QApplication::processEvents();
    editor.setCursorPosition(0, 0);
    QApplication::processEvents();
    EXPECT_EQ(editor.Text(), QStringLiteral("new\na\nb\nc"));
}

TEST(CodeEditorTest, TrimsTheWholeTextInOneUndoStep)
{
    TCodeEditor editor;
    editor.SetText(QStringLiteral("select \u00e8  \r\nfrom t\t\r\n  \r\nwhere x = 'a  '"));
    EXPECT_EQ(editor.lines(), 4);
    EXPECT_TRUE(editor.TrimTrailingBlanks());
    EXPECT_EQ(editor.Text(), QStringLiteral("select \u00e8\nfrom t\n\nwhere x = 'a  '"));
    EXPECT_FALSE(editor.TrimTrailingBlanks());
    editor.undo();
    EXPECT_EQ(editor.Text(), QStringLiteral("select \u00e8  \nfrom t\t\n  \nwhere x = 'a  '"));
}
