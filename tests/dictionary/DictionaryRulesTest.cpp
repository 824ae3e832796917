// The rules of indexes, relations, triggers, scripts and layouts, and the system triggers.
#include "DictionaryTestRepository.h"
#include "Files.h"
#include "UTrgUtils.h"

#include <functional>
#include <vector>

using namespace corvix;
using namespace dicttest;

namespace {

// TOrder (ID, CODE, NAME; physical name ORDERS) and TCustomer (ID, CODE; CUSTOMER), stored.
class RulesTest : public DictionaryTest {
protected:
    // TOrder gets its physical name ORDERS before its fields are added. Both tables are stored,
    // and they are what the lookups and duplicate checks below find.
    RulesTest()
    {
        order = repository.NewTable("TOrder", false);
        order->SetTabPhName("ORDERS");
        for (const char* name : {"Id", "Code", "Name"})
            repository.AddField(order.Get(), name, 1);
        order->Store(caFail);
        customer = repository.NewTable("TCustomer", false);
        for (const char* name : {"Id", "Code"})
            repository.AddField(customer.Get(), name, 1);
        customer->Store(caFail);
    }

    // The name is set before the field list, so a refused field list still leaves an index that
    // has its name.
    TDictIndex* AddIndex(const QString& name, const QString& fields)
    {
        TDictIndex* index = repository.AddPart<TDictIndex>(order.Get(), &TDictTable::AddDictIndex);
        index->SetKeyLgName(name);
        index->SetKeyFlds(fields);
        return index;
    }

    // Looks a field up by physical name (ID, CODE or NAME) and returns whether it is required.
    bool Required(const char* field) { return order->GetFieldByPhName(field)->GetFldRqd(); }

