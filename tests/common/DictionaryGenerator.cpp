/*
 * Writes a generated data dictionary to disk as a settings file plus one object XML file per
 * top-level dictionary object. DictObject holds a class name, an Id, string values and named lists
 * of parts. Set and Add accept only names in that class's schema, and WriteObject writes the
 * values in schema order, leaving out non-required defaults. Generator::Run writes the settings,
 * the lookup objects, the tables, views, procedures and scripts, and finally the modules. Each
 * member object adds itself to its module's list through WriteMember, which is why the modules
 * must come last. The result counts the files and bytes written and keeps the table ids, physical
 * names and logical names.
 */
#include "DictionaryGenerator.h"

#include <QDir>
#include <QFile>

#include <climits>
#include <stdexcept>

namespace corvix::test {

namespace {

// How an attribute is written: its kind decides what counts as its default (left out of the file
// unless the model requires the attribute).
enum class Kind { Text, Integer, Boolean, Float, Date, Reference, Parts };

// Required attributes are written even when empty. A reference is written as a nested element of
// ObjectClass holding the Id.
struct Attribute {
    const char* Name;
    Kind Type;
    bool Required = false;
    const char* ObjectClass = nullptr;  // the referenced class of a reference
};

// Short names for the schema table below; Date has none because only the base UpdateTimeStamp uses
// it.
constexpr Kind S = Kind::Text, I = Kind::Integer, B = Kind::Boolean, F = Kind::Float, R = Kind::Reference,
               P = Kind::Parts;

// Every dictionary class's own attributes in the class model's order; the business base's
// Description and UpdateTimeStamp follow them.
const QHash<QString, QList<Attribute>>& Schemas()
{
    // Built once on first use. The lookup classes have empty lists, so they carry only the base
    // attributes.
    static const QHash<QString, QList<Attribute>> schemas = {
        {"TDictTable",
         {{"Description2", S},
          {"TabLgName", S, true},
          {"TabPhName", S, true},
          {"ParentClassName", S, true},
          {"Id_help", I},
          {"ModuleName", S},
          {"TabCache", B},
          {"TabInMem", B},
          {"TimRecords", S},
          {"Note", S},
          {"DictFields", P},
          {"DictIndexes", P},
          {"DictRelations", P},
          {"DictTriggers", P},
          {"DictLayouts", P}}},
        {"TDictField",
         {{"FldLgTab", S, true},
          {"FldLgName", S, true},
          {"Id_help", I},
          {"FldNumFld", I},
          {"FldKind", R, false, "TDictFieldKind"},
          {"FldType", R, false, "TDictFieldType"},
          {"FldLen", I},
          {"FldDec", I},
          {"FldEdtMask", S},
          {"FldDspFmt", S},
          {"FldRdOnly", B},
          {"FldPrcsn", I},
          {"FldRqd", B},
          {"FldRqdVal", B},
          {"FldDflVal", S},
          {"FldMinVal", F},
          {"FldMaxVal", F},
          {"Note", S},
          {"FldPhName", S, true},
          {"FldHidden", B},
          {"FldLocalized", B},
          {"FldEditCap", S},
          {"FldColTit", S},
          {"Description2", S},
          {"FldEditCap2", S},
          {"FldColTit2", S},
          {"FldDispWidth", I},
          {"FldContentType", I},
          {"FldCharCase", I},
          {"FldContainer", S},
          {"DesType", S},
          {"DesKind", S},
          {"FldLkTable", S},
          {"FldLkClass", S},
          {"FldInherited", B}}},
        {"TDictIndex",
         {{"KeyLgTab", S, true},
          {"KeyLgName", S, true},
          {"Id_Help", I},
          {"KeyFlds", S},
          {"KeyPrimary", B},
          {"KeyUnique", B},
          {"KeyDscndg", B},
          {"KeyCaseSen", B},
          {"Note", S},
          {"isClustered", B}}},
        {"TDictRelation",
         {{"RelLgTab", S},
          {"RelName", S, true},
          {"RelLookTab", S, true},
          {"Id_Help", I},
          {"RelLgTFlds", S},
          {"RelLkTFlds", S},
          {"RelUpdMode", S},
          {"RelDelMode", S},
          {"RelActive", B},
          {"Note", S},
          {"RelWithCheck", B}}},
        {"TDictTrigger",
         {{"TrgLgTab", S},
          {"TrgName", S, true},
          {"Id_Help", I},
          {"TrgAuto", R, false, "TDictTriggerType"},
          {"TrgStLgTab", S},
          {"TrgStFld", S},
          {"TrgMsSql", S},
          {"TrgOracle", S},
          {"TrgDb2", S},
          {"TrgIb", S},
          {"DesTrgAuto", S},
          {"Position", I}}},
        {"TDictLayout",
         {{"LayLgName", S, true},
          {"LayLgTab", S},
          {"LayObject", S, true},
          {"LayStdType", S, true},
          {"LayCustomLayout", S}}},
        {"TDictStoredProc",
         {{"SpLgName", S},
          {"Id_Help", I},
          {"ModuleName", S},
          {"SpMsSql", S},
          {"SpOracle", S},
          {"SpDb2", S},
          {"SpIB", S}}},
        {"TDictView",
         {{"ViLgName", S, true},
          {"Id_Help", I},
          {"ViMsSql", S},
          {"ViOracle", S},
          {"ViDb2", S},
          {"ViIb", S},
          {"ModuleName", S}}},
        {"TDictScript",
         {{"ScLgName", S},
          {"Id_Help", I},
          {"ScMsSql", S},
          {"ScOracle", S},
          {"ScDb2", S},
          {"ScIB", S},
          {"ScriptType", R, false, "TDictScriptType"},
          {"ScriptObject", S, true},
          {"ModuleName", S}}},
        {"TDictModule",
         {{"ModName", S, true},
          {"SourcePath", S, true},
          {"ChildUnitPrefix", S, true},
          {"Id_Help", I},
          {"InterfUses", S},
          {"InterfConsts", S},
          {"ImplemUses", S},
          {"ResStrings", S},
          {"DictClassList", P},
          {"RepositoryPath", S}}},
        {"TDictFieldKind", {}},
        {"TDictFieldType", {}},
        {"TDictTriggerType", {}},
        {"TDictScriptType", {}},
        {"TDictObjectIdentifier", {}},
    };
    return schemas;
}

// An unknown class name throws, so a DictObject of such a class fails at its first Set or Add, or
// when it is written.
const QList<Attribute>& SchemaOf(const QString& className)
{
    const auto found = Schemas().constFind(className);
    if (found == Schemas().constEnd())
        throw std::logic_error("not a dictionary class: " + className.toStdString());
    return *found;
}

const QList<Attribute>& BaseAttributes()
{
    static const QList<Attribute> base = {{"Description", S, true}, {"UpdateTimeStamp", Kind::Date, true}};
    return base;
}

// The class's own attributes are searched first, then Description and UpdateTimeStamp. Returns
// nullptr when neither list has the name.
const Attribute* FindAttribute(const QString& className, const QString& name)
{
    for (const QList<Attribute>* list : {&SchemaOf(className), &BaseAttributes()})
        for (const Attribute& attribute : *list)
            if (name == QLatin1String(attribute.Name))
                return &attribute;
    return nullptr;
}

// Integers and floats count as default when empty or exactly "0". Booleans count as default for
// anything but "TRUE", including "FALSE" and empty. Other kinds count as default only when empty.
bool IsDefault(Kind kind, const QString& value)
{
    switch (kind) {
    case Kind::Integer:
    case Kind::Float: return value.isEmpty() || value == QLatin1String("0");
    case Kind::Boolean: return value != QLatin1String("TRUE");
    default: return value.isEmpty();
    }
}

// The object XML form as the framework's producer lays it out: a start tag on a new line indented
// by two spaces per open element, texts on the start tag's line, every end tag followed by CR LF.
class XmlForm {
public:
    // If the previous token was a start tag, that tag's line is ended first, so each nested start
    // tag begins its own indented line.
    void Start(const QString& tag)
    {
        if (last_ == Token::Start)
            text_ += QLatin1String("\r\n");
        Indent();
        text_ += QLatin1Char('<') + tag + QLatin1Char('>');
        tags_.append(tag);
        last_ = Token::Start;
    }
    // The indent is taken after the tag is popped, so it matches the start tag's depth. After
    // text, the end tag follows on the same line. After an end tag, that tag's CR LF already ended
    // the line, so only the indent is added. For example, Element("Id", "X") at depth 1 gives "
    // <Id>X</Id>" and CR LF.
    void End()
    {
        const QString tag = tags_.takeLast();
        if (last_ == Token::Start)
            text_ += QLatin1String("\r\n");
        if (last_ != Token::Data)
            Indent();
        text_ += QLatin1String("</") + tag + QLatin1String(">\r\n");
        last_ = Token::End;
    }
    // Only the five XML special characters are escaped and every other character is copied. An
    // empty value still counts as text, so End writes the empty element on one line.
    void Data(const QString& value)
    {
        for (const QChar c : value) {
            switch (c.unicode()) {
            case '"': text_ += QLatin1String("&quot;"); break;
            case '&': text_ += QLatin1String("&amp;"); break;
            case '\'': text_ += QLatin1String("&apos;"); break;
            case '<': text_ += QLatin1String("&lt;"); break;
            case '>': text_ += QLatin1String("&gt;"); break;
            default: text_ += c;
            }
        }
        last_ = Token::Data;
    }
    void Element(const QString& tag, const QString& value)
    {
        Start(tag);
        Data(value);
        End();
    }
    const QString& Text() const { return text_; }

private:
    enum class Token { None, Start, End, Data };
    void Indent() { text_ += QString(2 * tags_.size(), QLatin1Char(' ')); }

