/*
 * Tests for the VtX control family: the list box's delimited text and owner drawing, image lists
 * cut from strip bitmaps, string-grid row clearing, the global bevel and border switches, and
 * check-box sizing and paint plans. Further tests cover the splitter minimum, list-view clicks on
 * empty space and tool-bar width. Two screenshot tests build forms holding every control, and the
 * last checks that the classes reach the form translator. Items reads a list box back as strings,
 * and Strip paints the bitmaps the image-list test loads.
 */
#include "VtXControls.h"

#include "Colors.h"
#include "Exceptions.h"
#include "Screenshots.h"
#include "TestUtils.h"
#include "VtFormTranslator.h"
#include "VtMultiLanguage.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QScopedValueRollback>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace corvix;

namespace {

QStringList Items(const TVtXListBox& list)
{
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items << list.item(i)->text();
    return items;
}

// A strip bitmap of tiles, each a different colour with its bottom-left pixel in the mask colour.
QImage Strip(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The magenta background shows at each tile's border, so pixel (0, 15) of every painted tile
    // is magenta while its centre has the tile's own colour.
    image.fill(Qt::magenta);
    QPainter painter(&image);
    // Only whole 16-pixel tiles are painted, each with the hue (x * 7) % 360.
    for (int x = 0; x + 16 <= width; x += 16)
        painter.fillRect(x + 2, 2, 12, 12, QColor::fromHsv((x * 7) % 360, 200, 200));
    return image;
}

}  // namespace

TEST(VtXControlsTest, TextDelimited)
{
    TVtXListBox list;
    struct Case {
        QString written;
        QStringList items;
        QString read;
    };
    const Case cases[] = {
        {"X;;Y;", {"X", "", "Y"}, "X;;Y"},
        {"A;B", {"A", "B"}, "A;B"},
        {"", {}, ""},
        {";X;", {"", "X"}, "X"},
    };
    // "X;;Y;" keeps the inner empty item but not the trailing one. ";X;" keeps the leading empty
    // item, yet reading back writes no separator before X because no text precedes it.
    for (const Case& c : cases) {
        list.SetTextDelimited(c.written);
        EXPECT_EQ(Items(list), c.items) << c.written.toStdString();
        EXPECT_EQ(list.TextDelimited(), c.read) << c.written.toStdString();
    }
    // (empty, X, empty): a separator goes before an item only after some text, so the trailing
    // empty item still adds one; read back it is the one item X.
    list.clear();
    list.addItems({"", "X", ""});
    EXPECT_EQ(list.TextDelimited(), "X;");
    list.SetTextDelimited(list.TextDelimited());
    EXPECT_EQ(Items(list), QStringList{"X"});
}

TEST(VtXControlsTest, DefaultDrawItemDrawsTheBaseWayAndKeepsTheHandler)
{
    TVtXListBox list;
    list.addItems({"uno", "due"});
    int handled = 0;
    // The handler calls DefaultDrawItem from inside itself.
    list.OnDrawItem = [&](TVtXListBox* self, int index, QPainter* painter, const QStyleOptionViewItem& option) {
        ++handled;
        self->DefaultDrawItem(index, painter, option);
    };
    list.resize(100, 80);
    // The screenshot grab paints both rows, so the handler runs at least twice.
    test::SaveScreenshot(&list, "vtx_list_box");
    EXPECT_GE(handled, 2);
    EXPECT_TRUE(bool(list.OnDrawItem)) << "restored after the call";
}

TEST(VtXControlsTest, LoadImagesCutsTheStrip)
{
    test::TempFolder folder;
    struct Case {
        int width;
        int expected;
    };
    // A 48-pixel strip gives three 16 x 16 images, and 40- and 16-pixel strips give one each.
    for (const Case c : {Case{48, 3}, Case{40, 1}, Case{16, 1}}) {
        const QString file = folder.File(QString("strip%1.bmp").arg(c.width));
        Strip(c.width, 16).save(file, "BMP");
        TVtXImageList list(nullptr, 16, 16);
        list.LoadImages(file);
        ASSERT_EQ(list.Count(), c.expected) << c.width;
        const QImage first = list.Image(0).toImage();
        EXPECT_EQ(first.size(), QSize(16, 16));
        EXPECT_EQ(qAlpha(first.pixel(0, 15)), 0) << "masked by the bottom-left pixel";
        EXPECT_EQ(qAlpha(first.pixel(8, 8)), 255);
    }
    const QString png = folder.File("strip.png");
    Strip(48, 16).save(png, "PNG");
    TVtXImageList list(nullptr, 16, 16);
    // The language is English for this scope, so the error text is known; Override puts the old
    // language back when it goes.
    test::Override<TAppLanguage> language(GetCurrentLanguage, SetCurrentLanguage, mlEnglish);
    // A PNG file is refused with EInvalidGraphic and adds no image.
    EXPECT_EQ(test::ErrorOf([&] { list.LoadImages(png); }),
              "EInvalidGraphic: Error loading file " + png + ": incompatible format!");
    EXPECT_EQ(list.Count(), 0);
    // A missing file fails with EFOpenError; only the class name before the first colon is
    // compared.
    EXPECT_EQ(test::ErrorOf([&] { list.LoadImages(folder.File("none.bmp")); }).section(':', 0, 0), "EFOpenError");
}

