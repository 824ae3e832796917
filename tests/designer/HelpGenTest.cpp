#include "CorvixHelpGen.h"

#include "CheckedMath.h"
#include "DesignerStartup.h"
#include "DictionaryFolder.h"
#include "DictionaryObjects.h"
#include "FWexmoorEnt.h"
#include "Files.h"
#include "HelpDictionary.h"
#include "HelpTestUtils.h"
#include "MDictionary.h"
#include "PermaXMLBroker.h"
#include "TestUtils.h"
#include "TextCodecs.h"
#include "VtMultiLanguage.h"
#include "VtStrUtils.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopedValueRollback>

#include <gtest/gtest.h>

using namespace corvix;
using namespace corvix::CorvixHelpGen;

namespace {

class HelpGenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitializeLibraryUnits(); }
    void SetUp() override
    {
        test::WriteHelpDictionary(folder.Path());
        dictionary.Open(folder.Path() + u'/');
    }
    void TearDown() override { dictionary.Close(); }
    TPermaConnector* Connector() const { return dictionary.Connector(); }
    TPermaHolder<TDictTable> Table(const QString& name) const
    {
        return dictionary::RetrieveStored<TDictTable>(Connector(), name);
    }
    QStringList Rows(int topic) const
    {
        QStringList rows;
        GetHelpTopicText(topic, project, rows);
        return rows;
    }
    QList<int> TopicIds() const
    {
        QList<int> ids;
        for (const THelpTopic& topic : project.Topics)
            ids << topic.ID;
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // Put back when the test ends, after the dictionary is closed.
    test::Override<TAppLanguage> language{GetCurrentLanguage, SetCurrentLanguage, mlItalian};
    QScopedValueRollback<WexgGlobal::TProgramSettings> settings{WexgGlobal::ProgramSettings()};
    QScopedValueRollback<QString> dictionaryDir{WexgGlobal::DictionaryDir()};
    test::TempFolder folder;
    TDictionaryFolder dictionary;
    THelpPrjOptions project = test::EmptyHelpTemplate(QStringLiteral("[ApplicationName]"));
    QScopedValueRollback<QString> prefix{HelpContextPrefix(), QStringLiteral("Scribble")};
    QScopedValueRollback<bool> userGuide{UserGuideHelp(), false};
};

TEST_F(HelpGenTest, TheModelHelpHasItsTopicsContentsAndSchemaRows)
{
    ASSERT_TRUE(GenerateModelHelp(Connector(), 1000, QStringLiteral("Shop"), {}, project));
    // One topic per table with a help number, procedure and view, and the schema page; THidden
    // (help number 0) has none.
    EXPECT_EQ(TopicIds(), QList<int>({1000, 10000, 20000, 30000, 99980001, 99990001}));
    EXPECT_EQ(project.Topics[project.IndexOfTopic(99990001)].Context, QStringLiteral("Scribble99990001"));
    EXPECT_EQ(project.Context_Lines,
              QStringList({"1 Shop", "2 Schema database=Scribble1000", "2 Tabella/Classe",
                           "3 CUSTOMER - TCustomer - Customers {main} \\ list=Scribble10000",
                           "2 Tabella/Classe embedded", "3 ADDRESS - TAddress - Addresses=Scribble20000",
                           "2 Tabella di Sistema", "3 CATEGORY - TCategory - Categories=Scribble30000",
                           "3 SPTOTALS - Totals=Scribble99990001", "3 VICUSTOMERS - Customer codes=Scribble99980001"}));
    const QStringList schema = Rows(1000);
    EXPECT_TRUE(
        schema.contains(QStringLiteral("\\par \\plain\\f1\\fs16\\plain\\f1\\fs16\\cf6\\strike "
                                       "SPTOTALS\\plain\\plain\\f1\\fs16\\cf1 \\{linkID=99990001\\}\\tab "
                                       "\\plain\\f1\\fs16Totals")));
    // Each class row jumps to its topic, with the class name padded to 20 and the description.
    EXPECT_TRUE(
        schema.contains(QStringLiteral("\\par \\plain\\f1\\fs16\\plain\\f1\\fs16\\cf6\\strike "
                                       "ADDRESS\\plain\\plain\\f1\\fs16\\cf1 \\{linkID=20000\\}\\tab "
                                       "\\plain\\f1\\fs16TAddress            \\tab \\plain\\f1\\fs16Addresses")));
    EXPECT_FALSE(schema.join(QString()).contains(QStringLiteral("HIDDEN")));
    EXPECT_FALSE(schema.join(QString()).contains(QStringLiteral("multilingua")));
    // The schema page ends with the revision line and the footer.
    EXPECT_TRUE(
        schema[schema.size() - 4].startsWith(QStringLiteral("\\par \\plain\\f4\\fs16\\cf9\\cf2Ultima revisione: ")));
    // Table topics of the model help are all captioned "Tabella/Classe", their names without jumps.
    const THelpTopic& address = project.Topics[project.IndexOfTopic(20000)];
    EXPECT_EQ(address.Title, QStringLiteral("TABELLA/CLASSE_ADDRESS"));
    EXPECT_EQ(address.Keywords, QStringLiteral("ADDRESS;Addresses"));
    EXPECT_FALSE(Rows(10000).join(QString()).contains(QStringLiteral("linkID=1000")));
}

