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

using K = TQxKind;

// The stored model classes and their embedded parts, with the help base of each (10000 times the
// class's help number) and the labels the program shows.
const TQxClassDesc FunctionDesc{
    "TFunction",
    "QxFUNCTION",
    "Functions of the application",
    10000,
    32,
    40,
    {"Function Id"},
    {"Function description", "Description"},
    {
        {.Name = "ExtendedDescription",
         .Kind = K::Memo,
         .Width = 200,
         .Column = "DXEXT",
         .Labels = {"Extended description"}},
        {.Name = "FormClass",
         .Kind = K::String,
         .Size = 50,
         .Width = 50,
         .Column = "FORMCLASS",
         .Labels = {"Management form"}},
        {.Name = "EditFormClass",
         .Kind = K::String,
         .Size = 50,
         .Width = 50,
         .Column = "EDITFORMCLASS",
         .Labels = {"Alternative form, for insert/edit", "Edit form class"}},
        {.Name = "InsertFormClass",
         .Kind = K::String,
         .Size = 50,
         .Width = 50,
         .Column = "INSERTFORMCLASS",
         .Labels = {"Alternative form, for insert", "Insert form class"}},
        {.Name = "POClassName",
         .Kind = K::String,
         .Size = 50,
         .Width = 50,
         .Column = "CLASS_PO",
         .Labels = {"PermaObject class to manage", "PermaObject class"}},
        {.Name = "FirstAction",
         .Kind = K::String,
         .Size = 40,
         .Width = 40,
         .Column = "FIRSTACTION",
         .Labels = {"Name of the first action after showing the form", "First action"}},
        {.Name = "CustomParameters",
         .Kind = K::Memo,
         .Width = 100,
         .Column = "CUSTOMPARAMETERS",
         .Labels = {"Optional parameters"}},
        {.Name = "Flag_Menu",
         .Kind = K::Boolean,
         .Width = 5,
         .Required = true,
         .Column = "FLAGMENU",
         .Labels = {"Visible in tree view"}},
        {.Name = "ImageIndex",
         .Kind = K::Integer,
         .Width = 10,
         .Required = true,
         .Column = "IMAGEINDEX",
         .Default = "0",
         .Labels = {"Image index"}},
        {.Name = "WhereCond", .Kind = K::Memo, .Width = 100, .Column = "WHERECOND", .Labels = {"Global filter"}},
        {.Name = "WhereCondDesc",
         .Kind = K::String,
         .Size = 100,
         .Width = 50,
         .Column = "WHERECONDDESC",
         .Labels = {"Global filter description"}},
        {.Name = "OrderBy", .Kind = K::String, .Size = 250, .Width = 100, .Column = "ORDERBY", .Labels = {"Order by"}},
        {.Name = "RefreshFields",
         .Kind = K::Memo,
         .Width = 40,
         .Column = "REFRESHFIELDS",
         .Labels = {"Fields for the autorefresh of the map", "Auto refresh fields"}},
        {.Name = "PermanentWhereCond",
         .Kind = K::Boolean,
         .Width = 5,
         .Column = "PERMANENTWHERE",
         .Labels = {"Global permanent filter", "Permament filter", "Permanent filter"}},
        {.Name = "ConfigMode", .Kind = K::Boolean, .Width = 5, .Column = "CONFIGMODE", .Labels = {"Config mode (XML)"}},
        {.Name = "ModalForm", .Kind = K::Boolean, .Width = 5, .Column = "MODALFORM", .Labels = {"Modal form"}},
        {.Name = "ModalEdit",
         .Kind = K::Boolean,
         .Width = 5,
         .Column = "MODALEDIT",
         .Labels = {"Modal form, for insert/edit", "Modal edit form"}},
        {.Name = "ModalInsert",
         .Kind = K::Boolean,
         .Width = 5,
         .Column = "MODALINSERT",
         .Labels = {"Modal form for insert", "Modal insert form"}},
        {.Name = "ActiveFilterPage",
         .Kind = K::Integer,
         .Width = 3,
         .Column = "ACTIVEFILTERPAGE",
         .Labels = {"Active filter page"}},
        {.Name = "ActiveRole", .Kind = K::Integer, .Width = 3, .Column = "ACTIVEROLE", .Labels = {"Active role"}},
        {.Name = "ReferenceStopLevel",
         .Kind = K::Integer,
         .Width = 3,
         .Column = "REFSTOPLEVEL",
         .Default = "1",
         .Labels = {"Reference stop level for exposer", "Reference stop level"}},
        {.Name = "AllDetailFields",
         .Kind = K::Boolean,
         .Width = 5,
         .Column = "ALLDETAILFIELDS",
         .Labels = {"Show all reference fields"}},
        {.Name = "LargeTable",
         .Kind = K::Boolean,
         .Width = 5,
         .Column = "LARGETABLE",
         .Labels = {"Large table management (many data)", "Large table management"}},
        {.Name = "FilterPages",
         .Kind = K::Parts,
         .Column = "FILTERPAGES",
         .ObjectClass = "TQxFuncFilter",
         .Labels = {"Page filters"}},
        {.Name = "Roles", .Kind = K::Parts, .Column = "ROLES", .ObjectClass = "TQxFuncRole", .Labels = {"Roles"}},
        {.Name = "HelpContext", .Kind = K::Integer, .Width = 10, .Column = "HELPCONTEXT", .Labels = {"Help page"}},
        {.Name = "RequestedLoadMode",
         .Kind = K::String,
         .Size = 15,
         .Width = 15,
         .Column = "REQLOADMODE",
         .Labels = {"Requested Load Mode for main selector", "Requested Load Mode"}},
        {.Name = "DetailPages", .Kind = K::Parts, .ObjectClass = "TQxFuncDetails", .Labels = {"Detail Pages"}},
        {.Name = "ActiveDetailPage",
         .Kind = K::Integer,
         .Width = 3,
         .Column = "ACTIVEDETAILPAGE",
         .Labels = {"Active Detail Page"}},
    }};

