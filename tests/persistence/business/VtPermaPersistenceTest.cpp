/*
 * Exercises the persistent business objects of the test model, first over an in-memory
 * TPermaTestConnector and then over a TBusinessRepository that stores each object as an XML file
 * in a folder. VtPermaObjectTest registers the business test model before each test and builds
 * objects with NewPermaObject. VtPermaRepositoryTest uses StoredMaster to save a master with
 * optional two-way linked details, and Files to list what a storage folder holds after each
 * operation. FailStore is a process-wide hook that makes chosen stores throw; the repository
 * fixture clears it before and after every test so a refusing hook never reaches the next one.
 * Objects are held in TPermaHolder handles, and several tests assert reference counts as those
 * handles are reset.
 */
#include "VtPermaPersistence.h"

#include "DateTime.h"
#include "Files.h"
#include "Lists.h"
#include "PermaNotifiers.h"
#include "StringList.h"
#include "VtAction.h"
#include "VtPermaFilter.h"
#include "db/Params.h"

#include "BusinessTestModel.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QScopedValueRollback>

#include <tuple>

using namespace corvix;
using namespace permatest;
using corvix::test::ErrorOf;

namespace {

using Master = TPermaHolder<TBizMaster>;
using Detail = TPermaHolder<TBizDetail>;

class VtPermaObjectTest : public ::testing::Test {
protected:
    // Runs before every test, so lookups by class name such as VtGetObjectClass("TBizRef") find
    // the business classes.
    void SetUp() override { RegisterBusinessTestModel(); }
    // Connector shared by every object a test creates; it writes no files.
    TPermaTestConnector memory;
};

TEST_F(VtPermaObjectTest, IdsCaptionsAndValidation)
{
    Master master = NewPermaObject<TBizMaster>(&memory);
    // SetId upper-cases the letters but keeps punctuation and accented letters, so "ab-cè.x"
    // becomes "AB-Cè.X"; with no description yet, the caption is the Id.
    master->SetId("ab-cè.x");
    EXPECT_EQ(master->Id(), "AB-Cè.X");
    EXPECT_EQ(master->Caption(), "AB-Cè.X");
    // The description is trimmed on set, and once it is not empty the caption shows it instead of
    // the Id.
    master->SetDescription("  A master  ");
    EXPECT_EQ(master->Description(), "A master");
    EXPECT_EQ(master->Caption(), "A master");
    EXPECT_FALSE(master->UpdateTimeStamp_->Visible());

    TPermaHolder<TBizLang> lang = NewPermaObject<TBizLang>(&memory);
    // A language object gets its Id when it is created: 32 upper-case hexadecimal digits.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{32}$").match(lang->Id()).hasMatch()) << qPrintable(lang->Id());

    Master empty = NewPermaObject<TBizMaster>(&memory);
    // Limits of 1 to 3 that the unset count does not meet, added to the missing Id and
    // description, give three errors.
    empty->Count_->SetMinValue(1);
    empty->Count_->SetMaxValue(3);
    EXPECT_FALSE(empty->isValidObject());
    // BeforePost gathers every failure into one exception, one CRLF-terminated line each in the
    // order shown; ErrorOf gives the exception class, a colon and the message.
    EXPECT_EQ(ErrorOf([&] { empty->BeforePost(); }),
              "EPermaError: Il campo \"Codice\" è obbligatorio!\r\nIl campo \"Descrizione\" è obbligatorio!\r\n"
              "Il campo \"Quantità\" eccede i limiti! Valore minimo: 1; Valore massimo: 3\r\n");
    // The object that failed validation is the first entry of its own error list.
    EXPECT_EQ(empty->ErrorList()->Objects(0), empty.Get());
}

TEST_F(VtPermaObjectTest, FilterParametersTakeTheirWellKnownValues)
{
    // A fixed "now" of 2024-01-15 10:30 makes every date keyword give a known date.
    const TDateTime now = EncodeDateTime(2024, 1, 15, 10, 30, 0, 0);
    // Names match without regard to case and in both English and Italian forms; "EmptyDate"
    // becomes 0.0, the month keywords are taken relative to "now" (January gives the 1st and 31st,
    // the month before gives 2023-12-01 and 2023-12-31), and an unknown name keeps its value.
    const struct {
        const char* name;
        QVariant value;
    } cases[] = {
        {"no", false},
        {"YES", true},
        {"Si", true},
        {"toDAY", EncodeDate(2024, 1, 15)},
        {"Adesso", now},
        {"EmptyDate", 0.0},
        {"InizioMese", EncodeDate(2024, 1, 1)},
        {"EndOfMonth", EncodeDate(2024, 1, 31)},
        {"StartOfPrecMonth", EncodeDate(2023, 12, 1)},
        {"FineMesePrec", EncodeDate(2023, 12, 31)},
        {"Other", QStringLiteral("kept")},
    };
    for (const auto& c : cases) {
        TParams params;
        TParam* param = params.CreateParam(ftUnknown, c.name, ptInput);
        // Each parameter starts as "kept", so an unrecognised name shows that
        // SetFilterParamValueAt left it untouched.
        param->SetValue(QStringLiteral("kept"));
        SetFilterParamValueAt(param, now);
        EXPECT_EQ(param->Value(), c.value) << c.name;
    }
    // SetFilterParams goes over the parameter list of an object class: each name goes into the
    // hidden string, and a "NullDate" parameter is cleared.
    TParams params;
    params.CreateParam(ftString, "A", ptInput);
    params.CreateParam(ftString, "NullDate", ptInput)->SetValue(1);
    QString hidden;
    VtPermaObjectInfo(&TBizMaster::staticMetaObject).SetFilterParams(&params, hidden);
    // Each name comes after a semicolon, in parameter order.
    EXPECT_EQ(hidden, ";A;NullDate");
    EXPECT_TRUE(params.Items(1)->IsNull());
    // "NullDate" ends as a null date-time even though it was made as a string holding 1.
    EXPECT_EQ(params.Items(1)->DataType(), ftDateTime);
}

TEST_F(VtPermaObjectTest, ClassNameRoutines)
{
    // Sets the class prefix to "Qx" for this test only; the rollback restores the previous prefix
    // when the test ends.
    QScopedValueRollback prefix(POClassPrefix(), QStringLiteral("Qx"));
    // The child name adds the prefix after the leading T unless it is already there, and the base
    // name takes it out; the lower-case "tqxuser" is left alone by both. The resolved name is
    // TQxBizMaster for TBizMaster, TBizDetail for itself, and empty for TUser, TQxUser and
    // TStringList.
    const struct {
        const char* name;
        const char* child;
        const char* base;
        const char* resolved;
    } cases[] = {
        {"TUser", "TQxUser", "TUser", ""},
        {"TQxUser", "TQxUser", "TUser", ""},
        {"tqxuser", "tqxuser", "tqxuser", ""},
        {"TBizMaster", "TQxBizMaster", "TBizMaster", "TQxBizMaster"},
        {"TBizDetail", "TQxBizDetail", "TBizDetail", "TBizDetail"},
        {"TStringList", "TQxStringList", "TStringList", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VtChildClassName(c.name), c.child) << c.name;
        EXPECT_EQ(VtBaseClassName(c.name), c.base) << c.name;
        EXPECT_EQ(VtResolveChildClassName(c.name), c.resolved) << c.name;
    }
    // VtBaseName drops both the leading T and the prefix.
    EXPECT_EQ(VtBaseName("TQxUser"), "User");
    EXPECT_EQ(VtGetObjectClass("TBizRef"), &TBizRef::staticMetaObject);
    // An unknown class name and a known class that does not derive from TPermaObject raise two
    // different lookup errors.
    EXPECT_EQ(ErrorOf([] { VtGetObjectClass("TNone"); }), "EVtLookupException: la classe TNone non è registrata");
    EXPECT_EQ(ErrorOf([] { VtGetObjectClass("TPermaTestConnector"); }),
              "EVtLookupException: la classe TTPermaTestConnector non deriva da TPermaObject");
    // An Id for TBizRef is given back as it was.
    EXPECT_EQ(VtReformatObjectId("A", "TBizRef"), "A");
}

TEST_F(VtPermaObjectTest, ResourceAddresses)
{
    const auto& info = VtPermaObjectInfo(&TBizMaster::staticMetaObject);
    // Pairs become a query string; a pair with an empty name is skipped, and '&', '=', '%', '?'
    // and '#' in values are percent-encoded, so "x&b=y" stays one value ("x%26b%3Dy") and cannot
    // add a parameter.
    const struct {
        QStringList names, values;
        const char* classUri;
    } cases[] = {
        {{}, {}, "model://TBizMaster/"},
        {{"a", ""}, {"1", "2"}, "model://TBizMaster/?a=1"},
        {{"a", "b"}, {"x&b=y", "50%?#"}, "model://TBizMaster/?a=x%26b%3Dy&b=50%25%3F%23"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(info.BuildClassResourceURI(c.names, c.values), c.classUri);
    Master master = NewPermaObject<TBizMaster>(&memory);
    // An object's address always starts with its Id, even when empty, followed by the extra pairs.
    EXPECT_EQ(master->BuildResourceURI({"k"}, {"v"}), "model://TBizMaster/?Id=&k=v");
    master->SetId("M-1.A");
    // '-' and '.' are left unencoded in the Id.
    EXPECT_EQ(master->BuildResourceURI(), "model://TBizMaster/?Id=M-1.A");
    master->SetId("A&ADMIN=1");
    // An Id holding '&' and '=' is encoded, so it stays one Id parameter and adds no "ADMIN" pair.
    EXPECT_EQ(master->BuildResourceURI({"k"}, {"v"}), "model://TBizMaster/?Id=A%26ADMIN%3D1&k=v");
}

TEST_F(VtPermaObjectTest, ClassHooksAnswerTheirDefaults)
{
    const auto& info = VtPermaObjectInfo(&TBizMaster::staticMetaObject);
    // With no overrides, the description is the class name, Ids take 32 characters and
    // descriptions 200, and only known attributes have a display label.
    EXPECT_EQ(info.GetClassDescription(), "TBizMaster");
    EXPECT_EQ(info.GetIDSize(), 32);
    EXPECT_EQ(info.GetDescriptionSize(), 200);
    EXPECT_EQ(info.GetDisplayLabel("Id"), "Codice");
    EXPECT_EQ(info.GetDisplayLabel("Other"), "");
    // The document check matches the lower-case name "tvtpermaobject", while TBizMaster cannot
    // manage multiple documents of TBizRef.
    EXPECT_TRUE(info.AcceptDocument({}, {}, "tvtpermaobject", {}));
    EXPECT_FALSE(info.CanManageMultiDoc({}, {}, "TBizRef", {}));
    TVtUserActionsOptions options;
    options.FileName = "kept";
    // Only the default extension is set; a file name the caller already put there stays.
    info.GetUserActionsOptions(options);
    EXPECT_EQ(options.DefaultExt, "*.xml");
    EXPECT_EQ(options.FileName, "kept");
    TVtAction action;
    // The action gets the class name as its category and the given number, 7, as its tag.
    info.AssignCustomAction(7, &action);
    EXPECT_EQ(action.Category(), "TBizMaster");
    EXPECT_EQ(action.Tag(), 7);
    EXPECT_EQ(info.GetDictionaryAttributes("TBizMaster"), nullptr);
    Master master = NewPermaObject<TBizMaster>(&memory);
    EXPECT_EQ(master->GetNodeDescription(), master->Caption());
    // Attribute lookup by name ignores case: "description" finds Description_.
    EXPECT_EQ(master->GetAttribute("description"), master->Description_);
    EXPECT_TRUE(master->IsAccessGrantedToObject("Delete"));
    // The owner property of part 0 is the class name without its leading T.
    EXPECT_EQ(master->GetMultiPartOwnerProperty(0), "BizMaster");
}

// A failed search for a saved criteria set leaves the description as it was.
TEST_F(VtPermaObjectTest, ACriteriaSearchThatFailsChangesNothing)
{
    TPermaHolder<TBizSelect> criteria = NewPermaObject<TBizSelect>(&memory);
    // The description of a criteria set is not required, so BeforePost below succeeds with it
    // empty.
    EXPECT_FALSE(criteria->Description_->Required());
    // Setting a description first looks for a saved set of that name; the memory connector's query
    // takes no parameters, so the search throws and the description stays empty.
    EXPECT_EQ(ErrorOf([&] { criteria->SetDescription("Saved"); }),
              "EPermaError: La query della classe TPermaQuery non accetta parametri");
    EXPECT_EQ(criteria->Description(), "");
    criteria->QuickSearchMode = true;
    // In quick search mode BeforePost still gives the set a 32-character Id.
    criteria->BeforePost();
    EXPECT_EQ(criteria->Id().size(), 32);
}

// A child class with no metadata of its own is described by its parent's.
TEST_F(VtPermaObjectTest, LoadMetadataOfAChildClass)
{
    // TQxBizRef has no metadata of its own, so it reports TBizRef's.
    EXPECT_EQ(VtPermaObjectInfo(&TQxBizRef::staticMetaObject).LoadMetadata()->GetName(), "TBizRef");
    // Create takes the meta-object, so the object made is of the child class even though it is
    // held as a master.
    Master child(static_cast<TBizMaster*>(TPermaObject::Create(&TQxBizMaster::staticMetaObject, &memory)));
    EXPECT_EQ(child->LoadMetadata()->GetName(), "TQxBizMaster");
    TStringList names;
    // Simple and container attributes together give Name, Count, Details and Description, one per
    // CRLF-terminated line.
    child->GetAttributeList({acSimple, acContainer}, &names);
    EXPECT_EQ(names.Text(), "Name\r\nCount\r\nDetails\r\nDescription\r\n");
}

// A removal whose notification fails still gives back the count that kept the owner alive.
TEST_F(VtPermaObjectTest, ARemovalGivesItsCountBack)
{
    Master master = NewPermaObject<TBizMaster>(&memory);
    Detail detail = NewPermaObject<TBizDetail>(&memory);
    master->Details_->Add(detail.Get());
    // Count after the detail is in the container; both the refused and the completed removal must
    // end at this value.
    const int count = master->RefCount();
    // The handler refuses removals only, so the Add above was not affected.
    master->OnBeforeContentChange = [](TPermaObject*, TPermaContainer*, TPermaContentChangeType type, int,
                                       TPermaObject*) {
        if (type == ctRemove)
            throw EPermaError("refused");
    };
    // The refusal raises out of Delete, and the owner's count is back where it was, so what the
    // removal held on the owner was released on the error path as well.
    EXPECT_EQ(ErrorOf([&] { master->Details_->Delete(0); }), "EPermaError: refused");
    EXPECT_EQ(master->RefCount(), count);
    // With the handler gone, the same Delete goes through.
    master->OnBeforeContentChange = nullptr;
    master->Details_->Delete(0);
    EXPECT_EQ(master->RefCount(), count);
}

// Releasing the last outside count of a master whose loaded details refer to it frees it and
// clears their master references.
TEST_F(VtPermaObjectTest, MasterDetailCyclesAreReleased)
{
    // The two details are held outside the block so they outlive the master.
    Detail first = NewPermaObject<TBizDetail>(&memory);
    Detail second = NewPermaObject<TBizDetail>(&memory);
    {
        Master master = NewPermaObject<TBizMaster>(&memory);
        for (TBizDetail* detail : {first.Get(), second.Get()}) {
            master->Details_->Add(detail);
            detail->Master_->SetValue(master.Get());
        }
        // Three counts on the master: the holder's and each detail's Master_ reference; the first
        // detail has its holder's and the master's container's.
        EXPECT_EQ(master->RefCount(), 3);
        EXPECT_EQ(first->RefCount(), 2);
    }
    // Leaving the block drops the last outside count, the master is freed despite the cycle, and
    // each detail keeps only its holder's count with its master reference cleared.
    EXPECT_EQ(first->RefCount(), 1);
    EXPECT_EQ(second->RefCount(), 1);
    EXPECT_FALSE(first->Master_->HasReference());
}

class VtPermaRepositoryTest : public ::testing::Test {
protected:
    // FailStore is shared by the whole process, so it is cleared on both sides of each test.
    void SetUp() override { FailStore() = nullptr; }
    void TearDown() override { FailStore() = nullptr; }

    // Makes and stores a master of class cls, Name being the Id in lower case, and for each i a
    // stored detail with Id "<id>-D<i>" and Amount i + 0.5, linked to the master both ways; "M"
    // with 2 details gives M-D0 at 0.5 and M-D1 at 1.5.
    Master StoredMaster(const QString& id, std::vector<Detail>* details = nullptr, int detailCount = 0,
                        TClass cls = &TBizMaster::staticMetaObject)
    {
        Master master(static_cast<TBizMaster*>(TPermaObject::Create(cls, Connector())));
        master->SetId(id);
        master->SetDescription("Master " + id);
        master->Name_->SetValue(id.toLower());
        // Stored once before the details are made and again at the end, so the saved master file
        // includes its Details list.
        master->Store();
        for (int i = 0; i < detailCount; ++i) {
            Detail detail = NewPermaObject<TBizDetail>(Connector());
            detail->SetId(QStringLiteral("%1-D%2").arg(id).arg(i));
            detail->SetDescription("Detail");
            detail->Amount_->SetValue(i + 0.5);
            detail->Master_->SetValue(master.Get());
            detail->Store();
            master->Details_->Add(detail.Get());
            // Details go to the caller only when a vector is given; otherwise the master's
            // container keeps them.
            if (details)
                details->push_back(std::move(detail));
        }
        master->Store();
        return master;
    }
    // File names in one storage subfolder of the repository, sorted by name.
    QStringList Files(const QString& storage) const
    {
        return QDir(repository.folder.File(storage)).entryList(QDir::Files, QDir::Name);
    }
    TPermaXMLConnector* Connector() { return &repository.connector; }

    TBusinessRepository repository;
};

TEST_F(VtPermaRepositoryTest, StoreStampsAndQueriesByAttribute)
{
    Master master = StoredMaster("M1");
    // The first store sets the update time stamp; a second store with no change leaves it as it
    // was.
    EXPECT_GT(master->GetUpdateTimeStamp(), 0);
    const TDateTime stamp = master->GetUpdateTimeStamp();
    master->Store();
    EXPECT_EQ(master->GetUpdateTimeStamp(), stamp);
    Master other = StoredMaster("M2");
    master.Reset();
    other.Reset();

    const auto& info = VtPermaObjectInfo(&TBizMaster::staticMetaObject);
    // Gives the Id of the object found, or "nil" when nothing matches.
    const auto found = [&](const QString& attribute, const QString& value, bool caseInsensitive) {
        TPermaHolder<TVtPermaObject> object(
            info.RetrieveByAttribute(attribute, value, Connector(), false, caseInsensitive));
        return object ? object->Id() : QStringLiteral("nil");
    };
    // The value is trimmed and matched with case by default: " m2 " finds Name "m2", "M2" does not
    // unless case is ignored.
    EXPECT_EQ(found("Name", " m2 ", false), "M2");
    EXPECT_EQ(found("Name", "M2", false), "nil");
    EXPECT_EQ(found("Name", "M2", true), "M2");
    EXPECT_EQ(found("Description", "master m1", true), "M1");
    // A value full of quotes and OR is matched as a literal value and finds nothing.
    EXPECT_EQ(found("Name", "x' OR 1=1 OR Name='", false), "nil");
    EXPECT_EQ(found("Name", "", false), "nil");
    // The attribute must be the name of an attribute of the class; an expression is rejected as an
    // unknown name.
    EXPECT_EQ(ErrorOf([&] { found("Name = Name OR Name", "m1", false); }),
              "EPermaError: Attributo 'Name = Name OR Name' non trovato per la classe TBizMaster ");

    // "MASTER" is compared with the whole description, so even ignoring case it matches neither
    // "Master M1" nor "Master M2".
    TPermaHolder<TVtPermaObject> first(
        info.RetrieveFirstByAttribute("Description", "MASTER", Connector(), false, true, "Name"));
    EXPECT_FALSE(first);
    // Both masters have Count 0; ordering by Name descending puts "m2" before "m1", so M2 comes
    // first.
    first.Reset(info.RetrieveFirstByAttribute("Count", "0", Connector(), false, false, "Name DESC"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Id(), "M2");
    // An order clause with anything past a field name and direction, here "; X", is refused.
    EXPECT_TRUE(ErrorOf([&] {
                    info.RetrieveFirstByAttribute("Count", "0", Connector(), false, false, "Name; X");
                }).startsWith("EPermaError: Ordinamento non valido: Name; X"));

    // With creation allowed and no match, a new object is made that is not stored and has the
    // trimmed value as description.
    TPermaHolder<TVtPermaObject> made(info.RetrieveByAttribute("Name", " new ", Connector(), true, false));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Description(), "new");
    EXPECT_FALSE(made->IsPersistent());
}

TEST_F(VtPermaRepositoryTest, ReferencesSetByValue)
{
    TPermaHolder<TBizRef> ref = NewPermaObject<TBizRef>(Connector());
    ref->SetId("R1");
    ref->SetDescription("ref");
    ref->Code_->SetValue("C-1");
    ref->Store();
    Master master = NewPermaObject<TBizMaster>(Connector());
    // By default the value is looked up as the Id of the referenced class.
    master->SetReferenceByValue("R1", "Ref", "TBizRef", Connector());
    EXPECT_EQ(master->Ref_->Value(), ref.Get());
    // An empty value clears the reference without a lookup.
    master->SetReferenceByValue("", "Ref", "TBizRef", Connector());
    EXPECT_EQ(master->Ref_->Value(), nullptr);
    // The last argument names the attribute to search, here Code.
    master->SetReferenceByValue("C-1", "Ref", "TBizRef", Connector(), "Code");
    EXPECT_EQ(master->Ref_->Value(), ref.Get());
    // A value with no match raises and leaves the reference as it was.
    EXPECT_EQ(ErrorOf([&] { master->SetReferenceByValue("R9", "Ref", "TBizRef", Connector()); }),
              "EVtLookupException: Non esiste  avente codice \"R9\"");
    EXPECT_EQ(master->Ref_->Value(), ref.Get());
}

// Moving a detail to another master updates both masters' lists, with the application's child
// class when one is registered and the reference's own class otherwise.
TEST_F(VtPermaRepositoryTest, MasterListsFollowTheirDetails)
{
    // With "Qx" the masters are created as the registered child TQxBizMaster; "Zz" has no child
    // class, so plain TBizMaster is used. The Ids carry the prefix so the two rounds do not share
    // files.
    for (const char* prefix : {"Qx", "Zz"}) {
        QScopedValueRollback keep(POClassPrefix(), QString::fromLatin1(prefix));
        std::vector<Detail> details;
        // With "Qx" the application's masters are of the registered child class.
        const TClass cls =
            prefix == std::string("Qx") ? &TQxBizMaster::staticMetaObject : &TBizMaster::staticMetaObject;
        Master first = StoredMaster(QStringLiteral("A") + prefix, &details, 2, cls);
        Master second = StoredMaster(QStringLiteral("B") + prefix, nullptr, 0, cls);
        TBizDetail* detail = details[0].Get();
        // The data remembered before the change gives the old master, so
        // UpdateMasterObjects(false) can take the detail out of A's list and add it to B's.
        detail->RememberData();
        detail->Master_->SetValue(second.Get());
        detail->UpdateMasterObjects(false);
        detail->ForgetData();
        EXPECT_EQ(first->Details_->Count(), 1) << prefix;
        EXPECT_EQ(second->Details_->IndexOf(detail), 0) << prefix;
        // With true the detail is taken out of its current master's list, leaving B's empty.
        detail->UpdateMasterObjects(true);
        EXPECT_EQ(second->Details_->Count(), 0) << prefix;
    }
}

// The seldom edit settings are kept beside their attributes: a clone's are its own and outlive
// the object it came from, a stored object read again keeps its own, and every record goes with
// its attribute (a new object in the freed memory reads the defaults).
TEST_F(VtPermaRepositoryTest, SeldomSettingsGoWithTheirAttributes)
{
    // Seldom records are counted for the whole process; the test checks counts relative to this
    // snapshot.
    const std::size_t before = VtSeldomRecordCount();
    {
        Master source = StoredMaster("SRC");
        source->Count_->SetPosition(4);
        source->Count_->SetMaxValue(8);
        source->Name_->SetDefaultValue("x");
        source->Ref_->SetDisplaySize(12);
        // Three attributes have settings, so three records; Count_'s position and maximum share
        // one.
        EXPECT_EQ(VtSeldomRecordCount(), before + 3);
        // The clone gets records of its own, so the settings changed below leave the source's as
        // they were.
        Master clone(static_cast<TBizMaster*>(source->CloneWithDetails()));
        ASSERT_TRUE(clone);
        clone->Count_->SetPosition(9);
        clone->Name_->SetDefaultValue("y");
        EXPECT_EQ(source->Count_->Position(), 4);
        EXPECT_EQ(source->Name_->DefaultValue(), "x");
        // A refresh reloads the stored values and keeps the edit settings.
        source->Refresh();
        EXPECT_EQ(source->Count_->Position(), 4);
        EXPECT_EQ(source->Count_->MaxValue(), 8);
        // Releasing the source leaves the clone's settings intact.
        source = Master();
        EXPECT_EQ(clone->Count_->Position(), 9);
        EXPECT_EQ(clone->Name_->DefaultValue(), "y");
        // Put back to its default, a setting keeps the record until the attribute goes.
        clone->Count_->SetPosition(0);
        EXPECT_EQ(clone->Count_->Position(), 0);
    }
    // Once both objects are freed, every record they made is gone.
    EXPECT_EQ(VtSeldomRecordCount(), before);
    // A new master, possibly in the freed memory, reads every setting at its default and adds no
    // record.
    Master fresh = StoredMaster("NEW");
    EXPECT_EQ(fresh->Count_->Position(), 0);
    EXPECT_EQ(fresh->Count_->MaxValue(), 0);
    EXPECT_TRUE(fresh->Name_->DefaultValue().isEmpty());
    EXPECT_EQ(fresh->Ref_->DisplaySize(), 0);
    EXPECT_EQ(VtSeldomRecordCount(), before);
}

// The clone and its details are new stored objects with new Ids; the source keeps its details.
TEST_F(VtPermaRepositoryTest, CloningCopiesTheDetails)
{
    std::vector<Detail> details;
    Master source = StoredMaster("SRC", &details, 3);
    TPermaHolder<TBizRef> ref = NewPermaObject<TBizRef>(Connector());
    ref->SetId("R");
    ref->Store();
    source->Ref_->SetValue(ref.Get());
    source->Store();

    // The clone gets a new non-empty Id and is stored, and so are its copies of the details.
    Master clone(static_cast<TBizMaster*>(source->CloneWithDetails()));
    ASSERT_TRUE(clone);
    EXPECT_NE(clone->Id(), source->Id());
    EXPECT_FALSE(clone->Id().isEmpty());
    EXPECT_TRUE(clone->IsPersistent());
    EXPECT_EQ(clone->Description(), "Master SRC");
    EXPECT_EQ(clone->Name_->Value(), "src");
    EXPECT_EQ(clone->Ref_->Value(), ref.Get());
    EXPECT_EQ(source->Details_->Count(), 3);
    // Cloning leaves nothing queued for disposal on the source.
    EXPECT_TRUE(source->DetailsToDispose().isEmpty());
    ASSERT_EQ(clone->Details_->Count(), 3);
    for (int i = 0; i < 3; ++i) {
        auto* copy = static_cast<TBizDetail*>(clone->Details_->Items(i));
        EXPECT_EQ(copy->Master_->Value(), clone.Get());
        EXPECT_EQ(copy->Amount_->Value(), i + 0.5);
        EXPECT_NE(copy->Id(), details[i]->Id());
        EXPECT_TRUE(copy->IsPersistent());
        EXPECT_EQ(source->Details_->Items(i), details[i].Get());
    }
    // Six detail files: three of the source and three of the clone.
    EXPECT_EQ(Files("Details").size(), 6);
    EXPECT_TRUE(repository.IsStored<TBizMaster>(clone->Id()));

    // A class that takes none of its containers clones without details.
    source->CloneDetailsToo = false;
    // Without details the clone still keeps the simple reference to R.
    Master bare(static_cast<TBizMaster*>(source->CloneWithDetails()));
    EXPECT_EQ(bare->Details_->Count(), 0);
    EXPECT_EQ(bare->Ref_->Value(), ref.Get());

    // A failure disposes what the operation stored and raises.
    source->CloneDetailsToo = true;
    // File lists before the failing clone, to check that it leaves nothing behind.
    const QStringList masters = Files("Masters");
    const QStringList detailFiles = Files("Details");
    int stores = 0;
    // Only detail stores are counted, so the second detail of the clone is refused.
    FailStore() = [&stores](TPermaObject* object) {
        return object->InheritsFrom(&TBizDetail::staticMetaObject) && ++stores == 2;
    };
    EXPECT_TRUE(ErrorOf([&] { source->CloneWithDetails(); }).startsWith("EPermaError: store refused"));
    // The master and the detail stored before the refusal are removed again, and the source keeps
    // its three details.
    EXPECT_EQ(Files("Masters"), masters);
    EXPECT_EQ(Files("Details"), detailFiles);
    EXPECT_EQ(source->Details_->Count(), 3);
}

// A business object keeps some attributes in its block and others on the heap: each lives as
// long as its object, whoever holds it, and goes with it exactly once (the address sanitizer
// run checks the frees).
TEST_F(VtPermaRepositoryTest, AttributesOfTheBlockAndOfTheHeapLiveAsLongAsTheirObject)
{
    // Long enough to need a text of its own, as the comment above the test says.
    const QString longText = QStringLiteral("A description long enough to have a text of its own %1");
    const auto stored = [&](const QString& id) {
        Master master = StoredMaster(id);
        master->SetDescription(longText.arg(id));
        master->Name_->SetValue(id + QStringLiteral("-n"));
        master->Store();
        return master;
    };

    // Kept past the caller's release by a detail's reference.
    {
        Master master = stored("KEPT");
        // Description lives in the object's block and Name on the heap.
        EXPECT_TRUE(master->Description_->InObjectBlock());
        EXPECT_FALSE(master->Name_->InObjectBlock());
        Detail detail = NewPermaObject<TBizDetail>(Connector());
        detail->Master_->SetValue(master.Get());
        // Releasing the test's handle leaves the detail's reference as the only holder of the
        // master.
        master.Reset();
        auto* kept = static_cast<TBizMaster*>(detail->Master_->Value());
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->Description(), longText.arg("KEPT"));
        EXPECT_EQ(kept->Name_->Value(), "KEPT-n");
        // Clearing the reference frees the master, with both kinds of attribute, inside the block.
        detail->Master_->SetValue(nullptr);
    }

    // A clone has attributes of its own, which outlive the source.
    {
        Master source = stored("SRC");
        Master clone(static_cast<TBizMaster*>(source->Clone()));
        // A clone has a distinct Description attribute, in its own block and owned by the clone.
        EXPECT_NE(clone->Description_, source->Description_);
        EXPECT_TRUE(clone->Description_->InObjectBlock());
        EXPECT_EQ(clone->Description_->Owner(), clone.Get());
        source.Reset();
        EXPECT_EQ(clone->Description(), longText.arg("SRC"));
        EXPECT_EQ(clone->Name_->Value(), "SRC-n");
        clone->SetDescription(longText.arg("CLONE"));
        EXPECT_EQ(clone->Description(), longText.arg("CLONE"));
    }

    // A reverted edit: a refused store keeps the edit, a refresh brings the stored values back;
    // the object read again from its file has them too.
    {
        Master master = stored("EDIT");
        master->SetDescription(longText.arg("edited"));
        master->Name_->SetValue(QStringLiteral("edited-n"));
        // Every store is refused, so the edit stays in memory and the object stays changed.
        FailStore() = [](TPermaObject*) { return true; };
        EXPECT_TRUE(ErrorOf([&] { master->Store(); }).startsWith("EPermaError: store refused"));
        FailStore() = nullptr;
        EXPECT_TRUE(master->IsChanged());
        EXPECT_EQ(master->Description(), longText.arg("edited"));
        // Refresh reloads the file, bringing back the stored values and clearing the changed flag.
        master->Refresh();
        EXPECT_FALSE(master->IsChanged());
        EXPECT_EQ(master->Description(), longText.arg("EDIT"));
        EXPECT_EQ(master->Name_->Value(), "EDIT-n");
        master.Reset();
        // Read back from its file, the object has the stored values, not the refused edit.
        Master again(static_cast<TBizMaster*>(
            PermaObjectInfo(&TBizMaster::staticMetaObject).Retrieve("EDIT", false, false, Connector(), nullptr)));
        ASSERT_TRUE(again);
        EXPECT_EQ(again->Description(), longText.arg("EDIT"));
        EXPECT_EQ(again->Name_->Value(), "EDIT-n");
    }
}

// An attribute keeps no pointer to its owner: one in a block finds it at the block's start, one
// made on the heap in the word before it, any other aside. Each answers its owner, a change
// reaches the owner, and a reference never set answers as an empty one without making a handle.
TEST_F(VtPermaRepositoryTest, AttributesFindTheirOwnerWhereverTheyWereMade)
{
    Master master = StoredMaster("OWN");
    Master other = StoredMaster("OTHER");
    ASSERT_TRUE(master->Description_->InObjectBlock());
    ASSERT_TRUE(master->UpdateTimeStamp_->InObjectBlock());
    ASSERT_FALSE(master->Name_->InObjectBlock());
    // Covers both block attributes, the heap attribute Name and the reference Ref; each must find
    // the master and mark it changed.
    for (TPermaAttribute* attribute :
         {static_cast<TPermaAttribute*>(master->Description_), static_cast<TPermaAttribute*>(master->UpdateTimeStamp_),
          static_cast<TPermaAttribute*>(master->Name_), static_cast<TPermaAttribute*>(master->Ref_)}) {
        EXPECT_EQ(attribute->Owner(), master.Get()) << attribute->Name().toStdString();
        // Cleared first, so the flag after Changed comes only from this attribute.
        master->Unchanged();
        attribute->Changed();
        EXPECT_TRUE(master->IsChanged()) << attribute->Name().toStdString();
    }
    // An attribute in an object's block cannot move to another owner; the assertion leaves the
    // owner unchanged.
    EXPECT_THROW(master->Description_->SetOwner(other.Get()), EAssertionFailed);
    EXPECT_EQ(master->Description_->Owner(), master.Get());
    // Setting the owner it already has is accepted.
    EXPECT_NO_THROW(master->Description_->SetOwner(master.Get()));

    // Made on the heap, on the stack and inside another object; given an owner and taken back.
    // Each keeps its seldom settings beside it, apart from the others', until it goes.
    const std::size_t records = VtSeldomRecordCount();
    {
        // Free-standing attributes on the heap, on the stack and as a member after an int, none
        // with an owner at first.
        auto onHeap = std::make_unique<TVtPermaString>();
        TVtPermaString onStack;
        struct THolder {
            int before = 1;
            TVtPermaInteger inside;
        } holder;
        for (TPermaAttribute* attribute :
             {static_cast<TPermaAttribute*>(onHeap.get()), static_cast<TPermaAttribute*>(&onStack),
              static_cast<TPermaAttribute*>(&holder.inside)}) {
            EXPECT_EQ(attribute->Owner(), nullptr);
            // Each can be given an owner, moved to another and cleared again.
            attribute->SetOwner(other.Get());
            EXPECT_EQ(attribute->Owner(), other.Get());
            attribute->SetOwner(master.Get());
            EXPECT_EQ(attribute->Owner(), master.Get());
            attribute->SetOwner(nullptr);
            EXPECT_EQ(attribute->Owner(), nullptr);
        }
        onHeap->SetDisplaySize(5);
        onStack.SetDisplaySize(6);
        holder.inside.SetDisplaySize(7);
        master->Description_->SetDisplaySize(8);
        master->UpdateTimeStamp_->SetPosition(9);
        // Five records: one for each attribute given a setting.
        EXPECT_EQ(VtSeldomRecordCount(), records + 5);
        // Giving an owner and taking it back leaves the settings; the timestamp's display size,
        // never set, reads 0 beside its position.
        onStack.SetOwner(other.Get());
        onStack.SetOwner(nullptr);
        EXPECT_EQ(std::tuple(onHeap->DisplaySize(), onStack.DisplaySize(), holder.inside.DisplaySize(),
                             master->Description_->DisplaySize(), master->UpdateTimeStamp_->Position(),
                             master->UpdateTimeStamp_->DisplaySize()),
                  std::tuple(5, 6, 7, 8, 9, 0));
        // The clone's description gets a record of its own, so setting 10 leaves the source's at
        // 8.
        Master clone(static_cast<TBizMaster*>(master->Clone()));
        clone->Description_->SetDisplaySize(10);
        EXPECT_EQ(master->Description_->DisplaySize(), 8);
        EXPECT_EQ(clone->Description_->DisplaySize(), 10);
        // Kept past its owner: going later touches nothing of the owner's.
        onHeap->SetOwner(other.Get());
        onStack.SetOwner(other.Get());
        other.Reset();
        clone.Reset();
        onHeap.reset();
    }

    // A reference first touched on a clone: the source's stays empty.
    Detail detail = NewPermaObject<TBizDetail>(Connector());
    // A reference never set answers as empty and not broken without making a handle.
    EXPECT_FALSE(detail->Master_->HasReference());
    EXPECT_TRUE(detail->Master_->ObjectId().isEmpty());
    EXPECT_FALSE(detail->Master_->HasValue());
    EXPECT_FALSE(detail->Master_->IsBroken());
    // Setting the clone's reference gives it an Id and leaves the source's reference without one.
    Detail clone(static_cast<TBizDetail*>(detail->Clone()));
    clone->Master_->SetValue(master.Get());
    EXPECT_EQ(clone->Master_->Owner(), clone.Get());
    EXPECT_EQ(clone->Master_->ObjectId(), "OWN");
    EXPECT_FALSE(detail->Master_->HasReference());
    clone->Master_->SetValue(nullptr);
    master.Reset();
    // The stack attributes went with the block and the master is freed, so the count is back to
    // the snapshot.
    EXPECT_EQ(VtSeldomRecordCount(), records);
}

// Assign carries the Id into a free-standing object; storing it as a new object is refused by
// the repository rather than overwriting the other object's file.
TEST_F(VtPermaRepositoryTest, AssignedIdsNeverOverwriteAnotherObject)
{
    std::vector<Detail> details;
    Master stored = StoredMaster("M1", &details, 1);
    Master copy = NewPermaObject<TBizMaster>(Connector());
    // Assign copies the Id and the simple values but no details, and queues nothing for disposal
    // on either side.
    copy->Assign(stored.Get());
    EXPECT_EQ(copy->Id(), "M1");
    EXPECT_EQ(copy->Details_->Count(), 0);
    EXPECT_TRUE(copy->DetailsToDispose().isEmpty());
    EXPECT_TRUE(stored->DetailsToDispose().isEmpty());
    stored.Reset();
    // Only the copy, which carries the Id "M1", is left in memory.
    details.clear();
    copy->Name_->SetValue("other");
    // Storing the copy as a new object with the Id of a stored one is refused.
    EXPECT_NE(ErrorOf([&] { copy->Store(); }), "no error");
    Master reread(static_cast<TBizMaster*>(static_cast<TPermaObject*>(
        PermaObjectInfo(&TBizMaster::staticMetaObject).Retrieve("M1", false, false, Connector(), nullptr))));
    // The file still holds the stored name "m1", not "other".
    EXPECT_EQ(reread->Name_->Value(), "m1");
}

// Remembered details are disposed or stored after the master; the ones that failed stay.
TEST_F(VtPermaRepositoryTest, RememberedDetailsAfterAStore)
{
    std::vector<Detail> details;
    Master master = StoredMaster("M", &details, 3);
    // Clearing the container queues its three details for disposal instead of disposing them at
    // once.
    master->ClearDetails(master->Details_);
    EXPECT_EQ(master->DetailsToDispose().size(), 3);
    // The store disposes the queued details and their files go; details[0] is then held only by
    // the test's vector.
    master->Store();
    EXPECT_TRUE(master->DetailsToDispose().isEmpty());
    EXPECT_TRUE(Files("Details").isEmpty());
    EXPECT_EQ(details[0]->RefCount(), 1);

    Detail good = NewPermaObject<TBizDetail>(Connector());
    good->SetId("GOOD");
    Detail bad = NewPermaObject<TBizDetail>(Connector());
    bad->SetId("BAD");
    // Bad is queued before good, so the refusal of bad does not stop good from being stored.
    master->RememberDetailToStore(bad.Get());
    master->RememberDetailToStore(good.Get());
    master->Name_->SetValue("changed");
    FailStore() = [](TPermaObject* object) { return object->Id() == u"BAD"; };
    // The store raises with the Id of the detail refused.
    EXPECT_EQ(ErrorOf([&] { master->Store(); }), "EPermaError: store refused: BAD");
    EXPECT_EQ(master->DetailsToStore(), QList<TVtPermaObject*>{bad.Get()});
    EXPECT_TRUE(good->IsPersistent());
    // The stored detail is released from the queue; the refused one stays queued, keeping the
    // master's count beside the test's.
    EXPECT_EQ(good->RefCount(), 1);
    EXPECT_EQ(bad->RefCount(), 2);
}

TEST_F(VtPermaRepositoryTest, DisposeReferencesDisposesTheDetails)
{
    std::vector<Detail> details;
    Master master = StoredMaster("M", &details, 2);
    // Disposing the references empties the container and removes the detail files.
    DisposeReferences(master->Details_);
    EXPECT_EQ(master->Details_->Count(), 0);
    EXPECT_TRUE(Files("Details").isEmpty());
}

// The internal attributes are updated at the end of each framework step, after the step's own
// work: the description is required by then, and a retrieved object's values are loaded. The Id
// may change only until the object is first stored.
TEST_F(VtPermaRepositoryTest, InternalAttributesFollowEachFrameworkStep)
{
    const QString update = QStringLiteral("Update required=yes description=%1");
    TPermaHolder<TBizRef> ref = NewPermaObject<TBizRef>(Connector());
    // Update runs after each framework step: after AfterCreateAttributes and after AfterCreate,
    // with an empty description both times and the description required.
    EXPECT_EQ(ref->StepLog, (QStringList{"AfterCreateAttributes", update.arg(""), "AfterCreate", update.arg("")}));
    EXPECT_TRUE(ref->UserCanChangeId());
    ref->SetId("R1");
    ref->SetDescription("Stored");
    ref->Store();
    // After the first store the Id can no longer be changed.
    EXPECT_FALSE(ref->UserCanChangeId());

    // A second connector over the same folder reads R1 from its file.
    TXMLFilesAccessor files;
    files.SetRootFolder(repository.folder.Path());
    TPermaXMLConnector other;
    other.SetConnection(&files);
    TPermaHolder<TBizRef> retrieved(static_cast<TBizRef*>(
        PermaObjectInfo(&TBizRef::staticMetaObject).Retrieve("R1", false, false, &other, nullptr)));
    ASSERT_TRUE(retrieved);
    // After AfterRetrieve, Update sees the loaded description "Stored".
    EXPECT_EQ(retrieved->StepLog,
              (QStringList{"AfterCreateAttributes", update.arg(""), "AfterRetrieve", update.arg("Stored")}));
    EXPECT_FALSE(retrieved->UserCanChangeId());
}

// The references are disposed last to first, each deleted from the container after its disposal.
// A loaded detail holds a count of its master until it goes; the loop holds one more of its own,
// so the owner outlives the disposal of its last detail.
TEST_F(VtPermaRepositoryTest, DisposeReferencesLastToFirstKeepingTheOwner)
{
    std::vector<Detail> details;
    Master master = StoredMaster("M", &details, 3);
    details.clear();
    TBizMaster* owner = master.Get();
    // The test's handle and one count per detail's master reference; the vector is already
    // cleared.
    EXPECT_EQ(owner->RefCount(), 4);  // the test's and the three details'
    QStringList disposed;
    // Reports each disposal of a detail with the container size and the owner's count at that
    // moment.
    TPermaObjectNotifier notifier(&TBizDetail::staticMetaObject);
    notifier.OnObjectDisposed = [&](TPermaObject* object) {
        disposed << QStringLiteral("%1 of %2, owner count %3")
                        .arg(object->Id())
                        .arg(owner->Details_->Count())
                        .arg(owner->RefCount());
    };
    VtDisposeReferences(owner->Details_);
    // Last to first: at M-D2 the count is 5 (4 plus the loop's own), with 3 in the container; each
    // detail's count goes with it, giving 4 with 2 left and 3 with 1 left.
    EXPECT_EQ(disposed,
              (QStringList{"M-D2 of 3, owner count 5", "M-D1 of 2, owner count 4", "M-D0 of 1, owner count 3"}));
    EXPECT_EQ(owner->Details_->Count(), 0);
    // After the loop drops its own count only the test's handle is left.
    EXPECT_EQ(owner->RefCount(), 1);
    EXPECT_TRUE(Files("Details").isEmpty());
}

// Two masters: the orphan of one is found and, on clean-up, only it goes; an item that cannot
// be loaded is reported or dropped; the details of the other master are never orphans.
TEST_F(VtPermaRepositoryTest, IntegrityChecksFindOnlyOrphans)
{
    std::vector<Detail> details;
    Master first = StoredMaster("M1", &details, 2);
    Master second = StoredMaster("M2", &details, 1);
    Detail orphan = NewPermaObject<TBizDetail>(Connector());
    orphan->SetId("ORPHAN");
    orphan->Master_->SetValue(first.Get());
    orphan->Store();
    // A reference to a detail that was never stored, so it cannot be loaded.
    second->Details_->AddReference("TBizDetail", "GONE");
    second->Store();

    // The list owns nothing; the guard frees each object listed when the test ends.
    TObjectList list(false);
    auto release = qScopeGuard([&list] {
        for (int i = 0; i < list.Count(); ++i)
            static_cast<TPermaObject*>(list.Items(i))->Free();
    });
    // The orphan points at M1 but is not in its list, so M1 gives one orphan and the list gets it.
    EXPECT_EQ(first->CheckDetailsIntegrity(&list, false), 1);
    // M2 has no orphan, but its detail that cannot be loaded puts M2 itself on the list.
    EXPECT_EQ(second->CheckDetailsIntegrity(&list, false), 0);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(0), orphan.Get());
    EXPECT_EQ(list.Items(1), second.Get());

    QStringList progress;
    const auto& info = VtPermaObjectInfo(&TBizMaster::staticMetaObject);
    // With clean-up on, the callback gets the class header at step -2, one line per master at step
    // 1 and an empty line at step 0; returning true goes on.
    info.CheckDataIntegrity(Connector(), nullptr, true, [&progress](const QString& text, int step) {
        progress << QStringLiteral("%1 %2").arg(text).arg(step);
        return true;
    });
    EXPECT_EQ(progress,
              QStringList({"Verifica integrità della classe TBizMaster -2", "Verifica dettagli di M1: Master M1 1",
                           "Verifica dettagli di M2: Master M2 1", " 0"}));
    // Only the orphan's file is removed; the reference that could not be loaded is dropped from
    // M2's list.
    EXPECT_EQ(Files("Details"),
              QStringList({"TBizDetail.M1-D0.1.xml", "TBizDetail.M1-D1.1.xml", "TBizDetail.M2-D0.1.xml"}));
    EXPECT_EQ(second->Details_->Count(), 1);

    // An error while checking an object lists it and never disposes it.
    second->Details_->AddReference("TBizDetail", "GONE");
    second->Store();
    // The store of M2 during the check is refused, so M2 is put on the failed list, is not
    // disposed and stays stored.
    FailStore() = [](TPermaObject* object) { return object->Id() == u"M2"; };
    TObjectList failed(false);
    info.CheckDataIntegrity(Connector(), &failed, true, {});
    FailStore() = nullptr;
    ASSERT_EQ(failed.Count(), 1);
    EXPECT_EQ(static_cast<TPermaObject*>(failed.Items(0))->Id(), "M2");
    // The caller frees what the failed list holds.
    static_cast<TPermaObject*>(failed.Items(0))->Free();
    EXPECT_TRUE(repository.IsStored<TBizMaster>("M2"));
}

// The XML file of one object, in UTF-8 or 7-bit with character references, reads back exactly.
TEST_F(VtPermaRepositoryTest, FilesOfOneObject)
{
    Master master = StoredMaster("M1");
    // One accented letter and one character outside the Basic Multilingual Plane, which UTF-16
    // holds as a surrogate pair.
    const QString text = QStringLiteral("è ") + QString::fromUcs4(U"\U0001F600");
    master->SetDescription(text);
    // Both files declare UTF-8 in the header; the 7-bit one writes each character as a decimal
    // reference, one reference per code point, and every byte stays below 128.
    for (bool utf8 : {true, false}) {
        const QString file = repository.folder.File(utf8 ? "u.xml" : "a.xml");
        master->SaveToFileXML(file, utf8);
        const QByteArray bytes = ReadFileBytes(file);
        EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
        EXPECT_EQ(bytes.contains("&#232; &#128512;"), !utf8);
        if (!utf8) {
            EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 128; }));
        }
        Master read = NewPermaObject<TBizMaster>(Connector());
        read->LoadFromFileXML(file);
        EXPECT_EQ(read->Description(), text) << utf8;
        EXPECT_EQ(read->Id(), "M1");
    }
    // The binary format round-trips the same description.
    master->SaveToFileBinary(repository.folder.File("b.bin"));
    Master read = NewPermaObject<TBizMaster>(Connector());
    read->LoadFromFileBinary(repository.folder.File("b.bin"));
    EXPECT_EQ(read->Description(), text);
    // Writing into a folder that does not exist raises a write error naming the class, the Id and
    // the description.
    EXPECT_EQ(ErrorOf([&] { master->SaveToFileXML(repository.folder.File("none/x.xml"), true); }),
              "EWriteError: Errore durante la memorizzazione dell'oggetto TBizMaster('M1'): \"" + text + "\"");
}