TEST(VtXControlsTest, ClearRows)
{
    TVtXStringGrid grid(3, 2);
    QObject marker;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 2; ++col) {
            grid.SetCell(col, row, QString("%1%2").arg(row).arg(col));
            // Every cell gets its row and column digits as text, and the same marker object.
            grid.SetObject(col, row, &marker);
        }
    // A start row past the last row clears nothing.
    grid.ClearRows(5);
    EXPECT_EQ(grid.Cell(1, 2), "21");
    // From row 1 on, both text and object are cleared; row 0 keeps both.
    grid.ClearRows(1);
    EXPECT_EQ(grid.Cell(1, 0), "01");
    EXPECT_EQ(grid.Object(1, 0), &marker);
    for (int row = 1; row < 3; ++row)
        for (int col = 0; col < 2; ++col) {
            EXPECT_EQ(grid.Cell(col, row), "");
            EXPECT_EQ(grid.Object(col, row), nullptr);
        }
}

TEST(VtXControlsTest, PanelsFollowTheSwitches)
{
    const bool oldFlat = FlatBevels(), oldBorders = NoBorders();
    // The two switches are global, and the guard puts them back however the test ends.
    auto restore = qScopeGuard([&] {
        SetFlatBevels(oldFlat);
        SetNoBorders(oldBorders);
    });
    SetFlatBevels(false);
    SetNoBorders(false);
    TVtXPanel raised;
    // With both switches off, a panel starts raised and takes a single border.
    EXPECT_EQ(raised.BevelOuter(), bvRaised);
    raised.SetBorderStyle(bsSingle);
    EXPECT_EQ(raised.BorderStyle(), bsSingle);

    SetFlatBevels(true);
    SetNoBorders(true);
    TVtXPanel panel;
    // With both switches on, panels and list views start without a bevel and refuse bevel and
    // border settings.
    EXPECT_EQ(panel.BevelOuter(), bvNone);
    panel.SetBevelOuter(bvRaised);
    panel.SetBevelInner(bvLowered);
    panel.SetBorderStyle(bsSingle);
    EXPECT_EQ(panel.BevelOuter(), bvNone);
    EXPECT_EQ(panel.BevelInner(), bvNone);
    EXPECT_EQ(panel.BorderStyle(), bsNone);
    TVtXListView view;
    view.SetBevelOuter(bvRaised);
    view.SetBorderStyle(bsSingle);
    EXPECT_EQ(view.BevelOuter(), bvNone);
    EXPECT_EQ(view.BorderStyle(), bsNone);

    QWidget owner;
    TVtXSubPanel sub(&owner);
    EXPECT_EQ(sub.objectName(), "SubPanel");
    EXPECT_EQ(sub.parentWidget(), &owner);
    int fontChanges = 0;
    sub.OnFontChange = [&](QObject*) { ++fontChanges; };
    QFont font = sub.font();
    font.setPointSize(font.pointSize() + 3);
    sub.setFont(font);
    // Changing the sub-panel's font calls OnFontChange once.
    EXPECT_EQ(fontChanges, 1);
}

