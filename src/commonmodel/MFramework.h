#pragma once

// The common application model: functions with their filter, role and detail pages, menu items,
// users, profiles, languages, access roles and access privileges. Each class's attributes are
// described once, in its class-model entry (model/CommonModel.xml, compiled into the library),
// which drives their kinds, sizes, display sizes, required flags, display labels and checks;
// what the model has no place for (the class-level answers, edit captions, column titles and
// hidden attributes) is the class's TQxClassAnswers. The classes add typed accessors over their
// attribute fields.

#include "PermaObject.h"
#include "Published.h"
#include "VtPermaDeclare.h"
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

// --- what the class model does not hold ------------------------------------------------------

// The three labels of a property; an empty edit caption or column title is the label before it.
struct TQxLabels {
    const char* DisplayLabel = "";
    const char* EditCaption = "";
    const char* ColumnTitle = "";
};

// An attribute's presentation beyond its model entry: its edit caption and column title (empty:
// as the model's display label) and whether it is hidden.
struct TQxAttributeView {
    const char* Name;
    const char* EditCaption = "";
    const char* ColumnTitle = "";
    bool Invisible = false;
};

// The answers of a model class that its class-model entry cannot give.
struct TQxClassAnswers {
    const char* Name;
    const char* Description;
    int HelpBase;
    int IdSize;
    int DescriptionWidth;
    TQxLabels IdLabels;
    TQxLabels DescriptionLabels;
    // Only the attributes with a caption, a title or the hidden flag of their own.
    std::vector<TQxAttributeView> Views;
    // The detail references (the role's privileges).
    int DetailReferences = 0;

    // The view of the attribute of that name (A-Z folded), or null.
    const TQxAttributeView* FindView(const QString& name) const;
};

// The answers of cls or of its nearest ancestor that has them; null when none has.
const TQxClassAnswers* FindQxClassAnswers(TClass cls);
// The ten model classes' answers.
const std::vector<const TQxClassAnswers*>& QxClassAnswers();

// Class operations answered from the class model and the class's answers.
class TQxModelInfo : public TVtPermaObjectInfo {
public:
    explicit TQxModelInfo(TClass cls);
    const TQxClassAnswers& Answers() const { return *answers_; }

    QString GetClassDescription() const override;
    int GetPropHelpContext(const QString& propertyName) const override;
    int GetIDSize() const override;
    QString GetDisplayLabel(const QString& propertyName) const override;
    QString GetEditCaption(const QString& propertyName) const override;
    QString GetColumnTitle(const QString& propertyName) const override;
    int ContainerCount() const override;
    int DetailReferencesCount() const override;

private:
    // The display label, edit caption and column title of a row (Id, Description, UpdateTimeStamp
    // or an own attribute); false for another name.
    bool LabelsOf(const QString& propertyName, QString labels[3]) const;

    const TQxClassAnswers* answers_;
};

// Steps shared by the model classes, from their class-model entry and answers.
namespace qxmodel {
// Makes one attribute per own attribute, owned by the object, in declaration order.
void CreateAttributes(TVtPermaObject* object);
// Position, display size, required and visible of every attribute.
void SetUpAttributes(TVtPermaObject* object);
TPermaAttribute* OwnAttribute(TVtPermaObject* object, const QString& propertyName);
TPermaContainer* DetailContainer(TVtPermaObject* object, int index);
}  // namespace qxmodel

// The property and member macros below stand on their own lines.
// clang-format off

// The overrides every model class has, answered from its class model and answers.
#define CORVIX_QX_MODEL_CLASS(InfoClass) \
    CORVIX_VT_CLASS_INFO(InfoClass) \
public: \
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
        CheckAttributeValues(this, errorList); \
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
    CORVIX_VT_VALUE(int, SeqNumber)
    CORVIX_QX_MODEL_CLASS(TQxModelInfo)
};

class TAccessRole : public TVtPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TAccessRole, (TVtPermaReferences, AccessPrivileges))
    CORVIX_VT_CONTAINER(TAccessPrivilege, AccessPrivileges)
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
    CORVIX_VT_VALUE(QString, ResourceURI)
    CORVIX_VT_VALUE(QString, GrantModes)
    CORVIX_VT_VALUE(bool, AccessDenied)
    CORVIX_VT_REFERENCE(TAccessRole, AccessRole)
    CORVIX_QX_MODEL_CLASS(TQxModelInfo)
public:
    int ReferenceToMasterCount() override { return 1; }
    void GetReferenceToMaster(int index, TVtPermaReference*& masterReference, QString& masterContainerName) override;
};

class TProfile : public TVtPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TProfile, (TVtPermaMemo, ExtendedDescription), (TVtPermaReferences, AccessRoles))
    CORVIX_VT_VALUE(QString, ExtendedDescription)
    CORVIX_VT_CONTAINER(TAccessRole, AccessRoles)
    CORVIX_QX_MODEL_CLASS(TQxModelInfo)
};

