#pragma once

// Dictionary folders written straight in the repository's on-disk format (one XML file per
// object, in the object XML form), without the dictionary classes, so that tests and benches can
// show the classes reading files they did not write.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace corvix::test {

// One dictionary object: its class, Id, attribute values as the file holds them (references hold
// the referenced Id) and its parts by container. Attributes are written in the class model's
// order, each when it is required by the model or holds something but its default.
struct DictObject {
    DictObject() = default;
    DictObject(const QString& className, const QString& id) : ClassName(className), Id(id) {}

    DictObject& Set(const QString& name, const QString& value);
    DictObject& Set(const QString& name, const char* value) { return Set(name, QString::fromUtf8(value)); }
    DictObject& Set(const QString& name, int value) { return Set(name, QString::number(value)); }
    DictObject& Set(const QString& name, bool value) { return Set(name, value ? "TRUE" : "FALSE"); }
    DictObject& SetFloat(const QString& name, double value);
    QString Value(const QString& name) const { return Values.value(name); }
    // Appends a part to the container and answers it.
    DictObject& Add(const QString& container, const DictObject& part);

    QString ClassName;
    QString Id;
    QHash<QString, QString> Values;
    QHash<QString, QList<DictObject>> Parts;
};

// The storage folder of a stored dictionary class ("XMLClasses" for TDictTable).
QString DictStorageName(const QString& className);
// The object's file name below the root ("XMLClasses/TDictTable.TOrder.1.xml"); a module's
// repository path ("Sales\") goes before the storage folder as written.
QString DictObjectFileName(const DictObject& object, const QString& repositoryPath = {});
// The file's bytes: the XML declaration, CR LF and the object in the object XML form.
QByteArray DictObjectFileText(const DictObject& object);
// Writes the object's file below the root folder (and the repository path) and answers the bytes
// written.
qint64 WriteDictObject(const QString& root, const DictObject& object, const QString& repositoryPath = {});

// The stored lookups of a dictionary (field kinds, field types, trigger and script types) with
// their English descriptions.
QList<DictObject> DictLookupObjects();
// A field type's English caption ("Character" for 1).
QString DictFieldTypeCaption(int type);

// A table as the designer makes one: Id and class name `name`, the physical name and the
// description derived from it, the parent, the module (upper-cased) and help number.
DictObject DictTable(const QString& name, const QString& parent, const QString& module, int idHelp);
// A module named `name` (Id upper-cased) with the default source path and child-unit prefix.
DictObject DictModule(const QString& name);
// Lists a member (class name and Id) in a module's class list.
void AddModuleMember(DictObject& module, const QString& className, const QString& id);

// A field to add: DictFieldShape("Price", 7).Limits(0, 1000).DefaultValue("0").
struct DictFieldShape {
    explicit DictFieldShape(const QString& name, int type = 1) : Name(name), Type(type) {}
    DictFieldShape& Length(int value) { return Len = value, *this; }
    DictFieldShape& Decimals(int value) { return Dec = value, *this; }
    DictFieldShape& Require() { return Required = true, *this; }
    DictFieldShape& Inherit() { return Inherited = true, *this; }
    DictFieldShape& ReadOnly() { return Kind = 1, *this; }
    // The referenced class; its physical name is the class name without the "T".
    DictFieldShape& Refer(const QString& className, const QString& container = {})
    {
        LkClass = className;
        Container = container;
        return *this;
    }
    DictFieldShape& Limits(double min, double max) { return Min = min, Max = max, *this; }
    DictFieldShape& DefaultValue(const QString& value) { return Default = value, *this; }

    QString Name;  // logical name; physical name, description, titles and captions derive from it
    int Type = 1;
    int Kind = 0;
    int Len = 0;  // 0: the type's default length
    int Dec = 0;
    bool Required = false;
    bool Inherited = false;
    QString LkClass;
    QString Container;
    double Min = 0;
    double Max = 0;
    QString Default;
};
// Adds a field as the type and name setters leave it (numbered, help number from the table's).
DictObject& AddDictField(DictObject& table, const DictFieldShape& shape);
DictObject& AddDictIndex(DictObject& table, const QString& name, const QString& fields, bool primary, bool unique,
                         bool descending = false);
// The primary key "PK_" + class name, upper-cased, over ID.
DictObject& AddDictPrimaryKey(DictObject& table);
DictObject& AddDictRelation(DictObject& table, const QString& name, const QString& lookTable, const QString& fields,
                            const QString& lookFields);
DictObject& AddDictTrigger(DictObject& table, const QString& name, const QString& type, const QString& ibBody);
DictObject& AddDictLayout(DictObject& table, const QString& object, const QString& stdType, const QString& layout);

// A view, stored procedure or script named as typed (the Id), its name upper-cased.
DictObject DictView(const QString& name, const QString& module, int idHelp, const QString& ibText);
DictObject DictStoredProc(const QString& name, const QString& module, int idHelp, const QString& ibText);
DictObject DictScript(const QString& name, const QString& module, int idHelp, const QString& type,
                      const QString& object, const QString& ibText);

// The settings file of a generated folder (upper-cased storage names, no underscores); for a
// build, the three system triggers on.
QByteArray DictSettingsFileText(bool forBuild = false);
// The start of a hand-made folder: its settings file and the stored lookups.
void WriteDictSettingsAndLookups(const QString& root);

struct DictionaryShape {
    int Classes = 1000;
    int Fields = 30;
    int Modules = 10;
    // The first ones keep their members' files in a folder of their own ("Module01\").
    int RedirectingModules = 0;
    int Views = 50;
    int Procedures = 50;
    int Scripts = 100;
    // Every SQL text and relation runs on a real Firebird database in the persistence-framework
    // layout: relations go from two plain columns LINKCLASS and LINKID to the referenced table's
    // CLASS and ID, procedures count rows, the first procedure is a system one ("QxF$"), scripts
    // before a table or the database read no table, and the settings turn the system triggers on.
    bool ForBuild = false;
};

struct GeneratedDictionary {
    int Files = 0;
    qint64 Bytes = 0;
    QStringList TableIds;    // class names, the first being TVtPermaObject
    QStringList PhNames;     // their physical names, in the same order
    QStringList Names;       // every name of the one name space (tables, indexes, relations, ...)
    QStringList Procedures;  // the procedures' names (SpLgName), in order
    QStringList Views;       // the views' names (ViLgName), in order
};

// Writes a dictionary of `shape` into the (existing, empty) root folder: settings, lookups,
// modules listing their members, TVtPermaObject (ID, DX) and classes derived from it with fields
// of every allowed type, references, containers with their details, primary, unique and
// descending indexes, relations, generic triggers and layouts, then views, procedures and
// scripts (of the four types in turn) spread over the modules, each member's file in its module's
// repository folder.
GeneratedDictionary GenerateDictionary(const QString& root, const DictionaryShape& shape);

}  // namespace corvix::test