    QString text_;
    QStringList tags_;
    Token last_ = Token::None;
};

// The Id element is written only when the Id is non-empty; parts get theirs from AddPart. A
// container is written only when it has parts, and each part is written recursively inside it.
void WriteObject(XmlForm& xml, const DictObject& object)
{
    xml.Start(object.ClassName);
    if (!object.Id.isEmpty())
        xml.Element(QStringLiteral("Id"), object.Id);
    for (const QList<Attribute>* list : {&SchemaOf(object.ClassName), &BaseAttributes()}) {
        for (const Attribute& attribute : *list) {
            const QString name = QLatin1String(attribute.Name);
            if (attribute.Type == Kind::Parts) {
                const QList<DictObject> parts = object.Parts.value(name);
                if (parts.isEmpty())
                    continue;
                xml.Start(name);
                for (const DictObject& part : parts)
                    WriteObject(xml, part);
                xml.End();
                continue;
            }
            QString value = object.Values.value(name);
            if (attribute.Type == Kind::Date && value.isEmpty())
                value = QStringLiteral("18991230000000000");  // the empty date and time
            if (!attribute.Required && IsDefault(attribute.Type, value))
                continue;
            if (attribute.Type == Kind::Reference) {
                xml.Start(name);
                xml.Start(QLatin1String(attribute.ObjectClass));
                xml.Element(QStringLiteral("Id"), value);
                xml.End();
                xml.End();
            } else {
                xml.Element(name, value);
            }
        }
    }
    xml.End();
}

// Drops the first letter and upper-cases the rest: "TClass0003" gives "CLASS0003".
QString PhysicalName(const QString& className)
{
    return className.mid(1).toUpper();
}

// Gives 0 when the table has no Id_help or it is not a number; the callers treat 0 as "no help
// numbers".
int TableHelp(const DictObject& table)
{
    return table.Value(QStringLiteral("Id_help")).toInt();
}

// A part's Id, shaped as the business base makes them (32 upper-case hexadecimal digits) and
// unique in the dictionary: the table's help number (else a hash of its Id), then the serial.
QString PartId(const DictObject& table, int serial)
{
    quint64 prefix = TableHelp(table);
    if (prefix == 0) {
        prefix = 14695981039346656037ULL;  // FNV-1a
        for (const char byte : table.Id.toUtf8())
            prefix = (prefix ^ quint8(byte)) * 1099511628211ULL;
    }
    // Each half is zero-padded to 16 hexadecimal digits before upper-casing. For example, help 2
    // and serial 3 give sixteen digits ending in 2 followed by sixteen ending in 3.
    return QStringLiteral("%1%2").arg(prefix, 16, 16, QLatin1Char('0')).arg(serial, 16, 16, QLatin1Char('0')).toUpper();
}

// The serial counts the parts in all of the table's containers plus one, so serials run across
// containers. With two fields and one index, the next part gets serial 4. Any Id the part already
// had is replaced.
DictObject& AddPart(DictObject& table, const QString& container, DictObject part)
{
    int serial = 1;
    for (const QList<DictObject>& list : table.Parts)
        serial += list.size();
    part.Id = PartId(table, serial);
    return table.Add(container, part);
}

struct FieldType {
    int Code;
    const char* Caption;
};

// The allowed field types with their English captions.
constexpr FieldType kFieldTypes[] = {
    {1, "Character"},
    {2, "Small integer"},
    {3, "Integer"},
    {5, "True/False"},
    {6, "Floating point"},
    {7, "Currency"},
    {9, "Date"},
    {10, "Time"},
    {11, "Date and Time"},
    {13, "Character (Multi Values)"},
    {15, "Blob"},
    {16, "Memo (notes)"},
    {17, "Image (link)"},
    {25, "Color"},
    {27, "Character (list)"},
    {28, "Reference"},
    {29, "Container"},
    {30, "Character (file name)"},
    {31, "Character (directory)"},
    {39, "Memo HTML (notes)"},
};

// Kind 1 is the read-only caption; every other value gets the read/write one.
QString KindCaption(int kind)
{
    return kind == 1 ? QStringLiteral("Readonly field") : QStringLiteral("Read/write field");
}

}  // namespace

// Throws for a name outside the class's schema and base attributes. A repeated name replaces the
// earlier value, and *this is returned so calls can be chained.
DictObject& DictObject::Set(const QString& name, const QString& value)
{
    if (!FindAttribute(ClassName, name))
        throw std::logic_error("no attribute " + name.toStdString() + " in " + ClassName.toStdString());
    Values.insert(name, value);
    return *this;
}

DictObject& DictObject::SetFloat(const QString& name, double value)
{
    // Uses the shortest fixed form, so -1000.5 gives "-1000.5" and zero gives "0", which the
    // writer drops as a default.
    return Set(name, QString::number(value, 'f', QLocale::FloatingPointShortest));
}

DictObject& DictObject::Add(const QString& container, const DictObject& part)
{
    // Only attributes of the Parts kind are containers. The returned reference points into the
    // list, so a later Add to the same container may move it.
    const Attribute* attribute = FindAttribute(ClassName, container);
    if (!attribute || attribute->Type != Kind::Parts)
        throw std::logic_error("no container " + container.toStdString() + " in " + ClassName.toStdString());
    QList<DictObject>& list = Parts[container];
    list.append(part);
    return list.last();
}

QString DictStorageName(const QString& className)
{
    // Only top-level objects have a storage folder. Any other class gets an empty name, since
    // fields, indexes and the other parts are written inside their owner.
    static const QHash<QString, QString> names = {
        {"TDictTable", "XMLClasses"},         {"TDictModule", "XMLModules"},
        {"TDictStoredProc", "XMLStoredProc"}, {"TDictView", "XMLViews"},
        {"TDictScript", "XMLScripts"},        {"TDictFieldType", "XMLFieldType"},
        {"TDictFieldKind", "XMLFieldKind"},   {"TDictTriggerType", "XMLTriggerType"},
        {"TDictScriptType", "XMLScriptType"},
    };
    return names.value(className);
}

QString DictObjectFileName(const DictObject& object, const QString& repositoryPath)
{
    // Backslashes in the repository path become slashes. A table TClass0001 whose module path is
    // "Module01\" gives "Module01/XMLClasses/TDictTable.TClass0001.1.xml".
    return QString(repositoryPath).replace(QLatin1Char('\\'), QLatin1Char('/')) + DictStorageName(object.ClassName) +
           QLatin1Char('/') + object.ClassName + QLatin1Char('.') + object.Id + QLatin1String(".1.xml");
}

QByteArray DictObjectFileText(const DictObject& object)
{
    XmlForm xml;
    WriteObject(xml, object);
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n") + xml.Text().toUtf8();
}

qint64 WriteDictObject(const QString& root, const DictObject& object, const QString& repositoryPath)
{
    const QString name = DictObjectFileName(object, repositoryPath);
    // Creates every folder before the last slash of the name under root, so a missing repository
    // folder is made on the first write.
    QDir(root).mkpath(name.section(QLatin1Char('/'), 0, -2));
    QFile file(QDir(root).filePath(name));
    const QByteArray text = DictObjectFileText(object);
    // A failed open or a short write throws; otherwise the byte count is returned for the totals.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        throw std::runtime_error("cannot write " + file.fileName().toStdString());
    return text.size();
}

QString DictFieldTypeCaption(int type)
{
    for (const FieldType& fieldType : kFieldTypes)
        if (fieldType.Code == type)
            return QString::fromUtf8(fieldType.Caption);
    // Codes that are not in the table give an empty caption, which the writer then leaves out.
    return {};
}

// Gives 2 field kinds, 20 field types, 4 trigger types and 4 script types, 30 objects in all.
// Their Ids are the codes that FldKind, FldType, TrgAuto and ScriptType references name.
QList<DictObject> DictLookupObjects()
{
    QList<DictObject> lookups;
    const auto add = [&](const char* className, const QString& id, const QString& description) {
        lookups.append(DictObject(QString::fromLatin1(className), id).Set("Description", description));
    };
    for (int kind : {0, 1})
        add("TDictFieldKind", QString::number(kind), KindCaption(kind));
    for (const FieldType& type : kFieldTypes)
        add("TDictFieldType", QString::number(type.Code), QString::fromUtf8(type.Caption));
    add("TDictTriggerType", "GEN", "Generic");
    add("TDictTriggerType", "ACF", "AutoClass fields");
    add("TDictTriggerType", "SSA", "ServerSide audit");
    add("TDictTriggerType", "AMC", "Master Containers update");
    add("TDictScriptType", "BCD", "Before creation of database");
    add("TDictScriptType", "ACD", "After creation of database");
    add("TDictScriptType", "BCT", "Before creation of table");
    add("TDictScriptType", "ACT", "After creation of table");
    return lookups;
}

// ModuleName is upper-cased so it equals the module's Id, which DictModule also upper-cases;
// WriteMember matches on that equality.
DictObject DictTable(const QString& name, const QString& parent, const QString& module, int idHelp)
{
    DictObject table(QStringLiteral("TDictTable"), name);
    table.Set("TabLgName", name)
        .Set("TabPhName", PhysicalName(name))
        .Set("ParentClassName", parent)
        .Set("Id_help", idHelp)
        .Set("ModuleName", module.toUpper())
        .Set("Description", name.mid(1));
    return table;
}

DictObject DictModule(const QString& name)
{
    // The Id is upper-cased while ModName keeps the given case.
    DictObject module(QStringLiteral("TDictModule"), name.toUpper());
    module.Set("ModName", name).Set("SourcePath", "..\\src\\").Set("ChildUnitPrefix", "M");
    return module;
}

void AddModuleMember(DictObject& module, const QString& className, const QString& id)
{
    // The identifier keeps the Id it is given, because Add, unlike AddPart, assigns none.
    module.Add(QStringLiteral("DictClassList"),
               DictObject(QStringLiteral("TDictObjectIdentifier"), id).Set("Description", className));
}

// Fields are numbered from 1 by the count of fields already present. A length of 0 is filled by
// type: 3 for type 2, 10 for types 3 and 25, and 100 for type 17. Currency (type 7) with 0
// decimals gets 2. Underscores in the name become spaces in the captions.
DictObject& AddDictField(DictObject& table, const DictFieldShape& shape)
{
    const int number = table.Parts.value(QStringLiteral("DictFields")).size() + 1;
    int len = shape.Len;
    if (len == 0)
        len = shape.Type == 2 ? 3 : shape.Type == 3 || shape.Type == 25 ? 10 : shape.Type == 17 ? 100 : 0;
    const int dec = shape.Type == 7 && shape.Dec == 0 ? 2 : shape.Dec;
    QString description = shape.Name;
    description.replace(QLatin1Char('_'), QLatin1Char(' '));
    DictObject field(QStringLiteral("TDictField"), QString());
    field.Set("FldLgTab", table.Id)
        .Set("FldLgName", shape.Name)
        .Set("FldNumFld", number)
        .Set("FldKind", QString::number(shape.Kind))
        .Set("FldType", QString::number(shape.Type))
        .Set("FldLen", len)
        .Set("FldDec", dec)
        .Set("FldRdOnly", shape.Kind == 1)
        .Set("FldRqd", shape.Required)
        .Set("FldDflVal", shape.Default)
        .SetFloat("FldMinVal", shape.Min)
        .SetFloat("FldMaxVal", shape.Max)
        .Set("FldPhName", shape.Name.toUpper())
        .Set("FldEditCap", description)
        .Set("FldColTit", description)
        .Set("FldDispWidth", len)
        .Set("FldContainer", shape.Container)
        .Set("DesType", DictFieldTypeCaption(shape.Type))
        .Set("DesKind", KindCaption(shape.Kind))
        .Set("FldInherited", shape.Inherited)
        .Set("Description", description);
    // A table numbered past what a field's number can hold (the help overflow case) gives its
    // fields none.
    if (const qint64 help = qint64(TableHelp(table)) * 10000 + number; TableHelp(table) != 0 && help <= INT_MAX)
        field.Set("Id_help", int(help));
    // A looked-up class also gives the lookup table as that class's physical name.
    if (!shape.LkClass.isEmpty())
        field.Set("FldLkTable", PhysicalName(shape.LkClass)).Set("FldLkClass", shape.LkClass);
    return AddPart(table, QStringLiteral("DictFields"), field);
}

// The help number is the table's help times 10000, plus 900, plus the indexes already present, so
// help 2 gives 20900 for the first index. A primary index is always marked unique.
DictObject& AddDictIndex(DictObject& table, const QString& name, const QString& fields, bool primary, bool unique,
                         bool descending)
{
    const int count = table.Parts.value(QStringLiteral("DictIndexes")).size();
    DictObject index(QStringLiteral("TDictIndex"), QString());
    index.Set("KeyLgTab", table.Id)
        .Set("KeyLgName", name)
        .Set("KeyFlds", fields)
        .Set("KeyPrimary", primary)
        .Set("KeyUnique", unique || primary)
        .Set("KeyDscndg", descending)
        .Set("Description", name);
    if (TableHelp(table) != 0)
        index.Set("Id_Help", TableHelp(table) * 10000 + 900 + count);
    return AddPart(table, QStringLiteral("DictIndexes"), index);
}

DictObject& AddDictPrimaryKey(DictObject& table)
{
    // Table TClass0003 gives "PK_TCLASS0003" over the ID field.
    return AddDictIndex(table, QStringLiteral("PK_") + table.Id.toUpper(), QStringLiteral("ID"), true, true);
}

// Relations take help numbers from 950 upward above the table's help times 10000, with fixed
// update and delete modes and the relation active.
DictObject& AddDictRelation(DictObject& table, const QString& name, const QString& lookTable, const QString& fields,
                            const QString& lookFields)
{
    const int count = table.Parts.value(QStringLiteral("DictRelations")).size();
    DictObject relation(QStringLiteral("TDictRelation"), QString());
    relation.Set("RelLgTab", table.Id)
        .Set("RelName", name)
        .Set("RelLookTab", lookTable)
        .Set("RelLgTFlds", fields)
        .Set("RelLkTFlds", lookFields)
        .Set("RelUpdMode", "B")
        .Set("RelDelMode", "C")
        .Set("RelActive", true)
        .Set("Description", name);
    if (TableHelp(table) != 0)
        relation.Set("Id_Help", TableHelp(table) * 10000 + 950 + count);
    return AddPart(table, QStringLiteral("DictRelations"), relation);
}

// Triggers take help numbers from 9900 upward. A GEN trigger is described as "Generic" and any
// other type by its name.
DictObject& AddDictTrigger(DictObject& table, const QString& name, const QString& type, const QString& ibBody)
{
    const int count = table.Parts.value(QStringLiteral("DictTriggers")).size();
    DictObject trigger(QStringLiteral("TDictTrigger"), QString());
    trigger.Set("TrgLgTab", table.Id)
        .Set("TrgName", name)
        .Set("TrgAuto", type)
        .Set("TrgIb", ibBody)
        .Set("Description", type == QLatin1String("GEN") ? QStringLiteral("Generic") : name);
    if (TableHelp(table) != 0)
        trigger.Set("Id_Help", TableHelp(table) * 10000 + 9900 + count);
    return AddPart(table, QStringLiteral("DictTriggers"), trigger);
}

// The layout is named after the table Id and the object, such as "TClass0005_M", and gets no help
// number.
DictObject& AddDictLayout(DictObject& table, const QString& object, const QString& stdType, const QString& layout)
{
    const QString name = table.Id + QLatin1Char('_') + object;
    DictObject part(QStringLiteral("TDictLayout"), QString());
    part.Set("LayLgName", name)
        .Set("LayLgTab", table.Id)
        .Set("LayObject", object)
        .Set("LayStdType", stdType)
        .Set("LayCustomLayout", layout)
        .Set("Description", name);
    return AddPart(table, QStringLiteral("DictLayouts"), part);
}

// The logical name is upper-cased while the Id keeps the given case; stored procedures and scripts
// do the same.
DictObject DictView(const QString& name, const QString& module, int idHelp, const QString& ibText)
{
    DictObject view(QStringLiteral("TDictView"), name);
    view.Set("ViLgName", name.toUpper())
        .Set("Id_Help", idHelp)
        .Set("ViIb", ibText)
        .Set("ModuleName", module.toUpper())
        .Set("Description", name);
    return view;
}

DictObject DictStoredProc(const QString& name, const QString& module, int idHelp, const QString& ibText)
{
    DictObject procedure(QStringLiteral("TDictStoredProc"), name);
    procedure.Set("SpLgName", name.toUpper())
        .Set("Id_Help", idHelp)
        .Set("ModuleName", module.toUpper())
        .Set("SpIB", ibText)
        .Set("Description", name);
    return procedure;
}

DictObject DictScript(const QString& name, const QString& module, int idHelp, const QString& type,
                      const QString& object, const QString& ibText)
{
    DictObject script(QStringLiteral("TDictScript"), name);
    script.Set("ScLgName", name.toUpper())
        .Set("Id_Help", idHelp)
        .Set("ScIB", ibText)
        .Set("ScriptType", type)
        .Set("ScriptObject", object)
        .Set("ModuleName", module.toUpper())
        .Set("Description", name);
    return script;
}

// Writes the settings in their default form and the lookups, without the counts that
// Generator::Run keeps.
void WriteDictSettingsAndLookups(const QString& root)
{
    QFile settings(QDir(root).filePath(QStringLiteral("Corvix.ini")));
    if (!settings.open(QIODevice::WriteOnly) || settings.write(DictSettingsFileText()) < 0)
        throw std::runtime_error("cannot write the settings file");
    settings.close();
    for (const DictObject& lookup : DictLookupObjects())
        WriteDictObject(root, lookup);
}

QByteArray DictSettingsFileText(bool forBuild)
{
    QByteArray text = QByteArrayLiteral(
        "[QUIMBREL]\r\nNAME=Generated dictionary\r\nSTORAGEUPPERCASE=1\r\nSTORAGEWITHUNDERSCORES=0\r\n"
        "SPACEDFIELDDESCRIPTION=0\r\n\r\n[PERMAOBJECT]\r\nCHILDPREFIX=Qx\r\n\r\n[DBUpgrade]\r\n"
        "PermaObjectSupport=1\r\n");
    // The build form adds a customisation section after the common settings.
    if (forBuild)
        text += QByteArrayLiteral(
            "\r\n[DBCustomization]\r\nAutoClassFields=1\r\nAddTriggersForAutoContainers=1\r\n"
            "AddTriggersForAudit=1\r\n");
    return text;
}

namespace {

// Builds one generated dictionary: the tables first (the modules list them), then the rest.
class Generator {
public:
    Generator(const QString& root, const DictionaryShape& shape) : root_(root), shape_(shape) {}

