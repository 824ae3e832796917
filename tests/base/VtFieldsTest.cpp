/*
 * Tests the field classes that a dataset creates once RegisterVtFieldClasses has run, and how
 * those fields behave: the class chosen for each field type, captions and whether they are stored,
 * published properties and their defaults, allowed values, char case, color texts, blank date
 * masks, locale-dependent default formats, display texts, booleans on numeric fields,
 * recalculation on change, the free routines that work on any field, and library start-up. The
 * fixture registers the classes and installs Italian format settings before each test. Edit then
 * builds a one-row in-memory dataset in edit state, so setters and getters act on a live record.
 */
#include "BaseLibrary.h"
#include "Formats.h"
#include "MemDataSet.h"
#include "Reflection.h"
#include "TestUtils.h"
#include "VtFields.h"
#include "VtStrUtils.h"
#include "db/DataSource.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace corvix;

namespace {

using test::TMemDataSet;

// The value the record source holds for a field of the active record.
QVariant RawValue(TField* field)
{
    QVariant value;
    // Reads through the dataset's GetFieldData instead of the field's getters, so a test sees what
    // is stored, for example a real null or 0.0, rather than what the field shows.
    field->DataSet()->GetFieldData(field, value);
    return value;
}

// Counts the LayoutChanged notifications that reach a data link, so a test can tell whether a
// caption change was announced to linked controls.
class TLayoutLink : public TDataLink {
public:
    int layoutChanges = 0;

protected:
    void LayoutChanged() override { ++layoutChanges; }
};

class VtFieldsTest : public ::testing::Test {
protected:
    // Runs before every test, so every dataset a test opens makes its fields from the registered
    // classes.
    void SetUp() override { RegisterVtFieldClasses(); }

    // An open dataset with one empty row, in edit state.
    TMemDataSet& Edit(QList<test::MemFieldDef> defs)
    {
        // Each call replaces the previous dataset, so a reference returned by an earlier Edit call
        // must not be used after the next one.
        data_ = std::make_unique<TMemDataSet>();
        data_->defs = std::move(defs);
        // QVariantList(n) holds n null values, one per definition, giving one record whose fields
        // all start null.
        data_->AddRow(QVariantList(data_->defs.size()));
        data_->Open();
        // The dataset is opened before it is put in edit state, so field setters write into the
        // single record.
        data_->Edit();
        return *data_;
    }

    // The expected texts in these tests, such as "05/03/2024" and "1.234,50", assume these Italian
    // settings.
    TScopedFormatSettings settings_{test::ItalianFormatSettings()};
    std::unique_ptr<TMemDataSet> data_;
};

QString ClassOf(const TField* field)
{
    // A missing field gives an empty name, so the comparison fails instead of dereferencing null.
    return field ? field->ClassName() : QString();
}

}  // namespace

