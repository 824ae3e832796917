// Model units generated from the dictionary: the file of each module, the attribute of each field
// (type table, references, containers, translations, storage names), the result log, the stops
// and failures of a run, a golden unit, and every unit compiled by fpc.
#include <QPushButton>
#include <QTest>
#include "CheckedMath.h"
#include "DCorvix.h"
#include "DCorvixUnits.h"
#include "DesignerStartup.h"
#include "DesignerTestUtils.h"
#include "DictionaryFolder.h"
#include "DictionaryGenerator.h"
#include "DictionaryObjects.h"
#include "FDesignerMessages.h"
#include "FElencoModelliEnt.h"
#include "MDictionary.h"
#include "PermaXMLBroker.h"
#include "TestUtils.h"
#include "UnitMakerFixtures.h"
#include "VtPermaSelector.h"
#include "VtUnitMaker.h"
#include "WexgGlobal.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QScopedValueRollback>

#include <gtest/gtest.h>

using namespace corvix;
namespace ut = corvix::vtunitmaker_enums;

namespace {

// Folder of the Pascal stub units that the compile checks build against, relative to the test's
// working directory.
const QString kStubs = QStringLiteral("../codegen/pascal");

// What a fixture may break on purpose.
struct Faults {
    bool missingReference = false;  // TPurchase.Supplier refers to a class the dictionary lacks
    bool wrongContainer = false;    // TPurchaseRow.Master names a container TPurchase does not have
    // The overflow test passes 214748 and 214749 here; the default of 2 is harmless.
    int orderHelp = 2;              // TPurchase's help number
    QString partiesSource = QStringLiteral(".\\units\\");  // PARTIES' source path
};

// Modules EMPTY (no tables), ORDERS (using PARTIES), PARTIES and ZETA, in that order, their units
// below the folder in "units". ORDERS holds TVtPermaObject, TPurchase (a localized
// description and notes, a reference to TCustomer, an embedded TAddress, the container of its
// TPurchaseRow rows, masks and defaults), TPurchaseRow and TAddress; PARTIES TCustomer; ZETA TZeta.
void WriteOrders(const QString& root, const Faults& faults = {})
{
    // The settings file is written first, then the lookup objects, before any module or table.
    QFile settings(QDir(root).filePath(QStringLiteral("Corvix.ini")));
    settings.open(QIODevice::WriteOnly);
    settings.write(test::DictSettingsFileText());
    settings.close();
    for (const test::DictObject& lookup : test::DictLookupObjects())
        test::WriteDictObject(root, lookup);
    using test::AddDictField;
    using test::DictFieldShape;
    QList<test::DictObject> modules;
    for (const char* name : {"Empty", "Orders", "Parties", "Zeta"})
        modules << test::DictModule(QString::fromLatin1(name)).Set("SourcePath", ".\\units\\");
    modules[2].Set("SourcePath", faults.partiesSource);
    modules[1].Set("InterfUses", "Parties");
    // Lists the table's class name and id as a member of the module, then writes the table. The
    // modules themselves are written only at the end, once all their members are added.
    const auto write = [&](test::DictObject& table, int module) {
        test::AddModuleMember(modules[module], table.ClassName, table.Id);
        test::WriteDictObject(root, table);
    };

    // The last argument is the help number; the tables pass 1 to 6, except TPurchase, which takes
    // the faults' number.
    test::DictObject base = test::DictTable(QStringLiteral("TVtPermaObject"), QString(), QStringLiteral("Orders"), 1);
    AddDictField(base, DictFieldShape(QStringLiteral("Id")).Length(32).Require());
    AddDictField(base, DictFieldShape(QStringLiteral("DX")).Length(200).Require());
    write(base, 1);

    test::DictObject order = test::DictTable(QStringLiteral("TPurchase"), QStringLiteral("TVtPermaObject"),
                                             QStringLiteral("Orders"), faults.orderHelp);
    order.Set("Description", "Ordine").Set("Description2", "Order");
    AddDictField(order, DictFieldShape(QStringLiteral("Id")).Length(32).Require().Inherit());
    // The description is the class's own here: localized, it gets accessors of its own.
    AddDictField(order, DictFieldShape(QStringLiteral("DX")).Length(200).Require()).Set("FldLocalized", true);
    AddDictField(order, DictFieldShape(QStringLiteral("Number"), 3).Require());
    // "=Date" is an expression; the attribute test expects it to yield no default value.
    AddDictField(order, DictFieldShape(QStringLiteral("OrderDate"), 9).DefaultValue(QStringLiteral("=Date")));
    AddDictField(order, DictFieldShape(QStringLiteral("DeliveryTime"), 10));
    // The limits 0 to 100000 give the attribute its maximum of 100000.
    AddDictField(order, DictFieldShape(QStringLiteral("Total"), 7).Limits(0, 100000).DefaultValue(QStringLiteral("0")));
    AddDictField(order, DictFieldShape(QStringLiteral("Code")).Length(8))
        .Set("FldEdtMask", ">LL-0000;1;_")
        .Set("FldDspFmt", "ABC0123456789-");
    // Type 28 with a plain class gives a reference; with TAddress, the test expects a part
    // instead.
    AddDictField(order, DictFieldShape(QStringLiteral("Customer"), 28).Refer(QStringLiteral("TCustomer")));
    AddDictField(order, DictFieldShape(QStringLiteral("Address"), 28).Refer(QStringLiteral("TAddress")));
    // Type 29 gives the list of references, whose container the attribute test checks as
    // PURCHASEROW.
    AddDictField(order, DictFieldShape(QStringLiteral("Lines"), 29).Refer(QStringLiteral("TPurchaseRow")));
    AddDictField(order, DictFieldShape(QStringLiteral("Notes"), 16)).Set("FldLocalized", true);
    // TSupplier is never written to the folder, so this field fails and must leave no attribute
    // behind.
    if (faults.missingReference)
        AddDictField(order, DictFieldShape(QStringLiteral("Supplier"), 28).Refer(QStringLiteral("TSupplier")))
            .Set("FldLocalized", true);
    write(order, 1);

    test::DictObject row =
        test::DictTable(QStringLiteral("TPurchaseRow"), QStringLiteral("TVtPermaObject"), QStringLiteral("Orders"), 3);
    AddDictField(row, DictFieldShape(QStringLiteral("Id")).Length(32).Require().Inherit());
    AddDictField(row, DictFieldShape(QStringLiteral("DX")).Length(200).Require().Inherit());
    // The container must be a field of TPurchase: "Lines" is one, while "Items" is missing and
    // makes the field fail.
    AddDictField(row, DictFieldShape(QStringLiteral("Master"), 28)
                          .Require()
                          .Refer(QStringLiteral("TPurchase"), faults.wrongContainer ? "Items" : "Lines"));
    AddDictField(row, DictFieldShape(QStringLiteral("Quantity"), 6).Decimals(2));
    write(row, 1);

    test::DictObject address =
        test::DictTable(QStringLiteral("TAddress"), QStringLiteral("TVtPermaObject"), QStringLiteral("Orders"), 4);
    address.Set("TabCache", true);
    AddDictField(address, DictFieldShape(QStringLiteral("Street")).Length(60));
    write(address, 1);

    test::DictObject customer =
        test::DictTable(QStringLiteral("TCustomer"), QStringLiteral("TVtPermaObject"), QStringLiteral("Parties"), 5);
    AddDictField(customer, DictFieldShape(QStringLiteral("Id")).Length(32).Require().Inherit());
    AddDictField(customer, DictFieldShape(QStringLiteral("DX")).Length(200).Require().Inherit());
    AddDictField(customer, DictFieldShape(QStringLiteral("Name")).Length(40));
    write(customer, 2);

    test::DictObject zeta =
        test::DictTable(QStringLiteral("TZeta"), QStringLiteral("TVtPermaObject"), QStringLiteral("Zeta"), 6);
    AddDictField(zeta, DictFieldShape(QStringLiteral("Id")).Length(32).Require().Inherit());
    AddDictField(zeta, DictFieldShape(QStringLiteral("DX")).Length(200).Require().Inherit());
    write(zeta, 3);
    // Written last, so that each module already lists all of its members.
    for (const test::DictObject& module : modules)
        test::WriteDictObject(root, module);
}

// The open folder with the two datasets the generation walks.
class Generation {
public:
    // Opens the folder, connects both selectors to it without dictionary attributes, selects all
    // modules and all tables, and gives the generator pointers to both. Members are destroyed in
    // reverse order, so the generator goes before the selectors it points to, and the selectors
    // before the folder.
    explicit Generation(const QString& root)
    {
        dictionary.Open(root);
        // The connector must be set before the selectors are opened below.
        for (TVtPermaSelector* selector : {&tbModels, &tbTables}) {
            selector->SetGetDictionaryAttributes(false);
            selector->SetConnector(dictionary.Connector());
        }
        tbModels.SetObjectClassName(QStringLiteral("TDictModule"));
        tbModels.SetCommandText(QStringLiteral("SELECT * FROM TDictModule"));
        tbTables.SetObjectClassName(QStringLiteral("TDictTable"));
        tbTables.SetCommandText(QStringLiteral("SELECT * FROM TDictTable"));
        tbModels.Open();
        tbTables.Open();
        generator.tbModels = &tbModels;
        generator.tbTables = &tbTables;
    }
    // Closes the selectors in reverse order of opening, while the folder is still open.
    ~Generation()
    {
        tbTables.Close();
        tbModels.Close();
    }

