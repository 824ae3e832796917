// The dictionary folder generator: the golden files fix its bytes, and an XML parser reads
// every file it writes.
#include "DictionaryGolden.h"
#include "Files.h"
#include "TestUtils.h"

#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace corvix::test {

// Its "&" in Note, like the quotes and "&" in the module's Description, must come out escaped.
// Otherwise the golden text would not parse in XmlProblem.
DictObject GoldenTable()
{
    DictObject table = DictTable(QStringLiteral("TOrderRow"), QStringLiteral("TVtPermaObject"), "Sales", 12);
    table.Set("Note", "Rows of an order: quantity & price");
    AddDictField(table, DictFieldShape("Id").Length(32).Require().Inherit());
    AddDictField(table, DictFieldShape("Sale", 28).Require().Refer("TSale", "Rows"));
    AddDictField(table, DictFieldShape("Quantity", 6).Decimals(3).Limits(0.001, 100000));
    AddDictField(table, DictFieldShape("Price", 7).DefaultValue("0"));
    AddDictPrimaryKey(table);
    AddDictRelation(table, "ORDER_ID", "SALE", "SALE", "ID");
    AddDictTrigger(table, "ORDERROW_BI", "GEN",
                   "ACTIVE BEFORE INSERT POSITION 0 AS\r\nBEGIN\r\n"
                   "  IF (NEW.QUANTITY <= 0) THEN NEW.QUANTITY = 1;\r\nEND");
    AddDictLayout(table, "M", "L", "SALE|0|10|Sale\r\nQUANTITY|1|10|Quantity");
    return table;
}

DictObject GoldenModule()
{
    DictObject module = DictModule(QStringLiteral("Sales"));
    module.Set("Description", "Orders, customers & \"prices\"");
    AddModuleMember(module, "TDictTable", "TSale");
    AddModuleMember(module, "TDictTable", "TOrderRow");
    AddModuleMember(module, "TDictView", "VOrderTotals");
    return module;
}

// Picks the field type whose Id is "7" from the lookup list. When none matches, it returns a
// default-constructed DictObject.
DictObject GoldenLookup()
{
    for (const DictObject& lookup : DictLookupObjects())
        if (lookup.ClassName == QLatin1String("TDictFieldType") && lookup.Id == QLatin1String("7"))
            return lookup;
    return {};
}

