#include "VtPermaDeclare.h"

#include "Formats.h"
#include "PermaModel.h"
#include "VtPermaMessages.h"

namespace corvix {

namespace {

// CheckValid of the attribute as the first of the kinds it is; false for none of them.
template <class... A>
bool CheckValidAs(TPermaAttribute* attribute, TStringList* errorList, const QString& attributeDescription)
{
    return ([&] {
        auto* typed = dynamic_cast<A*>(attribute);
        if (typed)
            typed->CheckValid(errorList, attributeDescription);
        return typed != nullptr;
    }() || ...);
}

}  // namespace

void CheckAttributeValues(TVtPermaObject* object, TStringList* errorList)
{
    // The class's attributes and its ancestors' (a child class has none of its own), but not the
    // base's Description and UpdateTimeStamp, which TVtPermaObject::CheckValues checks.
    TPermaAttributeMap* members = object->LoadMetadata()->MemberMap();
    for (int i = 0; i < members->Count(); ++i) {
        TPermaAttributeMetadata* metadata = members->Items(i);
        if (metadata->ClassMetadataName() == u"TVtPermaObject")
            continue;
        if (TPermaAttribute* attribute = object->FindAttribute(metadata->GetName()))
            CheckValidAs<TVtPermaString, TVtPermaMemo, TVtPermaInteger, TVtPermaFloat, TVtPermaBoolean,
                         TVtPermaDateTime, TVtPermaReference, TVtPermaReferences, TVtPermaParts>(
                attribute, errorList, metadata->DisplayLabel());
    }
}

QString AttributeCheckName(TVtPermaObject* object, const QString& attributeName)
{
    // CheckValid names an attribute by the label it is given, else by its name.
    const TPermaAttributeMetadata* metadata = object->LoadMetadata()->MemberMap()->Find(attributeName);
    const QString label = metadata ? metadata->DisplayLabel() : QString();
    return label.isEmpty() ? attributeName : label;
}

QString RequiredAttributeLine(TVtPermaObject* object, const QString& attributeName)
{
    return Format(VtPermaMessages::ERR_FIELD_REQUIRED(), {AttributeCheckName(object, attributeName)});
}

}  // namespace corvix