    TDictionaryFolder dictionary;
    TVtPermaSelector tbModels;
    TVtPermaSelector tbTables;
    TModelUnitGenerator generator;
};

// The class of that name in a maker filled for a table of the open folder, attribute by
// attribute as the run fills it.
struct FilledClass {
    // Adds one class to a fresh maker and fills it with an attribute for each field of the stored
    // table, through AddAttributeFromDictField with Italian and fixed options. A field that throws
    // EDictionaryError is recorded as "name:message", and the remaining fields still go through.
    FilledClass(Generation& g, const QString& className, const QString& languages)
    {
        poClass = maker.Classes()->Add();
        poClass->SetPOClassName(className);
        // Reads the table by class name; the holder keeps it alive while its fields are used.
        table = dictionary::RetrieveStored<TDictTable>(g.dictionary.Connector(), className);
        for (int i = 0; i < table->DictFieldCount(); ++i) {
            TDictField* field = table->GetDictFields(i);
            try {
                g.generator.AddAttributeFromDictField(field, poClass, field->GetFldPhName(), field->GetFldLgName(),
                                                      false, mlItalian, false, ut::atNone, 0, false, false, false);
            } catch (const EDictionaryError& e) {
                errors << field->GetFldLgName() + u':' + e.Message();
            }
        }
    }
    // A linear search by attribute name that returns nullptr when no attribute has that name.
    const TVtPOAttribute* Attribute(const QString& name) const
    {
        for (int i = 0; i < poClass->AttributeList()->Count(); ++i)
            if (poClass->AttributeList()->Items(i)->AttributeName() == name)
                return poClass->AttributeList()->Items(i);
        return nullptr;
    }
    TVtUnitMaker maker;
    TVtPOClass* poClass = nullptr;
    TPermaHolder<TDictTable> table;
    QStringList errors;
};

class UnitGenerationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitializeLibraryUnits(); }
    // The dictionary folder with a trailing slash, as GeneraPOUnits takes it.
    QString Dir() const { return folder.Path() + u'/'; }
    QString Units() const { return folder.Path() + QStringLiteral("/units/"); }

    test::TempFolder folder;
};