const TQxClassDesc MenuItemDesc{
    "TMenuItem",
    "MENUITEM",
    "Menu items",
    30000,
    32,
    30,
    {"ID", "Codice"},
    {"Menu item description", "Menu item"},
    {
        {.Name = "RootIndex", .Kind = K::Integer, .Width = 10, .Column = "ROOTINDEX", .Labels = {"Root index"}},
        {.Name = "Hint", .Kind = K::String, .Size = 200, .Width = 200, .Column = "HINT", .Labels = {"Hint"}},
        {.Name = "ShortCut",
         .Kind = K::String,
         .Size = 20,
         .Width = 20,
         .Column = "SHORTCUT",
         .Labels = {"Keyboard Shortcut"}},
        {.Name = "User",
         .Kind = K::Reference,
         .Column = "USER",
         .ObjectClass = "TQxUser",
         .Invisible = true,
         .Labels = {"User"}},
        {.Name = "ID_Function",
         .Kind = K::Reference,
         .Column = "IDFUNCTION",
         .ObjectClass = "TQxFunction",
         .Labels = {"Function to execute"}},
        {.Name = "SubItems",
         .Kind = K::References,
         .Column = "SUBITEMS",
         .ObjectClass = "TQxMenuItem",
         .Labels = {"Menu Sub items"}},
        {.Name = "Favorites",
         .Kind = K::Boolean,
         .Width = 5,
         .Required = true,
         .Column = "FAVORITES",
         .Labels = {"Favourite Item", "Favourite"}},
        {.Name = "TreeHide",
         .Kind = K::Boolean,
         .Width = 5,
         .Column = "TREEHIDE",
         .Labels = {"Hidden in then treeview of menu windows", "Hidden in treeview"}},
        {.Name = "Parameters", .Kind = K::Boolean, .Width = 5, .Column = "PARAMETERS", .Labels = {"Parameters"}},
    }};

const TQxClassDesc ProfileDesc{"TProfile",
                               "PROFILE",
                               "Users profiles for Access Controls",
                               40000,
                               32,
                               100,
                               {"Id profile", "Id"},
                               {"Profile description", "Description"},
                               {
                                   {.Name = "ExtendedDescription",
                                    .Kind = K::Memo,
                                    .Width = 50,
                                    .Column = "DXEXT",
                                    .Labels = {"Extended description"}},
                                   {.Name = "AccessRoles",
                                    .Kind = K::References,
                                    .Column = "ACCESSROLES",
                                    .ObjectClass = "TQxAccessRole",
                                    .Labels = {"Access Roles"}},
                               }};

