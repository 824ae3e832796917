/*
 * Tests the multi-field data editor TVtXDBMultiEdit, covering the control class chosen for each
 * field, how a control is set up from its field, where automatic modes and custom layout strings
 * place controls, and captions, colours, read-only state, focus, the fields-layout dialog command,
 * the life cycle through the data link, recovery from failures and class-wide defaults. Most tests
 * build an Orders fixture: an in-memory dataset with eight fields of different kinds, a data
 * source and an editor on a 1000 by 400 form. FixedCells replaces the font metrics, so each
 * position can be checked in whole cells through Orders::Cells. Global hooks (cell metrics,
 * exception shower, layout dialog, dialog runner) are swapped through test::Override objects that
 * live as long as the fixture or test holding them.
 */
#include "VtXLayoutControls.h"

#include "Dialogs.h"
#include "FVtXLayoutCampiVCL.h"
#include "MemDataSet.h"
#include "Screenshots.h"
#include "TestUtils.h"
#include "VtDbBlob.h"
#include "VtDbMultiValue.h"
#include "VtDbReferenceButtons.h"
#include "VtFieldClassesInUse.h"
#include "VtFields.h"
#include "VtXActnList.h"
#include "VtXButtonEdit.h"
#include "VtXButtons.h"
#include "VtXCheckLst.h"
#include "VtXCurrencyEdit.h"
#include "VtXDBControls.h"
#include "VtXDbImage.h"
#include "db/DBClient.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScopedValueRollback>

#include <QTest>
#include <array>

namespace corvix {
namespace {

// Every field name, caption and layout text in these tests goes through here, read as UTF-8.
QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// Builds a field of class F for dataSet, names it, and attaches it to the dataset. A size of 0,
// the default, leaves the field's own size untouched, which suits the classes that have no length.
template <class F>
F* AddField(TDataSet& dataSet, const char* name, int size = 0)
{
    auto* field = new F(&dataSet);
    field->SetFieldName(S(name));
    if (size)
        field->SetSize(size);
    field->SetDataSet(&dataSet);
    return field;
}

// Cells of 10 by 20 pixels whatever the font.
void FixedCells(const QFont&, bool, int& charWidth, int& rowHeight)
{
    // Both outputs are fixed and the font and flag are ignored. This makes every layout depend
    // only on cell counts, so Orders::Cells can turn pixel geometry back into exact cells.
    charWidth = 10;
    rowHeight = 20;
}

// Orders: a record of the kinds the editor tells apart, an editor over it on a form.
struct Orders {
    // Each def holds a name, a type and a length. The fields added in the constructor match them
    // one for one, and AddRow gives values in the same order.
    test::TMemDataSet data;
    TDataSource source;
    QWidget form;
    TVtXDBMultiEdit* editor = nullptr;
    // Collects the message of every exception passed to the application's shower, so a test can
    // assert that nothing was reported while it ran.
    QStringList shown;
    // Installs FixedCells. Members are initialised before the constructor body runs, so this and
    // the shower are in place before the editor is created. They are also destroyed first, in
    // reverse order, before the form deletes the editor.
    test::Override<TFontCellMetricsFunc> cells{FontCellMetricsFunc, SetFontCellMetricsFunc, FixedCells};
    // The first argument reads the current shower by way of SetApplicationExceptionShower({}),
    // whose result is handed to the Override. The third argument records messages into shown
    // through this.
    test::Override<TExceptionShower> shower{[] { return SetApplicationExceptionShower({}); },
                                            SetApplicationExceptionShower,
                                            [this](const std::exception& e) { shown << QString::fromUtf8(e.what()); }};