TEST_F(UnitGenerationTest, TheUnitFileFollowsTheSourcePath)
{
    const struct {
        const char* sourcePath;
        const char* expected;
    } cases[] = {
        {"", "/dict/Sales.pas"},
        {"..\\src\\", "/dict/../src/Sales.pas"},
        {".\\units\\", "/dict/./units/Sales.pas"},
        {"/opt/out/", "/opt/out/Sales.pas"},
        {"out\\", "out/Sales.pas"},  // a path of its own, not below the folder
    };
    // With no path the unit goes into the dictionary folder. A relative path is appended to the
    // folder with its backslashes turned to slashes, and a path starting with a slash replaces the
    // folder.
    for (const auto& c : cases)
        EXPECT_EQ(
            ModuleUnitFileName(QStringLiteral("/dict/"), QString::fromLatin1(c.sourcePath), QStringLiteral("Sales")),
            QString::fromLatin1(c.expected))
            << c.sourcePath;
}

TEST_F(UnitGenerationTest, EveryFieldTypeCodeHasItsAttributeType)
{
    QMap<int, ut::TPOAttributeType> expected;
    const auto put = [&](ut::TPOAttributeType type, std::initializer_list<int> codes) {
        for (int code : codes)
            expected[code] = type;
    };
    // Codes are grouped by the attribute type they must give; any code not listed must give
    // atUnknown.
    put(ut::atString, {1, 13, 17, 19, 23, 24, 27, 30, 31, 35, 38});
    put(ut::atInteger, {2, 3, 4, 14, 25, 42, 43, 44});
    put(ut::atFloat, {6, 8, 37, 45});
    put(ut::atCurrency, {7});
    put(ut::atBoolean, {5});
    put(ut::atDateTime, {9, 10, 11, 36, 40, 41});
    put(ut::atBlob, {15});
    put(ut::atMemo, {16, 39});
    // Covers every code from 0 to 51, then the values just outside that range, 52 and -1.
    for (int code = 0; code <= 51; ++code)
        EXPECT_EQ(AttributeTypeOfFieldType(code), expected.value(code, ut::atUnknown)) << code;
    EXPECT_EQ(AttributeTypeOfFieldType(52), ut::atUnknown);
    EXPECT_EQ(AttributeTypeOfFieldType(-1), ut::atUnknown);

    // References: a plain class gives a reference or references, an embedded one a part or parts.
    WriteOrders(folder.Path());
    Generation g(folder.Path());
    // TPurchase's fields turned into attributes; no field of the fault-free fixture fails.
    FilledClass order(g, QStringLiteral("TPurchase"), QStringLiteral("ITA"));
    EXPECT_TRUE(order.errors.isEmpty()) << order.errors.join(u'\n').toStdString();
    EXPECT_EQ(order.Attribute(QStringLiteral("Customer"))->AttributeType(), ut::atReference);
    EXPECT_EQ(order.Attribute(QStringLiteral("Customer"))->ReferenceClass(), QStringLiteral("TCustomer"));
    EXPECT_EQ(order.Attribute(QStringLiteral("Address"))->AttributeType(), ut::atPart);
    EXPECT_EQ(order.Attribute(QStringLiteral("Lines"))->AttributeType(), ut::atReferences);
    // TPurchaseRow gives the container PURCHASEROW, the same name the stop test sees reported for
    // that table.
    EXPECT_EQ(order.Attribute(QStringLiteral("Lines"))->AttributeContainer(), QStringLiteral("PURCHASEROW"));
    // The master attribute is the field of TPurchaseRow that refers back to TPurchase.
    EXPECT_EQ(order.Attribute(QStringLiteral("Lines"))->AttributeMasterAttr(), QStringLiteral("Master"));
    FilledClass row(g, QStringLiteral("TPurchaseRow"), QStringLiteral("ITA"));
    // The reverse side names the container field on TPurchase.
    EXPECT_EQ(row.Attribute(QStringLiteral("Master"))->ReferenceContainer(), QStringLiteral("Lines"));
    // Masks, valid characters, defaults and null.
    const TVtPOAttribute* date = order.Attribute(QStringLiteral("OrderDate"));
    // Type 9 gets the date mask and type 10 the time mask.
    EXPECT_EQ(date->AttributeEditMask(), QStringLiteral("!99/99/9999;1; "));
    EXPECT_EQ(date->AttributeDefValue(), QString());  // "=Date" is an expression, not a value
    EXPECT_TRUE(date->AttributeUseNull());
    EXPECT_EQ(order.Attribute(QStringLiteral("DeliveryTime"))->AttributeEditMask(), QStringLiteral("!99:99;1; "));
    EXPECT_EQ(order.Attribute(QStringLiteral("Total"))->AttributeDefValue(), QStringLiteral("0"));
    EXPECT_EQ(order.Attribute(QStringLiteral("Total"))->AttributeMaxValue(), 100000);
    EXPECT_EQ(order.Attribute(QStringLiteral("Code"))->AttributeEditMask(), QStringLiteral(">LL-0000;1;_"));
    EXPECT_EQ(order.Attribute(QStringLiteral("Code"))->AttributeValidChars(), QStringLiteral("ABC0123456789-"));
    EXPECT_EQ(order.Attribute(QStringLiteral("Code"))->AttributeSize(), 8);
    // An embedded class's own attributes have no storage name.
    FilledClass address(g, QStringLiteral("TAddress"), QStringLiteral("ITA"));
    EXPECT_EQ(address.Attribute(QStringLiteral("Street"))->StorageName(), QString());
    // Contrast: a field of a stored class gets a storage name, CODE for Code.
    EXPECT_EQ(order.Attribute(QStringLiteral("Code"))->StorageName(), QStringLiteral("CODE"));
}