    GeneratedDictionary Run()
    {
        QFile settings(QDir(root_).filePath(QStringLiteral("Corvix.ini")));
        if (!settings.open(QIODevice::WriteOnly) || settings.write(DictSettingsFileText(shape_.ForBuild)) < 0)
            throw std::runtime_error("cannot write the settings file");
        // The settings file counts as the first file, and its size starts the byte total.
        result_.Files = 1;
        result_.Bytes = settings.size();
        for (const DictObject& lookup : DictLookupObjects())
            Write(lookup);
        // There is always at least one module, named Module01, Module02 and so on. The first
        // RedirectingModules of them store their members under their own folder.
        for (int m = 0; m < std::max(1, shape_.Modules); ++m) {
            const QString name = QStringLiteral("Module%1").arg(m + 1, 2, 10, QLatin1Char('0'));
            modules_.append(DictModule(name));
            if (m < shape_.RedirectingModules)
                modules_.last().Set("RepositoryPath", name + QLatin1Char('\\'));
        }
        // The base table is written first, which puts a physical name in PhNames before any use of
        // Ph and gives the classes their parent.
        WriteBaseTable();
        for (int c = 1; c < shape_.Classes; ++c)
            WriteTable(c);
        // Views are View001, View002 and so on, with help numbers from 99980001. Each one selects
        // from a table chosen by Ph in turn.
        for (int v = 0; v < shape_.Views; ++v) {
            const QString name = QStringLiteral("View%1").arg(v + 1, 3, 10, QLatin1Char('0'));
            result_.Views.append(name.toUpper());
            WriteMember(DictView(name, ModuleOf(v), 99980001 + v,
                                 QStringLiteral("CREATE VIEW %1 AS SELECT ID, DX FROM %2").arg(name.toUpper(), Ph(v))));
        }
        for (int p = 0; p < shape_.Procedures; ++p) {
            QString name = QStringLiteral("Proc%1").arg(p + 1, 3, 10, QLatin1Char('0'));
            QString text = QStringLiteral("AS\r\nBEGIN\r\n  SUSPEND;\r\nEND");
            // In a build, the first procedure gets the QxF$ prefix, and every procedure body
            // counts the rows of a table.
            if (shape_.ForBuild) {
                if (p == 0)
                    name.prepend(QStringLiteral("QxF$"));
                text = QStringLiteral(
                           "RETURNS (N INTEGER)\r\nAS\r\nBEGIN\r\n  SELECT COUNT(*) FROM %1 INTO :N;\r\n"
                           "  SUSPEND;\r\nEND")
                           .arg(Ph(p));
            }
            result_.Procedures.append(name.toUpper());
            WriteMember(DictStoredProc(name, ModuleOf(p), 99990001 + p, text));
        }
        static const char* const types[] = {"BCD", "ACD", "BCT", "ACT"};
        // Script types cycle BCD, ACD, BCT, ACT. Only the table types BCT and ACT name a table as
        // their object.
        for (int s = 0; s < shape_.Scripts; ++s) {
            const QString type = QString::fromLatin1(types[s % 4]);
            const QString object = s % 4 >= 2 ? Ph(s) : QString();
            // Before the database or a table exists, a script for a build reads the catalogue.
            const bool before = shape_.ForBuild && (s % 4 == 0 || s % 4 == 2);
            WriteMember(DictScript(QStringLiteral("Script%1").arg(s + 1, 3, 10, QLatin1Char('0')), ModuleOf(s),
                                   10 * (s + 1), type, object,
                                   before ? QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS")
                                          : QStringLiteral("UPDATE %1 SET DX = DX").arg(Ph(s))));
        }
        // Modules are written last because WriteMember has been adding each member to its module's
        // class list.
        for (const DictObject& module : modules_)
            Write(module);
        return result_;
    }

private:
    // Items go to modules in turn: with 3 modules, item 4 goes to Module02.
    QString ModuleOf(int n) const { return modules_[n % modules_.size()].Value(QStringLiteral("ModName")); }
    // Cycles through the physical names written so far, the base table's first; the base table
    // guarantees the list is never empty.
    QString Ph(int n) const { return result_.PhNames[n % result_.PhNames.size()]; }

