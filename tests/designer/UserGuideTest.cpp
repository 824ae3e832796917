// The user guide over the function menu: the help data module walking the fixture catalogue over
// the fixture dictionary (UserGuideFixture.h), the golden project it makes, its stops and
// failures, unrtf reading its topics, and the catalogue beside the sample dictionary.
#include "CorvixHelpGen.h"
#include "DCorvix.h"
#include "DPermaHelpFunzioniEnt.h"
#include "DesignerStartup.h"
#include "DesignerTestUtils.h"
#include "Files.h"
#include "HelpTestUtils.h"
#include "MDictionary.h"
#include "PermaSelector.h"
#include "PermaXMLBroker.h"
#include "QxModel.h"
#include "TestUtils.h"
#include "UserGuideFixture.h"
#include "VtHelpProject.h"
#include "VtMultiLanguage.h"
#include "WexgGlobal.h"

#include <QDir>
#include <QScopedValueRollback>

#include <gtest/gtest.h>

#include <algorithm>

using namespace corvix;
using namespace corvix::CorvixHelpGen;

namespace {

// The topic's rows, empty when the project has no such topic.
QStringList RowsOf(const THelpPrjOptions& project, int id)
{
    const int index = project.IndexOfTopic(id);
    return index < 0 ? QStringList() : project.Topics[index].Rows;
}

class UserGuideTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitializeLibraryUnits(); }

    UserGuideTest()
    {
        test::WriteUserGuideDictionary(Dict());
        test::WriteUserGuideCatalogue(root.Path() + QStringLiteral("/Config"));
        InitHelpPrjOptions(project);
        project.Title = QStringLiteral("[ApplicationName] guide");
    }

    QString Dict() const { return root.Path() + QStringLiteral("/Dict/"); }

    // The guide of the dictionary in Dict(), menu page 1000; progress answers through answer.
    bool Run(const TVtProgressEvent& answer = {})
    {
        if (!corvix.Connected())
            corvix.OpenXMLRepository(Dict());
        const TVtProgressEvent progress = [&](const QString& text, int step) {
            steps << text;
            EXPECT_EQ(step, 1);
            return answer ? answer(text, step) : true;
        };
        return help.CreaHelpMenu(corvix.DictCacheList(), corvix.icDictXML(), progress, project,
                                 WexgGlobal::ProgramSettings().Name, 1000, Dict());
    }

    bool MenuRepositoryClosed() const { return !help.ioslMenu()->Active() && !help.XMLConn()->Connected(); }

    test::Override<QString> dictionaryDir{WexgGlobal::DictionaryDir,
                                          [](const QString& s) { WexgGlobal::DictionaryDir() = s; }};
    test::Override<WexgGlobal::TProgramSettings> settings{
        WexgGlobal::ProgramSettings, [](const WexgGlobal::TProgramSettings& s) { WexgGlobal::ProgramSettings() = s; }};
    test::Override<TAppLanguage> language{GetCurrentLanguage, SetCurrentLanguage, mlItalian};
    QScopedValueRollback<QString> prefix{HelpContextPrefix(), QStringLiteral("Scribble")};
    QScopedValueRollback<bool> userGuide{UserGuideHelp(), true};
    test::TempFolder root;
    TdmCorvix corvix;
    TdmPermaHelpFunzioni help;
    THelpPrjOptions project;
    QStringList steps;
};