TEST_F(UnitGenerationTest, ContainerStorageNamesFollowTheSettings)
{
    WriteOrders(folder.Path());
    Generation g(folder.Path());
    // The global settings are changed for each case and put back by the rollbacks when each
    // iteration ends.
    WexgGlobal::TProgramSettings& settings = WexgGlobal::ProgramSettings();
    const struct {
        bool useBlobNames;
        bool upperCase;
        const char* storageName;
        const char* expected;
    } cases[] = {
        {false, true, "LINES", ""},            // no storage names for containers
        {true, true, "LineList", "LINELIST"},  // differing from the name: upper-cased
        {true, true, "LINES", "LINES"},        // differing only in case: as it is
        {true, true, "Lines", ""},             // the name itself
        {true, false, "LineList", "LineList"},
        {true, false, "Lines", ""},
    };
    TPermaHolder<TDictTable> order =
        dictionary::RetrieveStored<TDictTable>(g.dictionary.Connector(), QStringLiteral("TPurchase"));
    TDictField* rows = order->GetFieldByName(QStringLiteral("Lines"));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.storageName) + (c.useBlobNames ? " blob names" : "") +
                     (c.upperCase ? " upper" : ""));
        QScopedValueRollback<bool> blob(settings.UseBlobStorageNames, c.useBlobNames);
        QScopedValueRollback<bool> upper(settings.StorageUpperCase, c.upperCase);
        TVtUnitMaker maker;
        TVtPOClass* poClass = maker.Classes()->Add();
        // The case's storage name is passed in place of the physical name, and the logical name
        // stays "Lines", which it is compared against. For example, "LineList" differs and is
        // upper-cased to "LINELIST", while "Lines" equals the name and gives none.
        g.generator.AddAttributeFromDictField(rows, poClass, QString::fromLatin1(c.storageName),
                                              QStringLiteral("Lines"), false, mlItalian, false, ut::atNone, 0, false,
                                              false, false);
        // Items(0) is the only attribute, since each case starts from a new class.
        EXPECT_EQ(poClass->AttributeList()->Items(0)->StorageName(), QString::fromLatin1(c.expected));
    }
}

