/*
 * Tests for the shared helper classes: owning object lists, the TVtCustomLayout line format
 * (parsing, errors, writing and building from datasets), field classification and edit sizes, and
 * reading the program's version info. The fixture registers the field classes. Open builds an
 * in-memory dataset from field definitions and replaces any dataset opened before.
 */
#include "VtClasses.h"

#include "CorvixVersion.h"
#include "MemDataSet.h"
#include "TestUtils.h"
#include "VtCommonMessages.h"
#include "VtFields.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace corvix;

namespace {

using test::MemFieldDef;
using test::TMemDataSet;

class VtClassesTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterVtFieldClasses(); }

    // The returned reference stays valid until the next Open or the end of the test.
    TMemDataSet& Open(QList<MemFieldDef> defs)
    {
        data_ = std::make_unique<TMemDataSet>();
        data_->defs = std::move(defs);
        data_->Open();
        return *data_;
    }

    std::unique_ptr<TMemDataSet> data_;
};

// A counted object for the owning lists.
class TCounted : public TObject {
public:
    // Shares a counter with the test, so a count of 0 shows every owned object was destroyed.
    explicit TCounted(int& alive) : alive_(alive) { ++alive_; }
    ~TCounted() override { --alive_; }

private:
    int& alive_;
};

// The start of the text ErrorOf gives for a malformed layout line: the exception class and the
// common field-definition message.
QString LayoutError()
{
    return QStringLiteral("EPropertyError: ") + VtCommonMessages::ERRORE_DEFINIZIONE_CAMPO();
}

}  // namespace

TEST_F(VtClassesTest, OwningLists)
{
    int alive = 0;
    {
        TVtObjectList list;
        list.Add(new TCounted(alive));
        list.Add(new TCounted(alive));
        // Clear destroys the owned objects; the list's destructor destroys the one added
        // afterwards.
        list.Clear();
        EXPECT_EQ(alive, 0);
        list.Add(new TCounted(alive));
    }
    EXPECT_EQ(alive, 0);

    {
        TVtObjectStringList list;
        list.SetSorted(true);
        auto* b = new TCounted(alive);
        list.AddObject(QStringLiteral("b"), b);
        list.AddObject(QStringLiteral("a"), new TCounted(alive));
        // The lookup ignores case, so "B" finds the object stored as "b"; a missing name gives
        // null.
        EXPECT_EQ(list.FindObject(QStringLiteral("B")), b);
        EXPECT_EQ(list.FindObject(QStringLiteral("c")), nullptr);
    }
    EXPECT_EQ(alive, 0);

    TStringList plain;
    plain.AddObject(QStringLiteral("x"), new TCounted(alive));
    // Destroys the objects of a list that does not own them and empties the list. A null list is
    // accepted.
    FreeStringListObjects(&plain);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(plain.Count(), 0);
    FreeStringListObjects(nullptr);
}