TEST_F(UserGuideTest, MenuItemsSortByRootIndexKeepingTheCatalogueOrderOfEqualOnes)
{
    struct Case {
        int a, b, expected;
    };
    for (const Case c : {Case{1, 2, -1}, Case{2, 1, 1}, Case{3, 3, 0}, Case{0, -5, 1}}) {
        auto a = NewPermaObject<TQxMenuItem>(help.XMLConn());
        auto b = NewPermaObject<TQxMenuItem>(help.XMLConn());
        a->SetRootIndex(c.a);
        b->SetRootIndex(c.b);
        int compare = 99;
        TdmPermaHelpFunzioni::ioslMenuCompare(a.Get(), b.Get(), compare);
        EXPECT_EQ(compare, c.expected) << c.a << " " << c.b;
    }
    help.OpenMenuRepository(Dict());
    QStringList order;
    for (int i = 0; i < help.ioslMenu()->Accessor()->ObjectCount(); ++i) {
        auto* item = CheckedCast<TQxMenuItem>(help.ioslMenu()->Objects(i));
        if (item->GetRootIndex() != 0)
            order << item->Id();
    }
    EXPECT_EQ(order, QStringList({"M_TABLES", "M_EXTRA", "M_MAIN"}));
    help.CloseMenuRepository();
    EXPECT_TRUE(MenuRepositoryClosed());
}

// The walk as the contents show it: roots in RootIndex order, an item without a function skipped
// with its sub-items, a missing table ending its level, a root of index 0 left out.
TEST_F(UserGuideTest, WalksTheMenuUnderItsRoots)
{
    ASSERT_TRUE(Run());
    EXPECT_TRUE(MenuRepositoryClosed());
    EXPECT_EQ(project.Context_Lines,
              QStringList({"1 Guide {test}", "2  Elenco voci di menù contenute in \"Guide {test}\":=Scribble1000",
                           "2 Tabelle {base}", "3 Categorie=Scribble777", "2 Extra", "2 Anagrafiche",
                           "3 Clienti=Scribble10000", "3 Altro", "3 Altro", "4 Clienti ancora=Scribble10000"}));
    EXPECT_EQ(
        steps.filter(QStringLiteral("voce di menu")),
        QStringList({"Creazione Help della voce di menu \"Categorie\"", "Creazione Help della voce di menu \"Clienti\"",
                     "Creazione Help della voce di menu \"Altro\"",
                     "Creazione Help della voce di menu \"Clienti ancora\"",
                     "Creazione Help della voce di menu \"Sparito\""}));

    // One function topic for two entries, two rows on the menu page.
    const QStringList menu = RowsOf(project, 1000);
    EXPECT_EQ(menu.filter(QStringLiteral("{linkID=10000\\}")).size(), 2);
    EXPECT_EQ(project.Topics[project.IndexOfTopic(1000)].Title, QStringLiteral("MENU"));
    // A function with its own help context: a jump to it, no page of ours, its field topics.
    EXPECT_EQ(menu.filter(QStringLiteral("{linkID=777\\}")).size(), 1);
    EXPECT_LT(project.IndexOfTopic(777), 0);
    EXPECT_TRUE(RowsOf(project, 30001).join(QString()).contains(QStringLiteral("Campo: Code")));
    // Its table gets the table topic afterwards, which leaves the form-field topics alone.
    EXPECT_TRUE(RowsOf(project, 30000).join(QString()).contains(QStringLiteral("CATEGORY (TCategory)")));
    // A table of help number 0 without help context: topic 0, and the plain caption on the menu.
    EXPECT_GE(project.IndexOfTopic(0), 0);
    EXPECT_EQ(menu.filter(QStringLiteral("Altro")).size(), 1);
    EXPECT_FALSE(menu.filter(QStringLiteral("Altro")).first().contains(QStringLiteral("linkID")));
    // The detail form is a page of its own, subtitled with its description; VTPO never a topic;
    // a table the menu does not reach has its table topic.
    EXPECT_TRUE(RowsOf(project, 20000).join(QString()).contains(QStringLiteral(" Sales orders\\plain\\f3")));
    EXPECT_LT(project.IndexOfTopic(40000), 0);
    EXPECT_TRUE(RowsOf(project, 50000).join(QString()).contains(QStringLiteral("ARCHIVE (TArchive)")));
    // A hidden field has no topic; the container is a detail, not a field.
    EXPECT_LT(project.IndexOfTopic(10004), 0);
    const QString customer = RowsOf(project, 10000).join(QStringLiteral("\n"));
    EXPECT_TRUE(customer.contains(QStringLiteral("Elenco dettagli:")));
    EXPECT_LT(project.IndexOfTopic(10003), 0);
}