TEST_F(UnitGenerationTest, LocalizedFieldsGetOneTranslationPerDataLanguage)
{
    WriteOrders(folder.Path());
    // Two codes: the field's own attribute and one hidden translation per code, in the
    // languages' order whatever the list's; one code: the field alone.
    for (const char* languages : {"ENG;ITA", "ITA"}) {
        SCOPED_TRACE(languages);
        // More than one data language exactly when the list holds a semicolon.
        const bool many = QString::fromLatin1(languages).contains(u';');
        Generation g(folder.Path());
        // Each list gets its own open folder and generator, and the run rewrites Orders.pas.
        ASSERT_TRUE(g.generator.GeneraPOUnits({}, QStringLiteral("Qx"), Dir(), QString::fromLatin1(languages)));
        const QString unit = QString::fromLatin1(test::FileBytes(Units() + QStringLiteral("Orders.pas")));
        // With two codes, each localized field (DX and Notes) has an ITA_ and an ENG_ translation;
        // with one code, there are none.
        for (const char* name : {"ITA_DX", "ENG_DX", "ITA_Notes", "ENG_Notes"})
            EXPECT_EQ(unit.contains(QString::fromLatin1(name)), many) << name;
        if (many) {
            // ITA comes before ENG even though the list names ENG first.
            EXPECT_LT(unit.indexOf(QStringLiteral("ITA_Notes")), unit.indexOf(QStringLiteral("ENG_Notes")));
        }
        // No language outside the list appears.
        EXPECT_FALSE(unit.contains(QStringLiteral("DEU_")));
    }
}