TEST_F(VtFieldsTest, EveryDatasetCreatesVtFieldClasses)
{
    // Several types share one class, such as all the blob kinds and both time stamp kinds, and the
    // last four types map to classes without the Vt prefix.
    const std::vector<std::pair<TFieldType, const char*>> expected = {
        {ftString, "TVtStringField"},
        {ftFixedChar, "TVtStringField"},
        {ftOraInterval, "TVtStringField"},
        {ftSmallint, "TVtSmallintField"},
        {ftInteger, "TVtIntegerField"},
        {ftWord, "TVtWordField"},
        {ftBoolean, "TVtBooleanField"},
        {ftFloat, "TVtFloatField"},
        {ftCurrency, "TVtCurrencyField"},
        {ftBCD, "TVtBCDField"},
        {ftDate, "TVtDateField"},
        {ftTime, "TVtTimeField"},
        {ftDateTime, "TVtDateTimeField"},
        {ftBytes, "TVtBytesField"},
        {ftVarBytes, "TVtVarBytesField"},
        {ftAutoInc, "TVtAutoIncField"},
        {ftBlob, "TVtBlobField"},
        {ftFmtMemo, "TVtBlobField"},
        {ftParadoxOle, "TVtBlobField"},
        {ftDBaseOle, "TVtBlobField"},
        {ftTypedBinary, "TVtBlobField"},
        {ftOraBlob, "TVtBlobField"},
        {ftMemo, "TVtMemoField"},
        {ftGraphic, "TVtGraphicField"},
        {ftWideString, "TVtWideStringField"},
        {ftFixedWideChar, "TVtWideStringField"},
        {ftOraClob, "TVtWideMemoField"},
        {ftWideMemo, "TVtWideMemoField"},
        {ftLargeint, "TVtLargeIntField"},
        {ftADT, "TVtADTField"},
        {ftArray, "TVtArrayField"},
        {ftReference, "TVtReferenceField"},
        {ftDataSet, "TVtDataSetField"},
        {ftVariant, "TVtVariantField"},
        {ftInterface, "TVtInterfaceField"},
        {ftIDispatch, "TVtIDispatchField"},
        {ftGuid, "TVtGuidField"},
        {ftTimeStamp, "TVtSQLTimeStampField"},
        {ftOraTimeStamp, "TVtSQLTimeStampField"},
        {ftFMTBcd, "TVtFMTBCDField"},
        {ftLongWord, "TLongWordField"},
        {ftShortint, "TShortintField"},
        {ftByte, "TByteField"},
        {ftExtended, "TExtendedField"},
    };
    TMemDataSet dataSet;
    int mapped = 0;
    for (const auto& [type, name] : expected) {
        SCOPED_TRACE(QMetaEnum::fromType<TFieldType>().valueToKey(type));
        // ASSERT stops this type's check on a null class, before ClassNameOf and
        // CreateFieldOfClass would use it.
        ASSERT_NE(dataSet.GetFieldClass(type), nullptr);
        EXPECT_EQ(ClassNameOf(dataSet.GetFieldClass(type)), QLatin1String(name));
        ++mapped;
        // The class can be made by class reference, as the dataset makes it.
        std::unique_ptr<TField> field;
        // The field is made with no owner, so the unique_ptr deletes it when the next iteration
        // resets it.
        ASSERT_NO_THROW(field.reset(CreateFieldOfClass(dataSet.GetFieldClass(type), nullptr)));
        EXPECT_EQ(field->ClassName(), QLatin1String(name));
    }
    // These eight types have no class at all.
    for (TFieldType type :
         {ftUnknown, ftCursor, ftConnection, ftParams, ftStream, ftTimeStampOffset, ftObject, ftSingle})
        EXPECT_EQ(dataSet.GetFieldClass(type), nullptr);
    // The mapped types plus the eight unmapped ones must add up to the number of field types, so a
    // type left out of both lists makes the count fail.
    EXPECT_EQ(mapped + 8, FieldTypeCount);

    // Opening a table creates its fields through the same table.
    TMemDataSet& table = Edit({{"Code", ftString, 10},
                               {"Qty", ftInteger},
                               {"Price", ftCurrency},
                               {"Born", ftDateTime},
                               {"Notes", ftMemo},
                               {"Name", ftWideString, 20},
                               {"Flag", ftBoolean}});
    // Fields() keeps the order of the definitions, so index i matches the i-th definition.
    const QStringList classes = {"TVtStringField", "TVtIntegerField",    "TVtCurrencyField", "TVtDateTimeField",
                                 "TVtMemoField",   "TVtWideStringField", "TVtBooleanField"};
    for (int i = 0; i < classes.size(); ++i)
        EXPECT_EQ(ClassOf(table.Fields()[i]), classes[i]);

    // ftSingle has no class, so opening must throw EDatabaseError with "unknown type"; FAIL is
    // reached only when Open does not throw.
    TMemDataSet single;
    single.defs = {{"Ratio", ftSingle}};
    try {
        single.Open();
        FAIL() << "a single field has no class";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("unknown type"))) << e.Message().toStdString();
    }
}

TEST_F(VtFieldsTest, CaptionsFallBackToTheDisplayLabelAndAreStoredOnlyWhenTheyDiffer)
{
    TMemDataSet& table = Edit({{"Code", ftString, 10}, {"Qty", ftInteger}});
    auto* code = qobject_cast<TVtStringField*>(table.FieldByName("Code"));
    ASSERT_TRUE(code);
    TDataSource source;
    // The link is attached through a data source, so it receives the layout notifications the
    // table sends.
    source.SetDataSet(&table);
    TLayoutLink link;
    link.SetDataSource(&source);

    // The display label is set before before is taken, so its own notification is not counted.
    code->SetDisplayLabel(QStringLiteral("Codice"));
    const int before = link.layoutChanges;
    // With no caption of its own, EditCaption, ColumnTitle and GetEditCaption all fall back to the
    // display label.
    EXPECT_EQ(code->EditCaption(), QStringLiteral("Codice"));
    EXPECT_EQ(code->ColumnTitle(), QStringLiteral("Codice"));
    EXPECT_EQ(code->GetEditCaption(), QStringLiteral("Codice"));

    const TPropInfo* edit = GetPropInfo(code, QStringLiteral("EditCaption"));
    const TPropInfo* title = GetPropInfo(code, QStringLiteral("ColumnTitle"));
    // A caption is stored only when it differs from the display label, so the unset caption and a
    // caption equal to "Codice" are both left out.
    EXPECT_FALSE(IsStoredProp(code, edit));
    code->SetEditCaption(QStringLiteral("Codice"));
    EXPECT_FALSE(IsStoredProp(code, edit));  // the same as DisplayLabel
    code->SetEditCaption(QStringLiteral("Codice articolo"));
    EXPECT_TRUE(IsStoredProp(code, edit));
    EXPECT_EQ(code->EditCaption(), QStringLiteral("Codice articolo"));
    // A caption that differs notifies the linked data link of a layout change.
    EXPECT_GT(link.layoutChanges, before);
    const int after = link.layoutChanges;
    code->SetEditCaption(QStringLiteral("Codice articolo"));
    EXPECT_EQ(link.layoutChanges, after);  // an unchanged text notifies nobody

    code->SetColumnTitle(QStringLiteral("Cod."));
    EXPECT_TRUE(IsStoredProp(code, title));
    EXPECT_EQ(code->ColumnTitle(), QStringLiteral("Cod."));

    auto* qty = qobject_cast<TVtIntegerField*>(table.FieldByName("Qty"));
    ASSERT_TRUE(qty);
    // With no display label set, the title falls back to the field name.
    EXPECT_EQ(qty->ColumnTitle(), QStringLiteral("Qty"));
}