// The generated project of the fixture, kept byte for byte: each revision line reads "<time>".
TEST_F(HelpGenTest, TheModelHelpProjectMatchesTheGoldenOne)
{
    ASSERT_TRUE(GenerateModelHelp(Connector(), 1000, QStringLiteral("Shop"), {}, project));
    const QString written = folder.File(QStringLiteral("ModelHelp.hsc"));
    WriteHelpProject(project, written);
    const QByteArray bytes = test::WithoutRevisionTimes(test::ReadBytes(written));
    const QString golden = QStringLiteral("../../tests/designer/golden/ModelHelp.hsc");
    if (qEnvironmentVariableIsSet("CORVIX_WRITE_GOLDEN"))
        test::WriteBytes(golden, bytes);
    EXPECT_EQ(bytes, test::ReadBytes(golden));

    THelpPrjOptions back;
    ReadHelpProject(back, golden);
    folder.Write(QStringLiteral("normal.hsc"), bytes);
    THelpPrjOptions generated;
    ReadHelpProject(generated, folder.File(QStringLiteral("normal.hsc")));
    EXPECT_TRUE(back.Topics == generated.Topics);
    EXPECT_EQ(back.Context_Lines, generated.Context_Lines);
    EXPECT_EQ(back.Topics.size(), 6);
}

// unrtf reads every topic without complaint; names and descriptions come through, braces and
// backslashes of the dictionary's texts included.
TEST_F(HelpGenTest, UnrtfReadsEveryTopic)
{
    ASSERT_TRUE(GenerateModelHelp(Connector(), 1000, QStringLiteral("Shop {1}"), {}, project));
    for (const THelpTopic& topic : project.Topics) {
        const test::TUnrtfResult result = test::RunUnrtf(topic.Rows, folder);
        EXPECT_TRUE(result.Ok()) << topic.ID << ": " << result.Errors.toStdString();
    }
    const QString customer = test::RunUnrtf(Rows(10000), folder).Text;
    EXPECT_TRUE(customer.contains(QStringLiteral("Tabella/Classe CUSTOMER (TCustomer)")));
    EXPECT_TRUE(customer.contains(QStringLiteral("Customers {main} \\ list")));
    EXPECT_TRUE(customer.contains(QStringLiteral("Kept in C:\\Data\\{year}")));
    EXPECT_TRUE(customer.contains(QStringLiteral("CUSTOMER1")));
    // The column headings of the index list and of the class lists keep every column.
    EXPECT_TRUE(customer.contains(QRegularExpression(QStringLiteral("Nome indice\\s+Campi"))))
        << customer.toStdString();
    const QString schema = test::RunUnrtf(Rows(1000), folder).Text;
    EXPECT_TRUE(schema.contains(QStringLiteral("Shop {1}")));
    EXPECT_TRUE(schema.contains(QStringLiteral("Definizione schema della base dati")));
    EXPECT_TRUE(schema.contains(QRegularExpression(QStringLiteral("Nome tabella\\s+Nome classe\\s+Descrizione"))))
        << schema.toStdString();
    const QString proc = test::RunUnrtf(Rows(99990001), folder).Text;
    EXPECT_TRUE(proc.contains(QStringLiteral("Stored Procedure Firebird:")));
    EXPECT_TRUE(proc.contains(QStringLiteral("CREATE PROCEDURE SPTOTALS AS")));
}

TEST_F(HelpGenTest, RtfTextEscapesOnlyBracesAndBackslashes)
{
    EXPECT_EQ(RtfText(QStringLiteral("Plain text; 100%")), QStringLiteral("Plain text; 100%"));
    EXPECT_EQ(RtfText(QStringLiteral("a{b}c\\d")), QStringLiteral("a\\{b\\}c\\\\d"));
}

