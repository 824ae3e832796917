#pragma once

// The common application model: functions with their filter, role and detail pages, menu items,
// users, profiles, languages, access roles and access privileges. Each class is described once,
// in its descriptor (TQxClassDesc), which drives its attributes (kinds, edit settings), labels,
// help numbers, validation and class-model entry; the classes add typed accessors over their
// attribute fields.

#include "PermaObject.h"
#include "Published.h"
#include "VtPermaPersistence.h"

#include <QString>

#include <vector>

namespace corvix {

class TAccessPrivilege;
class TAccessRole;
class TFuncDetails;
class TFuncFilter;
class TFuncRole;
class TFunction;
class TLanguage;
class TMenuItem;
class TProfile;
class TUser;

// The child-class prefix of the common model ("TQxUser" for "TUser").
inline QString QxClassPrefix()
{
    return QStringLiteral("Qx");
}

// --- descriptors -------------------------------------------------------------------------------

enum class TQxKind { String, Memo, Boolean, Integer, Reference, References, Parts };

// The three labels of a property; an empty edit caption or column title is the display label.
struct TQxLabels {
    const char* DisplayLabel = "";
    const char* EditCaption = "";
    const char* ColumnTitle = "";
};

struct TQxAttributeDesc {
    const char* Name;
    TQxKind Kind;
    int Size = 0;
    // The display size; 0 for none.
    int Width = 0;
    bool Required = false;
    // The storage name; empty for none.
    const char* Column = "";
    // The object class of a reference or container.
    const char* ObjectClass = "";
    const char* Default = "";
    bool Invisible = false;
    TQxLabels Labels;
};

struct TQxClassDesc {
    const char* Name;
    // Empty for an embedded class.
    const char* Storage;
    const char* Description;
    int HelpBase;
    int IdSize;
    int DescriptionWidth;
    TQxLabels IdLabels;
    TQxLabels DescriptionLabels;
    std::vector<TQxAttributeDesc> Attributes;
    // The detail references (the role's privileges).
    int DetailReferences = 0;

    bool IsContainer(const TQxAttributeDesc& attribute) const
    {
        return attribute.Kind == TQxKind::References || attribute.Kind == TQxKind::Parts;
    }
    // The containers in declaration order.
    std::vector<const TQxAttributeDesc*> Containers() const;
    // The own attribute of that name (A-Z folded), or null.
    const TQxAttributeDesc* FindAttribute(const QString& name) const;
};

// The descriptor of cls or of its nearest ancestor that has one; null when none has.
const TQxClassDesc* FindQxClassDesc(TClass cls);
// The ten model classes' descriptors.
const std::vector<const TQxClassDesc*>& QxClassDescs();

// Class operations answered from the descriptor.
class TQxModelInfo : public TVtPermaObjectInfo {
public:
    explicit TQxModelInfo(TClass cls);
    const TQxClassDesc& Desc() const { return *desc_; }

    QString GetClassDescription() const override;
    int GetPropHelpContext(const QString& propertyName) const override;
    int GetIDSize() const override;
    QString GetDisplayLabel(const QString& propertyName) const override;
    QString GetEditCaption(const QString& propertyName) const override;
    QString GetColumnTitle(const QString& propertyName) const override;
    int ContainerCount() const override;
    int DetailReferencesCount() const override;

private:
    // The labels of a row (Id, Description, UpdateTimeStamp or an own attribute), or null.
    const TQxLabels* LabelsOf(const QString& propertyName) const;