TEST_F(VtFieldsTest, PublishedPropertiesAndTheirDefaults)
{
    struct Case {
        TClass cls;
        const char* prop;
        bool published;
        const char* defaultText;  // nullptr: no declared default
    };
    // Each row names a class and property, whether it must be published, and its declared default
    // text; the text is compared exactly, so "True" and "true" are different expectations.
    const std::vector<Case> cases = {
        {&TVtStringField::staticMetaObject, "ExtFieldType", true, "xftNormal"},
        {&TVtStringField::staticMetaObject, "DefaultFormat", true, "True"},
        {&TVtStringField::staticMetaObject, "OnlyAllowed", true, "True"},
        {&TVtStringField::staticMetaObject, "Editable", true, "true"},
        {&TVtStringField::staticMetaObject, "CharCase", true, "ccNormal"},
        {&TVtStringField::staticMetaObject, "AllowedValues", true, nullptr},
        {&TVtStringField::staticMetaObject, "DialogFilter", true, nullptr},
        {&TVtStringField::staticMetaObject, "ReferenceClassName", false, nullptr},
        {&TVtStringField::staticMetaObject, "MultiValueContentType", false, nullptr},
        {&TVtWideStringField::staticMetaObject, "AllowedValueDescriptions", true, nullptr},
        {&TVtIntegerField::staticMetaObject, "ForColor", true, "False"},
        {&TVtIntegerField::staticMetaObject, "DisplayFormat", true, nullptr},
        {&TVtSmallintField::staticMetaObject, "ForColor", false, nullptr},
        {&TVtBooleanField::staticMetaObject, "CalcFieldsOnChange", true, "false"},
        {&TVtBCDField::staticMetaObject, "DefaultFormat", true, "True"},
        {&TVtDateTimeField::staticMetaObject, "DefaultFormat", true, "False"},
        {&TVtDateTimeField::staticMetaObject, "DisplayWidth", true, "19"},
        {&TVtSQLTimeStampField::staticMetaObject, "DisplayWidth", true, "19"},
        {&TVtDateField::staticMetaObject, "DefaultFormat", false, nullptr},
        {&TVtMemoField::staticMetaObject, "ExtMemoFieldType", true, "mftText"},
        {&TVtWideMemoField::staticMetaObject, "CharCase", true, "ccNormal"},
        {&TVtFMTBCDField::staticMetaObject, "Editable", true, "true"},
        {&TVtFMTBCDField::staticMetaObject, "CalcFieldsOnChange", false, nullptr},
        {&TVtLargeIntField::staticMetaObject, "EditCaption", false, nullptr},
        {&TVtGuidField::staticMetaObject, "Editable", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ClassNameOf(c.cls).toStdString() + "." + c.prop);
        const TPropInfo* prop = GetPropInfo(c.cls, QLatin1String(c.prop));
        // A mismatch in publication ends this case, and unpublished properties skip the default
        // check.
        ASSERT_EQ(prop != nullptr, c.published);
        if (!prop)
            continue;
        // A declared default must exist exactly when the case lists a default text.
        EXPECT_EQ(prop->HasDefault, c.defaultText != nullptr);
        if (c.defaultText) {
            EXPECT_EQ(prop->DefaultText, QLatin1String(c.defaultText));
        }
    }

    // Fields created on their own, with no dataset, already carry the values the declared defaults
    // promise.
    TVtFMTBCDField fmt;
    EXPECT_TRUE(fmt.Editable());
    TVtDateTimeField stamp;
    EXPECT_EQ(stamp.DisplayWidth(), 19);
    EXPECT_FALSE(stamp.DefaultFormat());
    EXPECT_TRUE(stamp.DisplayFormat().isEmpty());
    TVtStringField text;
    EXPECT_TRUE(text.DefaultFormat());
    // MultiValueContentType is not published, yet it can be read and starts as mcReference.
    EXPECT_EQ(text.MultiValueContentType(), mcReference);
}