    // Orders(false) leaves the dataset closed, so a test can watch the controls appear when Open
    // is called.
    explicit Orders(bool open = true)
    {
        data.defs = {{S("Code"), ftString, 10},  {S("Name"), ftString, 20}, {S("Kind"), ftString, 5},
                     {S("Size"), ftString, 30},  {S("Done"), ftBoolean},    {S("Note"), ftMemo},
                     {S("Customer"), ftInteger}, {S("Born"), ftDateTime}};
        auto* code = AddField<TVtStringField>(data, "Code", 10);
        // Code is required, so its control takes the required-field colour in
        // AttributesFollowRequiredAndReadOnly.
        code->SetRequired(true);
        AddField<TVtStringField>(data, "Name", 20)->SetDisplayLabel(S("Nome"));
        auto* kind = AddField<TVtStringField>(data, "Kind", 5);
        // Kind is a combo box and Size a radio group. Their allowed values, one per line, become
        // the combo's list (A, B) and the radio buttons (S, M, L).
        kind->SetExtFieldType(xftComboBox);
        kind->GetAllowedValues()->SetText(S("A\nB"));
        auto* size = AddField<TVtStringField>(data, "Size", 30);
        size->SetExtFieldType(xftRadioGroup);
        size->GetAllowedValues()->SetText(S("S\nM\nL"));
        AddField<TVtBooleanField>(data, "Done");
        AddField<TVtMemoField>(data, "Note");
        // Giving Customer key fields makes it a reference field, which gets a button edit, or
        // reference buttons when those are enabled.
        AddField<TVtIntegerField>(data, "Customer")->SetKeyFields(S("Customer"));
        // Born is not editable, so its control is read-only, has the window colour and no tab
        // stop.
        SetFieldEditable(AddField<TVtDateTimeField>(data, "Born"), false);
        // One row in def order. Born gets a plain number as its date-time value, and Size starts
        // at M, the second allowed value.
        data.AddRow({S("A1"), S("Rossi"), S("A"), S("M"), true, S("nota"), 7, 45000.0});
        source.SetDataSet(&data);
        form.resize(1000, 400);
        editor = new TVtXDBMultiEdit(&form);
        editor->setObjectName(S("meOrders"));
        editor->setGeometry(0, 0, 1000, 400);
        // The data source is set before Open. Activation then happens with the editor already
        // linked, and with the default custom mode it builds the standard layout for all eight
        // fields.
        editor->SetDataSource(&source);
        form.show();
        if (open)
            data.Open();
        // Lets pending show and resize events run, so the controls have their final geometry
        // before the first check.
        QApplication::processEvents();
    }
    QWidget* Control(const char* field) const { return editor->GetEditControlByFieldName(S(field)); }
    // Converts a control's pixel rectangle to cells. The 8-pixel margin is subtracted, x is
    // divided by the 10-pixel cell width, and y by 21: a 20-pixel row plus a VertPixelSpacing of
    // 1. For example, Code at (8, 29) gives left 0 and top (29 - 8) / 21 = 1. Integer division
    // truncates any remainder.
    QRect Cells(const char* field) const
    {
        const QRect g = Control(field)->geometry();
        return {(g.left() - 8) / 10, (g.top() - 8) / 21, g.width() / 10, g.height() / 20};
    }
    void SetLayout(const QString& text)
    {
        // The layout is a local that is destroyed on return. Any later check can only rest on what
        // the editor took from it inside SetCustomLayout.
        TVtCustomLayout layout;
        layout.SetText(text);
        editor->SetCustomLayout(&layout);
    }
};

QString ClassOf(const QObject* object)
{
    // Keeps only the text after the last colon, dropping any namespace, so it can be compared with
    // a bare class name. A null object gives "none", so a missing control shows up readably in a
    // failed expectation.
    return object ? QString::fromLatin1(object->metaObject()->className()).section(u':', -1) : S("none");
}

}  // namespace

// Runs EditControlClassForField over one case per kind of field. Each case gives a field factory,
// an optional layout entry, the reference-buttons flag and the expected class name.
TEST(VtXLayoutControlsTest, ClassTableChoosesOneClassPerField)
{
    test::TMemDataSet data;
    TVtXDBMultiEdit editor;
    struct Case {
        const char* what;
        std::function<TField*()> field;
        // A width of 0 is how a reference field asks for reference buttons. The cases show this
        // holds only when the editor allows them.
        int layoutWidth;  // -2: no layout entry
        int layoutHeight;
        bool referenceButtons;
        const char* expected;
    };
    // string(type) returns a factory that captures type by value and data by reference. Every such
    // case creates a field named "S"; the loop deletes each field before the next case, so the
    // name is never taken twice.
    auto string = [&](TExtFieldType type) {
        return [&data, type] {
            auto* f = AddField<TVtStringField>(data, "S", 10);
            f->SetExtFieldType(type);
            return f;
        };
    };
    auto reference = [&data] {
        auto* f = AddField<TVtIntegerField>(data, "Ref");
        f->SetKeyFields(S("Ref"));
        return f;
    };
    const QList<Case> cases = {
        {"lookup",
         [&data] {
             auto* f = AddField<TVtStringField>(data, "L", 10);
             f->SetFieldKind(fkLookup);
             return f;
         },
         -2, 1, false, "TVtXDBLookupComboBox"},
        {"Boolean", [&data] { return AddField<TVtBooleanField>(data, "B"); }, -2, 1, false, "TVtXDBCheckBox"},
        {"reference, width 0, buttons on", reference, 0, 1, true, "TVtDbReferenceButtons"},
        {"reference, width 0, buttons off", reference, 0, 1, false, "TVtXDBButtonEdit"},
        {"reference, no entry", reference, -2, 1, true, "TVtXDBButtonEdit"},
        {"reference, width 5, buttons on", reference, 5, 1, true, "TVtXDBButtonEdit"},
        {"combo box", string(xftComboBox), -2, 1, false, "TVtXDBComboBox"},
        {"radio group", string(xftRadioGroup), -2, 1, false, "TVtXDBRadioGroup"},
        {"colour box", string(xftColorBox), -2, 1, false, "TVtXDBComboBox"},
        {"image link", string(xftImageLink), -2, 1, false, "TVtXDbImageLink"},
        {"colour",
         [&data] {
             auto* f = AddField<TVtIntegerField>(data, "C");
             f->SetForColor(true);
             return f;
         },
         -2, 1, false, "TVtXDBButtonEdit"},
        {"multiple references",
         [&data] {
             auto* f = AddField<TVtStringField>(data, "MR", 100);
             f->SetExtFieldType(xftMultiValue);
             f->SetKeyFields(S("MR"));
             return f;
         },
         -2, 1, false, "TVtDbMultiValue"},
        {"numeric", [&data] { return AddField<TVtFloatField>(data, "F"); }, -2, 1, false, "TVtXDBCurrencyEdit"},
        {"date", [&data] { return AddField<TVtDateTimeField>(data, "D"); }, -2, 1, false, "TVtXDBButtonEdit"},
        {"file name", string(xftFileName), -2, 1, false, "TVtXDBButtonEdit"},
        {"folder", string(xftDirectory), -2, 1, false, "TVtXDBButtonEdit"},
        {"Vt memo", [&data] { return AddField<TVtMemoField>(data, "M"); }, -2, 1, false, "TVtXDBMemo"},
        {"HTML memo without a viewer",
         [&data] {
             auto* f = AddField<TVtMemoField>(data, "H");
             f->SetExtMemoFieldType(mftHTML);
             return f;
         },
         -2, 1, false, "TVtXDBMemo"},
        {"platform memo", [&data] { return AddField<TMemoField>(data, "PM"); }, -2, 1, false, "TVtXDBMemo"},
        {"string of two lines", string(xftNormal), 10, 2, false, "TVtXDBMemo"},
        {"string of one line", string(xftNormal), 10, 1, false, "TVtXDBEdit"},
        {"graphic", [&data] { return AddField<TVtGraphicField>(data, "G"); }, -2, 1, false, "TVtDbBlob"},
        {"platform wide memo", [&data] { return AddField<TWideMemoField>(data, "W"); }, -2, 1, false, "TVtDbBlob"},
        {"anything else", [&data] { return AddField<TGuidField>(data, "U"); }, -2, 1, false, "TVtXDBEdit"},
    };
    // SCOPED_TRACE tags any failure with the case's description, because the expectation inside
    // the loop is the same for every case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TField* field = c.field();
        editor.SetUseReferenceButtons(c.referenceButtons);
        std::unique_ptr<TVtLayoutInfo> entry;
        // The entry text is "name|width|0|0|height", with top and left both 0. Only width and
        // height take part in choosing the class; for example, a height of 2 turns a plain string
        // into a memo.
        if (c.layoutWidth != -2)
            entry = std::make_unique<TVtLayoutInfo>(
                1, QStringLiteral("%1|%2|0|0|%3").arg(field->FieldName()).arg(c.layoutWidth).arg(c.layoutHeight));
        // A null entry stands for a field with no layout entry. That is why the reference case
        // without an entry gets a button edit even with buttons on.
        const QMetaObject* cls = EditControlClassForField(field, &editor, entry.get());
        EXPECT_EQ(QString::fromLatin1(cls->className()).section(u':', -1), S(c.expected));
        delete field;
    }
    // An HTML memo gets the blob editor once an HTML viewer is registered.
    auto* html = AddField<TVtMemoField>(data, "Html");
    html->SetExtMemoFieldType(mftHTML);
    TVtDbBlob::RegisterHTMLViewerClass(&TVtDbBlobTextViewer::staticMetaObject);
    // The viewer registration is held by TVtDbBlob, not by this editor. The guard removes it when
    // the test ends, whether it passes or fails.
    const auto unregister =
        qScopeGuard([] { TVtDbBlob::UnRegisterHTMLViewerClass(&TVtDbBlobTextViewer::staticMetaObject); });
    EXPECT_EQ(EditControlClassForField(html, &editor, nullptr), &TVtDbBlob::staticMetaObject);
    // OnIsReferenceField makes any field a reference.
    auto* plain = AddField<TVtStringField>(data, "P", 10);
    // The handler forces the flag to true for every field, so even a plain string is treated as a
    // reference and gets a button edit.
    editor.OnIsReferenceField = [](QObject*, TField*, bool& flag) { flag = true; };
    EXPECT_EQ(EditControlClassForField(plain, &editor, nullptr), &TVtXDBButtonEdit::staticMetaObject);
}

