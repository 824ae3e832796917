/*
 * Maps attribute types to Pascal type names and back through one table, and keeps a registry of
 * keyword processors that read the bracketed arguments after a type keyword into an attribute
 * metadata. A caller finds the processor by keyword and calls Read, which binds the reader and
 * metadata for that one call and runs Process. Process splits the list and hands each argument to
 * ProcessArgument, which each subclass overrides to check it and store it. InitializePermaCode
 * must run before FindTypeProcessor can find anything, and FinalizePermaCode frees every processor
 * again.
 */
#include "PermaCodeTypeNames.h"

#include "AsciiText.h"
#include "PermaUtils.h"

#include <QScopeGuard>

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace corvix {

namespace {

// By attribute type: the Pascal type, and the name that PascalTypeToAttributeType knows.
struct TPascalTypeNames {
    // What AttributeTypeToPascalType returns for this row; several rows share "string".
    const char16_t* pascal;
    // What PascalTypeToAttributeType matches; an empty entry is never matched, so "string" maps
    // back only to the first row that names it.
    const char16_t* known;
};

// Indexed by the attribute type's value; at() throws std::out_of_range for a value of
// PermaAttributeTypeCount or more.
constexpr std::array<TPascalTypeNames, PermaAttributeTypeCount> PascalTypes{{
    {u"", u""},
    {u"Integer", u"Integer"},
    {u"Double", u"Double"},
    {u"Currency", u"Currency"},
    {u"Boolean", u"Boolean"},
    {u"string", u"string"},
    {u"TDateTime", u"TDateTime"},
    {u"string", u""},
    {u"string", u""},
    {u"string", u""},
    {u"", u""},
    {u"", u""},
    {u"", u""},
    {u"", u""},
    {u"TDate", u"TDate"},
    {u"TTime", u"TTime"},
    {u"", u""},
}};

using TRegistry = std::vector<std::pair<QString, std::unique_ptr<TTypeProcessor>>>;

// Null until InitializePermaCode and again after FinalizePermaCode; each lookup checks for that.
std::unique_ptr<TRegistry>& Registry()
{
    static std::unique_ptr<TRegistry> registry;
    return registry;
}

// A quoted argument is the text between its quotes, doubled quotes read as one.
QString ArgumentValue(const QString& token)
{
    // A token shorter than two characters, or one not opening with a quote, is taken as it stands.
    if (token.size() < 2 || !TPermaCodeReader::IsQuote(token[0]))
        return token;
    const QString quote(token[0]);
    // The first and last characters are dropped as the quotes; e.g. 'it''s' gives it's.
    return token.mid(1, token.size() - 2).replace(quote + quote, quote);
}

}  // namespace

QString AttributeTypeToPascalType(TPermaAttributeType attributeType)
{
    return QString::fromUtf16(PascalTypes.at(attributeType).pascal);
}

TPermaAttributeType PascalTypeToAttributeType(const QString& name)
{
    // Without this check an empty name would match the first row whose known name is empty.
    if (name.isEmpty())
        return atUnknown;
    for (int type = 0; type < PermaAttributeTypeCount; ++type)
        if (SameTextAscii(name, QStringView(PascalTypes.at(type).known)))
            return static_cast<TPermaAttributeType>(type);
    return atUnknown;
}

// --- TTypeProcessor ---------------------------------------------------------------------

void TTypeProcessor::Read(TPermaCodeReader& reader, TPermaAttributeMetadata* metadata)
{
    // One processor instance serves every line of its keyword, so the reader and metadata are only
    // set for the length of this call.
    reader_ = &reader;
    metadata_ = metadata;
    // The guard clears both pointers even when Process throws through Error, so no pointer
    // outlives the reader.
    const auto forget = qScopeGuard([this] {
        reader_ = nullptr;
        metadata_ = nullptr;
    });
    Process();
}

void TTypeProcessor::Error(const QString& msg) const
{
    reader_->ErrorMessage(msg);
}

void TTypeProcessor::Process()
{
    // "String(40)": the bracket sets hasList_, ReadTextChar takes it, "40" becomes argument 1, and
    // ")" ends the loop.
    hasList_ = reader_->NextChar() == u'(';
    if (!hasList_) {
        ProcessArgument(0, {});
        return;
    }
    reader_->ReadTextChar();
    int count = 0;
    for (;;) {
        const QString token = reader_->ReadToken();
        if (token.isEmpty() || token == u')')
            break;
        // The comment ends here: the line reports the missing bracket as a parameter.
        if (token == u'}') {
            reader_->UnreadToken();
            break;
        }
        // "(A,)" gives argument 1 "A" and then an empty argument 2; a comma not followed by ")"
        // adds nothing by itself.
        if (token == u',') {
            reader_->SkipSpace();
            if (reader_->NextChar() == u')')
                ProcessArgument(++count, {});
            continue;
        }
        ProcessArgument(++count, ArgumentValue(token));
    }
    // "()" is reported as argument 0, the same as having no list at all.
    if (count == 0)
        ProcessArgument(0, {});
}

void TTypeProcessor::ProcessArgument(int index, const QString& value)
{
    if (index > 0)
        Error(QStringLiteral("Too many arguments"));
}

void TStringTypeProcessor::ProcessArgument(int index, const QString& value)
{
    if (index != 1) {
        TSimpleTypeProcessor::ProcessArgument(index, value);
        return;
    }
    // Error does not return, so SetSize is only reached with a parsed integer.
    bool ok = false;
    const int size = value.toInt(&ok);
    if (!ok)
        Error(QStringLiteral("Expected size as integer"));
    metadata_->SetSize(size);
}

void TDateTimeTypeProcessor::ProcessArgument(int index, const QString& value)
{
    if (index == 1)
        metadata_->SetEditMask(value);
    else
        TSimpleTypeProcessor::ProcessArgument(index, value);
}

void TEnumTypeProcessor::ProcessArgument(int index, const QString& value)
{
    if (index != 1)
        return;
    if (!IsValidIdentifier(value))
        Error(QStringLiteral("Too many arguments"));
    metadata_->SetEnumName(value);
}

// With no list the base Process reports argument 0, which ProcessArgument below turns into an
// error.
void TComplexTypeProcessor::Process()
{
    try {
        TTypeProcessor::Process();
    } catch (const EPermaCodeError&) {
        // An error from inside a list stands as it was raised.
        if (hasList_)
            throw;
        // No list at all: the error names the bracket, after the token that stands there.
        reader_->ReadToken();
        reader_->ErrorExpected(QStringLiteral("("));
    }
}

// Argument 0 means there was no class name, so it fails before anything is stored.
void TComplexTypeProcessor::ProcessArgument(int index, const QString& value)
{
    if (index == 0)
        Error(QStringLiteral("Expected class name"));
    if (index > 1) {
        TTypeProcessor::ProcessArgument(index, value);
        return;
    }
    if (!IsValidIdentifier(value))
        Error(QStringLiteral("Expected class name"));
    metadata_->SetObjectClassName(value);
}

// --- Registry ---------------------------------------------------------------------------

TTypeProcessor* FindTypeProcessor(const QString& keyword)
{
    // Before initialisation or after finalisation, no keyword has a processor.
    if (!Registry())
        return nullptr;
    // Linear search in registration order; the first keyword equal in ASCII case wins.
    for (const auto& [registered, processor] : *Registry())
        if (SameTextAscii(registered, keyword))
            return processor.get();
    return nullptr;
}

void InitializePermaCode()
{
    // A second call keeps the registry that is already there.
    if (Registry())
        return;
    // Built locally and installed only when complete, so Registry() stays null while it fills.
    auto registry = std::make_unique<TRegistry>();
    const auto add = [&](const char* keyword, std::unique_ptr<TTypeProcessor> processor) {
        registry->emplace_back(QString::fromLatin1(keyword), std::move(processor));
    };
    add("Boolean", std::make_unique<TSimpleTypeProcessor>());
    add("Integer", std::make_unique<TSimpleTypeProcessor>());
    add("Blob", std::make_unique<TSimpleTypeProcessor>());
    add("Graphic", std::make_unique<TSimpleTypeProcessor>());
    add("Float", std::make_unique<TFloatTypeProcessor>());
    add("Currency", std::make_unique<TCurrencyTypeProcessor>());
    add("String", std::make_unique<TStringTypeProcessor>());
    add("Memo", std::make_unique<TStringTypeProcessor>());
    add("DateTime", std::make_unique<TDateTimeTypeProcessor>());
    add("Date", std::make_unique<TDateTimeTypeProcessor>());
    add("Time", std::make_unique<TDateTimeTypeProcessor>());
    add("Part", std::make_unique<TPartTypeProcessor>());
    add("Reference", std::make_unique<TObjectTypeProcessor>());
    add("Parts", std::make_unique<TContainerTypeProcessor>());
    add("References", std::make_unique<TContainerTypeProcessor>());
    add("Enum", std::make_unique<TEnumTypeProcessor>());
    Registry() = std::move(registry);
}

void FinalizePermaCode()
{
    // Destroys every processor; pointers handed out by FindTypeProcessor no longer hold.
    Registry().reset();
}

}  // namespace corvix

// The meta-objects of this unit compile here, apart from other units that share enumerator names.
#include "moc_PermaCodeTypeNames.cpp"
