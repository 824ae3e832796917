/*
 * Tests the button edit and its data-aware variant inside a PopupTestForm, which collects errors
 * sent to the application's display. The first tests check that leaving the edit rewrites typed
 * digits through the style's mask, that keys and the mouse press the button only with the set
 * short-cut and exact modifiers, and that a collapsed edit keeps only its button. The picker tests
 * replace the file, folder and colour dialog runners through test::Override, so each click answers
 * at once with files and folders made in a temporary folder; the tests then check that paths are
 * stored behind a macro. The data-aware test binds edits to an in-memory dataset and checks that
 * picks reach the fields only when the data source can edit.
 */
#include "VtXButtonEdit.h"

#include "ColorDialog.h"
#include "Colors.h"
#include "FVtCalPop.h"
#include "FileDialogs.h"
#include "Formats.h"
#include "MemDataSet.h"
#include "PopupTestForm.h"
#include "Screenshots.h"
#include "VtCommonMessages.h"
#include "VtFields.h"
#include "VtLibMessages.h"
#include "VtPathMacros.h"
#include "db/DataSource.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

using namespace corvix;

namespace {

// Types into the edit from its first character.
void TypeFromStart(TVtXButtonEdit* edit, const QString& keys)
{
    // Selecting everything first makes the keys replace the whole text from its first position
    // instead of inserting them at the caret.
    edit->selectAll();
    QTest::keyClicks(edit, keys);
}

}  // namespace

TEST(VtXButtonEditTest, LeavingRewritesDatesAndTimesInTheStylesFormat)
{
    // The Italian settings give day/month/year with slashes, the form the expected strings assume.
    TScopedFormatSettings settings(test::ItalianFormatSettings());
    test::PopupTestForm form;
    auto* edit = form.Add<TVtXButtonEdit>(10, 10, 180);
    struct Case {
        TButtonEditStyle style;
        QString typed;
        QString shown;
    };
    const Case cases[] = {
        {besDate, "01032025", "01/03/2025"},
        {besDateHHMM, "010320250930", "01/03/2025 09:30"},
        {besDateHHMMSS, "01032025093015", "01/03/2025 09:30:15"},
        {besTime, "0930", "09:30"},
        {besColor, "ff80c0", "FF80C0"},
    };
    // For each style the mask must match ButtonEditMask. Leaving reformats the typed digits:
    // "01032025" becomes "01/03/2025", and the colour "ff80c0" comes back in upper case.
    for (const Case& k : cases) {
        edit->SetButtonEditStyle(k.style);
        EXPECT_EQ(edit->EditMask(), ButtonEditMask(k.style));
        form.Enter(edit);
        TypeFromStart(edit, k.typed);
        form.Leave();
        EXPECT_EQ(edit->Text(), k.shown) << k.typed.toStdString();
    }
    edit->SetButtonEditStyle(besDate);
    form.Enter(edit);
    TypeFromStart(edit, "01032025");
    // The value is decoded from the typed text even before leaving: 01032025 is 1 March 2025.
    EXPECT_EQ(edit->DateTimeValue(), EncodeDate(2025, 3, 1));
    // Setting a value writes it back in the style's format; the leap day 29 February 2024 shows as
    // "29/02/2024".
    edit->SetDateTimeValue(EncodeDate(2024, 2, 29));
    EXPECT_EQ(edit->Text(), "29/02/2024");

    // Only separators and blanks: cleared, and the mask goes until the edit is entered again.
    edit->SetText({});
    EXPECT_TRUE(edit->isEmpty());
    form.Leave();
    EXPECT_EQ(edit->text(), "");
    EXPECT_EQ(edit->EditMask(), "");
    form.Enter(edit);
    EXPECT_EQ(edit->EditMask(), ButtonEditMask(besDate));

    // A date that does not convert: the conversion error, the focus back, the text as typed.
    TypeFromStart(edit, "31022025");
    form.Leave();
    ASSERT_EQ(form.shown.size(), 1);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->Text(), "31/02/2025");
    EXPECT_EQ(edit->DateTimeValue(), 0);
}