// Password holds an Argon2id string (up to 127 characters), never the clear text.
const TQxClassDesc UserDesc{
    "TUser",
    "APPUSER",
    "Application Users",
    70000,
    32,
    40,
    {"Username"},
    {"Surname and name"},
    {
        {.Name = "Password", .Kind = K::String, .Size = 128, .Width = 40, .Column = "PASSWD", .Labels = {"Password"}},
        {.Name = "Profile",
         .Kind = K::Reference,
         .Required = true,
         .Column = "PROFILE",
         .ObjectClass = "TQxProfile",
         .Labels = {"User profile", "Profile"}},
        {.Name = "Language",
         .Kind = K::Reference,
         .Column = "LANGUAGE",
         .ObjectClass = "TQxLanguage",
         .Labels = {"Language"}},
        {.Name = "Administrator",
         .Kind = K::Boolean,
         .Width = 5,
         .Column = "ADMINISTRATOR",
         .Labels = {"Administrator"}},
        {.Name = "System",
         .Kind = K::Boolean,
         .Width = 5,
         .Column = "SYSYEM",
         .Invisible = true,
         .Labels = {"System management"}},
    }};

const TQxClassDesc FuncFilterDesc{
    "TFuncFilter",
    "",
    "Filters options for function",
    110000,
    32,
    40,
    {"Id"},
    {"Page description"},
    {
        {.Name = "FilterDescription", .Kind = K::String, .Size = 40, .Width = 40, .Labels = {"Filter description"}},
        {.Name = "FilterExpression", .Kind = K::String, .Size = 2048, .Width = 2048, .Labels = {"Filter expression"}},
        {.Name = "ImageIndex", .Kind = K::Integer, .Width = 3, .Labels = {"Image index"}},
    }};

const TQxClassDesc FuncRoleDesc{
    "TFuncRole",
    "",
    "Groups for function",
    120000,
    32,
    40,
    {"Id"},
    {"Role description"},
    {
        {.Name = "FilterExpression", .Kind = K::String, .Size = 2048, .Width = 2048, .Labels = {"Filter expression"}},
        {.Name = "ImageIndex", .Kind = K::Integer, .Width = 3, .Labels = {"Image index"}},
    }};

const TQxClassDesc LanguageDesc{
    "TLanguage",
    "LANGUAGE",
    "Users Language",
    130000,
    2,
    20,
    {"Language Id", "Id"},
    {"Language description", "Description"},
    {
        {.Name = "SeqNumber", .Kind = K::Integer, .Width = 10, .Column = "SEQ_NUMBER", .Labels = {"Seq Number"}},
    }};

const TQxClassDesc AccessRoleDesc{"TAccessRole",
                                  "ACCESSROLE",
                                  "Roles for Access Control",
                                  140000,
                                  32,
                                  100,
                                  {"Id"},
                                  {"Description"},
                                  {
                                      {.Name = "AccessPrivileges",
                                       .Kind = K::References,
                                       .Column = "ACCESSPRIVILEGES",
                                       .ObjectClass = "TQxAccessPrivilege",
                                       .Labels = {"Access Privileges"}},
                                  },
                                  1};

const TQxClassDesc AccessPrivilegeDesc{"TAccessPrivilege",
                                       "ACCESSPRIVILEGE",
                                       "Access Privileges",
                                       150000,
                                       0,
                                       100,
                                       {"Id"},
                                       {"Description"},
                                       {
                                           {.Name = "ResourceURI",
                                            .Kind = K::String,
                                            .Size = 500,
                                            .Width = 200,
                                            .Required = true,
                                            .Column = "RESOURCEURI",
                                            .Labels = {"Resource URI"}},
                                           {.Name = "GrantModes",
                                            .Kind = K::String,
                                            .Size = 20,
                                            .Width = 20,
                                            .Required = true,
                                            .Column = "GRANTMODES",
                                            .Labels = {"Grant Modes", "Grant Modes", "Modes"}},
                                           {.Name = "AccessDenied",
                                            .Kind = K::Boolean,
                                            .Width = 5,
                                            .Column = "ACCESSDENIED",
                                            .Labels = {"Access Denied", "Access Denied", "Denied"}},
                                           {.Name = "AccessRole",
                                            .Kind = K::Reference,
                                            .Required = true,
                                            .Column = "ACCESSROLE",
                                            .ObjectClass = "TQxAccessRole",
                                            .Invisible = true,
                                            .Labels = {"Access Role"}},
                                       }};

const TQxClassDesc FuncDetailsDesc{
    "TFuncDetails",
    "",
    "Details of function",
    160000,
    32,
    40,
    {"Id"},
    {"Page description"},
    {
        {.Name = "Containers", .Kind = K::String, .Size = 2048, .Width = 2048, .Labels = {"Containers to include"}},
        {.Name = "ImageIndex", .Kind = K::Integer, .Width = 3, .Labels = {"Image index"}},
    }};

