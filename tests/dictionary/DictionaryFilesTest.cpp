// Dictionary files the classes did not write: the golden files and the sample dictionary come
// back byte for byte through a repository, the sample opens with every rule holding, and a
// generated folder of 1,000 classes opens.
#include "DictionaryFolder.h"
#include "DictionaryGolden.h"
#include "DictionaryTestRepository.h"
#include "Files.h"
#include "MDictionary.h"
#include "PermaContainers.h"
#include "PermaObjectClasses.h"
#include "Reflection.h"
#include "TestUtils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace corvix::test {
namespace {

void WriteFile(const QString& path, const QByteArray& bytes)
{
    // The parent folders are made first, since paths may reach several levels below the root. The
    // ASSERT returns from this helper only, and the file closes when QFile goes out of scope.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Every file below the folder by its path relative to it, with its bytes.
QMap<QString, QByteArray> FolderFiles(const QString& root)
{
    QMap<QString, QByteArray> files;
    // The root is made absolute so each key is a path relative to it, such as
    // "XMLClasses/TDictTable.TItem.1.xml". QMap keeps the keys sorted, so two snapshots compare in
    // the same order.
    const QDir folder(QDir(root).absolutePath());
    for (QDirIterator it(folder.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        files.insert(folder.relativeFilePath(path), ReadFileBytes(path));
    }
    return files;
}

void CopyFolder(const QString& from, const QString& to)
{
    // The whole tree is read first and then written under the target with the same relative paths.
    const QMap<QString, QByteArray> files = FolderFiles(from);
    for (auto it = files.begin(); it != files.end(); ++it)
        WriteFile(to + QLatin1Char('/') + it.key(), it.value());
}

// A lookup's time stamp is the moment it was stored: the comparisons leave it out.
QByteArray WithoutStamp(QByteArray text)
{
    // Compiled once and reused. Any run of digits in a stamp becomes an empty element, so files
    // that differ only there compare equal.
    static const QRegularExpression stamp(QStringLiteral("<UpdateTimeStamp>\\d+</UpdateTimeStamp>"));
    return QString::fromUtf8(text).replace(stamp, QStringLiteral("<UpdateTimeStamp/>")).toUtf8();
}

// Shares the dictionary test fixture, so each test runs with its settings.
class DictionaryFilesTest : public dicttest::DictionaryTest {};

// Each file is read into its object, which is stored again: the file comes back byte for byte
// under the same name (Ids keep their spelling), and an XML parser reads what was written.
void ExpectRoundTrip(const QString& root)
{
    // The snapshot taken before any store is what every rewritten file is compared against.
    const QMap<QString, QByteArray> before = FolderFiles(root);
    TVtXMLFilesAccessor accessor;
    accessor.SetRootFolder(root);
    TPermaXMLConnector connector;
    connector.SetConnection(&accessor);
    // The accessor asks the module storage lookup for each object's file name, so a stored object
    // is written back under the name it was read from.
    accessor.XMLStorageInfo = [&connector](const QString& className, const QString& id, QString& storageName) {
        GetModuleStorageName(&connector, className, id, storageName);
    };
    connector.Connect();
    int stored = 0;
    for (auto it = before.begin(); it != before.end(); ++it) {
        // Data packets of the data folders are no dictionary objects.
        if (!it.key().endsWith(QLatin1String(".xml")) || it.key().startsWith(QLatin1String("Tables")))
            continue;
        // For "XMLClasses/TDictTable.TItem.1.xml" the last path part gives the class TDictTable.
        // Sections 1 to -3 give the Id TItem, so an Id containing dots, as in
        // TDictTable.A.B.1.xml, stays "A.B".
        const QString name = it.key().section(QLatin1Char('/'), -1);
        const QString className = name.section(QLatin1Char('.'), 0, 0);
        const QString id = name.section(QLatin1Char('.'), 1, -3);
        TPermaHolder<TPermaObject> object(static_cast<TPermaObject*>(
            PermaObjectInfo(GetPermaObjectClass(className)).Retrieve(id, false, false, &connector, nullptr)));
        ASSERT_TRUE(object) << it.key().toStdString();
        EXPECT_EQ(object->Id(), id);
        // The object is marked changed so Store writes it although nothing was edited.
        object->SetIsChanged(true);
        object->Store();
        ++stored;
    }
    const QMap<QString, QByteArray> after = FolderFiles(root);
    // The set of names must be the same, so a store neither adds nor renames a file.
    EXPECT_EQ(after.keys(), before.keys());
    for (auto it = before.begin(); it != before.end(); ++it) {
        EXPECT_EQ(WithoutStamp(after.value(it.key())).toStdString(), WithoutStamp(it.value()).toStdString())
            << it.key().toStdString();
        if (it.key().endsWith(QLatin1String(".xml"))) {
            // XmlProblem is expected to return an empty text for every written XML file.
            EXPECT_EQ(XmlProblem(after.value(it.key())), "") << it.key().toStdString();
        }
    }
    // Requires at least one object to have been stored, so a folder without dictionary files
    // cannot pass.
    EXPECT_GT(stored, 0);
}

TEST_F(DictionaryFilesTest, GoldenFilesComeBackByteForByte)
{
    TempFolder folder;
    for (const DictObject& object : {GoldenTable(), GoldenModule(), GoldenLookup()}) {
        const QString name = DictObjectFileName(object);
        // The golden text is looked up by the file name without its first folder.
        WriteFile(folder.File(name), GoldenFile(name.section(QLatin1Char('/'), 1)));
    }
    ExpectRoundTrip(folder.Path());

    // What the classes read from the golden table.
    TVtXMLFilesAccessor accessor;
    accessor.SetRootFolder(folder.Path());
    TPermaXMLConnector connector;
    connector.SetConnection(&accessor);
    connector.Connect();
    TPermaHolder<TDictTable> table(static_cast<TDictTable*>(
        PermaObjectInfo(&TDictTable::staticMetaObject).Retrieve("TOrderRow", false, false, &connector, nullptr)));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->GetTabPhName(), "ORDERROW");
    EXPECT_EQ(table->GetNote(), "Rows of an order: quantity & price");
    ASSERT_EQ(table->GetDictFieldCount(), 4);
    EXPECT_EQ(table->GetDictFields(1)->GetFldLkClass(), "TSale");
    EXPECT_EQ(table->GetDictFields(2)->FieldType(), 6);
    EXPECT_EQ(table->GetDictFields(2)->GetFldMinVal(), 0.001);
    EXPECT_EQ(table->GetDictFields(3)->GetFldDec(), 2);
    ASSERT_EQ(table->GetDictTriggerCount(), 1);
    EXPECT_TRUE(table->GetDictTriggers(0)->GetTrgIb().contains("NEW.QUANTITY <= 0) THEN"));
    EXPECT_EQ(table->GetPrimaryKey()->GetKeyFlds(), "ID");
    // The layout is looked up by a name in lower case.
    EXPECT_EQ(table->GetLayoutByName("torderrow_m")->GetLayCustomLayout(), "SALE|0|10|Sale\r\nQUANTITY|1|10|Quantity");
}

// The sample holds every kind of object: each of its files comes back as it was.
TEST_F(DictionaryFilesTest, EverySampleFileComesBackByteForByte)
{
    TempFolder folder;
    CopyFolder(QStringLiteral("../../samples"), folder.Path());
    ExpectRoundTrip(folder.Path());
}

QList<QPair<QString, int>> Counts(int modules, int tables, int procedures, int views, int scripts)
{
    // The type, kind and trigger type counts are fixed, and the order of the pairs is the order in
    // which CountsByClass must report them.
    return {{"TDictModule", modules}, {"TDictFieldType", 20},          {"TDictFieldKind", 2}, {"TDictTriggerType", 4},
            {"TDictTable", tables},   {"TDictStoredProc", procedures}, {"TDictView", views},  {"TDictScript", scripts}};
}

QString ObjectName(const TPermaObject* object)
{
    return object->ClassName() + QLatin1Char('.') + object->Id();
}

// The object's own checks find nothing.
void ExpectValid(TVtPermaObject* object)
{
    // The object writes its own problems into the list, and an empty joined text means none.
    TStringList errors;
    object->CheckValues(&errors);
    EXPECT_EQ(errors.Text(), "") << ObjectName(object).toStdString();
}

TPermaHolder<TDictTable> StoredTable(TPermaConnector* connector, const QString& id)
{
    return TPermaHolder<TDictTable>(static_cast<TDictTable*>(
        PermaObjectInfo(&TDictTable::staticMetaObject).Retrieve(id, false, false, connector, nullptr)));
}

// Every name of the field list is a physical field name of the table.
void ExpectFields(TDictTable* table, const QString& fields, const QString& owner)
{
    ASSERT_TRUE(table) << owner.toStdString();
    // Each name is trimmed, since lists may hold blanks after the semicolons. An ASSERT failure
    // leaves only this helper.
    for (const QString& name : fields.split(QLatin1Char(';')))
        EXPECT_TRUE(table->GetFieldByPhName(name.trimmed())) << owner.toStdString() << ": " << name.toStdString();
}

// What the sample promises besides the rules, collected while walking it.
struct SampleContents {
    // Every field type code seen and every script type seen, compared as whole sets at the end.
    // The flags are set once any table shows the feature.
    QSet<int> Types;
    QSet<QString> ScriptTypes;
    bool Embedded = false, Container = false, Detail = false, Unique = false, Descending = false;
    bool TwoFieldRelation = false, GenericTrigger = false, Layouts = false, InheritedLayouts = false;
};

// A child holds its parent's fields, inherited, in the parent's order; a layout the parent names
// after itself is the child's under the child's name.
void CheckInherited(TDictTable* table, TDictTable* parent, SampleContents& seen)
{
    const std::string owner = table->Id().toStdString();
    // Starting at -1 lets the first inherited field sit at position 0. Each later one must come
    // strictly after, while the child's own fields may lie between.
    int previous = -1;
    for (int f = 0; f < parent->GetDictFieldCount(); ++f) {
        TDictField* field = table->GetFieldByName(parent->GetDictFields(f)->GetFldLgName());
        ASSERT_TRUE(field) << owner;
        EXPECT_TRUE(field->GetFldInherited()) << owner;
        EXPECT_GT(table->IndexOfDictField(field), previous) << owner;
        previous = table->IndexOfDictField(field);
    }
    for (int l = 0; l < parent->GetDictLayoutCount(); ++l) {
        TDictLayout* layout = parent->GetDictLayouts(l);
        // A layout named after its parent, such as TBase_M for object M, counts as inherited when
        // the child has TChild_M. This only sets a flag and does not fail the test.
        if (layout->GetLayLgName() == parent->GetTabLgName() + u'_' + layout->GetLayObject())
            seen.InheritedLayouts |=
                nullptr != table->GetLayoutByName(table->GetTabLgName() + u'_' + layout->GetLayObject());
    }
}

void CheckTable(TPermaConnector* connector, TDictTable* table, SampleContents& seen)
{
    const QString owner = table->Id();
    ExpectValid(table);
    // With the table itself as owner, its own name must not count as a duplicate.
    EXPECT_NO_THROW(TDictTable::VerificaDuplicazioneNome(connector, table->GetTabLgName(), table));
    if (!table->GetParentClassName().isEmpty()) {
        TPermaHolder<TDictTable> parent = StoredTable(connector, table->GetParentClassName());
        EXPECT_TRUE(parent) << owner.toStdString();
        if (parent)
            CheckInherited(table, parent.Get(), seen);
    }
    seen.Embedded |= table->GetTabCache();
    // Physical names are compared upper-cased, so two fields differing only in case are caught.
    QSet<QString> physical;
    for (int f = 0; f < table->GetDictFieldCount(); ++f) {
        TDictField* field = table->GetDictFields(f);
        ExpectValid(field);
        const QString name = owner + QLatin1Char('.') + field->GetFldLgName();
        EXPECT_TRUE(IsAllowedFieldType(field->FieldType())) << name.toStdString();
        EXPECT_TRUE(IsAllowedFieldKind(field->FieldKind())) << name.toStdString();
        EXPECT_FALSE(physical.contains(field->GetFldPhName().toUpper())) << name.toStdString();
        physical.insert(field->GetFldPhName().toUpper());
        seen.Types.insert(field->FieldType());
        // These are the codes that take a reference, and each must name a class.
        if (field->FieldType() == 13 || field->FieldType() == 28 || field->FieldType() == 29) {
            EXPECT_FALSE(field->GetFldLkClass().isEmpty()) << name.toStdString();
        }
        if (!field->GetFldLkClass().isEmpty()) {
            TPermaHolder<TDictTable> referenced = StoredTable(connector, field->GetFldLkClass());
            ASSERT_TRUE(referenced) << name.toStdString();
            // The lookup table must be the referenced table's current physical name.
            EXPECT_EQ(field->GetFldLkTable(), referenced->GetTabPhName()) << name.toStdString();
            if (field->FieldType() == 29) {
                seen.Container = true;
                QString attribute, column;
                // A container field counts as showing a detail only when the referenced class has
                // a matching master attribute.
                table->GetAttributeMasterAttr(owner, referenced->Id(), field->GetFldLgName(), attribute, column);
                seen.Detail |= !attribute.isEmpty();
            }
        }
    }
    for (int i = 0; i < table->GetDictIndexeCount(); ++i) {
        TDictIndex* index = table->GetDictIndexes(i);
        ExpectValid(index);
        EXPECT_NO_THROW(TDictTable::VerificaDuplicazioneNome(connector, index->GetKeyLgName(), index));
        ExpectFields(table, index->GetKeyFlds(), index->GetKeyLgName());
        if (index->GetKeyPrimary()) {
            // The primary key is named PK_ plus the upper-cased table Id, for example PK_TITEM for
            // TItem. It must be unique, and every field in it required.
            EXPECT_EQ(index->GetKeyLgName(), "PK_" + owner.toUpper());
            EXPECT_TRUE(index->GetKeyUnique());
            for (const QString& key : index->GetKeyFlds().split(QLatin1Char(';')))
                EXPECT_TRUE(table->GetFieldByPhName(key)->GetFldRqd()) << owner.toStdString();
        } else {
            seen.Unique |= index->GetKeyUnique();
        }
        seen.Descending |= index->GetKeyDscndg();
    }
    for (int r = 0; r < table->GetDictRelationCount(); ++r) {
        TDictRelation* relation = table->GetDictRelations(r);
        ExpectValid(relation);
        EXPECT_NO_THROW(TDictTable::VerificaDuplicazioneNome(connector, relation->GetRelName(), relation));
        // The lookup table is found by its physical name, and an empty holder fails the field
        // check that follows.
        TPermaHolder<TDictTable> looked(TDictTable::RetrieveByPhName(connector, relation->GetRelLookTab()));
        ExpectFields(table, relation->GetRelLgTFlds(), relation->GetRelName());
        // A master's key in the framework's layout is CLASS;ID, CLASS being the framework's column.
        QString lookFields = relation->GetRelLkTFlds();
        ExpectFields(looked.Get(), lookFields.replace(QStringLiteral("CLASS;ID"), QStringLiteral("ID")),
                     relation->GetRelName());
        // The counts are taken on the unchanged lists, so a CLASS;ID key pairs with two local
        // fields.
        EXPECT_EQ(relation->GetRelLgTFlds().count(QLatin1Char(';')), relation->GetRelLkTFlds().count(QLatin1Char(';')));
        seen.TwoFieldRelation |= relation->GetRelLgTFlds().contains(QLatin1Char(';'));
    }
    for (int t = 0; t < table->GetDictTriggerCount(); ++t) {
        TDictTrigger* trigger = table->GetDictTriggers(t);
        ExpectValid(trigger);
        EXPECT_NO_THROW(TDictTable::VerificaDuplicazioneNome(connector, trigger->GetTrgName(), trigger));
        // The trigger counts as generic when its automatic type has the Id GEN.
        seen.GenericTrigger |= trigger->GetTrgAuto() && trigger->GetTrgAuto()->Id() == QLatin1String("GEN");
    }
    for (int l = 0; l < table->GetDictLayoutCount(); ++l)
        ExpectValid(table->GetDictLayouts(l));
    seen.Layouts |= table->GetDictLayoutCount() > 0;
}

// The sample opens as the program opens it and writes nothing; every object passes its own
// checks and the dictionary's rules (one name space; references, relations and indexes naming
// what exists; members listed by their modules); and it holds what it is there to show.
TEST_F(DictionaryFilesTest, SampleOpensWithEveryRuleHolding)
{
    TempFolder folder;
    CopyFolder(QStringLiteral("../../samples"), folder.Path());
    const QMap<QString, QByteArray> before = FolderFiles(folder.Path());
    TDictionaryFolder dictionary;
    dictionary.Open(folder.Path());
    // The sample holds 3 modules, 13 tables, 1 procedure, 1 view and 2 scripts.
    EXPECT_EQ(dictionary.CountsByClass(), Counts(3, 13, 1, 1, 2));
    // Opening the folder must leave every file as it was.
    EXPECT_TRUE(FolderFiles(folder.Path()) == before);

    TPermaConnector* connector = dictionary.Connector();
    SampleContents seen;
    QHash<QString, TDictModule*> modules;
    // The modules are gathered first, so membership can be checked whatever order the objects come
    // in.
    for (int i = 0; i < dictionary.Objects()->Count(); ++i)
        if (auto* module = dynamic_cast<TDictModule*>(dictionary.Objects()->Items(i)))
            modules.insert(module->Id(), module);
    for (int i = 0; i < dictionary.Objects()->Count(); ++i) {
        auto* object = CheckedCast<TVtPermaObject>(dictionary.Objects()->Items(i));
        ExpectValid(object);
        if (auto* table = dynamic_cast<TDictTable*>(object))
            CheckTable(connector, table, seen);
        // Name and module are filled for views, procedures and scripts. A table's name is checked
        // in CheckTable and its module is taken below.
        QString name, module;
        if (auto* view = dynamic_cast<TDictView*>(object))
            name = view->GetViLgName(), module = view->GetModuleName();
        if (auto* procedure = dynamic_cast<TDictStoredProc*>(object))
            name = procedure->GetSpLgName(), module = procedure->GetModuleName();
        if (auto* script = dynamic_cast<TDictScript*>(object)) {
            name = script->GetScLgName(), module = script->GetModuleName();
            const QString type = script->GetScriptType()->Id();
            seen.ScriptTypes.insert(type);
            // Scripts of type BCT or ACT name a table by its physical name, which must exist.
            if (type == QLatin1String("BCT") || type == QLatin1String("ACT")) {
                EXPECT_TRUE(
                    TPermaHolder<TDictTable>(TDictTable::RetrieveByPhName(connector, script->GetScriptObject())));
            }
        }
        if (!name.isEmpty()) {
            EXPECT_NO_THROW(TDictTable::VerificaDuplicazioneNome(connector, name, object));
        }
        if (auto* table = dynamic_cast<TDictTable*>(object))
            module = table->GetModuleName();
        if (module.isEmpty())
            continue;
        ASSERT_TRUE(modules.contains(module)) << ObjectName(object).toStdString();
        // An entry matches by Id and by a description equal to the object's class name, and
        // exactly one such entry must exist.
        int listed = 0;
        TVtPermaParts* members = modules.value(module)->DictClassList();
        for (int m = 0; m < members->Count(); ++m) {
            auto* member = static_cast<TPermaObject*>(members->Items(m));
            listed += member->Id() == object->Id() &&
                      static_cast<TVtPermaObject*>(member)->GetDescription() == object->ClassName();
        }
        EXPECT_EQ(listed, 1) << ObjectName(object).toStdString();
    }
    // The sample must use every allowed type code in 0-51 and no other.
    QSet<int> allowed;
    for (int code = 0; code <= 51; ++code)
        if (IsAllowedFieldType(code))
            allowed.insert(code);
    EXPECT_EQ(seen.Types, allowed);
    EXPECT_EQ(seen.ScriptTypes, QSet<QString>({"BCD", "ACT"}));
    for (bool shown : {seen.Embedded, seen.Container, seen.Detail, seen.Unique, seen.Descending, seen.TwoFieldRelation,
                       seen.GenericTrigger, seen.Layouts, seen.InheritedLayouts})
        EXPECT_TRUE(shown);
}

// Every published property of the object and of its parts, read; the objects that read marked
// themselves changed, named.
void ReadEveryProperty(TPermaObject* object, QStringList& changed)
{
    // Every readable published property is read through reflection, with the value thrown away.
    // Only the side effect of reading matters here.
    for (const TPropInfo* prop : GetPropList(object->ClassType()))
        if (prop->Readable)
            GetPropValue(object, prop);
    std::vector<TPermaParts*> parts;
    // Picks out the attributes that are themselves parts lists (container equal to attribute, at
    // index 0). The lists are walked after the callback returns.
    object->ForEachAttribute([&parts](TPermaAttribute* attribute, TPermaContainer* container, int index) {
        if (container == attribute && index == 0)
            if (auto* list = dynamic_cast<TPermaParts*>(container))
                parts.push_back(list);
    });
    for (TPermaParts* list : parts)
        for (int i = 0; i < list->Count(); ++i)
            ReadEveryProperty(list->Items(i), changed);
    // Checked after the parts, so a changed part appears in the list before its owner.
    if (object->IsChanged())
        changed << ObjectName(object);
}

// Reading is not editing: the derived values (a part's class name, its position, the type's
// description) leave a freshly opened dictionary unchanged, and nothing is written.
TEST_F(DictionaryFilesTest, ReadingEveryPropertyOfAnOpenedDictionaryChangesNothing)
{
    TempFolder folder;
    CopyFolder(QStringLiteral("../../samples"), folder.Path());
    // Derived values the file holds stale: reading them gives the derived ones, still no change.
    const QString product = folder.Path() + QStringLiteral("/XMLClasses/TDictTable.TProduct.1.xml");
    // Three derived values are made stale in the file: the field's table name, its number and its
    // type description.
    WriteFile(product, ReadFileBytes(product)
                           .replace("<FldLgTab>TProduct</FldLgTab>", "<FldLgTab>TOld</FldLgTab>")
                           .replace("<FldNumFld>2</FldNumFld>", "<FldNumFld>7</FldNumFld>")
                           .replace("<DesType>Character</DesType>", "<DesType>Stale</DesType>"));
    // The snapshot is taken after the edit, so the stale bytes themselves must survive opening,
    // reading and closing.
    const QMap<QString, QByteArray> before = FolderFiles(folder.Path());
    TDictionaryFolder dictionary;
    dictionary.Open(folder.Path());
    {
        TPermaHolder<TDictTable> table = StoredTable(dictionary.Connector(), QStringLiteral("TProduct"));
        ASSERT_TRUE(table);
        EXPECT_EQ(table->GetDictFields(1)->GetFldLgTab(), "TProduct");
        EXPECT_EQ(table->GetDictFields(1)->GetFldNumFld(), 2);
        EXPECT_EQ(table->GetDictFields(1)->GetDesType(), "Character");
    }
    QStringList changed;
    for (int i = 0; i < dictionary.Objects()->Count(); ++i)
        ReadEveryProperty(CheckedCast<TPermaObject>(dictionary.Objects()->Items(i)), changed);
    EXPECT_EQ(changed.join(u", "), "");
    // Closed before the comparison, so anything written on close would count.
    dictionary.Close();
    EXPECT_TRUE(FolderFiles(folder.Path()) == before);
}

// The derived values read from the parts of an opened dictionary are the ones its files hold:
// every table stored after they were read comes back byte for byte.
TEST_F(DictionaryFilesTest, TablesStoredAfterTheirDerivedValuesWereReadComeBackAsTheyWere)
{
    TempFolder folder;
    CopyFolder(QStringLiteral("../../samples"), folder.Path());
    const QMap<QString, QByteArray> before = FolderFiles(folder.Path());
    TDictionaryFolder dictionary;
    dictionary.Open(folder.Path());
    for (int i = 0; i < dictionary.Objects()->Count(); ++i) {
        auto* table = dynamic_cast<TDictTable*>(dictionary.Objects()->Items(i));
        if (!table)
            continue;
        for (int f = 0; f < table->GetDictFieldCount(); ++f) {
            TDictField* field = table->GetDictFields(f);
            const std::string name = (table->Id() + u'.' + field->GetFldLgName()).toStdString();
            // Each field's derived values must match what the file holds: the table name, the
            // 1-based position and non-empty type and kind descriptions.
            EXPECT_EQ(field->GetFldLgTab(), table->GetTabLgName()) << name;
            EXPECT_EQ(field->GetFldNumFld(), f + 1) << name;
            EXPECT_FALSE(field->GetDesType().isEmpty()) << name;
            EXPECT_FALSE(field->GetDesKind().isEmpty()) << name;
        }
        // Each table is stored after its derived values were read, and its bytes must come back
        // apart from time stamps.
        table->SetIsChanged(true);
        table->Store();
    }
    dictionary.Close();
    const QMap<QString, QByteArray> after = FolderFiles(folder.Path());
    EXPECT_EQ(after.keys(), before.keys());
    for (auto it = before.begin(); it != before.end(); ++it)
        EXPECT_EQ(WithoutStamp(after.value(it.key())).toStdString(), WithoutStamp(it.value()).toStdString())
            << it.key().toStdString();
}

// A generated dictionary of 1,000 classes opens and writes nothing; its tables are found by
// physical name and by Id, and the name check finds its names.
TEST_F(DictionaryFilesTest, GeneratedThousandClassFolderOpens)
{
    TempFolder folder;
    const GeneratedDictionary generated = GenerateDictionary(
        folder.Path(), {.Classes = 1000, .Fields = 12, .Modules = 10, .Views = 50, .Procedures = 50, .Scripts = 100});
    const QMap<QString, QByteArray> before = FolderFiles(folder.Path());
    TDictionaryFolder dictionary;
    dictionary.Open(folder.Path());
    EXPECT_EQ(dictionary.CountsByClass(), Counts(10, 1000, 50, 50, 100));
    EXPECT_TRUE(FolderFiles(folder.Path()) == before);

    TPermaConnector* connector = dictionary.Connector();
    // Every 37th table from the second on is looked up by its physical name in lower case. Its Id
    // is then looked up in upper case, which must give the same instance.
    for (int t = 1; t < generated.TableIds.size(); t += 37) {
        TPermaHolder<TDictTable> table(TDictTable::RetrieveByPhName(connector, generated.PhNames[t].toLower()));
        ASSERT_TRUE(table) << generated.PhNames[t].toStdString();
        EXPECT_EQ(table->Id(), generated.TableIds[t]);
        EXPECT_EQ(table->GetDictFieldCount(), 12);
        EXPECT_EQ(StoredTable(connector, generated.TableIds[t].toUpper()).Get(), table.Get());
    }
    // Every 101st name, lower-cased and with no owner, must be reported as a duplicate, so the
    // name check ignores case.
    for (int n = 0; n < generated.Names.size(); n += 101)
        EXPECT_THROW(TDictTable::VerificaDuplicazioneNome(connector, generated.Names[n].toLower(), nullptr),
                     EPermaError)
            << generated.Names[n].toStdString();
    EXPECT_NO_THROW(TDictTable::VerificaDuplicazioneNome(connector, QStringLiteral("TNoSuchName"), nullptr));
}

// A folder generated for a build names only fields its tables have, in indexes and relations.
TEST_F(DictionaryFilesTest, GeneratedBuildFolderHoldsEveryRule)
{
    TempFolder folder;
    // ForBuild is set, and the tables are walked with the same checks as the sample.
    GenerateDictionary(
        folder.Path(),
        {.Classes = 25, .Fields = 12, .Modules = 2, .Views = 2, .Procedures = 2, .Scripts = 4, .ForBuild = true});
    TDictionaryFolder dictionary;
    dictionary.Open(folder.Path());
    SampleContents seen;
    for (int i = 0; i < dictionary.Objects()->Count(); ++i)
        if (auto* table = dynamic_cast<TDictTable*>(dictionary.Objects()->Items(i)))
            CheckTable(dictionary.Connector(), table, seen);
    // Only these features are required of the generated folder; layouts, types and generic
    // triggers are not.
    EXPECT_TRUE(seen.TwoFieldRelation && seen.Container && seen.Detail && seen.Unique && seen.Descending);
}

}  // namespace
}  // namespace corvix::test
