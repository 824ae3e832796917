/*
 * Supplies each common-model class with the answers its class-model entry cannot give, and builds
 * its objects from that entry. FindQxClassAnswers maps a class, or its nearest ancestor, to one of
 * ten static TQxClassAnswers by class name. TQxModelInfo binds those answers once at construction
 * and combines them with the model's own attribute entries to give help numbers, labels, the Id
 * size and container counts. The qxmodel steps create, lay out and look up each object's
 * attributes from the same entries. The role-privilege hooks keep each privilege's AccessRole in
 * step with the role's list, and RegisterMFrameworkMetadata merges the compiled model resource
 * into the process class model once.
 */
#include "MFramework.h"

#include "Exceptions.h"
#include "PermaContainers.h"
#include "PermaElements.h"
#include "PermaModel.h"
#include "PermaRegistry.h"
#include "VtPermaStartup.h"
#include "VtStrUtils.h"

#include <QHash>

#include <memory>

namespace corvix {

namespace {

// The stored model classes and their embedded parts: the help base of each (10000 times the
// class's help number), the Id size, the description's display size and the labels the program
// shows beyond the model's display labels.
const TQxClassAnswers FunctionAnswers{
    "TFunction",
    "Functions of the application",
    10000,
    32,
    40,
    {"Function Id"},
    {"Function description", "Description"},
    {{.Name = "EditFormClass", .EditCaption = "Edit form class"},
     {.Name = "InsertFormClass", .EditCaption = "Insert form class"},
     {.Name = "POClassName", .EditCaption = "PermaObject class"},
     {.Name = "FirstAction", .EditCaption = "First action"},
     {.Name = "RefreshFields", .EditCaption = "Auto refresh fields"},
     {.Name = "PermanentWhereCond", .EditCaption = "Permament filter", .ColumnTitle = "Permanent filter"},
     {.Name = "ModalEdit", .EditCaption = "Modal edit form"},
     {.Name = "ModalInsert", .EditCaption = "Modal insert form"},
     {.Name = "ReferenceStopLevel", .EditCaption = "Reference stop level"},
     {.Name = "LargeTable", .EditCaption = "Large table management"},
     {.Name = "RequestedLoadMode", .EditCaption = "Requested Load Mode"}}};

// The second Id label fills the edit caption, and the empty column title then repeats it, so the
// Id column shows "Codice" under the display label "ID".
const TQxClassAnswers MenuItemAnswers{"TMenuItem",
                                      "Menu items",
                                      30000,
                                      32,
                                      30,
                                      {"ID", "Codice"},
                                      {"Menu item description", "Menu item"},
                                      {{.Name = "User", .Invisible = true},
                                       {.Name = "Favorites", .EditCaption = "Favourite"},
                                       {.Name = "TreeHide", .EditCaption = "Hidden in treeview"}}};

// With no views, every own attribute's caption and title fall back to the model's display label in
// LabelTexts.
const TQxClassAnswers ProfileAnswers{"TProfile",           "Users profiles for Access Controls",   40000, 32, 100,
                                     {"Id profile", "Id"}, {"Profile description", "Description"}, {}};

// Password (size 128 in the model) holds an Argon2id string, never the clear text.
const TQxClassAnswers UserAnswers{
    "TUser",
    "Application Users",
    70000,
    32,
    40,
    {"Username"},
    {"Surname and name"},
    {{.Name = "Profile", .EditCaption = "Profile"}, {.Name = "System", .Invisible = true}}};

const TQxClassAnswers FuncFilterAnswers{"TFuncFilter", "Filters options for function", 110000, 32, 40,
                                        {"Id"},        {"Page description"},           {}};

const TQxClassAnswers FuncRoleAnswers{"TFuncRole", "Groups for function", 120000, 32, 40,
                                      {"Id"},      {"Role description"},  {}};

const TQxClassAnswers LanguageAnswers{
    "TLanguage", "Users Language", 130000, 2, 20, {"Language Id", "Id"}, {"Language description", "Description"}, {}};

// Only the role's answers set DetailReferences, to 1, matching the single index that
// TAccessRole::GetDetailReference serves; the other classes keep the default 0.
const TQxClassAnswers AccessRoleAnswers{
    "TAccessRole", "Roles for Access Control", 140000, 32, 100, {"Id"}, {"Description"}, {}, 1};

const TQxClassAnswers AccessPrivilegeAnswers{
    "TAccessPrivilege",
    "Access Privileges",
    150000,
    0,
    100,
    {"Id"},
    {"Description"},
    {{.Name = "GrantModes", .EditCaption = "Grant Modes", .ColumnTitle = "Modes"},
     {.Name = "AccessDenied", .EditCaption = "Access Denied", .ColumnTitle = "Denied"},
     {.Name = "AccessRole", .Invisible = true}}};

const TQxClassAnswers FuncDetailsAnswers{"TFuncDetails", "Details of function", 160000, 32, 40,
                                         {"Id"},         {"Page description"},  {}};

QString Text(const char* text)
{
    // The answers' C strings are read as Latin-1, one character per byte.
    return QString::fromLatin1(text);
}

std::unique_ptr<TPermaAttribute> NewAttribute(TPermaAttributeType type)
{
    // Maps a model attribute kind to a new, not yet owned attribute object. Any other kind gives
    // null, which CreateAttributes turns into an EPermaError.
    switch (type) {
    case atString: return std::make_unique<TVtPermaString>();
    case atMemo: return std::make_unique<TVtPermaMemo>();
    case atBoolean: return std::make_unique<TVtPermaBoolean>();
    case atInteger: return std::make_unique<TVtPermaInteger>();
    case atReference: return std::make_unique<TVtPermaReference>();
    case atReferences: return std::make_unique<TVtPermaReferences>();
    case atParts: return std::make_unique<TVtPermaParts>();
    default: return {};
    }
}

bool IsContainerType(TPermaAttributeType type)
{
    // Only reference lists and parts count as containers, so ContainerCount and DetailContainer
    // count and index among these alone, in model order.
    return type == atReferences || type == atParts;
}

// Calls visit with the attribute as its business kind.
template <class Visit>
void VisitAttribute(TPermaAttribute* attribute, TPermaAttributeType type, Visit visit)
{
    // Each case hands the lambda the concrete type, so the SetUpAttributes lambda is instantiated
    // per type and can test which setters it has. An unknown kind visits nothing.
    switch (type) {
    case atString: visit(CheckedCast<TVtPermaString>(attribute)); break;
    case atMemo: visit(CheckedCast<TVtPermaMemo>(attribute)); break;
    case atBoolean: visit(CheckedCast<TVtPermaBoolean>(attribute)); break;
    case atInteger: visit(CheckedCast<TVtPermaInteger>(attribute)); break;
    case atReference: visit(CheckedCast<TVtPermaReference>(attribute)); break;
    case atReferences: visit(CheckedCast<TVtPermaReferences>(attribute)); break;
    case atParts: visit(CheckedCast<TVtPermaParts>(attribute)); break;
    default: break;
    }
}

[[noreturn]] void RaiseNotOfTheModel(const QString& className)
{
    // Always throws, which lets callers such as AnswersOf go on as though the answers were found.
    throw EPermaError(QStringLiteral("La classe %1 non appartiene al modello comune").arg(className));
}

const TQxClassAnswers& AnswersOf(TVtPermaObject* object)
{
    // The lookup climbs the superclass chain, so a child class such as TQxUser gets TUser's
    // answers.
    const TQxClassAnswers* answers = FindQxClassAnswers(object->ClassType());
    if (!answers)
        RaiseNotOfTheModel(object->ClassName());
    return *answers;
}

// The own attribute entries of the model class, in the model's order; null when the process model
// has no entry for it.
TPermaAttributeMetadatas* ModelAttributes(const TQxClassAnswers& answers)
{
    // Looked up by the answers' class name, so a child class reads its parent's own attribute
    // entries.
    TPermaClassMetadata* cls = FindModelClassMetadata(Text(answers.Name));
    return cls ? cls->AttributeMetadatas() : nullptr;
}

// The own attribute entry of that name (A-Z folded) and its index in the model's order; null and
// -1 when there is none.
TPermaAttributeMetadata* ModelAttribute(const TQxClassAnswers& answers, const QString& name, int* index = nullptr)
{
    TPermaAttributeMetadatas* own = ModelAttributes(answers);
    // The null check sits in the loop condition, so a class missing from the process model finds
    // no attribute instead of failing.
    for (int i = 0; own && i < own->Count(); ++i)
        if (SameTextNoCase(name, own->Items(i)->GetName())) {
            if (index)
                *index = i;
            return own->Items(i);
        }
    // Setting -1 lets GetPropHelpContext tell "no own attribute" apart from index 0.
    if (index)
        *index = -1;
    return nullptr;
}

// The containers among the own attributes, in the model's order.
QList<TPermaAttributeMetadata*> ModelContainers(const TQxClassAnswers& answers)
{
    QList<TPermaAttributeMetadata*> containers;
    TPermaAttributeMetadatas* own = ModelAttributes(answers);
    for (int i = 0; own && i < own->Count(); ++i)
        if (IsContainerType(own->Items(i)->AttributeType()))
            containers << own->Items(i);
    return containers;
}

// Each empty label takes the one before it. For a view with only an edit caption, the column title
// repeats that caption; for no view at all, all three are the model's display label.
void LabelTexts(const QString& displayLabel, const char* editCaption, const char* columnTitle, QString labels[3])
{
    labels[0] = displayLabel;
    // Dereferencing needs non-null pointers; the struct defaults and the "" that LabelsOf passes
    // without a view provide them.
    labels[1] = *editCaption ? Text(editCaption) : displayLabel;
    labels[2] = *columnTitle ? Text(columnTitle) : labels[1];
}

// Shared by every class; the empty caption and title both become "Update TimeStamp".
const TQxLabels TimeStampLabels{"Update TimeStamp"};

}  // namespace

// --- the answers -------------------------------------------------------------------------------

const TQxAttributeView* TQxClassAnswers::FindView(const QString& name) const
{
    // Linear search with A-Z folding; the first view of a matching name wins.
    for (const TQxAttributeView& view : Views)
        if (SameTextNoCase(name, Text(view.Name)))
            return &view;
    return nullptr;
}

const std::vector<const TQxClassAnswers*>& QxClassAnswers()
{
    // Built once on first call. This order is the one in which the name map below is filled.
    static const std::vector<const TQxClassAnswers*> answers{
        &FunctionAnswers,        &MenuItemAnswers,   &ProfileAnswers,  &UserAnswers,
        &FuncFilterAnswers,      &FuncRoleAnswers,   &LanguageAnswers, &AccessRoleAnswers,
        &AccessPrivilegeAnswers, &FuncDetailsAnswers};
    return answers;
}

const TQxClassAnswers* FindQxClassAnswers(TClass cls)
{
    // The name map is built once, as a function-local static, from the ten answers.
    static const QHash<QString, const TQxClassAnswers*> byName = [] {
        QHash<QString, const TQxClassAnswers*> map;
        for (const TQxClassAnswers* answers : QxClassAnswers())
            map.insert(Text(answers->Name), answers);
        return map;
    }();
    // The search starts at cls itself, so an exact match wins over an ancestor. Reaching a null
    // superclass ends it with null.
    for (TClass c = cls; c; c = c->superClass())
        if (const TQxClassAnswers* answers = byName.value(ClassNameOf(c)))
            return answers;
    return nullptr;
}

// --- class operations --------------------------------------------------------------------------

TQxModelInfo::TQxModelInfo(TClass cls) : TVtPermaObjectInfo(cls), answers_(FindQxClassAnswers(cls))
{
    // A class with no answers up its chain cannot take this info, so construction throws rather
    // than leave answers_ null for every getter to dereference.
    if (!answers_)
        RaiseNotOfTheModel(ClassNameOf(cls));
}

QString TQxModelInfo::GetClassDescription() const
{
    return Text(answers_->Description);
}

int TQxModelInfo::GetPropHelpContext(const QString& propertyName) const
{
    const int inherited = TVtPermaObjectInfo::GetPropHelpContext(propertyName);
    // Example with help base 150000: an empty name gives 150000, Id 150001, Description 150002 and
    // UpdateTimeStamp 150003. The own attribute at model index 0 gives 150004, index 1 gives
    // 150005, and any other name keeps the inherited number.
    if (propertyName.isEmpty())
        return answers_->HelpBase;
    static const char* const base[] = {"Id", "Description", "UpdateTimeStamp"};
    for (int i = 0; i < 3; ++i)
        if (SameTextNoCase(propertyName, Text(base[i])))
            return answers_->HelpBase + i + 1;
    int index = -1;
    ModelAttribute(*answers_, propertyName, &index);
    return index >= 0 ? answers_->HelpBase + index + 4 : inherited;
}

int TQxModelInfo::GetIDSize() const
{
    return answers_->IdSize;
}

bool TQxModelInfo::LabelsOf(const QString& propertyName, QString labels[3]) const
{
    const TQxLabels* fixed = nullptr;
    // Id, Description and UpdateTimeStamp take their labels from the answers rather than from the
    // model, since they are not among the class's own attributes.
    if (SameTextNoCase(propertyName, QStringLiteral("Id")))
        fixed = &answers_->IdLabels;
    else if (SameTextNoCase(propertyName, QStringLiteral("Description")))
        fixed = &answers_->DescriptionLabels;
    else if (SameTextNoCase(propertyName, QStringLiteral("UpdateTimeStamp")))
        fixed = &TimeStampLabels;
    if (fixed) {
        LabelTexts(Text(fixed->DisplayLabel), fixed->EditCaption, fixed->ColumnTitle, labels);
        return true;
    }
    // Any other name must be an own attribute in the model; otherwise the answer is false and each
    // getter keeps the inherited text.
    const TPermaAttributeMetadata* attribute = ModelAttribute(*answers_, propertyName);
    if (!attribute)
        return false;
    const TQxAttributeView* view = answers_->FindView(propertyName);
    // A view can only replace the caption and the title; the display label always comes from the
    // model entry.
    LabelTexts(attribute->DisplayLabel(), view ? view->EditCaption : "", view ? view->ColumnTitle : "", labels);
    return true;
}

QString TQxModelInfo::GetDisplayLabel(const QString& propertyName) const
{
    // The inherited answer is fetched in any case but returned only when LabelsOf answers false.
    const QString inherited = TVtPermaObjectInfo::GetDisplayLabel(propertyName);
    QString labels[3];
    return LabelsOf(propertyName, labels) ? labels[0] : inherited;
}

QString TQxModelInfo::GetEditCaption(const QString& propertyName) const
{
    const QString inherited = TVtPermaObjectInfo::GetEditCaption(propertyName);
    QString labels[3];
    return LabelsOf(propertyName, labels) ? labels[1] : inherited;
}

QString TQxModelInfo::GetColumnTitle(const QString& propertyName) const
{
    const QString inherited = TVtPermaObjectInfo::GetColumnTitle(propertyName);
    QString labels[3];
    return LabelsOf(propertyName, labels) ? labels[2] : inherited;
}

int TQxModelInfo::ContainerCount() const
{
    // Counts only the reference lists and parts among the class's own attributes, the same list
    // DetailContainer indexes.
    return int(ModelContainers(*answers_).size());
}

int TQxModelInfo::DetailReferencesCount() const
{
    return answers_->DetailReferences;
}

// --- steps of the model classes ----------------------------------------------------------------

namespace qxmodel {

void CreateAttributes(TVtPermaObject* object)
{
    // Runs from BeforeCreateAttributes, before the base creates its attributes, and fills every
    // declared attribute field named in the model.
    TPermaAttributeMetadatas* own = ModelAttributes(AnswersOf(object));
    for (int i = 0; own && i < own->Count(); ++i) {
        TPermaAttributeMetadata* metadata = own->Items(i);
        // A model attribute with no declared field of that name, or of a kind NewAttribute does
        // not make, raises EPermaError naming the attribute and the class.
        const TPermaAttributeField* field = object->ClassInfo().FindAttributeField(metadata->GetName());
        std::unique_ptr<TPermaAttribute> made = NewAttribute(metadata->AttributeType());
        if (!field || !made)
            throw EPermaError(QStringLiteral("Attributo '%1' non trovato per la classe %2 ")
                                  .arg(metadata->GetName(), object->ClassName()));
        // The owner is set and the field takes the pointer before release, so an exception from
        // Set still frees the attribute through the unique_ptr. After release the object holds it.
        made->SetOwner(object);
        TPermaAttributeFieldRef(object, field).Set(made.get());
        made.release();
    }
}

void SetUpAttributes(TVtPermaObject* object)
{
    const TQxClassAnswers& answers = AnswersOf(object);
    // Description takes position 1 and the hidden UpdateTimeStamp position 2; own attributes
    // follow from 3 in model order, so model index 0 gets 3 and index 4 gets 7.
    object->Description_->SetPosition(1);
    object->Description_->SetDisplaySize(answers.DescriptionWidth);
    object->UpdateTimeStamp_->SetPosition(2);
    object->UpdateTimeStamp_->SetDisplaySize(19);
    object->UpdateTimeStamp_->SetVisible(false);
    TPermaAttributeMetadatas* own = ModelAttributes(answers);
    for (int i = 0; own && i < own->Count(); ++i) {
        TPermaAttributeMetadata* metadata = own->Items(i);
        const int position = i + 3;
        const TQxAttributeView* view = answers.FindView(metadata->GetName());
        VisitAttribute(object->FindAttribute(metadata->GetName()), metadata->AttributeType(), [&](auto* typed) {
            typed->SetPosition(position);
            // Only attribute types that have SetDisplaySize take the model's display width; for
            // the others the branch is discarded at compile time.
            if constexpr (requires { typed->SetDisplaySize(0); })
                typed->SetDisplaySize(metadata->DisplayWidth());
            // Required and hidden are only switched on here, never off, so a flag already set
            // stays as it was.
            if (metadata->IsRequired())
                typed->SetRequired(true);
            if (view && view->Invisible)
                typed->SetVisible(false);
        });
    }
}

TPermaAttribute* OwnAttribute(TVtPermaObject* object, const QString& propertyName)
{
    const TPermaAttributeMetadata* attribute = ModelAttribute(AnswersOf(object), propertyName);
    // The model's own spelling of the name is used for the lookup, so a query in any A-Z case
    // reaches the attribute. A name outside the own attributes gives null, and the macro falls
    // back to TVtPermaObject::GetAttribute.
    return attribute ? object->FindAttribute(attribute->GetName()) : nullptr;
}

TPermaContainer* DetailContainer(TVtPermaObject* object, int index)
{
    const QList<TPermaAttributeMetadata*> containers = ModelContainers(AnswersOf(object));
    // The index counts containers only, in model order. An index out of range gives null, and so
    // does an attribute that is not a TPermaContainer.
    if (index < 0 || index >= containers.size())
        return nullptr;
    return dynamic_cast<TPermaContainer*>(object->FindAttribute(containers[index]->GetName()));
}

}  // namespace qxmodel

// --- accessors ---------------------------------------------------------------------------------

CORVIX_VT_CONTAINER_IMPL(TAccessRole, TAccessPrivilege, AccessPrivileges)
CORVIX_VT_REFERENCE_IMPL(TAccessPrivilege, TAccessRole, AccessRole)
CORVIX_VT_CONTAINER_IMPL(TProfile, TAccessRole, AccessRoles)
CORVIX_VT_REFERENCE_IMPL(TUser, TProfile, Profile)
CORVIX_VT_REFERENCE_IMPL(TUser, TLanguage, Language)
CORVIX_VT_CONTAINER_IMPL(TFunction, TFuncFilter, FilterPages)
CORVIX_VT_CONTAINER_IMPL(TFunction, TFuncRole, Roles)
CORVIX_VT_CONTAINER_IMPL(TFunction, TFuncDetails, DetailPages)
CORVIX_VT_REFERENCE_IMPL(TMenuItem, TUser, User)
CORVIX_VT_REFERENCE_IMPL(TMenuItem, TFunction, ID_Function)
CORVIX_VT_CONTAINER_IMPL(TMenuItem, TMenuItem, SubItems)

// --- the role-privilege relation ---------------------------------------------------------------

void TAccessRole::GetDetailReference(int index, TVtPermaReferences*& references, QString& masterAttribName)
{
    // Index 0 is the only detail reference: the privilege list, whose members point back through
    // their AccessRole attribute. Any other index gives null and an empty name.
    references = index == 0 ? AccessPrivileges_ : nullptr;
    masterAttribName = index == 0 ? QStringLiteral("AccessRole") : QString();
}

void TAccessRole::BeforeContentChange(TPermaContainer* container, TPermaContentChangeType changeType, int index,
                                      TPermaObject* object)
{
    TVtPermaObject::BeforeContentChange(container, changeType, index, object);
    // Only a removal from the privilege list at a valid index is handled. It runs before the
    // removal, so Items(index) still returns the leaving privilege.
    if (container != AccessPrivileges_ || changeType != ctRemove || index < 0 || index >= container->Count())
        return;
    auto* privilege = dynamic_cast<TAccessPrivilege*>(container->Items(index));
    // The link is cleared only when it points at this role, so a privilege that already belongs to
    // another role keeps that link.
    if (privilege && privilege->AccessRole_->Value() == this)
        privilege->SetAccessRole(nullptr);
}

void TAccessRole::AfterContentChange(TPermaContainer* container, TPermaContentChangeType changeType, int index,
                                     TPermaObject* object)
{
    TVtPermaObject::AfterContentChange(container, changeType, index, object);
    // Runs after the add, when the new privilege sits at index. It joins this role only when its
    // AccessRole is empty and never replaces a role it already has.
    if (container != AccessPrivileges_ || changeType != ctAdd || index < 0 || index >= container->Count())
        return;
    auto* privilege = dynamic_cast<TAccessPrivilege*>(container->Items(index));
    if (privilege && !privilege->AccessRole_->HasReference())
        privilege->SetAccessRole(this);
}

void TAccessRole::AfterAssign()
{
    TVtPermaObject::AfterAssign();
    // Clearing after the base assign leaves the copy with an empty privilege list.
    AccessPrivileges_->Clear();
}

void TAccessRole::BeforeDispose()
{
    TVtPermaObject::BeforeDispose();
    VtDisposeReferences(AccessPrivileges_, caFail);
}

void TAccessPrivilege::GetReferenceToMaster(int index, TVtPermaReference*& masterReference,
                                            QString& masterContainerName)
{
    // The single master link, as ReferenceToMasterCount answers 1: AccessRole, paired with the
    // role's AccessPrivileges container.
    masterReference = index == 0 ? AccessRole_ : nullptr;
    masterContainerName = index == 0 ? QStringLiteral("AccessPrivileges") : QString();
}

// --- class model -------------------------------------------------------------------------------

void RegisterMFrameworkMetadata()
{
    // The base metadata is registered first. An existing TFunction entry marks the model as
    // already merged, so repeated calls do nothing.
    RegisterVtPermaObjectMetadata();
    TPermaClassMetadatas* classes = GetClassModel()->ClassMetadatas();
    if (classes->Find(QStringLiteral("TFunction")))
        return;
    // The model classes, their child classes and the classes described without code.
    TPermaModel model;
    // When LoadModelResource answers false, nothing is merged and the class model stays as it was.
    if (LoadModelResource(&model, QStringLiteral("QxModel.Model")))
        GetClassModel()->MergeFrom(model.ClassMetadatas());
}

void InitializeMFramework()
{
    // POClassPrefix yields an assignable process-wide value; from here on it holds "Qx".
    POClassPrefix() = QxClassPrefix();
}

}  // namespace corvix