// Classes the class model describes without code: attribute name, type, size, required, column,
// object class, default, edit mask and display width.
struct TDescribedAttribute {
    const char* Name;
    TPermaAttributeType Type;
    int Size = 0;
    bool Required = false;
    const char* Column = "";
    const char* ObjectClass = "";
    const char* Default = "";
    const char* EditMask = "";
    int Width = 0;
};

struct TDescribedClass {
    const char* Name;
    const char* Storage;
    std::vector<TDescribedAttribute> Attributes;
};

const std::vector<TDescribedClass>& DescribedClasses()
{
    static const std::vector<TDescribedClass> classes{
        {"TDocReport",
         "DOCREPORT",
         {
             {.Name = "Filename", .Type = atString, .Size = 50, .Required = true, .Column = "FILENAME", .Width = 50},
             {.Name = "DocumentType",
              .Type = atReference,
              .Required = true,
              .Column = "DOCTYPE",
              .ObjectClass = "TQxDocReportType"},
             {.Name = "Copies", .Type = atInteger, .Required = true, .Column = "COPIES", .Default = "1", .Width = 3},
             {.Name = "Editable", .Type = atBoolean, .Required = true, .Column = "EDITABLE", .Width = 5},
             {.Name = "OwnerClass",
              .Type = atString,
              .Size = 50,
              .Required = true,
              .Column = "OWNERCLASS",
              .Width = 50},
             {.Name = "Num_records", .Type = atInteger, .Column = "NUMRECORDS", .Default = "1", .Width = 10},
             {.Name = "UserFields", .Type = atMemo, .Column = "USERFIELDS", .Width = 200},
             {.Name = "MaxReferenceStopLevel", .Type = atInteger, .Column = "MAXREFSTOPLVL", .Width = 3},
             {.Name = "Notes", .Type = atMemo, .Column = "NOTES", .Width = 200},
             {.Name = "PageFormat", .Type = atString, .Size = 15, .Column = "PAGEFORMAT", .Default = "A4", .Width = 15},
             {.Name = "Landscape", .Type = atBoolean, .Column = "LANDSCAPE", .Width = 5},
             {.Name = "UseSourceData",
              .Type = atBoolean,
              .Required = true,
              .Column = "USESOURCE",
              .Default = "False",
              .Width = 5},
         }},
        {"TIdGenerator",
         "IDGENERATOR",
         {
             {.Name = "GeneratedId", .Type = atInteger, .Column = "GENERATEDID", .Width = 10},
             {.Name = "Chars_Num", .Type = atInteger, .Required = true, .Column = "CHARSNUM", .Width = 3},
         }},
        {"TExportData",
         "EXPORTDATA",
         {
             {.Name = "ExportClassName", .Type = atString, .Size = 50, .Column = "EXPORTCLASS", .Width = 50},
         }},
        {"TDocReportType",
         "DOCREPORTTYPE",
         {
             {.Name = "File_ext", .Type = atString, .Size = 10, .Required = true, .Column = "FILEEXT", .Width = 10},
             {.Name = "Template_ext", .Type = atString, .Size = 10, .Column = "TEMPLATEEXT", .Width = 10},
             {.Name = "ProducerClass", .Type = atString, .Size = 50, .Column = "PRODUCERCLASS", .Width = 50},
         }},
        {"TVtObjectLocker",
         "VTOBJECT_LOCKER",
         {
             {.Name = "LockedClassName",
              .Type = atString,
              .Size = 32,
              .Required = true,
              .Column = "LOCKEDCLASS",
              .Width = 32},
             {.Name = "LockedIdValue",
              .Type = atString,
              .Size = 32,
              .Required = true,
              .Column = "LOCKEDID",
              .Width = 32},
             {.Name = "OwnerUserName",
              .Type = atReference,
              .Required = true,
              .Column = "OWNER_USER_NAME",
              .ObjectClass = "TQxUser"},
             {.Name = "LockExpiration",
              .Type = atDateTime,
              .Required = true,
              .Column = "LOCK_EXPIRATION",
              .EditMask = "!99/99/9999 99:99;1; ",
              .Width = 19},
             {.Name = "ExclusiveLock", .Type = atBoolean, .Required = true, .Column = "EXCLUSIVE_LOCK", .Width = 5},
         }},
        {"TProfun",
         "PROFUN",
         {
             {.Name = "POClassName", .Type = atString, .Size = 50, .Column = "POCLASS", .Width = 50},
             {.Name = "ProfileId", .Type = atReference, .Column = "PROFILEID", .ObjectClass = "TQxProfile"},
             {.Name = "AccessDenied", .Type = atBoolean, .Column = "ACCESSDENIED", .Width = 5},
             {.Name = "Permissions", .Type = atString, .Size = 20, .Column = "PERMISSIONS", .Width = 20},
             {.Name = "PermissionsDesc", .Type = atMemo, .Column = "DXPERMISSIONS"},
         }},
    };
    return classes;
}

