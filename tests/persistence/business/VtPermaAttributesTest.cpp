/*
 * Tests the business attribute classes. It covers the validation lines CheckValid appends, when
 * each kind counts as null, size and letter-case rules for strings, Assign, and per-kind edit
 * settings reached through published properties. It also covers multi-language strings with their
 * translations, and detail lists with old references. Each fixture registers the business test
 * model in SetUp and creates its objects through a TPermaTestConnector. VtMultiLanguageTest also
 * sets the extra data languages to ENG for its lifetime and creates a TBizLang whose Title has ITA
 * and ENG translations.
 */
#include "VtPermaAttributes.h"

#include "Formats.h"
#include "PermaStreams.h"
#include "Reflection.h"
#include "Streams.h"
#include "StringList.h"

#include "BusinessTestModel.h"

#include <gtest/gtest.h>

#include <QScopedValueRollback>

#include <functional>
#include <memory>
#include <vector>

using namespace corvix;
using namespace permatest;
using corvix::test::ErrorOf;

namespace {

class VtPermaAttributesTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterBusinessTestModel(); }

    // The lines CheckValid appends.
    template <class A>
    QStringList Errors(A* attribute, const QString& description = {})
    {
        // A fresh list per call, so only this call's lines are returned.
        TStringList list;
        attribute->CheckValid(&list, description);
        QStringList lines;
        for (int i = 0; i < list.Count(); ++i)
            lines << list.Strings(i);
        return lines;
    }

    TPermaTestConnector connector;
};

// Required and range checks append their lines; the range check is off for limits 0 and 0.
TEST_F(VtPermaAttributesTest, CheckValidAppendsTheMessages)
{
    // One attribute is reused across all cases; each case sets every setting again, so nothing
    // from an earlier case carries over.
    TVtPermaInteger integer;
    const struct {
        bool required;
        int min, max, value;
        QStringList errors;
    } cases[] = {
        {true,
         1,
         10,
         0,
         {"Il campo \"N\" è obbligatorio!", "Il campo \"N\" eccede i limiti! Valore minimo: 1; Valore massimo: 10"}},
        {true, 0, 0, 0, {"Il campo \"N\" è obbligatorio!"}},
        {false, 0, 0, -7, {}},
        {false, 0, 5, 5, {}},
        {false, 0, 5, 6, {"Il campo \"N\" eccede i limiti! Valore minimo: 0; Valore massimo: 5"}},
        {false, 0, 5, -1, {"Il campo \"N\" eccede i limiti! Valore minimo: 0; Valore massimo: 5"}},
    };
    // First case: required, range 1..10, value 0. The value 0 counts as empty, so the required
    // line appears, and 0 is below 1, so the range line follows it. In the third case, limits 0..0
    // turn the range check off, so -7 passes; in the fifth, 5 is accepted at the boundary while 6
    // fails.
    for (const auto& c : cases) {
        integer.SetRequired(c.required);
        integer.SetMinValue(c.min);
        integer.SetMaxValue(c.max);
        integer.SetValue(c.value);
        EXPECT_EQ(Errors(&integer, "N"), c.errors) << c.value;
    }

    TVtPermaBoolean boolean;
    boolean.SetRequired(true);
    EXPECT_TRUE(Errors(&boolean, "B").isEmpty());

    TVtPermaFloat number;
    number.SetMinValue(1.5);
    number.SetMaxValue(2);
    number.SetValue(3);
    // Float limits appear with two decimals, right-aligned and padded with leading spaces, unlike
    // the integer message.
    EXPECT_EQ(Errors(&number, "F"),
              QStringList{"Il campo \"F\" eccede i limiti! Valore minimo:     1.50; Valore massimo:     2.00"});

    TVtPermaDateTime date;
    date.SetMinValue(EncodeDate(2024, 1, 1));
    date.SetMaxValue(EncodeDate(2024, 12, 31));
    date.SetValue(EncodeDate(2025, 1, 1));
    // Date limits use the date messages ("Data minima") and the dates formatted by DateToStr.
    EXPECT_EQ(Errors(&date, "D"),
              QStringList{Format("Il campo \"D\" eccede i limiti! Data minima: %s; Data massima: %s",
                                 {DateToStr(EncodeDate(2024, 1, 1)), DateToStr(EncodeDate(2024, 12, 31))})});

    // The attribute's own name when no description is given, with its owner as the line's object.
    TPermaHolder<TBizMaster> master = NewPermaObject<TBizMaster>(&connector);
    master->Name_->SetRequired(true);
    TStringList list;
    // No description is passed, so the message uses the attribute's name, "Name".
    master->Name_->CheckValid(&list);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Strings(0), "Il campo \"Name\" è obbligatorio!");
    EXPECT_EQ(list.Objects(0), master.Get());
}