TEST_F(UnitGenerationTest, FieldErrorsBecomeLogLinesAndLeaveNoHalfAttribute)
{
    // Both the missing reference and the wrong container, giving the run exactly two field errors.
    WriteOrders(folder.Path(), Faults{true, true});
    Generation g(folder.Path());
    ASSERT_TRUE(g.generator.GeneraPOUnits({}, QStringLiteral("Qx"), Dir(), QStringLiteral("ITA;ENG")));
    // The wrong-container message names the field upper-cased, MASTER, and the missing container,
    // Items; it becomes the reason inside Master's attribute failure.
    const QString wrongContainer = WexgGlobal::MsgErrRiferimentoContenitore()(
        QStringLiteral("TPurchaseRow"), QStringLiteral("MASTER"), QStringLiteral("Items"), QStringLiteral("TPurchase"));
    const QStringList expected = {
        WexgGlobal::MsgErrGenerazioneAttributoFallita()(QStringLiteral("Supplier"), QStringLiteral("TPurchase"),
                                                        QStringLiteral("Unknown attribute type.")),
        WexgGlobal::MsgErrGenerazioneAttributoFallita()(QStringLiteral("Master"), QStringLiteral("TPurchaseRow"),
                                                        wrongContainer),
    };
    // The errors, then what the run wrote (the folder made as it went) and its summary.
    const QStringList log = g.generator.LogResult()->ToStringList();
    // The two errors come first, in table order: TPurchase's before TPurchaseRow's.
    EXPECT_EQ(log.mid(0, 2), expected);
    const QStringList written = g.generator.WrittenFiles();
    EXPECT_TRUE(written.contains(Units() + QStringLiteral("Orders.pas")));
    EXPECT_TRUE(written.contains(Units() + QStringLiteral("ZetaConsts.pas")));
    QStringList writtenLines;
    for (const QString& file : written) {
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
        writtenLines << FDesignerMessages::MsgUnitScritta()(file);
    }
    // One "unit written" line per file, in the order WrittenFiles lists them.
    EXPECT_EQ(log.mid(2, written.size()), writtenLines);
    // Exactly one line follows those, the summary.
    ASSERT_EQ(log.size(), 2 + written.size() + 1);
    const QRegularExpression summary(
        QStringLiteral("^Generazione terminata in \\d+[.,]\\d secondi: (\\d+) unit scritte, 2 errori$"));
    const QRegularExpressionMatch match = summary.match(log.last());
    ASSERT_TRUE(match.hasMatch()) << log.last().toStdString();
    EXPECT_EQ(match.captured(1).toInt(), written.size());
    EXPECT_EQ(g.generator.Errors(), 2);
    EXPECT_EQ(g.generator.Warnings(), 0);
    // The units are written without the failed attributes, nor the failed field's translations,
    // and they compile.
    const QString unit = QString::fromLatin1(test::FileBytes(Units() + QStringLiteral("Orders.pas")));
    EXPECT_FALSE(unit.contains(QStringLiteral("Supplier")));
    EXPECT_TRUE(unit.contains(QStringLiteral("Quantity")));
    // An empty string from CompileUnits means the compiler reported nothing.
    EXPECT_EQ(test::CompileUnits(Units(), {QStringLiteral("Orders")}, kStubs), QString());
    // A new run starts a new log.
    Generation again(folder.Path());
    // Logged before the run and dropped by it: the count is 2, from the faults still in the
    // folder, not 3.
    again.generator.AddLogError(QStringLiteral("old"));
    ASSERT_TRUE(again.generator.GeneraPOUnits({}, QStringLiteral("Qx"), Dir(), QStringLiteral("ITA")));
    EXPECT_EQ(again.generator.Errors(), 2);
}

TEST_F(UnitGenerationTest, AStopEndsTheRunBeforeTheModuleInProgress)
{
    WriteOrders(folder.Path());
    Generation g(folder.Path());
    QStringList reported;
    // The callback is asked for each table; returning false stops the run, and GeneraPOUnits then
    // returns false.
    const bool finished = g.generator.GeneraPOUnits(
        [&](const QString& operation, int step) {
            // Every table is reported as step 1.
            EXPECT_EQ(step, 1);
            reported << operation;
            // CUSTOMER is PARTIES' only table, so stopping there leaves PARTIES in progress.
            return operation != QLatin1String("CUSTOMER");
        },
        QStringLiteral("Qx"), Dir(), QStringLiteral("ITA"));
    EXPECT_FALSE(finished);
    // The base class is reported too, then passed over; ZETA is never visited.
    EXPECT_EQ(reported, QStringList({"ADDRESS", "PURCHASE", "PURCHASEROW", "VTPERMAOBJECT", "CUSTOMER"}));
    // EMPTY and ORDERS were finished before the stop; PARTIES was in progress and ZETA was never
    // reached.
    EXPECT_TRUE(QFile::exists(Units() + QStringLiteral("Empty.pas")));  // a module without tables
    EXPECT_TRUE(QFile::exists(Units() + QStringLiteral("Orders.pas")));
    EXPECT_FALSE(QFile::exists(Units() + QStringLiteral("Parties.pas")));
    EXPECT_FALSE(QFile::exists(Units() + QStringLiteral("Zeta.pas")));
    // The table list is whole again, on its first record.
    EXPECT_FALSE(g.tbTables.ControlsDisabled());
    EXPECT_EQ(g.tbTables.RecNo(), 1);
    // A module without tables has a unit without classes, and it compiles.
    const QString empty = QString::fromLatin1(test::FileBytes(Units() + QStringLiteral("Empty.pas")));
    EXPECT_FALSE(empty.contains(QStringLiteral(" = class(")));
    EXPECT_EQ(test::CompileUnits(Units(), {QStringLiteral("Empty")}, kStubs), QString());
}

