/*
 * Checks the text-producing helpers of the database library: messages that compare dictionary and
 * database field and index definitions, INSERT and UPDATE statements built from a dataset's
 * fields, field writes and reads that bypass event handlers, and the splitting of a SQL script
 * into statements. A fixture holds two matching field definition lists, and each test edits one of
 * them to cause one difference at a time. The comparison checks take a final flag that chooses
 * between returning false and throwing EDatabaseError with every difference listed, and the tests
 * check both forms.
 */
#include "MemDataSet.h"
#include "StringList.h"
#include "TestUtils.h"
#include "VtDbLib.h"
#include "VtMultiLanguage.h"

#include <gtest/gtest.h>
#include <QScopedValueRollback>

using namespace corvix;

namespace {

// Runs SplitSQLScript into a string list and returns its lines as a QStringList, so expectations
// can be written as list literals.
QStringList Split(const QString& script, const QString& separator)
{
    TStringList statements;
    SplitSQLScript(script, separator, statements);
    return statements.ToStringList();
}

class VtDbLibSqlTextTest : public ::testing::Test {
protected:
    // Sets English as the message language for the test, so the expected messages below are
    // English texts unless a test switches language itself.
    test::Override<TAppLanguage> language_{GetCurrentLanguage, SetCurrentLanguage, mlEnglish};

    // Two definitions of one table, equal until a test changes them.
    void FillEqualDefs()
    {
        // Both lists get the same three fields in the same order, ID, NAME, PRICE, so a later edit
        // to db_ alone is the only difference a comparison can report.
        for (TFieldDefs* defs : {&dict_, &db_}) {
            defs->Add(QStringLiteral("ID"), ftInteger, 0, true);
            defs->Add(QStringLiteral("NAME"), ftString, 40);
            defs->Add(QStringLiteral("PRICE"), ftFMTBcd, 4)->Precision = 15;
        }
    }