TEST_F(VtFieldsTest, AllowedValuesOfComboBoxAndRadioGroupFields)
{
    TMemDataSet& table = Edit({{"Kind", ftString, 10}, {"Choice", ftWideString, 5}});
    auto* kind = qobject_cast<TVtStringField*>(table.FieldByName("Kind"));
    kind->SetDisplayLabel(QStringLiteral("Tipo"));
    // The combo box kind makes the allowed values restrict entry while OnlyAllowed stays on.
    kind->SetExtFieldType(xftComboBox);
    TStringList values;
    values.Add(QStringLiteral("B"));
    values.Add(QStringLiteral("A"));
    kind->SetAllowedValues(&values);
    // The field's list is sorted, so values added as B then A come back with A first.
    EXPECT_EQ(kind->GetAllowedValues()->Strings(0), QStringLiteral("A"));  // kept sorted

    // The lookup ignores case, and the text keeps the case it was entered in.
    kind->SetAsString(QStringLiteral("b"));  // case-insensitive lookup
    EXPECT_EQ(kind->AsString(), QStringLiteral("b"));
    try {
        kind->SetAsString(QStringLiteral("C"));
        FAIL() << "C is not allowed";
    } catch (const EDatabaseError& e) {
        // The message quotes both the rejected text and the display label, not the field name.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\"C\""))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\"Tipo\""))) << e.Message().toStdString();
    }
    EXPECT_EQ(kind->AsString(), QStringLiteral("b"));  // the previous value stays
    kind->SetAsString(QString());                      // an empty text is never checked
    EXPECT_EQ(kind->AsString(), QString());
    // Turning OnlyAllowed off lifts the check, and the color box kind does not check allowed
    // values.
    kind->SetOnlyAllowed(false);
    kind->SetAsString(QStringLiteral("C"));
    kind->SetExtFieldType(xftColorBox);
    kind->SetAsString(QStringLiteral("anything"));

    auto* choice = qobject_cast<TVtWideStringField*>(table.FieldByName("Choice"));
    // For a radio group, the accepted texts are item indexes: with three items only 0, 1 and 2
    // pass, while "3" is out of range and "x" is not a number.
    choice->SetExtFieldType(xftRadioGroup);
    for (const char* item : {"Red", "Green", "Blue"})
        choice->GetAllowedValues()->Add(QLatin1String(item));
    for (const char* accepted : {"0", "1", "2"})
        EXPECT_NO_THROW(choice->SetAsString(QLatin1String(accepted))) << accepted;
    for (const char* refused : {"3", "x"})
        EXPECT_THROW(choice->SetAsString(QLatin1String(refused)), EDatabaseError) << refused;

    // The free routine returns the field's own list, and a field with no descriptions gives an
    // empty list.
    EXPECT_EQ(GetFieldAllowedValues(choice), choice->GetAllowedValues());
    EXPECT_EQ(GetFieldAllowedValueDescriptions(kind)->Count(), 0);
}

TEST_F(VtFieldsTest, StringAndMemoEntryFollowsTheCharCase)
{
    TMemDataSet& table = Edit({{"Code", ftString, 10}, {"Notes", ftMemo}, {"Wide", ftWideMemo}});
    auto* code = qobject_cast<TVtStringField*>(table.FieldByName("Code"));
    // Upper case is applied as the text is entered, so "abc" is stored as "ABC".
    code->SetCharCase(ccUpperCase);
    code->SetAsString(QStringLiteral("abc"));
    EXPECT_EQ(code->AsString(), QStringLiteral("ABC"));
    code->SetCharCase(ccLowerCase);  // the field does not lower-case
    code->SetAsString(QStringLiteral("XyZ"));
    EXPECT_EQ(code->AsString(), QStringLiteral("XyZ"));

    auto* wide = qobject_cast<TVtWideMemoField*>(table.FieldByName("Wide"));
    // Wide memo fields follow the same char case on entry.
    wide->SetCharCase(ccUpperCase);
    wide->SetAsString(QStringLiteral("riga"));
    EXPECT_EQ(wide->AsString(), QStringLiteral("RIGA"));

    // Booleans written to a string field read back.
    code->SetAsBoolean(true);
    // True is stored in the string field as "1".
    EXPECT_EQ(code->AsString(), QStringLiteral("1"));
    EXPECT_TRUE(code->AsBoolean());
    code->SetAsBoolean(false);
    EXPECT_FALSE(code->AsBoolean());
    // "yes" also reads back as true.
    code->SetAsString(QStringLiteral("yes"));
    EXPECT_TRUE(code->AsBoolean());
}

TEST_F(VtFieldsTest, ColorFieldsShowAndTakeRedGreenBlueHexadecimalTexts)
{
    TMemDataSet& table = Edit({{"Colour", ftInteger}});
    auto* colour = qobject_cast<TVtIntegerField*>(table.FieldByName("Colour"));
    // ForColor is what makes IsColorField true, and setting it also installs a six-letter edit
    // mask and a hexadecimal display format.
    EXPECT_FALSE(IsColorField(colour));
    colour->SetForColor(true);
    EXPECT_TRUE(IsColorField(colour));
    EXPECT_EQ(colour->EditMask(), QStringLiteral(">aaaaaa;1; "));
    EXPECT_EQ(colour->DisplayFormat(), QStringLiteral("$#######0"));

    colour->SetAsInteger(255);
    // The red byte is the lowest one, so 255 (hex 0000FF) is shown as FF0000, red first.
    EXPECT_EQ(colour->DisplayText(), QStringLiteral("FF0000"));
    EXPECT_EQ(colour->Text(), QStringLiteral("FF0000"));
    // Surrounding spaces are trimmed before parsing, and 00FF00 stores 65280, which is hex FF00.
    colour->SetAsString(QStringLiteral(" 00FF00 "));
    EXPECT_EQ(colour->AsInteger(), 65280);
    colour->SetAsString(QStringLiteral("FFF"));  // any other length
    EXPECT_EQ(colour->AsInteger(), 0);
    // Six characters that are not hexadecimal throw EConvertError.
    EXPECT_THROW(colour->SetAsString(QStringLiteral("GG0000")), EConvertError);
    // A text of blanks stores null, and null shows as an empty text.
    colour->SetAsString(QStringLiteral("   "));
    EXPECT_TRUE(colour->IsNull());
    EXPECT_EQ(colour->DisplayText(), QString());

    colour->SetForColor(false);
    // Switching ForColor off puts back the plain integer format but leaves the edit mask as it
    // was.
    EXPECT_EQ(colour->DisplayFormat(), QStringLiteral("###0"));
    EXPECT_EQ(colour->EditMask(), QStringLiteral(">aaaaaa;1; "));  // the mask stays
}