namespace {

TEST(DictionaryGeneratorTest, WritesTheGoldenBytes)
{
    // Golden files are stored without their storage folder. The texts are compared as std::string
    // so a mismatch prints both texts, and each golden file must also parse as XML.
    for (const DictObject& object : {GoldenTable(), GoldenModule(), GoldenLookup()}) {
        const QString name = DictObjectFileName(object);
        const QByteArray golden = GoldenFile(name.section(QLatin1Char('/'), 1));
        ASSERT_FALSE(golden.isEmpty()) << name.toStdString();
        EXPECT_EQ(DictObjectFileText(object).toStdString(), golden.toStdString()) << name.toStdString();
        EXPECT_EQ(XmlProblem(golden), "") << name.toStdString();
    }
    // The module Id "Sales" is upper-cased in the file name, under the XMLModules storage, with
    // the suffix ".1.xml".
    EXPECT_EQ(DictObjectFileName(GoldenModule()), "XMLModules/TDictModule.SALES.1.xml");
}

TEST(DictionaryGeneratorTest, UnknownAttributesAreRefused)
{
    DictObject table = DictTable("TA", "", "", 0);
    EXPECT_THROW(table.Set("TabLgname", "TB"), std::logic_error);
    EXPECT_THROW(table.Add("DictField", DictObject("TDictField", "")), std::logic_error);
    EXPECT_THROW(DictObject("TOther", "X").Set("Description", "x"), std::logic_error);
}

// A small folder of every kind of object: the counts, one name space without repeats, every
// allowed field type, and each file read whole by an XML parser.
TEST(DictionaryGeneratorTest, GeneratesAFolderAnXmlParserReads)
{
    TempFolder folder;
    const DictionaryShape shape{.Classes = 25, .Fields = 24, .Modules = 3, .Views = 4, .Procedures = 5, .Scripts = 8};
    const GeneratedDictionary generated = GenerateDictionary(folder.Path(), shape);

    QHash<QString, int> perStorage;
    QSet<QString> fieldTypes;
    qint64 bytes = 0;
    int files = 0;
    for (QDirIterator it(folder.Path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        const QByteArray text = ReadFileBytes(path);
        bytes += text.size();
        ++files;
        // Non-XML files still count toward the file and byte totals, which must match what the
        // generator reports, but they skip the XML checks.
        if (!path.endsWith(QLatin1String(".xml")))
            continue;
        ++perStorage[it.fileInfo().dir().dirName()];
        ASSERT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<")) << path.toStdString();
        ASSERT_EQ(XmlProblem(text), "") << path.toStdString();
        QXmlStreamReader reader(text);
        // After each FldType start element, two nested start elements are entered to read the type
        // Id. The set must equal the allowed set exactly: every allowed type is used and no other.
        while (!reader.atEnd())
            if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("FldType") &&
                reader.readNextStartElement() && reader.readNextStartElement())
                fieldTypes.insert(reader.readElementText());
    }
    EXPECT_EQ(files, generated.Files);
    EXPECT_EQ(bytes, generated.Bytes);
    EXPECT_EQ(perStorage.value("XMLClasses"), 25);
    EXPECT_EQ(perStorage.value("XMLModules"), 3);
    EXPECT_EQ(perStorage.value("XMLViews"), 4);
    EXPECT_EQ(perStorage.value("XMLStoredProc"), 5);
    EXPECT_EQ(perStorage.value("XMLScripts"), 8);
    // The lookup storages hold 20, 2, 4 and 4 files whatever the shape asks for.
    EXPECT_EQ(perStorage.value("XMLFieldType"), 20);
    EXPECT_EQ(perStorage.value("XMLFieldKind"), 2);
    EXPECT_EQ(perStorage.value("XMLTriggerType"), 4);
    EXPECT_EQ(perStorage.value("XMLScriptType"), 4);
    QSet<QString> allowed;
    for (const DictObject& lookup : DictLookupObjects())
        if (lookup.ClassName == QLatin1String("TDictFieldType"))
            allowed.insert(lookup.Id);
    EXPECT_EQ(fieldTypes, allowed);

    EXPECT_EQ(generated.TableIds.first(), "TVtPermaObject");
    EXPECT_EQ(generated.TableIds.size(), 25);
    QSet<QString> names;
    for (const QString& name : generated.Names) {
        // Names are compared upper-cased, so two names that differ only in case count as a repeat.
        EXPECT_FALSE(names.contains(name.toUpper())) << name.toStdString();
        names.insert(name.toUpper());
    }
    // Tables, their primary keys and two more indexes each, relations, triggers, views,
    // procedures and scripts.
    EXPECT_EQ(names.size(), 25 + 25 + 24 * 2 + 23 + 4 + 4 + 5 + 8);
}

// The sample dictionary that scripts/run opens: its settings, its connection file and object
// files an XML parser reads whole.
TEST(DictionaryGeneratorTest, SampleFilesAreXml)
{
    // The path is relative, so the test depends on the directory it runs from.
    const QString samples = QStringLiteral("../../samples/");
    EXPECT_TRUE(ReadFileBytes(samples + "Corvix.ini").contains("STORAGEUPPERCASE=1"));
    EXPECT_TRUE(ReadFileBytes(samples + "dbxconnections.ini").contains("Database={DictionaryPath}"));
    int files = 0;
    // The counter advances in the loop's increment, once per XML file visited.
    for (QDirIterator it(samples, {"*.xml"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); ++files) {
        const QString path = it.next();
        EXPECT_EQ(XmlProblem(ReadFileBytes(path)), "") << path.toStdString();
    }
    EXPECT_GT(files, 40);
}

}  // namespace

// The golden/ path is also relative to the working directory. The first test asserts that the
// bytes read are not empty.
QByteArray GoldenFile(const QString& name)
{
    return ReadFileBytes(QStringLiteral("golden/") + name);
}

}  // namespace corvix::test