TEST_F(UserGuideTest, TheProjectIsTheGoldenOneAndReadsBackEqual)
{
    ASSERT_TRUE(Run());
    const QString text = HelpProjectText(project);
    const QString file = root.File(QStringLiteral("ApplicationHelp.hsc"));
    THelpPrjOptions written = project;
    WriteHelpProject(written, file);
    const QByteArray bytes = ReadFileBytes(file);
    const QString golden = QStringLiteral("golden/UserGuide.hsc");
    if (qEnvironmentVariableIsSet("CORVIX_WRITE_GOLDEN"))
        WriteFileAtomic(golden, bytes);
    EXPECT_EQ(bytes.toStdString(), ReadFileBytes(golden).toStdString());
    THelpPrjOptions read;
    ReadHelpProject(read, file);
    QList<THelpTopic> sorted = project.Topics;
    std::sort(sorted.begin(), sorted.end(), [](const THelpTopic& a, const THelpTopic& b) { return a.ID < b.ID; });
    EXPECT_TRUE(read.Topics == sorted);
    EXPECT_EQ(read.Context_Lines, project.Context_Lines);
    EXPECT_EQ(HelpProjectText(read), text);
}

TEST_F(UserGuideTest, UnrtfReadsTheFormAndFieldTopics)
{
    ASSERT_TRUE(Run());
    struct Case {
        int topic;
        std::initializer_list<const char*> words;
    };
    for (const Case& c : {Case{10000,
                               {"Customers", "Menu: Anagrafiche", "Kept in C:\\Data\\{x}", "Name {first\\last}",
                                "Il campo viene preimpostato con il valore \"N\\A\"", "compresi tra 0 e 100",
                                "Elenco dettagli:", "Orders"}},
                          Case{10001, {"Campo: Name {first\\last}", "Appartiene a:", "Customers", "obbligatorio"}},
                          Case{1000, {"Guide {test}", "Tabelle {base}", "Clienti ancora"}}}) {
        const test::TUnrtfResult read = test::RunUnrtf(RowsOf(project, c.topic), root);
        EXPECT_TRUE(read.Ok()) << c.topic << " " << read.Errors.toStdString();
        for (const char* words : c.words)
            EXPECT_TRUE(read.Text.contains(QString::fromUtf8(words))) << words << "\n" << read.Text.toStdString();
    }
}

// Esc ends the menu level in progress; the outer levels go on, the table topics and the menu page
// are still added, and the answer is false.
TEST_F(UserGuideTest, EscEndsTheLevelInProgressAndAnswersFalse)
{
    const auto escAt = [](const QString& item) {
        return [item](const QString& text, int) { return !text.contains(QLatin1Char('"') + item + QLatin1Char('"')); };
    };
    EXPECT_FALSE(Run(escAt(QStringLiteral("Categorie"))));
    EXPECT_TRUE(MenuRepositoryClosed());
    EXPECT_FALSE(project.Context_Lines.contains(QStringLiteral("3 Categorie=Scribble777")));
    EXPECT_TRUE(project.Context_Lines.contains(QStringLiteral("3 Clienti=Scribble10000")));
    EXPECT_GE(project.IndexOfTopic(1000), 0);
    EXPECT_GE(project.IndexOfTopic(50000), 0);

    // At a sub-level: the rest of that level is not asked for.
    InitHelpPrjOptions(project);
    steps.clear();
    EXPECT_FALSE(Run(escAt(QStringLiteral("Clienti ancora"))));
    EXPECT_TRUE(MenuRepositoryClosed());
    EXPECT_TRUE(steps.filter(QStringLiteral("Sparito")).isEmpty());
    EXPECT_FALSE(project.Context_Lines.contains(QStringLiteral("4 Clienti ancora=Scribble10000")));

    // Stopped while the tables are renumbered: nothing is added.
    InitHelpPrjOptions(project);
    EXPECT_FALSE(Run([](const QString&, int) { return false; }));
    EXPECT_TRUE(MenuRepositoryClosed());
    EXPECT_TRUE(project.Topics.isEmpty());
}