    void Write(const DictObject& object, const QString& repositoryPath = {})
    {
        result_.Bytes += WriteDictObject(root_, object, repositoryPath);
        ++result_.Files;
    }
    // Scripts stay in the common folder whatever their module.
    void WriteMember(const DictObject& object)
    {
        const QString module = object.Value(QStringLiteral("ModuleName"));
        QString path;
        for (DictObject& m : modules_)
            if (m.Id == module) {
                AddModuleMember(m, object.ClassName, object.Id);
                if (object.ClassName != QLatin1String("TDictScript"))
                    path = m.Value(QStringLiteral("RepositoryPath"));
            }
        // Only one of these keys exists for a view, procedure or script, so each adds its logical
        // name once.
        for (const char* name : {"SpLgName", "ViLgName", "ScLgName"})
            if (object.Values.contains(QLatin1String(name)))
                result_.Names.append(object.Value(QLatin1String(name)));
        Write(object, path);
    }
    // Records the table's Id, physical name and logical name, then the names of its indexes,
    // relations and triggers, before writing it through its module.
    void WriteTable(DictObject& table)
    {
        result_.TableIds.append(table.Id);
        result_.PhNames.append(table.Value(QStringLiteral("TabPhName")));
        result_.Names.append(table.Id);
        for (const char* container : {"DictIndexes", "DictRelations", "DictTriggers"})
            for (const DictObject& part : table.Parts.value(QLatin1String(container)))
                for (const char* name : {"KeyLgName", "RelName", "TrgName"})
                    if (part.Values.contains(QLatin1String(name)))
                        result_.Names.append(part.Value(QLatin1String(name)));
        WriteMember(table);
    }