// Saved criteria sets are found by Description, with their values and Id.
TEST_F(VtPermaRepositoryTest, SavedCriteriaSets)
{
    TPermaHolder<TBizSelect> saved = NewPermaObject<TBizSelect>(Connector());
    // BeforePost gives the set a 32-character Id before it has a description.
    saved->BeforePost();
    EXPECT_EQ(saved->Id().size(), 32);
    saved->SetDescription("Big ones");
    saved->MinCount_->SetValue(5);
    saved->Store();
    TPermaHolder<TBizSelect> other = NewPermaObject<TBizSelect>(Connector());
    other->SetDescription("Small ones");
    other->MinCount_->SetValue(1);
    other->BeforePost();
    other->Store();
    const QString savedId = saved->Id();
    saved.Reset();

    // Setting a description looks for a saved set with that description: no match leaves the
    // values at their defaults, a match loads its values and its Id.
    TPermaHolder<TBizSelect> criteria = NewPermaObject<TBizSelect>(Connector());
    criteria->SetDescription("Nothing saved");
    EXPECT_EQ(criteria->MinCount_->Value(), 0);
    criteria->SetDescription("Big ones");
    EXPECT_EQ(criteria->MinCount_->Value(), 5);
    EXPECT_EQ(criteria->Id(), savedId);
    EXPECT_EQ(criteria->Description(), "Big ones");
    // Storing it as a new object would replace another's file: the repository refuses.
    criteria->MinCount_->SetValue(6);
    EXPECT_NE(ErrorOf([&] { criteria->Store(); }), "no error");
    EXPECT_EQ(Files("Selects").size(), 2);

    // A where condition for criteria sets is not implemented and raises.
    EXPECT_EQ(ErrorOf([&] { criteria->GetWhereCondition(&TBizMaster::staticMetaObject); }),
              "EPermaError: Criterio di selezione non ancora implementato!");
    // The nearest selection info of TBizSelect: quick search is off for TBizMaster and filter
    // search is on for TTestPerson.
    const auto& info = NearestPermaClassInfo<TVtSelectObjectInfo>(&TBizSelect::staticMetaObject);
    EXPECT_FALSE(info.IsQuickSearch(&TBizMaster::staticMetaObject));
    EXPECT_TRUE(info.IsFilterSearch(&TTestPerson::staticMetaObject));
}

}  // namespace