TEST(VtXButtonEditTest, KeysAndTheMouseCompareShortCutsWithTheirModifiers)
{
    test::PopupTestForm form;
    auto* edit = form.Add<TVtXButtonEdit>(10, 10, 160);
    int clicks = 0;
    edit->OnButtonEditClick = [&](QObject* sender) {
        EXPECT_EQ(sender, edit);
        ++clicks;
    };
    form.Enter(edit);
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool presses;
    };
    // Modifiers must match exactly: F3 with Shift and Alt+Down with Ctrl do not press. Plain Down
    // and Space press only in the collapsed state tested below.
    const Case cases[] = {
        {Qt::Key_F3, Qt::NoModifier, true},    {Qt::Key_F3, Qt::ShiftModifier, false},
        {Qt::Key_Down, Qt::AltModifier, true}, {Qt::Key_Down, Qt::AltModifier | Qt::ControlModifier, false},
        {Qt::Key_Down, Qt::NoModifier, false}, {Qt::Key_Space, Qt::NoModifier, false},
    };
    for (const Case& k : cases) {
        const int before = clicks;
        QTest::keyClick(edit, k.key, k.modifiers);
        EXPECT_EQ(clicks - before, k.presses ? 1 : 0) << k.key << " " << k.modifiers;
    }
    // The cases above pressed twice, so Ctrl+K makes 3 and the old F3 adds nothing.
    edit->SetShortCut(QKeySequence(Qt::CTRL | Qt::Key_K));
    QTest::keyClick(edit, Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_F3);
    EXPECT_EQ(clicks, 3) << "a short-cut with a modifier works and replaces F3";

    // The mouse: a click on the button presses it; a press that leaves the button does not.
    const QPoint button = edit->ButtonRect().center();
    QTest::mouseClick(edit, Qt::LeftButton, {}, button);
    EXPECT_EQ(clicks, 4);
    // The press marks the button as pressed. The hand-built move carries the held left button in
    // its button state, so moving off the button clears the mark, and neither the release nor a
    // click away from the button counts.
    QTest::mousePress(edit, Qt::LeftButton, {}, button);
    EXPECT_TRUE(edit->ButtonPressed());
    QTest::mouseMove(edit, QPoint(10, 5));
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 5), edit->mapToGlobal(QPointF(10, 5)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(edit, &move);
    EXPECT_FALSE(edit->ButtonPressed());
    QTest::mouseRelease(edit, Qt::LeftButton, {}, QPoint(10, 5));
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(clicks, 4);

    // Collapsed: only the button, Space presses it and Delete clears the value.
    edit->setText("valore");
    // A collapsed edit is 21 pixels wide whatever bounds it is given, and 2 pixels narrower
    // without the 3D look.
    edit->SetCollapsed(true);
    EXPECT_EQ(edit->width(), 21);
    edit->SetBounds(10, 10, 200, 24);
    EXPECT_EQ(edit->width(), 21);
    edit->SetCtl3D(false);
    EXPECT_EQ(edit->width(), 19);
    edit->SetCtl3D(true);
    // Collapsed, Space presses the button (the fifth click) and Delete empties the text.
    QTest::keyClick(edit, Qt::Key_Space);
    EXPECT_EQ(clicks, 5);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), "");
    test::SaveScreenshot(edit, "TVtXButtonEdit_collapsed");
}