    const TQxClassDesc* desc_;
};

// Steps shared by the model classes, from their descriptor.
namespace qxmodel {
// Makes one attribute per own attribute, owned by the object, in declaration order.
void CreateAttributes(TVtPermaObject* object);
// Position, display size, required and visible of every attribute.
void SetUpAttributes(TVtPermaObject* object);
void CheckValues(TVtPermaObject* object, TStringList* errorList);
TPermaAttribute* OwnAttribute(TVtPermaObject* object, const QString& propertyName);
TPermaContainer* DetailContainer(TVtPermaObject* object, int index);
}  // namespace qxmodel

// The property and member macros below stand on their own lines.
// clang-format off

// A published simple attribute, read and written through its attribute field Name_.
#define CORVIX_QX_VALUE(Type, Name) \
    CORVIX_PUBLISHED_GET(Type, Name) \
public: \
    virtual Type Get##Name() const { return Name##_->Value(); } \
    virtual void Set##Name(const Type& value) { Name##_->SetValue(value); } \
private:

// A published reference to an object of the model class Class (written out with
// CORVIX_QX_REFERENCE_IMPL).
#define CORVIX_QX_REFERENCE(Class, Name) \
    Q_PROPERTY(corvix::Class* Name READ Get##Name WRITE Set##Name) \
public: \
    virtual Class* Get##Name() const; \
    virtual void Set##Name(Class* value); \
private:

// A container of objects of the model class Class with its operations (written out with
// CORVIX_QX_CONTAINER_IMPL).
#define CORVIX_QX_CONTAINER(Class, Name) \
public: \
    virtual Class* Get##Name(int index) const; \
    virtual void Set##Name(int index, Class* item); \
    int Name##Count() const { return Name##_->Count(); } \
    virtual int Add##Name(Class* item); \
    virtual void Clear##Name() { Name##_->Clear(); } \
    virtual void Delete##Name(int index) { Name##_->Delete(index); } \
    int IndexOf##Name(Class* item) const; \
    virtual void Insert##Name(int index, Class* item); \
    virtual int Remove##Name(Class* item); \
private:

// The overrides every model class has, answered from its descriptor.
#define CORVIX_QX_MODEL_CLASS(InfoClass) \
public: \
    template <class T> \
    static std::unique_ptr<TPermaClassInfo> MakeClassInfo() \
    { \
        return std::make_unique<TVtPermaObjectInfoOf<T, InfoClass>>(); \
    } \
    TPermaAttribute* GetAttribute(const QString& propertyName) override \
    { \
        if (TPermaAttribute* own = qxmodel::OwnAttribute(this, propertyName)) \
            return own; \
        return TVtPermaObject::GetAttribute(propertyName); \
    } \
    TPermaContainer* GetDetailContainer(int index) override { return qxmodel::DetailContainer(this, index); } \
    void CheckValues(TStringList* errorList) override \
    { \
        TVtPermaObject::CheckValues(errorList); \
        qxmodel::CheckValues(this, errorList); \
    } \
protected: \
    void BeforeCreateAttributes() override \
    { \
        qxmodel::CreateAttributes(this); \
        TVtPermaObject::BeforeCreateAttributes(); \
    } \
    void AfterCreateAttributes() override \
    { \
        TVtPermaObject::AfterCreateAttributes(); \
        qxmodel::SetUpAttributes(this); \
    } \
private:

// --- the model classes -------------------------------------------------------------------------

class TLanguage : public TVtPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TLanguage, (TVtPermaInteger, SeqNumber))
    CORVIX_QX_VALUE(int, SeqNumber)
    CORVIX_QX_MODEL_CLASS(TQxModelInfo)
};

class TAccessRole : public TVtPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TAccessRole, (TVtPermaReferences, AccessPrivileges))
    CORVIX_QX_CONTAINER(TAccessPrivilege, AccessPrivileges)
    CORVIX_QX_MODEL_CLASS(TQxModelInfo)
public:
    // The privileges, whose AccessRole points here.
    void GetDetailReference(int index, TVtPermaReferences*& references, QString& masterAttribName) override;

protected:
    // A privilege removed from the list leaves the role; one added without a role joins it.
    void BeforeContentChange(TPermaContainer* container, TPermaContentChangeType changeType, int index,
                             TPermaObject* object) override;
    void AfterContentChange(TPermaContainer* container, TPermaContentChangeType changeType, int index,
                            TPermaObject* object) override;
    // A copied role shares no privileges with its source.
    void AfterAssign() override;
    // The privileges die with the role.
    void BeforeDispose() override;
};