// A table's topic with detail: every element jumps to its own topic, written first; a field
// with help number 0 is left out; a field topic the run wrote already stays as it is.
TEST_F(HelpGenTest, DetailTopicsJumpAndTheWrittenListKeepsFieldTopics)
{
    TPermaHolder<TDictTable> customer = Table(QStringLiteral("TCustomer"));
    ASSERT_TRUE(customer);
    customer->CalcIdHelp();
    customer->GetFieldByPhName(QStringLiteral("NOHELP"))->SetId_help(0);
    const int code = customer->GetFieldByPhName(QStringLiteral("CODE"))->GetId_help();
    const int category = customer->GetFieldByPhName(QStringLiteral("CATEGORY"))->GetId_help();
    AddTopic(code, {QStringLiteral("{\\rtf1 form field}")}, project, QStringLiteral("kept"), QString());
    const TWrittenTopics written{code};
    AddTableTopic(customer.Get(), 10000, project, ttArchivio, true, &written);

    EXPECT_EQ(TopicIds(), QList<int>({10000, code, category, 10900, 10950, 19900}));
    EXPECT_EQ(project.Topics[project.IndexOfTopic(code)].Title, QStringLiteral("kept"));
    const QString table = Rows(10000).join(u'\n');
    EXPECT_TRUE(table.contains(QStringLiteral("\\cf6\\strike CODE\\plain\\plain\\f1\\fs16\\cf1 \\{linkID=10001\\}")));
    EXPECT_TRUE(table.contains(QStringLiteral("\\cf6\\strike CUSTOMER1\\plain")));
    EXPECT_TRUE(table.contains(QStringLiteral("\\cf6\\strike CUSTOMER10\\plain")));
    EXPECT_TRUE(table.contains(QStringLiteral("\\cf6\\strike CUSTOMER_BI\\plain")));
    EXPECT_FALSE(table.contains(QStringLiteral("NOHELP")));
    // The reference column jumps to the referenced class even without detail.
    EXPECT_TRUE(
        table.contains(QStringLiteral("\\tab \\plain\\f1\\fs16\\cf6\\strike  Sì \\plain\\plain\\f1\\fs16\\cf1 "
                                      "\\{linkID=30000\\}\\plain\\f1\\fs16\\tab    \\tab 0  ")));
    // The element topics: titles, the owner row, the index attributes, the trigger body.
    EXPECT_EQ(project.Topics[project.IndexOfTopic(10900)].Title, QStringLiteral("CUSTOMER_CUSTOMER1"));
    const QString index = Rows(10900).join(u'\n');
    EXPECT_TRUE(index.contains(QStringLiteral("Appartiene alla tabella: \\plain\\f1\\fs16\\cf6\\strike CUSTOMER")));
    EXPECT_TRUE(
        index.contains(QStringLiteral("\\par \\pard\\tx3000\\tx4500\\tx6000\\tx75000\\plain\\f1\\fs18\\b "
                                      "No\\tab Sì\\tab No\\tab No")));
    const QString field = Rows(category).join(u'\n');
    EXPECT_TRUE(
        field.contains(QStringLiteral("Tabella di riferimento: \\plain\\f1\\fs16 \\plain\\f1\\fs16\\cf6\\strike "
                                      "CATEGORY\\plain\\plain\\f1\\fs16\\cf1 \\{linkID=30000\\}")));
    const QString relation = Rows(10950).join(u'\n');
    EXPECT_TRUE(
        relation.contains(QStringLiteral("Tabella relazionata: \n\\par \\plain\\f1\\fs16CATEGORY\\tab "
                                         "\\plain\\f1\\fs16                    ")));
    EXPECT_TRUE(
        Rows(19900).join(u'\n').contains(QStringLiteral("\\par \\plain\\f1\\fs16  NEW.CODE = UPPER(NEW.CODE);")));
}

TEST_F(HelpGenTest, WithoutDetailNamesAreColouredAndNumbersStayOut)
{
    TPermaHolder<TDictTable> customer = Table(QStringLiteral("TCustomer"));
    customer->CalcIdHelp();
    AddTableTopic(customer.Get(), 10000, project, ttArchivio, false);
    EXPECT_EQ(TopicIds(), QList<int>({10000}));
    const QString table = Rows(10000).join(u'\n');
    EXPECT_TRUE(
        table.contains(QStringLiteral("\\plain\\f1\\fs16 \\plain\\f1\\fs16\\cf6 CODE\\plain\\plain\\f1\\fs16\\tab ")));
    EXPECT_FALSE(table.contains(QStringLiteral("linkID=10001")));
    // The title region has no keep-non-scrolling marker without detail.
    EXPECT_FALSE(table.contains(QStringLiteral("keepn")));
}

