/*
 * Checks the form helpers. Disabling or hiding a control passes its focus along the tab order, and
 * FindNextTabStop walks that order. TVtXFormResize rescales a form by the height of a replaceable
 * screen service. The background drawing tiles, centres and overlays pictures. TVtXScrollBox
 * handles its background picture, its bevel and border switches and wheel scrolling. The open-file
 * and colour dialog wrappers are driven through replaced runners. Global switches, the screen
 * service and the dialog runners are replaced through test::Override objects local to each test,
 * so results do not depend on the machine's display or on user input.
 */
#include "VtXForms.h"

#include "Dialogs.h"
#include "Screenshots.h"
#include "TestUtils.h"
#include "VtCommonMessages.h"
#include "VtXBoundLabel.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace corvix {
namespace {

// Reports the same rectangle as screen and work area and a settable resolution, so the rescale
// arithmetic has fixed inputs.
struct TFixedScreen : TScreenService {
    QSize size;
    int ppi = 96;
    QRect ScreenRect(const QWidget*) const override { return {QPoint(0, 0), size}; }
    QRect WorkArea(const QWidget*) const override { return {QPoint(0, 0), size}; }
    int PixelsPerInch(const QWidget*) const override { return ppi; }
};

// A row of three edits, shown and active.
struct TEditRow {
    QWidget window;
    // The three edits are created in order as children of one window, and Qt's default tab order
    // follows creation, so edits[0] to edits[2] form the tab order.
    QLineEdit* edits[3];
    TEditRow()
    {
        auto* layout = new QHBoxLayout(&window);
        for (QLineEdit*& edit : edits) {
            edit = new QLineEdit(&window);
            layout->addWidget(edit);
        }
        window.show();
        window.activateWindow();
        // Focus only shows in hasFocus while the window is active, so every focus check in these
        // tests relies on this wait succeeding.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void Focus(int index)
    {
        edits[index]->setFocus();
        // Lets the focus change be delivered before hasFocus is checked. A failed ASSERT here
        // returns from Focus only, not from the calling test.
        QApplication::processEvents();
        ASSERT_TRUE(edits[index]->hasFocus());
    }
};

TEST(VtXForms, DisablingMovesTheFocusOnAndEnablingBringsItBack)
{
    TEditRow row;
    row.Focus(0);
    // Disabling the focused edits[0] passes the focus to its next tab stop, edits[1].
    SetControlEnabled(false, row.edits[0]);
    EXPECT_FALSE(row.edits[0]->isEnabled());
    EXPECT_TRUE(row.edits[1]->hasFocus());

    // An unfocused edit goes without taking the focus along.
    SetControlEnabled(false, row.edits[2]);
    EXPECT_TRUE(row.edits[1]->hasFocus());
    // With edits[0] and edits[2] both disabled, no other control can take the focus, so the search
    // from edits[1] comes back to itself.
    EXPECT_EQ(FindNextTabStop(row.edits[1]), row.edits[1]) << "the search ends with the control itself";

    // Enabled again while the edit after it holds the focus: the focus comes back.
    EXPECT_EQ(FindNextTabStop(row.edits[0]), row.edits[1]);
    SetControlEnabled(true, row.edits[0]);
    // Enabling edits[0] while its next tab stop edits[1] holds the focus gives the focus back to
    // edits[0].
    EXPECT_TRUE(row.edits[0]->hasFocus());
    // Enabling an edit whose next tab stop has no focus leaves the focus alone.
    row.Focus(1);
    SetControlEnabled(true, row.edits[2]);
    EXPECT_TRUE(row.edits[1]->hasFocus());

    // Hiding works the same way, and the last edit wraps round to the first.
    row.Focus(2);
    SetControlVisible(false, row.edits[2]);
    EXPECT_TRUE(row.edits[2]->isHidden());
    // Hiding the focused last edit passes the focus to edits[0], because the search wraps round.
    EXPECT_TRUE(row.edits[0]->hasFocus());
}

TEST(VtXForms, FindNextTabStopSkipsWhatCannotTakeTheFocus)
{
    TEditRow row;
    row.edits[1]->setFocusPolicy(Qt::ClickFocus);  // no tab stop
    // edits[1] takes focus only by click, so the search skips it in both directions.
    EXPECT_EQ(FindNextTabStop(row.edits[0]), row.edits[2]);
    EXPECT_EQ(FindNextTabStop(row.edits[2]), row.edits[0]);
    row.edits[0]->setEnabled(false);
    // With edits[0] disabled and edits[1] no tab stop, nothing but edits[2] itself remains.
    EXPECT_EQ(FindNextTabStop(row.edits[2]), row.edits[2]);
    // A control outside the parent's order starts at the first entry.
    QWidget stranger;
    QLineEdit lone(&stranger);
    // stranger has no parent, so there is no order to search and the result is nullptr.
    EXPECT_EQ(FindNextTabStop(&stranger), nullptr);
    row.Focus(2);
    EXPECT_TRUE(HasFocusedChild(&row.window));
}

TEST(VtXForms, FormResizeRescalesByTheScreenHeight)
{
    TFixedScreen screen;
    // The fixed screen replaces the real one, so ScreenRect and PixelsPerInch give known values
    // during this test.
    test::Override<TScreenService*> keep(ScreenService, SetScreenService, &screen);
    QWidget form;
    auto* child = new QLabel(QStringLiteral("Scaled"), &form);
    child->setGeometry(100, 100, 200, 50);
    auto* resize = new TVtXFormResize(&form, QStringLiteral("fcMain"));
    EXPECT_EQ(resize->objectName(), QStringLiteral("fcMain"));
    resize->SetFormWidth(800);
    resize->SetFormHeight(600);
    EXPECT_EQ(form.size(), QSize(800, 600)) << "the setters size the owner";

    // While the form is built nothing happens.
    screen.size = {1920, 1080};
    resize->SetLoading(true);
    resize->AutoResize(true);
    EXPECT_EQ(form.size(), QSize(800, 600));
    // While loading, AutoResize leaves the form alone and the stored screen height is still 768.
    EXPECT_EQ(resize->ScreenHeight(), 768);

    resize->SetLoading(false);
    resize->AutoResize(true);
    // The scale is the new screen height over the stored one: 1080/768 = 1.40625. So 800x600
    // becomes 1125x843.75, truncated to 843, and the label's 100,100,200,50 becomes
    // 140,140,281,70.
    EXPECT_EQ(form.size(), QSize(1125, 843));
    EXPECT_EQ(child->geometry(), QRect(140, 140, 281, 70));
    EXPECT_EQ(resize->FormWidth(), 1125);
    EXPECT_EQ(resize->FormHeight(), 843);
    EXPECT_EQ(resize->ScreenWidth(), 1920);
    EXPECT_EQ(resize->ScreenHeight(), 1080);
    EXPECT_EQ(resize->PixelsPerInch(), 96);

    // On the design screen it only takes its bounds.
    QWidget same;
    auto* label = new QLabel(&same);
    label->setGeometry(10, 10, 50, 20);
    TVtXFormResize designed(&same);
    designed.SetFormLeft(5);
    designed.SetFormTop(7);
    designed.SetFormWidth(800);
    designed.SetFormHeight(600);
    same.resize(300, 300);
    screen.size = {1024, 768};
    designed.AutoResize(true);
    // The screen matches the stored design screen, so the form only takes the stored left, top,
    // width and height, and its children keep their geometry.
    EXPECT_EQ(same.geometry(), QRect(5, 7, 800, 600));
    EXPECT_EQ(label->geometry(), QRect(10, 10, 50, 20));
    // Another resolution alone triggers the rescale, by the (equal) heights.
    screen.ppi = 120;
    designed.AutoResize(true);
    // A different pixels-per-inch value alone starts the rescale, but the heights are equal, so
    // the factor is 1 and the size stays 800x600.
    EXPECT_EQ(same.size(), QSize(800, 600));
}

TEST(VtXForms, FormResizeCentresScreenCentredFormsAndRefusesNonWidgets)
{
    QWidget form;
    SetFormPosition(&form, poScreenCenter);
    TVtXFormResize resize(&form);
    resize.SetFormWidth(801);
    resize.SetFormHeight(601);
    // The results fit centring on a 1024x768 screen: (1024-801)/2 = 111.5 gives 111, and
    // (768-601)/2 = 83.5 gives 83.
    EXPECT_EQ(resize.FormLeft(), 111);
    EXPECT_EQ(resize.FormTop(), 83);
    // Larger than the screen: rounded toward zero.
    resize.SetFormWidth(1027);
    // (1024-1027)/2 = -1.5 gives -1.
    EXPECT_EQ(resize.FormLeft(), -1);

    QWidget plain;
    TVtXFormResize unmoved(&plain);
    unmoved.SetFormWidth(500);
    // A form not set to screen centre keeps its left at 0 when its width changes.
    EXPECT_EQ(unmoved.FormLeft(), 0);

    QObject notAWidget;
    // The owner must be a QWidget; any other QObject makes the constructor throw EInvalidCast.
    EXPECT_THROW(TVtXFormResize bad(&notAWidget), EInvalidCast);
}

QPixmap Filled(QSize size, Qt::GlobalColor color)
{
    QPixmap pixmap(size);
    pixmap.fill(color);
    return pixmap;
}

TEST(VtXForms, BackgroundTilesCentresAndOverlays)
{
    // The results fit the integer quotient plus two: 200/64 = 3 gives 5, 100/64 = 1 gives 3, and
    // 64/64 = 1 gives 3.
    EXPECT_EQ(BackgroundTileGrid({200, 100}, {64, 64}), QSize(5, 3));
    EXPECT_EQ(BackgroundTileGrid({64, 64}, {64, 64}), QSize(3, 3));
    // With -1,-1 the results fit the bottom-right corner less the overlay size and a margin of 10:
    // 200-20-10 = 170 and 100-10-10 = 80. Given coordinates are used as they are.
    EXPECT_EQ(BackgroundOverlayPosition(-1, -1, {200, 100}, {20, 10}), QPoint(170, 80));
    EXPECT_EQ(BackgroundOverlayPosition(3, 4, {200, 100}, {20, 10}), QPoint(3, 4));

    QImage target(200, 100, QImage::Format_RGB32);
    const QPixmap black = Filled({64, 64}, Qt::black);
    const QPixmap overlay = Filled({20, 10}, Qt::black);
    {
        QPainter painter(&target);
        DrawBackgroundBitmap(&black, &overlay, nullptr, -1, -1, dsAffiancato, target.rect(), &painter);
    }
    // Tiles cover the whole area; the merged overlay (NOT black OR black) is white.
    EXPECT_EQ(target.pixelColor(199, 99), QColor(Qt::black));
    // The overlay covers 170..189 by 80..89, so 175,85 lies inside it and 169,85 lies just
    // outside.
    EXPECT_EQ(target.pixelColor(175, 85), QColor(Qt::white));
    EXPECT_EQ(target.pixelColor(169, 85), QColor(Qt::black));
    // The mask is ANDed over the same place.
    const QPixmap mask = Filled({20, 10}, Qt::black);
    {
        QPainter painter(&target);
        DrawBackgroundBitmap(&black, &overlay, &mask, -1, -1, dsCentrato, target.rect(), &painter);
    }
    // ANDing the black mask over the white overlay turns that pixel back to black.
    EXPECT_EQ(target.pixelColor(175, 85), QColor(Qt::black));
    // Centred: drawn once in the middle, the edges keep what was there.
    QImage white(200, 100, QImage::Format_RGB32);
    white.fill(Qt::white);
    {
        QPainter painter(&white);
        DrawBackgroundBitmap(&black, nullptr, nullptr, 0, 0, dsCentrato, white.rect(), &painter);
    }
    // A 64x64 picture centred in 200x100 starts at (200-64)/2 = 68 and (100-64)/2 = 18 and ends at
    // 131 and 81. The four probes sit on each side of those edges.
    EXPECT_EQ(white.pixelColor(68, 18), QColor(Qt::black));
    EXPECT_EQ(white.pixelColor(67, 18), QColor(Qt::white));
    EXPECT_EQ(white.pixelColor(131, 81), QColor(Qt::black));
    EXPECT_EQ(white.pixelColor(132, 81), QColor(Qt::white));
}

// Writes into a folder that must already exist, since the folder comes from a live QTemporaryDir.
QString SavePicture(const QTemporaryDir& dir, const QString& name, Qt::GlobalColor color)
{
    const QString file = dir.filePath(name);
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(color);
    EXPECT_TRUE(image.save(file));
    return file;
}

TEST(VtXForms, ScrollBoxKeepsItsFirstPictureUntilTheNameIsCleared)
{
    QTemporaryDir dir;
    const QString red = SavePicture(dir, QStringLiteral("red.png"), Qt::red);
    const QString blue = SavePicture(dir, QStringLiteral("blue.bmp"), Qt::blue);
    // Both switches are forced off so the default bevel and border values are checked without
    // their influence.
    test::Override<bool> flat(FlatBevels, SetFlatBevels, false);
    test::Override<bool> borders(NoBorders, SetNoBorders, false);
    TVtXScrollBox box;
    EXPECT_EQ(box.BackgroundDrawStyle(), dsAllargato);
    EXPECT_EQ(box.BevelOuter(), bvRaised);
    EXPECT_EQ(box.BevelInner(), bvNone);
    EXPECT_EQ(box.BorderStyle(), bsNone);
    EXPECT_EQ(box.BackgroundBitmap(), nullptr);

    box.SetBackgroundBitmapfileName(red);
    ASSERT_NE(box.BackgroundBitmap(), nullptr);
    EXPECT_EQ(box.BackgroundBitmap()->toImage().pixelColor(0, 0), QColor(Qt::red));
    box.SetBackgroundBitmapfileName(blue);
    // While a picture is loaded, a new file name is ignored; the box only loads again after the
    // name has been cleared.
    EXPECT_EQ(box.BackgroundBitmap()->toImage().pixelColor(0, 0), QColor(Qt::red));
    box.SetBackgroundBitmapfileName({});
    EXPECT_EQ(box.BackgroundBitmap(), nullptr);
    box.SetBackgroundBitmapfileName(blue);
    EXPECT_EQ(box.BackgroundBitmap()->toImage().pixelColor(0, 0), QColor(Qt::blue));

    TVtXScrollBox other;
    const QString text = dir.filePath(QStringLiteral("not-a-picture.png"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("plain text");
    file.close();
    // A file that is not a picture throws EInvalidGraphic, and a missing file throws EFOpenError.
    EXPECT_THROW(other.SetBackgroundBitmapfileName(text), EInvalidGraphic);
    TVtXScrollBox third;
    EXPECT_THROW(third.SetBackgroundBitmapfileName(dir.filePath(QStringLiteral("missing.png"))), EFOpenError);
}

TEST(VtXForms, ScrollBoxFollowsTheFlatBevelsAndNoBordersSwitches)
{
    test::Override<bool> flat(FlatBevels, SetFlatBevels, true);
    test::Override<bool> borders(NoBorders, SetNoBorders, true);
    TVtXScrollBox box;
    box.SetBevelOuter(bvLowered);
    box.SetBorderStyle(bsSingle);
    // Loaded applies the switches, overriding the bevel and border set before it, and leaves the
    // frame with no style.
    box.Loaded();
    EXPECT_EQ(box.BevelOuter(), bvNone);
    EXPECT_EQ(box.BorderStyle(), bsNone);
    EXPECT_EQ(box.frameStyle(), int(QFrame::NoFrame));
}

TEST(VtXForms, AWheelTurnOfAnySizeScrollsOneLine)
{
    QTemporaryDir dir;
    TVtXScrollBox box;
    box.resize(200, 100);
    box.Content()->resize(180, 2000);
    box.SetBackgroundDrawStyle(dsAffiancato);
    box.SetBackgroundBitmapfileName(SavePicture(dir, QStringLiteral("tile.png"), Qt::darkCyan));
    auto* label = new QLabel(QStringLiteral("Sopra lo sfondo"), box.Content());
    label->move(10, 10);
    box.show();
    QScrollBar* bar = box.verticalScrollBar();
    // A single step of 7 makes a one-line move easy to recognise in the scroll value.
    bar->setSingleStep(7);
    const auto turn = [&](int delta) {
        const QPointF at(50, 50);
        // Only the angle delta is set, with no pixel delta; a negative vertical delta scrolls
        // down, so the value grows.
        QWheelEvent wheel(at, box.viewport()->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(box.viewport(), &wheel);
    };
    turn(-120 * 5);
    // Five notches (-600) still move a single step of 7, a -15 turn moves one more, and +600 moves
    // one back.
    EXPECT_EQ(bar->value(), 7);
    turn(-15);
    EXPECT_EQ(bar->value(), 14);
    turn(600);
    EXPECT_EQ(bar->value(), 7);
    test::SaveScreenshot(&box, QStringLiteral("vtxforms_scrollbox_tiled"));
}

TEST(VtXForms, OpenFileDialogProposesTheFileAndAnswersTheChoice)
{
    QTemporaryDir dir;
    const QString chosen = SavePicture(dir, QStringLiteral("chosen.png"), Qt::green);
    QString seenFolder;
    QStringList seenSelection;
    QString seenTitle;
    QStringList seenFilters;
    QString seenSuffix;
    bool accept = true;
    test::Override<TOpenDialog::TRunner> runner(TOpenDialog::Runner, TOpenDialog::SetRunner, [&](QFileDialog& dialog) {
        seenFolder = dialog.directory().absolutePath();
        seenTitle = dialog.windowTitle();
        seenFilters = dialog.nameFilters();
        seenSuffix = dialog.defaultSuffix();
        test::SaveScreenshot(&dialog, "vtxforms_open_file_dialog");
        if (accept)
            dialog.selectFile(chosen);
        return accept;
    });
    QString fileName = dir.filePath(QStringLiteral("start.txt"));
    bool before = false;
    // The callback receives the TOpenDialog as sender before it runs, so the title it sets is the
    // one the runner sees.
    EXPECT_TRUE(ExecuteOpenFileDialog(fileName, {}, {}, [&](QObject* sender) {
        auto* dialog = qobject_cast<TOpenDialog*>(sender);
        ASSERT_NE(dialog, nullptr);
        before = true;
        dialog->SetTitle(QStringLiteral("Adjusted"));
    }));
    EXPECT_EQ(fileName, chosen);
    EXPECT_EQ(seenFolder, QDir(dir.path()).absolutePath());
    // The start name's folder and extension become the dialog's directory and default suffix.
    EXPECT_EQ(seenSuffix, QStringLiteral("txt"));
    EXPECT_EQ(seenTitle, QStringLiteral("Adjusted")) << "BeforeExecute adjusts the dialog";
    EXPECT_TRUE(before);
    EXPECT_EQ(seenFilters, FileDialogNameFilters(VtCommonMessages::ALL_FILES_FILTER()));

    // Given title and filter; a cancelled dialog leaves the name alone.
    accept = false;
    QString kept = QStringLiteral("kept.txt");
    // The "Name|pattern" filter becomes Qt's "Name (pattern)" form, and a cancel leaves the passed
    // name unchanged.
    EXPECT_FALSE(ExecuteOpenFileDialog(kept, QStringLiteral("Titolo"), QStringLiteral("Immagini|*.png")));
    EXPECT_EQ(kept, QStringLiteral("kept.txt"));
    EXPECT_EQ(seenTitle, QStringLiteral("Titolo"));
    EXPECT_EQ(seenFilters, QStringList{QStringLiteral("Immagini (*.png)")});
    // An empty name: the library's default title.
    QString none;
    EXPECT_FALSE(ExecuteOpenFileDialog(none, {}, {}));
    // With an empty name and no title, the dialog shows the library's default title.
    EXPECT_EQ(seenTitle, VtCommonMessages::DEFAULT_DIALOG_TITLE());
}

TEST(VtXForms, ColorDialogPresetsAndAnswersTheColours)
{
    QColor started;
    bool accept = true;
    test::Override<TColorDialog::TRunner> runner(TColorDialog::Runner, TColorDialog::SetRunner,
                                                 [&](QColorDialog& dialog) {
                                                     started = dialog.currentColor();
                                                     dialog.setCurrentColor(QColor(0x11, 0x22, 0x33));
                                                     return accept;
                                                 });
    // TColor holds red in the low byte, so 0x0000FF is red and the dialog's 0x11,0x22,0x33 comes
    // back as 0x332211.
    TColor color = 0x0000FF;  // red
    QStringList custom{QStringLiteral("ColorA=FF0000"), QStringLiteral("ColorB=zz")};
    EXPECT_TRUE(ExecuteColorDialog(color, &custom));
    EXPECT_EQ(started, QColor(Qt::red));
    EXPECT_EQ(color, 0x332211);
    // The custom list comes back with 16 entries, one for each of QColorDialog's custom colour
    // slots. Its first entry is kept as it was, and FF0000 in that entry is read in the same
    // low-byte-red order, which gives blue.
    ASSERT_EQ(custom.size(), 16);
    EXPECT_EQ(custom.first(), QStringLiteral("ColorA=FF0000"));
    EXPECT_EQ(QColorDialog::customColor(0), QColor(Qt::blue));

    accept = false;
    TColor unchanged = 0x00FF00;
    // A null custom list is accepted, and a cancelled dialog leaves the colour unchanged.
    EXPECT_FALSE(ExecuteColorDialog(unchanged, nullptr));
    EXPECT_EQ(unchanged, 0x00FF00);
}

TEST(VtXForms, BitmapResourcesLoadByNameOrAnswerNone)
{
    // An unknown resource name gives nullptr rather than throwing, while a known name loads a
    // 16x16 bitmap.
    EXPECT_EQ(LoadBitmapFromResource(QStringLiteral("NO_SUCH_BITMAP")), nullptr);
    const auto glyph = LoadBitmapFromResource(QStringLiteral("dbn_first"));
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->size(), QSize(16, 16));
}

}  // namespace
}  // namespace corvix
