/*
 * Tests the attribute validators of the persistence layer. The char-set validator turns a
 * valid-characters string into pieces and refuses any value holding another character. The
 * validator list combines its members in an all or an any mode. The factory asks each registered
 * validator class for a validator built from attribute metadata. Small local validators count
 * their calls, always accept, or throw while being made, so the list's early stop and the
 * factory's error path can be seen. The last tests use the process-wide factory and the validator
 * that the metadata caches, so changing the valid characters on the metadata must drop that cache.
 */
#include "PermaBase.h"
#include "PermaModel.h"
#include "PermaValidators.h"

#include <gtest/gtest.h>

using namespace corvix;

namespace {

// Builds standalone attribute metadata with only a name and a valid-characters string, owned by
// the caller. Validators made from it report this same pointer as their Metadata, so each test
// keeps it alive for as long as it uses them.
std::unique_ptr<TPermaAttributeMetadata> MakeMetadata(const QString& name, const QString& validChars)
{
    auto metadata = std::make_unique<TPermaAttributeMetadata>();
    metadata->SetName(name);
    metadata->SetValidCharsString(validChars);
    return metadata;
}

// A bare attribute passed to IsValid and Validate. Its class name appears in refusal texts, as in
// TTestString('FldCode').
class TTestString : public TPermaAbstractAttribute {
    Q_GADGET
    CORVIX_CLASS
};

// Accepts the values listed in its text; counts how often it is asked.
class TListValidator : public TPermaValidator {
    Q_GADGET
    CORVIX_CLASS
public:
    TListValidator(QStringList accepted, QString refusal) : accepted_(std::move(accepted)), refusal_(std::move(refusal))
    {}
    bool IsValid(TPermaAbstractAttribute*, const QString& value, QString& text) override
    {
        // Counted before the decision, so both acceptances and refusals show how far a list got
        // through its members.
        ++asked;
        if (accepted_.contains(value))
            return true;
        // The text is written only on a refusal. On acceptance the caller's text is left as it
        // was, which lets the list test check that the list itself clears it.
        text = refusal_;
        return false;
    }
    // Public so the list test can read it through a raw pointer after the list has taken
    // ownership.
    int asked = 0;

private:
    QStringList accepted_;
    QString refusal_;
};

// Its static creation function throws EPermaError every time. The factory test expects that error
// to come out of CreateValidator even when the other registered classes succeed.
class TRaisingValidator : public TPermaValidator {
    Q_GADGET
    CORVIX_CLASS
public:
    static std::unique_ptr<TPermaValidator> CreateValidator(TPermaAttributeMetadata*)
    {
        throw EPermaError(QStringLiteral("broken"));
    }
    bool IsValid(TPermaAbstractAttribute*, const QString&, QString&) override { return true; }
};

// Declares no creation function of its own, yet the factory still makes one for metadata with or
// without valid characters, with Metadata set.
class TAlwaysValidator : public TPermaValidator {
    Q_GADGET
    CORVIX_CLASS
public:
    bool IsValid(TPermaAbstractAttribute*, const QString&, QString&) override { return true; }
};

// Builds a char-set validator without metadata, straight from a valid-characters string, so the
// piece parsing and IsValid can be tested alone.
std::unique_ptr<TPermaCharSetValidator> CharSet(const QString& validChars)
{
    auto validator = std::make_unique<TPermaCharSetValidator>();
    validator->BuildPieces(validChars);
    return validator;
}

// Renders each piece back to text in order, so one list comparison checks the whole parse.
QStringList PieceTexts(const TPermaCharSetValidator& validator)
{
    QStringList texts;
    for (int i = 0; i < validator.PieceCount(); ++i)
        texts << validator.Pieces(i)->ValidCharsAsString();
    return texts;
}

// Backspace, LF and CR, which BuildPieces always puts at the start of the first piece. When the
// string has ranges only, they form a piece of their own.
const QString Controls = QStringLiteral("\b\n\r");

}  // namespace