// Builds fields whose settings each change the control's set-up: length, password, edit masks, a
// key field, display width and multi-value. It then reads the result from each control.
TEST(VtXLayoutControlsTest, SetUpFollowsTheFieldSettings)
{
    test::TMemDataSet data;
    data.defs = {{S("Id"), ftString, 8},     {S("Password"), ftString, 12}, {S("When"), ftDateTime},
                 {S("At"), ftDateTime},      {S("AtSec"), ftDateTime},      {S("Time"), ftDateTime},
                 {S("Owner"), ftString, 10}, {S("Amount"), ftFloat},        {S("Tags"), ftString, 100}};
    AddField<TVtStringField>(data, "Id", 8);
    AddField<TVtStringField>(data, "Password", 12);
    AddField<TVtDateTimeField>(data, "When");
    // The edit mask picks the date button's style. A date and hours:minutes mask gives
    // besDateHHMM, one with seconds gives besDateHHMMSS, a time-only mask gives besTime, and no
    // mask gives besDate.
    AddField<TVtDateTimeField>(data, "At")->SetEditMask(S("!99/99/9999 99:99;1; "));
    AddField<TVtDateTimeField>(data, "AtSec")->SetEditMask(S("!99/99/9999 99:99:99;1; "));
    AddField<TVtDateTimeField>(data, "Time")->SetEditMask(S("!99:99;1; "));
    auto* owner = AddField<TVtStringField>(data, "Owner", 10);
    owner->SetKeyFields(S("Owner"));
    owner->SetRequired(true);
    // A display width of 9 comes out as a MaxLength of 10 on the currency edit, as checked below.
    AddField<TVtFloatField>(data, "Amount")->SetDisplayWidth(9);
    auto* tags = AddField<TVtStringField>(data, "Tags", 100);
    tags->SetExtFieldType(xftMultiValue);
    tags->SetKeyFields(S("Tags"));
    data.AddRow({S("x"), S("secret"), 45000.0, 45000.5, 45000.5, 0.5, S("o"), 2.5, S("1;2")});
    TDataSource source;
    source.SetDataSet(&data);
    TVtXDBMultiEdit editor;
    // A horizontal automatic layout is set before the data source, so activation arranges in that
    // mode rather than building the standard layout.
    editor.SetLayout(meHorizontal);
    QStringList clicked;
    editor.SetOnButtonEditClick([&](QObject*, TField* field) { clicked << field->FieldName(); });
    editor.SetDataSource(&source);
    data.Open();
    auto* id = qobject_cast<TVtXDBEdit*>(editor.GetEditControlByFieldName(S("Id")));
    ASSERT_TRUE(id);
    // The field's own character case wins over the identifier rule.
    EXPECT_EQ(id->CharCase, ecNormal);
    // The edit's maximum length is the field's size, 8.
    EXPECT_EQ(id->maxLength(), 8);
    EXPECT_EQ(qobject_cast<QLineEdit*>(editor.GetEditControlByFieldName(S("Password")))->echoMode(),
              QLineEdit::Password);
    auto style = [&](const char* name) {
        return qobject_cast<TVtXDBButtonEdit*>(editor.GetEditControlByFieldName(S(name)))->ButtonEditStyle();
    };
    EXPECT_EQ(style("When"), besDate);
    EXPECT_EQ(style("At"), besDateHHMM);
    EXPECT_EQ(style("AtSec"), besDateHHMMSS);
    EXPECT_EQ(style("Time"), besTime);
    // A reference field with key fields gets the find style.
    EXPECT_EQ(style("Owner"), besFind);
    auto* amount = qobject_cast<TVtXDBCurrencyEdit*>(editor.GetEditControlByFieldName(S("Amount")));
    EXPECT_EQ(amount->MaxLength(), 10);
    EXPECT_EQ(amount->NumberValues(), TNumberValues(nvNegative) | nvPositive);
    // The editor's handler runs for the find and ellipsis buttons only; the date edits keep their own.
    qobject_cast<TVtXDBButtonEdit*>(editor.GetEditControlByFieldName(S("Owner")))->ButtonClick();
    EXPECT_EQ(clicked, QStringList{S("Owner")});
    // The date edit keeps its own button behaviour, so no click handler from the editor is set on
    // it.
    EXPECT_FALSE(qobject_cast<TVtXDBButtonEdit*>(editor.GetEditControlByFieldName(S("When")))->OnButtonEditClick);
    // The multi-value editor takes the field's content type; its button and its descriptions of
    // references reach the editor's handlers.
    auto* multi = qobject_cast<TVtDbMultiValue*>(editor.GetEditControlByFieldName(S("Tags")));
    ASSERT_TRUE(multi);
    EXPECT_EQ(multi->ContentType(), mcReference);
    // The multi-value control's button goes to the same editor handler, which records Tags as the
    // last click.
    multi->OnButtonClick(multi);
    EXPECT_EQ(clicked.last(), S("Tags"));
    editor.OnGetReferenceDesc = [](QObject*, TField* field, const QString& id, QString& description) {
        description = field->FieldName() + u'#' + id;
    };
    QString description;
    // The control's reference-value callback forwards to the editor's OnGetReferenceDesc. With the
    // handler above, id "7" on field Tags gives "Tags#7".
    multi->OnGetReferenceValue()(multi, S("7"), description);
    EXPECT_EQ(description, S("Tags#7"));
}

