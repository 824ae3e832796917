// The dictionary classes: their class model, the lookups, Ids, storage and the unit's routines.
#include "DictionaryTestRepository.h"

#include "Files.h"
#include "PermaModel.h"
#include "PermaRegistry.h"
#include "PermaStreams.h"
#include "VtDB.h"
#include "VtDbLib.h"

#include <QFile>
#include <QRegularExpression>

#include <functional>

#include <sys/stat.h>

using namespace corvix;
using namespace dicttest;

namespace {

// The inode of each file of a storage folder: a file written again gets a new one.
QMap<QString, quint64> Inodes(const TDictRepository& repository, const QString& storage)
{
    // Keyed by file name, so two snapshots of one storage folder compare file by file; a file that
    // stat cannot read is left out of the map rather than given a zero inode.
    QMap<QString, quint64> inodes;
    for (const QString& name : repository.Files(storage)) {
        struct stat info {};
        // The path goes through the folder's own File() and is converted to the local 8-bit
        // encoding because ::stat takes a C string.
        const QByteArray path = repository.folder.File(storage + u'/' + name).toLocal8Bit();
        if (::stat(path.constData(), &info) == 0)
            inodes.insert(name, quint64(info.st_ino));
    }
    return inodes;
}

// The attribute names the class model gives the class, in model order; an unknown class name
// yields an empty list, because the loop guard checks cls before each step.
QStringList AttributeNames(const QString& className)
{
    QStringList names;
    TPermaClassMetadata* cls = GetClassModel()->ClassMetadatas()->Find(className);
    for (int i = 0; cls && i < cls->AttributeMetadatas()->Count(); ++i)
        names << cls->AttributeMetadatas()->Items(i)->GetName();
    return names;
}

using DictClassTest = DictionaryTest;

}  // namespace