QString Text(const char* text)
{
    return QString::fromLatin1(text);
}

TPermaAttributeType AttributeTypeOf(TQxKind kind)
{
    switch (kind) {
    case K::String: return atString;
    case K::Memo: return atMemo;
    case K::Boolean: return atBoolean;
    case K::Integer: return atInteger;
    case K::Reference: return atReference;
    case K::References: return atReferences;
    case K::Parts: return atParts;
    }
    return atUnknown;
}

std::unique_ptr<TPermaAttribute> NewAttribute(TQxKind kind)
{
    switch (kind) {
    case K::String: return std::make_unique<TVtPermaString>();
    case K::Memo: return std::make_unique<TVtPermaMemo>();
    case K::Boolean: return std::make_unique<TVtPermaBoolean>();
    case K::Integer: return std::make_unique<TVtPermaInteger>();
    case K::Reference: return std::make_unique<TVtPermaReference>();
    case K::References: return std::make_unique<TVtPermaReferences>();
    case K::Parts: return std::make_unique<TVtPermaParts>();
    }
    return {};
}

// Calls visit with the attribute as its business kind.
template <class Visit>
void VisitAttribute(TPermaAttribute* attribute, TQxKind kind, Visit visit)
{
    switch (kind) {
    case K::String: visit(CheckedCast<TVtPermaString>(attribute)); break;
    case K::Memo: visit(CheckedCast<TVtPermaMemo>(attribute)); break;
    case K::Boolean: visit(CheckedCast<TVtPermaBoolean>(attribute)); break;
    case K::Integer: visit(CheckedCast<TVtPermaInteger>(attribute)); break;
    case K::Reference: visit(CheckedCast<TVtPermaReference>(attribute)); break;
    case K::References: visit(CheckedCast<TVtPermaReferences>(attribute)); break;
    case K::Parts: visit(CheckedCast<TVtPermaParts>(attribute)); break;
    }
}

const TQxClassDesc& DescOf(TVtPermaObject* object)
{
    const TQxClassDesc* desc = FindQxClassDesc(object->ClassType());
    if (!desc)
        throw EPermaError(QStringLiteral("La classe %1 non appartiene al modello comune").arg(object->ClassName()));
    return *desc;
}

QString EditCaptionOf(const TQxLabels& labels)
{
    return Text(*labels.EditCaption ? labels.EditCaption : labels.DisplayLabel);
}

QString ColumnTitleOf(const TQxLabels& labels)
{
    return *labels.ColumnTitle ? Text(labels.ColumnTitle) : EditCaptionOf(labels);
}

const TQxLabels TimeStampLabels{"Update TimeStamp"};

}  // namespace

// --- descriptors -------------------------------------------------------------------------------

std::vector<const TQxAttributeDesc*> TQxClassDesc::Containers() const
{
    std::vector<const TQxAttributeDesc*> containers;
    for (const TQxAttributeDesc& attribute : Attributes)
        if (IsContainer(attribute))
            containers.push_back(&attribute);
    return containers;
}

const TQxAttributeDesc* TQxClassDesc::FindAttribute(const QString& name) const
{
    for (const TQxAttributeDesc& attribute : Attributes)
        if (SameTextNoCase(name, Text(attribute.Name)))
            return &attribute;
    return nullptr;
}

const std::vector<const TQxClassDesc*>& QxClassDescs()
{
    static const std::vector<const TQxClassDesc*> descs{
        &FunctionDesc, &MenuItemDesc,   &ProfileDesc,         &UserDesc,       &FuncFilterDesc, &FuncRoleDesc,
        &LanguageDesc, &AccessRoleDesc, &AccessPrivilegeDesc, &FuncDetailsDesc};
    return descs;
}