TEST_F(VtFieldsTest, DateTimeEntryOfBlankMasksAndZeroTimes)
{
    TMemDataSet& table = Edit({{"When", ftDateTime, 0, true}, {"Stamp", ftTimeStamp}});
    auto* when = qobject_cast<TVtDateTimeField*>(table.FieldByName("When"));
    auto* stamp = qobject_cast<TVtSQLTimeStampField*>(table.FieldByName("Stamp"));

    when->SetAsDateTime(EncodeDate(2024, 3, 5));
    // An empty date mask stores a real null, both in the field and in the record data.
    when->SetAsString(EmptyDateMask());
    EXPECT_TRUE(when->IsNull());
    EXPECT_TRUE(RawValue(when).isNull());
    for (const QString& blank : {EmptyDateShortTimeMask(), EmptyDateLongTimeMask(), EmptyTimeMsMask(),
                                 EmptyShortTimeMask(), EmptyLongTimeMask()}) {
        // Each iteration first stores a date, so the null comes from that blank mask alone.
        stamp->SetAsDateTime(EncodeDate(2024, 3, 5));
        stamp->SetAsString(blank);
        EXPECT_TRUE(stamp->IsNull()) << blank.toStdString();
    }

    when->SetAsString(ZeroShortTime());
    // A zero time is stored as 0.0 rather than null, so midnight stays apart from a blank entry.
    EXPECT_EQ(RawValue(when), QVariant(0.0));
    when->SetDisplayFormat(BuildShortTimeFormat());
    // The zero time is shown through whichever time format is set, short or with seconds.
    EXPECT_EQ(when->DisplayText(), QStringLiteral("00:00"));
    when->SetDisplayFormat(BuildTimeFormat());
    EXPECT_EQ(when->DisplayText(), QStringLiteral("00:00:00"));
    when->SetEditMask(QStringLiteral("!99:99;1; "));
    // The edit text of a zero time follows the hour-and-minute mask.
    EXPECT_EQ(when->Text(), QStringLiteral("00:00"));
    // Anything after the zero time makes the text invalid and throws EConvertError.
    EXPECT_THROW(stamp->SetAsString(ZeroShortTime() + QStringLiteral("x")), EConvertError);

    // An edit showing date and minutes: a date alone gets midnight, seconds are cut.
    when->SetEditMask(QStringLiteral("!99/99/9999 99:99;1; "));
    when->SetAsDateTime(EncodeDate(2024, 3, 5));
    // A date with no time shows midnight as 00:00.
    EXPECT_EQ(when->Text(), QStringLiteral("05/03/2024 00:00"));
    when->SetAsDateTime(EncodeDate(2024, 3, 5) + EncodeTime(14, 30, 15, 0));
    // 14:30:15 shows as 14:30, since the mask has no seconds.
    EXPECT_EQ(when->Text(), QStringLiteral("05/03/2024 14:30"));

    // A time stamp edits with its display format when it has one.
    stamp->SetAsDateTime(EncodeDate(2024, 3, 5) + EncodeTime(14, 30, 0, 0));
    stamp->SetDefaultFormat(true);
    // With the default format on, Text follows the display format, which here shows only the date,
    // so 14:30 does not appear.
    EXPECT_EQ(stamp->Text(), QStringLiteral("05/03/2024"));
}