// Checks placement in the four automatic modes, in cells. It leans on FixedCells and on the Orders
// field sizes: Code 10, Name 20 and Kind 5.
TEST(VtXLayoutControlsTest, AutomaticModesPlaceByCells)
{
    Orders o;
    // The first control is at the margin, one caption line down: (8, 29).
    o.editor->SetLayout(meSingleLine);
    EXPECT_EQ(o.Control("Code")->pos(), QPoint(8, 29));
    // Widths: the field's size plus MinOffsetWidth; combo boxes and button edits 3 cells more.
    EXPECT_EQ(o.Cells("Code").width(), 12);
    EXPECT_EQ(o.Cells("Name").left(), 13);
    EXPECT_EQ(o.Cells("Kind").width(), 5 + 2 + 3);
    // A single-line reference control is exactly one 20-pixel row high.
    EXPECT_EQ(o.Control("Customer")->height(), 20);
    // Without captions no line is kept above the first row.
    o.editor->SetDisplayCaptions(false);
    EXPECT_EQ(o.Control("Code")->pos(), QPoint(8, 8));
    o.editor->SetDisplayCaptions(true);

    // meHorizontal fills the 1000-pixel row while (col + width + 4) x 10 fits; a multi-line field
    // (the radio group, the memo) or a reference starts a new row below the tallest control.
    o.editor->SetLayout(meHorizontal);
    // Code, Name and Kind share row 1. Code spans 0 to 11, Name 13 to 34 and Kind 36 to 45, all
    // within 100 cells.
    EXPECT_EQ(o.Cells("Code").top(), 1);
    EXPECT_EQ(o.Cells("Name").top(), 1);
    EXPECT_EQ(o.Cells("Kind").top(), 1);
    const QRect size = o.Cells("Size");
    // The radio group is a multi-line control, so it starts a new row at column 0.
    EXPECT_EQ(size.topLeft(), QPoint(0, 3));
    EXPECT_EQ(o.Cells("Done").top(), 3);
    // Done is a single-line check box and follows on the radio group's row, one cell after its
    // right edge.
    EXPECT_EQ(o.Cells("Done").left(), size.width() + 1);
    const QRect note = o.Cells("Note");
    EXPECT_EQ(note.topLeft(), QPoint(0, 3 + size.height() + 1));
    const QRect customer = o.Cells("Customer");
    // Customer is a reference, so it starts a new row below the memo instead of following it.
    EXPECT_EQ(customer.topLeft(), QPoint(0, note.top() + note.height() + 1));
    // A narrower editor wraps sooner; only a change of the scroll box's size arranges again.
    o.editor->resize(300, 400);
    // The rearrangement follows the scroll box's resize, which is delivered as an event, so the
    // events must run before the check.
    QApplication::processEvents();
    // At 300 pixels, Name no longer fits after Code: (13 + 22 + 4) x 10 = 390 is more than 300. It
    // therefore wraps to column 0 of the next row.
    EXPECT_EQ(o.Cells("Name").left(), 0);
    EXPECT_EQ(o.Cells("Name").top(), 3);

    // meVertical stacks down and starts a new column when the next would pass the bottom.
    o.editor->resize(1000, 200);
    o.editor->SetLayout(meVertical);
    EXPECT_EQ(o.Cells("Code").top(), 1);
    // Each single-line field takes two rows, its caption and its control, so the tops go 1, 3, 5.
    EXPECT_EQ(o.Cells("Name").top(), 3);
    EXPECT_EQ(o.Cells("Kind").top(), 5);
    // (7 + 2 + 1 + 1) x 20 passes 200: the radio group starts the next column after the widest.
    EXPECT_EQ(o.Cells("Size").top(), 1);
    // The new column starts one cell after the widest control of the column before, Name at 22
    // cells.
    EXPECT_EQ(o.Cells("Size").left(), o.Cells("Name").width() + 1);
    EXPECT_EQ(o.Cells("Done").top(), 1 + 2 + 1);
    // The edit area must be wide enough to hold the right edge of the last control, Born, so that
    // everything can be reached.
    EXPECT_GE(o.editor->EditAreaWidth(), o.Control("Born")->geometry().right() + 1);

    for (auto [mode, name] : {std::pair{meSingleColumn, "column"}, std::pair{meVertical, "vertical"},
                              std::pair{meHorizontal, "horizontal"}, std::pair{meSingleLine, "line"}}) {
        // The size is reset to 1000 by 400 before each mode, because the vertical checks left the
        // editor 200 pixels high.
        o.editor->resize(1000, 400);
        o.editor->SetLayout(mode);
        test::SaveScreenshot(&o.form, QStringLiteral("VtXDBMultiEdit-%1").arg(S(name)));
    }
    EXPECT_TRUE(o.shown.isEmpty()) << o.shown.join(u'\n').toStdString();
}