const TQxClassDesc* FindQxClassDesc(TClass cls)
{
    static const QHash<QString, const TQxClassDesc*> byName = [] {
        QHash<QString, const TQxClassDesc*> map;
        for (const TQxClassDesc* desc : QxClassDescs())
            map.insert(Text(desc->Name), desc);
        return map;
    }();
    for (TClass c = cls; c; c = c->superClass())
        if (const TQxClassDesc* desc = byName.value(ClassNameOf(c)))
            return desc;
    return nullptr;
}

// --- class operations --------------------------------------------------------------------------

TQxModelInfo::TQxModelInfo(TClass cls) : TVtPermaObjectInfo(cls), desc_(FindQxClassDesc(cls))
{
    if (!desc_)
        throw EPermaError(QStringLiteral("La classe %1 non appartiene al modello comune").arg(ClassNameOf(cls)));
}

QString TQxModelInfo::GetClassDescription() const
{
    return Text(desc_->Description);
}

int TQxModelInfo::GetPropHelpContext(const QString& propertyName) const
{
    const int inherited = TVtPermaObjectInfo::GetPropHelpContext(propertyName);
    if (propertyName.isEmpty())
        return desc_->HelpBase;
    static const char* const base[] = {"Id", "Description", "UpdateTimeStamp"};
    for (int i = 0; i < 3; ++i)
        if (SameTextNoCase(propertyName, Text(base[i])))
            return desc_->HelpBase + i + 1;
    if (const TQxAttributeDesc* attribute = desc_->FindAttribute(propertyName))
        return desc_->HelpBase + int(attribute - desc_->Attributes.data()) + 4;
    return inherited;
}

int TQxModelInfo::GetIDSize() const
{
    return desc_->IdSize;
}

const TQxLabels* TQxModelInfo::LabelsOf(const QString& propertyName) const
{
    if (SameTextNoCase(propertyName, QStringLiteral("Id")))
        return &desc_->IdLabels;
    if (SameTextNoCase(propertyName, QStringLiteral("Description")))
        return &desc_->DescriptionLabels;
    if (SameTextNoCase(propertyName, QStringLiteral("UpdateTimeStamp")))
        return &TimeStampLabels;
    const TQxAttributeDesc* attribute = desc_->FindAttribute(propertyName);
    return attribute ? &attribute->Labels : nullptr;
}

QString TQxModelInfo::GetDisplayLabel(const QString& propertyName) const
{
    const QString inherited = TVtPermaObjectInfo::GetDisplayLabel(propertyName);
    const TQxLabels* labels = LabelsOf(propertyName);
    return labels ? Text(labels->DisplayLabel) : inherited;
}

QString TQxModelInfo::GetEditCaption(const QString& propertyName) const
{
    const QString inherited = TVtPermaObjectInfo::GetEditCaption(propertyName);
    const TQxLabels* labels = LabelsOf(propertyName);
    return labels ? EditCaptionOf(*labels) : inherited;
}

QString TQxModelInfo::GetColumnTitle(const QString& propertyName) const
{
    const QString inherited = TVtPermaObjectInfo::GetColumnTitle(propertyName);
    const TQxLabels* labels = LabelsOf(propertyName);
    return labels ? ColumnTitleOf(*labels) : inherited;
}

int TQxModelInfo::ContainerCount() const
{
    return int(desc_->Containers().size());
}

int TQxModelInfo::DetailReferencesCount() const
{
    return desc_->DetailReferences;
}

// --- steps of the model classes ----------------------------------------------------------------