TEST_F(UnitGenerationTest, AFailureEndsTheRunAndKeepsTheUnitsWritten)
{
    // PARTIES' folder lies below a file: it cannot be made, and the error names it.
    Faults faults;
    // Corvix.ini is the file WriteOrders writes, so no folder can be made below it.
    faults.partiesSource = folder.Path() + QStringLiteral("/Corvix.ini/units/");
    WriteOrders(folder.Path(), faults);
    Generation g(folder.Path());
    try {
        g.generator.GeneraPOUnits({}, QStringLiteral("Qx"), Dir(), QStringLiteral("ITA"));
        // Reached only if GeneraPOUnits returns without throwing.
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        // The message names the folder without its trailing slash, and the module.
        EXPECT_EQ(e.Message(), QStringLiteral("Impossibile creare la cartella \"%1/Corvix.ini/units\" delle unit del "
                                              "modulo \"Parties\"")
                                   .arg(folder.Path()));
    }
    // ORDERS, which comes before PARTIES, keeps its unit; ZETA, which comes after, gets none.
    EXPECT_TRUE(QFile::exists(Units() + QStringLiteral("Orders.pas")));
    EXPECT_FALSE(QFile::exists(Units() + QStringLiteral("Zeta.pas")));
    // After a failure too, the table list is enabled again and back on record 1.
    EXPECT_FALSE(g.tbTables.ControlsDisabled());
    EXPECT_EQ(g.tbTables.RecNo(), 1);
}

TEST_F(UnitGenerationTest, AHelpNumberWhoseContextOverflowsWritesNoUnit)
{
    // 214748 gives 2147480000, as the unit must show, which fits below 2147483647; 214749 would
    // give 2147490000, which does not.
    for (const int help : {214748, 214749}) {
        SCOPED_TRACE(help);
        // A folder of its own for each number, so the failing run cannot find the passing run's
        // unit.
        test::TempFolder root;
        WriteOrders(root.Path(), Faults{false, false, help});
        Generation g(root.Path());
        const QString unit = root.Path() + QStringLiteral("/units/Orders.pas");
        if (help == 214748) {
            ASSERT_TRUE(g.generator.GeneraPOUnits({}, QStringLiteral("Qx"), root.Path() + u'/', QStringLiteral("ITA")));
            EXPECT_TRUE(QString::fromLatin1(test::FileBytes(unit)).contains(QStringLiteral("2147480000")));
        } else {
            EXPECT_THROW(g.generator.GeneraPOUnits({}, QStringLiteral("Qx"), root.Path() + u'/', QStringLiteral("ITA")),
                         EIntOverflow);
            // The overflow leaves no Orders.pas, not even a partial one.
            EXPECT_FALSE(QFile::exists(unit));
        }
    }
}

TEST_F(UnitGenerationTest, TheOrdersUnitIsTheGoldenOne)
{
    WriteOrders(folder.Path());
    Generation g(folder.Path());
    ASSERT_TRUE(g.generator.GeneraPOUnits({}, QStringLiteral("Qx"), Dir(), QStringLiteral("ITA;ENG")));
    const QByteArray written = test::FileBytes(Units() + QStringLiteral("Orders.pas"));
    const QString golden = QStringLiteral("golden/Orders.pas");
    // With CORVIX_WRITE_GOLDEN set, this run's output replaces the golden file first, so the
    // comparison then holds by construction.
    if (qEnvironmentVariableIsSet("CORVIX_WRITE_GOLDEN")) {
        QFile file(golden);
        file.open(QIODevice::WriteOnly);
        file.write(written);
    }
    EXPECT_EQ(written, test::FileBytes(golden));
    // Orders and its resource unit, plus every unit whose name starts with M.
    QStringList units = {QStringLiteral("Orders"), QStringLiteral("OrdersConsts")};
    for (const QString& name : QDir(Units()).entryList({QStringLiteral("M*.pas")}, QDir::Files))
        units << QFileInfo(name).completeBaseName();
    EXPECT_EQ(test::CompileUnits(Units(), units, kStubs), QString());
}