    TDictRepository repository;
    TPermaHolder<TDictTable> order;
    TPermaHolder<TDictTable> customer;
};

TEST_F(RulesTest, PrimaryKeyMovesBetweenIndexesAndARefusalChangesNothing)
{
    TDictIndex* first = AddIndex("ORD1", "ID");
    // Making an index primary renames it to PK_ plus the class name upper-cased. It also sets
    // Unique and makes its fields required.
    first->SetKeyPrimary(true);
    EXPECT_EQ(first->GetKeyLgName(), "PK_TORDER");
    EXPECT_TRUE(first->GetKeyUnique());
    EXPECT_TRUE(Required("ID"));
    // A rename keeps the flag; the primary-key name given to another index moves it there.
    first->SetKeyLgName("OLDKEY");
    EXPECT_TRUE(first->GetKeyPrimary());
    // The field list is stored as typed, spaces included. GetIndexFieldNames splits it at the
    // semicolons and trims each part.
    TDictIndex* second = AddIndex("ORD2", "CODE ; NAME");
    EXPECT_EQ(second->GetKeyFlds(), "CODE ; NAME");
    EXPECT_EQ(second->GetIndexFieldNames(), QStringList({"CODE", "NAME"}));
    // Giving the primary-key name, in any case, to another index makes that index primary. The
    // name is stored upper-cased, the index takes Unique and its fields become required, while the
    // first index loses only its primary flag.
    second->SetKeyLgName("pk_torder");
    EXPECT_EQ(second->GetKeyLgName(), "PK_TORDER");
    EXPECT_TRUE(second->GetKeyPrimary());
    EXPECT_TRUE(second->GetKeyUnique());
    EXPECT_FALSE(first->GetKeyPrimary());
    EXPECT_TRUE(first->GetKeyUnique());  // clearing the flag changes nothing else
    EXPECT_TRUE(Required("CODE") && Required("NAME"));
    EXPECT_EQ(order->GetPrimaryKey(), second);

    // The first index cannot take the name back while the second has it: nothing moves.
    EXPECT_EQ(test::ErrorOf([&] { first->SetKeyPrimary(true); }),
              "EPermaError: Name PK_TOrder already used by another index.");
    EXPECT_FALSE(first->GetKeyPrimary());
    EXPECT_TRUE(second->GetKeyPrimary());

    // A field missing from the table (as a file edited by hand may hold it) refuses before any
    // other index loses its flag or any field becomes required.
    order->GetFieldByPhName("NAME")->SetFldRqd(false);
    TDictIndex* third = AddIndex("ORD3", "ID");
    // Writing KeyFlds_ directly skips the setter's field check, leaving a list with a field the
    // table lacks.
    third->KeyFlds_->SetValue("NAME;MISSING");
    const QString missing = "EPermaError: Field MISSING of index ORD3 does not exist in table TOrder.";
    // Making the third index primary is refused for the missing field, not for the name the second
    // index still holds, so the field check comes first.
    EXPECT_EQ(test::ErrorOf([&] { third->SetKeyPrimary(true); }), missing);
    // Renaming the second index frees PK_TORDER, so the rename below can fail only on the field.
    second->SetKeyLgName("KEY2");
    EXPECT_EQ(test::ErrorOf([&] { third->SetKeyLgName("PK_TORDER"); }), missing);
    // The refused rename keeps ORD3 and sets no flag. The second index, though renamed, stays
    // primary, and NAME stays optional.
    EXPECT_EQ(third->GetKeyLgName(), "ORD3");
    EXPECT_FALSE(third->GetKeyPrimary() || third->GetKeyUnique());
    EXPECT_TRUE(second->GetKeyPrimary());
    EXPECT_FALSE(Required("NAME"));
}

TEST_F(RulesTest, PrimaryKeyKeepsUniqueAndNamesItselfAsTyped)
{
    TDictIndex* key = AddIndex("ORD1", "ID");
    key->SetKeyPrimary(true);
    // While the index is primary, Unique cannot be cleared, and the refusal leaves it set.
    EXPECT_EQ(test::ErrorOf([&] { key->SetKeyUnique(false); }),
              "EPermaError: Primary keys must have the Unique attribute.");
    EXPECT_TRUE(key->GetKeyUnique());
    // Once the primary flag is cleared, Unique can be cleared too. The PK_ name stays until the
    // index is renamed.
    key->SetKeyPrimary(false);
    key->SetKeyUnique(false);
    EXPECT_FALSE(key->GetKeyUnique());
    EXPECT_EQ(key->GetKeyLgName(), "PK_TORDER");
    // The rename frees the primary-key name for the next index.
    key->SetKeyLgName("KEY1");

    // With StorageUpperCase off, the primary-key name keeps the class name's case: PK_TOrder.
    Settings().StorageUpperCase = false;
    TDictIndex* other = AddIndex("Ord2", "CODE");
    other->SetKeyPrimary(true);
    EXPECT_EQ(other->GetKeyLgName(), "PK_TOrder");
    // The old key, renamed KEY1 and no longer primary, is left as it was.
    EXPECT_FALSE(key->GetKeyPrimary());
}

TEST_F(RulesTest, FieldListsMustNameFieldsOfTheirTable)
{
    TDictIndex* index = AddIndex("ORD1", "ID");
    TDictRelation* relation = repository.AddPart<TDictRelation>(order.Get(), &TDictTable::AddDictRelation);
    relation->SetRelName("REL1");
    TDictTrigger* trigger = repository.AddPart<TDictTrigger>(order.Get(), &TDictTable::AddDictTrigger);
    trigger->SetTrgName("TRG1");
    struct Case {
        std::function<void(const QString&)> set;
        std::function<QString()> get;
        const char* refusal;
    };
    // Each case pairs the setter and getter of a field list on an index, a relation and a trigger
    // of TOrder with the refusal expected for an unknown field.
    const std::vector<Case> cases = {
        {[&](const QString& v) { index->SetKeyFlds(v); }, [&] { return index->GetKeyFlds(); },
         "Field NOPE of index ORD1 does not exist in table TOrder."},
        {[&](const QString& v) { relation->SetRelLgTFlds(v); }, [&] { return relation->GetRelLgTFlds(); },
         "Field NOPE of relationship REL1 does not exist in table TOrder."},
        {[&](const QString& v) { trigger->SetTrgStFld(v); }, [&] { return trigger->GetTrgStFld(); },
         "Field NOPE of trigger TRG1 does not exist in table TOrder."},
    };
    for (const Case& c : cases) {
        c.set("id ; Name");  // found without regard to case, stored as typed
        EXPECT_EQ(c.get(), "id ; Name");
        // A list with one unknown field is refused whole, naming the field, the object and the
        // table, and the earlier list stays.
        EXPECT_EQ(test::ErrorOf([&] { c.set("CODE;NOPE"); }), QStringLiteral("EPermaError: ") + c.refusal);
        EXPECT_EQ(c.get(), "id ; Name");
    }
    // A part without a table takes any list.
    auto loose = repository.New<TDictIndex>();
    loose->SetKeyFlds("ANY");
    EXPECT_EQ(loose->GetKeyFlds(), "ANY");

    // The trigger's table must exist in the dictionary. The lookup ignores case and keeps the text
    // as typed.
    EXPECT_EQ(test::ErrorOf([&] { trigger->SetTrgStLgTab("TMissing"); }),
              "EPermaError: Table TMissing referred by trigger TRG1 not found in the dictionary.");
    trigger->SetTrgStLgTab("tcustomer");
    EXPECT_EQ(trigger->GetTrgStLgTab(), "tcustomer");
}

TEST_F(RulesTest, RelationModesAndDefaults)
{
    TDictRelation* relation = repository.AddPart<TDictRelation>(order.Get(), &TDictTable::AddDictRelation);
    // A new relation starts with update mode B and delete mode C, and it is not active.
    EXPECT_EQ(relation->GetRelUpdMode(), "B");
    EXPECT_EQ(relation->GetRelDelMode(), "C");
    EXPECT_FALSE(relation->isRelationActive());
    const QString refused = "EPermaError: The relationship cannot be deleted in this way.";
    struct Case {
        const char* mode;
        bool accepted;
    };
    // Only the exact upper-case letters C and B are accepted. Lower case, an empty value and two
    // letters are refused.
    for (const Case c : {Case{"C", true}, Case{"B", true}, Case{"c", false}, Case{"", false}, Case{"BC", false}}) {
        const QString before = relation->GetRelDelMode();
        EXPECT_EQ(test::ErrorOf([&] { relation->SetRelDelMode(c.mode); }), c.accepted ? "no error" : refused) << c.mode;
        // A refused delete mode leaves the mode it had before, which is B once the first two cases
        // have run.
        EXPECT_EQ(relation->GetRelDelMode(), c.accepted ? QString(c.mode) : before) << c.mode;
        // The update mode accepts and refuses the same values, and its refusal uses the same
        // message about deletion.
        EXPECT_EQ(test::ErrorOf([&] { relation->SetRelUpdMode(c.mode); }), c.accepted ? "no error" : refused) << c.mode;
    }
}

TEST_F(RulesTest, RelationFindsItsTableByPhysicalNameAndNamesItself)
{
    TDictRelation* relation = repository.AddPart<TDictRelation>(order.Get(), &TDictTable::AddDictRelation);
    // The lookup table is found by physical name. The refusal leaves the lookup table empty.
    EXPECT_EQ(test::ErrorOf([&] { relation->SetRelLookTab("CLIENT"); }),
              "EPermaError: Class CLIENT referenced by the relation  not found in this dictionary");
    EXPECT_EQ(relation->GetRelLookTab(), "");

    // TCustomer is stored under its class name, not under CUSTOMER.
    relation->SetRelLookTab("CUSTOMER");
    // The relation's name is derived only once lookup fields are set.
    EXPECT_EQ(relation->GetRelName(), "");
    relation->SetRelLkTFlds("ID ; CODE");
    EXPECT_EQ(relation->GetRelLkTFlds(), "ID ; CODE");
    // The derived name joins the lookup table's text as typed and each lookup field with
    // underscores: CUSTOMER, ID and CODE give CUSTOMER_ID_CODE.
    EXPECT_EQ(relation->GetRelName(), "CUSTOMER_ID_CODE");
    EXPECT_EQ(relation->GetRelationLookupFieldNames(), QStringList({"ID", "CODE"}));
    // The referenced table is only checked: its fields keep their flags.
    EXPECT_FALSE(customer->GetFieldByPhName("CODE")->GetFldRqd());
    EXPECT_FALSE(customer->IsChanged());

    struct Case {
        std::function<void()> set;
        const char* error;
    };
    // A stored view named CUSTOMER_ID holds exactly the name that the single-field list ID would
    // derive.
    auto view = repository.New<TDictView>();
    view->SetViLgName("CUSTOMER_ID");
    view->Store(caFail);
    const std::vector<Case> refusals = {
        {[&] { relation->SetRelLkTFlds("ID;NOPE"); },
         "EPermaError: Field NOPE of relationship CUSTOMER_ID_CODE does not exist in table TCustomer."},
        // The derived name is checked before the value that derives it is stored.
        {[&] { relation->SetRelLkTFlds("ID"); }, "EPermaError: Name CUSTOMER_ID is already used by another SQL view."},
    };
    // Both refusals leave the field list and the derived name as they were.
    for (const Case& c : refusals) {
        EXPECT_EQ(test::ErrorOf(c.set), c.error);
        EXPECT_EQ(relation->GetRelLkTFlds(), "ID ; CODE");
        EXPECT_EQ(relation->GetRelName(), "CUSTOMER_ID_CODE");
    }

    TDictRelation* other = repository.AddPart<TDictRelation>(order.Get(), &TDictTable::AddDictRelation);
    // The second relation gets the same fields first, so setting its lookup table derives a name.
    other->SetRelLkTFlds("ID ; CODE");
    // customer derives customer_ID_CODE, which clashes with CUSTOMER_ID_CODE regardless of case,
    // and the lookup table stays empty.
    EXPECT_EQ(test::ErrorOf([&] { other->SetRelLookTab("customer"); }),
              "EPermaError: Name customer_ID_CODE already used by another relationship");
    EXPECT_EQ(other->GetRelLookTab(), "");
    // The name is cleared through the check of the empty name, which another unnamed relation
    // would refuse.
    other->SetRelName("REL2");
    // Clearing the lookup table clears the derived name along with it.
    relation->SetRelLookTab("");
    EXPECT_EQ(relation->GetRelName(), "");
    EXPECT_EQ(relation->GetRelLookTab(), "");
}

TEST_F(RulesTest, ScriptTypeAndObjectGiveTheName)
{
    auto script = repository.New<TDictScript>();
    script->SetScLgName("S1");
    const auto type = [&](const char* id) { return repository.Retrieve<TDictScriptType>(id); };
    // The script object must be a class of this dictionary.
    EXPECT_EQ(test::ErrorOf([&] { script->SetScriptObject("NOPE"); }),
              "EPermaError: Class NOPE referenced by the relation S1 not found in this dictionary");
    script->SetScriptObject("customer");  // no type: the name stays
    EXPECT_EQ(script->GetScLgName(), "S1");
    // With type ACT, the name becomes the type id, an underscore and the object upper-cased. The
    // object itself keeps the case it was typed in.
    script->SetScriptType(type("ACT").Get());
    EXPECT_EQ(script->GetScLgName(), "ACT_CUSTOMER");
    EXPECT_EQ(script->GetScriptObject(), "customer");

    // A stored script already holds the name that type BCT would derive.
    auto taken = repository.New<TDictScript>();
    taken->SetScLgName("BCT_CUSTOMER");
    taken->Store(caFail);
    EXPECT_EQ(test::ErrorOf([&] { script->SetScriptType(type("BCT").Get()); }),
              "EPermaError: Name BCT_CUSTOMER is already used by another SQL script.");
    // The refused type change leaves type ACT and the name ACT_CUSTOMER.
    EXPECT_EQ(script->GetScriptType()->Id(), "ACT");

    // Not a table script: the object goes, the name stays.
    script->SetScriptType(type("BCD").Get());
    EXPECT_EQ(script->GetScriptObject(), "");
    EXPECT_EQ(script->GetScLgName(), "ACT_CUSTOMER");
    // Clearing the type is allowed, and the script reports no type afterwards.
    script->SetScriptType(nullptr);
    EXPECT_EQ(script->GetScriptType(), nullptr);
}

TEST_F(RulesTest, LayoutObjectTypeAndName)
{
    TDictLayout* layout = repository.AddPart<TDictLayout>(order.Get(), &TDictTable::AddDictLayout);
    struct Case {
        const char* value;
        bool accepted;
    };
    // Only the exact letters L, T and C are accepted as the layout type.
    for (const Case c : {Case{"L", true}, Case{"T", true}, Case{"C", true}, Case{"l", false}, Case{"", false}}) {
        EXPECT_EQ(test::ErrorOf([&] { layout->SetLayStdType(c.value); }),
                  c.accepted ? "no error" : "EPermaError: Layout type is wrong")
            << c.value;
    }
    // Refusals keep the last accepted type, which is C.
    EXPECT_EQ(layout->GetLayStdType(), "C");
    // The layout subject accepts only M or E. A refusal leaves it empty.
    for (const char* refused : {"m", "", "X"})
        EXPECT_EQ(test::ErrorOf([&] { layout->SetLayObject(refused); }),
                  "EPermaError: The subject of the layout is wrong (must be \"M\" or \"E\")")
            << refused;
    EXPECT_EQ(layout->GetLayObject(), "");

    layout->SetLayObject("E");
    // Setting the subject names the layout and its description from the class name and the subject
    // letter.
    EXPECT_EQ(layout->GetLayLgName(), "TOrder_E");
    EXPECT_EQ(layout->GetDescription(), "TOrder_E");
    layout->SetLayObject("M");
    EXPECT_EQ(layout->GetLayLgName(), "TOrder_M");
    EXPECT_EQ(layout->GetDescription(), "TOrder_M");
    // A description of its own stays; a name typed by hand is kept.
    layout->SetDescription("Form");
    layout->SetLayLgName("Mine");
    EXPECT_EQ(layout->GetDescription(), "Form");
    layout->SetLayObject("E");
    // Changing the subject does not rename a layout whose name was set by hand.
    EXPECT_EQ(layout->GetLayLgName(), "Mine");
}

// Tiny templates of the dictionary's own for the four systems with a trigger body.
class SystemTriggerTest : public RulesTest {
protected:
    SystemTriggerTest()
    {
        // The dictionary folder points at the repository's folder, with a trailing delimiter, so
        // templates written there are found.
        WexgGlobal::DictionaryDir() = IncludeTrailingPathDelimiter(repository.folder.Path());
        // Templates cached by earlier code are dropped, so the ones written below are the ones
        // read.
        ClearTriggerTemplates();
        // Each system's templates start with its own tag, so a body shows which system's template
        // produced it.
        for (const auto& [sqlType, tag] : kSystems) {
            WriteTemplate(sqlType, "_AutoClassFields_Template.txt", tag + QByteArray("<POSITION>:<BODY>"));
            WriteTemplate(sqlType, "_AutoClassField.txt", "<FIELD_ID>");
            WriteTemplate(sqlType, "_ServerSideAudit_Template.txt",
                          tag + QByteArray(":<CREATIONAUDIT_BODY><LASTUPDATEAUDIT_BODY>"));
            WriteTemplate(sqlType, "_ServerSideAudit_creation.txt", "+<TIMESTAMP_FIELD>");
            WriteTemplate(sqlType, "_ServerSideAudit_lastUpdate.txt", "~<TIMESTAMP_FIELD>");
            WriteTemplate(sqlType, "_AutoContainers_Template.txt", tag + QByteArray(":<BODY_AFTERINSERT>"));
            for (const char* part : {"insert", "update", "delete"})
                WriteTemplate(sqlType, QByteArray("_AutoContainer_") + part + ".txt", "<OWNER_CONTAINER>");
        }
        // TInvoice: a nullable reference to TCustomer, the master side of its Invoices.
        invoice = repository.NewTable("TInvoice", false);
        TDictField* reference = repository.AddField(invoice.Get(), "Customer", 28);
        reference->SetFldLkClass("TCustomer");
        reference->SetFldContainer("Invoices");
        invoice->Store(caFail);
    }
    // Clears the cache again so that later tests read their own templates.
    ~SystemTriggerTest() override { ClearTriggerTemplates(); }