namespace qxmodel {

void CreateAttributes(TVtPermaObject* object)
{
    const TQxClassDesc& desc = DescOf(object);
    for (const TQxAttributeDesc& attribute : desc.Attributes) {
        const TPermaAttributeField* field = object->ClassInfo().FindAttributeField(Text(attribute.Name));
        if (!field)
            throw EPermaError(QStringLiteral("Attributo '%1' non trovato per la classe %2 ")
                                  .arg(Text(attribute.Name), object->ClassName()));
        std::unique_ptr<TPermaAttribute> made = NewAttribute(attribute.Kind);
        made->SetOwner(object);
        TPermaAttributeFieldRef(object, field).Set(made.get());
        made.release();
    }
}

void SetUpAttributes(TVtPermaObject* object)
{
    const TQxClassDesc& desc = DescOf(object);
    object->Description_->SetPosition(1);
    object->Description_->SetDisplaySize(desc.DescriptionWidth);
    object->UpdateTimeStamp_->SetPosition(2);
    object->UpdateTimeStamp_->SetDisplaySize(19);
    object->UpdateTimeStamp_->SetVisible(false);
    int position = 3;
    for (const TQxAttributeDesc& attribute : desc.Attributes) {
        VisitAttribute(object->FindAttribute(Text(attribute.Name)), attribute.Kind, [&](auto* typed) {
            typed->SetPosition(position);
            if constexpr (requires { typed->SetDisplaySize(0); })
                typed->SetDisplaySize(attribute.Width);
            if (attribute.Required)
                typed->SetRequired(true);
            if (attribute.Invisible)
                typed->SetVisible(false);
        });
        ++position;
    }
}

void CheckValues(TVtPermaObject* object, TStringList* errorList)
{
    const TQxClassDesc& desc = DescOf(object);
    for (const TQxAttributeDesc& attribute : desc.Attributes)
        VisitAttribute(object->FindAttribute(Text(attribute.Name)), attribute.Kind,
                       [&](auto* typed) { typed->CheckValid(errorList, Text(attribute.Labels.DisplayLabel)); });
}

TPermaAttribute* OwnAttribute(TVtPermaObject* object, const QString& propertyName)
{
    const TQxAttributeDesc* attribute = DescOf(object).FindAttribute(propertyName);
    return attribute ? object->FindAttribute(Text(attribute->Name)) : nullptr;
}

TPermaContainer* DetailContainer(TVtPermaObject* object, int index)
{
    const std::vector<const TQxAttributeDesc*> containers = DescOf(object).Containers();
    if (index < 0 || index >= int(containers.size()))
        return nullptr;
    return dynamic_cast<TPermaContainer*>(object->FindAttribute(Text(containers[std::size_t(index)]->Name)));
}

}  // namespace qxmodel

// --- accessors ---------------------------------------------------------------------------------