TEST(VtXLayoutControlsTest, CustomLayoutPlacesAbsoluteAndRelative)
{
    // Parses one layout entry per line. Relative values (+n, -n, -1) depend on the control placed
    // before, so the order of lines matters.
    Orders o;
    // FieldName|Width|Top|Left|Height|"Caption"|Position|CaptionWidth|Alignment
    o.SetLayout(
        S("Code|8|1|12|1|\"Codice\"|LeftMiddle|10|RightJustify\n"
          "Name|-1|+0|12|1\n"
          "Kind|0|+1|+1|1\n"
          "Size|-1|2|-2|-1\n"
          "Nothing|5|9|9|1\n"
          "Note|30|6|0|3"));
    EXPECT_EQ(o.editor->Layout(), meCustomLayout);
    // Six entries name five dataset fields. "Nothing" is not in the dataset, so it is skipped and
    // no control is made for it.
    EXPECT_EQ(o.editor->EditControlCount(), 5);  // the unknown field is skipped
    // Absolute values are taken as given: width 8, top 1, left 12, height 1.
    EXPECT_EQ(o.Cells("Code"), QRect(12, 1, 8, 1));
    // "+0" below the previous control; a computed width grows by MinOffsetWidth.
    EXPECT_EQ(o.Cells("Name"), QRect(12, 2, 22, 1));
    // "+1" one cell after it and one line below; a combo box with a fixed width of 0 is 3 cells.
    EXPECT_EQ(o.Cells("Kind"), QRect(12 + 22 + 1, 2 + 1 + 1, 3, 1));
    // "-2" overlaps the previous control by 2 cells.
    EXPECT_EQ(o.Cells("Size").left(), 12 + 22 + 1 + 3 - 2);
    const QRect note = o.Control("Note")->geometry();
    // Note's explicit height of 3 rows counts the two 1-pixel spacings between them: 3 x 20 + 2 =
    // 62 pixels. Its width of 30 cells is 300 pixels.
    EXPECT_EQ(note.height(), 3 * 20 + 2 * 1);
    EXPECT_EQ(note.width(), 300);
    // The caption: the layout's text beside the control, (10 - 1) cells wide, right-aligned.
    TVtXBoundLabel* label = GetBoundLabelProp(o.Control("Code"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), S("Codice"));
    // The caption width of 10 in the entry becomes (10 - 1) x 10 = 90 pixels.
    EXPECT_EQ(label->width(), 90);
    EXPECT_EQ(label->LabelPosition(), lpLeftMiddle);
    EXPECT_TRUE(label->alignment() & Qt::AlignRight);
    // An entry without a caption shows none; the hint is the display name.
    EXPECT_EQ(GetBoundLabelProp(o.Control("Name"))->text(), QString());
    EXPECT_EQ(o.Control("Name")->toolTip(), S("Nome"));
    // Done has no entry in the custom layout, so it gets no control.
    EXPECT_EQ(o.Control("Done"), nullptr);
    test::SaveScreenshot(&o.form, S("VtXDBMultiEdit-custom"));

    // A button edit whose computed width is 0 becomes 3 cells and shows only its button.
    o.SetLayout(S("Customer|0|1|0|1"));
    auto* button = qobject_cast<TVtXDBButtonEdit*>(o.Control("Customer"));
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->Collapsed());
    // Captions off: the layout's rows are kept as they are.
    o.editor->SetDisplayCaptions(false);
    // Compare this with the automatic modes, where turning captions off moved the first row up to
    // y = 8. Here row 1 stays at 8 + 21.
    EXPECT_EQ(button->pos(), QPoint(8, 8 + 21));
    // With reference buttons allowed, the same entry gets them, 6 cells wide; their look-up
    // button reaches the editor's OnButtonEditClick.
    QStringList clicked;
    o.editor->SetOnButtonEditClick([&](QObject*, TField* field) { clicked << field->FieldName(); });
    o.editor->SetUseReferenceButtons(true);
    // Enabling reference buttons rebuilds the control, so it has to be fetched again rather than
    // reusing button.
    auto* references = qobject_cast<TVtDbReferenceButtons*>(o.Control("Customer"));
    ASSERT_TRUE(references);
    EXPECT_EQ(references->width(), 60);
    ASSERT_TRUE(references->OnLookupButtonClick);
    references->OnLookupButtonClick(references);
    EXPECT_EQ(clicked, QStringList{S("Customer")});
}

TEST(VtXLayoutControlsTest, StandardLayoutAndModeSwitches)
{
    // Nothing is set on the editor before Open, so the default custom mode with an empty layout
    // leads activation to build the standard layout.
    Orders o;
    // Activation built the standard layout: every field, captions on the left.
    EXPECT_EQ(o.editor->Layout(), meCustomLayout);
    EXPECT_EQ(o.editor->CustomLayout()->ItemCount(), 8);
    EXPECT_EQ(o.editor->EditControlCount(), 8);
    // An automatic mode clears the layout; a layout assigned switches back.
    o.editor->SetLayout(meVertical);
    // The automatic mode empties the custom layout but keeps one control per field.
    EXPECT_TRUE(o.editor->CustomLayout()->isEmpty());
    EXPECT_EQ(o.editor->EditControlCount(), 8);
    QString assigned;
    // The handler receives the assigned text before it is applied and may change it. Here it
    // appends a Name entry, which yields two controls from a one-line layout.
    o.editor->OnAssignCustomLayout = [&](QObject*, QString& text) {
        assigned = text;
        text += S("\nName|10|1|20|1");
    };
    o.SetLayout(S("Code|8|1|0|1"));
    // trimmed() makes the check independent of any whitespace or line break around the text the
    // handler received.
    EXPECT_EQ(assigned.trimmed(), S("Code|8|1|0|1"));
    EXPECT_EQ(o.editor->Layout(), meCustomLayout);
    EXPECT_EQ(o.editor->EditControlCount(), 2);
    // CreateStandardLayoutForFields takes the listed fields in list order; a name the dataset does
    // not have is skipped, as in every layout built from a list.
    o.editor->CreateStandardLayoutForFields(S("Note,Missing,Code"), lpTopLeft, taLeftJustify, -1, u',');
    // Note and Code give two controls; the unknown name "Missing" adds none. The control at index
    // 2 therefore does not exist and comes back as null.
    ASSERT_EQ(o.editor->EditControlCount(), 2);
    EXPECT_EQ(ClassOf(o.editor->GetEditControl(0)), S("TVtXDBMemo"));
    EXPECT_EQ(o.editor->GetEditControl(2), nullptr);
}