// The field table as unrtf reads it: ten headings over ten columns, each over its own values, in
// both languages.
TEST_F(HelpGenTest, TheFieldTableHeadsEachOfItsColumns)
{
    struct Case {
        TAppLanguage language;
        const char* first;
        const char* required;
        const char* localized;
        const char* last;
    };
    const Case cases[] = {{mlItalian, "Nome campo", "Obbl.", "Trad.", "Descrizione breve"},
                          {mlEnglish, "Field name", "Req.", "Transl.", "Short description"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        SetCurrentLanguage(c.language);
        TPermaHolder<TDictTable> customer = Table(QStringLiteral("TCustomer"));
        customer->CalcIdHelp();
        THelpPrjOptions topics;
        AddTableTopic(customer.Get(), 10000, topics, ttArchivio, false);
        QStringList rows;
        GetHelpTopicText(10000, topics, rows);
        const test::TUnrtfResult result = test::RunUnrtf(rows, folder);
        ASSERT_TRUE(result.Ok()) << result.Errors.toStdString();
        const QList<QStringList> table = test::UnrtfRows(result.Text);
        const auto heading = std::find_if(table.cbegin(), table.cend(), [&c](const QStringList& row) {
            return row.first() == QString::fromUtf8(c.first);
        });
        ASSERT_NE(heading, table.cend()) << result.Text.toStdString();
        ASSERT_NE(heading + 1, table.cend());
        // The first field, CODE: required, not localized.
        const QStringList& code = *(heading + 1);
        ASSERT_EQ(heading->size(), 10) << heading->join(u'|').toStdString();
        ASSERT_EQ(code.size(), 10) << code.join(u'|').toStdString();
        EXPECT_EQ(code.first(), QStringLiteral("CODE"));
        const qsizetype required = heading->indexOf(QString::fromUtf8(c.required));
        const qsizetype localized = heading->indexOf(QString::fromUtf8(c.localized));
        EXPECT_EQ(required, 7);
        EXPECT_EQ(localized, 8);
        EXPECT_EQ(heading->last(), QString::fromUtf8(c.last));
        EXPECT_NE(code[required], BoolToYesNo(false));
        EXPECT_EQ(code[localized], BoolToYesNo(false));
    }
}

// A class row: not in the dictionary, with a help number, without one.
TEST_F(HelpGenTest, ClassReferenceRowsOfTheThreeCases)
{
    const QString n = RtfNormalStyle;
    const struct {
        const char* className;
        QString row;
    } cases[] = {
        {"TMissing", "\\par " + n + "LABEL\\tab " + n + "TMissing            "},
        {"TAddress", "\\par " + n + n + "\\cf6\\strike LABEL\\plain" + n + "\\cf1 \\{linkID=20000\\}\\tab " + n +
                         "TAddress            \\tab " + n + "Addresses"},
        {"THidden", "\\par " + n + "LABEL\\tab " + n + "THidden             \\tab " + n + "Hidden"},
    };
    for (const auto& c : cases) {
        QStringList rows;
        AddClassReferenceRow(Connector(), rows, QStringLiteral("LABEL"), QString::fromLatin1(c.className));
        EXPECT_EQ(rows, QStringList{c.row}) << c.className;
    }
}

// The system records: cumulative tab stops of max(length, name length) x 170, every value of a
// line listed, also beyond the number of fields.
TEST_F(HelpGenTest, SystemRecordsSitOnCumulativeTabStops)
{
    TPermaHolder<TDictTable> category = Table(QStringLiteral("TCategory"));
    QStringList rows;
    AddSystemRecordRows(category.Get(), rows);
    // ID and DX come first (the root class's fields), then CODE (1) and NAME (20).
    QString tabs = QStringLiteral("\\pard");
    int width = 0;
    QString header = QStringLiteral(" ");
    for (int i = 0; i < category->DictFieldCount(); ++i) {
        TDictField* field = category->GetDictFields(i);
        width += std::max<int>(field->GetFldLen(), int(field->GetFldPhName().size()));
        tabs += QStringLiteral("\\tx") + QString::number(width * 170);
        header += field->GetFldPhName() + QStringLiteral("\\tab ");
    }
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[1],
              QStringLiteral("\\par ") + RtfSectionStyle + QStringLiteral(" Records della Tabella di sistema"));
    EXPECT_EQ(rows[2], QStringLiteral("\\par ") + tabs + RtfLabelStyle + header);
    EXPECT_TRUE(tabs.endsWith(QStringLiteral("\\tx") + QString::number(width * 170)));
    EXPECT_EQ(rows[4],
              QStringLiteral("\\par ") + tabs + RtfNormalStyle + QStringLiteral(" B\\tab Beta\\tab extra\\tab "));
}