TEST_F(UserGuideTest, AMissingDetailTableEndsTheRunWithTheRepositoryClosed)
{
    test::WriteUserGuideDictionary(Dict(), [](QList<test::DictObject>& tables) {
        test::AddDictField(tables[0], test::DictFieldShape(QStringLiteral("Lost"), 29).Refer(QStringLiteral("TNope")));
    });
    EXPECT_EQ(test::ErrorOf([&] { Run(); }),
              QStringLiteral("EDictionaryError: Tabella NOPE non trovata in fase di generazione dell'help!"));
    EXPECT_TRUE(MenuRepositoryClosed());
    SetCurrentLanguage(mlEnglish);
    EXPECT_EQ(test::ErrorOf([&] { Run(); }),
              QStringLiteral("EDictionaryError: Table NOPE not found during help generation."));
    EXPECT_TRUE(MenuRepositoryClosed());
}

TEST_F(UserGuideTest, WithoutAConfigFolderNothingIsWritten)
{
    QDir(root.Path() + QStringLiteral("/Config")).removeRecursively();
    const QString error = test::ErrorOf([&] { Run(); });
    EXPECT_TRUE(error.startsWith(QStringLiteral("EFOpenError: Cannot open folder \""))) << error.toStdString();
    EXPECT_TRUE(error.endsWith(QStringLiteral("/Config\". No such folder"))) << error.toStdString();
    EXPECT_TRUE(MenuRepositoryClosed());
    EXPECT_TRUE(project.Topics.isEmpty());
    EXPECT_TRUE(project.Context_Lines.isEmpty());
}

TEST_F(UserGuideTest, AHelpNumberTooLargeForATopicIsAnOverflow)
{
    test::WriteUserGuideDictionary(Dict(), [](QList<test::DictObject>& tables) { tables[4].Set("Id_help", 214749); });
    EXPECT_TRUE(test::ErrorOf([&] { Run(); }).startsWith(QStringLiteral("EIntOverflow")))
        << test::ErrorOf([&] { Run(); }).toStdString();
    EXPECT_TRUE(MenuRepositoryClosed());
}

// The catalogue beside the sample dictionary ("../Config" of samples/) runs over it.
TEST_F(UserGuideTest, RunsOnTheSampleAndItsCatalogue)
{
    const QString sample = root.Path() + QStringLiteral("/sample/");
    QDir(root.Path() + QStringLiteral("/Config")).removeRecursively();
    test::CopyFolder(QStringLiteral("../../samples"), sample);
    test::CopyFolder(QStringLiteral("../../Config"), root.Path() + QStringLiteral("/Config"));
    corvix.OpenXMLRepository(sample);
    ASSERT_TRUE(help.CreaHelpMenu(corvix.DictCacheList(), corvix.icDictXML(), {}, project,
                                  WexgGlobal::ProgramSettings().Name, 1000, sample));
    EXPECT_TRUE(MenuRepositoryClosed());
    const QStringList menu = RowsOf(project, 1000);
    EXPECT_FALSE(menu.filter(QStringLiteral("linkID=")).isEmpty()) << menu.join(QLatin1Char('\n')).toStdString();
    // The order's rows are a detail form of the order.
    int orderRow = 0;
    QString description;
    QString className;
    bool cache = false;
    ASSERT_TRUE(
        GetDictTableInfo(corvix.icDictXML(), QStringLiteral("TOrderRow"), orderRow, description, className, cache));
    EXPECT_GE(project.IndexOfTopic(TableTopicNumber(orderRow)), 0);
}

}  // namespace