// Checks how colour, tab stop and read-only state follow each field's required and editable flags,
// the editor's own ReadOnly, and the colours set by field.
TEST(VtXLayoutControlsTest, AttributesFollowRequiredAndReadOnly)
{
    Orders o;
    o.editor->SetLayout(meHorizontal);
    QWidget* code = o.Control("Code");
    QWidget* born = o.Control("Born");
    // Required and editable: yellow; read-only: the window colour and no tab stop.
    EXPECT_EQ(code->property("Color").toInt(), 0x0000FFFF);
    EXPECT_TRUE(code->property("TabStop").toBool());
    EXPECT_EQ(born->property("Color").toInt(), clWindow);
    EXPECT_FALSE(born->property("TabStop").toBool());
    EXPECT_TRUE(born->property("ReadOnly").toBool());
    // Name is neither required nor read-only, so it keeps the edit-field colour.
    EXPECT_EQ(o.Control("Name")->property("Color").toInt(), clWindow);
    // The combo box lists the allowed values when there are no descriptions.
    auto* kind = qobject_cast<TVtXDBComboBox*>(o.Control("Kind"));
    ASSERT_TRUE(kind);
    EXPECT_EQ(kind->Values(), (QStringList{S("A"), S("B")}));
    EXPECT_EQ(kind->count(), 2);
    EXPECT_EQ(kind->itemText(1), S("B"));
    // The editor's ReadOnly reaches every control at once.
    o.editor->SetReadOnly(true);
    EXPECT_TRUE(code->property("ReadOnly").toBool());
    // Once the whole editor is read-only, the required field shows the read-only colour instead of
    // the required one.
    EXPECT_EQ(code->property("Color").toInt(), clWindow);
    o.editor->SetReadOnly(false);
    // Colours set on the editor and by field.
    o.editor->SetRequiredFieldColor(0x00C0FFC0);
    // A new required colour reaches the existing Code control at once, without rebuilding it.
    EXPECT_EQ(code->property("Color").toInt(), 0x00C0FFC0);
    o.editor->SetEditColorByFieldName(S("Name"), 0x000000FF);
    EXPECT_EQ(o.Control("Name")->property("Color").toInt(), 0x000000FF);
    o.editor->SetEditReadOnlyByFieldName(S("Name"), true);
    EXPECT_TRUE(o.Control("Name")->property("ReadOnly").toBool());

    // The radio group stores the chosen value's position.
    auto* size = qobject_cast<TVtXDBRadioGroup*>(o.Control("Size"));
    ASSERT_TRUE(size);
    EXPECT_EQ(size->Items(), GetFieldAllowedValues(o.data.FieldByName(S("Size")))->ToStringList());
    const QList<QRadioButton*> buttons = size->findChildren<QRadioButton*>();
    ASSERT_EQ(buttons.size(), 3);
    // The field starts at M, index 1, so both clicks change the value. It stores the position "2"
    // and then "0", not the text L or S.
    for (int i : {2, 0}) {
        QTest::mouseClick(buttons[i], Qt::LeftButton);
        EXPECT_EQ(o.data.FieldByName(S("Size"))->AsString(), QString::number(i));
    }
    EXPECT_TRUE(o.shown.isEmpty()) << o.shown.join(u'\n').toStdString();
}

TEST(VtXLayoutControlsTest, LifeCycleFollowsTheDataLink)
{
    // The dataset is left closed, so the editor has no controls until it opens.
    Orders o(false);
    EXPECT_EQ(o.editor->EditControlCount(), 0);
    int arranged = 0;
    o.editor->AfterArrangeControls = [&](QObject*) { ++arranged; };
    o.data.Open();
    EXPECT_EQ(o.editor->EditControlCount(), 8);
    EXPECT_GT(arranged, 0);
    QWidget* first = o.editor->GetEditControl(0);
    // Controls are placed in the scroll box's content widget, not directly in the editor.
    EXPECT_EQ(first->parentWidget(), o.editor->ScrollBox()->Content());
    // A new font of the client panel changes the cells: the controls are arranged again.
    const int before = arranged;
    QFont font = o.editor->VtXClientPanel()->font();
    font.setPointSize(font.pointSize() + 3);
    o.editor->VtXClientPanel()->setFont(font);
    EXPECT_GT(arranged, before);
    // Closing keeps the controls; losing the data source clears them and the layout.
    o.data.Close();
    EXPECT_EQ(o.editor->EditControlCount(), 8);
    o.data.Open();
    EXPECT_EQ(o.editor->EditControlCount(), 8);
    o.editor->SetDataSource(nullptr);
    EXPECT_EQ(o.editor->EditControlCount(), 0);
    EXPECT_TRUE(o.editor->CustomLayout()->isEmpty());
    // Destroying the editor fires BeforeDestroy and frees its controls.
    o.editor->SetDataSource(&o.source);
    // QPointer is cleared when the control is destroyed, which lets the check below prove that
    // deleting the editor freed it.
    QPointer<QWidget> control = o.editor->GetEditControl(0);
    ASSERT_TRUE(control);
    bool told = false;
    o.editor->BeforeDestroy = [&](QObject*) { told = true; };
    // The fixture never deletes editor, and o.editor is left dangling after this line. The later
    // destruction of form finds the editor already gone from its children.
    delete o.editor;
    EXPECT_TRUE(told);
    EXPECT_FALSE(control);
}

TEST(VtXLayoutControlsTest, FailuresRestoreTheEditor)
{
    Orders o;
    // A position that is no number: the conversion error, with the editor shown and usable again.
    const QString error = test::ErrorOf([&] { o.SetLayout(S("Code|8|1|x|1")); });
    EXPECT_TRUE(error.startsWith(S("EConvertError"))) << error.toStdString();
    // After the failure the editor must not stay in its updating state, and the scroll box and
    // client panel must not stay hidden.
    EXPECT_FALSE(o.editor->UpdatingControls());
    EXPECT_FALSE(o.editor->ScrollBox()->isHidden());
    EXPECT_FALSE(o.editor->VtXClientPanel()->isHidden());

    // A set-up handler failing on the third field: that control goes, the first two stay arranged.
    int calls = 0;
    o.editor->OnAfterSetupControl = [&](QObject*, QWidget*, TField* field) {
        // Nested requests during the rebuild are dropped.
        o.editor->RecreateControls();
        o.editor->ArrangeControls();
        // Fields are set up in dataset order, Code, Name and Kind, so the third call throws for
        // Kind.
        if (++calls == 3)
            throw Exception(S("set-up refused for ") + field->FieldName());
    };
    EXPECT_EQ(test::ErrorOf([&] { o.editor->SetLayout(meSingleLine); }), S("Exception: set-up refused for Kind"));
    // Code and Name survive, and no combo box for Kind is left behind in the content widget.
    ASSERT_EQ(o.editor->EditControlCount(), 2);
    EXPECT_EQ(o.editor->ScrollBox()->Content()->findChildren<TVtXDBComboBox*>().size(), 0);
    // The two controls that survive sit where the single-line test put them: Code at (8, 29) and
    // Name at cell 13.
    EXPECT_EQ(o.Control("Code")->pos(), QPoint(8, 29));
    EXPECT_EQ(o.Cells("Name").left(), 13);
    EXPECT_TRUE(o.Control("Name")->isVisibleTo(o.editor));
    EXPECT_FALSE(o.editor->UpdatingControls());
    EXPECT_FALSE(o.editor->ScrollBox()->isHidden());
}