TEST_F(VtPermaAttributesTest, NullPerKind)
{
    TPermaHolder<TBizMaster> master = NewPermaObject<TBizMaster>(&connector);
    EXPECT_TRUE(master->Name_->isNull());
    master->Name_->SetValue("x");
    EXPECT_FALSE(master->Name_->isNull());
    // A new Count, Ref and Details each start null; only Boolean is non-null when new.
    EXPECT_TRUE(master->Count_->isNull());
    EXPECT_TRUE(master->Ref_->isNull());
    EXPECT_TRUE(master->Details_->isNull());
    EXPECT_FALSE(TVtPermaBoolean().isNull());

    // A time of day that is required is never null; not required, 00:00 is null.
    TPermaAttributeMetadata metadata;
    metadata.SetName("At");
    metadata.SetAttributeType(atDateTime);
    metadata.SetEditMask("!99:99;1; ");
    TVtPermaDateTime time;
    time.SetMetadata(&metadata);
    EXPECT_TRUE(time.isNull());
    time.SetRequired(true);
    EXPECT_FALSE(time.isNull());
    // Without the mask, the same required attribute at 00:00 is null again.
    metadata.SetEditMask({});
    EXPECT_TRUE(time.isNull());
    time.SetMetadata(nullptr);
}

// A longer text is refused with the attribute and the size, the value unchanged; a stored
// value is read as it stands. The letter case applies first.
TEST_F(VtPermaAttributesTest, AStringLongerThanItsSizeIsRefused)
{
    TPermaHolder<TBizMaster> master = NewPermaObject<TBizMaster>(&connector);
    master->Name_->SetValue("short");
    // ErrorOf gives the error's class name and message; the failed set leaves "short" in place.
    EXPECT_EQ(ErrorOf([&] { master->Name_->SetValue("elevenchars"); }),
              "EPermaValidationError: Il campo \"Name\" supera la lunghezza massima di 10 caratteri!");
    EXPECT_EQ(master->Name_->Value(), "short");
    master->Name_->SetCharCase(ccUpperCase);
    // "tenletters" has exactly the size limit of 10 characters, so it is accepted, and upper case
    // is applied to it.
    master->Name_->SetValue("tenletters");
    EXPECT_EQ(master->Name_->Value(), "TENLETTERS");
    master->Name_->SetCharCase(ccLowerCase);
    // SetAsString applies the letter case as well.
    master->Name_->SetAsString("MiXeD");
    EXPECT_EQ(master->Name_->Value(), "mixed");

    master->Name_->SetValue("stored");
    // Writes a valid object as XML, then swaps in a 22-character text before reading it back.
    // Reading does not enforce the size, so the long text survives.
    TBytesStream stream(XmlOf(master.Get()).replace("stored", "a text longer than ten"));
    TPermaHolder<TBizMaster> read = NewPermaObject<TBizMaster>(&connector);
    ReadObjectInFormat(&stream, sfXML, read.Get());
    EXPECT_EQ(read->Name_->Value(), "a text longer than ten");
}