TEST_F(VtFieldsTest, DefaultFormatsFollowTheLocaleOfTheMomentOfUse)
{
    // Each locale gives the settings, the date format expected for them, the display of 1234.5,
    // and the text a user types for it.
    struct Locale {
        TFormatSettings settings;
        const char* date;
        const char* price;
        const char* entered;
    };
    const std::vector<Locale> locales = {
        {test::ItalianFormatSettings(), "dd/mm/yyyy", "1.234,50", "1.234,5"},
        {test::MonthFirstFormatSettings(), "mm-dd-yy", "1,234.50", "1,234.5"},
    };
    for (const Locale& locale : locales) {
        // The settings are installed before Edit builds the fields, so each iteration gets fields
        // created under its own locale.
        TScopedFormatSettings scoped(locale.settings);
        SCOPED_TRACE(locale.date);
        TMemDataSet& table = Edit({{"Price", ftFloat},
                                   {"Qty", ftSmallint},
                                   {"Born", ftDateTime},
                                   {"Amount", ftBCD, 2},
                                   {"Exact", ftFMTBcd, 4}});
        auto* price = qobject_cast<TVtFloatField*>(table.FieldByName("Price"));
        // The format pattern is the same in both locales; only the separators used when it is
        // applied change.
        EXPECT_EQ(price->DisplayFormat(), QStringLiteral("#,##0.00"));
        // The thousand separator and the decimal separator are read from the current locale, so
        // both texts give 1234.5.
        price->SetAsString(QLatin1String(locale.entered));
        EXPECT_DOUBLE_EQ(price->AsFloat(), 1234.5);
        EXPECT_EQ(price->DisplayText(), QLatin1String(locale.price));
        table.FieldByName("Amount")->SetAsString(QLatin1String(locale.entered));
        EXPECT_DOUBLE_EQ(table.FieldByName("Amount")->AsFloat(), 1234.5);
        table.FieldByName("Exact")->SetAsString(QLatin1String(locale.entered));
        EXPECT_DOUBLE_EQ(table.FieldByName("Exact")->AsFloat(), 1234.5);

        auto* qty = qobject_cast<TVtSmallintField*>(table.FieldByName("Qty"));
        EXPECT_EQ(qty->DisplayFormat(), QStringLiteral("###0"));
        // The integer field accepts the locale's thousand separator on entry but shows none,
        // because its format is "###0".
        qty->SetAsString(locale.settings.ThousandSeparator == u'.' ? QStringLiteral("1.234") : QStringLiteral("1,234"));
        EXPECT_EQ(qty->AsInteger(), 1234);
        EXPECT_EQ(qty->DisplayText(), QStringLiteral("1234"));

        auto* born = qobject_cast<TVtDateTimeField*>(table.FieldByName("Born"));
        born->SetDefaultFormat(true);
        // The date format is the locale's short date, while the edit mask is the same in both
        // locales.
        EXPECT_EQ(born->DisplayFormat(), QLatin1String(locale.date));
        EXPECT_EQ(born->EditMask(), QStringLiteral("!99/99/9999;1; "));
    }

    // Switching the default off never removes a format already set.
    TVtFloatField price;
    // A new float field already has "#,##0.00", and turning the default off keeps that format.
    price.SetDefaultFormat(false);
    EXPECT_EQ(price.DisplayFormat(), QStringLiteral("#,##0.00"));
    EXPECT_FALSE(price.DefaultFormat());
}

TEST_F(VtFieldsTest, DisplayTextsOfBooleanMemoAndBlobFields)
{
    TMemDataSet& table = Edit({{"Flag", ftBoolean}, {"Notes", ftMemo}, {"Rich", ftFmtMemo}, {"Data", ftBlob}});
    TField* flag = table.FieldByName("Flag");
    // The display text shows "0" and "1", while Text gives "True", so the display text and the
    // edit text differ.
    EXPECT_EQ(flag->DisplayText(), QStringLiteral("0"));
    flag->SetAsBoolean(true);
    EXPECT_EQ(flag->DisplayText(), QStringLiteral("1"));
    EXPECT_EQ(flag->Text(), QStringLiteral("True"));
    // An OnGetText handler replaces the display text.
    flag->OnGetText = [](TField*, QString& text, bool) { text = QStringLiteral("Sì"); };
    EXPECT_EQ(flag->DisplayText(), QStringLiteral("Sì"));

    TField* notes = table.FieldByName("Notes");
    // An empty memo reads as a null variant.
    EXPECT_TRUE(notes->AsVariant().isNull());
    notes->SetAsString(QStringLiteral("one\r\ntwo"));
    // Each CR LF becomes two spaces in the display text, while Text keeps the line break.
    EXPECT_EQ(notes->DisplayText(), QStringLiteral("one  two"));
    EXPECT_EQ(notes->Text(), QStringLiteral("one\r\ntwo"));
    notes->SetAsString(QString(150, u'a'));
    // The display text is cut to 100 characters, so 150 letters show as 100.
    EXPECT_EQ(notes->DisplayText(), QString(100, u'a'));

    table.FieldByName("Rich")->SetAsString(QStringLiteral("x\r\ny"));
    EXPECT_EQ(table.FieldByName("Rich")->DisplayText(), QStringLiteral("x  y"));
    table.FieldByName("Data")->SetAsBytes(QByteArray("\x01\x02", 2));
    // A binary blob shows the marker "(BLOB)" instead of its bytes.
    EXPECT_EQ(table.FieldByName("Data")->DisplayText(), QStringLiteral("(BLOB)"));

    // "..." marks a text that a longer line-break replacement pushed over the limit.
    notes->SetAsString(QStringLiteral("ab\r\ncdef"));
    auto* blob = qobject_cast<TBlobField*>(notes);
    // "ab\r\ncdef" becomes "ab<br>cdef", ten characters; with a limit of 5 it is cut to "ab<br"
    // and "..." is added, while a limit of 20 keeps it whole.
    EXPECT_EQ(GetBlobTextPreview(blob, 5, QStringLiteral("<br>")), QStringLiteral("ab<br..."));
    EXPECT_EQ(GetBlobTextPreview(blob, 20, QStringLiteral("<br>")), QStringLiteral("ab<br>cdef"));
    // A null blob gives an empty preview.
    EXPECT_EQ(GetBlobTextPreview(nullptr, 3, QString()), QString());
}