    // Definitions with no owning dataset; FillEqualDefs fills them and each test then alters db_.
    TFieldDefs dict_{nullptr};
    TFieldDefs db_{nullptr};
};

TEST_F(VtDbLibSqlTextTest, FieldComparisonMessages)
{
    // The two definitions differ in the case of the name, in size, in type and in the required
    // flag; no name message appears, because names compare ignoring case.
    TFieldDef dict;
    dict.Name = QStringLiteral("Name");
    dict.DataType = ftString;
    dict.Size = 40;
    TFieldDef db;
    db.Name = QStringLiteral("NAME");
    db.DataType = ftMemo;
    db.Size = 0;
    db.SetRequired(true);
    // Size then type, with no separator; then the required flag and the default on a table.
    EXPECT_EQ(CompareFieldDefs(dict, db, 1, false, false, QStringLiteral("null"), QStringLiteral("NULL")),
              QStringLiteral("Size of field Name differs: dictionary:40; Database:0"
                             "Type of field Name differs: dictionary:String; Database:Memo"
                             "Requirement of field Name differs: dictionary:No; Database:Yes"));
    // Views and procedures compare neither required flags nor defaults.
    EXPECT_EQ(CompareFieldDefs(dict, db, 1, true, false, QStringLiteral("a"), QStringLiteral("b")),
              QStringLiteral("Size of field Name differs: dictionary:40; Database:0"
                             "Type of field Name differs: dictionary:String; Database:Memo"));
    // Resetting db and assigning from dict makes it a copy of dict, so the only difference left is
    // the pair of default texts passed in.
    db = TFieldDef();
    db.Assign(&dict);
    EXPECT_EQ(CompareFieldDefs(dict, db, 1, false, false, QStringLiteral("0"), QStringLiteral("1")),
              QStringLiteral("Default value for field Name differs: dictionary:'0'; Database:'1'"));
    // Once the names really differ, only the name message comes back even though the size differs
    // too, and it gives the position passed as the third argument.
    db.Name = QStringLiteral("OTHER");
    db.Size = 1;
    EXPECT_EQ(CompareFieldDefs(dict, db, 3, false, false, {}, {}),
              QStringLiteral("Field name n.3 differs: dictionary:Name; Database:OTHER"));
    // The same comparison in Italian: the labels are translated, while field names and the word
    // Database stay as they are.
    SetCurrentLanguage(mlItalian);
    EXPECT_EQ(CompareFieldDefs(dict, db, 3, false, false, {}, {}),
              QStringLiteral("Nome del campo n.3 diverso: dizionario:Name; Database:OTHER"));
}

TEST(SameDefaultValueTest, LiteralsKeepCaseKeywordsDoNot)
{
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    // Quoted literals compare character by character, while text outside quotes compares ignoring
    // case; a doubled quote stays inside its literal, so 's' against 'S' still differs, and an
    // empty default differs from "0".
    const Case cases[] = {
        {"'a'", "'A'", false},
        {"current_timestamp", "CURRENT_TIMESTAMP", true},
        {"'It''s'", "'It''S'", false},
        {"'x' || current_user", "'x' || CURRENT_USER", true},
        {"", "", true},
        {"0", "", false},
    };
    // The streamed pair names the failing case in the test output.
    for (const Case& c : cases)
        EXPECT_EQ(SameDefaultValue(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.same) << c.a << " " << c.b;
}

TEST_F(VtDbLibSqlTextTest, FieldListsAndDefaults)
{
    FillEqualDefs();
    TStringList dictDefaults;
    dictDefaults.SetText(QStringLiteral("0\nCURRENT_USER || 'Abc'\n"));
    TStringList dbDefaults;
    dbDefaults.SetText(QStringLiteral("0\ncurrent_user || 'Abc'\n"));
    // Keywords differing only in case are equal, a literal's letters are not; a short list reads
    // its missing lines as empty.
    EXPECT_TRUE(CheckFieldDefsEqual(dict_, db_, false, false, &dictDefaults, &dbDefaults, true));
    // Only the literal's letters change case, which is enough to make the lists unequal; with the
    // last argument false the check returns false instead of throwing.
    dbDefaults.SetStrings(1, QStringLiteral("current_user || 'ABC'"));
    EXPECT_FALSE(CheckFieldDefsEqual(dict_, db_, false, false, &dictDefaults, &dbDefaults, false));
    // With no default lists at all, defaults are not compared and the equal definitions pass.
    EXPECT_TRUE(CheckFieldDefsEqual(dict_, db_, false, false, nullptr, nullptr, true));
    // A default list on one side only counts as a difference.
    EXPECT_FALSE(CheckFieldDefsEqual(dict_, db_, false, false, &dictDefaults, nullptr, false));

    // The database default is read at the database field's own position.
    db_.Delete(0);
    // Deleting ID and adding it again moves it to the end, so db_ now reads NAME, PRICE, ID
    // against the dictionary's ID, NAME, PRICE.
    db_.Add(QStringLiteral("ID"), ftInteger, 0, true);
    // By database position NAME gets 'abc', PRICE nothing and ID 0; by dictionary position ID gets
    // 0, NAME 'abc' and PRICE an empty missing line, so each field's pair matches.
    dbDefaults.SetText(QStringLiteral("'abc'\n\n0\n"));
    dictDefaults.SetText(QStringLiteral("0\n'abc'\n"));
    EXPECT_TRUE(CheckFieldDefsEqual(dict_, db_, false, false, &dictDefaults, &dbDefaults, true));

    // Two differences at once: the thrown text has a header line, then each difference on its own
    // line ending in CRLF, with the renamed field reported as ID missing.
    db_.Find(QStringLiteral("NAME"))->Size = 60;
    db_.Find(QStringLiteral("ID"))->Name = QStringLiteral("CODE");
    EXPECT_EQ(test::ErrorOf([&] { CheckFieldDefsEqual(dict_, db_, false, false, nullptr, nullptr, true); }),
              QStringLiteral("EDatabaseError: Fields structure differs:\r\n"
                             "Field ID not found in the table into database\r\n"
                             "Size of field NAME differs: dictionary:40; Database:60\r\n"));
    // Removing NAME leaves two fields against three; the count mismatch is the only message, with
    // no per-field lines.
    db_.Delete(0);
    EXPECT_FALSE(CheckFieldDefsEqual(dict_, db_, false, false, nullptr, nullptr, false));
    EXPECT_EQ(test::ErrorOf([&] { CheckFieldDefsEqual(dict_, db_, false, false, nullptr, nullptr, true); }),
              QStringLiteral("EDatabaseError: Number of fields differs: dictionary:3; Database:2\r\n"));
}

TEST_F(VtDbLibSqlTextTest, IndexComparison)
{
    // Option names come in a fixed order, Primary before Unique, whatever order the flags are
    // combined in.
    EXPECT_EQ(IndexOptionsText(ixUnique | ixPrimary), QStringLiteral("Primary; Unique"));
    EXPECT_EQ(IndexOptionsText({}), QString());
    EXPECT_EQ(IndexOptionsText(ixDescending | ixCaseInsensitive | ixExpression | ixNonMaintained),
              QStringLiteral("Descending; CaseInsensitive; Expression; NonMaintained"));

    // The database has the dictionary's two indexes in another order and letter case, plus one
    // extra.
    TIndexDefs dict;
    dict.Add(QStringLiteral("PK_T"), QStringLiteral("CLASS;ID"), ixPrimary | ixUnique);
    dict.Add(QStringLiteral("IX_NAME"), QStringLiteral("NAME"), ixDescending);
    TIndexDefs db;
    db.Add(QStringLiteral("IX_NAME"), QStringLiteral("name"), ixDescending);
    db.Add(QStringLiteral("pk_t"), QStringLiteral("class;id"), ixPrimary | ixUnique);
    db.Add(QStringLiteral("IX_EXTRA"), QStringLiteral("EXTRA"), {});
    // Names and field lists compare ignoring case; more database indexes are allowed.
    EXPECT_TRUE(CheckIndexDefsEqual(dict, db, false, false, true));
    // Lookup by name ignores case, so "PK_T" finds the database's "pk_t" at position 1.
    EXPECT_EQ(FindIndexDefByName(db, QStringLiteral("PK_T")), db[1]);
    // Field lists match ignoring case but in order: the same fields reversed find nothing.
    EXPECT_EQ(FindIndexDefByFields(db, QStringLiteral("Class;Id")), db[1]);
    EXPECT_EQ(FindIndexDefByFields(db, QStringLiteral("ID;CLASS")), nullptr);

    // With both name and options changed, CompareIndexDefs reports only the name; the options
    // message appears once the name matches again.
    db[0]->Options = ixUnique;
    db[0]->Name = QStringLiteral("IX_OTHER");
    EXPECT_EQ(CompareIndexDefs(*dict[1], *db[0]),
              QStringLiteral("Index name differs: dictionary:IX_NAME; Database:IX_OTHER"));
    db[0]->Name = QStringLiteral("IX_NAME");
    EXPECT_EQ(CompareIndexDefs(*dict[1], *db[0]),
              QStringLiteral("Options of index IX_NAME are different: dictionary:Descending; Database:Unique"));
    EXPECT_EQ(test::ErrorOf([&] { CheckIndexDefsEqual(dict, db, false, false, true); }),
              QStringLiteral("EDatabaseError: Indexes structure differs:\r\n"
                             "Options of index IX_NAME are different: dictionary:Descending; Database:Unique"));
    EXPECT_FALSE(CheckIndexDefsEqual(dict, db, false, false, false));
    // With the first flag set, the option difference no longer fails the check.
    EXPECT_TRUE(CheckIndexDefsEqual(dict, db, true, false, true));
    // A standalone index matching by name and options but not by fields; the message refers to it
    // by number.
    TIndexDef other;
    other.Name = QStringLiteral("IX_NAME");
    other.Fields = QStringLiteral("CODE");
    other.Options = ixDescending;
    EXPECT_EQ(CompareIndexDefs(*dict[1], other),
              QStringLiteral("Fields of index n.1 are different: dictionary:NAME; Database:CODE"));

    // With its fields changed, the database IX_NAME no longer counts as the dictionary's IX_NAME,
    // so it is reported missing rather than differing.
    db[0]->Fields = QStringLiteral("CODE");
    EXPECT_EQ(test::ErrorOf([&] { CheckIndexDefsEqual(dict, db, false, false, true); }),
              QStringLiteral("EDatabaseError: Index IX_NAME not found into database\r\n"));
    // Deleting IX_EXTRA and then IX_NAME leaves only pk_t, one index against two, which is
    // reported as a count mismatch.
    db.Delete(2);
    db.Delete(0);
    EXPECT_FALSE(CheckIndexDefsEqual(dict, db, false, false, false));
    EXPECT_EQ(test::ErrorOf([&] { CheckIndexDefsEqual(dict, db, false, false, true); }),
              QStringLiteral("EDatabaseError: Numer of indexes differs: dictionary:2; Database:1\r\n"));
}

TEST_F(VtDbLibSqlTextTest, InsertAndUpdateStatements)
{
    test::TMemDataSet data;
    // Four columns; CLASS and ID serve as the key in the update statements below.
    data.defs = {{QStringLiteral("CLASS"), ftString, 10},
                 {QStringLiteral("ID"), ftInteger},
                 {QStringLiteral("NAME"), ftString, 40},
                 {QStringLiteral("ENG_NAME"), ftString, 40}};
    // NAME is null in the only row, which the parameter checks below rely on.
    data.AddRow({QStringLiteral("A"), 7, QVariant(), QStringLiteral("Seven")});
    data.Open();
    // Each field name goes on its own line, and VALUES repeats them as colon-prefixed parameters
    // in field order.
    EXPECT_EQ(BuildInsertStatement(data.Fields(), QStringLiteral("T")),
              QStringLiteral("INSERT INTO T\r\n(\r\nCLASS,\r\nID,\r\nNAME,\r\nENG_NAME\r\n)\r\n"
                             "VALUES\r\n(\r\n:CLASS,\r\n:ID,\r\n:NAME,\r\n:ENG_NAME\r\n)"));
    // The key "class" is written in lower case; it is still left out of SET, while the WHERE
    // clause uses the key names as written.
    const QStringList keys = {QStringLiteral("class"), QStringLiteral("ID")};
    EXPECT_EQ(BuildUpdateStatement(data.Fields(), QStringLiteral("T"), keys, amMerge),
              QStringLiteral("UPDATE T SET NAME = :NAME,\r\nENG_NAME = :ENG_NAME\r\n\r\n"
                             " WHERE (class = :class) and (ID = :ID)"));
    {
        // DataLanguages is set to "ITA;ENG" for this block only and restored when the rollback
        // object leaves scope.
        const QScopedValueRollback languages(DataLanguages(), QStringLiteral("ITA;ENG"));
        // In this mode only ENG_NAME is set, wrapped in COALESCE so a value already in the column
        // is kept.
        EXPECT_EQ(BuildUpdateStatement(data.Fields(), QStringLiteral("T"), keys, amTranslations),
                  QStringLiteral("UPDATE T SET ENG_NAME = COALESCE(ENG_NAME,:ENG_NAME)\r\n\r\n"
                                 " WHERE (class = :class) and (ID = :ID)"));
    }
    // An empty key list stops the builder with an assertion instead of producing an UPDATE without
    // a WHERE clause.
    EXPECT_TRUE(test::ErrorOf([&] {
                    BuildUpdateStatement(data.Fields(), QStringLiteral("T"), {}, amMerge);
                }).startsWith(QStringLiteral("EAssertionFailed: Primary key fields not specified")));

    TParams params;
    // Parameters start with an unknown type; FieldsToParams fills those whose name matches a
    // field.
    params.CreateParam(ftUnknown, QStringLiteral("ID"), ptInput);
    params.CreateParam(ftUnknown, QStringLiteral("NAME"), ptInput);
    params.CreateParam(ftString, QStringLiteral("OTHER"), ptInput)->SetValue(QStringLiteral("kept"));
    // ID takes integer type and value 7, NAME takes string type with a null value, and OTHER,
    // matching no field, keeps its type and value.
    FieldsToParams(data.Fields(), params);
    EXPECT_EQ(params[0]->DataType(), ftInteger);
    EXPECT_EQ(params[0]->Value(), QVariant(7));
    EXPECT_EQ(params[1]->DataType(), ftString);
    EXPECT_TRUE(params[1]->IsNull());
    EXPECT_EQ(params[2]->AsString(), QStringLiteral("kept"));
}

TEST_F(VtDbLibSqlTextTest, FieldValuesAndTextsWithoutEvents)
{
    test::TMemDataSet data;
    data.defs = {{QStringLiteral("NAME"), ftString, 20}};
    data.AddRow({QStringLiteral("a")});
    data.Open();
    TField* field = data.Fields()[0];
    // Counts every OnChange and OnValidate call, so a call that should have been suppressed shows
    // up as non-zero.
    int events = 0;
    field->OnChange = [&](TField*) { ++events; };
    field->OnValidate = [&](TField*) { ++events; };
    // OnGetText replaces the text, which tells the readers that bypass it apart from DisplayText,
    // which runs it.
    field->OnGetText = [](TField*, QString& text, bool) { text = QStringLiteral("shown"); };
    // Read-only would refuse an ordinary write; the silent setter writes anyway and must leave the
    // flag set afterwards.
    field->SetReadOnly(true);
    data.Edit();
    SetFieldValueSilently(field, QStringLiteral("b"));
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(field->ReadOnly());
    EXPECT_TRUE(field->OnChange && field->OnValidate);
    // Both no-event readers return the stored value, not the handler's "shown".
    EXPECT_EQ(GetFieldTextNoEvent(field), QStringLiteral("b"));
    EXPECT_EQ(GetFieldDisplayTextNoEvent(field), QStringLiteral("b"));
    EXPECT_EQ(field->DisplayText(), QStringLiteral("shown"));
    // The handlers come back also when the value is refused.
    data.Cancel();
    // After Cancel the dataset is no longer in edit mode, so the write fails with EDatabaseError.
    EXPECT_THROW(SetFieldValueSilently(field, QStringLiteral("c")), EDatabaseError);
    EXPECT_TRUE(field->ReadOnly());
    EXPECT_TRUE(field->OnChange);
}

TEST(VtDbLibScriptTest, SplitsAtTheSeparator)
{
    using L = QStringList;
    const QString a = QStringLiteral("a");
    const QString b = QStringLiteral("b");
    // A trailing separator does not produce an empty last statement.
    EXPECT_EQ(Split(QStringLiteral("a;b;"), QStringLiteral(";")), (L{a, b}));
    // The line "go" ends a statement because it is compared in upper case with the separator,
    // while "GO;" is not the separator alone and stays inside the next statement.
    EXPECT_EQ(Split(QStringLiteral("a\r\ngo\r\nb\r\nGO;\r\nc\r\n"), QStringLiteral("GO")),
              (L{a, QStringLiteral("b\r\nGO;\r\nc")}));
    // With the separator written in lower case the same line does not match, so the whole script
    // stays one statement.
    EXPECT_EQ(Split(QStringLiteral("a\ngo\n"), QStringLiteral("go")), (L{QStringLiteral("a\r\ngo")}));
    // A script holding only a block comment gives no statements.
    EXPECT_EQ(Split(QStringLiteral("/* one\ntwo\nthree */\n"), QStringLiteral(";")), L{});
    // An empty separator never splits, leaving the script whole.
    EXPECT_EQ(Split(QStringLiteral("a;b"), QString()), (L{QStringLiteral("a;b")}));
    // Comments, blank lines and "--" lines are dropped; a statement's lines are joined with
    // a blank line between them.
    EXPECT_EQ(
        Split(QStringLiteral("-- note;\n\nselect /* x; */ 1\nfrom t /* y\n z */ where 1=1;\n"), QStringLiteral(";")),
        (L{QStringLiteral("select  1\r\n\r\nfrom t \r\n where 1=1")}));
}

TEST(VtDbLibScriptTest, KeepsLiteralsAndBodiesWhole)
{
    using L = QStringList;
    // Separators and comment markers inside single- or double-quoted text are kept as text.
    EXPECT_EQ(
        Split(QStringLiteral("insert into t values ('a;b', \"c;d\");select '/* no */' from t;"), QStringLiteral(";")),
        (L{QStringLiteral("insert into t values ('a;b', \"c;d\")"), QStringLiteral("select '/* no */' from t")}));
    // A literal over two lines keeps its single line break, and a separator line inside it.
    EXPECT_EQ(Split(QStringLiteral("insert into t values ('x;\n\nGO\n-- y');\n"), QStringLiteral(";")),
              (L{QStringLiteral("insert into t values ('x;\r\n\r\nGO\r\n-- y')")}));
    // A separator line inside a literal that spans lines does not end the statement.
    EXPECT_EQ(Split(QStringLiteral("select 'a\nGO\nb' from t\nGO\n"), QStringLiteral("GO")),
              (L{QStringLiteral("select 'a\r\nGO\r\nb' from t")}));
    // A doubled quote does not close the literal, so the semicolon after it still belongs to the
    // literal.
    EXPECT_EQ(Split(QStringLiteral("select 'it''s; ok' from t; drop table t;"), QStringLiteral(";")),
              (L{QStringLiteral("select 'it''s; ok' from t"), QStringLiteral("drop table t")}));
    // SET TERM switches the terminator to ^ so the semicolon in the procedure body is kept; the
    // lower-case line switches it back, and neither SET TERM line appears among the statements.
    const QString script = QStringLiteral(
        "create table t (id integer);\n"
        "SET TERM ^ ;\n"
        "create procedure p as\nbegin\n  delete from t;\nend^\n"
        "set term ; ^\n"
        "drop table t;\n");
    EXPECT_EQ(Split(script, QStringLiteral(";")),
              (L{QStringLiteral("create table t (id integer)"),
                 QStringLiteral("create procedure p as\r\n\r\nbegin\r\n\r\n  delete from t;\r\nend"),
                 QStringLiteral("drop table t")}));
    // Terminators of one, two and three characters; switching back skips the whole old one.
    for (const QString& terminator : {QStringLiteral("^"), QStringLiteral("!!"), QStringLiteral("!!!")}) {
        SCOPED_TRACE(terminator.toStdString());
        // The same script for each terminator, with the switch-back line ending in that
        // terminator.
        const QString withTerminator = QStringLiteral(
                                           "create table t (id integer);\n"
                                           "SET TERM %1 ;\n"
                                           "create trigger x for t as begin end%1\n"
                                           "SET TERM ; %1\n"
                                           "drop table t;\n")
                                           .arg(terminator);
        EXPECT_EQ(Split(withTerminator, QStringLiteral(";")),
                  (L{QStringLiteral("create table t (id integer)"),
                     QStringLiteral("create trigger x for t as begin end"), QStringLiteral("drop table t")}));
    }
}

}  // namespace