TEST(VtXButtonEditTest, PickersAnswerWithRealFilesFoldersAndColours)
{
    test::TempFolder temp;
    QDir(temp.Path()).mkpath("docs/old");
    temp.Write("docs/scheda.txt", "x");
    const QString chosen = QFileInfo(temp.File("docs/scheda.txt")).absoluteFilePath();
    // The Dictionary macro points at the temporary folder, so picks inside it can be stored as
    // "{...}" paths and expanded back.
    test::Override<QString> dictionary(DictionaryPathMacro, SetDictionaryPathMacro, temp.Path());
    QString proposedFolder, title;
    QStringList filters;
    // The runner records how the dialog was prepared and accepts it with the chosen file;
    // returning true stands for the user's OK.
    test::Override<TOpenDialog::TRunner> files(TOpenDialog::Runner, TOpenDialog::SetRunner, [&](QFileDialog& dialog) {
        proposedFolder = QDir(dialog.directory()).absolutePath();
        title = dialog.windowTitle();
        filters = dialog.nameFilters();
        dialog.selectFile(chosen);
        return true;
    });
    QString startFolder;
    test::Override<TSelectDirectoryRunner> folders([] { return SetSelectDirectoryRunner({}); },
                                                   SetSelectDirectoryRunner,
                                                   [&](const QString&, QString& folder) {
                                                       // The folder proposed to the picker is recorded,
                                                       // then replaced with docs/old as the answer.
                                                       startFolder = folder;
                                                       folder = QFileInfo(temp.File("docs/old")).absoluteFilePath();
                                                       return true;
                                                   });
    test::Override<TColorDialog::TRunner> colours(TColorDialog::Runner, TColorDialog::SetRunner,
                                                  [](QColorDialog& dialog) {
                                                      dialog.setCurrentColor(QColor(0x20, 0x40, 0xA0));
                                                      return true;
                                                  });
    test::PopupTestForm form;
    form.window.resize(420, 200);
    auto* file = form.Add<TVtXButtonEdit>(10, 10, 260);
    file->SetButtonEditStyle(besFile);
    QObject* adjusted = nullptr;
    // The hook receives the dialog object before the runner executes it.
    file->BeforeDialogExecute = [&](QObject* dialog) { adjusted = dialog; };
    file->ButtonClick();
    EXPECT_NE(adjusted, nullptr) << "the dialog is handed over before it runs";
    EXPECT_EQ(title, VtCommonMessages::DEFAULT_DIALOG_TITLE());
    EXPECT_EQ(filters, FileDialogNameFilters(VtCommonMessages::ALL_FILES_FILTER()));
    // The stored text starts with the macro and expands back to the chosen absolute path.
    EXPECT_TRUE(file->Text().startsWith("{")) << file->Text().toStdString();
    EXPECT_EQ(QFileInfo(ExpandPathMacros(file->Text())).absoluteFilePath(), chosen) << "the folder goes in as a macro";
    // A second click proposes the folder of the stored file, with its macro expanded.
    file->ButtonClick();
    EXPECT_EQ(proposedFolder, QFileInfo(chosen).absolutePath()) << "the macro is expanded for the dialog";

    auto* folder = form.Add<TVtXButtonEdit>(10, 40, 260);
    folder->SetButtonEditStyle(besFolder);
    // The macro text is expanded before it is proposed, so the picker starts in the temporary docs
    // folder.
    folder->SetText("{Dictionary}/docs");
    folder->ButtonClick();
    EXPECT_EQ(QDir(startFolder).absolutePath(), QDir(temp.File("docs")).absolutePath());
    EXPECT_TRUE(folder->Text().startsWith("{")) << folder->Text().toStdString();
    EXPECT_EQ(QDir(ExpandPathMacros(folder->Text())).absolutePath(), QDir(temp.File("docs/old")).absolutePath());

    auto* colour = form.Add<TVtXButtonEdit>(10, 70, 120);
    colour->SetButtonEditStyle(besColor);
    // The picked colour is written as six upper-case hex digits and shown as the background. Dark
    // 2040A0 gets white text, and light F0F0A0 gets black text.
    colour->SetText("FFFFFF");
    colour->ButtonClick();
    EXPECT_EQ(colour->Text(), "2040A0");
    EXPECT_EQ(colour->palette().color(QPalette::Base), QColor(0x20, 0x40, 0xA0)) << "the colour shows as background";
    EXPECT_EQ(colour->palette().color(QPalette::Text), QColor(Qt::white));
    colour->SetText("F0F0A0");
    EXPECT_EQ(colour->palette().color(QPalette::Text), QColor(Qt::black));

    auto* date = form.Add<TVtXButtonEdit>(10, 100, 120);
    date->SetButtonEditStyle(besDate);
    auto* time = form.Add<TVtXButtonEdit>(140, 100, 90);
    time->SetButtonEditStyle(besTime);
    auto* ellipsis = form.Add<TVtXButtonEdit>(240, 100, 90);
    ellipsis->setText("Cerca...");
    ellipsis->setReadOnly(true);
    int cancelled = 0;
    // This override is made after the first one, so it replaces the accepting runner for the rest
    // of the test and is undone before it at scope end. Returning false stands for a cancelled
    // dialog.
    test::Override<TOpenDialog::TRunner> cancel(TOpenDialog::Runner, TOpenDialog::SetRunner, [&](QFileDialog&) {
        ++cancelled;
        return false;
    });
    const QString before = file->Text();
    file->ButtonClick();
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(file->Text(), before) << "a cancelled dialog changes nothing";
    file->setReadOnly(true);
    // A read-only edit does not call the runner at all, so the count stays 1.
    file->ButtonClick();
    EXPECT_EQ(cancelled, 1) << "a read-only edit opens nothing";
    test::SaveScreenshot(&form.window, "TVtXButtonEdit");
}