class TAccessPrivilege : public TVtPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TAccessPrivilege, (TVtPermaString, ResourceURI), (TVtPermaString, GrantModes),
                      (TVtPermaBoolean, AccessDenied), (TVtPermaReference, AccessRole))
    CORVIX_QX_VALUE(QString, ResourceURI)
    CORVIX_QX_VALUE(QString, GrantModes)
    CORVIX_QX_VALUE(bool, AccessDenied)
    CORVIX_QX_REFERENCE(TAccessRole, AccessRole)
    CORVIX_QX_MODEL_CLASS(TQxModelInfo)
public:
    int ReferenceToMasterCount() override { return 1; }
    void GetReferenceToMaster(int index, TVtPermaReference*& masterReference, QString& masterContainerName) override;
};

class TProfile : public TVtPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TProfile, (TVtPermaMemo, ExtendedDescription), (TVtPermaReferences, AccessRoles))
    CORVIX_QX_VALUE(QString, ExtendedDescription)
    CORVIX_QX_CONTAINER(TAccessRole, AccessRoles)
    CORVIX_QX_MODEL_CLASS(TQxModelInfo)
};

class TUser : public TVtPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TUser, (TVtPermaString, Password), (TVtPermaReference, Profile), (TVtPermaReference, Language),
                      (TVtPermaBoolean, Administrator), (TVtPermaBoolean, System))
    CORVIX_QX_VALUE(QString, Password)
    CORVIX_QX_REFERENCE(TProfile, Profile)
    CORVIX_QX_REFERENCE(TLanguage, Language)
    CORVIX_QX_VALUE(bool, Administrator)
    CORVIX_QX_VALUE(bool, System)
    CORVIX_QX_MODEL_CLASS(TQxModelInfo)
};

class TFuncFilter : public TVtPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TFuncFilter, (TVtPermaString, FilterDescription), (TVtPermaString, FilterExpression),
                      (TVtPermaInteger, ImageIndex))
    CORVIX_QX_VALUE(QString, FilterDescription)
    CORVIX_QX_VALUE(QString, FilterExpression)
    CORVIX_QX_VALUE(int, ImageIndex)
    CORVIX_QX_MODEL_CLASS(TQxModelInfo)
};

class TFuncRole : public TVtPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TFuncRole, (TVtPermaString, FilterExpression), (TVtPermaInteger, ImageIndex))
    CORVIX_QX_VALUE(QString, FilterExpression)
    CORVIX_QX_VALUE(int, ImageIndex)
    CORVIX_QX_MODEL_CLASS(TQxModelInfo)
};

class TFuncDetails : public TVtPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TFuncDetails, (TVtPermaString, Containers), (TVtPermaInteger, ImageIndex))
    CORVIX_QX_VALUE(QString, Containers)
    CORVIX_QX_VALUE(int, ImageIndex)
    CORVIX_QX_MODEL_CLASS(TQxModelInfo)
};