TEST(PermaCharSetValidatorTest, BuildsPiecesFromTheValidCharacters)
{
    struct Case {
        const char* validChars;
        QStringList pieces;
    };
    // Loose characters join the control piece in the order of their first appearance, each only
    // once. Each x..y range becomes its own piece, stored with the lower code first. A dot run
    // that is missing one end stays as loose characters, so "a.." gives the controls plus "a."
    // (the second dot is a duplicate). In "z..a..c" the a that closes the first range also opens
    // the second, giving a..z and then a..c.
    const Case cases[] = {
        {"a..z", {Controls, "a..z"}},
        {"0..9_", {Controls + "_", "0..9"}},
        {"a..", {Controls + "a."}},    // dots without a last character
        {"..a", {Controls + ".a"}},    // dots without a first character
        {"z..a", {Controls, "a..z"}},  // stored lower code first
        {"a..z0..9", {Controls, "a..z", "0..9"}},
        {"abca", {Controls + "abc"}},           // each character once
        {"a9a..z", {Controls + "a9", "a..z"}},  // 9, listed on its own, stays
        {"z..a..c", {Controls, "a..z", "a..c"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PieceTexts(*CharSet(c.validChars)), c.pieces) << c.validChars;
}

TEST(PermaCharSetValidatorTest, AcceptsOnlyValidCharacters)
{
    struct Case {
        const char* validChars;
        const char* value;
        bool valid;
    };
    // An empty value passes. Characters listed on their own count as well as ranges, so with
    // "a9a..z" the value "9az" passes and "8" fails.
    const Case cases[] = {
        {"a..z0..9", "abc123", true},    {"a..z0..9", "abC1", false}, {"a..z0..9", "", true},
        {"a..z0..9", "a\bb\r\nc", true},  // backspace, LF and CR always pass
        {"x", "\b\n\r", true},           {"x", "\t", false},          {"a9a..z", "9az", true},
        {"a9a..z", "8", false},          {"a..", "a.a", true},        {"a..", "b", false},
    };
    TTestString attribute;
    for (const Case& c : cases) {
        QString text;
        EXPECT_EQ(CharSet(c.validChars)->IsValid(&attribute, c.value, text), c.valid)
            << c.validChars << " / " << c.value;
        // The text is empty exactly when the value passes, because the validator writes it only on
        // a refusal.
        EXPECT_EQ(text.isEmpty(), c.valid) << c.validChars << " / " << c.value;
    }
}

TEST(PermaCharSetValidatorTest, RefusalTextNamesValueAttributeAndCharacter)
{
    auto metadata = MakeMetadata("FldCode", "a..z0..9");
    // Reads the valid characters from the metadata and keeps the metadata pointer, which the next
    // line checks.
    auto validator = TPermaCharSetValidator::CreateValidator(metadata.get());
    ASSERT_TRUE(validator);
    EXPECT_EQ(validator->Metadata(), metadata.get());
    TTestString attribute;
    QString text;
    EXPECT_FALSE(validator->IsValid(&attribute, "abC1D", text));
    // The refusal names the whole value, then the attribute class with the metadata name, then the
    // first refused character with its decimal code ('C' is 67), and finally the valid characters
    // as written.
    EXPECT_EQ(text,
              "Valore non valido \"abC1D\" per l'attributo TTestString('FldCode')\r\n"
              "Carattere non valido 'C' (#67). Caratteri validi sono 'a..z0..9'");
    try {
        // Validate turns a refusal into EPermaValidationError. Its message ends with the same
        // text, here for '-' (code 45).
        validator->Validate(&attribute, "x-y");
        FAIL() << "no error";
    } catch (const EPermaValidationError& e) {
        EXPECT_TRUE(e.Message().endsWith("Carattere non valido '-' (#45). Caratteri validi sono 'a..z0..9'"));
    }
    EXPECT_NO_THROW(validator->Validate(&attribute, "xy9"));
}

TEST(PermaCharSetValidatorTest, NoValidatorWithoutValidCharacters)
{
    auto metadata = MakeMetadata("FldCode", "");
    // Empty valid characters or no metadata at all give no validator. This is how the factory
    // leaves out the char-set validator.
    EXPECT_EQ(TPermaCharSetValidator::CreateValidator(metadata.get()), nullptr);
    EXPECT_EQ(TPermaCharSetValidator::CreateValidator(nullptr), nullptr);
}

TEST(PermaValidatorListTest, CombinesByMode)
{
    struct Case {
        TPermaValidatorListValidationMode mode;
        const char* value;
        bool valid;
        const char* text;
        int askedSecond;
    };
    // The first accepts "a" and "b", the second "b" and "c".
    const Case cases[] = {
        {vmAll, "b", true, "", 1},     {vmAll, "a", false, "no2", 1},
        {vmAll, "c", false, "no1", 0},  // stops at the first refusal
        {vmAny, "a", true, "", 0},      // stops at the first acceptance
        {vmAny, "c", true, "", 1},     {vmAny, "d", false, "no1\r\nno2", 1},
    };
    TTestString attribute;
    for (const Case& c : cases) {
        TPermaValidatorList list;
        EXPECT_EQ(list.ConcatMode(), vmAll);
        list.SetConcatMode(c.mode);
        auto first = std::make_unique<TListValidator>(QStringList{"a", "b"}, "no1");
        auto second = std::make_unique<TListValidator>(QStringList{"b", "c"}, "no2");
        TListValidator* secondRef = second.get();
        list.Add(std::move(first));
        // A null validator is not added, so Count stays at 2.
        list.Add(nullptr);
        list.Add(std::move(second));
        EXPECT_EQ(list.Count(), 2);
        // Starts as "stale" so that each accepting case also checks that the list clears the text.
        QString text = "stale";
        EXPECT_EQ(list.IsValid(&attribute, c.value, text), c.valid) << c.mode << c.value;
        EXPECT_EQ(text, c.text) << c.mode << c.value;
        EXPECT_EQ(secondRef->asked, c.askedSecond) << c.mode << c.value;
    }

    // An empty list accepts in vmAll and refuses in vmAny, and the refusal leaves an empty text.
    TPermaValidatorList empty;
    QString text;
    EXPECT_TRUE(empty.IsValid(&attribute, "x", text));
    empty.SetConcatMode(vmAny);
    EXPECT_FALSE(empty.IsValid(&attribute, "x", text));
    EXPECT_EQ(text, "");
}

TEST(PermaValidatorFactoryTest, ListsTheContributionsOfTheRegisteredClasses)
{
    TPermaValidatorFactory factory;
    const TPermaValidatorClass charSet = ValidatorClassOf<TPermaCharSetValidator>();
    const TPermaValidatorClass always = ValidatorClassOf<TAlwaysValidator>();
    EXPECT_EQ(charSet->ClassType(), &TPermaCharSetValidator::staticMetaObject);
    factory.AddValidatorClass(charSet);
    factory.AddValidatorClass(always);
    // Duplicates are kept and removal drops only the first one, so the order left is always and
    // then charSet.
    factory.AddValidatorClass(charSet);     // twice
    factory.RemoveValidatorClass(charSet);  // only the first occurrence
    EXPECT_EQ(factory.ValidatorClasses(), QList<TPermaValidatorClass>({always, charSet}));

    auto withChars = MakeMetadata("FldCode", "a..z");
    // Each registered class is asked in registration order, and what each one makes goes into a
    // single list.
    auto list = factory.CreateValidator(withChars.get());
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->Items(0)->ClassName(), "TAlwaysValidator");
    EXPECT_EQ(list->Items(0)->Metadata(), withChars.get());  // made with Metadata set
    EXPECT_EQ(list->Items(1)->ClassName(), "TPermaCharSetValidator");

    auto withoutChars = MakeMetadata("FldCode", "");
    // With empty valid characters the char-set class makes nothing, leaving only the always
    // validator.
    EXPECT_EQ(factory.CreateValidator(withoutChars.get())->Count(), 1);  // no char set validator

    // One class that throws while being made makes the whole CreateValidator throw.
    factory.AddValidatorClass(ValidatorClassOf<TRaisingValidator>());
    EXPECT_THROW(factory.CreateValidator(withChars.get()), EPermaError);
}

TEST(PermaValidatorFactoryTest, ProcessWideFactoryHasTheCharSetValidator)
{
    // Only the char-set class is registered process-wide. With empty valid characters the
    // resulting list is empty, and an empty list in the default vmAll mode accepts any value.
    EXPECT_EQ(ValidatorFactory().ValidatorClasses(),
              QList<TPermaValidatorClass>({ValidatorClassOf<TPermaCharSetValidator>()}));
    auto metadata = MakeMetadata("FldCode", "0..9");
    auto validator = ValidatorFactory().CreateValidator(metadata.get());
    TTestString attribute;
    EXPECT_NO_THROW(validator->Validate(&attribute, "0123"));
    EXPECT_THROW(validator->Validate(&attribute, "12a"), EPermaValidationError);
    metadata->SetValidCharsString("");
    EXPECT_NO_THROW(ValidatorFactory().CreateValidator(metadata.get())->Validate(&attribute, "12a"));
}

TEST(PermaValidatorFactoryTest, AttributeMetadataValidatesThroughItsCachedValidator)
{
    auto metadata = MakeMetadata("FldCode", "a..z0..9");
    TTestString attribute;
    // The validator is built on the first call, and later calls return the same object.
    TObject* validator = metadata->GetValidator();
    ASSERT_NE(validator, nullptr);
    EXPECT_EQ(metadata->GetValidator(), validator);  // cached
    EXPECT_NO_THROW(metadata->ValidateAttribute(&attribute, "abc123"));
    try {
        metadata->ValidateAttribute(&attribute, "abC1");
        FAIL() << "no error";
    } catch (const EPermaValidationError& e) {
        EXPECT_EQ(e.Message(),
                  "Valore non valido \"abC1\" per l'attributo TTestString('FldCode')\r\n"
                  "Carattere non valido 'C' (#67). Caratteri validi sono 'a..z0..9'");
    }
    // Emptying the valid characters drops the cached validator: every value passes.
    metadata->SetValidCharsString("");
    EXPECT_NO_THROW(metadata->ValidateAttribute(&attribute, "abC1-"));
    // New valid characters give a fresh validator on the next use, and it now refuses lowercase.
    metadata->SetValidCharsString("A..Z");
    EXPECT_THROW(metadata->ValidateAttribute(&attribute, "abc"), EPermaValidationError);
}

#include "PermaValidatorsTest.moc"