TEST(VtXButtonEditTest, DataAwareEditsWritePicksIntoTheirField)
{
    test::TempFolder temp;
    temp.Write("nota.txt", "x");
    temp.Write("avvia.sh", "#!/bin/sh\n");
    const QString chosen = QFileInfo(temp.File("nota.txt")).absoluteFilePath();
    test::TMemDataSet data;
    // The single record holds the path of a shell script in Doc, an empty Folder and the colour
    // 0x00FF00, which shows as green.
    data.defs = {{"Doc", ftString, 200}, {"Folder", ftString, 200}, {"Colour", ftInteger}};
    auto* doc = new TVtStringField(&data);
    doc->SetFieldName("Doc");
    doc->SetSize(200);
    doc->SetDisplayLabel("Documento");
    doc->SetExtFieldType(xftFileName);
    doc->SetDialogFilter("Testi|*.txt");
    doc->SetDataSet(&data);
    auto* folderField = new TVtStringField(&data);
    folderField->SetFieldName("Folder");
    folderField->SetSize(200);
    folderField->SetDataSet(&data);
    auto* colourField = new TVtIntegerField(&data);
    colourField->SetFieldName("Colour");
    colourField->SetDataSet(&data);
    data.AddRow({temp.File("avvia.sh"), QString(), 0x00FF00});
    data.Open();
    TDataSource source;
    source.SetDataSet(&data);
    // With AutoEdit off, the controls cannot put the browsing dataset into edit mode.
    source.SetAutoEdit(false);

    QString title;
    QStringList filters;
    test::Override<TOpenDialog::TRunner> files(TOpenDialog::Runner, TOpenDialog::SetRunner, [&](QFileDialog& dialog) {
        title = dialog.windowTitle();
        filters = dialog.nameFilters();
        dialog.selectFile(chosen);
        return true;
    });
    test::Override<TSelectDirectoryRunner> folders([] { return SetSelectDirectoryRunner({}); },
                                                   SetSelectDirectoryRunner,
                                                   [&](const QString&, QString& folder) {
                                                       folder = temp.Path();
                                                       return true;
                                                   });
    test::Override<TColorDialog::TRunner> colours(TColorDialog::Runner, TColorDialog::SetRunner,
                                                  [](QColorDialog& dialog) {
                                                      dialog.setCurrentColor(QColor(0xFF, 0, 0));
                                                      return true;
                                                  });
    test::PopupTestForm form;
    form.window.resize(420, 160);
    auto bind = [&](const QString& field, TButtonEditStyle style, int top) {
        auto* edit = form.Add<TVtXDBButtonEdit>(10, top, 260);
        edit->SetDataSource(&source);
        edit->SetDataField(field);
        edit->SetButtonEditStyle(style);
        return edit;
    };
    TVtXDBButtonEdit* docEdit = bind("Doc", besFile, 10);
    TVtXDBButtonEdit* folderEdit = bind("Folder", besFolder, 40);
    TVtXDBButtonEdit* colourEdit = bind("Colour", besColor, 70);
    // The bound colour edit reads the field's integer 0x00FF00 and paints it as the green
    // background.
    EXPECT_EQ(colourEdit->palette().color(QPalette::Base), QColor(0, 0xFF, 0)) << "the field's colour as background";

    // A picked value is never dropped silently: browsing without editing by itself raises.
    EXPECT_FALSE(folderEdit->CanChangeData());
    QTest::mouseClick(folderEdit, Qt::LeftButton, {}, folderEdit->ButtonRect().center());
    ASSERT_EQ(form.shown.size(), 1);
    EXPECT_EQ(form.shown[0], VtLibMessages::ERR_NO_EDITING_DATASET());
    EXPECT_EQ(folderField->AsString(), "");

    // A read-only file-name edit opens its file through the shell, which refuses programs.
    docEdit->DataLink()->SetReadOnly(true);
    QTest::mouseClick(docEdit, Qt::LeftButton, {}, docEdit->ButtonRect().center());
    ASSERT_EQ(form.shown.size(), 2);
    EXPECT_TRUE(form.shown[1].contains("avvia.sh")) << form.shown[1].toStdString();
    EXPECT_TRUE(title.isEmpty()) << "no dialog";
    docEdit->DataLink()->SetReadOnly(false);

    // Once AutoEdit is on, the pick puts the dataset into dsEdit. The dialog takes its title from
    // the display label and turns the field filter "Testi|*.txt" into "Testi (*.txt)".
    source.SetAutoEdit(true);
    EXPECT_TRUE(folderEdit->CanChangeData());
    docEdit->ButtonClick();
    EXPECT_EQ(title, "Documento");
    EXPECT_EQ(filters, QStringList{"Testi (*.txt)"});
    EXPECT_EQ(data.State(), dsEdit);
    EXPECT_EQ(QFileInfo(ExpandPathMacros(doc->AsString())).absoluteFilePath(), chosen);
    folderEdit->ButtonClick();
    EXPECT_EQ(QDir(ExpandPathMacros(folderField->AsString())).absolutePath(), QDir(temp.Path()).absolutePath());
    // Red is stored with red in the low byte, 0x0000FF, and the background follows it.
    colourEdit->ButtonClick();
    EXPECT_EQ(colourField->AsInteger(), 0x0000FF);
    EXPECT_EQ(colourEdit->palette().color(QPalette::Base), QColor(0xFF, 0, 0));
    test::SaveScreenshot(&form.window, "TVtXDBButtonEdit");

    // Collapsed, Delete clears the field.
    colourEdit->SetCollapsed(true);
    form.Enter(colourEdit);
    QTest::keyClick(colourEdit, Qt::Key_Delete);
    EXPECT_TRUE(colourField->IsNull());
    EXPECT_EQ(form.shown.size(), 2);
}