// Assign copies the edit settings from an attribute of the same class.
TEST_F(VtPermaAttributesTest, AssignCopiesTheEditSettings)
{
    TVtPermaInteger source;
    source.SetValue(4);
    source.SetRequired(true);
    source.SetPosition(3);
    source.SetDisplaySize(8);
    source.SetVisible(false);
    source.SetReadOnly(true);
    source.SetMinValue(1);
    source.SetMaxValue(9);
    source.SetDefaultValue(2);
    TVtPermaInteger target;
    // Copies the value along with each setting checked below.
    target.Assign(&source);
    EXPECT_EQ(target.Value(), 4);
    EXPECT_TRUE(target.Required());
    EXPECT_EQ(target.Position(), 3);
    EXPECT_EQ(target.DisplaySize(), 8);
    EXPECT_FALSE(target.Visible());
    EXPECT_TRUE(target.ReadOnly());
    EXPECT_EQ(target.MinValue(), 1);
    EXPECT_EQ(target.MaxValue(), 9);
    EXPECT_EQ(target.DefaultValue(), 2);
}

// Every edit setting of every business kind reads its default on a new attribute and reads back
// what its published property was given, while the others keep their defaults (the flags share
// bits and the other settings one record); given its default again, it reads the default.
TEST_F(VtPermaAttributesTest, EditSettingsKeepTheirOwnValues)
{
    struct Setting {
        const char* name;
        QVariant initial;
        QVariant other;
    };
    // Each Setting pairs a property's value on a new attribute with a different value to set.
    const std::vector<Setting> common = {{"Required", false, true},
                                         {"Position", 0, 7},
                                         {"DisplaySize", 0, 12},
                                         {"Visible", true, false},
                                         {"ReadOnly", false, true}};
    const std::vector<Setting> text = {{"CharCase", QStringLiteral("ccNormal"), QStringLiteral("ccLowerCase")},
                                       {"IsMultiLanguage", false, true}};
    // Min, max and default all start at the same zero of the kind's value type.
    const auto limits = [](QVariant zero, QVariant a, QVariant b, QVariant c) {
        return std::vector<Setting>{{"MinValue", zero, a}, {"MaxValue", zero, b}, {"DefaultValue", zero, c}};
    };
    const auto join = [](std::vector<Setting> a, const std::vector<Setting>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Kind {
        const char* name;
        std::function<TPermaAttribute*()> make;
        std::vector<Setting> settings;
    };
    // Parts and references take every common setting except DisplaySize (common[2]).
    const std::vector<Kind> kinds = {
        {"string", [] { return new TVtPermaString(); },
         join(join(common, text), {{"DefaultValue", QString(), QStringLiteral("x")}})},
        {"memo", [] { return new TVtPermaMemo(); }, join(common, text)},
        {"integer", [] { return new TVtPermaInteger(); }, join(common, limits(0, -3, 9, 4))},
        {"float", [] { return new TVtPermaFloat(); },
         join(join(common, limits(0.0, -1.5, 2.5, 0.25)), {{"DisplayFormat", QString(), QStringLiteral("0.00")}})},
        {"date", [] { return new TVtPermaDateTime(); }, join(common, limits(0.0, 1.0, 40000.0, 2.0))},
        {"Boolean", [] { return new TVtPermaBoolean(); }, join(common, {{"DefaultValue", false, true}})},
        {"reference", [] { return new TVtPermaReference(); }, common},
        {"parts", [] { return new TVtPermaParts(); }, {common[0], common[1], common[3], common[4]}},
        {"references", [] { return new TVtPermaReferences(); }, {common[0], common[1], common[3], common[4]}},
    };
    for (const Kind& kind : kinds) {
        std::unique_ptr<TPermaAttribute> attribute(kind.make());
        // Expects the named setting to read its other value and every remaining setting its
        // initial one; an empty name matches no setting.
        const auto expectAll = [&](const char* changed, const char* when) {
            for (const Setting& setting : kind.settings)
                EXPECT_EQ(GetPropValue(attribute.get(), setting.name),
                          qstrcmp(setting.name, changed) == 0 ? setting.other : setting.initial)
                    << kind.name << " " << setting.name << " " << when;
        };
        expectAll("", "new");
        // Sets each setting, checks that no other setting moved, restores it, and checks
        // everything is back at the defaults.
        for (const Setting& setting : kind.settings) {
            SetPropValue(attribute.get(), setting.name, setting.other);
            expectAll(setting.name, "set");
            SetPropValue(attribute.get(), setting.name, setting.initial);
            expectAll("", "set back");
        }
    }
}

class VtMultiLanguageTest : public VtPermaAttributesTest {
protected:
    void SetUp() override
    {
        VtPermaAttributesTest::SetUp();
        lang = NewPermaObject<TBizLang>(&connector);
    }
    // Constructed with the fixture, before SetUp runs, and restored when the fixture is destroyed.
    QScopedValueRollback<QString> extra{ExtraDataLanguages(), QStringLiteral("ENG")};
    TPermaHolder<TBizLang> lang;
};

TEST_F(VtMultiLanguageTest, TranslationsDecideNullAndVisibility)
{
    // Title's own value alone leaves it null; a filled translation makes it non-null.
    lang->Title_->SetValue("own");
    EXPECT_TRUE(lang->Title_->isNull());
    lang->ENG_Title_->SetValue("title");
    EXPECT_FALSE(lang->Title_->isNull());

    // A translation shows only while ShowTrx holds; the user's language is never shown.
    EXPECT_FALSE(lang->ENG_Title_->Visible());
    EXPECT_TRUE(lang->Title_->ShowTrxAttributes(true));
    EXPECT_TRUE(lang->ENG_Title_->ShowTrx());
    EXPECT_TRUE(lang->ENG_Title_->Visible());
    EXPECT_FALSE(lang->ITA_Title_->ShowTrx());
    lang->Title_->SetVisible(false);
    EXPECT_FALSE(lang->ENG_Title_->Visible());
    lang->Title_->SetReadOnly(true);
    EXPECT_TRUE(lang->ENG_Title_->ReadOnly());

    // A code that is no data language keeps ShowTrx off and hides the attribute.
    QScopedValueRollback noEnglish(ExtraDataLanguages(), QString());
    lang->ENG_Title_->SetShowTrx(true);
    EXPECT_FALSE(lang->ENG_Title_->ShowTrx());
    EXPECT_FALSE(lang->ENG_Title_->Visible());
}

// AutoTrxAttributes answers true when any translation was filled; without a function, false.
TEST_F(VtMultiLanguageTest, AutomaticTranslationFillsTheEmptyTranslations)
{
    lang->Title_->SetValue("ciao");
    // No translate function is installed yet, so nothing is filled.
    EXPECT_FALSE(lang->Title_->AutoTrxAttributes(false));
    QStringList calls;
    // The function records each call and answers "hello" only for "ciao"; any other text gets an
    // empty result.
    QScopedValueRollback translate(VtTranslateFunction(),
                                   TVtTranslateFunction([&](const QString& text, TAppLanguage from, TAppLanguage to) {
                                       calls << QStringLiteral("%1 %2>%3").arg(text).arg(from).arg(to);
                                       return text == u"ciao" ? QStringLiteral("hello") : QString();
                                   }));
    // Only ENG_Title is filled; ITA_Title stays empty.
    EXPECT_TRUE(lang->Title_->AutoTrxAttributes(false));
    EXPECT_EQ(lang->ENG_Title_->Value(), "hello");
    EXPECT_TRUE(lang->ITA_Title_->Value().isEmpty());
    // ENG_Title is already filled, so no further call is made; the single recorded call confirms
    // this.
    EXPECT_FALSE(lang->Title_->AutoTrxAttributes(false));
    EXPECT_EQ(calls, QStringList{"ciao 0>1"});
    EXPECT_TRUE(lang->TrxMultiLanguageAttributes() == false);
    lang->Title_->SetValue("nothing");
    // "nothing" translates to an empty string, so the call reports false and ENG_Title keeps
    // "hello".
    EXPECT_FALSE(lang->Title_->AutoTrxAttributes(true));
    EXPECT_EQ(lang->ENG_Title_->Value(), "hello");
}

TEST_F(VtMultiLanguageTest, MultiLanguageAssignments)
{
    TPermaHolder<TBizLang> other = NewPermaObject<TBizLang>(&connector);
    other->Title_->SetValue("a");
    other->ITA_Title_->SetValue("ia");
    other->ENG_Title_->SetValue("ea");
    lang->Title_->SetValue("x");
    lang->ENG_Title_->SetValue("ex");
    // Each source value is wrapped in "<" and ">" and appended to the target. Title becomes "x" +
    // "<a>", ENG_Title "ex" + "<ea>", and the empty ITA_Title just "<ia>".
    lang->Title_->AssignMultiLanguage(other->Title_, {}, "<", ">", true);
    EXPECT_EQ(lang->Title_->Value(), "x<a>");
    EXPECT_EQ(lang->ENG_Title_->Value(), "ex<ea>");
    EXPECT_EQ(lang->ITA_Title_->Value(), "<ia>");

    lang->Title_->SetValue({});
    // Writes "v" into Title and into each translation.
    lang->Title_->AssignMultiLanguageValue("v");
    EXPECT_EQ(lang->ITA_Title_->Value(), "v");
    EXPECT_EQ(lang->ENG_Title_->Value(), "v");
    EXPECT_EQ(lang->Title_->Value(), "v");

    // Appends the other object's value with the separator: ENG_Title becomes "v" + " - " + "ea".
    lang->Title_->SmartConcantMultiLanguage({other->Title_}, " - ");
    EXPECT_EQ(lang->ENG_Title_->Value(), "v - ea");
}

// Clearing a detail list remembers every detail for disposal at the master's next store; the
// old referenced object is held by a count.
TEST_F(VtPermaAttributesTest, DetailListsAndOldReferences)
{
    TPermaHolder<TBizMaster> master = NewPermaObject<TBizMaster>(&connector);
    TPermaHolder<TBizDetail> detail = NewPermaObject<TBizDetail>(&connector);
    master->Details_->Add(detail.Get());
    EXPECT_TRUE(master->Details_->OwnsDetails());
    // Clearing moves the detail into the master's disposal list, which holds one count on it on
    // top of the holder's, for a total of 2.
    master->Details_->Clear();
    EXPECT_EQ(master->DetailsToDispose(), QList<TVtPermaObject*>{detail.Get()});
    EXPECT_EQ(detail->RefCount(), 2);

    TPermaHolder<TBizRef> ref = NewPermaObject<TBizRef>(&connector);
    // Keeping an old reference adds one count. Setting the same object again adds nothing, and
    // setting nullptr gives the count back.
    detail->Master_->SetOldReferencedObject(ref.Get());
    EXPECT_EQ(ref->RefCount(), 2);
    detail->Master_->SetOldReferencedObject(ref.Get());
    EXPECT_EQ(ref->RefCount(), 2);
    detail->Master_->SetOldReferencedObject(nullptr);
    EXPECT_EQ(ref->RefCount(), 1);

    // The count is given back when the attribute goes with the old reference still kept.
    {
        // This detail is destroyed with its old reference still kept, and the count drops back to
        // 1.
        TPermaHolder<TBizDetail> other = NewPermaObject<TBizDetail>(&connector);
        other->Master_->SetOldReferencedObject(ref.Get());
        EXPECT_EQ(ref->RefCount(), 2);
    }
    EXPECT_EQ(ref->RefCount(), 1);
}

}  // namespace