TEST(VtXLayoutControlsTest, FocusAndLookups)
{
    Orders o;
    o.editor->SetLayout(meHorizontal);
    // Focus checks need an active window, so the test waits for the form to be activated first.
    o.form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&o.form));
    QStringList entered;
    o.editor->OnControlEnter = [&](QObject*, TField* field) { entered << field->FieldName(); };
    // Focusing by name returns true and fires OnControlEnter once, with the Name field.
    EXPECT_TRUE(o.editor->SetFocusByFieldName(S("Name")));
    EXPECT_EQ(o.editor->GetFocusedField(), o.data.FieldByName(S("Name")));
    EXPECT_EQ(entered, QStringList{S("Name")});
    // An unknown name and a null field both return false without changing the focus.
    EXPECT_FALSE(o.editor->SetFocusByFieldName(S("Missing")));
    EXPECT_FALSE(o.editor->SetFocusByField(nullptr));
    // SelectedField is kept only when its control takes the focus.
    o.editor->SetSelectedField(o.data.FieldByName(S("Code")));
    EXPECT_EQ(o.editor->SelectedField(), o.data.FieldByName(S("Code")));
    EXPECT_EQ(o.editor->GetEditControlByField(nullptr), nullptr);
    // Controls are indexed in field order, so Kind, the third field, is at index 2.
    EXPECT_EQ(o.editor->GetEditControlByFieldName(S("Kind")), o.editor->GetEditControl(2));
    // Index 99 is out of range, so nothing is focused and the call returns false.
    EXPECT_FALSE(o.editor->SetFocusEditControl(99, true));
    // A click on the empty area focuses the first control when none has the focus.
    o.form.setFocus();
    int clicks = 0;
    o.editor->SetOnClick([&](QObject*) { ++clicks; });
    // The point (990, 390) lies in the empty area of the viewport, away from every control. The
    // click both focuses control 0 and fires OnClick once.
    QTest::mouseClick(o.editor->ScrollBox()->viewport(), Qt::LeftButton, {}, QPoint(990, 390));
    EXPECT_EQ(o.editor->GetFocusedEditControl(), o.editor->GetEditControl(0));
    EXPECT_EQ(clicks, 1);
    // The data link's FocusControl selects the field's control.
    o.data.FieldByName(S("Kind"))->FocusControl();
    EXPECT_EQ(o.editor->GetFocusedField(), o.data.FieldByName(S("Kind")));
}

TEST(VtXLayoutControlsTest, ChangeFieldsLayoutCommand)
{
    Orders o;
    // The popup menu and its item are found by these object names.
    EXPECT_EQ(o.editor->Fpm()->objectName(), S("Fpm"));
    EXPECT_EQ(o.editor->miLayoutCampi()->objectName(), S("miLayoutCampi"));
    EXPECT_EQ(o.editor->miLayoutCampi()->text(), S("Modifica layout campi"));
    EXPECT_EQ(o.editor->miLayoutCampi()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // The dialog moves the memo to the front and leaves out the radio group.
    int asked = 0;
    QString stateSeen;
    // The replacement dialog records the dataset's state when it is called, moves Note to index 0,
    // removes Size from the fields, and returns true as if confirmed.
    test::Override<TFieldsLayoutDialogFunc> dialog{
        FieldsLayoutDialogFunc, SetFieldsLayoutDialogFunc, [&](TDataSet* dataSet, int, int, const QString&) {
            ++asked;
            stateSeen = dataSet->State() == dsBrowse ? S("browse") : S("editing");
            dataSet->FieldByName(S("Note"))->SetIndex(0);
            dataSet->Fields().Remove(dataSet->FieldByName(S("Size")));
            return true;
        }};
    o.form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&o.form));
    // Ctrl+Del in the editor's own controls opens nothing: no control shows the menu.
    o.editor->SetFocusByFieldName(S("Name"));
    // The item is not yet added to any widget on the form, so Ctrl+Del in a control does not
    // trigger it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(asked, 0);
    // Where an application shows the item, Ctrl+Del runs the command; an edit is posted first.
    o.form.addAction(o.editor->miLayoutCampi());
    o.data.Edit();
    o.data.FieldByName(S("Name"))->SetAsString(S("Verdi"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(asked, 1);
    // The dataset was in edit state before the key press; the dialog sees browse with the new Name
    // value kept, so the edit was posted before the dialog ran.
    EXPECT_EQ(stateSeen, S("browse"));
    EXPECT_EQ(o.data.FieldByName(S("Name"))->AsString(), S("Verdi"));
    // The standard layout shows the new order, without the field left out.
    EXPECT_EQ(o.editor->EditControlCount(), 7);
    EXPECT_EQ(ClassOf(o.editor->GetEditControl(0)), S("TVtXDBMemo"));
    EXPECT_EQ(o.Control("Size"), nullptr);
}

TEST(VtXLayoutControlsTest, TheFieldLayoutDialogsOrderShows)
{
    Orders o;
    QStringList listed;
    // The runner stands in for showing the modal dialog. It lists the checklist's items, unchecks
    // Kind, moves Born up above Customer, confirms, and returns the form's result.
    test::Override<TDialogRunner> runner{DialogRunner, SetDialogRunner, [&](QDialog* dialog) {
                                             auto* form = qobject_cast<TfmVtXLayoutCampi*>(dialog);
                                             for (int i = 0; i < form->clb->count(); ++i)
                                                 listed << form->clb->item(i)->text();
                                             form->show();
                                             form->clb->SetChecked(2, false);  // Kind
                                             form->clb->setCurrentRow(7);      // Born up one
                                             form->Up->trigger();
                                             QTest::mouseClick(form->btPost, Qt::LeftButton);
                                             return form->result();
                                         }};
    o.editor->miLayoutCampi()->trigger();
    EXPECT_EQ(listed.size(), 8);
    QStringList shown;
    for (QWidget* control : o.editor->ControlList())
        shown << control->property("DataField").toString();
    // The standard layout follows the dialog's order: Kind is left out and Born now comes before
    // Customer.
    EXPECT_EQ(shown, (QStringList{S("Code"), S("Name"), S("Size"), S("Done"), S("Note"), S("Born"), S("Customer")}));
    EXPECT_LT(o.Control("Born")->y(), o.Control("Customer")->y());
}

TEST(VtXLayoutControlsTest, AssignedLayoutKeepsItsPositionsAfterTheDialog)
{
    Orders o;
    // Name is placed absolutely, at width 10, top 1 and left 20, so its geometry can be compared
    // after the dialog.
    o.SetLayout(S("Code|8|1|0|1\nName|10|1|20|1\nSize|-1|3|0|-1"));
    const QRect name = o.Control("Name")->geometry();
    bool changed = false;
    o.editor->AfterLayoutChanged = [&](QObject*) { changed = true; };
    test::Override<TFieldsLayoutDialogFunc> dialog{FieldsLayoutDialogFunc, SetFieldsLayoutDialogFunc,
                                                   [&](TDataSet* dataSet, int, int, const QString&) {
                                                       // The dialog moves Name to the front and removes
                                                       // Code from the dataset's fields.
                                                       dataSet->FieldByName(S("Name"))->SetIndex(0);
                                                       dataSet->Fields().Remove(dataSet->FieldByName(S("Code")));
                                                       return true;
                                                   }};
    o.editor->miLayoutCampi()->trigger();
    EXPECT_TRUE(changed);
    ASSERT_EQ(o.editor->EditControlCount(), 2);
    // An assigned layout keeps its entries' positions after the dialog, and only Code's entry is
    // dropped, leaving two items.
    EXPECT_EQ(o.Control("Name")->geometry(), name);
    EXPECT_EQ(o.editor->CustomLayout()->ItemCount(), 2);
    // A cancelled dialog changes nothing.
    changed = false;
    // A second override returning false stands for a cancelled dialog. It is declared after the
    // first, so it is destroyed first.
    test::Override<TFieldsLayoutDialogFunc> cancel{FieldsLayoutDialogFunc, SetFieldsLayoutDialogFunc,
                                                   [](TDataSet*, int, int, const QString&) { return false; }};
    o.editor->miLayoutCampi()->trigger();
    EXPECT_FALSE(changed);
    EXPECT_EQ(o.editor->EditControlCount(), 2);
}

TEST(VtXLayoutControlsTest, ClassWideDefaultsAndPublishedProperties)
{
    // The start-up's defaults, copied by every editor made after them.
    QScopedValueRollback required(TVtXDBCustomMultiEdit::DefaultRequiredFieldColor);
    InitializeVtXLayoutControls();
    EXPECT_EQ(TVtXDBCustomMultiEdit::DefaultRequiredFieldColor, 0x0000FFFF);
    EXPECT_EQ(TVtXDBCustomMultiEdit::DefaultEditFieldColor, clWindow);
    EXPECT_EQ(TVtXDBCustomMultiEdit::DefaultReadOnlyFieldColor, clWindow);
    EXPECT_FALSE(TVtXDBCustomMultiEdit::DefaultUseReferenceButtons);
    // The new default is set before the editor is created, and the editor constructed next reports
    // it as its required colour.
    TVtXDBCustomMultiEdit::DefaultRequiredFieldColor = 0x00FF0000;
    TVtXDBMultiEdit editor;
    EXPECT_EQ(editor.RequiredFieldColor(), 0x00FF0000);
    // Published by name with their defaults.
    EXPECT_EQ(editor.property("Layout").toInt(), int(meCustomLayout));
    EXPECT_EQ(editor.property("MaxEditControlWidth").toInt(), 70);
    EXPECT_EQ(editor.property("Margin").toInt(), 8);
    EXPECT_TRUE(editor.property("DisplayCaptions").toBool());
    EXPECT_EQ(editor.MinOffsetWidth(), 2);
    EXPECT_EQ(editor.VertPixelSpacing(), 1);
    EXPECT_EQ(editor.ClientBorderWidth(), 8);
    EXPECT_EQ(editor.size(), QSize(200, 200));
    // Without a default dictionary no layout is read or stored.
    EXPECT_FALSE(editor.LoadDictionaryLayout());
    editor.SaveDictionaryLayout();
}

}  // namespace corvix

