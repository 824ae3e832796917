/*
 * Checks the metadata the common model gives each Qx class, as read from a new object of each
 * class: storage table, class description, help contexts, id size, labels, attribute classes,
 * sizes and field names. Further tests cover which class names resolve, lookups by unknown or
 * oddly written names, published properties, required-value errors and how roles keep their
 * privileges' back-references. Each test starts the model in SetUp and works on its own temporary
 * repository, and Make creates any class on it from its meta-object.
 */
#include "CommonModelFixture.h"

#include "PermaContainers.h"
#include "PermaModel.h"
#include "PermaRegistry.h"
#include "Reflection.h"
#include "StringList.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace corvix;
using namespace qxtest;
using corvix::test::ErrorOf;

namespace {

class MFrameworkTest : public ::testing::Test {
protected:
    void SetUp() override { StartCommonModel(); }

    // Builds the object from its meta-object, so a table of classes needs no template per row.
    TPermaHolder<TVtPermaObject> Make(TClass cls)
    {
        return TPermaHolder<TVtPermaObject>(
            CheckedCast<TVtPermaObject>(TPermaObject::Create(cls, repository.Connector())));
    }

    TRepository repository;
};

TEST_F(MFrameworkTest, EachClassAsTheModelDescribesIt)
{
    // An empty storage name marks a class that is not stored on its own; an idSize of 0 marks a
    // class whose ids are generated, checked below to be 32 characters long.
    const struct {
        TClass cls;
        const char* storage;
        const char* description;
        int helpBase;
        int idSize;
        int descriptionWidth;
        const char* containers;
    } cases[] = {
        {&TQxFunction::staticMetaObject, "QxFUNCTION", "Functions of the application", 10000, 32, 40,
         "FilterPages,Roles,DetailPages"},
        {&TQxMenuItem::staticMetaObject, "MENUITEM", "Menu items", 30000, 32, 30, "SubItems"},
        {&TQxProfile::staticMetaObject, "PROFILE", "Users profiles for Access Controls", 40000, 32, 100, "AccessRoles"},
        {&TQxUser::staticMetaObject, "APPUSER", "Application Users", 70000, 32, 40, ""},
        {&TQxFuncFilter::staticMetaObject, "", "Filters options for function", 110000, 32, 40, ""},
        {&TQxFuncRole::staticMetaObject, "", "Groups for function", 120000, 32, 40, ""},
        {&TQxLanguage::staticMetaObject, "LANGUAGE", "Users Language", 130000, 2, 20, ""},
        {&TQxAccessRole::staticMetaObject, "ACCESSROLE", "Roles for Access Control", 140000, 32, 100,
         "AccessPrivileges"},
        {&TQxAccessPrivilege::staticMetaObject, "ACCESSPRIVILEGE", "Access Privileges", 150000, 0, 100, ""},
        {&TQxFuncDetails::staticMetaObject, "", "Details of function", 160000, 32, 40, ""},
    };
    for (const auto& c : cases) {
        const QString name = ClassNameOf(c.cls);
        SCOPED_TRACE(name.toStdString());
        TPermaClassMetadata* metadata = FindModelClassMetadata(name);
        ASSERT_TRUE(metadata);
        EXPECT_EQ(metadata->IsStored(), *c.storage != 0);
        if (metadata->IsStored()) {
            EXPECT_EQ(metadata->TableName(), c.storage);
        }
        // The model parent name drops the "Qx" after the leading T, so TQxUser gives TUser.
        EXPECT_EQ(metadata->GetParentName(), "T" + name.mid(3));
        const TVtPermaObjectInfo& info = VtPermaObjectInfo(c.cls);
        EXPECT_EQ(info.GetClassDescription(), c.description);
        // Help contexts count from the class base: the empty name gives the base, ID gives base +
        // 1 and the lower-case updatetimestamp gives base + 3, so names match regardless of case;
        // an unknown name gives 0.
        EXPECT_EQ(info.GetPropHelpContext(""), c.helpBase);
        EXPECT_EQ(info.GetPropHelpContext("ID"), c.helpBase + 1);
        EXPECT_EQ(info.GetPropHelpContext("updatetimestamp"), c.helpBase + 3);
        EXPECT_EQ(info.GetPropHelpContext("Nothing"), 0);
        EXPECT_EQ(info.GetIDSize(), c.idSize);
        EXPECT_EQ(info.GetDisplayLabel("UpdateTimeStamp"), "Update TimeStamp");

        TPermaHolder<TVtPermaObject> object = Make(c.cls);
        // Every class puts Description first and UpdateTimeStamp second, with the timestamp hidden
        // and 19 wide.
        EXPECT_EQ(object->Description_->Position(), 1);
        EXPECT_EQ(object->Description_->DisplaySize(), c.descriptionWidth);
        EXPECT_TRUE(object->Description_->Required());
        EXPECT_EQ(object->UpdateTimeStamp_->Position(), 2);
        EXPECT_EQ(object->UpdateTimeStamp_->DisplaySize(), 19);
        EXPECT_FALSE(object->UpdateTimeStamp_->Visible());
        // Container names are read by index and joined with commas to compare with the row;
        // indexes past either end give null.
        QStringList containers;
        for (int i = 0; i < info.ContainerCount(); ++i)
            containers << object->GetDetailContainer(i)->Name();
        EXPECT_EQ(containers.join(','), c.containers);
        EXPECT_EQ(object->GetDetailContainer(info.ContainerCount()), nullptr);
        EXPECT_EQ(object->GetDetailContainer(-1), nullptr);
        if (c.idSize == 0) {
            EXPECT_EQ(object->Id().size(), 32);
        }
    }
}

TEST_F(MFrameworkTest, AttributesAsTheModelDescribesThem)
{
    // labels holds the display label, edit caption and column title joined by bars; an empty
    // attributeClass limits the row to help and labels.
    const struct {
        TClass cls;
        const char* name;
        const char* attributeClass;
        int size;
        int width;
        bool required;
        bool visible;
        const char* field;
        int help;
        const char* labels;  // display label | edit caption | column title
        const char* defaultValue;
    } cases[] = {
        {&TQxUser::staticMetaObject, "System", "TVtPermaBoolean", 0, 5, false, false, "SYSYEM", 70008,
         "System management|System management|System management", ""},
        {&TQxUser::staticMetaObject, "Password", "TVtPermaString", 128, 40, false, true, "PASSWD", 70004,
         "Password|Password|Password", ""},
        {&TQxUser::staticMetaObject, "Profile", "TVtPermaReference", 0, 0, true, true, "PROFILE", 70005,
         "User profile|Profile|Profile", ""},
        {&TQxUser::staticMetaObject, "Description", "TVtPermaString", 200, 40, true, true, "DX", 70002,
         "Surname and name|Surname and name|Surname and name", ""},
        {&TQxMenuItem::staticMetaObject, "User", "TVtPermaReference", 0, 0, false, false, "USER", 30007,
         "User|User|User", ""},
        {&TQxMenuItem::staticMetaObject, "SubItems", "TVtPermaReferences", 0, 0, false, true, "SUBITEMS", 30009,
         "Menu Sub items|Menu Sub items|Menu Sub items", ""},
        {&TQxMenuItem::staticMetaObject, "Favorites", "TVtPermaBoolean", 0, 5, true, true, "FAVORITES", 30010,
         "Favourite Item|Favourite|Favourite", ""},
        {&TQxFunction::staticMetaObject, "Description", "TVtPermaString", 200, 40, true, true, "DX", 10002,
         "Function description|Description|Description", ""},
        {&TQxFunction::staticMetaObject, "Flag_Menu", "TVtPermaBoolean", 0, 5, true, true, "FLAGMENU", 10011,
         "Visible in tree view|Visible in tree view|Visible in tree view", ""},
        {&TQxFunction::staticMetaObject, "ImageIndex", "TVtPermaInteger", 0, 10, true, true, "IMAGEINDEX", 10012,
         "Image index|Image index|Image index", "0"},
        {&TQxFunction::staticMetaObject, "PermanentWhereCond", "TVtPermaBoolean", 0, 5, false, true, "PERMANENTWHERE",
         10017, "Global permanent filter|Permament filter|Permanent filter", ""},
        {&TQxFunction::staticMetaObject, "ReferenceStopLevel", "TVtPermaInteger", 0, 3, false, true, "REFSTOPLEVEL",
         10024, "Reference stop level for exposer|Reference stop level|Reference stop level", "1"},
        {&TQxFunction::staticMetaObject, "DetailPages", "TVtPermaParts", 0, 0, false, true, "DetailPages", 10031,
         "Detail Pages|Detail Pages|Detail Pages", ""},
        {&TQxFunction::staticMetaObject, "ActiveDetailPage", "TVtPermaInteger", 0, 3, false, true, "ACTIVEDETAILPAGE",
         10032, "Active Detail Page|Active Detail Page|Active Detail Page", ""},
        {&TQxProfile::staticMetaObject, "ExtendedDescription", "TVtPermaMemo", 0, 50, false, true, "DXEXT", 40004,
         "Extended description|Extended description|Extended description", ""},
        {&TQxLanguage::staticMetaObject, "Id", "", 0, 0, false, true, "", 130001, "Language Id|Id|Id", ""},
        {&TQxAccessPrivilege::staticMetaObject, "GrantModes", "TVtPermaString", 20, 20, true, true, "GRANTMODES",
         150005, "Grant Modes|Grant Modes|Modes", ""},
        {&TQxAccessPrivilege::staticMetaObject, "AccessRole", "TVtPermaReference", 0, 0, true, false, "ACCESSROLE",
         150007, "Access Role|Access Role|Access Role", ""},
        {&TQxAccessPrivilege::staticMetaObject, "ResourceURI", "TVtPermaString", 500, 200, true, true, "RESOURCEURI",
         150004, "Resource URI|Resource URI|Resource URI", ""},
        {&TQxFuncFilter::staticMetaObject, "FilterExpression", "TVtPermaString", 2048, 2048, false, true,
         "FilterExpression", 110005, "Filter expression|Filter expression|Filter expression", ""},
        {&TQxFuncDetails::staticMetaObject, "Containers", "TVtPermaString", 2048, 2048, false, true, "Containers",
         160004, "Containers to include|Containers to include|Containers to include", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((ClassNameOf(c.cls) + "." + c.name).toStdString());
        const TVtPermaObjectInfo& info = VtPermaObjectInfo(c.cls);
        EXPECT_EQ(info.GetPropHelpContext(c.name), c.help);
        // Help is looked up by the name as given and in lower case, and both lookups must give the
        // same context.
        EXPECT_EQ(info.GetPropHelpContext(QString::fromLatin1(c.name).toLower()), c.help);
        EXPECT_EQ(QStringList({info.GetDisplayLabel(c.name), info.GetEditCaption(c.name), info.GetColumnTitle(c.name)})
                      .join('|'),
                  c.labels);
        if (!*c.attributeClass)
            continue;
        TPermaHolder<TVtPermaObject> object = Make(c.cls);
        // Attributes are found by the upper-cased name; Required, Visible and DisplaySize are read
        // as published properties of the attribute.
        TPermaAttribute* attribute = object->GetAttribute(QString::fromLatin1(c.name).toUpper());
        ASSERT_TRUE(attribute);
        EXPECT_EQ(attribute->ClassName(), c.attributeClass);
        EXPECT_EQ(GetPropValue(attribute, QStringLiteral("Required"), false).toBool(), c.required);
        EXPECT_EQ(GetPropValue(attribute, QStringLiteral("Visible"), false).toBool(), c.visible);
        // A width of 0 skips the display-size check, as it does for references and parts.
        if (c.width) {
            EXPECT_EQ(GetPropValue(attribute, QStringLiteral("DisplaySize"), false).toInt(), c.width);
        }
        // Size, field name and default value come from the attribute's metadata; the default is
        // compared as text, "0" and "1" for the two integer rows that have one.
        TPermaAttributeMetadata* metadata = attribute->Metadata();
        ASSERT_TRUE(metadata);
        EXPECT_EQ(metadata->Size(), c.size);
        EXPECT_EQ(metadata->GetFieldName(), c.field);
        EXPECT_EQ(metadata->DefaultValue(), c.defaultValue);
    }
}

TEST_F(MFrameworkTest, ChildClassesResolveByNameAndModelClassesDoNot)
{
    // Only the Qx classes are registered by name; the model names they derive from, and other
    // model names, do not resolve as classes.
    for (const char* name : {"TQxMenuItem", "TQxFunction", "TQxFuncFilter", "TQxFuncRole", "TQxLanguage",
                             "TQxFuncDetails", "TQxAccessPrivilege", "TQxAccessRole", "TQxProfile", "TQxUser"})
        EXPECT_TRUE(GetClass(name)) << name;
    for (const char* name : {"TMenuItem", "TFunction", "TUser", "TProfile", "TDocReport", "TQxDocReportType"})
        EXPECT_FALSE(GetClass(name)) << name;
    // VtResolveChildClassName maps a model name to its Qx child, using the prefix that
    // StartCommonModel sets.
    EXPECT_EQ(VtResolveChildClassName("TUser"), "TQxUser");
    EXPECT_EQ(VtResolveChildClassName("TLanguage"), "TQxLanguage");
    EXPECT_EQ(POClassPrefix(), "Qx");

    // The locker class exists only as model metadata, with its table, its date-time type and its
    // edit mask.
    TPermaClassMetadata* locker = FindModelClassMetadata("TVtObjectLocker");
    ASSERT_TRUE(locker);
    EXPECT_EQ(locker->TableName(), "VTOBJECT_LOCKER");
    TPermaAttributeMetadata* expiration = locker->MemberMap()->Find("LockExpiration");
    ASSERT_TRUE(expiration);
    EXPECT_EQ(expiration->EditMask(), "!99/99/9999 99:99;1; ");
    EXPECT_EQ(expiration->AttributeType(), atDateTime);
    // These names have model metadata although TDocReport, for one, does not resolve as a class.
    for (const char* name : {"TDocReport", "TIdGenerator", "TExportData", "TDocReportType", "TProfun"})
        EXPECT_TRUE(FindModelClassMetadata(name)) << name;
}

TEST_F(MFrameworkTest, UnknownNamesKeepTheInheritedAnswers)
{
    const TVtPermaObjectInfo& info = VtPermaObjectInfo(&TQxUser::staticMetaObject);
    // Unknown names fall back to the inherited answers, an empty label and help 0; a trailing
    // space is enough to make a name unknown.
    EXPECT_EQ(info.GetDisplayLabel("Nothing"), "");
    EXPECT_EQ(info.GetPropHelpContext("system "), 0);
    auto user = NewPermaObject<TQxUser>(repository.Connector());
    // GetAttribute matches names without regard to case and returns the object's own attribute
    // members.
    EXPECT_EQ(user->GetAttribute("systEM"), user->System_);
    EXPECT_EQ(user->GetAttribute("description"), user->Description_);
    EXPECT_EQ(user->GetAttribute("Nothing"), nullptr);

    // References and values are published properties of their model classes.
    auto profile = NewPermaObject<TQxProfile>(repository.Connector());
    // References go through ObjectToVariant when they are set as published properties.
    SetPropValue(user.Get(), "Profile", ObjectToVariant(profile.Get()));
    EXPECT_EQ(user->GetProfile(), profile.Get());
    SetPropValue(user.Get(), "Administrator", true);
    EXPECT_TRUE(user->GetAdministrator());
    // A user is not a profile, so the property setter raises EPropertyError; section keeps only
    // the class name before the first colon.
    EXPECT_EQ(ErrorOf([&] { SetPropValue(user.Get(), "Profile", ObjectToVariant(user.Get())); }).section(':', 0, 0),
              "EPropertyError");
}

TEST_F(MFrameworkTest, CheckValuesNamesEachInvalidAttribute)
{
    auto function = NewPermaObject<TQxFunction>(repository.Connector());
    function->SetId("F");
    TStringList errors;
    // Only the function's Description and ImageIndex are reported, each on its own line ending in
    // CR LF and named by its display label.
    function->CheckValues(&errors);
    EXPECT_EQ(errors.Text(),
              "Il campo \"Function description\" è obbligatorio!\r\n"
              "Il campo \"Image index\" è obbligatorio!\r\n");
}

TEST_F(MFrameworkTest, RolesKeepTheirPrivilegesInStep)
{
    auto role = NewPermaObject<TQxAccessRole>(repository.Connector());
    role->SetId("R");
    role->SetDescription("Role");
    auto other = NewPermaObject<TQxAccessRole>(repository.Connector());
    other->SetId("O");
    auto privilege = NewPermaObject<TQxAccessPrivilege>(repository.Connector());
    // A new privilege starts with "*" as its URI and as its modes.
    EXPECT_EQ(privilege->GetResourceURI(), "*");
    EXPECT_EQ(privilege->GetGrantModes(), "*");
    // Adding sets the privilege's role when it has none, and removing clears it.
    role->AddAccessPrivileges(privilege.Get());
    EXPECT_EQ(privilege->GetAccessRole(), role.Get());
    role->RemoveAccessPrivileges(privilege.Get());
    EXPECT_EQ(privilege->GetAccessRole(), nullptr);

    // A privilege already owned by another role keeps that owner when it is added here, and
    // deleting it from this role does not clear it.
    privilege->SetAccessRole(other.Get());
    role->AddAccessPrivileges(privilege.Get());
    EXPECT_EQ(privilege->GetAccessRole(), other.Get());
    role->DeleteAccessPrivileges(0);
    EXPECT_EQ(privilege->GetAccessRole(), other.Get());

    // With the owner cleared, adding makes this role the owner again before both are stored.
    privilege->SetAccessRole(nullptr);
    role->AddAccessPrivileges(privilege.Get());
    privilege->Store();
    role->Store();
    const QString file = repository.Path() + "/ACCESSPRIVILEGE/TQxAccessPrivilege." + privilege->Id() + ".1.xml";
    EXPECT_TRUE(QFile::exists(file));
    // The role's detail description is its id.
    EXPECT_EQ(role->GetDetailDescription(), "R");

    // A plain Clone copies no privileges, unlike CloneWithDetails in the end-to-end tests.
    TPermaHolder<TQxAccessRole> copy(CheckedCast<TQxAccessRole>(role->Clone()));
    EXPECT_EQ(copy->AccessPrivilegesCount(), 0);

    // Disposing the role deletes its privilege's file and empties the role's list.
    role->Dispose();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(role->AccessPrivilegesCount(), 0);
}

}  // namespace