// An interruption answers false: at the first step nothing is added; later the schema topic is
// not added, the topics written before stay.
TEST_F(HelpGenTest, InterruptionsAnswerFalseWithoutTheSchemaTopic)
{
    for (const int stopAt : {1, 5, 8, 9}) {
        THelpPrjOptions run = test::EmptyHelpTemplate(QStringLiteral("x"));
        int calls = 0;
        const bool done = GenerateModelHelp(
            Connector(), 1000, QStringLiteral("Shop"), [&](const QString&, int) { return ++calls < stopAt; }, run);
        EXPECT_FALSE(done) << stopAt;
        EXPECT_EQ(calls, stopAt);
        EXPECT_EQ(run.IndexOfTopic(1000), -1) << stopAt;
        if (stopAt <= 5) {
            EXPECT_TRUE(run.Topics.isEmpty()) << stopAt;
        }
        if (stopAt >= 8) {
            EXPECT_NE(run.IndexOfTopic(30000), -1) << stopAt;
        }
        EXPECT_EQ(run.IndexOfTopic(99990001) != -1, stopAt == 9) << stopAt;
        EXPECT_EQ(run.IndexOfTopic(99980001), -1) << stopAt;
    }
    // Without interruption every step was one call: four tables, three listed, one procedure,
    // one view.
    int calls = 0;
    EXPECT_TRUE(GenerateModelHelp(
        Connector(), 1000, QStringLiteral("Shop"),
        [&](const QString&, int step) {
            EXPECT_EQ(step, 1);
            return ++calls > 0;
        },
        project));
    EXPECT_EQ(calls, 9);
}

// A table help number too large for a topic number stops the run with an overflow.
TEST_F(HelpGenTest, AHelpNumberBeyondTheTopicRangeOverflows)
{
    EXPECT_EQ(TableTopicNumber(214748), 2147480000);
    EXPECT_THROW(TableTopicNumber(214749), EIntOverflow);
    TPermaHolder<TDictTable> address = Table(QStringLiteral("TAddress"));
    address->SetId_help(214749);
    EXPECT_THROW(GenerateModelHelp(Connector(), 1000, QStringLiteral("Shop"), {}, project), EIntOverflow);
    EXPECT_EQ(project.IndexOfTopic(1000), -1);
}

// Field topics record localized fields; the model help starts its run with an empty list.
TEST_F(HelpGenTest, LocalizedFieldsAreRecordedInOrderPerClass)
{
    TLocalizedFieldList& list = LocalizedFieldList();
    list.Clear();
    list.Record(QStringLiteral("TA"), QStringLiteral("Name"));
    list.Record(QStringLiteral("TB"), QStringLiteral("Text"));
    list.Record(QStringLiteral("TA"), QStringLiteral("Note"));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Name(0), QStringLiteral("TA"));
    EXPECT_EQ(list.Value(0), QStringLiteral("Name; Note"));
    ASSERT_TRUE(GenerateModelHelp(Connector(), 1000, QStringLiteral("Shop"), {}, project));
    EXPECT_TRUE(list.isEmpty());
}

// ---- the help command's files ------------------------------------------------------------------------

class HelpFilesTest : public ::testing::Test {
protected:
    void SetUp() override { WexgGlobal::DictionaryDir() = Dir(); }
    // A dictionary folder whose name holds a ".".
    QString Dir() const { return folder.Path() + QStringLiteral("/dict.v2/"); }
    test::Override<TAppLanguage> language{GetCurrentLanguage, SetCurrentLanguage, mlEnglish};
    QScopedValueRollback<WexgGlobal::TProgramSettings> settings{WexgGlobal::ProgramSettings()};
    QScopedValueRollback<QString> dictionaryDir{WexgGlobal::DictionaryDir()};
    test::TempFolder folder;
};

