/*
 * Tests the builders that turn per-SQL-system template files into trigger bodies for auto class
 * fields, server-side audit and auto containers, along with their placeholder-expansion helpers.
 * The fixture points the dictionary dir at a temporary repository folder and writes small
 * templates under its Templates folder. Each test then compares the built text with an expected
 * one, after turning its line breaks into CRLF. Because the loaded texts are cached per system,
 * the fixture clears that cache on both construction and destruction. Later tests compare the
 * shipped templates of systems with no server here, and then create the Firebird triggers in a
 * test database and fire them.
 */
#include "DictionaryTestRepository.h"
#include "Files.h"
#include "TestDatabase.h"
#include "UTrgUtils.h"
#include "dbx/SqlDataSet.h"

#include <QFile>

using namespace corvix;
using namespace dicttest;

namespace {

// Each of these endings is appended to SQLTypeToStr of a system to name a template file. Each
// *_Template file holds the outer text, and the other files hold the pieces put into its body
// placeholders.
const char kAcfTemplate[] = "_AutoClassFields_Template.txt";
const char kAcfPart[] = "_AutoClassField.txt";
const char kAuditTemplate[] = "_ServerSideAudit_Template.txt";
const char kAuditCreation[] = "_ServerSideAudit_creation.txt";
const char kAuditLastUpdate[] = "_ServerSideAudit_lastUpdate.txt";
const char kAmcTemplate[] = "_AutoContainers_Template.txt";
const char kAmcInsert[] = "_AutoContainer_insert.txt";
const char kAmcUpdate[] = "_AutoContainer_update.txt";
const char kAmcDelete[] = "_AutoContainer_delete.txt";

// The builders' output uses CRLF line breaks. The expected texts are written with \n and converted
// here. For example, template "fb <BODY>" with part "<FIELD_ID>" gives "fb CUSTOMERID\r\n\r\n":
// one break ends each part and one ends the whole text.
QString Crlf(QString text)
{
    return text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

// Templates of the dictionary's own (found before the shipped ones), on a repository holding
// Customer and the Invoice table of the builders.
class TrgUtilsTest : public DictionaryTest {
protected:
    TrgUtilsTest()
    {
        // The trailing delimiter lets the relative name "Templates/..." be joined on directly.
        // Because folder_ is a member, it is built before this body runs, so it sees the dir as it
        // was before this line.
        WexgGlobal::DictionaryDir() = IncludeTrailingPathDelimiter(repository.folder.Path());
        // Templates are cached per system, so texts from an earlier test of the same system would
        // otherwise be reused. The destructor clears them for the same reason.
        ClearTriggerTemplates();
    }
    ~TrgUtilsTest() override { ClearTriggerTemplates(); }

    void WriteTemplate(TSQLType sqlType, const char* ending, const QByteArray& text)
    {
        // Writes the file <repository folder>/Templates/<SQLTypeToStr><ending>, which is the name
        // the builders look up.
        repository.folder.Write(QStringLiteral("Templates/") + SQLTypeToStr(sqlType) + QLatin1String(ending), text);
    }

    // Invoice: Code, Customer (a nullable reference, the master of Customer's Invoices) and
    // Agent (a required reference without a container).
    TPermaHolder<TDictTable> Invoice()
    {
        // TCustomer has to exist because both references use it as their lookup class.
        repository.NewTable(QStringLiteral("TCustomer"));
        TPermaHolder<TDictTable> invoice = repository.NewTable(QStringLiteral("TInvoice"), false);
        repository.AddField(invoice.Get(), QStringLiteral("Code"), 1);
        TDictField* customer = repository.AddField(invoice.Get(), QStringLiteral("Customer"), 28);
        customer->SetFldLkClass(QStringLiteral("TCustomer"));
        // The container makes Customer a master reference, which is what puts it into the
        // auto-containers trigger.
        customer->SetFldContainer(QStringLiteral("Invoices"));
        TDictField* agent = repository.AddField(invoice.Get(), QStringLiteral("Agent"), 28);
        agent->SetFldLkClass(QStringLiteral("TCustomer"));
        // Because Agent is required, it is not nullable and has no container, so no trigger in
        // these tests writes AGENTCLASS or counts on its behalf.
        agent->SetFldRqd(true);
        return invoice;
    }

    // The table without references: no trigger needs it.
    TPermaHolder<TDictTable> Plain()
    {
        TPermaHolder<TDictTable> plain = repository.NewTable(QStringLiteral("TPlain"), false);
        repository.AddField(plain.Get(), QStringLiteral("Code"), 1);
        return plain;
    }

    QString Audit(TSQLType sqlType, int position = 0, bool raise = false)
    {
        // These fixed audit column names reappear in the expected texts and in the Firebird
        // INVOICE table.
        return BuildServerSideAuditTrigger(sqlType, position, QStringLiteral("CREATED_AT"),
                                           QStringLiteral("CREATED_BY"), QStringLiteral("CHANGED_AT"),
                                           QStringLiteral("CHANGED_BY"), raise);
    }

    test::Override<QString> folder_{WexgGlobal::DictionaryDir,
                                    [](const QString& s) { WexgGlobal::DictionaryDir() = s; }};
    TDictRepository repository;
};

TEST_F(TrgUtilsTest, PlaceholdersAreReplacedEverywhereInPartsAndOnceInTheAuditAndContainerTemplates)
{
    const TSQLType sql = TSQLOracle;
    WriteTemplate(sql, kAcfTemplate, "<position>[<BODY>]<Body>");
    WriteTemplate(sql, kAcfPart, "<FIELD_ID>,<field_id>,<Field_Class>,<FIELD_CLASS>=<FIELD_CLASS_DEFAULTVALUE>;");
    WriteTemplate(sql, kAuditTemplate,
                  "<POSITION>|<CREATIONAUDIT_BODY>|<creationaudit_body>|<LASTUPDATEAUDIT_BODY><LASTUPDATEAUDIT_BODY>|"
                  "<Position>");
    WriteTemplate(sql, kAuditCreation, "<OPERATION>:<TIMESTAMP_FIELD>,<timestamp_field>,<USERID_FIELD>");
    WriteTemplate(sql, kAuditLastUpdate, "<Operation>:<TIMESTAMP_FIELD>,<UserId_Field>,<USERID_FIELD>");
    WriteTemplate(sql, kAmcTemplate,
                  "<POSITION>|<BODY_AFTERINSERT><body_afterinsert>|<BODY_AFTERUPDATE>|<BODY_AFTERDELETE>|"
                  "<BODY_AFTERDELETE>");
    WriteTemplate(sql, kAmcInsert, "+<FIELD_ID>,<FIELD_CLASS>,<owner_table>.<OWNER_CONTAINER>,<OWNER_TABLE>");
    WriteTemplate(sql, kAmcUpdate, "~<Field_Id>");
    WriteTemplate(sql, kAmcDelete, "-<FIELD_CLASS>");
    // The child prefix goes in after the class's first character. The class default therefore
    // becomes 'TVtCustomer'.
    Settings().ChildPrefix = QStringLiteral("Vt");
    TPermaHolder<TDictTable> invoice = Invoice();

    // Only the nullable reference; the name as stored, the class child-prefixed in quotes.
    EXPECT_EQ(BuildAutoClassFieldsTrigger(sql, invoice.Get(), 0, false),
              Crlf("[CUSTOMERID,CUSTOMERID,CUSTOMERCLASS,CUSTOMERCLASS='TVtCustomer';\n]CUSTOMERID,CUSTOMERID,"
                   "CUSTOMERCLASS,CUSTOMERCLASS='TVtCustomer';\n\n"));
    // A nonzero position expands to "position 5". At 0, the same placeholder is dropped.
    EXPECT_EQ(BuildAutoClassFieldsTrigger(sql, invoice.Get(), 5, false).left(11), "position 5[");
    // In the audit and container templates, only the first upper-case occurrence of each
    // placeholder is replaced. That is why <creationaudit_body>, the second <LASTUPDATEAUDIT_BODY>
    // and <Position> survive as written.
    EXPECT_EQ(Audit(sql, 3),
              Crlf("position 3|Inserting:CREATED_AT,CREATED_AT,CREATED_BY\n|<creationaudit_body>|Updating OR "
                   "Inserting:CHANGED_AT,CHANGED_BY,CHANGED_BY\n<LASTUPDATEAUDIT_BODY>|<Position>\n"));
    // The owner table is CUSTOMER, the class name without its leading T, while the container keeps
    // its stored case "Invoices". Update and delete parts fill their own body placeholders.
    EXPECT_EQ(BuildAutoContainersTrigger(sql, invoice.Get(), 0, false),
              Crlf("|+CUSTOMERID,CUSTOMERCLASS,CUSTOMER.Invoices,CUSTOMER\n<body_afterinsert>|~CUSTOMERID\n|"
                   "-CUSTOMERCLASS\n|<BODY_AFTERDELETE>\n"));

    // Without qualifying fields there is no body at all.
    TPermaHolder<TDictTable> plain = Plain();
    // The raise flag is set here, yet the result is still empty. No template text, not even
    // outside the body, is returned when no field qualifies.
    EXPECT_EQ(BuildAutoClassFieldsTrigger(sql, plain.Get(), 0, true), QString());
    EXPECT_EQ(BuildAutoContainersTrigger(sql, plain.Get(), 0, true), QString());

    // Inherited references have their columns in the ancestor's table: they give no body either.
    TDictField* inherited = repository.AddField(plain.Get(), QStringLiteral("Owner"), 28);
    inherited->SetFldLkClass(QStringLiteral("TCustomer"));
    inherited->SetFldContainer(QStringLiteral("Plains"));
    inherited->SetFldInherited(true);
    // An inherited reference counts neither as a nullable reference nor as a master reference.
    // This is what keeps it out of both bodies.
    EXPECT_FALSE(plain->ContainsReferencesNullable());
    EXPECT_FALSE(plain->ContainsMasterReferences());
    EXPECT_EQ(BuildAutoClassFieldsTrigger(sql, plain.Get(), 0, true), QString());
    EXPECT_EQ(BuildAutoContainersTrigger(sql, plain.Get(), 0, true), QString());
}

TEST_F(TrgUtilsTest, ExpansionsKeepTheirOrderAndQuoteTheClass)
{
    // A quote as the prefix shows how the default value is quoted. "Doc" becomes D'oc, the quote
    // is doubled to D''oc, and the whole is wrapped as 'D''oc'.
    Settings().ChildPrefix = QStringLiteral("'");
    // Field "Owner" keeps its own case and gets the suffixes ID and CLASS, so it expands to
    // OwnerID and OwnerCLASS.
    EXPECT_EQ(ExpandAutoClassField("<FIELD_CLASS_DEFAULTVALUE> <FIELD_CLASS> <FIELD_ID>", "Owner", "Doc"),
              "'D''oc' OwnerCLASS OwnerID");
    // The user name "<OPERATION>" is inserted and then not expanded again. A placeholder text
    // passed in as a value therefore comes out as it is.
    EXPECT_EQ(ExpandAuditPart("<USERID_FIELD> <OPERATION>", "Inserting", "T", "<OPERATION>"), "<OPERATION> Inserting");
    // The arguments are the template, the field, the container and the owner table. Neither
    // "<FIELD_ID>" nor "<OWNER_TABLE>" taken as a value gets expanded.
    EXPECT_EQ(ExpandAutoContainerField("<OWNER_CONTAINER>/<OWNER_TABLE>", "F", "<FIELD_ID>", "<OWNER_TABLE>"),
              "<OWNER_TABLE>/<FIELD_ID>");
}

TEST_F(TrgUtilsTest, AuditPairsWithAnEmptyNameAreLeftOutAndEachCallUsesItsOwnNames)
{
    const TSQLType sql = TSQLDb2;
    WriteTemplate(sql, kAuditTemplate, "[<CREATIONAUDIT_BODY>][<LASTUPDATEAUDIT_BODY>]");
    WriteTemplate(sql, kAuditCreation, "<TIMESTAMP_FIELD>/<USERID_FIELD>");
    WriteTemplate(sql, kAuditLastUpdate, "<TIMESTAMP_FIELD>/<USERID_FIELD>");
    // An empty user name leaves the whole creation part out, so its brackets stay empty.
    EXPECT_EQ(BuildServerSideAuditTrigger(sql, 0, "CT", "", "UT", "UU", false), Crlf("[][UT/UU\n]\n"));
    EXPECT_EQ(BuildServerSideAuditTrigger(sql, 0, "CT", "CU", "UT", "UU", false), Crlf("[CT/CU\n][UT/UU\n]\n"));
    // After a call that used CT/CU, this call gets C2/U2. The names are not kept from one call to
    // the next, unlike the template texts.
    EXPECT_EQ(BuildServerSideAuditTrigger(sql, 0, "C2", "U2", "", "UU", false), Crlf("[C2/U2\n][]\n"));
}

TEST_F(TrgUtilsTest, TextsAreCachedPerSystemUntilCleared)
{
    TPermaHolder<TDictTable> invoice = Invoice();
    WriteTemplate(TSQLFirebird, kAcfTemplate, "fb <BODY>");
    WriteTemplate(TSQLFirebird, kAcfPart, "<FIELD_ID>");
    WriteTemplate(TSQLMsSQL, kAcfTemplate, "ms <BODY>");
    WriteTemplate(TSQLMsSQL, kAcfPart, "<FIELD_CLASS>");
    // Each system reads its own pair of files, so Firebird expands <FIELD_ID> and MsSQL expands
    // <FIELD_CLASS> for the same table.
    EXPECT_EQ(BuildAutoClassFieldsTrigger(TSQLFirebird, invoice.Get(), 0, false), Crlf("fb CUSTOMERID\n\n"));
    EXPECT_EQ(BuildAutoClassFieldsTrigger(TSQLMsSQL, invoice.Get(), 0, false), Crlf("ms CUSTOMERCLASS\n\n"));

    WriteTemplate(TSQLFirebird, kAcfTemplate, "edited <BODY>");
    // The edited file is not read again. The cached Firebird template still gives "fb".
    EXPECT_EQ(BuildAutoClassFieldsTrigger(TSQLFirebird, invoice.Get(), 0, false), Crlf("fb CUSTOMERID\n\n"));
    ClearTriggerTemplates();
    // Only after clearing is the edited text read. MsSQL then reads its unchanged files again and
    // gives the same output.
    EXPECT_EQ(BuildAutoClassFieldsTrigger(TSQLFirebird, invoice.Get(), 0, false), Crlf("edited CUSTOMERID\n\n"));
    EXPECT_EQ(BuildAutoClassFieldsTrigger(TSQLMsSQL, invoice.Get(), 0, false), Crlf("ms CUSTOMERCLASS\n\n"));
}

// Hides a shipped template of a system no other test reads, so that it is missing in both
// places; put back when the object goes.
class HiddenShippedTemplate {
public:
    // The shipped templates lie in ../Templates next to the program dir. Renaming the file to
    // *.hidden makes it missing without deleting it, and the check fails the test if the file was
    // not there.
    explicit HiddenShippedTemplate(const QString& name)
        : path_(GetProgramDir() + QStringLiteral("../Templates/") + name), hidden_(path_ + QStringLiteral(".hidden"))
    {
        EXPECT_TRUE(QFile::rename(path_, hidden_));
    }
    // The rename result is not checked here. A failed restore would leave the shipped file hidden
    // for later runs.
    ~HiddenShippedTemplate() { QFile::rename(hidden_, path_); }

private:
    QString path_;
    QString hidden_;
};

TEST_F(TrgUtilsTest, AMissingTemplateGivesNothingAndIsLookedForAgainOrRaises)
{
    // The tests use NexusDB only here, so hiding its shipped part cannot change another test's
    // output.
    const TSQLType sql = TSQLNexusDB;
    const QString partName = SQLTypeToStr(sql) + QLatin1String(kAcfPart);
    TPermaHolder<TDictTable> invoice = Invoice();
    WriteTemplate(sql, kAcfTemplate, "<BODY>");
    {
        // The repository has no part file for this system either, so both places lack it.
        const HiddenShippedTemplate hidden(partName);
        // Without the raise flag, a missing part gives an empty text, not an error.
        EXPECT_EQ(BuildAutoClassFieldsTrigger(sql, invoice.Get(), 0, false), QString());
        // With the flag, the error names the shipped path, the last place looked.
        EXPECT_EQ(test::ErrorOf([&] { BuildAutoClassFieldsTrigger(sql, invoice.Get(), 0, true); }),
                  QStringLiteral("EInOutError: File \"%1\" not found")
                      .arg(GetProgramDir() + QStringLiteral("../Templates/") + partName));
        // A part written afterwards is found at once. This shows the missing file was not
        // remembered as missing in the cache.
        WriteTemplate(sql, kAcfPart, "<FIELD_ID>;");
        EXPECT_EQ(BuildAutoClassFieldsTrigger(sql, invoice.Get(), 0, true), Crlf("CUSTOMERID;\n\n"));
    }
}

// The shipped texts of the systems that cannot run here, as reviewed.
TEST_F(TrgUtilsTest, ShippedTemplatesOfOtherSystems)
{
    // Each case pairs a system with its expected shipped texts. The raise flag is set, so a
    // missing shipped file fails the case instead of matching an empty string.
    TPermaHolder<TDictTable> invoice = Invoice();
    struct Case {
        TSQLType sqlType;
        const char* autoClassFields;
        const char* audit;
        const char* autoContainers;
    };
    // clang-format off
    const Case cases[] = {
        {TSQLMsSQL, R"(AFTER INSERT, UPDATE
AS
BEGIN
  SET NOCOUNT ON;
  DECLARE @TABLE nvarchar(300) = (SELECT QUOTENAME(OBJECT_SCHEMA_NAME(parent_id)) + N'.' + QUOTENAME(OBJECT_NAME(parent_id))
    FROM sys.triggers WHERE object_id = @@PROCID);
  DECLARE @SQL nvarchar(max) = N'';
  SELECT CLASS, ID INTO #KEYS FROM inserted;
  SET @SQL = @SQL + N'UPDATE T SET CUSTOMERCLASS = CASE WHEN T.CUSTOMERID IS NULL THEN NULL ELSE COALESCE(T.CUSTOMERCLASS, '
    + QUOTENAME('TCustomer', '''') + N') END FROM ' + @TABLE + N' T JOIN #KEYS K ON T.CLASS = K.CLASS AND T.ID = K.ID;';
  IF @SQL <> N'' EXEC sp_executesql @SQL;
END
)", R"(AFTER INSERT, UPDATE
AS
BEGIN
  SET NOCOUNT ON;
  DECLARE @TABLE nvarchar(300) = (SELECT QUOTENAME(OBJECT_SCHEMA_NAME(parent_id)) + N'.' + QUOTENAME(OBJECT_NAME(parent_id))
    FROM sys.triggers WHERE object_id = @@PROCID);
  DECLARE @SQL nvarchar(max) = N'';
  SELECT CLASS, ID INTO #KEYS FROM inserted;
  DECLARE @INSERTING bit = CASE WHEN EXISTS (SELECT * FROM deleted) THEN 0 ELSE 1 END;
  -- Inserting
  IF @INSERTING = 1
    SET @SQL = @SQL + N'UPDATE T SET CREATED_AT = CURRENT_TIMESTAMP, CREATED_BY = SUSER_SNAME() FROM '
      + @TABLE + N' T JOIN #KEYS K ON T.CLASS = K.CLASS AND T.ID = K.ID;';
  -- Updating OR Inserting
  SET @SQL = @SQL + N'UPDATE T SET CHANGED_AT = CURRENT_TIMESTAMP, CHANGED_BY = SUSER_SNAME() FROM '
    + @TABLE + N' T JOIN #KEYS K ON T.CLASS = K.CLASS AND T.ID = K.ID;';
  IF @SQL <> N'' EXEC sp_executesql @SQL;
END
)", R"(AFTER INSERT, UPDATE, DELETE
AS
BEGIN
  SET NOCOUNT ON;
  IF NOT EXISTS (SELECT * FROM deleted)
  BEGIN
    -- Invoices of CUSTOMER
    UPDATE M SET UPDATECOUNT = COALESCE(M.UPDATECOUNT, 0) + 1
      FROM CUSTOMER M WHERE EXISTS (SELECT * FROM inserted I WHERE M.CLASS = I.CUSTOMERCLASS AND M.ID = I.CUSTOMERID);
  END
  ELSE IF EXISTS (SELECT * FROM inserted)
  BEGIN
    -- Invoices of CUSTOMER
    UPDATE M SET UPDATECOUNT = COALESCE(M.UPDATECOUNT, 0) + 1
      FROM CUSTOMER M WHERE EXISTS (SELECT * FROM inserted I WHERE M.CLASS = I.CUSTOMERCLASS AND M.ID = I.CUSTOMERID)
        OR EXISTS (SELECT * FROM deleted D WHERE M.CLASS = D.CUSTOMERCLASS AND M.ID = D.CUSTOMERID);
  END
  ELSE
  BEGIN
    -- Invoices of CUSTOMER
    UPDATE M SET UPDATECOUNT = COALESCE(M.UPDATECOUNT, 0) + 1
      FROM CUSTOMER M WHERE EXISTS (SELECT * FROM deleted D WHERE M.CLASS = D.CUSTOMERCLASS AND M.ID = D.CUSTOMERID);
  END
END
)"},
        {TSQLOracle, R"(BEFORE INSERT OR UPDATE
FOR EACH ROW
BEGIN
  IF :NEW.CUSTOMERID IS NULL THEN
    :NEW.CUSTOMERCLASS := NULL;
  ELSIF :NEW.CUSTOMERCLASS IS NULL THEN
    :NEW.CUSTOMERCLASS := 'TCustomer';
  END IF;
  NULL;
END;
)", R"(BEFORE INSERT OR UPDATE
FOR EACH ROW
BEGIN
  IF Inserting THEN
    :NEW.CREATED_AT := SYSTIMESTAMP;
    :NEW.CREATED_BY := USER;
  ELSE
    :NEW.CREATED_AT := :OLD.CREATED_AT;
    :NEW.CREATED_BY := :OLD.CREATED_BY;
  END IF;
  IF Updating OR Inserting THEN
    :NEW.CHANGED_AT := SYSTIMESTAMP;
    :NEW.CHANGED_BY := USER;
  END IF;
  NULL;
END;
)", R"(AFTER INSERT OR UPDATE OR DELETE
FOR EACH ROW
BEGIN
  IF INSERTING THEN
    -- Invoices of CUSTOMER
    UPDATE CUSTOMER SET UPDATECOUNT = NVL(UPDATECOUNT, 0) + 1
      WHERE CLASS = :NEW.CUSTOMERCLASS AND ID = :NEW.CUSTOMERID;
    NULL;
  END IF;
  IF UPDATING THEN
    -- Invoices of CUSTOMER
    UPDATE CUSTOMER SET UPDATECOUNT = NVL(UPDATECOUNT, 0) + 1
      WHERE CLASS = :OLD.CUSTOMERCLASS AND ID = :OLD.CUSTOMERID
        AND DECODE(:NEW.CUSTOMERCLASS, :OLD.CUSTOMERCLASS, 0, 1) + DECODE(:NEW.CUSTOMERID, :OLD.CUSTOMERID, 0, 1) > 0;
    UPDATE CUSTOMER SET UPDATECOUNT = NVL(UPDATECOUNT, 0) + 1
      WHERE CLASS = :NEW.CUSTOMERCLASS AND ID = :NEW.CUSTOMERID;
    NULL;
  END IF;
  IF DELETING THEN
    -- Invoices of CUSTOMER
    UPDATE CUSTOMER SET UPDATECOUNT = NVL(UPDATECOUNT, 0) + 1
      WHERE CLASS = :OLD.CUSTOMERCLASS AND ID = :OLD.CUSTOMERID;
    NULL;
  END IF;
END;
)"},
        {TSQLDb2, R"(NO CASCADE BEFORE INSERT OR UPDATE
REFERENCING NEW AS N
FOR EACH ROW
BEGIN ATOMIC
  IF N.CUSTOMERID IS NULL THEN
    SET N.CUSTOMERCLASS = NULL;
  ELSEIF N.CUSTOMERCLASS IS NULL THEN
    SET N.CUSTOMERCLASS = 'TCustomer';
  END IF;
END
)", R"(NO CASCADE BEFORE INSERT OR UPDATE
REFERENCING OLD AS O NEW AS N
FOR EACH ROW
BEGIN ATOMIC
  IF Inserting THEN
    SET N.CREATED_AT = CURRENT TIMESTAMP;
    SET N.CREATED_BY = USER;
  ELSE
    SET N.CREATED_AT = O.CREATED_AT;
    SET N.CREATED_BY = O.CREATED_BY;
  END IF;
  IF Updating OR Inserting THEN
    SET N.CHANGED_AT = CURRENT TIMESTAMP;
    SET N.CHANGED_BY = USER;
  END IF;
END
)", R"(AFTER INSERT OR UPDATE OR DELETE
REFERENCING OLD AS O NEW AS N
FOR EACH ROW
BEGIN ATOMIC
  IF INSERTING THEN
    -- Invoices of CUSTOMER
    UPDATE CUSTOMER SET UPDATECOUNT = COALESCE(UPDATECOUNT, 0) + 1
      WHERE CLASS = N.CUSTOMERCLASS AND ID = N.CUSTOMERID;
  END IF;
  IF UPDATING THEN
    -- Invoices of CUSTOMER
    IF N.CUSTOMERCLASS IS DISTINCT FROM O.CUSTOMERCLASS OR N.CUSTOMERID IS DISTINCT FROM O.CUSTOMERID THEN
      UPDATE CUSTOMER SET UPDATECOUNT = COALESCE(UPDATECOUNT, 0) + 1
        WHERE CLASS = O.CUSTOMERCLASS AND ID = O.CUSTOMERID;
    END IF;
    UPDATE CUSTOMER SET UPDATECOUNT = COALESCE(UPDATECOUNT, 0) + 1
      WHERE CLASS = N.CUSTOMERCLASS AND ID = N.CUSTOMERID;
  END IF;
  IF DELETING THEN
    -- Invoices of CUSTOMER
    UPDATE CUSTOMER SET UPDATECOUNT = COALESCE(UPDATECOUNT, 0) + 1
      WHERE CLASS = O.CUSTOMERCLASS AND ID = O.CUSTOMERID;
  END IF;
END
)"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Labels any failure with the system's name, since the three checks repeat for each case.
        SCOPED_TRACE(SQLTypeToStr(c.sqlType).toStdString());
        EXPECT_EQ(BuildAutoClassFieldsTrigger(c.sqlType, invoice.Get(), 0, true), Crlf(c.autoClassFields));
        EXPECT_EQ(Audit(c.sqlType, 0, true), Crlf(c.audit));
        // Agent never appears in these texts, because a required reference without a container
        // qualifies for neither trigger.
        EXPECT_EQ(BuildAutoContainersTrigger(c.sqlType, invoice.Get(), 0, true), Crlf(c.autoContainers));
    }
}

// The shipped Firebird triggers, created in a database and fired.
TEST_F(TrgUtilsTest, ShippedFirebirdTriggersWork)
{
    TPermaHolder<TDictTable> invoice = Invoice();
    // Adds the CREATE OR ALTER header for table INVOICE to a built body. The emptiness check names
    // the trigger whose template gave nothing.
    const auto trigger = [](const QString& name, const QString& body) {
        EXPECT_FALSE(body.isEmpty()) << name.toStdString();
        return QStringLiteral("CREATE OR ALTER TRIGGER %1\r\nFOR INVOICE\r\n").arg(name) + body;
    };
    test::TestDatabase db;
    // The column names match those the builders derive, such as CUSTOMERCLASS/CUSTOMERID and the
    // audit names. Both customers start with an UPDATECOUNT of 0.
    db.Exec(
        {"CREATE TABLE CUSTOMER (CLASS VARCHAR(32) NOT NULL, ID VARCHAR(32) NOT NULL, UPDATECOUNT INTEGER, "
         "PRIMARY KEY (CLASS, ID))",
         "CREATE TABLE INVOICE (CLASS VARCHAR(32) NOT NULL, ID VARCHAR(32) NOT NULL, UPDATECOUNT INTEGER, "
         "CODE VARCHAR(10), CUSTOMERCLASS VARCHAR(32), CUSTOMERID VARCHAR(32), AGENTCLASS VARCHAR(32), "
         "AGENTID VARCHAR(32), CREATED_AT TIMESTAMP, CREATED_BY VARCHAR(63), CHANGED_AT TIMESTAMP, "
         "CHANGED_BY VARCHAR(63), PRIMARY KEY (CLASS, ID))",
         trigger("INVOICE_ACF", BuildAutoClassFieldsTrigger(TSQLFirebird, invoice.Get(), 0, true)),
         trigger("INVOICE_SSA", Audit(TSQLFirebird, 5, true)),
         trigger("INVOICE_AMC", BuildAutoContainersTrigger(TSQLFirebird, invoice.Get(), 0, true)),
         "INSERT INTO CUSTOMER VALUES ('TCustomer', 'C1', 0)", "INSERT INTO CUSTOMER VALUES ('TCustomer', 'C2', 0)"});
    // Opens the query and joins its first row's fields with '|'. NULL is written as "null" so the
    // text shows which columns are empty.
    const auto row = [&](const QString& sql) {
        TSQLQuery query;
        query.SetSQLConnection(&db.Connection());
        query.SetSQL(sql);
        query.Open();
        QStringList values;
        for (int i = 0; i < query.FieldCount(); ++i)
            values << (query.Fields()[i]->IsNull() ? QStringLiteral("null") : query.Fields()[i]->AsString());
        return values.join(QLatin1Char('|'));
    };
    // The timestamps are only tested for being set, because their values change from run to run.
    const QString invoiceRow = QStringLiteral(
        "SELECT CUSTOMERCLASS, AGENTCLASS, TRIM(CREATED_BY) A, CREATED_AT IS NOT NULL B, TRIM(CHANGED_BY) C, "
        "CHANGED_AT IS NOT NULL D FROM INVOICE");
    // Lists the counts ordered by ID, so the text is "C1 count,C2 count".
    const QString counts = QStringLiteral(
        "SELECT LIST(UPDATECOUNT, ',') L FROM (SELECT UPDATECOUNT FROM CUSTOMER "
        "ORDER BY ID)");

    db.Exec({"INSERT INTO INVOICE (CLASS, ID, CUSTOMERID, AGENTID) VALUES ('Invoice', 'I1', 'C1', 'C2')"});
    // CUSTOMERCLASS gets the default class because an id was given. AGENTCLASS stays null, and
    // only C1, the new master, is counted.
    EXPECT_EQ(row(invoiceRow), "TCustomer|null|SYSDBA|True|SYSDBA|True");
    EXPECT_EQ(row(counts), "1,0");

    // The creation stamps stay, the class stays, both masters see the move.
    db.Exec({"UPDATE INVOICE SET CUSTOMERID = 'C2', CREATED_BY = 'X', CHANGED_BY = NULL, CHANGED_AT = NULL"});
    EXPECT_EQ(row(invoiceRow), "TCustomer|null|SYSDBA|True|SYSDBA|True");
    EXPECT_EQ(row(counts), "2,1");
    // An update that leaves the reference alone still counts the current master C2. The old master
    // is not counted, since it equals the new one.
    db.Exec({"UPDATE INVOICE SET CODE = 'A'"});
    EXPECT_EQ(row(counts), "2,2");

    // Without an id the class goes too; the old master sees it.
    db.Exec({"UPDATE INVOICE SET CUSTOMERID = NULL"});
    EXPECT_EQ(row(invoiceRow).section('|', 0, 0), "null");
    EXPECT_EQ(row(counts), "2,3");
    // Setting C1 brings the class back and counts C1 (3,3). Deleting counts C1 again, which gives
    // 4,3.
    db.Exec({"UPDATE INVOICE SET CUSTOMERID = 'C1'", "DELETE FROM INVOICE"});
    EXPECT_EQ(row(counts), "4,3");
    EXPECT_EQ(row("SELECT RDB$TRIGGER_SEQUENCE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'INVOICE_SSA'"), "5");
}

}  // namespace
