/*
 * Builds and runs the validators that decide whether a text value suits an attribute. The
 * process-wide factory keeps a list of registered validator classes. Its CreateValidator asks each
 * class for a validator for the given metadata and collects the non-null ones in a
 * TPermaValidatorList, which combines them in vmAll or vmAny mode. The character-set validator is
 * registered at start-up. It parses the metadata's valid-characters text into one characters piece
 * plus one piece per "first..last" range, and accepts a value when each of its characters passes
 * some piece. Validate turns a refusal from IsValid into an EPermaValidationError carrying the
 * refusal text.
 */
#include "PermaValidators.h"

#include "PermaBase.h"
#include "PermaMessages.h"
#include "PermaModel.h"

namespace corvix {

namespace {

// Joins the lines of a refusal text: the separate refusals of vmAny, or the two message lines of a
// character refusal.
const QString CRLF = QStringLiteral("\r\n");

// A null metadata gives an empty name, so messages can still be built for a validator made without
// metadata.
QString MetadataName(TPermaAttributeMetadata* metadata)
{
    return metadata ? metadata->GetName() : QString();
}

// A null metadata gives an empty text, which makes TPermaCharSetValidator::CreateValidator return
// no validator.
QString MetadataValidChars(TPermaAttributeMetadata* metadata)
{
    return metadata ? metadata->GetValidCharsString() : QString();
}

}  // namespace

// --- TPermaValidator --------------------------------------------------------------------

void TPermaValidator::Validate(TPermaAbstractAttribute* AAttribute, const QString& AValue)
{
    // IsValid fills text with the reason, and that reason becomes the exception's message.
    QString text;
    if (!IsValid(AAttribute, AValue, text))
        throw EPermaValidationError(text);
}

// --- TPermaValidatorList ----------------------------------------------------------------

void TPermaValidatorList::Add(std::unique_ptr<TPermaValidator> AValidator)
{
    if (AValidator)
        validators_.push_back(std::move(AValidator));
}

bool TPermaValidatorList::IsValid(TPermaAbstractAttribute* AAttribute, const QString& AValue,
                                  QString& AValidationErrorText)
{
    // Cleared first so that a list with no validators reports no leftover text from an earlier
    // call.
    AValidationErrorText.clear();
    if (concatMode_ == vmAll) {
        for (const auto& validator : validators_)
            if (!validator->IsValid(AAttribute, AValue, AValidationErrorText))
                return false;
        // Cleared again after every validator accepted, so a success never carries text that an
        // accepting validator may have written into the shared string.
        AValidationErrorText.clear();
        return true;
    }
    // vmAny collects each refusal's own text. An empty list refuses, with an empty joined text.
    QStringList refusals;
    for (const auto& validator : validators_) {
        QString text;
        if (validator->IsValid(AAttribute, AValue, text)) {
            AValidationErrorText.clear();
            return true;
        }
        refusals << text;
    }
    AValidationErrorText = refusals.join(CRLF);
    return false;
}

// --- TPermaValidatorFactory -------------------------------------------------------------

void TPermaValidatorFactory::AddValidatorClass(TPermaValidatorClass AValidatorClass)
{
    classes_.append(AValidatorClass);
}

void TPermaValidatorFactory::RemoveValidatorClass(TPermaValidatorClass AValidatorClass)
{
    classes_.removeOne(AValidatorClass);
}

std::unique_ptr<TPermaValidatorList> TPermaValidatorFactory::CreateValidator(TPermaAttributeMetadata* AMetadata) const
{
    auto list = std::make_unique<TPermaValidatorList>();
    // The list keeps the metadata as well as its members, so its own messages can name it.
    list->SetMetadata(AMetadata);
    // Null class entries are passed over. A class that contributes nothing returns null, which Add
    // drops.
    for (TPermaValidatorClass cls : classes_)
        if (cls)
            list->Add(cls->CreateValidator(AMetadata));
    return list;
}

TPermaValidatorFactory& ValidatorFactory()
{
    // A function-local static, made on the first call; StandardValidators' constructor makes that
    // first call.
    static TPermaValidatorFactory factory;
    return factory;
}

namespace {

// Registers the standard validators for the life of the program.
struct StandardValidators {
    // The factory finishes construction inside this constructor, so it is destroyed after this
    // object and still exists when the destructor removes the class.
    StandardValidators() { ValidatorFactory().AddValidatorClass(ValidatorClassOf<TPermaCharSetValidator>()); }
    ~StandardValidators() { ValidatorFactory().RemoveValidatorClass(ValidatorClassOf<TPermaCharSetValidator>()); }
};

const StandardValidators standardValidators;

}  // namespace

// --- Character set pieces ---------------------------------------------------------------

TPermaCharsPieceValidator::TPermaCharsPieceValidator() : validChars_(QStringLiteral("\b\n\r")) {}

void TPermaCharsPieceValidator::AddChar(QChar AChar)
{
    if (!validChars_.contains(AChar))
        validChars_ += AChar;
}

void TPermaCharsPieceValidator::RemoveLastChar()
{
    if (!validChars_.isEmpty())
        validChars_.chop(1);
}

void TPermaCharRangePieceValidator::SetValidChars(QChar AValidFrom, QChar AValidTo)
{
    // Reversed bounds are accepted: SetValidChars('z', 'a') stores the range a..z.
    validFrom_ = std::min(AValidFrom, AValidTo);
    validTo_ = std::max(AValidFrom, AValidTo);
}

QString TPermaCharRangePieceValidator::ValidCharsAsString() const
{
    // Gives the range as it was written, e.g. "a..z".
    return validFrom_ + QStringLiteral("..") + validTo_;
}

bool TPermaCharRangePieceValidator::IsValidChar(QChar AChar) const
{
    return validFrom_ <= AChar && AChar <= validTo_;
}

// --- TPermaCharSetValidator -------------------------------------------------------------

TPermaCharSetValidator::TPermaCharSetValidator() = default;
TPermaCharSetValidator::~TPermaCharSetValidator() = default;

std::unique_ptr<TPermaValidator> TPermaCharSetValidator::CreateValidator(TPermaAttributeMetadata* AMetadata)
{
    const QString validChars = MetadataValidChars(AMetadata);
    // No valid characters means no restriction, so no validator joins the list.
    if (validChars.isEmpty())
        return nullptr;
    auto validator = std::make_unique<TPermaCharSetValidator>();
    validator->SetMetadata(AMetadata);
    validator->BuildPieces(validChars);
    return validator;
}

void TPermaCharSetValidator::BuildPieces(const QString& AValidChars)
{
    pieces_.Clear();
    auto* chars = new TPermaCharsPieceValidator();
    pieces_.Add(chars);
    const qsizetype length = AValidChars.size();
    // Whether the character before is the one the characters piece took last: a range's first
    // character leaves that piece only then, so a character listed earlier on its own stays.
    bool lastAdded = false;
    // i counts from 0: a range needs a character before the dots and one after them.
    for (qsizetype i = 0; i < length; ++i) {
        // The condition i + 1 < length - 1 means i + 2 exists, so there is a character after the
        // dots. For "a..z": 'a' is added at i = 0, then at i = 1 the dots with 'a' before and 'z'
        // after make the range a..z.
        if (AValidChars[i] == u'.' && i > 0 && i + 1 < length - 1 && AValidChars[i + 1] == u'.') {
            auto range = std::make_unique<TPermaCharRangePieceValidator>();
            range->SetValidChars(AValidChars[i - 1], AValidChars[i + 2]);
            pieces_.Add(range.release());
            // In "a..z" the 'a' taken just before is removed again, since the range covers it. In
            // "aa..z" the second 'a' was a duplicate, so lastAdded is false and the first 'a'
            // stays.
            if (lastAdded)
                chars->RemoveLastChar();
            lastAdded = false;
            // Together with the loop's ++i this passes the second dot and the range's last
            // character, so 'z' is not also added on its own.
            i += 2;
        } else {
            // The sizes are compared because AddChar ignores a character already present, and then
            // nothing was added.
            const qsizetype before = chars->ValidCharsAsString().size();
            chars->AddChar(AValidChars[i]);
            lastAdded = chars->ValidCharsAsString().size() > before;
        }
    }
}

bool TPermaCharSetValidator::IsValidChar(QChar ch) const
{
    // Pieces are tried in order. The characters piece is first, so listed characters and
    // backspace, line feed and carriage return are checked before the ranges.
    for (int i = 0; i < pieces_.Count(); ++i)
        if (Pieces(i)->IsValidChar(ch))
            return true;
    return false;
}

bool TPermaCharSetValidator::IsValid(TPermaAbstractAttribute* AAttribute, const QString& AValue,
                                     QString& AValidationErrorText)
{
    AValidationErrorText.clear();
    // Stops at the first character no piece accepts; only that character and its code are
    // reported, next to the full valid-characters text.
    for (const QChar ch : AValue) {
        if (IsValidChar(ch))
            continue;
        const QString attributeClass = AAttribute ? AAttribute->ClassName() : QString();
        AValidationErrorText =
            PermaMessage(permamsg::SInvalidAttributeValue, AValue, attributeClass, MetadataName(Metadata())) + CRLF +
            PermaMessage(permamsg::SInvalidCharacter, ch, int(ch.unicode()), MetadataValidChars(Metadata()));
        return false;
    }
    return true;
}

}  // namespace corvix