class TFunction : public TVtPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TFunction, (TVtPermaMemo, ExtendedDescription), (TVtPermaString, FormClass),
                      (TVtPermaString, EditFormClass), (TVtPermaString, InsertFormClass),
                      (TVtPermaString, POClassName), (TVtPermaString, FirstAction), (TVtPermaMemo, CustomParameters),
                      (TVtPermaBoolean, Flag_Menu), (TVtPermaInteger, ImageIndex), (TVtPermaMemo, WhereCond),
                      (TVtPermaString, WhereCondDesc), (TVtPermaString, OrderBy), (TVtPermaMemo, RefreshFields),
                      (TVtPermaBoolean, PermanentWhereCond), (TVtPermaBoolean, ConfigMode),
                      (TVtPermaBoolean, ModalForm), (TVtPermaBoolean, ModalEdit), (TVtPermaBoolean, ModalInsert),
                      (TVtPermaInteger, ActiveFilterPage), (TVtPermaInteger, ActiveRole),
                      (TVtPermaInteger, ReferenceStopLevel), (TVtPermaBoolean, AllDetailFields),
                      (TVtPermaBoolean, LargeTable), (TVtPermaParts, FilterPages), (TVtPermaParts, Roles),
                      (TVtPermaInteger, HelpContext), (TVtPermaString, RequestedLoadMode),
                      (TVtPermaParts, DetailPages), (TVtPermaInteger, ActiveDetailPage))
    CORVIX_QX_VALUE(QString, ExtendedDescription)
    CORVIX_QX_VALUE(QString, FormClass)
    CORVIX_QX_VALUE(QString, EditFormClass)
    CORVIX_QX_VALUE(QString, InsertFormClass)
    CORVIX_QX_VALUE(QString, POClassName)
    CORVIX_QX_VALUE(QString, FirstAction)
    CORVIX_QX_VALUE(QString, CustomParameters)
    CORVIX_QX_VALUE(bool, Flag_Menu)
    CORVIX_QX_VALUE(int, ImageIndex)
    CORVIX_QX_VALUE(QString, WhereCond)
    CORVIX_QX_VALUE(QString, WhereCondDesc)
    CORVIX_QX_VALUE(QString, OrderBy)
    CORVIX_QX_VALUE(QString, RefreshFields)
    CORVIX_QX_VALUE(bool, PermanentWhereCond)
    CORVIX_QX_VALUE(bool, ConfigMode)
    CORVIX_QX_VALUE(bool, ModalForm)
    CORVIX_QX_VALUE(bool, ModalEdit)
    CORVIX_QX_VALUE(bool, ModalInsert)
    CORVIX_QX_VALUE(int, ActiveFilterPage)
    CORVIX_QX_VALUE(int, ActiveRole)
    CORVIX_QX_VALUE(int, ReferenceStopLevel)
    CORVIX_QX_VALUE(bool, AllDetailFields)
    CORVIX_QX_VALUE(bool, LargeTable)
    CORVIX_QX_CONTAINER(TFuncFilter, FilterPages)
    CORVIX_QX_CONTAINER(TFuncRole, Roles)
    CORVIX_QX_VALUE(int, HelpContext)
    CORVIX_QX_VALUE(QString, RequestedLoadMode)
    CORVIX_QX_CONTAINER(TFuncDetails, DetailPages)
    CORVIX_QX_VALUE(int, ActiveDetailPage)
    CORVIX_QX_MODEL_CLASS(TQxModelInfo)
};

class TMenuItem : public TVtPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TMenuItem, (TVtPermaInteger, RootIndex), (TVtPermaString, Hint), (TVtPermaString, ShortCut),
                      (TVtPermaReference, User), (TVtPermaReference, ID_Function), (TVtPermaReferences, SubItems),
                      (TVtPermaBoolean, Favorites), (TVtPermaBoolean, TreeHide), (TVtPermaBoolean, Parameters))
    CORVIX_QX_VALUE(int, RootIndex)
    CORVIX_QX_VALUE(QString, Hint)
    CORVIX_QX_VALUE(QString, ShortCut)
    CORVIX_QX_REFERENCE(TUser, User)
    CORVIX_QX_REFERENCE(TFunction, ID_Function)
    CORVIX_QX_CONTAINER(TMenuItem, SubItems)
    CORVIX_QX_VALUE(bool, Favorites)
    CORVIX_QX_VALUE(bool, TreeHide)
    CORVIX_QX_VALUE(bool, Parameters)
    CORVIX_QX_MODEL_CLASS(TQxModelInfo)
};

// clang-format on

// The class-model entries of the model classes, their child classes ("TQx" + name, stored with
// their parent) and the classes described without code; added when missing.
void RegisterMFrameworkMetadata();
// Sets the child-class prefix to "Qx".
void InitializeMFramework();

}  // namespace corvix