    void WriteTemplate(TSQLType sqlType, const QByteArray& ending, const QByteArray& text)
    {
        // Each template is a file in the Templates folder, named after its SQL type followed by
        // the ending.
        repository.folder.Write("Templates/" + SQLTypeToStr(sqlType) + QString::fromLatin1(ending), text);
    }

    TDictTrigger* AddTrigger(TDictTable* table, int position = 0)
    {
        TDictTrigger* trigger = repository.AddPart<TDictTrigger>(table, &TDictTable::AddDictTrigger);
        trigger->SetPosition(position);
        return trigger;
    }

    TPermaHolder<TDictTriggerType> Type(const char* id) { return repository.Retrieve<TDictTriggerType>(id); }

    // The four bodies, Firebird first.
    static QStringList Bodies(const TDictTrigger* trigger)
    {
        QStringList bodies;
        for (TSQLType sqlType : {TSQLFirebird, TSQLMsSQL, TSQLOracle, TSQLDb2})
            bodies << trigger->GetTrgBody(sqlType).replace("\r\n", "|");
        return bodies;
    }

    static constexpr std::pair<TSQLType, const char*> kSystems[] = {
        {TSQLFirebird, "fb"}, {TSQLMsSQL, "ms"}, {TSQLOracle, "or"}, {TSQLDb2, "db"}};
    test::Override<QString> folder_{WexgGlobal::DictionaryDir,
                                    [](const QString& s) { WexgGlobal::DictionaryDir() = s; }};
    TPermaHolder<TDictTable> invoice;
};

TEST_F(SystemTriggerTest, ATypeNamesTheTriggerAndFillsEachSystemsBody)
{
    TDictTrigger* trigger = AddTrigger(invoice.Get(), 3);
    // The ACF type names the trigger after the physical table name and the type id. The trigger
    // also takes the type's description and gets all four bodies filled.
    trigger->SetTrgAuto(Type("ACF").Get());
    EXPECT_EQ(trigger->GetTrgName(), "INVOICE_ACF");
    EXPECT_EQ(trigger->GetDescription(), Type("ACF")->GetDescription());
    // Each body is its tag, the position text for 3, the reference field as CUSTOMERID, and then
    // two line breaks.
    EXPECT_EQ(Bodies(trigger), QStringList({"fbposition 3:CUSTOMERID||", "msposition 3:CUSTOMERID||",
                                            "orposition 3:CUSTOMERID||", "dbposition 3:CUSTOMERID||"}));
    // NexusDB has no template written here, so its body stays empty.
    EXPECT_EQ(trigger->GetTrgBody(TSQLNexusDB), "");

    TDictTrigger* containers = AddTrigger(invoice.Get());
    containers->SetTrgAuto(Type("AMC").Get());
    EXPECT_EQ(containers->GetTrgName(), "INVOICE_AMC");
    // The AMC body carries the container name Invoices in place of <OWNER_CONTAINER>.
    EXPECT_EQ(Bodies(containers)[2], "or:Invoices||");

    // A generic type keeps the name and generates nothing; the description set stays.
    TDictTrigger* generic = AddTrigger(invoice.Get());
    generic->SetTrgName("MINE");
    generic->SetDescription("Mine");
    generic->SetTrgAuto(Type("GEN").Get());
    EXPECT_EQ(generic->GetTrgName(), "MINE");
    EXPECT_EQ(generic->GetDescription(), "Mine");
    EXPECT_EQ(Bodies(generic), QStringList({"", "", "", ""}));

    // A system name another object has refuses the type.
    TDictTrigger* clash = AddTrigger(invoice.Get());
    clash->SetTrgName("OLD");
    // INVOICE_ACF, the name the type would give, is held by the first trigger, so the type is
    // refused. Name, type and description all stay as before.
    EXPECT_EQ(test::ErrorOf([&] { clash->SetTrgAuto(Type("ACF").Get()); }),
              "EPermaError: Name INVOICE_ACF already used by another trigger.");
    EXPECT_EQ(clash->GetTrgAuto(), nullptr);
    EXPECT_EQ(clash->GetTrgName(), "OLD");
    EXPECT_EQ(clash->GetDescription(), "");
}

TEST_F(SystemTriggerTest, BodiesOnlyWhenTheTableQualifies)
{
    // ORDERS has no reference and no audit fields: the bodies stay as they were.
    for (const char* id : {"ACF", "AMC", "SSA"}) {
        TDictTrigger* trigger = AddTrigger(order.Get());
        // SetTrgIb sets the Firebird body, the first of the four.
        trigger->SetTrgIb("kept");
        trigger->SetTrgAuto(Type(id).Get());
        // The trigger is still named after the table and type even though no body is generated.
        EXPECT_EQ(trigger->GetTrgName(), QStringLiteral("ORDERS_") + id);
        EXPECT_EQ(Bodies(trigger), QStringList({"kept", "", "", ""})) << id;
    }
    // A required reference is no nullable one.
    invoice->GetFieldByPhName("CUSTOMER")->SetFldRqd(true);
    EXPECT_FALSE(invoice->ContainsReferencesNullable());
    EXPECT_TRUE(invoice->ContainsMasterReferences());
}

TEST_F(SystemTriggerTest, AuditingFields)
{
    // These are the four audit field names. The generated audit body uses the two timestamp ones.
    Settings().AuditCreationTimeStampField = "CREATED_AT";
    Settings().AuditCreationUserIdField = "CREATED_BY";
    Settings().AuditLastUpdateTimeStampField = "CHANGED_AT";
    Settings().AuditLastUpdateUserIdField = "CHANGED_BY";
    struct Case {
        std::vector<const char*> fields;
        bool addTriggersForAudit;
        bool auditing;
    };
    // Each case lists a new table's fields, the AddTriggersForAudit setting and whether the table
    // counts as audited. The last-update pair alone is enough, the creation pair counts only with
    // AddTriggersForAudit on, and a mixed pair or no fields never count.
    const std::vector<Case> cases = {
        {{"Changed_At", "Changed_By"}, false, true},
        {{"Created_At", "Created_By"}, false, false},
        {{"Created_At", "Created_By"}, true, true},
        {{"Created_At", "Changed_By"}, true, false},
        {{}, true, false},
    };
    for (const Case& c : cases) {
        Settings().AddTriggersForAudit = c.addTriggersForAudit;
        TPermaHolder<TDictTable> table = repository.NewTable("TAudited", false);
        table->SetTabPhName("AUDITED");
        for (const char* field : c.fields)
            repository.AddField(table.Get(), field, 1);
        EXPECT_EQ(table->HasAuditingFields(), c.auditing) << c.fields.size() << c.addTriggersForAudit;
        TDictTrigger* trigger = AddTrigger(table.Get());
        trigger->SetTrgAuto(Type("SSA").Get());
        // An audited table gets the MS SQL audit body built from the creation and last-update
        // timestamp settings. Any other table gets no body.
        EXPECT_EQ(Bodies(trigger)[1], c.auditing ? "ms:+CREATED_AT|~CHANGED_AT||" : "");
    }
}

TEST_F(SystemTriggerTest, TemplatesAreReadOnceUntilClearedAndAMissingOneKeepsItsSystemsBody)
{
    TDictTrigger* trigger = AddTrigger(invoice.Get());
    trigger->SetTrgAuto(Type("ACF").Get());
    // The Firebird template is rewritten on disk, but the cached text is still used until the
    // cache is cleared.
    WriteTemplate(TSQLFirebird, "_AutoClassFields_Template.txt", "new:<BODY>");
    trigger->UpdateSystemTrigger();
    EXPECT_EQ(Bodies(trigger)[0], "fb:CUSTOMERID||");
    ClearTriggerTemplates();
    // An empty file in the dictionary's folder hides the shipped template: Db2's is missing.
    WriteTemplate(TSQLDb2, "_AutoClassField.txt", "");
    // The Db2 body is set by hand before regenerating, so that it can be seen to be kept.
    trigger->SetTrgDb2("generated elsewhere");
    trigger->SetPosition(7);
    trigger->UpdateSystemTrigger();
    // After clearing, Firebird reads the new template, which has no position. MS SQL and Oracle
    // show the new position 7, and Db2 keeps its hand-set body.
    EXPECT_EQ(Bodies(trigger), QStringList({"new:CUSTOMERID||", "msposition 7:CUSTOMERID||",
                                            "orposition 7:CUSTOMERID||", "generated elsewhere"}));
}

TEST_F(SystemTriggerTest, TheBuildTakesTheTablesTriggerElseOneFromTheTemplates)
{
    // Upper-case storage is off, yet the names below come back upper-cased.
    Settings().StorageUpperCase = false;
    QString name = "stale";
    QString body = "stale";
    // With no trigger of that name on the table, the name and body passed in are overwritten with
    // ones generated from the templates.
    invoice->GetTriggerForAutoClassFields(TSQLOracle, name, body);
    EXPECT_EQ(name, "INVOICE_ACF");
    EXPECT_EQ(body, "or:CUSTOMERID\r\n\r\n");  // position 0 writes nothing
    invoice->GetTriggerForAutoContainers(TSQLFirebird, name, body);
    EXPECT_EQ(name, "INVOICE_AMC");
    EXPECT_EQ(body, "fb:Invoices\r\n\r\n");

    // A trigger of that name, in any case, gives its stored body even when it is empty.
    TDictTrigger* own = AddTrigger(invoice.Get());
    own->SetTrgName("invoice_ssa");
    own->SetTrgMsSql("own body");
    // invoice_ssa matches INVOICE_SSA, which is returned upper-cased, and the stored MS SQL body
    // is returned instead of a generated one.
    invoice->GetTriggerForAudit(TSQLMsSQL, name, body);
    EXPECT_EQ(name, "INVOICE_SSA");
    EXPECT_EQ(body, "own body");
    // The Db2 body was never set, and it comes back empty rather than from the template.
    invoice->GetTriggerForAudit(TSQLDb2, name, body);
    EXPECT_EQ(body, "");
}

}  // namespace