class TUser : public TVtPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TUser, (TVtPermaString, Password), (TVtPermaReference, Profile), (TVtPermaReference, Language),
                      (TVtPermaBoolean, Administrator), (TVtPermaBoolean, System))
    CORVIX_VT_VALUE(QString, Password)
    CORVIX_VT_REFERENCE(TProfile, Profile)
    CORVIX_VT_REFERENCE(TLanguage, Language)
    CORVIX_VT_VALUE(bool, Administrator)
    CORVIX_VT_VALUE(bool, System)
    CORVIX_QX_MODEL_CLASS(TQxModelInfo)
};

class TFuncFilter : public TVtPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TFuncFilter, (TVtPermaString, FilterDescription), (TVtPermaString, FilterExpression),
                      (TVtPermaInteger, ImageIndex))
    CORVIX_VT_VALUE(QString, FilterDescription)
    CORVIX_VT_VALUE(QString, FilterExpression)
    CORVIX_VT_VALUE(int, ImageIndex)
    CORVIX_QX_MODEL_CLASS(TQxModelInfo)
};

class TFuncRole : public TVtPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TFuncRole, (TVtPermaString, FilterExpression), (TVtPermaInteger, ImageIndex))
    CORVIX_VT_VALUE(QString, FilterExpression)
    CORVIX_VT_VALUE(int, ImageIndex)
    CORVIX_QX_MODEL_CLASS(TQxModelInfo)
};

class TFuncDetails : public TVtPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TFuncDetails, (TVtPermaString, Containers), (TVtPermaInteger, ImageIndex))
    CORVIX_VT_VALUE(QString, Containers)
    CORVIX_VT_VALUE(int, ImageIndex)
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
    CORVIX_VT_VALUE(QString, ExtendedDescription)
    CORVIX_VT_VALUE(QString, FormClass)
    CORVIX_VT_VALUE(QString, EditFormClass)
    CORVIX_VT_VALUE(QString, InsertFormClass)
    CORVIX_VT_VALUE(QString, POClassName)
    CORVIX_VT_VALUE(QString, FirstAction)
    CORVIX_VT_VALUE(QString, CustomParameters)
    CORVIX_VT_VALUE(bool, Flag_Menu)
    CORVIX_VT_VALUE(int, ImageIndex)
    CORVIX_VT_VALUE(QString, WhereCond)
    CORVIX_VT_VALUE(QString, WhereCondDesc)
    CORVIX_VT_VALUE(QString, OrderBy)
    CORVIX_VT_VALUE(QString, RefreshFields)
    CORVIX_VT_VALUE(bool, PermanentWhereCond)
    CORVIX_VT_VALUE(bool, ConfigMode)
    CORVIX_VT_VALUE(bool, ModalForm)
    CORVIX_VT_VALUE(bool, ModalEdit)
    CORVIX_VT_VALUE(bool, ModalInsert)
    CORVIX_VT_VALUE(int, ActiveFilterPage)
    CORVIX_VT_VALUE(int, ActiveRole)
    CORVIX_VT_VALUE(int, ReferenceStopLevel)
    CORVIX_VT_VALUE(bool, AllDetailFields)
    CORVIX_VT_VALUE(bool, LargeTable)
    CORVIX_VT_CONTAINER(TFuncFilter, FilterPages)
    CORVIX_VT_CONTAINER(TFuncRole, Roles)
    CORVIX_VT_VALUE(int, HelpContext)
    CORVIX_VT_VALUE(QString, RequestedLoadMode)
    CORVIX_VT_CONTAINER(TFuncDetails, DetailPages)
    CORVIX_VT_VALUE(int, ActiveDetailPage)
    CORVIX_QX_MODEL_CLASS(TQxModelInfo)
};

class TMenuItem : public TVtPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TMenuItem, (TVtPermaInteger, RootIndex), (TVtPermaString, Hint), (TVtPermaString, ShortCut),
                      (TVtPermaReference, User), (TVtPermaReference, ID_Function), (TVtPermaReferences, SubItems),
                      (TVtPermaBoolean, Favorites), (TVtPermaBoolean, TreeHide), (TVtPermaBoolean, Parameters))
    CORVIX_VT_VALUE(int, RootIndex)
    CORVIX_VT_VALUE(QString, Hint)
    CORVIX_VT_VALUE(QString, ShortCut)
    CORVIX_VT_REFERENCE(TUser, User)
    CORVIX_VT_REFERENCE(TFunction, ID_Function)
    CORVIX_VT_CONTAINER(TMenuItem, SubItems)
    CORVIX_VT_VALUE(bool, Favorites)
    CORVIX_VT_VALUE(bool, TreeHide)
    CORVIX_VT_VALUE(bool, Parameters)
    CORVIX_QX_MODEL_CLASS(TQxModelInfo)
};

// clang-format on

// The class-model entries of the model classes, their child classes ("TQx" + name, stored with
// their parent) and the classes described without code; added when missing.
void RegisterMFrameworkMetadata();
// Sets the child-class prefix to "Qx".
void InitializeMFramework();

}  // namespace corvix