TEST_F(DictClassTest, TheModelResourceIsTheXmlSourceCompiled)
{
    TPermaModel resource;
    ASSERT_TRUE(LoadModelResource(&resource));
    TMemoryStream xml;
    // The compiled model is written back out in XML form so that it can be compared byte for byte
    // with the source file.
    resource.SaveToStream(&xml, sfXML);
    QFile source(QStringLiteral(CORVIX_SOURCE_DIR "/src/dictionary/model/DictionaryModel.xml"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // The source is in the model's own XML form: writing the compiled model gives its bytes.
    EXPECT_EQ(QString::fromUtf8(xml.Memory()).toStdString(), QString::fromUtf8(source.readAll()).toStdString());
}

TEST_F(DictClassTest, ClassesCarryTheirAttributesInModelOrder)
{
    // QStringList equality is order-sensitive, so this checks both the attribute set and the model
    // order.
    EXPECT_EQ(AttributeNames("TDictTable"),
              QStringList({"Description2", "TabLgName", "TabPhName", "ParentClassName", "Id_help", "ModuleName",
                           "TabCache", "TabInMem", "TimRecords", "Note", "DictFields", "DictIndexes", "DictRelations",
                           "DictTriggers", "DictLayouts"}));
    EXPECT_EQ(AttributeNames("TDictIndex"),
              QStringList({"KeyLgTab", "KeyLgName", "Id_Help", "KeyFlds", "KeyPrimary", "KeyUnique", "KeyDscndg",
                           "KeyCaseSen", "Note", "isClustered"}));
    // Only the count is checked for TDictField: 35 attributes.
    EXPECT_EQ(AttributeNames("TDictField").size(), 35);
    // TDictFieldKind is expected to declare no attributes of its own in the model.
    EXPECT_TRUE(AttributeNames("TDictFieldKind").isEmpty());
    TPermaClassMetadatas* classes = GetClassModel()->ClassMetadatas();
    // Each stored class is paired with its storage folder: the same folder names that
    // TDictRepository::Files reads below the root.
    const QList<QPair<const char*, const char*>> storages = {
        {"TDictTable", "XMLClasses"},         {"TDictModule", "XMLModules"},
        {"TDictStoredProc", "XMLStoredProc"}, {"TDictView", "XMLViews"},
        {"TDictScript", "XMLScripts"},        {"TDictFieldType", "XMLFieldType"},
        {"TDictFieldKind", "XMLFieldKind"},   {"TDictTriggerType", "XMLTriggerType"},
        {"TDictScriptType", "XMLScriptType"}};
    for (const auto& [name, storage] : storages) {
        ASSERT_TRUE(classes->Find(name)) << name;
        EXPECT_EQ(classes->Find(name)->StorageName(), storage) << name;
        EXPECT_EQ(classes->Find(name)->Persistence(), peStored) << name;
    }
    // Part classes are only checked for embedded persistence; no storage folder is asserted for
    // them.
    for (const char* embedded :
         {"TDictField", "TDictIndex", "TDictRelation", "TDictTrigger", "TDictLayout", "TDictObjectIdentifier"})
        EXPECT_EQ(classes->Find(embedded)->Persistence(), peEmbedded) << embedded;
    // The attribute objects are of the classes the business layer gives them.
    TDictRepository repository;
    auto table = repository.New<TDictTable>();
    // dynamic_cast checks the runtime class of the attribute objects, not just their declared
    // type.
    EXPECT_TRUE(dynamic_cast<TVtPermaParts*>(table->DictFields_));
    EXPECT_TRUE(dynamic_cast<TVtPermaMemo*>(table->TimRecords_));
    auto relation = repository.New<TDictRelation>();
    EXPECT_EQ(relation->RelWithCheck_->ClassType(), &TPermaBoolean::staticMetaObject);
    auto layout = repository.New<TDictLayout>();
    EXPECT_EQ(layout->LayLgName_->ClassType(), &TPermaString::staticMetaObject);
}

TEST_F(DictClassTest, LookupsOnAFreshFolderAndAgain)
{
    // The language is set before the repository exists so that the lookups are first written with
    // their Italian texts; the fixture's language override restores the language afterwards.
    SetCurrentLanguage(mlItalian);
    TDictRepository repository;
    // Files() sorts by name, so the two field-kind files are expected in this exact order.
    EXPECT_EQ(repository.Files("XMLFieldKind"), QStringList({"TDictFieldKind.0.1.xml", "TDictFieldKind.1.1.xml"}));
    EXPECT_EQ(repository.Files("XMLFieldType").size(), 20);
    EXPECT_EQ(repository.Files("XMLTriggerType").size(), 4);
    EXPECT_EQ(repository.Files("XMLScriptType").size(), 4);
    EXPECT_EQ(repository.Retrieve<TDictFieldKind>("1")->Description(), "Campo readonly");
    EXPECT_EQ(repository.Retrieve<TDictScriptType>("ACT")->Description(), "Dopo la creazione di una tabella");

    const QStringList storages = {"XMLFieldKind", "XMLFieldType", "XMLTriggerType", "XMLScriptType"};
    // One inode snapshot per storage, indexed in the same order as storages.
    QList<QMap<QString, quint64>> before;
    for (const QString& storage : storages)
        before << Inodes(repository, storage);
    // Creating the lookups again in the same language must leave every inode unchanged, which
    // means no file was written again.
    CreateDictLookupObjects(&repository.connector);
    for (int i = 0; i < storages.size(); ++i)
        EXPECT_EQ(Inodes(repository, storages[i]), before[i]) << "rewritten: " << storages[i].toStdString();

    // In the other language every lookup whose text differs is written again.
    QMap<QString, QByteArray> italian;
    for (const QString& storage : storages)
        for (const QString& file : repository.Files(storage))
            italian.insert(file, repository.folder.Read(storage + u'/' + file));
    // Switching to English and creating the lookups again rewrites only the files whose texts
    // differ between the two languages.
    SetCurrentLanguage(mlEnglish);
    CreateDictLookupObjects(&repository.connector);
    int rewritten = 0;
    for (int i = 0; i < storages.size(); ++i) {
        const QMap<QString, quint64> after = Inodes(repository, storages[i]);
        // Same file names before and after, so no lookup was added or dropped by the second run.
        ASSERT_EQ(after.keys(), before[i].keys());
        for (const QString& file : after.keys()) {
            const bool changed = repository.folder.Read(storages[i] + u'/' + file) != italian[file];
            // A file's inode changes exactly when its bytes changed: unchanged lookups keep their
            // file, and changed ones get a new one.
            EXPECT_EQ(after[file] != before[i][file], changed) << file.toStdString();
            rewritten += changed;
        }
    }
    // Of the 30 lookup files (2 + 20 + 4 + 4), more than 20 must have been rewritten.
    EXPECT_GT(rewritten, 20);
    EXPECT_EQ(repository.Retrieve<TDictFieldKind>("0")->Description(), "Read/write field");
    EXPECT_EQ(repository.Retrieve<TDictTriggerType>("GEN")->Description(), "Generic");
}

TEST_F(DictClassTest, LookupCodesAndNames)
{
    TDictRepository repository;
    // Type(16) retrieves the TDictFieldType whose Id is "16", which maps to ftMemo.
    EXPECT_EQ(repository.Type(16)->FieldType(), ftMemo);
    EXPECT_EQ(repository.Type(16)->FieldTypeStr(), GetDataTypeName(ftMemo));
    EXPECT_EQ(repository.Retrieve<TDictFieldKind>("1")->FieldKindStr(), "Calculated");
    auto odd = repository.New<TDictFieldType>();
    // The field type is derived from the Id, so a non-numeric Id such as "abc" makes FieldType()
    // throw EConvertError.
    odd->SetId("abc");
    EXPECT_THROW(odd->FieldType(), EConvertError);
    // A field without type or kind reads type 0 and kind 3.
    auto field = repository.New<TDictField>();
    // With both references cleared, the field falls back to type 0 and kind 3.
    field->SetFldType(nullptr);
    field->SetFldKind(nullptr);
    EXPECT_EQ(field->FieldType(), 0);
    EXPECT_EQ(field->FieldKind(), 3);
}

TEST_F(DictClassTest, IdsKeepTheirSpellingAndOneInstanceAnswersEveryCase)
{
    TDictRepository repository;
    // NewTable stores by default, so the file exists as soon as the call returns.
    TPermaHolder<TDictTable> customer = repository.NewTable("TCustomer");
    EXPECT_EQ(customer->Id(), "TCustomer");
    EXPECT_EQ(repository.Files("XMLClasses"), QStringList({"TDictTable.TCustomer.1.xml"}));
    // Asked in another case, the loaded instance answers.
    EXPECT_EQ(repository.Retrieve<TDictTable>("tcustomer").Get(), customer.Get());
    // No second file differing only in case.
    auto copy = repository.New<TDictTable>();
    // An Id that differs only in case from a stored one is refused on Store, and no second file
    // appears.
    copy->SetId("tcustomer");
    EXPECT_THROW(copy->Store(caFail), EPermaError);
    EXPECT_EQ(repository.Files("XMLClasses"), QStringList({"TDictTable.TCustomer.1.xml"}));

    // Not in memory, the stored file is found whatever the case, under its own spelling.
    TDictRepository other;
    other.folder.Path();
    // Repointing the accessor at the first repository's folder makes this connector find TCustomer
    // only on disk, since nothing of it is loaded here.
    other.accessor.SetRootFolder(repository.folder.Path());
    TPermaHolder<TDictTable> read = other.Retrieve<TDictTable>("TCUSTOMER");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Id(), "TCustomer");
    // Both the Id and the persistent Id take the spelling stored in the file, not the upper-case
    // text that was asked for.
    EXPECT_EQ(read->PersistentId(), "TCustomer");
    // A further lookup with another case returns the instance that was just loaded, not a second
    // one.
    EXPECT_EQ(other.Retrieve<TDictTable>("tCustomer").Get(), read.Get());

    // A module's Id is its name upper-cased; procedures, views and scripts keep theirs.
    auto module = repository.New<TDictModule>();
    // "Orders" gives the Id "ORDERS".
    module->SetModName("Orders");
    EXPECT_EQ(module->Id(), "ORDERS");
    auto view = repository.New<TDictView>();
    view->SetViLgName("MyView");
    EXPECT_EQ(view->Id(), "MyView");
}

TEST_F(DictClassTest, StoredFilesCarryNoTimeStampButPartsOfTheBaseDo)
{
    TDictRepository repository;
    TPermaHolder<TDictTable> table = repository.NewTable("TItem");
    // A stored dictionary table reads a zero update time stamp.
    EXPECT_EQ(table->GetUpdateTimeStamp(), 0);
    // A member's module must exist.
    auto module = repository.New<TDictModule>();
    module->SetModName("m");
    module->Store(caFail);
    auto procedure = repository.New<TDictStoredProc>();
    procedure->SetSpLgName("SP_ONE");
    procedure->SetModuleName("m");
    procedure->Store(caFail);
    EXPECT_EQ(procedure->GetUpdateTimeStamp(), 0);
    // The module name is stored upper-cased: "m" reads back as "M".
    EXPECT_EQ(procedure->GetModuleName(), "M");
    TDictField* field = repository.AddField(table.Get(), "Code");
    TDictIndex* index = repository.AddPart<TDictIndex>(table.Get(), &TDictTable::AddDictIndex);
    index->SetKeyLgName("TItem1");
    // Both parts are stored through their own Store; the field keeps a zero time stamp while the
    // index gets one.
    field->Store(caFail);
    index->Store(caFail);
    EXPECT_EQ(field->GetUpdateTimeStamp(), 0);
    EXPECT_NE(index->GetUpdateTimeStamp(), 0);
}

TEST_F(DictClassTest, DerivedAttributesFollowTheOwner)
{
    TDictRepository repository;
    TPermaHolder<TDictTable> table = repository.NewTable("TSale");
    // Type codes 3 and 1; code 1 is the one whose caption is ftString's, as checked below.
    TDictField* first = repository.AddField(table.Get(), "Number", 3);
    TDictField* second = repository.AddField(table.Get(), "Customer", 1);
    EXPECT_EQ(first->GetFldLgTab(), "TSale");
    // Field numbers are 1-based positions in the owner's field list: the second field added reads
    // 2.
    EXPECT_EQ(second->GetFldNumFld(), 2);
    EXPECT_EQ(second->GetDesType(), GetFieldTypeCaption(ftString));
    EXPECT_EQ(second->GetDesKind(), GetFieldAccessText(0));
    // Moving index 1 to index 0 swaps the numbers to 1 and 2, so the number follows the field's
    // current position.
    table->DictFields_->Move(1, 0);
    EXPECT_EQ(second->GetFldNumFld(), 1);
    EXPECT_EQ(first->GetFldNumFld(), 2);
    auto loose = repository.New<TDictField>();
    // A field with no owner reads number 1, an empty table name and a null owner.
    EXPECT_EQ(loose->GetFldNumFld(), 1);
    EXPECT_EQ(loose->GetFldLgTab(), "");
    EXPECT_EQ(loose->OwnerTable(), nullptr);
    // Captions join two texts with '|': here "TSale" gives "TSale|Sale" and "Customer" gives
    // "Customer|Customer".
    EXPECT_EQ(second->Caption(), "Customer|Customer");
    EXPECT_EQ(table->Caption(), "TSale|Sale");
}

// The names the object's checks refuse as required, sorted: the checks of each class's attributes
// come from the attributes themselves, and refuse exactly what the class requires.
QStringList RequiredRefusals(TVtPermaObject* object)
{
    // Every message from CheckValues is collected, not only the ones about required fields.
    TStringList errors;
    object->CheckValues(&errors);
    QStringList names;
    // Only "is required" messages are reduced to the bare name; any other message stays whole,
    // such as the FldLen one expected for a plain field.
    const QRegularExpression required(QStringLiteral("^Field \"(.*)\" is required!$"));
    for (int i = 0; i < errors.Count(); ++i) {
        const QRegularExpressionMatch match = required.match(errors.Strings(i));
        names << (match.hasMatch() ? match.captured(1) : errors.Strings(i));
    }
    // Sorting makes the result independent of the order of the checks; the expected lists are
    // written already sorted.
    names.sort();
    return names;
}

TEST_F(DictClassTest, ChecksRefuseWhatEachClassRequires)
{
    TDictRepository repository;
    TPermaHolder<TDictTable> owner = repository.NewTable(QStringLiteral("TOwner"));
    struct Case {
        const char* name;
        std::function<TPermaHolder<TVtPermaObject>()> make;
        QStringList refused;
    };
    // Only the pointer's type is used: fresh turns a typed null into a factory that makes a new
    // object of that class.
    auto fresh = [&](auto* typed) {
        using T = std::remove_pointer_t<decltype(typed)>;
        // The factory holds the repository by reference; the cases all run while the repository is
        // still alive.
        return [&repository] { return TPermaHolder<TVtPermaObject>(repository.New<T>().Release()); };
    };
    const std::vector<Case> cases{
        // The class name's line stands for the Id made from it.
        {"table", fresh((TDictTable*)nullptr), {"Description", "TabLgName", "TabPhName"}},
        {"named table",
         [&] {
             // The table is left unstored; with a class name and a description set, none of its
             // required checks fail.
             TPermaHolder<TDictTable> table = repository.NewTable(QStringLiteral("TNamed"), false);
             table->SetDescription(QStringLiteral("Named"));
             return TPermaHolder<TVtPermaObject>(table.Release());
         },
         {}},
        {"field",
         fresh((TDictField*)nullptr),
         {"Description", "Field \"FldLen\" must be greater than zero.", "FldLgName", "FldPhName", "Id"}},
        {"field of a table, no length",
         [&] {
             // With the integer type code, the field's FldLen check is not expected to fail.
             TDictField* field = repository.AddField(owner.Get(), QStringLiteral("Amount"), int(ftInteger));
             field->SetDescription(QStringLiteral("Amount"));
             // The table keeps its own reference to the field; AddRef gives the holder a separate
             // one, matching what Release() hands over in the other cases.
             field->AddRef();
             return TPermaHolder<TVtPermaObject>(field);
         },
         {}},
        {"index", fresh((TDictIndex*)nullptr), {"Description", "Id", "KeyFlds", "KeyLgName", "KeyLgTab"}},
        {"relation",
         fresh((TDictRelation*)nullptr),
         {"Description", "Id", "RelLgTFlds", "RelLgTab", "RelLkTFlds", "RelLookTab", "RelName"}},
        {"trigger", fresh((TDictTrigger*)nullptr), {"Description", "Id", "TrgLgTab", "TrgName"}},
        {"procedure", fresh((TDictStoredProc*)nullptr), {"Description", "Id", "ModuleName", "SpLgName"}},
        {"view", fresh((TDictView*)nullptr), {"Description", "Id", "ViLgName"}},
        {"named view",
         [&] {
             TPermaHolder<TDictView> view = repository.New<TDictView>();
             view->SetViLgName(QStringLiteral("VSALES"));
             view->SetDescription(QStringLiteral("Sales"));
             return TPermaHolder<TVtPermaObject>(view.Release());
         },
         {}},
        {"script", fresh((TDictScript*)nullptr), {"Description", "Id", "ScLgName"}},
        {"module", fresh((TDictModule*)nullptr), {"Description", "Id", "ModName"}},
        {"module without paths",
         [&] {
             // A plain new module does not fail the SourcePath or ChildUnitPrefix checks, so
             // clearing both shows they are required and that a new module starts with them
             // filled.
             TPermaHolder<TDictModule> module = repository.New<TDictModule>();
             module->SetModName(QStringLiteral("Sales"));
             module->SetDescription(QStringLiteral("Sales"));
             module->SetSourcePath({});
             module->SetChildUnitPrefix({});
             return TPermaHolder<TVtPermaObject>(module.Release());
         },
         {"ChildUnitPrefix", "SourcePath"}},
    };
    // Each case builds its own object, so no case sees another's changes.
    for (const Case& c : cases) {
        TPermaHolder<TVtPermaObject> object = c.make();
        EXPECT_EQ(RequiredRefusals(object.Get()), c.refused) << c.name;
    }
}

TEST_F(DictClassTest, TableTypeFromTheTwoFlags)
{
    TDictRepository repository;
    TPermaHolder<TDictTable> table = repository.NewTable("TKind", false);
    // With neither flag set the table is an ttArchivio.
    EXPECT_EQ(table->GetTableType(), ttArchivio);
    table->SetTabCache(true);
    EXPECT_EQ(table->GetTableType(), ttTabellaInCache);
    // Setting TabInMem clears TabCache, so the setters never leave both flags on.
    table->SetTabInMem(true);
    EXPECT_FALSE(table->GetTabCache());
    EXPECT_EQ(table->GetTableType(), ttTabellaDiSistema);
    // Writing the attribute directly bypasses the setter; with both flags true, the table type
    // reads ttArchivio.
    table->TabCache_->SetValue(true);
    EXPECT_EQ(table->GetTableType(), ttArchivio);
}

TEST_F(DictClassTest, LoadingReleasesWhatTheListHeld)
{
    TDictRepository repository;
    TPermaHolder<TDictTable> table = repository.NewTable("TItem");
    TObjectList list(false);
    LoadDictionaryObjects(&repository.connector, &list, true);
    // 27 objects: the 2 field kinds, the 20 field types, one group of 4 lookups and the one table.
    EXPECT_EQ(list.Count(), 2 + 20 + 4 + 1);
    // Two references: the test's holder and the list's.
    EXPECT_EQ(table->RefCount(), 2);
    // Loading again keeps the count at 2, so the list's earlier references are released before new
    // ones are taken.
    LoadDictionaryObjects(&repository.connector, &list, true);
    EXPECT_EQ(table->RefCount(), 2);
    // Loaded with false, the table ends with only the test's reference.
    LoadDictionaryObjects(&repository.connector, &list, false);
    EXPECT_EQ(table->RefCount(), 1);
    ClearDictObjectList(&list);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(DictClassTest, FindOrRetrieveDictTableWithPrefixedAndPlainNames)
{
    TDictRepository repository;
    TPermaHolder<TDictTable> table = repository.NewTable("TMember");
    TObjectList list(false);
    test::Override<QString> prefix(
        POClassPrefix, [](const QString& p) { POClassPrefix() = p; }, QString("Qx"));

    // With the prefix "Qx", the name "TQxMember" finds the table TMember.
    QString name = "TQxMember";
    TPermaHolder<TDictTable> found(FindOrRetrieveDictTable(&repository.connector, &list, name));
    EXPECT_EQ(found.Get(), table.Get());
    EXPECT_EQ(name, "TQxMember");  // retrieved: the name stays
    EXPECT_EQ(list.Count(), 1);
    // The list keeps one reference and the returned pointer carries one more for the caller.
    EXPECT_EQ(table->RefCount(), 3);  // ours, the list's, the caller's

    // Once the table is in the list, both the prefixed name and a lower-case name find it there.
    for (const char* asked : {"TQxMember", "tmember"}) {
        name = asked;
        TPermaHolder<TDictTable> cached(FindOrRetrieveDictTable(&repository.connector, &list, name));
        EXPECT_EQ(cached.Get(), table.Get());
        // A hit from the list rewrites the caller's name to the table's own spelling.
        EXPECT_EQ(name, "TMember") << asked;  // from the list: its spelling
        EXPECT_EQ(list.Count(), 1);
    }
    name = "TNobody";
    // An unknown name gives nullptr and leaves the list unchanged.
    EXPECT_EQ(FindOrRetrieveDictTable(&repository.connector, &list, name), nullptr);
    // The caller's reference is dropped and then the list's, leaving only the test's.
    found.Reset();
    ClearDictObjectList(&list);
    EXPECT_EQ(table->RefCount(), 1);

    // Sentinel values show what a miss writes: the description is cleared, and idHelp still reads
    // -1.
    int idHelp = -1;
    QString description = "x";
    QString className = "x";
    bool cache = true;
    EXPECT_FALSE(GetDictTableInfo(&repository.connector, "TNobody", idHelp, description, className, cache));
    EXPECT_EQ(description, "");
    EXPECT_EQ(idHelp, -1);
    // The change is made only in memory; the info call for "tmember" reads 7, so it uses the
    // loaded instance.
    table->SetId_help(7);
    EXPECT_TRUE(GetDictTableInfo(&repository.connector, "tmember", idHelp, description, className, cache));
    EXPECT_EQ(idHelp, 7);
    EXPECT_EQ(className, "TMember");
    EXPECT_FALSE(cache);
    // GetDictTableInfo keeps no lasting reference to the table.
    EXPECT_EQ(table->RefCount(), 1);
}

TEST_F(DictClassTest, CountsOfStoredObjects)
{
    TDictRepository repository;
    repository.NewTable("TOne");
    repository.NewTable("TTwo");
    // Only the two stored tables are counted; no views, procedures or scripts were stored.
    EXPECT_EQ(TDictTable::GetTablesCount(&repository.connector), 2);
    EXPECT_EQ(TDictView::GetViewsCount(&repository.connector), 0);
    EXPECT_EQ(TDictStoredProc::GetStoredProcCount(&repository.connector), 0);
    EXPECT_EQ(TDictScript::GetScriptsCount(&repository.connector), 0);
}

TEST_F(DictClassTest, AWholeTableRoundTripsThroughItsFile)
{
    TDictRepository repository;
    auto module = repository.New<TDictModule>();
    // The table's module must exist before the table can be stored with it.
    module->SetModName("Sales");
    module->Store(caFail);
    repository.NewTable("TCustomer");
    TPermaHolder<TDictTable> table = repository.NewTable("TSale");
    table->SetDescription2("Ordine");
    table->SetModuleName("Sales");
    table->SetTimRecords("A\r\nB");
    table->SetId_help(3);
    TDictField* number = repository.AddField(table.Get(), "Number", 3);
    number->SetFldRqd(true);
    number->SetFldMinVal(1.5);
    number->SetNote("è una nota");
    TDictField* customer = repository.AddField(table.Get(), "Customer", 28);
    // The lookup class "TCustomer", stored above, reads back as the lookup table "CUSTOMER".
    customer->SetFldLkClass("TCustomer");
    customer->SetFldContainer("Orders");
    TDictIndex* key = repository.AddPart<TDictIndex>(table.Get(), &TDictTable::AddDictIndex);
    key->SetKeyLgName("TSale1");
    key->SetKeyFlds("NUMBER");
    key->SetKeyPrimary(true);
    TDictRelation* relation = repository.AddPart<TDictRelation>(table.Get(), &TDictTable::AddDictRelation);
    relation->SetRelLookTab("CUSTOMER");
    // CalcName derives the relation's name, which reads back as "TSale10".
    relation->CalcName();
    TDictTrigger* trigger = repository.AddPart<TDictTrigger>(table.Get(), &TDictTable::AddDictTrigger);
    trigger->SetTrgName("TRG_ORDER");
    trigger->SetTrgAuto(repository.Retrieve<TDictTriggerType>("GEN").Get());
    trigger->SetTrgIb("BEGIN END");
    TDictLayout* layout = repository.AddPart<TDictLayout>(table.Get(), &TDictTable::AddDictLayout);
    layout->SetLayLgName("Main");
    layout->SetLayCustomLayout("Number|0|0");
    // CalcIdHelp numbers the parts from the table's Id_help 3: the first field reads back 30001.
    table->CalcIdHelp();
    table->Store(caFail);
    const QString file = "XMLClasses/TDictTable.TSale.1.xml";
    const QByteArray bytes = repository.folder.Read(file);

    // The second repository creates no lookups and reads the first folder, where the GEN trigger
    // type is stored.
    TDictRepository other(false);
    other.accessor.SetRootFolder(repository.folder.Path());
    TPermaHolder<TDictTable> read = other.Retrieve<TDictTable>("TSale");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetModuleName(), "SALES");
    EXPECT_EQ(read->GetTimRecords(), "A\r\nB");
    ASSERT_EQ(read->DictFieldCount(), 2);
    EXPECT_EQ(read->GetDictFields(0)->GetFldMinVal(), 1.5);
    EXPECT_EQ(read->GetDictFields(0)->GetNote(), "è una nota");
    EXPECT_EQ(read->GetDictFields(0)->GetId_help(), 30001);
    EXPECT_EQ(read->GetDictFields(1)->GetFldLkTable(), "CUSTOMER");
    EXPECT_EQ(read->GetDictFields(1)->FieldType(), 28);
    EXPECT_TRUE(read->GetPrimaryKey());
    EXPECT_EQ(read->GetRelationByName("TSale10")->GetRelLookTab(), "CUSTOMER");
    // Parts are found by name regardless of case: "trg_order" and "MAIN" both match.
    EXPECT_EQ(read->GetTriggerByName("trg_order")->GetTrgAuto()->Id(), "GEN");
    EXPECT_EQ(read->GetLayoutByName("MAIN")->GetLayCustomLayout(), "Number|0|0");
    // Written again, the file keeps its bytes.
    read->Changed();
    read->Store(caFail);
    EXPECT_EQ(repository.folder.Read(file), bytes);
}

// The dictionary's errors: the formatted message in an EDictionaryError; a format that asks for
// more arguments than it gets is a conversion error, not a dictionary error.
TEST(DictionaryErrorTest, RaisedWithTheFormattedMessage)
{
    // ErrorOf renders the exception as class name, a colon, and the message.
    EXPECT_EQ(test::ErrorOf([] {
                  RaiseDictionaryErrorFmt(QStringLiteral("Table %s: %d fields"), {"T", 3});
              }),
              QStringLiteral("EDictionaryError: Table T: 3 fields"));
    // Surplus arguments are ignored: "%s" with two arguments formats just "a".
    EXPECT_EQ(test::ErrorOf([] {
                  RaiseDictionaryErrorFmt(QStringLiteral("%s"), {"a", "extra"});
              }),
              QStringLiteral("EDictionaryError: a"));
    // Too few arguments make the formatter throw EConvertError, not EDictionaryError.
    EXPECT_THROW(RaiseDictionaryErrorFmt(QStringLiteral("%s and %s"), {"one"}), EConvertError);
    try {
        RaiseDictionaryError(QStringLiteral("plain"));
    } catch (const Exception& e) {
        // The class is checked by name through InheritsFrom.
        EXPECT_TRUE(e.InheritsFrom("EDictionaryError"));
        EXPECT_EQ(e.Message(), QStringLiteral("plain"));
    }
}
