// A dictionary folder that another copy of the program, an outside change or one odd file changed:
// the opening of each kind of odd file, and two copies in two processes on one folder.
#include "DictionaryFolder.h"
#include "DictionaryObjects.h"
#include "DictionaryTestRepository.h"
#include "FolderPeer.h"
#include "PermaXMLBroker.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QSet>

#include <functional>

using namespace corvix;
using namespace corvix::dictionary;
using namespace dicttest;

namespace {

const QString SalesFolder = QStringLiteral("Sales/XMLClasses/");

// The sample dictionary copied into a temporary folder.
struct TSampleCopy {
    TSampleCopy()
    {
        const QDir samples(QDir(QStringLiteral("../../samples")).absolutePath());
        for (QDirIterator it(samples.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString from = it.next();
            const QString to = Root() + samples.relativeFilePath(from);
            QDir().mkpath(QFileInfo(to).path());
            QFile::copy(from, to);
        }
    }
    QString Root() const { return folder.Path() + u'/'; }
    QByteArray Read(const QString& name) const { return folder.Read(name); }
    void Write(const QString& name, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(folder.File(name)).path());
        folder.Write(name, bytes);
    }
    // Leaves the folder empty.
    void Empty() const
    {
        QDir(folder.Path()).removeRecursively();
        QDir().mkpath(folder.Path());
    }
    // The member list of a module's file, as "TDictTable TCustomer" lines.
    QStringList Listed(const QString& moduleId) const
    {
        QStringList listed;
        const QString text = QString::fromUtf8(Read("XMLModules/TDictModule." + moduleId + ".1.xml"));
        static const QRegularExpression member(
            QStringLiteral("<TDictObjectIdentifier>\\s*<Id>([^<]*)</Id>\\s*<Description>([^<]*)</Description>"));
        for (auto it = member.globalMatch(text); it.hasNext();) {
            const auto match = it.next();
            listed << match.captured(2) + u' ' + match.captured(1);
        }
        return listed;
    }