TEST_F(VtClassesTest, ParsesLayoutLines)
{
    TVtCustomLayout layout;
    // The fields are name, width, top, left, height, quoted caption, caption position and caption
    // width. Index counts items from 1.
    layout.Add(QStringLiteral("Code|-1|+0|100|-1|\"EditCaption\"|LeftTop|100"));
    layout.Add(QString());
    layout.Add(QStringLiteral("Name| 20 "));
    // The quoted fifth field is taken as the caption, so height becomes 0. The fields follow one
    // place earlier, and the ninth field is ignored.
    layout.Add(QStringLiteral("Note|10|+1|0|\"Remarks\"|bottomcenter|-1|center|ignored"));
    // The empty line adds no item, and the spaces around " 20 " are trimmed.
    ASSERT_EQ(layout.ItemCount(), 3);

    const TVtLayoutInfo* code = layout.GetLayoutItem(0);
    EXPECT_EQ(code->FieldName, QStringLiteral("Code"));
    EXPECT_EQ(code->index, 1);
    EXPECT_EQ(code->Width, -1);
    EXPECT_EQ(code->Top, QStringLiteral("+0"));
    EXPECT_EQ(code->Left, QStringLiteral("100"));
    EXPECT_EQ(code->Height, -1);
    EXPECT_EQ(code->Caption, QStringLiteral("EditCaption"));
    EXPECT_EQ(code->CaptionPosition, lpLeftTop);
    EXPECT_EQ(code->CaptionWidth, 100);
    EXPECT_EQ(code->CaptionAlignment, taRightJustify);

    const TVtLayoutInfo* name = layout.GetLayoutItem(1);
    EXPECT_EQ(name->index, 2);
    EXPECT_EQ(name->Width, 20);
    EXPECT_TRUE(name->Top.isEmpty() && name->Left.isEmpty() && name->Caption.isEmpty());
    EXPECT_EQ(name->CaptionWidth, -1);
    EXPECT_EQ(name->CaptionAlignment, taRightJustify);

    // The name is matched without regard to case.
    const TVtLayoutInfo* note = layout.GetLayoutInfo(QStringLiteral("NOTE"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->Height, 0);
    EXPECT_EQ(note->CaptionPosition, lpBottomCenter);
    EXPECT_EQ(note->CaptionAlignment, taCenter);
    EXPECT_EQ(layout.GetLayoutItem(3), nullptr);

    // Two lines of the same field: the second wins.
    layout.Add(QStringLiteral("code|5"));
    // The repeated field (matched ignoring case) is kept as a fourth item, and the name lookup
    // finds the later one.
    EXPECT_EQ(layout.GetLayoutInfo(QStringLiteral("Code"))->Width, 5);
    TVtCustomLayout copy;
    copy.Assign(&layout);
    ASSERT_EQ(copy.ItemCount(), 4);
    EXPECT_EQ(copy.GetLayoutInfo(QStringLiteral("Note"))->CaptionPosition, lpBottomCenter);
    layout.Clear();
    EXPECT_TRUE(layout.isEmpty());
}

TEST_F(VtClassesTest, MalformedLayoutLinesRaise)
{
    // Cases: a name without a width; an empty name; an unquoted caption after the height; a width
    // that is not a number; a caption width that is not a number. The first three give the
    // definition error, the last two a conversion error.
    struct Case {
        const char* line;
        QString error;
    } cases[] = {
        {"Code", LayoutError()},
        {"|10", LayoutError()},
        {"Code|1|+0|0|5|6", LayoutError()},
        {"Code|x", QStringLiteral("EConvertError")},
        {"Code|1|+0|0|\"C\"|Left|wide", QStringLiteral("EConvertError")},
    };
    for (const Case& c : cases) {
        TVtCustomLayout layout;
        layout.Add(QStringLiteral("First|1"));
        const QString error = test::ErrorOf([&] { layout.Add(QString::fromLatin1(c.line)); });
        EXPECT_TRUE(error.startsWith(c.error)) << c.line << ": " << error.toStdString();
        // Items parsed before the bad line stay.
        EXPECT_EQ(layout.ItemCount(), 1) << c.line;
    }
}

TEST_F(VtClassesTest, WritesLayoutLines)
{
    TVtCustomLayout layout;
    layout.AddLayoutInfo(QStringLiteral("A"), QStringLiteral("+1"), QStringLiteral("0"), 10, 0, QStringLiteral("Cap"),
                         lpTopLeft, -1, taRightJustify);
    layout.AddLayoutInfo(QStringLiteral("B"), QStringLiteral("+1"), QStringLiteral("0"), 10, 3, QStringLiteral("Cap"),
                         lpTopLeft, -1, taLeftJustify);
    layout.AddLayoutInfo(QStringLiteral("C"), QStringLiteral("+0"), QStringLiteral("100"), -1, -1, QString(),
                         lpRightMiddle, -1, taRightJustify);
    layout.AddLayoutInfo(QStringLiteral("D"), QStringLiteral("+0"), QStringLiteral("100"), -1, -1, QString(), lpTopLeft,
                         80, taRightJustify);
    // Trailing fields equal to their defaults are left out: TopLeft, caption width -1 and right
    // justification. A height of 0 is also left out. So A ends at its caption, while B, with
    // height 3 and left justification, writes every field.
    EXPECT_EQ(layout.ToStringList(), QStringList({QStringLiteral("A|10|+1|0|\"Cap\""),
                                                  QStringLiteral("B|10|+1|0|3|\"Cap\"|TopLeft|-1|LeftJustify"),
                                                  QStringLiteral("C|-1|+0|100|-1|\"\"|RightMiddle"),
                                                  QStringLiteral("D|-1|+0|100|-1|\"\"|TopLeft|80")}));
    EXPECT_EQ(layout.GetLayoutItem(1)->CaptionAlignment, taLeftJustify);

    EXPECT_EQ(StrToLabelPosition(QStringLiteral("rightbottom")), lpRightBottom);
    // Unknown names give lpTopLeft and taLeftJustify. The alignment fallback differs from the
    // right-justified default used when a layout line has no alignment.
    EXPECT_EQ(StrToLabelPosition(QStringLiteral("nowhere")), lpTopLeft);
    EXPECT_EQ(StrToCaptionAlignment(QStringLiteral("RIGHTJUSTIFY")), taRightJustify);
    EXPECT_EQ(StrToCaptionAlignment(QStringLiteral("?")), taLeftJustify);
    EXPECT_TRUE(IsTopLabelPosition(lpTopRight) && !IsTopLabelPosition(lpBottomLeft));
    EXPECT_TRUE(IsBottomLabelPosition(lpBottomRight) && !IsBottomLabelPosition(lpLeftTop));
    EXPECT_TRUE(IsTopOrBottomLabelPosition(lpBottomLeft) && !IsTopOrBottomLabelPosition(lpRightTop));
}

TEST_F(VtClassesTest, BuildsLayoutsFromDataSets)
{
    TMemDataSet& data = Open({{QStringLiteral("Code"), ftString, 10},
                              {QStringLiteral("Customer.Id"), ftString, 10},
                              {QStringLiteral("Customer.Description"), ftString, 40},
                              {QStringLiteral("Customer.City"), ftString, 30},
                              {QStringLiteral("Customer.Zone.Name"), ftString, 30},
                              {QStringLiteral("UpdateTimeStamp"), ftDateTime},
                              {QStringLiteral("Customer.UpdateTimeStamp"), ftDateTime},
                              {QStringLiteral("Active"), ftBoolean}});
    TVtCustomLayout layout;
    layout.Add(QStringLiteral("Old|1"));
    // The earlier "Old" item is replaced. Both timestamp fields are left out. Customer.Description
    // sits beside its Id with top -1, left +1, no caption and caption width 0.
    layout.CreateLayoutFromDataSet(&data, lpLeftTop, QStringLiteral("EditCaption"), taRightJustify, 100);
    EXPECT_EQ(layout.ToStringList(),
              QStringList({QStringLiteral("Code|-1|+0|100|-1|\"EditCaption\"|LeftTop|100"),
                           QStringLiteral("Customer.Id|-1|+0|100|-1|\"EditCaption\"|LeftTop|100"),
                           QStringLiteral("Customer.Description|-1|-1|+1|-1|\"\"|LeftTop|0"),
                           QStringLiteral("Customer.City|-1|+0|102|-1|\"EditCaption\"|LeftTop|100"),
                           QStringLiteral("Customer.Zone.Name|-1|+0|104|-1|\"EditCaption\"|LeftTop|100"),
                           QStringLiteral("Active|-1|+0|100|-1|\"EditCaption\"|LeftTop|100")}));
    EXPECT_EQ(layout.ItemCount(), 6);

    // Top captions: every field on a new row at 0, Booleans beside the previous row; a caption
    // property the fields lack falls back to DisplayLabel.
    layout.CreateLayoutFromFieldList(&data, QStringLiteral("Active;Missing;Customer.City"), u';', lpTopLeft,
                                     QStringLiteral("NoSuchProperty"), taRightJustify, -1);
    EXPECT_EQ(layout.ToStringList(), QStringList({QStringLiteral("Active|-1|+0|0|-1|\"DisplayLabel\""),
                                                  QStringLiteral("Customer.City|-1|+1|2|-1|\"DisplayLabel\"")}));

    // A null dataset leaves the two items in place.
    layout.CreateLayoutFromDataSet(nullptr, lpTopLeft, QString(), taRightJustify, -1);
    EXPECT_EQ(layout.ItemCount(), 2);
}

TEST_F(VtClassesTest, FieldTests)
{
    TMemDataSet& data = Open({{QStringLiteral("Id"), ftInteger},
                              {QStringLiteral("Ref.ID"), ftString, 10},
                              {QStringLiteral("Ref.Description"), ftString, 40},
                              {QStringLiteral("PASSWORD"), ftString, 20},
                              {QStringLiteral("Born"), ftDate},
                              {QStringLiteral("At"), ftTime},
                              {QStringLiteral("Stamp"), ftDateTime},
                              {QStringLiteral("Notes"), ftMemo},
                              {QStringLiteral("Kind"), ftString, 10},
                              {QStringLiteral("Amount"), ftCurrency}});
    auto field = [&](const char* name) { return data.FieldByName(QString::fromLatin1(name)); };
    // "Id" and "Ref.ID" count as id fields; "Kind" does not.
    EXPECT_TRUE(IsIdField(field("Id")) && IsIdField(field("Ref.ID")) && !IsIdField(field("Kind")));
    EXPECT_TRUE(IsDescriptionField(field("Ref.Description")) && IsSubDescriptionField(field("Ref.Description")));
    EXPECT_TRUE(IsPasswordField(field("PASSWORD")) && !IsPasswordField(nullptr));
    // The display label alone is enough to make a field count as a password field.
    field("Kind")->SetDisplayLabel(QStringLiteral("Password"));
    EXPECT_TRUE(IsPasswordField(field("Kind")));
    EXPECT_TRUE(IsDateField(field("Born")) && IsDateField(field("Stamp")) && !IsDateField(field("Amount")));
    EXPECT_TRUE(IsMultiLineField(field("Notes")) && !IsMultiLineField(field("Kind")));
    // A string field shown as a radio group counts as multi-line.
    static_cast<TVtStringField*>(field("Kind"))->SetExtFieldType(xftRadioGroup);
    EXPECT_TRUE(IsMultiLineField(field("Kind")));
    static_cast<TVtStringField*>(field("Kind"))->SetCharCase(ccUpperCase);
    EXPECT_EQ(GetFieldCharCase(field("Kind")), ccUpperCase);
    EXPECT_EQ(GetFieldCharCase(field("Amount")), ccNormal);

    struct Size {
        const char* name;
        int width, lines;
    } sizes[] = {{"Kind", 10, 5}, {"Born", 8, 1}, {"Stamp", 18, 1}, {"At", 7, 1}, {"Amount", 10, 1}};
    static_cast<TVtStringField*>(field("Kind"))->SetExtFieldType(xftNormal);
    sizes[0] = {"Kind", 10, 1};
    for (const Size& s : sizes) {
        // Starting at -5 shows that both outputs are always written.
        int width = -5, lines = -5;
        GetFieldEditSize(field(s.name), width, lines);
        EXPECT_EQ(width, s.width) << s.name;
        EXPECT_EQ(lines, s.lines) << s.name;
    }
    // A memo without a display size: 200 characters, as 28 by 7.
    field("Notes")->SetOrigin(QStringLiteral("0"));
    int width = 0, lines = 0;
    GetFieldEditSize(field("Notes"), width, lines);
    EXPECT_EQ(width, 28);
    EXPECT_EQ(lines, 7);
    // A numeric Origin is taken as the display size. "T.KIND" is not numeric, so the field's own
    // size of 10 is used.
    field("Kind")->SetOrigin(QStringLiteral("35"));
    EXPECT_EQ(GetFieldDisplaySize(field("Kind")), 35);
    field("Kind")->SetOrigin(QStringLiteral("T.KIND"));
    EXPECT_EQ(GetFieldDisplaySize(field("Kind")), 10);
    EXPECT_EQ(GetFieldDisplaySize(nullptr), 0);
    // A null field gives 0 for both outputs.
    GetFieldEditSize(nullptr, width, lines);
    EXPECT_EQ(width + lines, 0);
}

TEST_F(VtClassesTest, VersionInfoOfTheProgramOnly)
{
    int major = -1, minor = -1, release = -1, build = -1;
    TStringList strings;
    strings.Add(QStringLiteral("kept"));
    // The version strings are appended after the existing "kept" entry: 13 of them, with the
    // program name at index 2 and the four-part version text at index 5.
    ReadFileVersionInfo(QCoreApplication::applicationFilePath(), major, minor, release, build, &strings);
    EXPECT_EQ(QList<int>({major, minor, release, build}),
              QList<int>({VersionMajor, VersionMinor, VersionRelease, VersionBuild}));
    ASSERT_EQ(strings.Count(), 14);
    EXPECT_EQ(strings[0], QStringLiteral("kept"));
    EXPECT_EQ(strings[2], QString::fromLatin1(ProgramName));
    EXPECT_EQ(strings[5], QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build));

    test::TempFolder folder;
    folder.Write(QStringLiteral("other.bin"), "x");
    // A file other than the program gives all zeros and leaves the list at its 14 entries.
    ReadFileVersionInfo(folder.File(QStringLiteral("other.bin")), major, minor, release, build, &strings);
    EXPECT_EQ(major + minor + release + build, 0);
    EXPECT_EQ(strings.Count(), 14);
}