TEST_F(VtFieldsTest, NumericFieldsAsBooleans)
{
    TMemDataSet& table = Edit({{"Price", ftFloat}, {"Qty", ftSmallint}});
    TField* price = table.FieldByName("Price");
    // True is stored as 1.0, and any value that is not zero, such as -0.5, reads as true.
    price->SetAsBoolean(true);
    EXPECT_DOUBLE_EQ(price->AsFloat(), 1.0);
    EXPECT_TRUE(price->AsBoolean());
    price->SetAsFloat(-0.5);
    EXPECT_TRUE(price->AsBoolean());
    price->SetAsBoolean(false);
    EXPECT_FALSE(price->AsBoolean());
    TField* qty = table.FieldByName("Qty");
    qty->SetAsBoolean(true);
    // An integer field stores true as 1.
    EXPECT_EQ(qty->AsInteger(), 1);
}

TEST_F(VtFieldsTest, ChangeOfAChosenFieldRecalculatesWhileAutomaticCalculationIsOff)
{
    TMemDataSet& table = Edit({{"Qty", ftInteger}, {"Name", ftString, 10}});
    int calculations = 0;
    table.OnCalcFields = [&](TDataSet*) { ++calculations; };
    // With automatic calculation off, editing a field does not run OnCalcFields.
    table.SetAutoCalcFields(false);
    auto* qty = qobject_cast<TVtIntegerField*>(table.FieldByName("Qty"));
    qty->SetAsInteger(1);
    EXPECT_EQ(calculations, 0);
    // Once CalcFieldsOnChange is set on the field, each change to it runs exactly one calculation.
    qty->SetCalcFieldsOnChange(true);
    qty->SetAsInteger(2);
    EXPECT_EQ(calculations, 1);
    table.FieldByName("Name")->SetAsString(QStringLiteral("x"));  // not chosen
    EXPECT_EQ(calculations, 1);
}

