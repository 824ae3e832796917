/*
 * Adds edit settings, validation and multi-language handling to the persistence attribute kinds.
 * Behaviour shared between kinds lives in templates in the anonymous namespace, and each class
 * calls them with itself. CheckValid adds a message to the error list with the owner as its object
 * instead of throwing; a string that is too long throws from SetValue. Multi-language strings and
 * memos hold one translation attribute per language index, reached through MultiLangTrxAttribute.
 * Setters pass visibility and read-only to these translations, and the assign routines walk pairs
 * of them. RegisterVtPermaAttributeClasses registers the nine classes.
 */
#include "VtPermaAttributes.h"

#include "Formats.h"
#include "PermaRegistry.h"
#include "PermaStreams.h"
#include "StringList.h"
#include "VtPermaMessages.h"
#include "VtPermaSettings.h"
#include "VtStrUtils.h"

namespace corvix {

namespace {

QString CaseConverted(const QString& value, TVtCharCase charCase)
{
    // Only upper and lower case convert; any other setting keeps the text as given.
    switch (charCase) {
    case ccUpperCase: return value.toUpper();
    case ccLowerCase: return value.toLower();
    default: return value;
    }
}

QString DescriptionOf(const TPermaAttribute* attribute, const QString& attributeDescription)
{
    // An empty description falls back to the attribute's name.
    return attributeDescription.isEmpty() ? attribute->Name() : attributeDescription;
}

// The required line, when the attribute is required and null.
template <class A>
void CheckRequired(A* attribute, TStringList* errorList, const QString& name)
{
    // Uses the class's own isNull, so a multi-language text counts as null only when all its
    // data-language translations are empty.
    if (attribute->Required() && attribute->isNull())
        errorList->AddObject(Format(VtPermaMessages::ERR_FIELD_REQUIRED(), {name}), attribute->Owner());
}

template <class A>
bool OutOfRange(const A* attribute)
{
    const auto value = attribute->Value();
    // Limits of 0 and 0 turn the check off. With min 0 and max 10, a value of 12 is out of range;
    // with both limits 0, no value is.
    return (attribute->MinValue() != 0 || attribute->MaxValue() != 0) &&
           (value < attribute->MinValue() || value > attribute->MaxValue());
}

// Copies the edit settings shared by every kind.
template <class A>
void AssignEditSettings(A* target, const A* source)
{
    // Goes through the class's SetVisible and SetReadOnly, so a multi-language string or memo also
    // passes them to its translations.
    target->SetRequired(source->Required());
    target->SetPosition(source->Position());
    target->SetDisplaySize(source->DisplaySize());
    target->SetVisible(source->Visible());
    target->SetReadOnly(source->ReadOnly());
}

template <class A>
void AssignLimits(A* target, const A* source)
{
    target->SetMinValue(source->MinValue());
    target->SetMaxValue(source->MaxValue());
    target->SetDefaultValue(source->DefaultValue());
}

// --- what strings and memos share as multi-language attributes -------------------------------

template <class A>
bool MultiLanguageIsNull(const A* attribute)
{
    // A plain attribute is null when empty. A multi-language one is judged only by its
    // data-language translations, and its own Value is not consulted.
    if (!attribute->IsMultiLanguage())
        return attribute->Value().isEmpty();
    for (int l = 0; l < AppLanguageCount; ++l) {
        const A* translation = attribute->MultiLangTrxAttribute(l);
        if (translation && IsDataLanguage(TAppLanguage(l)) && !translation->Value().isEmpty())
            return false;
    }
    return true;
}

template <class A>
void ForEachTranslation(A* attribute, const std::function<void(TAppLanguage, A*)>& visit)
{
    // Language indices without a translation attribute are skipped.
    for (int l = 0; l < AppLanguageCount; ++l)
        if (A* translation = attribute->MultiLangTrxAttribute(l))
            visit(TAppLanguage(l), translation);
}

template <class A>
bool EffectiveVisible(const A* attribute, bool stored)
{
    // A translation with ShowTrx off is hidden whatever its stored flag says.
    return attribute->IsTranslation() && !attribute->ShowTrx() ? false : stored;
}

// The ShowTrx an attribute keeps for value; a shown translation is visible as its original is.
template <class A>
bool ShowTrxOf(A* attribute, bool value)
{
    if (!attribute->IsTranslation() || !attribute->OwnerMultiLangAttr())
        return false;
    // Only a translation whose first three name characters form a data-language code can be shown.
    const bool showTrx = value && IsDataLanguageCode(attribute->Name().left(3));
    // Side effect: the translation's visibility follows its owner's visibility whenever ShowTrx is
    // set.
    attribute->SetVisible(showTrx && attribute->OwnerMultiLangAttr()->Visible());
    return showTrx;
}

template <class A>
bool ShowTrxAttributesOf(A* attribute, bool show)
{
    bool any = false;
    ForEachTranslation<A>(attribute, [&](TAppLanguage language, A* translation) {
        // The POAppLanguage translation is left unchanged; the result tells whether any
        // translation was set.
        if (IsDataLanguage(language) && language != POAppLanguage()) {
            translation->SetShowTrx(show);
            any = true;
        }
    });
    return any;
}

template <class A>
bool AutoTrxAttributesOf(A* attribute, bool forceTranslation)
{
    const TVtTranslateFunction& translate = VtTranslateFunction();
    // Nothing is translated without a translate function or without source text.
    if (!translate || attribute->Value().isEmpty())
        return false;
    bool filled = false;
    ForEachTranslation<A>(attribute, [&](TAppLanguage language, A* translation) {
        if (!IsDataLanguage(language) || language == GetOriginalLanguage())
            return;
        // Without force, a translation that already has text keeps it.
        if (!forceTranslation && !translation->Value().isEmpty())
            return;
        const QString text = translate(attribute->Value(), GetOriginalLanguage(), language);
        // An empty result from the translator leaves the translation unchanged and does not count
        // as filled.
        if (!text.isEmpty()) {
            translation->SetValue(text);
            filled = true;
        }
    });
    return filled;
}

// The new text of a string: appended directly.
QString Appended(const QString& current, const QString& text, bool append)
{
    return append ? current + text : text;
}

// The new text of a memo: appended after a line break to a non-empty text.
QString AppendedLine(const QString& current, const QString& text, bool append)
{
    // Example: "a" with "b" appended gives "a\r\nb"; an empty current text gives just "b", with no
    // leading break.
    return append && !current.isEmpty() ? current + QStringLiteral("\r\n") + text : text;
}

// The translation pairs of two multi-language attributes, for the data languages.
template <class D, class S, class Visit>
void ForEachTranslationPair(D* dest, S* source, Visit visit)
{
    // Both sides must be multi-language. visit gets the language, the source's translation and
    // then the destination's translation.
    if (!dest->IsMultiLanguage() || !source->IsMultiLanguage())
        return;
    for (int l = 0; l < AppLanguageCount; ++l) {
        D* own = dest->MultiLangTrxAttribute(l);
        S* other = source->MultiLangTrxAttribute(l);
        if (own && other && IsDataLanguage(TAppLanguage(l)))
            visit(TAppLanguage(l), other, own);
    }
}

}  // namespace

std::size_t VtSeldomRecordCount()
{
    return TPermaSideRecord::Count();
}

TVtTranslateFunction& VtTranslateFunction()
{
    // One function for the whole program, empty until assigned through the returned reference.
    // AutoTrxAttributes does nothing while it is empty.
    static TVtTranslateFunction function;
    return function;
}

// TVtPermaString

bool TVtPermaString::isNull() const
{
    return MultiLanguageIsNull(this);
}

bool TVtPermaString::Visible() const
{
    // The flag is stored inverted as Hidden, so an attribute is visible by default.
    return EffectiveVisible(this, !KindFlag(TVtEditFlags::Hidden));
}

void TVtPermaString::SetVisible(bool value)
{
    SetKindFlag(TVtEditFlags::Hidden, !value);
    if (IsMultiLanguage())
        ForEachTranslation<TVtPermaString>(this, [value](TAppLanguage, TVtPermaString* t) { t->SetVisible(value); });
}

void TVtPermaString::SetReadOnly(bool value)
{
    SetKindFlag(TVtEditFlags::ReadOnly, value);
    if (IsMultiLanguage())
        ForEachTranslation<TVtPermaString>(this, [value](TAppLanguage, TVtPermaString* t) { t->SetReadOnly(value); });
}

void TVtPermaString::SetShowTrx(bool value)
{
    // ShowTrxOf also changes the visibility, so SetShowTrx may change Visible.
    SetKindFlag(TVtEditFlags::ShowTrx, ShowTrxOf(this, value));
}

void TVtPermaString::SetValue(const QString& value)
{
    const QString converted = CaseConverted(value, CharCase());
    TPermaAttributeMetadata* metadata = Metadata();
    // Case is converted before the length is measured. Size 0 means no limit, and the limit is
    // skipped while reading stored data. Example: with Size 10, an 11-character value throws.
    if (!KindFlag(TVtEditFlags::Reading) && metadata && metadata->Size() > 0 && converted.size() > metadata->Size())
        throw EPermaValidationError(VtPermaMessages::ERR_STRING_TOO_LONG(), nullptr, {Name(), metadata->Size()});
    TPermaString::SetValue(converted);
}

void TVtPermaString::ReadValue(TPermaReader* reader)
{
    // keep holds the Reading flag that SetValue checks, for as long as the base read runs.
    const auto keep = KindFlagForScope(TVtEditFlags::Reading);
    TPermaString::ReadValue(reader);
}

void TVtPermaString::ReadXmlValue(TPermaXMLObjectReader* reader)
{
    const auto keep = KindFlagForScope(TVtEditFlags::Reading);
    TPermaString::ReadXmlValue(reader);
}

void TVtPermaString::Assign(const TPersistent* source)
{
    // The base assigns first. The edit settings, default value and char case are copied only from
    // another TVtPermaString.
    TPermaString::Assign(source);
    if (auto* other = dynamic_cast<const TVtPermaString*>(source)) {
        AssignEditSettings(this, other);
        SetDefaultValue(other->DefaultValue());
        SetCharCase(other->CharCase());
    }
}

void TVtPermaString::CheckValid(TStringList* errorList, const QString& attributeDescription)
{
    CheckRequired(this, errorList, DescriptionOf(this, attributeDescription));
}

bool TVtPermaString::ShowTrxAttributes(bool show)
{
    return ShowTrxAttributesOf(this, show);
}

bool TVtPermaString::AutoTrxAttributes(bool forceTranslation)
{
    return AutoTrxAttributesOf(this, forceTranslation);
}

void TVtPermaString::AssignMultiLanguage(TVtPermaString* source, const TAssignTranslationStringAttributes& callback,
                                         const QString& prefix, const QString& postFix, bool append)
{
    const auto keep = KindFlagForScope(TVtEditFlags::AssigningMultiLanguage);
    // The attribute's own text is set first, then the translations. Example: prefix "[", source
    // "x", postFix "]", current "a", append gives "a[x]".
    SetValue(Appended(Value(), prefix + source->Value() + postFix, append));
    ForEachTranslationPair(this, source, [&](TAppLanguage language, TVtPermaString* other, TVtPermaString* own) {
        // A callback replaces the default assignment for every pair.
        if (callback)
            callback(language, other, own);
        else
            own->SetValue(Appended(own->Value(), prefix + other->Value() + postFix, append));
    });
}

void TVtPermaString::AssignMultiLanguageValue(const QString& value, const TAssignTranslationStringValue& callback,
                                              bool append)
{
    if (!IsMultiLanguage()) {
        SetValue(value);
        return;
    }
    ForEachTranslation<TVtPermaString>(this, [&](TAppLanguage language, TVtPermaString* translation) {
        if (!IsDataLanguage(language))
            return;
        if (callback) {
            callback(value, language, translation);
            return;
        }
        // Translations are appended to, but the original language's text replaces the attribute's
        // own value without appending.
        translation->SetValue(Appended(translation->Value(), value, append));
        if (language == GetOriginalLanguage())
            SetValue(value);
    });
    // Fills the own value when no pass set it, for example when a callback took every language.
    if (Value().isEmpty())
        SetValue(value);
}

void TVtPermaString::SmartConcantMultiLanguage(const QList<TVtPermaString*>& attributes, const QString& delimiter,
                                               const QString& prefix, const QString& postFix)
{
    for (TVtPermaString* attribute : attributes)
        ForEachTranslationPair(this, attribute, [&](TAppLanguage, TVtPermaString* other, TVtPermaString* own) {
            // An empty source translation adds nothing, not even its prefix or postFix, so no
            // stray delimiter appears. Example: own "a", other "b", delimiter ", " gives "a, b".
            // Only translations change; the attribute's own value does not.
            const QString part = other->Value().isEmpty() ? QString() : prefix + other->Value() + postFix;
            own->SetValue(JoinNonEmpty({own->Value(), part}, delimiter));
        });
}

// TVtPermaMemo

bool TVtPermaMemo::isNull() const
{
    return MultiLanguageIsNull(this);
}

bool TVtPermaMemo::Visible() const
{
    return EffectiveVisible(this, !KindFlag(TVtEditFlags::Hidden));
}

void TVtPermaMemo::SetVisible(bool value)
{
    SetKindFlag(TVtEditFlags::Hidden, !value);
    if (IsMultiLanguage())
        ForEachTranslation<TVtPermaMemo>(this, [value](TAppLanguage, TVtPermaMemo* t) { t->SetVisible(value); });
}

void TVtPermaMemo::SetReadOnly(bool value)
{
    SetKindFlag(TVtEditFlags::ReadOnly, value);
    if (IsMultiLanguage())
        ForEachTranslation<TVtPermaMemo>(this, [value](TAppLanguage, TVtPermaMemo* t) { t->SetReadOnly(value); });
}

void TVtPermaMemo::SetShowTrx(bool value)
{
    SetKindFlag(TVtEditFlags::ShowTrx, ShowTrxOf(this, value));
}

void TVtPermaMemo::SetValue(const QString& value)
{
    // Unlike strings, memos are not checked against a length limit.
    TPermaMemo::SetValue(CaseConverted(value, CharCase()));
}

void TVtPermaMemo::Assign(const TPersistent* source)
{
    TPermaMemo::Assign(source);
    if (auto* other = dynamic_cast<const TVtPermaMemo*>(source)) {
        AssignEditSettings(this, other);
        SetCharCase(other->CharCase());
        // Unlike a string's Assign, a memo's also copies the multi-language, translation and
        // ShowTrx flags.
        SetIsMultiLanguage(other->IsMultiLanguage());
        SetIsTranslation(other->IsTranslation());
        SetKindFlag(TVtEditFlags::ShowTrx, other->ShowTrx());
    }
}

void TVtPermaMemo::CheckValid(TStringList* errorList, const QString& attributeDescription)
{
    CheckRequired(this, errorList, DescriptionOf(this, attributeDescription));
}

bool TVtPermaMemo::ShowTrxAttributes(bool show)
{
    return ShowTrxAttributesOf(this, show);
}

bool TVtPermaMemo::AutoTrxAttributes(bool forceTranslation)
{
    return AutoTrxAttributesOf(this, forceTranslation);
}

void TVtPermaMemo::AssignMultiLanguage(TVtPermaMemo* source, const TAssignTranslationMemoAttributes& callback,
                                       const QString& prefix, const QString& postFix, bool append)
{
    const auto keep = KindFlagForScope(TVtEditFlags::AssigningMultiLanguage);
    SetValue(AppendedLine(Value(), prefix + source->Value() + postFix, append));
    ForEachTranslationPair(this, source, [&](TAppLanguage language, TVtPermaMemo* other, TVtPermaMemo* own) {
        if (callback)
            callback(language, other, own);
        else
            own->SetValue(AppendedLine(own->Value(), prefix + other->Value() + postFix, append));
    });
}

void TVtPermaMemo::AssignMultiLanguageString(TVtPermaString* source,
                                             const TAssignTranslationStringToMemoAttributes& callback,
                                             const QString& prefix, const QString& postFix, bool append)
{
    const auto keep = KindFlagForScope(TVtEditFlags::AssigningMultiLanguage);
    // The memo's own text is replaced and ignores append, while its translations follow append.
    SetValue(prefix + source->Value() + postFix);
    ForEachTranslationPair(this, source, [&](TAppLanguage language, TVtPermaString* other, TVtPermaMemo* own) {
        if (callback)
            callback(language, other, own);
        else
            own->SetValue(AppendedLine(own->Value(), prefix + other->Value() + postFix, append));
    });
}

void TVtPermaMemo::AssignMultiLanguageValue(const QString& value, const TAssignTranslationMemoValue& callback,
                                            bool append)
{
    if (!IsMultiLanguage()) {
        SetValue(value);
        return;
    }
    // Unlike the string version, the memo's own value is left unchanged here.
    ForEachTranslation<TVtPermaMemo>(this, [&](TAppLanguage language, TVtPermaMemo* translation) {
        if (!IsDataLanguage(language))
            return;
        if (callback)
            callback(value, language, translation);
        else
            translation->SetValue(AppendedLine(translation->Value(), value, append));
    });
}

// TVtPermaInteger, TVtPermaFloat, TVtPermaBoolean, TVtPermaDateTime

void TVtPermaInteger::CheckValid(TStringList* errorList, const QString& attributeDescription)
{
    const QString name = DescriptionOf(this, attributeDescription);
    CheckRequired(this, errorList, name);
    // Required and range are checked separately, so both messages can appear together.
    if (OutOfRange(this))
        errorList->AddObject(Format(VtPermaMessages::ERR_INTEGER_MIN_MAX(), {name, MinValue(), MaxValue()}), Owner());
}

void TVtPermaInteger::Assign(const TPersistent* source)
{
    TPermaInteger::Assign(source);
    if (auto* other = dynamic_cast<const TVtPermaInteger*>(source)) {
        AssignEditSettings(this, other);
        AssignLimits(this, other);
    }
}

void TVtPermaFloat::CheckValid(TStringList* errorList, const QString& attributeDescription)
{
    const QString name = DescriptionOf(this, attributeDescription);
    CheckRequired(this, errorList, name);
    if (OutOfRange(this))
        errorList->AddObject(Format(VtPermaMessages::ERR_FLOAT_MIN_MAX(), {name, MinValue(), MaxValue()}), Owner());
}

void TVtPermaFloat::Assign(const TPersistent* source)
{
    TPermaFloat::Assign(source);
    if (auto* other = dynamic_cast<const TVtPermaFloat*>(source)) {
        AssignEditSettings(this, other);
        AssignLimits(this, other);
    }
}

void TVtPermaBoolean::CheckValid(TStringList* errorList, const QString& attributeDescription)
{
    CheckRequired(this, errorList, DescriptionOf(this, attributeDescription));
}

void TVtPermaBoolean::Assign(const TPersistent* source)
{
    TPermaBoolean::Assign(source);
    if (auto* other = dynamic_cast<const TVtPermaBoolean*>(source)) {
        AssignEditSettings(this, other);
        SetDefaultValue(other->DefaultValue());
    }
}

bool TVtPermaDateTime::isNull() const
{
    const QString mask = Metadata() ? Metadata()->EditMask() : QString();
    const bool timeOfDay = mask == u"!99:99:99;1; " || mask == u"!99:99;1; ";
    // A required field with one of the time-of-day masks is never null, even at value 0; any other
    // field is null exactly at 0.
    if (timeOfDay && Required())
        return false;
    return Value() == 0;
}

void TVtPermaDateTime::CheckValid(TStringList* errorList, const QString& attributeDescription)
{
    const QString name = DescriptionOf(this, attributeDescription);
    CheckRequired(this, errorList, name);
    if (OutOfRange(this))
        errorList->AddObject(
            Format(VtPermaMessages::ERR_DATE_MIN_MAX(), {name, DateToStr(MinValue()), DateToStr(MaxValue())}), Owner());
}

void TVtPermaDateTime::Assign(const TPersistent* source)
{
    TPermaDateTime::Assign(source);
    if (auto* other = dynamic_cast<const TVtPermaDateTime*>(source)) {
        AssignEditSettings(this, other);
        AssignLimits(this, other);
    }
}

// TVtPermaReference

TVtPermaReference::~TVtPermaReference()
{
    // The held old object is released before the rare-use storage is dropped.
    SetOldReferencedObject(nullptr);
    DropSeldom();
}

void TVtPermaReference::SetOldReferencedObject(TPermaObject* value)
{
    // Setting the same object again would otherwise add a second reference.
    if (value == OldReferencedObject())
        return;
    // previous releases the old object's reference at scope end; the new one gains one through
    // AddRef, so exactly one reference is held.
    TPermaHolder<TPermaObject> previous(OldReferencedObject());
    if (value)
        value->AddRef();
    Seldom().OldReferencedObject = value;
}

void TVtPermaReference::CheckValid(TStringList* errorList, const QString& attributeDescription)
{
    CheckRequired(this, errorList, DescriptionOf(this, attributeDescription));
}

void TVtPermaReference::Assign(const TPersistent* source)
{
    TPermaReference::Assign(source);
    if (auto* other = dynamic_cast<const TVtPermaReference*>(source))
        AssignEditSettings(this, other);
}

// TVtPermaReferences

namespace {

// The loaded object of a loaded item's reference attribute, without loading anything.
TPermaObject* LoadedReferenceValue(TPermaAttribute* attribute)
{
    auto* reference = dynamic_cast<TPermaReference*>(attribute);
    // Null when the attribute is not a reference or its object is not in memory.
    return reference && reference->ObjectReference() ? reference->ObjectReference()->Instance() : nullptr;
}

}  // namespace

bool TVtPermaReferences::OwnsDetails() const
{
    // Only true when the owner is a TVtContainerOwner that holds this very list.
    auto* owner = dynamic_cast<TVtContainerOwner*>(Owner());
    return owner && owner->HoldsDetails(this);
}

int TVtPermaReferences::CountDetailsInMemory(TPermaObject* masterObject, const QString& masterAttribName)
{
    int count = 0;
    for (int i = 0; i < Count(); ++i) {
        TPermaObject* detail = RefItems(i)->Instance();
        if (!detail)
            continue;
        WithChangesDisabled(detail, [&] {
            // A null master is never matched, so it counts nothing.
            if (masterObject && LoadedReferenceValue(detail->FindAttribute(masterAttribName)) == masterObject)
                ++count;
        });
    }
    return count;
}

bool TVtPermaReferences::ReleaseDetailsInMemory(TPermaObject* masterObject, const QString& masterAttribName)
{
    for (int i = 0; i < Count(); ++i) {
        TPermaObject* detail = RefItems(i)->Instance();
        if (!detail)
            continue;
        // keep holds an extra reference so the master survives having its reference cleared inside
        // the lambda.
        auto keep = TPermaHolder<TPermaObject>::Share(masterObject);
        const bool dropped = WithChangesDisabled(detail, [&] {
            auto* reference = CheckedCast<TPermaReference>(detail->AttributeByName(masterAttribName));
            if (LoadedReferenceValue(reference) != masterObject)
                return false;
            reference->SetValue(nullptr);
            return true;
        });
        // The extra count was the last: the master, and this container, are gone.
        const bool last = dropped && masterObject->RefCount() == 1;
        // Releasing keep may destroy the master and this container with it.
        keep.Reset();
        // Returning at once matters: after the last reference goes, Count and RefItems must not be
        // touched again.
        if (last)
            return true;
    }
    return false;
}

void TVtPermaReferences::StoreReferences(TPermaConflictAction conflictAction)
{
    for (int i = 0; i < Count(); ++i)
        if (TPermaObject* object = Items(i))
            object->Store(conflictAction);
}

void TVtPermaReferences::CheckValid(TStringList* errorList, const QString& attributeDescription)
{
    CheckRequired(this, errorList, DescriptionOf(this, attributeDescription));
}

void TVtPermaReferences::Assign(const TPersistent* source)
{
    TPermaReferences::Assign(source);
    if (auto* other = dynamic_cast<const TVtPermaReferences*>(source)) {
        // Copies four settings, not DisplaySize as AssignEditSettings does.
        SetRequired(other->Required());
        SetPosition(other->Position());
        SetVisible(other->Visible());
        SetReadOnly(other->ReadOnly());
        // A master's detail list is not shared with another master.
        if (Count() > 0 && OwnsDetails())
            TPermaReferences::InternalClear();
    }
}

void TVtPermaReferences::InternalClear()
{
    auto* owner = dynamic_cast<TVtContainerOwner*>(Owner());
    // The owner is told of each detail leaving, from last to first, before the base clears the
    // list.
    if (Count() > 0 && owner && OwnsDetails())
        for (int i = Count() - 1; i >= 0; --i)
            owner->DetailLeaving(Items(i));
    TPermaReferences::InternalClear();
}

void TVtPermaReferences::InternalMove(int curIndex, int newIndex)
{
    TPermaReferences::InternalMove(curIndex, newIndex);
    // The owner hears of the move only after the base has made it, with both indices.
    if (auto* owner = dynamic_cast<TVtContainerOwner*>(Owner()))
        owner->AfterMoveDetail(this, curIndex, newIndex);
}

// TVtPermaParts

void TVtPermaParts::CheckValid(TStringList* errorList, const QString& attributeDescription)
{
    CheckRequired(this, errorList, DescriptionOf(this, attributeDescription));
}

void TVtPermaParts::Assign(const TPersistent* source)
{
    TPermaParts::Assign(source);
    if (auto* other = dynamic_cast<const TVtPermaParts*>(source)) {
        // Copies the same four settings as the references list does.
        SetRequired(other->Required());
        SetPosition(other->Position());
        SetVisible(other->Visible());
        SetReadOnly(other->ReadOnly());
    }
}

void TVtPermaParts::InternalMove(int curIndex, int newIndex)
{
    TPermaParts::InternalMove(curIndex, newIndex);
    if (auto* owner = dynamic_cast<TVtContainerOwner*>(Owner()))
        owner->AfterMoveDetail(this, curIndex, newIndex);
}

void RegisterVtPermaAttributeClasses()
{
    // Registers each of the nine attribute classes, so each can be created through the registry.
    RegisterPermaClass<TVtPermaString>();
    RegisterPermaClass<TVtPermaMemo>();
    RegisterPermaClass<TVtPermaInteger>();
    RegisterPermaClass<TVtPermaFloat>();
    RegisterPermaClass<TVtPermaBoolean>();
    RegisterPermaClass<TVtPermaDateTime>();
    RegisterPermaClass<TVtPermaReference>();
    RegisterPermaClass<TVtPermaReferences>();
    RegisterPermaClass<TVtPermaParts>();
}

}  // namespace corvix