// The units of a whole dictionary, compiled module after module: those of the sample and those of
// a generated one of 200 classes with two data languages.
TEST_F(UnitGenerationTest, EveryUnitCompiles)
{
    const QString sample = folder.Path() + QStringLiteral("/sample");
    // Copies the whole samples tree, so the run writes into the temporary folder and not into the
    // samples.
    QDirIterator it(QDir(QStringLiteral("../../samples")).absolutePath(), QDir::Files, QDirIterator::Subdirectories);
    const QDir from(QDir(QStringLiteral("../../samples")).absolutePath());
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = sample + u'/' + from.relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
    QDir(sample + QStringLiteral("/Units")).removeRecursively();  // units a run on the sample itself left
    const QString generated = folder.Path() + QStringLiteral("/generated");
    QDir().mkpath(generated);
    test::DictionaryShape shape;
    shape.Classes = 200;
    // One module: classes refer to the one before them, which other modules would make a circle
    // of units.
    shape.Modules = 1;
    test::GenerateDictionary(generated, shape);
    struct Case {
        QString root;
        QString languages;
        QString units;
    };
    for (const Case& c : {Case{sample, QStringLiteral("ITA"), QStringLiteral("/Units")},
                          Case{generated, QStringLiteral("ITA;ENG"), QStringLiteral("/../src")}}) {
        SCOPED_TRACE(c.root.toStdString());
        Generation g(c.root);
        ASSERT_TRUE(g.generator.GeneraPOUnits({}, QStringLiteral("Qx"), c.root + u'/', c.languages));
        EXPECT_EQ(g.generator.Errors(), 0) << g.generator.LogResult()->Text().toStdString();
        // The units stand in the folder the modules name, made by the run: "Units" in the sample,
        // "..\src\" beside the generated one. Every model unit is compiled with its resource unit,
        // and the first child units (each compiled alone, they would take minutes).
        const QString units = QFileInfo(c.root + c.units).absoluteFilePath() + u'/';
        QStringList names;
        // Each module's model unit and its Consts unit, in the order of the module list.
        for (g.tbModels.First(); !g.tbModels.Eof(); g.tbModels.Next()) {
            const QString module = g.tbModels.FieldByName(QStringLiteral("ModName"))->AsString();
            names << module << module + QStringLiteral("Consts");
        }
        QStringList children = QDir(units).entryList({QStringLiteral("M*.pas")}, QDir::Files, QDir::Name);
        for (const QString& child : children.mid(0, 3))
            names << QFileInfo(child).completeBaseName();
        ASSERT_FALSE(names.isEmpty());
        EXPECT_EQ(test::CompileUnits(units, names, kStubs), QString());
        // This case's units are deleted once compiled.
        for (const QString& name : QDir(units).entryList(QDir::Files))
            QFile::remove(units + name);
    }
}

// The data module runs the generation over its own datasets, and the module pick list reads its
// connector.
TEST_F(UnitGenerationTest, TheDataModuleGeneratesOverItsDatasets)
{
    // Only the missing reference, so the run logs exactly one error.
    WriteOrders(folder.Path(), Faults{true, false});
    // Both globals are changed by the data module and are put back when the test ends.
    test::Override<QString> dictionaryDir{WexgGlobal::DictionaryDir,
                                          [](const QString& s) { WexgGlobal::DictionaryDir() = s; }};
    test::Override<WexgGlobal::TProgramSettings> settings{
        WexgGlobal::ProgramSettings, [](const WexgGlobal::TProgramSettings& s) { WexgGlobal::ProgramSettings() = s; }};
    TdmCorvix dm;
    dm.SetDictionaryDir(folder.Path());
    dm.OpenXMLRepository(folder.Path());
    // Logged before the run and dropped by it: Errors is 1, from Supplier alone.
    dm.AddLogError(QStringLiteral("earlier"));
    ASSERT_TRUE(dm.GeneraPOUnits({}, QStringLiteral("Qx"), dm.DictionaryDir(), QStringLiteral("ITA;ENG")));
    EXPECT_EQ(dm.Errors(), 1);
    // One error line, one line for each written unit, and the summary.
    EXPECT_EQ(dm.LogResult()->Count(), 1 + dm.UnitGenerator()->WrittenFiles().size() + 1);
    for (const char* unit : {"Empty", "Orders", "Parties", "Zeta"})
        EXPECT_TRUE(QFile::exists(Units() + QString::fromLatin1(unit) + QStringLiteral(".pas"))) << unit;
    EXPECT_EQ(dm.tbTables()->RecNo(), 1);

    // A partial name, "pa"; confirming the pick list with OK turns it into "Parties".
    QString moduleName = QStringLiteral("pa");
    // Registered before the list opens; when the modal window appears, it presses OK on it.
    test::WhenModal([](QWidget* modal) {
        auto* form = qobject_cast<TfmElencoModelli*>(modal);
        ASSERT_NE(form, nullptr);
        QTest::mouseClick(form->bbOK, Qt::LeftButton);
    });
    EXPECT_TRUE(SelectModuleForClass(moduleName));
    EXPECT_EQ(moduleName, QStringLiteral("Parties"));
    // Closes the repository that the pick list read, while the module still exists.
    dm.CloseXMLRepository();
}

}  // namespace