namespace corvix {

TEST(VtXLayoutControlsTest, ClientDataSetOfEveryKind)
{
    test::VtFieldClassesInUse vtFields;
    test::Override<TFontCellMetricsFunc> cells{FontCellMetricsFunc, SetFontCellMetricsFunc, FixedCells};
    // Each entry gives a field name, a field type, a size (0 where the type takes none, 38 for the
    // GUID) and the control class expected for it.
    const QList<std::tuple<const char*, TFieldType, int, const char*>> kinds = {
        {"Testo", ftString, 20, "TVtXDBEdit"},
        {"Largo", ftWideString, 20, "TVtXDBEdit"},
        {"Intero", ftInteger, 0, "TVtXDBCurrencyEdit"},
        {"Piccolo", ftSmallint, 0, "TVtXDBCurrencyEdit"},
        {"Grande", ftLargeint, 0, "TVtXDBCurrencyEdit"},
        {"Reale", ftFloat, 0, "TVtXDBCurrencyEdit"},
        {"Valuta", ftCurrency, 0, "TVtXDBCurrencyEdit"},
        {"Vero", ftBoolean, 0, "TVtXDBCheckBox"},
        {"Data", ftDate, 0, "TVtXDBButtonEdit"},
        {"Ora", ftTime, 0, "TVtXDBButtonEdit"},
        {"Momento", ftDateTime, 0, "TVtXDBButtonEdit"},
        {"Note", ftMemo, 0, "TVtXDBMemo"},
        {"NoteW", ftWideMemo, 0, "TVtXDBMemo"},
        {"Dati", ftBlob, 0, "TVtDbBlob"},
        {"Foto", ftGraphic, 0, "TVtDbBlob"},
        {"Guid", ftGuid, 38, "TVtXDBEdit"},
    };
    TClientDataSet cds;
    for (const auto& [name, type, size, cls] : kinds)
        cds.FieldDefs().Add(S(name), type, size);
    // The dataset is created from its defs, and one record is posted with only Testo set, so the
    // editor has a current record to show.
    cds.CreateDataSet();
    cds.Append();
    cds.FieldByName(S("Testo"))->SetAsString(S("uno"));
    cds.Post();
    TDataSource source;
    source.SetDataSet(&cds);
    QWidget form;
    form.resize(900, 400);
    auto* editor = new TVtXDBMultiEdit(&form);
    editor->setGeometry(form.rect());
    // The vertical mode is chosen before the data source is linked, so activation arranges in that
    // mode and not in the standard layout.
    editor->SetLayout(meVertical);
    editor->SetDataSource(&source);
    form.show();
    // One control per field, with no field type skipped.
    ASSERT_EQ(editor->EditControlCount(), int(kinds.size()));
    for (const auto& [name, type, size, cls] : kinds) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ClassOf(editor->GetEditControlByFieldName(S(name))), S(cls));
        // Each control must also be visible inside the editor, so the vertical columns lay out all
        // sixteen fields on the 900 by 400 form.
        EXPECT_TRUE(editor->GetEditControlByFieldName(S(name))->isVisibleTo(editor));
    }
    test::SaveScreenshot(&form, S("VtXDBMultiEdit-every-kind"));
}

}  // namespace corvix