    void WriteBaseTable()
    {
        // The base table has help 1, no parent and the first module, with required Id and DX
        // fields and a primary key.
        DictObject base = DictTable(QStringLiteral("TVtPermaObject"), QString(), ModuleOf(0), 1);
        AddDictField(base, DictFieldShape("Id").Length(32).Require());
        AddDictField(base, DictFieldShape("DX").Length(200).Require());
        AddDictPrimaryKey(base);
        WriteTable(base);
    }

    // Four-digit, zero-padded: class 1 is "TClass0001".
    static QString ClassName(int c) { return QStringLiteral("TClass%1").arg(c, 4, 10, QLatin1Char('0')); }

    // Class c: every tenth class is a master whose container holds the next class's rows; the
    // others refer to the class before them. Own fields cycle through the allowed types.
    void WriteTable(int c)
    {
        const QString name = ClassName(c);
        DictObject table = DictTable(name, QStringLiteral("TVtPermaObject"), ModuleOf(c), c + 1);
        AddDictField(table, DictFieldShape("Id").Length(32).Require().Inherit());
        AddDictField(table, DictFieldShape("DX").Length(200).Require().Inherit());
        // A master needs a following class. A detail always follows a master, because class c-1
        // ends in 1 and has class c after it. With 12 classes, class 1 is a master and class 2 its
        // detail, and class 11 is not a master because there is no class 12.
        const bool master = c % 10 == 1 && c + 1 < shape_.Classes;
        const bool detail = c % 10 == 2 && c > 1;
        const QString ph = name.mid(1).toUpper();
        QString reference;
        if (detail) {
            reference = ClassName(c - 1);
            AddDictField(table, DictFieldShape("Master", 28).Require().Refer(reference, "Details"));
        } else if (c > 1) {
            reference = ClassName(c - 1);
            AddDictField(table, DictFieldShape("Previous", 28).Refer(reference));
        }
        if (master)
            AddDictField(table, DictFieldShape("Details", 29).Refer(ClassName(c + 1)));
        static const int ownTypes[] = {1, 2, 3, 5, 6, 7, 9, 10, 11, 15, 16, 17, 25, 27, 30, 31, 39, 13};
        // The indexes take the first two own fields (a master with a reference has one field more).
        const int firstOwn = table.Parts.value(QStringLiteral("DictFields")).size() + 1;
        const auto own = [firstOwn](int n) {
            return QStringLiteral("FIELD%1").arg(firstOwn + n, 2, 10, QLatin1Char('0'));
        };
        // shape_.Fields is the total field count, including Id, DX and the reference fields. With
        // Fields = 6 and own fields starting at 4, the fields are Field04 (type 1), Field05 (type
        // 2) and Field06 (type 3).
        for (int f = firstOwn - 1, n = 0; f < shape_.Fields; ++f, ++n) {
            const int type = ownTypes[n % std::size(ownTypes)];
            DictFieldShape shape(QStringLiteral("Field%1").arg(f + 1, 2, 10, QLatin1Char('0')), type);
            // Character-like fields get lengths from 20 to 59 that vary with their position.
            if (type == 1 || type == 27 || type == 30 || type == 31)
                shape.Len = 20 + n % 40;
            // Multi-value fields look up TClass0001.
            if (type == 13) {
                shape.Len = 200;
                shape.LkClass = ClassName(1);
            }
            if (type == 6) {
                shape.Dec = 3;
                shape.Min = -1000.5;
                shape.Max = 1000.5;
            }
            AddDictField(table, shape);
        }
        // Build mode adds the two link fields after the own fields; they are used by the link
        // relation below.
        if (shape_.ForBuild && !reference.isEmpty()) {
            AddDictField(table, DictFieldShape("LinkClass").Length(32));
            AddDictField(table, DictFieldShape("LinkId").Length(32));
        }
        AddDictPrimaryKey(table);
        // Own fields start at 5 at most, so more than 4 fields guarantees own(0) exists and more
        // than 5 guarantees own(1). The second index is non-unique and descending over own(1) and
        // ID.
        if (shape_.Fields > 4)
            AddDictIndex(table, name + QLatin1Char('1'), own(0), false, true);
        if (shape_.Fields > 5)
            AddDictIndex(table, name + QLatin1Char('2'), own(1) + QStringLiteral(";ID"), false, false, true);
        // In a build, the relation joins the link fields to CLASS and ID of the referenced table.
        // Otherwise it joins MASTER or PREVIOUS to ID, as in "CLASS0003_PREVIOUS" referring to
        // CLASS0002.
        if (shape_.ForBuild && !reference.isEmpty()) {
            AddDictRelation(table, ph + QLatin1String("_LINK"), reference.mid(1).toUpper(),
                            QStringLiteral("LINKCLASS;LINKID"), QStringLiteral("CLASS;ID"));
        } else if (!reference.isEmpty()) {
            const QString field = detail ? QStringLiteral("MASTER") : QStringLiteral("PREVIOUS");
            AddDictRelation(table, ph + QLatin1Char('_') + field, reference.mid(1).toUpper(), field,
                            QStringLiteral("ID"));
        }
        // Every fifth class gets a generic before-insert trigger.
        if (c % 5 == 0)
            AddDictTrigger(
                table, ph + QLatin1String("_BI"), QStringLiteral("GEN"),
                QStringLiteral("ACTIVE BEFORE INSERT POSITION 0 AS\r\nBEGIN\r\n  NEW.DX = UPPER(NEW.DX);\r\nEND"));
        AddDictLayout(table, QStringLiteral("M"), QStringLiteral("L"), QStringLiteral("ID|0|10|Id\r\nDX|1|40|DX"));
        AddDictLayout(table, QStringLiteral("E"), QStringLiteral("L"), QStringLiteral("ID|0|10|Id"));
        // This calls the DictObject overload, which records the names and writes the table.
        WriteTable(table);
    }

    QString root_;
    DictionaryShape shape_;
    // The files, bytes and names accumulate here as the objects are written.
    GeneratedDictionary result_;
    // The modules are kept in memory until the end of Run, so that every member can still be added
    // to them.
    QList<DictObject> modules_;
};

}  // namespace

GeneratedDictionary GenerateDictionary(const QString& root, const DictionaryShape& shape)
{
    // Each call builds a fresh Generator, so no state is carried from one dictionary to the next.
    return Generator(root, shape).Run();
}

}  // namespace corvix::test