TEST_F(HelpFilesTest, TemplatesAreNamedInTheInterfaceLanguage)
{
    SetCurrentLanguage(mlItalian);
    EXPECT_EQ(TfmWexmoorEnt::HelpTemplateFileName(true), Dir() + QStringLiteral("FunzioniVuoto.hsc"));
    EXPECT_EQ(TfmWexmoorEnt::HelpTemplateFileName(false), Dir() + QStringLiteral("HelpVuoto.hsc"));
    SetCurrentLanguage(mlEnglish);
    EXPECT_EQ(TfmWexmoorEnt::HelpTemplateFileName(true), Dir() + QStringLiteral("FunctionsEmpty.hsc"));
    EXPECT_EQ(TfmWexmoorEnt::HelpTemplateFileName(false), Dir() + QStringLiteral("EmptyHelp.hsc"));
}

// The project takes the setting's name with ".hsc", inside the dictionary folder only.
TEST_F(HelpFilesTest, TheProjectFileStaysInsideTheDictionaryFolder)
{
    WexgGlobal::ProgramSettings().HelpFile = QStringLiteral("help\\Guide.v1.chm");
    EXPECT_EQ(TfmWexmoorEnt::HelpProjectFileName(true), Dir() + QStringLiteral("help/Guide.v1.hsc"));
    WexgGlobal::ProgramSettings().HelpDoc = QStringLiteral("ModelHelp.chm");
    EXPECT_EQ(TfmWexmoorEnt::HelpProjectFileName(false), Dir() + QStringLiteral("ModelHelp.hsc"));
    for (const char* outside : {"..\\Other.chm", "sub/../../Other.chm", "/tmp/Other.chm", "C:\\Help\\Other.chm", ""}) {
        WexgGlobal::ProgramSettings().HelpDoc = QString::fromLatin1(outside);
        EXPECT_THROW(TfmWexmoorEnt::HelpProjectFileName(false), EInOutError) << outside;
    }
}

// "[ApplicationName]" in any case mix becomes the name; the file stays Windows-1252 with CR LF;
// a name the code page cannot hold is refused and the file stays as it was.
TEST_F(HelpFilesTest, TheApplicationNameIsReplacedIgnoringCase)
{
    const QString file = folder.File(QStringLiteral("p.hsc"));
    const QByteArray original = "[ApplicationName].hlp\r\nx[applicationNAME]y\r\n[APPLICATIONNAME]\r\n";
    const struct {
        const char* name;
        QByteArray expected;
    } cases[] = {
        {"Negozio \xc3\xa8", "Negozio \xe8.hlp\r\nxNegozio \xe8y\r\nNegozio \xe8\r\n"},
        {"", ".hlp\r\nxy\r\n\r\n"},
    };
    for (const auto& c : cases) {
        test::WriteBytes(file, original);
        TfmWexmoorEnt::ReplaceApplicationName(file, QString::fromUtf8(c.name));
        EXPECT_EQ(test::ReadBytes(file), c.expected) << c.name;
    }
    test::WriteBytes(file, original);
    EXPECT_THROW(TfmWexmoorEnt::ReplaceApplicationName(file, QStringLiteral("\u4E2D")), EWriteError);
    EXPECT_EQ(test::ReadBytes(file), original);
}

// The sample folder's empty templates are what the project writer writes of an empty project.
TEST(HelpTemplates, TheSampleTemplatesAreEmptyProjectsOfTheWriter)
{
    const test::TempFolder folder;
    for (const test::THelpTemplateFile& file : test::SampleHelpTemplates) {
        THelpPrjOptions project =
            test::EmptyHelpTemplate(QString::fromUtf8(file.Title), QString::fromLatin1(file.LocaleId));
        const QString written = folder.File(QString::fromLatin1(file.FileName));
        WriteHelpProject(project, written);
        const QString sample = QStringLiteral("../../samples/") + QString::fromLatin1(file.FileName);
        if (qEnvironmentVariableIsSet("CORVIX_WRITE_GOLDEN"))
            test::WriteBytes(sample, test::ReadBytes(written));
        EXPECT_EQ(test::ReadBytes(sample), test::ReadBytes(written)) << file.FileName;
        THelpPrjOptions back;
        ReadHelpProject(back, sample);
        EXPECT_TRUE(back.Topics.isEmpty());
        EXPECT_EQ(back.Title, QString::fromUtf8(file.Title));
    }
}

}  // namespace
