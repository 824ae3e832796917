#pragma once

// The field definitions of an object dataset derived from its object class: every published
// property becomes a field named by its property path, object-typed properties are followed into
// their own properties ("Owner.Name"), and the containers of persistent classes become nested
// dataset fields. Fields are then set up from the class model's attribute metadata.

#include "Object.h"
#include "Reflection.h"
#include "db/Fields.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace corvix {

class TPermaAttributeMetadata;

class TPermaExposerEnums {
    Q_GADGET
public:
    // foObjects: an object-typed property is a field of its own (the object reference as a
    // 64-bit number, ObjectNumber), and "Self" holds the record's object; foThorough: the
    // properties of object-typed properties become fields too; foRecurseNesting: a nested
    // dataset also gets its class's containers.
    enum TPermaFieldOption { foObjects = 1, foThorough = 2, foRecurseNesting = 4 };
    Q_DECLARE_FLAGS(TPermaFieldOptions, TPermaFieldOption)
    Q_FLAG(TPermaFieldOptions)
};
Q_DECLARE_OPERATORS_FOR_FLAGS(TPermaExposerEnums::TPermaFieldOptions)
// The persistence model has field options of its own (required, indexed ...); these are the
// datasets'.
using TPermaExposerFieldOptions = TPermaExposerEnums::TPermaFieldOptions;
using enum TPermaExposerEnums::TPermaFieldOption;

inline constexpr int DefaultStringFieldSize = 255;
inline constexpr int DefaultStringDisplayWidth = 12;
inline constexpr int BcdFieldPrecision = 18;
inline constexpr int BcdFieldScale = 4;
// How deep an expansion follows object-typed properties, whatever the inclusion check says.
inline constexpr int MaxFieldPathDepth = 16;

// Builds the field definitions of an object class into a list of definitions.
class TPermaFieldDefBuilder {
public:
    explicit TPermaFieldDefBuilder(TFieldDefs* fieldDefs) : fieldDefs_(fieldDefs) {}

    TPermaExposerFieldOptions Options = foThorough;
    // A nested dataset: its class's containers only with foRecurseNesting.
    bool Nested = false;
    // Wide strings and wide memos in place of strings and memos.
    bool UseUnicode = false;
    // Whether a field of that name goes in; Default is the answer without other knowledge.
    std::function<bool(const QString& fieldName, bool defaultAnswer)> IncludeField;
    // True skips the object-typed property named by the field name, with everything below it.
    std::function<bool(const QString& fieldName)> AddClassFieldDef;
    // Called for each definition added, its string size already set from the metadata.
    std::function<void(TFieldDef* fieldDef)> InitFieldDef;

    // Adds "Self" (with foObjects) and the fields of the class, then sorts them by name unless
    // keepOrder.
    void Build(TClass objectClass, bool keepOrder = false);

private:
    void ExpandClass(const QString& prefix, TClass cls, int depth);
    void AddObjectProperty(const QString& prefix, const TPropInfo* prop, TClass cls, int depth);
    void AddProperty(const QString& prefix, const TPropInfo* prop, TClass cls, int depth);
    void AddContainerFields(const QString& prefix, TClass cls);
    void AddDef(const QString& name, TFieldType type, bool readOnly, int size = 0);
    bool Includes(const QString& name, bool defaultAnswer) const;
    TFieldType TextType() const { return UseUnicode ? ftWideString : ftString; }
    TPermaAttributeMetadata* MetadataOf(TClass cls, const QString& name) const;

    TFieldDefs* fieldDefs_;
    TClass objectClass_ = nullptr;
    // "Class.Property" of the object-typed properties being expanded along the current chain.
    QStringList guard_;
};

// The attribute metadata of a property path on a class: the path before the last "." must end
// in an object-typed property of a persistent class (moving instance along when given), whose
// members (inherited ones included) hold the last name. Null when any step fails.
TPermaAttributeMetadata* FindAttributeMetadataByPath(TClass cls, const QString& path, TObject** instance = nullptr);
// The metadata of a field name on an object class, looked for on the class and then on its
// persistent ancestors.
TPermaAttributeMetadata* FieldAttributeMetadata(TClass objectClass, const QString& fieldName);
// The characters a valid-characters text admits: "a..z" is the range from a to z, any other
// character stands for itself ("..a" is the point and a).
TFieldChars ValidCharsFromString(const QString& text);
// The field's edit mask and valid characters from the metadata of its path on a persistent
// object; nothing for another object.
void SetupFieldFromMetadata(TObject* object, TField* field);
// The display width, currency look and label of a field from the metadata of its path.
void InitFieldFromMetadata(TClass objectClass, TField* field);

}  // namespace corvix