TEST(VtXControlsTest, CheckBoxSizesToItsCaptionAndPaintsItsBox)
{
    QWidget form;
    form.resize(300, 100);
    auto* box = new TVtXCheckBox(&form);
    box->setText("Attivo");
    box->move(100, 10);
    box->AdjustSize();
    QRect measured;
    CalcTextRect(box->font(), "Attivo", measured);
    // AdjustSize makes the width the caption's text width plus 16.
    EXPECT_EQ(box->width(), measured.width() + 16);
    const int right = box->x() + box->width();
    box->setText("Attivo sempre");
    box->SetLeftJustified(true);
    // With the box on the right, resizing for the longer caption keeps the right edge where it
    // was.
    EXPECT_EQ(box->x() + box->width(), right) << "box on the right: the right edge stays";

    struct Case {
        Qt::CheckState state;
        bool enabled;
        TColor box;
        TColor tick;
    };
    const Case cases[] = {
        {Qt::Checked, true, 0x00FFFF, StyledSystemColor(clWindowText)},
        {Qt::PartiallyChecked, true, 0xC0C0C0, 0x808080},
        {Qt::Checked, false, 0x00FFFF, 0x808080},
        {Qt::Unchecked, true, 0x00FFFF, clNone},
    };
    box->setTristate(true);
    box->SetBoxColor(0x00FFFF);
    box->SetLeftJustified(false);
    // The box colour is 0x00FFFF as set, except grey 0xC0C0C0 when partly checked. The tick takes
    // the styled window-text colour when checked and enabled, and 0x808080 when partly checked or
    // disabled. An unchecked box gets no tick colour and no tick lines; every other state gets
    // six.
    for (const Case& c : cases) {
        box->setCheckState(c.state);
        box->setEnabled(c.enabled);
        // grab forces a paint, so LastPaint describes the current state.
        box->grab();
        const TCheckBoxPaintPlan& plan = box->LastPaint();
        EXPECT_EQ(plan.BoxColor, c.box) << int(c.state);
        EXPECT_EQ(plan.TickColor, c.tick) << int(c.state);
        EXPECT_EQ(plan.TickLines.size(), c.state == Qt::Unchecked ? 0 : 6);
        EXPECT_LE(plan.Box.left(), 4) << "box at the left for right-justified text";
    }
    box->setEnabled(true);
    box->setCheckState(Qt::Checked);
    test::SaveScreenshot(&form, "vtx_check_box");

    // The tick: from (x, y0 - 8 - d) to (x + 2, y0 - 6 - d) to (x + 7, y0 - 11 - d), x = box left + 5.
    const TCheckBoxPaintPlan plan =
        CheckBoxPaintPlan({0, 0, 100, 23}, Qt::Checked, true, false, false, clWhite, clWhite, 17);
    // On a 100 x 23 rect the 13 x 13 box is centred vertically, (23 - 13) / 2 = 5, and starts at x
    // 2 on the left.
    EXPECT_EQ(plan.Box, QRect(2, 5, 13, 13));
    EXPECT_EQ(plan.TickLines.first(), QLine(5, 12, 7, 14));
    EXPECT_EQ(plan.TickLines.last(), QLine(7, 12, 12, 7));
    const TCheckBoxPaintPlan onRight =
        CheckBoxPaintPlan({0, 0, 100, 23}, Qt::Checked, true, true, false, clWhite, clWhite, 17);
    // With the box on the right, its right edge is at 97.
    EXPECT_EQ(onRight.Box.right(), 97);
}

TEST(VtXControlsTest, SplitterKeepsItsMinimumAndListViewIgnoresEmptySpace)
{
    TVtXSplitter splitter;
    splitter.MinSize = 30;
    // With MinSize 30, a size of 30 or less is refused and 31 is allowed; CanResize takes the size
    // by reference.
    for (const auto& [size, allowed] : {std::pair{30, false}, {29, false}, {31, true}}) {
        int asked = size;
        EXPECT_EQ(splitter.CanResize(asked), allowed) << size;
    }

    TVtXListView view;
    view.setHeaderLabels({"Nome"});
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* first = new QTreeWidgetItem(&view, {"Cliente"});
    auto* second = new QTreeWidgetItem(&view, {"Fornitore"});
    view.resize(200, 200);
    view.show();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualItemRect(first).center());
    EXPECT_TRUE(first->isSelected());
    // (50, 180) lies below both rows.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(50, 180));
    EXPECT_TRUE(first->isSelected()) << "a press on empty space is ignored (the base would clear the selection)";
    // A double click on the same empty spot leaves the selection as well.
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, QPoint(50, 180));
    EXPECT_TRUE(first->isSelected());
    // A click on the second row selects it alone and clears the first.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualItemRect(second).center());
    EXPECT_TRUE(second->isSelected());
    EXPECT_FALSE(first->isSelected());
}

TEST(VtXControlsTest, ToolBarWidthAddsTheButtons)
{
    QToolBar bar;
    bar.setContentsMargins(3, 3, 3, 3);
    for (const char* text : {"A", "B"})
        bar.addAction(text);
    bar.show();
    int buttons = 0;
    for (QAction* a : bar.actions())
        buttons += bar.widgetForAction(a)->width();
    AdjustToolBarWidth(&bar);
    // The width is the two 3-pixel margins plus the buttons' widths plus 4.
    EXPECT_EQ(bar.width(), 2 * 3 + buttons + 4);
}