    test::TempFolder folder;
};

class SampleFolderTest : public DictionaryTest {
protected:
    test::Override<QString> folderSetting{WexgGlobal::DictionaryDir,
                                          [](const QString& s) { WexgGlobal::DictionaryDir() = s; }};
};

// A class file copied under another name, its class and table names changed.
QByteArray CopiedClass(const QByteArray& bytes, const QByteArray& from, const QByteArray& to)
{
    return QByteArray(bytes).replace(from, to).replace(from.mid(1).toUpper(), to.mid(1).toUpper());
}

QByteArray Replaced(const QByteArray& bytes, const char* pattern, const QByteArray& with)
{
    return QByteArray(bytes).replace(
        QRegularExpression(QString::fromLatin1(pattern)).match(QString::fromUtf8(bytes)).captured().toUtf8(), with);
}

using FolderOddFilesTest = SampleFolderTest;

// The program's open of the folder with each kind of file it does not expect: a valid file opens
// (adopted into its module, with a note), a damaged one fails the opening naming file and cause.
TEST_F(FolderOddFilesTest, EachKindOpensOrIsNamedWithItsCause)
{
    const TSampleCopy samples;
    const QByteArray customer = samples.Read(SalesFolder + "TDictTable.TCustomer.1.xml");
    const QByteArray product = samples.Read("XMLClasses/TDictTable.TProduct.1.xml");
    const QByteArray future = "  <Future a=\"1\">kept &amp; <b>whole</b></Future>\r\n";
    struct Case {
        const char* title;
        std::function<void(const TSampleCopy&)> change;
        // Texts the error holds (the folder is put before each); none when the folder opens.
        QStringList error;
        std::function<void(const TSampleCopy&, TDictionaryFolder&)> check;
    };
    const std::vector<Case> cases = {
        {"a class file its module does not list",
         [&](const TSampleCopy& copy) {
             copy.Write(SalesFolder + "TDictTable.TOrderLine.1.xml", CopiedClass(customer, "TCustomer", "TOrderLine"));
         },
         {},
         [](const TSampleCopy& copy, TDictionaryFolder& dictionary) {
             EXPECT_EQ(dictionary.Warnings(),
                       QStringList{"The file \"" + copy.Root() + SalesFolder +
                                   "TDictTable.TOrderLine.1.xml\" was not listed by the module \"Sales\": its object "
                                   "was added to the module"});
             EXPECT_TRUE(copy.Listed("SALES").contains("TDictTable TOrderLine"));
             TPermaHolder<TDictTable> table = RetrieveStored<TDictTable>(dictionary.Connector(), "TOrderLine");
             ASSERT_TRUE(table);
             EXPECT_EQ(table->GetTabPhName(), "ORDERLINE");
         }},
        {"a class file no module there may take",
         [&](const TSampleCopy& copy) {
             copy.Write(SalesFolder + "TDictTable.TOrderLine.1.xml",
                        CopiedClass(customer, "TCustomer", "TOrderLine").replace(">SALES<", ">STOCK<"));
         },
         {SalesFolder + "TDictTable.TOrderLine.1.xml", "is listed by no module", "(\"STOCK\")"},
         {}},
        {"a truncated file",
         [&](const TSampleCopy& copy) {
             copy.Write("XMLClasses/TDictTable.TProduct.1.xml", product.left(product.size() / 2));
         },
         {"XMLClasses/TDictTable.TProduct.1.xml"},
         {}},
        {"a bad value",
         [&](const TSampleCopy& copy) {
             copy.Write("XMLClasses/TDictTable.TProduct.1.xml",
                        Replaced(product, "<FldLen>\\d+</FldLen>", "<FldLen>eighty</FldLen>"));
         },
         {"XMLClasses/TDictTable.TProduct.1.xml", "eighty"},
         {}},
        {"an element this version does not know",
         [&](const TSampleCopy& copy) {
             copy.Write("XMLClasses/TDictTable.TProduct.1.xml",
                        QByteArray(product).replace("</TabPhName>\r\n", "</TabPhName>\r\n" + future));
         },
         {},
         [&](const TSampleCopy& copy, TDictionaryFolder& dictionary) {
             EXPECT_TRUE(dictionary.Warnings().isEmpty());
             TPermaHolder<TDictTable> table = RetrieveStored<TDictTable>(dictionary.Connector(), "TProduct");
             ASSERT_TRUE(table);
             table->SetDescription("Changed");
             table->Store(caFail);
             // Written back where it stood; the rest as this version writes it.
             const QByteArray written = copy.Read("XMLClasses/TDictTable.TProduct.1.xml");
             EXPECT_TRUE(written.contains("</TabPhName>\r\n" + future + "  <ParentClassName>"))
                 << written.toStdString();
             EXPECT_EQ(QByteArray(written).replace(future, ""),
                       QByteArray(product).replace("<Description>Product</Description>",
                                                   "<Description>Changed</Description>"));
         }},
        {"an empty folder", [](const TSampleCopy& copy) { copy.Empty(); }, {"holds no Corvix.ini"}, {}},
        {"a folder of unrelated files",
         [](const TSampleCopy& copy) {
             copy.Empty();
             copy.Write("notes.txt", "a list\n");
             copy.Write("photos/a.xml", "<svg/>");
         },
         {"holds no Corvix.ini"},
         {}},
        {"unrelated files beside a settings file",
         [](const TSampleCopy& copy) {
             copy.Empty();
             copy.Write("Corvix.ini", "[QUIMBREL]\r\n");
             copy.Write("XMLClasses/readme.txt", "not a class\n");
             copy.Write("XMLClasses/Notes.xml", "<Notes/>");
         },
         {},
         [](const TSampleCopy&, TDictionaryFolder& dictionary) {
             EXPECT_EQ(StoredCount<TDictTable>(dictionary.Connector()), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const TSampleCopy copy;
        c.change(copy);
        TDictionaryFolder dictionary;
        try {
            dictionary.Open(copy.folder.Path());
            EXPECT_TRUE(c.error.isEmpty()) << "opened";
            if (c.check)
                c.check(copy, dictionary);
        } catch (const EPermaAccessError& e) {
            EXPECT_FALSE(c.error.isEmpty()) << e.Message().toStdString();
            EXPECT_FALSE(dictionary.IsOpen());
            for (const QString& text : c.error)
                EXPECT_TRUE(e.Message().contains(text.contains(u'/') ? copy.Root() + text : text))
                    << e.Message().toStdString();
        }
    }
}

TEST(FolderPeer, DISABLED_Run)
{
    StartDictionary();
    test::RunFolderPeer();
}

class TwoCopiesTest : public SampleFolderTest {
protected:
    // Gives the other copy a command and answers its answer.
    QString Peer(const QString& command) { return peer.Command(command); }

    TSampleCopy sample;
    test::TFolderPeer peer{sample.Root(), "FolderPeer.DISABLED_Run"};
};

// This copy adds, changes and deletes classes of the module and the class the other copy changes,
// each its own way; opened afresh, the folder holds what each confirmed last, or a copy was told.
TEST_F(TwoCopiesTest, NeitherCopyDropsWhatTheOtherConfirmed)
{
    TDictionaryFolder window;
    window.Open(sample.Root());
    TPermaConnector* connector = window.Connector();
    QStringList asked;
    window.Accessor()->OnOutsideChange = [&asked](const QString& text, bool) {
        asked << text;
        return asked.size() > 1;
    };
    // The other copy adds a class to Sales; this one numbers its own new class over every class.
    ASSERT_EQ(Peer("add\tTNewA\tSALES"), "ok");
    int highest = 0;
    ForEachStored<TDictTable>(connector, [&highest](TDictTable* table) {
        highest = std::max(highest, table->GetId_help());
        return false;
    });
    TPermaHolder<TDictTable> newB = CreateNew<TDictTable>(connector);
    newB->SetTabLgName("TNewB");
    newB->SetDescription("TNewB");
    newB->SetModuleName("SALES");
    newB->SetId_help(highest + 1);
    newB->Store(caFail);
    // The other copy adds one more; this one confirms the module's description meanwhile.
    TPermaHolder<TDictModule> sales = RetrieveStored<TDictModule>(connector, "SALES");
    sales->SetDescription("Described by this copy");
    ASSERT_EQ(Peer("add\tTNewC\tSALES"), "ok");
    sales->Store(caFail);
    EXPECT_TRUE(sample.Listed("SALES").contains("TDictTable TNewC"));
    // Both change the same class: this copy's store is refused with a word, then goes over it on
    // the user's word.
    TPermaHolder<TDictTable> customer = RetrieveStored<TDictTable>(connector, "TCustomer");
    customer->SetDescription("Customer of this copy");
    ASSERT_EQ(Peer("describe\tTCustomer\tCustomer of the other copy"), "ok");
    EXPECT_THROW(customer->Store(caFail), EPermaConflict);
    EXPECT_TRUE(sample.Read(SalesFolder + "TDictTable.TCustomer.1.xml").contains("Customer of the other copy"));
    customer->Store(caFail);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0], "The file \"" + sample.Root() + SalesFolder +
                            "TDictTable.TCustomer.1.xml\" was changed by another program after this one read it");
    // The other copy deletes a class this one changes: not made again without a word.
    TPermaHolder<TDictTable> stock = RetrieveStored<TDictTable>(connector, "TStock");
    ASSERT_EQ(Peer("delete\tTStock"), "ok");
    stock->SetDescription("Stock of this copy");
    asked.clear();
    EXPECT_THROW(stock->Store(caFail), EPermaConflict);
    EXPECT_FALSE(QFileInfo::exists(sample.Root() + "XMLClasses/TDictTable.TStock.1.xml"));
    EXPECT_TRUE(asked.value(0).contains("was deleted by another program"));
    stock->Refresh();
    EXPECT_FALSE(stock->IsPersistent());
    // And the other copy changes a class after this one added it, and one this copy then deletes:
    // not deleted without a word.
    ASSERT_EQ(Peer("describe\tTNewB\tNewB of the other copy"), "ok");
    TPermaHolder<TDictTable> newC = RetrieveStored<TDictTable>(connector, "TNewC");
    ASSERT_EQ(Peer("describe\tTNewC\tNewC of the other copy"), "ok");
    asked.clear();
    EXPECT_THROW(newC->Dispose(caFail), EPermaConflict);
    EXPECT_TRUE(asked.value(0).contains("was changed by another program"));
    EXPECT_TRUE(sample.Read(SalesFolder + "TDictTable.TNewC.1.xml").contains("NewC of the other copy"));
    window.Close();

    TDictionaryFolder fresh;
    fresh.Open(sample.Root());
    EXPECT_TRUE(fresh.Warnings().isEmpty()) << fresh.Warnings().join(u'\n').toStdString();
    const auto description = [&](const QString& id) {
        TPermaHolder<TDictTable> table = RetrieveStored<TDictTable>(fresh.Connector(), id);
        return table ? table->GetDescription() : QStringLiteral("(missing)");
    };
    EXPECT_EQ(description("TNewA"), "TNewA");
    EXPECT_EQ(description("TNewB"), "NewB of the other copy");
    EXPECT_EQ(description("TNewC"), "NewC of the other copy");
    EXPECT_EQ(description("TCustomer"), "Customer of this copy");
    EXPECT_EQ(description("TStock"), "(missing)");
    EXPECT_EQ(RetrieveStored<TDictModule>(fresh.Connector(), "SALES")->GetDescription(), "Described by this copy");
    for (const char* name : {"TNewA", "TNewB", "TNewC", "TCustomer"})
        EXPECT_TRUE(sample.Listed("SALES").contains(QStringLiteral("TDictTable ") + name)) << name;
    // The new classes are numbered apart.
    QSet<int> numbers;
    for (const char* name : {"TNewA", "TNewB", "TNewC"})
        numbers << RetrieveStored<TDictTable>(fresh.Connector(), name)->GetId_help();
    EXPECT_EQ(numbers.size(), 3);
}

}  // namespace