TEST_F(VtFieldsTest, FreeRoutinesOnAnyField)
{
    // The plain base-class fields show that the free routines give neutral results for non-Vt
    // fields: null lists, empty strings, default kinds, and setters that are ignored.
    TStringField plain;
    plain.SetFieldName(QStringLiteral("Customer.Code"));
    TMemoField plainMemo;
    TVtStringField vt;
    vt.SetFieldName(QStringLiteral("Code"));
    vt.SetDisplayLabel(QStringLiteral("Codice"));

    EXPECT_FALSE(IsVtStringField(&plain));
    EXPECT_FALSE(IsVtStringField(nullptr));
    EXPECT_TRUE(IsVtStringField(&vt));
    EXPECT_EQ(GetFieldMultiValueContentType(&plain), mcString);
    EXPECT_EQ(GetFieldMultiValueContentType(&vt), mcReference);
    EXPECT_EQ(GetFieldAllowedValues(&plain), nullptr);
    EXPECT_NE(GetFieldAllowedValues(&vt), nullptr);
    SetFieldDialogFilter(&plain, QStringLiteral("*.txt"));
    SetFieldDialogFilter(&vt, QStringLiteral("*.txt"));
    EXPECT_EQ(GetFieldDialogFilter(&plain), QString());
    EXPECT_EQ(GetFieldDialogFilter(&vt), QStringLiteral("*.txt"));
    SetFieldReferenceClassName(&plain, QStringLiteral("TCustomer"));
    SetFieldReferenceClassName(&vt, QStringLiteral("TCustomer"));
    EXPECT_EQ(GetFieldReferenceClassName(&plain), QString());
    EXPECT_EQ(GetFieldReferenceClassName(&vt), QStringLiteral("TCustomer"));
    EXPECT_EQ(GetFieldExtFieldType(&plain), xftNormal);
    EXPECT_EQ(GetFieldExtMemoFieldType(&plainMemo), mftText);
    TVtMemoField memo;
    memo.SetExtMemoFieldType(mftHTML);
    EXPECT_EQ(GetFieldExtMemoFieldType(&memo), mftHTML);
    // The prefix is the part of the name before the dot; a name with no dot gives the whole name.
    EXPECT_EQ(GetFieldNamePrefix(&plain), QStringLiteral("Customer"));
    EXPECT_EQ(GetFieldNamePrefix(&vt), QStringLiteral("Code"));

    const std::vector<std::pair<TExtFieldType, bool (*)(const TField*)>> kinds = {
        {xftComboBox, IsComboBoxField},    {xftColorBox, IsColorBoxField}, {xftRadioGroup, IsRadioGroupField},
        {xftImageLink, IsImageLinkField},  {xftFileName, IsFileNameField}, {xftDirectory, IsDirectoryField},
        {xftMultiValue, IsMultiValueField}};
    // Each kind makes exactly one of the checks true, while plain and null fields fail every
    // check.
    for (const auto& [kind, test] : kinds) {
        vt.SetExtFieldType(kind);
        for (const auto& [other, otherTest] : kinds)
            EXPECT_EQ(otherTest(&vt), other == kind) << kind << " " << other;
        EXPECT_FALSE(test(&plain));
        EXPECT_FALSE(test(nullptr));
    }

    // Editable: the published property when there is one.
    EXPECT_FALSE(IsFieldEditable(nullptr));
    EXPECT_TRUE(IsFieldEditable(&plain));
    // A plain field has no Editable property, so the setter has no effect and the field stays
    // editable.
    SetFieldEditable(&plain, false);
    EXPECT_TRUE(IsFieldEditable(&plain));
    EXPECT_TRUE(IsFieldEditable(&vt));
    SetFieldEditable(&vt, false);
    EXPECT_FALSE(vt.Editable());
    EXPECT_FALSE(IsFieldEditable(&vt));
    SetFieldEditable(&vt, true);
    // ReadOnly or a calculated kind makes a field not editable even when Editable is true, while a
    // lookup stays editable.
    vt.SetReadOnly(true);
    EXPECT_FALSE(IsFieldEditable(&vt));
    vt.SetReadOnly(false);
    vt.SetFieldKind(fkCalculated);
    EXPECT_FALSE(IsFieldEditable(&vt));
    vt.SetFieldKind(fkLookup);
    EXPECT_TRUE(IsFieldEditable(&vt));

    // Reference keys: key fields on a field that is no lookup.
    vt.SetKeyFields(QStringLiteral("CustomerId"));
    // The field is still the lookup set above, so its key fields do not count.
    EXPECT_FALSE(IsReferenceKeyField(&vt));  // a lookup
    vt.SetFieldKind(fkData);
    vt.SetExtFieldType(xftNormal);
    EXPECT_TRUE(IsReferenceKeyField(&vt));
    EXPECT_FALSE(IsMultiReferenceKeyField(&vt));
    // The multi-value kind turns it into a multi-reference key, which holds only while the content
    // type stays mcReference.
    vt.SetExtFieldType(xftMultiValue);
    EXPECT_FALSE(IsReferenceKeyField(&vt));
    EXPECT_TRUE(IsMultiReferenceKeyField(&vt));
    vt.SetMultiValueContentType(mcDate);
    EXPECT_FALSE(IsMultiReferenceKeyField(&vt));
    plain.SetKeyFields(QStringLiteral("CustomerId"));
    // A plain field with key fields counts as a reference key too.
    EXPECT_TRUE(IsReferenceKeyField(&plain));
    EXPECT_FALSE(IsReferenceKeyField(nullptr));

    // Captions: a layout caption names a property or is the caption itself.
    EXPECT_EQ(GetFieldCaption(nullptr, std::nullopt, QStringLiteral("EditCaption")), QString());
    // With no layout caption, the third argument names the property to read; a plain field lacks
    // that property, so the display label, here its name, is returned.
    EXPECT_EQ(GetFieldCaption(&plain, std::nullopt, QStringLiteral("EditCaption")), QStringLiteral("Customer.Code"));
    EXPECT_EQ(GetFieldCaption(&vt, std::nullopt, QStringLiteral("EditCaption")), QStringLiteral("Codice"));
    vt.SetColumnTitle(QStringLiteral("Cod."));
    EXPECT_EQ(GetFieldCaption(&vt, std::nullopt, QStringLiteral("ColumnTitle")), QStringLiteral("Cod."));
    // A layout caption that names a property is read from that property; any other text, or any
    // text on a plain field, is returned as it stands.
    EXPECT_EQ(GetFieldCaption(&vt, QStringLiteral("ColumnTitle"), QString()), QStringLiteral("Cod."));
    EXPECT_EQ(GetFieldCaption(&vt, QStringLiteral("Codice cliente"), QString()), QStringLiteral("Codice cliente"));
    EXPECT_EQ(GetFieldCaption(&plain, QStringLiteral("EditCaption"), QString()), QStringLiteral("EditCaption"));
}

TEST_F(VtFieldsTest, StartUpWidensTheYearAndRegistersTheFieldClasses)
{
    TFormatSettings settings = test::ItalianFormatSettings();
    // A two-digit year format is set so that start-up's widening to four digits can be seen.
    settings.ShortDateFormat = QStringLiteral("dd/mm/yy");
    TScopedFormatSettings scoped(settings);
    std::array<TFieldClass, std::size(DefaultFieldClasses)> saved;
    std::copy(std::begin(DefaultFieldClasses), std::end(DefaultFieldClasses), saved.begin());
    // The global class table is saved and restored when the test ends, so other tests see it
    // unchanged even though it is cleared here.
    auto restore = Finally([&] { std::copy(saved.begin(), saved.end(), std::begin(DefaultFieldClasses)); });
    std::fill(std::begin(DefaultFieldClasses), std::end(DefaultFieldClasses), nullptr);
    // One plain class is put back, so after start-up every entry must come from the registered Vt
    // table.
    DefaultFieldClasses[ftString] = &TStringField::staticMetaObject;

    InitializeBaseLibrary();
    EXPECT_EQ(GetFormatSettings().ShortDateFormat, QStringLiteral("dd/mm/yyyy"));
    // After start-up every entry of the default table equals the registered Vt classes, and the
    // short date uses a four-digit year.
    EXPECT_TRUE(std::equal(VtFieldClasses().begin(), VtFieldClasses().end(), std::begin(DefaultFieldClasses)));
    EXPECT_EQ(BuildDateFormat(), QStringLiteral("dd/mm/yyyy"));
}