TEST(VtXControlsTest, Screenshots)
{
    QWidget form;
    form.resize(420, 360);
    auto* edit = new TVtXEdit(&form);
    edit->setGeometry(90, 10, 150, 22);
    edit->BoundLabel()->SetLabelPosition(lpLeftMiddle);
    edit->BoundLabel()->SetLabelSpacing(4);
    edit->SetBoundCaption("Nome");
    edit->setText("Mario Rossi");
    auto* combo = new TVtXComboBox(&form);
    combo->setGeometry(90, 60, 150, 24);
    combo->addItems({"Italiano", "English"});
    combo->SetBoundCaption("Lingua");
    auto* spin = new TVtXSpinEdit(&form);
    spin->setGeometry(260, 60, 80, 24);
    spin->SetBoundCaption("Copie");
    auto* list = new TVtXListBox(&form);
    list->setGeometry(10, 110, 120, 80);
    list->SetTextDelimited("Uno;Due;Tre");
    list->SetBoundCaption("Elenco");
    auto* memo = new TVtXMemo(&form);
    memo->setGeometry(150, 110, 120, 80);
    memo->setPlainText("Testo su\npiù righe");
    memo->SetBoundCaption("Note");
    auto* title = new TVtXTitle(&form);
    title->setGeometry(10, 200, 260, 24);
    title->SetCaption("Titolo");
    auto* check = new TVtXCheckBox(&form);
    check->setText("Attivo");
    check->move(10, 235);
    check->setChecked(true);
    auto* radio = new TVtXRadioGroup(&form);
    radio->setTitle("Tipo");
    radio->SetItems({"Cliente", "Fornitore"});
    radio->SetItemIndex(1);
    radio->setGeometry(10, 265, 160, 80);
    auto* group = new TVtXGroupBox(&form);
    group->setTitle("Gruppo");
    group->setGeometry(290, 110, 120, 80);
    auto* grid = new TVtXStringGrid(2, 2, &form);
    grid->setGeometry(190, 235, 220, 110);
    grid->SetCell(0, 0, "A1");
    form.show();
    // Only images are saved, and the test asserts nothing about them.
    test::SaveScreenshot(&form, "vtx_controls");

    // The rest of the family on a second form: a bar with a label and a masked edit, pages, a list
    // view beside a splitter, a sub-panel.
    QWidget second;
    second.resize(420, 260);
    auto* bar = new TVtXControlBar(&second);
    bar->setGeometry(0, 0, 420, 60);
    auto* label = new TVtXLabel(bar);
    label->setText("Etichetta");
    label->setGeometry(10, 30, 70, 20);
    auto* mask = new TVtXMaskEdit(bar);
    mask->setGeometry(200, 28, 100, 24);
    mask->SetEditMask("00/00/0000;1;_");
    mask->BoundLabel()->SetLabelPosition(lpLeftMiddle);
    mask->BoundLabel()->SetLabelSpacing(4);
    mask->SetBoundCaption("Data");
    auto* pages = new TVtXPageControl(&second);
    pages->setGeometry(10, 70, 180, 180);
    pages->addTab(new QWidget, "Generale");
    pages->addTab(new QWidget, "Note");
    auto* view = new TVtXListView(&second);
    view->setHeaderLabels({"Classe", "Tabella"});
    new QTreeWidgetItem(view, {"Cliente", "CLIENTI"});
    view->setGeometry(200, 70, 120, 180);
    auto* splitter = new TVtXSplitter(&second);
    splitter->setGeometry(320, 70, 3, 180);
    auto* host = new QWidget(&second);
    host->setGeometry(330, 70, 80, 180);
    auto* sub = new TVtXSubPanel(host);
    sub->setGeometry(0, 0, 80, 180);
    sub->SetCaption("Sub");
    second.show();
    test::SaveScreenshot(&second, "vtx_controls_more");
}

TEST(VtXControlsTest, ClassNamesReachTheFormTranslator)
{
    // Registration comes first; each name then resolves to a class whose meta-object name carries
    // the corvix namespace.
    RegisterVtXControls();
    for (const char* name : {"TVtXEdit", "TVtXMaskEdit", "TVtXCheckBox", "TVtXTitle", "TVtXStringGrid"}) {
        const TTrxClass cls = GetTrxClass(name);
        ASSERT_NE(cls.Class, nullptr) << name;
        EXPECT_STREQ(cls.Class->className(), (std::string("corvix::") + name).c_str());
    }
}