#define CORVIX_QX_REFERENCE_IMPL(Owner, Class, Name)       \
    Class* Owner::Get##Name() const                        \
    {                                                      \
        return CheckedCast<Class>(Name##_->Value(), true); \
    }                                                      \
    void Owner::Set##Name(Class* value)                    \
    {                                                      \
        Name##_->SetValue(value);                          \
    }

#define CORVIX_QX_CONTAINER_IMPL(Owner, Class, Name)            \
    Class* Owner::Get##Name(int index) const                    \
    {                                                           \
        return CheckedCast<Class>(Name##_->Items(index), true); \
    }                                                           \
    void Owner::Set##Name(int index, Class* item)               \
    {                                                           \
        Name##_->SetItems(index, item);                         \
    }                                                           \
    int Owner::Add##Name(Class* item)                           \
    {                                                           \
        return Name##_->Add(item);                              \
    }                                                           \
    int Owner::IndexOf##Name(Class* item) const                 \
    {                                                           \
        return Name##_->IndexOf(item);                          \
    }                                                           \
    void Owner::Insert##Name(int index, Class* item)            \
    {                                                           \
        Name##_->Insert(index, item);                           \
    }                                                           \
    int Owner::Remove##Name(Class* item)                        \
    {                                                           \
        return Name##_->Remove(item);                           \
    }

CORVIX_QX_CONTAINER_IMPL(TAccessRole, TAccessPrivilege, AccessPrivileges)
CORVIX_QX_REFERENCE_IMPL(TAccessPrivilege, TAccessRole, AccessRole)
CORVIX_QX_CONTAINER_IMPL(TProfile, TAccessRole, AccessRoles)
CORVIX_QX_REFERENCE_IMPL(TUser, TProfile, Profile)
CORVIX_QX_REFERENCE_IMPL(TUser, TLanguage, Language)
CORVIX_QX_CONTAINER_IMPL(TFunction, TFuncFilter, FilterPages)
CORVIX_QX_CONTAINER_IMPL(TFunction, TFuncRole, Roles)
CORVIX_QX_CONTAINER_IMPL(TFunction, TFuncDetails, DetailPages)
CORVIX_QX_REFERENCE_IMPL(TMenuItem, TUser, User)
CORVIX_QX_REFERENCE_IMPL(TMenuItem, TFunction, ID_Function)
CORVIX_QX_CONTAINER_IMPL(TMenuItem, TMenuItem, SubItems)

// --- the role-privilege relation ---------------------------------------------------------------

void TAccessRole::GetDetailReference(int index, TVtPermaReferences*& references, QString& masterAttribName)
{
    references = index == 0 ? AccessPrivileges_ : nullptr;
    masterAttribName = index == 0 ? QStringLiteral("AccessRole") : QString();
}

void TAccessRole::BeforeContentChange(TPermaContainer* container, TPermaContentChangeType changeType, int index,
                                      TPermaObject* object)
{
    TVtPermaObject::BeforeContentChange(container, changeType, index, object);
    if (container != AccessPrivileges_ || changeType != ctRemove || index < 0 || index >= container->Count())
        return;
    auto* privilege = dynamic_cast<TAccessPrivilege*>(container->Items(index));
    if (privilege && privilege->AccessRole_->Value() == this)
        privilege->SetAccessRole(nullptr);
}

void TAccessRole::AfterContentChange(TPermaContainer* container, TPermaContentChangeType changeType, int index,
                                     TPermaObject* object)
{
    TVtPermaObject::AfterContentChange(container, changeType, index, object);
    if (container != AccessPrivileges_ || changeType != ctAdd || index < 0 || index >= container->Count())
        return;
    auto* privilege = dynamic_cast<TAccessPrivilege*>(container->Items(index));
    if (privilege && !privilege->AccessRole_->HasReference())
        privilege->SetAccessRole(this);
}

void TAccessRole::AfterAssign()
{
    TVtPermaObject::AfterAssign();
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
    masterReference = index == 0 ? AccessRole_ : nullptr;
    masterContainerName = index == 0 ? QStringLiteral("AccessPrivileges") : QString();
}

// --- class model -------------------------------------------------------------------------------

namespace {

TPermaClassMetadata* AddClass(const QString& name, const QString& parent, const QString& storage)
{
    TPermaClassMetadata* cls = GetClassModel()->ClassMetadatas()->Add();
    cls->SetName(name);
    cls->SetParentName(parent);
    cls->SetPersistence(storage.isEmpty() ? peEmbedded : peStored);
    cls->SetStorageName(storage);
    return cls;
}

void AddModelClass(const TQxClassDesc& desc)
{
    const QString name = Text(desc.Name);
    TPermaClassMetadata* cls = AddClass(name, QStringLiteral("TVtPermaObject"), Text(desc.Storage));
    for (const TQxAttributeDesc& attribute : desc.Attributes) {
        TPermaAttributeMetadata* metadata = cls->AttributeMetadatas()->Add();
        metadata->SetName(Text(attribute.Name));
        metadata->SetAttributeType(AttributeTypeOf(attribute.Kind));
        metadata->SetSize(attribute.Size);
        metadata->SetStorageName(Text(attribute.Column));
        metadata->SetDisplayWidth(attribute.Width);
        metadata->SetDisplayLabel(Text(attribute.Labels.DisplayLabel));
        metadata->SetIsRequired(attribute.Required);
        metadata->SetDefaultValue(Text(attribute.Default));
        metadata->SetObjectClassName(Text(attribute.ObjectClass));
    }
    // The child class, stored with its parent.
    AddClass(ClassNamePrefix + QxClassPrefix() + name.mid(1), name, Text(desc.Storage));
}

void AddDescribedClass(const TDescribedClass& described)
{
    TPermaClassMetadata* cls =
        AddClass(Text(described.Name), QStringLiteral("TVtPermaObject"), Text(described.Storage));
    for (const TDescribedAttribute& attribute : described.Attributes) {
        TPermaAttributeMetadata* metadata = cls->AttributeMetadatas()->Add();
        metadata->SetName(Text(attribute.Name));
        metadata->SetAttributeType(attribute.Type);
        metadata->SetSize(attribute.Size);
        metadata->SetIsRequired(attribute.Required);
        metadata->SetStorageName(Text(attribute.Column));
        metadata->SetObjectClassName(Text(attribute.ObjectClass));
        metadata->SetDefaultValue(Text(attribute.Default));
        metadata->SetEditMask(Text(attribute.EditMask));
        metadata->SetDisplayWidth(attribute.Width);
    }
}

}  // namespace

void RegisterMFrameworkMetadata()
{
    RegisterVtPermaObjectMetadata();
    TPermaClassMetadatas* classes = GetClassModel()->ClassMetadatas();
    if (classes->Find(QStringLiteral("TFunction")))
        return;
    for (const TQxClassDesc* desc : QxClassDescs())
        AddModelClass(*desc);
    for (const TDescribedClass& described : DescribedClasses())
        AddDescribedClass(described);
}

void InitializeMFramework()
{
    POClassPrefix() = QxClassPrefix();
}

}  // namespace corvix
