/*
 * Builds the on-disk fixture for the user guide tests, in two independent writers. One writes a
 * dictionary folder: a settings file, the lookup objects, six table objects with their fields, and
 * a module that lists every table. The other opens an XML persistence connector on a config folder
 * and stores a catalogue of functions, then menu items that point at those functions and at one
 * another. The tables pass through an optional callback before they are written, so a test can
 * alter the dictionary without copying this setup.
 */
#include "UserGuideFixture.h"

#include "PermaXMLBroker.h"
#include "PermaXMLFiles.h"
#include "QxModel.h"

#include <QDir>
#include <QFile>

#include <map>

namespace corvix::test {

namespace {

// Turns a UTF-8 literal into a QString, so every name and text below goes through one conversion.
QString Str(const char* text)
{
    return QString::fromUtf8(text);
}

}  // namespace

void WriteUserGuideDictionary(const QString& dictFolder, const std::function<void(QList<DictObject>& tables)>& change)
{
    // mkpath creates the folder and any missing parents, so the writes below do not fail on a
    // fresh temporary root.
    QDir().mkpath(dictFolder);
    QFile settings(QDir(dictFolder).filePath(QStringLiteral("Corvix.ini")));
    settings.open(QIODevice::WriteOnly);
    // Only the exact NAME line of the generated settings text is renamed; if that line differs,
    // the settings are written unchanged.
    settings.write(DictSettingsFileText().replace("NAME=Generated dictionary", "NAME=Guide {test}"));
    settings.close();
    for (const DictObject& lookup : DictLookupObjects())
        WriteDictObject(dictFolder, lookup);

    DictObject customer = DictTable(Str("TCustomer"), Str("TVtPermaObject"), Str("Sales"), 1);
    // The tests read this note back through unrtf, so its CRLF, backslashes and braces must
    // survive escaping intact.
    customer.Set("Description", "Customers").Set("Note", "Main customers\r\nKept in C:\\Data\\{x}");
    AddDictField(customer, DictFieldShape(Str("Name")).Length(40).Require().DefaultValue(Str("N\\A")))
        .Set("Description", "Name {first\\last}")
        .Set("FldEditCap", "Name");
    AddDictField(customer, DictFieldShape(Str("Category"), 28).Refer(Str("TCategory")));
    AddDictField(customer, DictFieldShape(Str("Orders"), 29).Refer(Str("TSale")));
    AddDictField(customer, DictFieldShape(Str("Secret")).Length(8)).Set("FldHidden", true);
    AddDictField(customer, DictFieldShape(Str("Score"), 3).Limits(0, 100));
    DictObject order = DictTable(Str("TSale"), Str("TVtPermaObject"), Str("Sales"), 2);
    order.Set("Description", "Sales orders");
    AddDictField(order, DictFieldShape(Str("Number"), 3).DefaultValue(Str("1")));
    // The second Refer argument names the field on the other table, which ties Customer back to
    // TCustomer's Orders.
    AddDictField(order, DictFieldShape(Str("Customer"), 28).Refer(Str("TCustomer"), Str("Orders")));
    DictObject category = DictTable(Str("TCategory"), Str("TVtPermaObject"), Str("Sales"), 3);
    category.Set("Description", "Categories").Set("TabInMem", true).Set("TimRecords", "A|Alpha\r\nB|Beta");
    AddDictField(category, DictFieldShape(Str("Code")).Length(2));
    AddDictField(category, DictFieldShape(Str("Title")).Length(20));
    DictObject vtpo = DictTable(Str("TVtpo"), Str("TVtPermaObject"), Str("Sales"), 4);
    vtpo.Set("Description", "Framework objects");
    DictObject archive = DictTable(Str("TArchive"), Str("TVtPermaObject"), Str("Sales"), 5);
    archive.Set("Description", "Archive");
    AddDictField(archive, DictFieldShape(Str("Label")).Length(12));
    DictObject zero = DictTable(Str("TZero"), Str("TVtPermaObject"), Str("Sales"), 0);
    zero.Set("Description", "Without help");
    QList<DictObject> tables = {customer, order, category, vtpo, archive, zero};
    // The callback runs after the tables are built but before module membership and writing, so
    // its edits reach both; tables[0] is TCustomer and tables[4] is TArchive.
    if (change)
        change(tables);

    DictObject sales = DictModule(Str("Sales"));
    for (const DictObject& table : tables) {
        AddModuleMember(sales, table.ClassName, table.Id);
        WriteDictObject(dictFolder, table);
    }
    // The module is written last, once every member has been added.
    WriteDictObject(dictFolder, sales);
}

void WriteUserGuideCatalogue(const QString& configFolder)
{
    QDir().mkpath(configFolder);
    TXMLFilesAccessor accessor;
    accessor.SetRootFolder(configFolder);
    TPermaXMLConnector connector;
    connector.SetConnection(&accessor);
    // The connector must be connected before NewPermaObject and Store are used on it.
    connector.Connect();

    // The maps keep each holder alive until Disconnect, since menu items store raw pointers from
    // Get().
    std::map<QString, TPermaHolder<TQxFunction>> functions;
    const auto function = [&](const char* id, const char* className, int helpContext) {
        auto made = NewPermaObject<TQxFunction>(&connector);
        made->SetId(Str(id));
        made->SetDescription(Str("Function ") + Str(className));
        made->SetPOClassName(Str(className));
        made->SetHelpContext(helpContext);
        made->Store();
        functions[Str(id)] = std::move(made);
    };
    function("F_CUST", "TQxCustomer", 0);
    function("F_ZERO", "TZero", 0);
    function("F_GONE", "TGone", 0);
    function("F_CAT", "TCategory", 777);

    std::map<QString, TPermaHolder<TQxMenuItem>> items;
    const auto item = [&](const char* id, const char* description, const char* functionId, int rootIndex,
                          std::initializer_list<const char*> subItems) {
        auto made = NewPermaObject<TQxMenuItem>(&connector);
        made->SetId(Str(id));
        made->SetDescription(Str(description));
        made->SetRootIndex(rootIndex);
        // An empty function id leaves the item without a function, as the M_ and separator entries
        // need.
        if (*functionId)
            made->SetID_Function(functions.at(Str(functionId)).Get());
        for (const char* sub : subItems)
            made->AddSubItems(items.at(Str(sub)).Get());
        made->Store();
        items[Str(id)] = std::move(made);
    };
    // Call order is the catalogue order; the tests expect equal RootIndex values to keep it, so
    // M_MAIN stays before M_EXTRA.
    item("I_CUST", "Clienti", "F_CUST", 0, {});
    item("I_CUST2", "Clienti ancora", "F_CUST", 0, {});
    item("I_GONE", "Sparito", "F_GONE", 0, {});
    item("I_AFTER", "Dopo", "F_CAT", 0, {});
    item("I_MORE", "Altro", "F_ZERO", 0, {"I_CUST2", "I_GONE", "I_AFTER"});
    item("M_MAIN", "Anagrafiche", "", 2, {"I_CUST", "I_MORE"});
    item("M_EXTRA", "Extra", "", 2, {});
    item("I_HIDDEN", "Nascosta", "F_CUST", 0, {});
    item("I_SEP", "Separatore", "", 0, {"I_HIDDEN"});
    item("I_CAT", "Categorie", "F_CAT", 0, {});
    item("M_TABLES", "Tabelle {base}", "", 1, {"I_SEP", "I_CAT"});
    item("I_CUST3", "Clienti nascosti", "F_CUST", 0, {});
    item("M_NONE", "Nascosto", "", 0, {"I_CUST3"});
    // Disconnect comes only after every object has been stored.
    connector.Disconnect();
}

}  // namespace corvix::test
