// The sweep of the main window's editors: on each page with data-aware controls, each enabled
// editor gets a new value through its own user events (text typed, a box or a radio button
// clicked, a drop-down opened and another item clicked or chosen by keys, a "..." button's list
// answered), Confirm is pressed, and the folder is opened afresh in a new data module and window:
// the editor shows the value chosen and only the object's files changed, the object's own holding
// the value in its element, or the editor refused it with one error and no file changed. Each row
// runs in a process of its own, so that a crash fails that row by name; every editor a page
// enables has a row.

#include "DCorvix.h"
#include "FElencoBase.h"
#include "FWexmoorEnt.h"
#include "MainRoadFixture.h"
#include "VtPermaExposer.h"
#include "VtPermaSelector.h"
#include "VtXButtonEdit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTabWidget>

#include <ostream>

using namespace corvix;

namespace {

// How a row changes its editor.
enum class TAct {
    Type,        // the text typed over the editor's own
    Tick,        // the box clicked
    Radio,       // the radio button of the caption clicked
    ListMouse,   // the drop-down opened and the item clicked
    ListKeys,    // Down pressed on the closed drop-down until the item shows
    PickDialog,  // the "..." button clicked and the list answered
};

struct TSweepRow {
    const char* name;    // the row's test name
    int sideBar;         // the side-bar item
    const char* page;    // the page's object name
    const char* master;  // the module, class, procedure, view or script
    const char* detail;  // the detail's name on a class's detail page; null on a master page
    const char* field;   // the editor's data field
    TAct act;
    // Typed, the caption clicked or the item chosen; in a "..." list, the name searched for.
    const char* value;
    // The files that change, relative to the folder, separated by ";": the object's own first (a
    // renamed object's new file), then its module's and its old file.
    const char* file;
    // What the object's file holds after the change, and did not before: the value in its element.
    // Null where its text cannot tell: the value is the default, which the file leaves out, or
    // another record of the file holds the same element.
    const char* stored;
    const char* waiting = nullptr;  // a known fault whose fix is on its way: the row waits
    const char* unset = nullptr;    // a text taken out of the object's file before the window opens
    bool derived = false;           // the field is worked out, its editor takes no typing
    const char* refusal = nullptr;  // the change is refused: a text of the one error
};

constexpr const char* kStock = "XMLModules/TDictModule.STOCK.1.xml";
constexpr const char* kMovement = "XMLClasses/TDictTable.TStockMovement.1.xml";
constexpr const char* kProduct = "XMLClasses/TDictTable.TProduct.1.xml";
constexpr const char* kCustomer = "Sales/XMLClasses/TDictTable.TCustomer.1.xml";
constexpr const char* kOrderRow = "Sales/XMLClasses/TDictTable.TOrderRow.1.xml";
constexpr const char* kSalesOrder = "Sales/XMLClasses/TDictTable.TSalesOrder.1.xml";
constexpr const char* kProcedure = "XMLStoredProc/TDictStoredProc.SpStockLevel.1.xml";
constexpr const char* kView = "Sales/XMLViews/TDictView.VOrderTotals.1.xml";
constexpr const char* kScript = "XMLScripts/TDictScript.ActProductDefaults.1.xml";

// clang-format off
const TSweepRow kRows[] = {
    // Modules.
    {"Module_MODNAME", 0, "tsModels", "Services", nullptr, "MODNAME", TAct::Type, "Service", nullptr, nullptr, nullptr, nullptr, false,
     "\"SERVICES\" non può cambiare nome finché gli appartengono: TServiceProduct"},
    {"Module_DESCRIPTION", 0, "tsModels", "Stock", nullptr, "DESCRIPTION", TAct::Type, "Goods kept", kStock, "<Description>Goods kept</Description>"},
    {"Module_CHILDUNITPREFIX", 0, "tsModels", "Stock", nullptr, "CHILDUNITPREFIX", TAct::Type, "Stk", kStock, "<ChildUnitPrefix>S</ChildUnitPrefix>"},
    {"Module_INTERFUSES", 0, "tsModels", "Stock", nullptr, "INTERFUSES", TAct::Type, "SysUtils", kStock, "<InterfUses>SysUtils</InterfUses>"},
    {"Module_INTERFCONSTS", 0, "tsModels", "Stock", nullptr, "INTERFCONSTS", TAct::Type, "Limit = 3;", kStock, "<InterfConsts>Limit = 3;</InterfConsts>"},
    {"Module_RESSTRINGS", 0, "tsModels", "Stock", nullptr, "RESSTRINGS", TAct::Type, "Hello = 'Hi';", kStock, "<ResStrings>Hello = &apos;Hi&apos;;</ResStrings>"},
    {"Module_IMPLEMUSES", 0, "tsModels", "Stock", nullptr, "IMPLEMUSES", TAct::Type, "Math", kStock, "<ImplemUses>Math</ImplemUses>"},
    // Classes.
    {"Class_TABLGNAME", 1, "tsTables", "TStockMovement", nullptr, "TABLGNAME", TAct::Type, "TStockMove", "XMLClasses/TDictTable.TStockMove.1.xml;" "XMLModules/TDictModule.STOCK.1.xml;" "XMLClasses/TDictTable.TStockMovement.1.xml", "<TabLgName>TStockMove</TabLgName>"},
    {"Class_TABPHNAME", 1, "tsTables", "TStockMovement", nullptr, "TABPHNAME", TAct::Type, "STOCKMOVES", kMovement, "<TabPhName>STOCKMOVES</TabPhName>"},
    {"Class_DESCRIPTION", 1, "tsTables", "TStockMovement", nullptr, "DESCRIPTION", TAct::Type, "Moves", kMovement, "<Description>Moves</Description>"},
    {"Class_ID_HELP", 1, "tsTables", "TStockMovement", nullptr, "ID_HELP", TAct::Type, "77", kMovement, "<Id_help>77</Id_help>"},
    {"Class_PARENTCLASSNAME", 1, "tsTables", "TStockMovement", nullptr, "PARENTCLASSNAME", TAct::PickDialog, "TCategory", kMovement, "<ParentClassName>TCategory</ParentClassName>"},
    {"Class_TABCACHE", 1, "tsTables", "TStockMovement", nullptr, "TABCACHE", TAct::Tick, nullptr, kMovement, "<TabCache>TRUE</TabCache>"},
    {"Class_TIMRECORDS", 1, "tsTables", "TStockMovement", nullptr, "TIMRECORDS", TAct::Type, "500", kMovement, "<TimRecords>500</TimRecords>"},
    {"Class_TABINMEM", 1, "tsTables", "TStockMovement", nullptr, "TABINMEM", TAct::Tick, nullptr, kMovement, "<TabInMem>TRUE</TabInMem>"},
    {"Class_DESCRIPTION2", 1, "tsTables", "TStockMovement", nullptr, "DESCRIPTION2", TAct::Type, "Movimenti", kMovement, "<Description2>Movimenti</Description2>"},
    {"Class_NOTE", 1, "tsTables", "TStockMovement", nullptr, "NOTE", TAct::Type, "A note", kMovement, "<Note>A note</Note>"},
    // Fields.
    {"Field_FLDLGNAME", 1, "tsFields", "TStockMovement", "Quantity", "FLDLGNAME", TAct::Type, "Amount", kMovement, "<FldLgName>Amount</FldLgName>"},
    {"Field_FLDPHNAME", 1, "tsFields", "TStockMovement", "Quantity", "FLDPHNAME", TAct::Type, "AMOUNT", kMovement, "<FldPhName>AMOUNT</FldPhName>"},
    {"Field_FLDTYPE_mouse", 1, "tsFields", "TStockMovement", "Quantity", "FLDTYPE", TAct::ListMouse, "Intero", kMovement, "<Id>3</Id>"},
    {"Field_FLDTYPE_keys", 1, "tsFields", "TStockMovement", "Quantity", "FLDTYPE", TAct::ListKeys, "Monetario", kMovement, "<Id>7</Id>"},
    {"Field_FLDKIND_mouse", 1, "tsFields", "TStockMovement", "Quantity", "FLDKIND", TAct::ListMouse, "Campo readonly", kMovement, nullptr},
    {"Field_FLDKIND_keys", 1, "tsFields", "TStockMovement", "Quantity", "FLDKIND", TAct::ListKeys, "Campo readonly", kMovement, nullptr},
    {"Field_FLDNUMFLD", 1, "tsFields", "TStockMovement", "Quantity", "FLDNUMFLD", TAct::Type, "7", kMovement, nullptr, nullptr, nullptr, true},
    {"Field_FLDLEN", 1, "tsFields", "TProduct", "Code", "FLDLEN", TAct::Type, "14", kProduct, "<FldLen>14</FldLen>"},
    {"Field_FLDDEC", 1, "tsFields", "TStockMovement", "Quantity", "FLDDEC", TAct::Type, "2", kMovement, "<FldDec>2</FldDec>"},
    {"Field_DESCRIPTION", 1, "tsFields", "TStockMovement", "Quantity", "DESCRIPTION", TAct::Type, "How many", kMovement, "<Description>How many</Description>"},
    {"Field_FLDDFLVAL", 1, "tsFields", "TStockMovement", "Quantity", "FLDDFLVAL", TAct::Type, "1", kMovement, "<FldDflVal>1</FldDflVal>"},
    {"Field_FLDMINVAL", 1, "tsFields", "TStockMovement", "Quantity", "FLDMINVAL", TAct::Type, "5.00", kMovement, "<FldMinVal>5</FldMinVal>"},
    {"Field_FLDMAXVAL", 1, "tsFields", "TStockMovement", "Quantity", "FLDMAXVAL", TAct::Type, "900.00", kMovement, "<FldMaxVal>900</FldMaxVal>"},
    {"Field_FLDDSPFMT", 1, "tsFields", "TProduct", "Code", "FLDDSPFMT", TAct::Type, "0123456789", kProduct, "<FldDspFmt>0123456789</FldDspFmt>"},
    {"Field_FLDEDTMASK", 1, "tsFields", "TProduct", "Code", "FLDEDTMASK", TAct::Type, ">aaa;1;_", kProduct, "<FldEdtMask>&gt;aaa;1;_</FldEdtMask>"},
    {"Field_FLDDISPWIDTH", 1, "tsFields", "TStockMovement", "Quantity", "FLDDISPWIDTH", TAct::Type, "15", kMovement, "<FldDispWidth>15</FldDispWidth>"},
    {"Field_FLDCOLTIT", 1, "tsFields", "TStockMovement", "Quantity", "FLDCOLTIT", TAct::Type, "Qty", kMovement, "<FldColTit>Qty</FldColTit>"},
    {"Field_FLDEDITCAP", 1, "tsFields", "TStockMovement", "Quantity", "FLDEDITCAP", TAct::Type, "Qty moved", kMovement, "<FldEditCap>Qty moved</FldEditCap>"},
    {"Field_FLDLKCLASS", 1, "tsFields", "TStockMovement", "Product", "FLDLKCLASS", TAct::PickDialog, "TCategory", kMovement, "<FldLkClass>TCategory</FldLkClass>"},
    {"Field_FLDCONTAINER", 1, "tsFields", "TOrderRow", "SalesOrder", "FLDCONTAINER", TAct::PickDialog, nullptr, kOrderRow, "<FldContainer>ORDERROWS</FldContainer>", nullptr,
     "<FldContainer>OrderRows</FldContainer>"},
    {"Field_FLDRDONLY", 1, "tsFields", "TStockMovement", "Quantity", "FLDRDONLY", TAct::Tick, nullptr, kMovement, "<FldRdOnly>TRUE</FldRdOnly>"},
    {"Field_FLDRQD", 1, "tsFields", "TStockMovement", "Quantity", "FLDRQD", TAct::Tick, nullptr, kMovement, nullptr},
    {"Field_FLDHIDDEN", 1, "tsFields", "TStockMovement", "Quantity", "FLDHIDDEN", TAct::Tick, nullptr, kMovement, "<FldHidden>TRUE</FldHidden>"},
    {"Field_FLDLOCALIZED", 1, "tsFields", "TProduct", "Code", "FLDLOCALIZED", TAct::Tick, nullptr, kProduct, "<FldLocalized>TRUE</FldLocalized>"},
    {"Field_FldContentType", 1, "tsFields", "TCustomer", "PaymentTerms", "FldContentType", TAct::Radio, "Dates", kCustomer, "<FldContentType>1</FldContentType>"},
    {"Field_FldCharCase", 1, "tsFields", "TProduct", "Code", "FldCharCase", TAct::Radio, "UpperCase", kProduct, "<FldCharCase>1</FldCharCase>"},
    {"Field_DESCRIPTION2", 1, "tsFields", "TStockMovement", "Quantity", "DESCRIPTION2", TAct::Type, "Quantita", kMovement, "<Description2>Quantita</Description2>"},
    {"Field_FLDEDITCAP2", 1, "tsFields", "TStockMovement", "Quantity", "FLDEDITCAP2", TAct::Type, "Qta", kMovement, "<FldEditCap2>Qta</FldEditCap2>"},
    {"Field_FLDCOLTIT2", 1, "tsFields", "TStockMovement", "Quantity", "FLDCOLTIT2", TAct::Type, "Q.", kMovement, "<FldColTit2>Q.</FldColTit2>"},
    {"Field_NOTE", 1, "tsFields", "TStockMovement", "Quantity", "NOTE", TAct::Type, "Moved units", kMovement, "<Note>Moved units</Note>"},
    // Indexes.
    {"Index_KEYLGNAME", 1, "tsIndex", "TStockMovement", "TStockMovement1", "KEYLGNAME", TAct::Type, "IX_SWEEP", kMovement, "<KeyLgName>IX_SWEEP</KeyLgName>"},
    {"Index_DESCRIPTION", 1, "tsIndex", "TStockMovement", "TStockMovement1", "DESCRIPTION", TAct::Type, "By date", kMovement, "<Description>By date</Description>"},
    {"Index_KEYUNIQUE", 1, "tsIndex", "TStockMovement", "TStockMovement1", "KEYUNIQUE", TAct::Tick, nullptr, kMovement, nullptr},
    {"Index_KEYDSCNDG", 1, "tsIndex", "TStockMovement", "TStockMovement1", "KEYDSCNDG", TAct::Tick, nullptr, kMovement, nullptr},
    {"Index_KEYCASESEN", 1, "tsIndex", "TStockMovement", "TStockMovement1", "KEYCASESEN", TAct::Tick, nullptr, kMovement, "<KeyCaseSen>TRUE</KeyCaseSen>"},
    {"Index_NOTE", 1, "tsIndex", "TStockMovement", "TStockMovement1", "NOTE", TAct::Type, "Index note", kMovement, "<Note>Index note</Note>"},
    // Layouts.
    {"Layout_LAYLGNAME", 1, "tsLayouts", "TSalesOrder", "TSalesOrder_E", "LAYLGNAME", TAct::Type, "TSalesOrder_L", kSalesOrder, "<LayLgName>TSalesOrder_L</LayLgName>"},
    {"Layout_LAYOBJECT", 1, "tsLayouts", "TSalesOrder", "TSalesOrder_E", "LAYOBJECT", TAct::Radio, "Mappa", kSalesOrder, nullptr},
    {"Layout_DESCRIPTION", 1, "tsLayouts", "TSalesOrder", "TSalesOrder_E", "DESCRIPTION", TAct::Type, "Order list", kSalesOrder, "<Description>Order list</Description>"},
    {"Layout_LAYSTDTYPE", 1, "tsLayouts", "TSalesOrder", "TSalesOrder_E", "LAYSTDTYPE", TAct::Radio, "Custom", kSalesOrder, "<LayStdType>C</LayStdType>"},
    {"Layout_LAYCUSTOMLAYOUT", 1, "tsLayouts", "TSalesOrder", "TSalesOrder_E", "LAYCUSTOMLAYOUT", TAct::Type, "ORDERNUMBER|0|12|No.", kSalesOrder, "<LayCustomLayout>ORDERNUMBER|0|12|No.</LayCustomLayout>"},
    // Relations.
    {"Relation_DESCRIPTION", 1, "tsRelations", "TStockMovement", "STOCKMOVEMENT_STOCK", "DESCRIPTION", TAct::Type, "To the stock", kMovement, "<Description>To the stock</Description>"},
    {"Relation_RELLOOKTAB", 1, "tsRelations", "TStockMovement", "STOCKMOVEMENT_STOCK", "RELLOOKTAB", TAct::PickDialog, "WAREHOUSE", kMovement, "<RelLookTab>WAREHOUSE</RelLookTab>"},
    {"Relation_RELUPDMODE", 1, "tsRelations", "TStockMovement", "STOCKMOVEMENT_STOCK", "RELUPDMODE", TAct::Radio, "In cascata", kMovement, "<RelUpdMode>C</RelUpdMode>"},
    {"Relation_RELDELMODE", 1, "tsRelations", "TStockMovement", "STOCKMOVEMENT_STOCK", "RELDELMODE", TAct::Radio, "Bloccata", kMovement, "<RelDelMode>B</RelDelMode>"},
    {"Relation_RELACTIVE", 1, "tsRelations", "TStockMovement", "STOCKMOVEMENT_STOCK", "RELACTIVE", TAct::Tick, nullptr, kMovement, nullptr},
    {"Relation_RELWITHCHECK", 1, "tsRelations", "TStockMovement", "STOCKMOVEMENT_STOCK", "RELWITHCHECK", TAct::Tick, nullptr, kMovement, "<RelWithCheck>TRUE</RelWithCheck>"},
    {"Relation_NOTE", 1, "tsRelations", "TStockMovement", "STOCKMOVEMENT_STOCK", "NOTE", TAct::Type, "Relation note", kMovement, "<Note>Relation note</Note>"},
    // Triggers.
    {"Trigger_TRGNAME", 1, "tsTriggers", "TStockMovement", "STOCKMOVEMENT_AI", "TRGNAME", TAct::Type, "STOCKMOVEMENT_AI2", kMovement, "<TrgName>STOCKMOVEMENT_AI2</TrgName>"},
    {"Trigger_DESCRIPTION", 1, "tsTriggers", "TStockMovement", "STOCKMOVEMENT_AI", "DESCRIPTION", TAct::Type, "Stock kept", kMovement, "<Description>Stock kept</Description>"},
    {"Trigger_TrgAuto_mouse", 1, "tsTriggers", "TStockMovement", "STOCKMOVEMENT_AI", "TrgAuto", TAct::ListMouse, nullptr, kMovement, "<TrgName>STOCKMOVEMENT_SSA</TrgName>"},
    {"Trigger_TrgAuto_keys", 1, "tsTriggers", "TStockMovement", "STOCKMOVEMENT_AI", "TrgAuto", TAct::ListKeys, nullptr, kMovement, "<TrgName>STOCKMOVEMENT_SSA</TrgName>"},
    {"Trigger_POSITION", 1, "tsTriggers", "TStockMovement", "STOCKMOVEMENT_AI", "POSITION", TAct::Type, "5", kMovement, "<Position>5</Position>"},
    {"Trigger_TRGIB", 1, "tsTriggers", "TStockMovement", "STOCKMOVEMENT_AI", "TRGIB", TAct::Type, "AS BEGIN END", kMovement, "<TrgIb>AS BEGIN END</TrgIb>"},
    {"Trigger_TRGMSSQL", 1, "tsTriggers", "TStockMovement", "STOCKMOVEMENT_AI", "TRGMSSQL", TAct::Type, "BEGIN END", kMovement, "<TrgMsSql>BEGIN END</TrgMsSql>"},
    {"Trigger_TRGORACLE", 1, "tsTriggers", "TStockMovement", "STOCKMOVEMENT_AI", "TRGORACLE", TAct::Type, "BEGIN NULL; END;", kMovement, "<TrgOracle>BEGIN NULL; END;</TrgOracle>"},
    {"Trigger_TRGDB2", 1, "tsTriggers", "TStockMovement", "STOCKMOVEMENT_AI", "TRGDB2", TAct::Type, "BEGIN END", kMovement, "<TrgDb2>BEGIN END</TrgDb2>"},
    // Stored procedures.
    {"Procedure_SPLGNAME", 2, "tsStoredProc", "SPSTOCKLEVEL", nullptr, "SPLGNAME", TAct::Type, "SPSTOCKLEVELS", "XMLStoredProc/TDictStoredProc.SPSTOCKLEVELS.1.xml;" "XMLModules/TDictModule.STOCK.1.xml;" "XMLStoredProc/TDictStoredProc.SpStockLevel.1.xml", "<SpLgName>SPSTOCKLEVELS</SpLgName>"},
    {"Procedure_DESCRIPTION", 2, "tsStoredProc", "SPSTOCKLEVEL", nullptr, "DESCRIPTION", TAct::Type, "Levels", kProcedure, "<Description>Levels</Description>"},
    {"Procedure_ID_HELP", 2, "tsStoredProc", "SPSTOCKLEVEL", nullptr, "ID_HELP", TAct::Type, "33", kProcedure, "<Id_Help>33</Id_Help>"},
    {"Procedure_SPIB", 2, "tsStoredProc", "SPSTOCKLEVEL", nullptr, "SPIB", TAct::Type, "AS BEGIN SUSPEND; END", kProcedure, "<SpIB>AS BEGIN SUSPEND; END</SpIB>"},
    {"Procedure_SPMSSQL", 2, "tsStoredProc", "SPSTOCKLEVEL", nullptr, "SPMSSQL", TAct::Type, "AS SELECT 1", kProcedure, "<SpMsSql>AS SELECT 1</SpMsSql>"},
    {"Procedure_SPORACLE", 2, "tsStoredProc", "SPSTOCKLEVEL", nullptr, "SPORACLE", TAct::Type, "BEGIN NULL; END;", kProcedure, "<SpOracle>BEGIN NULL; END;</SpOracle>"},
    {"Procedure_SPDB2", 2, "tsStoredProc", "SPSTOCKLEVEL", nullptr, "SPDB2", TAct::Type, "BEGIN END", kProcedure, "<SpDb2>BEGIN END</SpDb2>"},
    // Views.
    {"View_VILGNAME", 3, "tsViews", "VORDERTOTALS", nullptr, "VILGNAME", TAct::Type, "VORDERSUMS", "Sales/XMLViews/TDictView.VORDERSUMS.1.xml;" "XMLModules/TDictModule.SALES.1.xml;" "Sales/XMLViews/TDictView.VOrderTotals.1.xml", "<ViLgName>VORDERSUMS</ViLgName>"},
    {"View_DESCRIPTION", 3, "tsViews", "VORDERTOTALS", nullptr, "DESCRIPTION", TAct::Type, "Sums", kView, "<Description>Sums</Description>"},
    {"View_ID_HELP", 3, "tsViews", "VORDERTOTALS", nullptr, "ID_HELP", TAct::Type, "44", kView, "<Id_Help>44</Id_Help>"},
    {"View_VIIB", 3, "tsViews", "VORDERTOTALS", nullptr, "VIIB", TAct::Type, "SELECT 1 FROM RDB$DATABASE", kView, "<ViIb>SELECT 1 FROM RDB$DATABASE</ViIb>"},
    {"View_VIMSSQL", 3, "tsViews", "VORDERTOTALS", nullptr, "VIMSSQL", TAct::Type, "SELECT 1", kView, "<ViMsSql>SELECT 1</ViMsSql>"},
    {"View_VIORACLE", 3, "tsViews", "VORDERTOTALS", nullptr, "VIORACLE", TAct::Type, "SELECT 1 FROM DUAL", kView, "<ViOracle>SELECT 1 FROM DUAL</ViOracle>"},
    {"View_VIDB2", 3, "tsViews", "VORDERTOTALS", nullptr, "VIDB2", TAct::Type, "VALUES 1", kView, "<ViDb2>VALUES 1</ViDb2>"},
    // Scripts.
    {"Script_ScLgName", 4, "tsScripts", "ACTPRODUCTDEFAULTS", nullptr, "ScLgName", TAct::Type, "ACTPRODUCTSETUP", "XMLScripts/TDictScript.ACTPRODUCTSETUP.1.xml;" "XMLModules/TDictModule.STOCK.1.xml;" "XMLScripts/TDictScript.ActProductDefaults.1.xml", "<ScLgName>ACTPRODUCTSETUP</ScLgName>"},
    {"Script_DESCRIPTION", 4, "tsScripts", "ACTPRODUCTDEFAULTS", nullptr, "DESCRIPTION", TAct::Type, "Defaults", kScript, "<Description>Defaults</Description>"},
    {"Script_Id_Help", 4, "tsScripts", "ACTPRODUCTDEFAULTS", nullptr, "Id_Help", TAct::Type, "21", kScript, "<Id_Help>21</Id_Help>"},
    {"Script_ScriptType_mouse", 4, "tsScripts", "ACTPRODUCTDEFAULTS", nullptr, "ScriptType", TAct::ListMouse, nullptr, kScript, "<Id>BCD</Id>"},
    {"Script_ScriptType_keys", 4, "tsScripts", "ACTPRODUCTDEFAULTS", nullptr, "ScriptType", TAct::ListKeys, nullptr, kScript, "<Id>BCD</Id>"},
    {"Script_ScriptObject", 4, "tsScripts", "ACTPRODUCTDEFAULTS", nullptr, "ScriptObject", TAct::PickDialog, "CATEGORY", "XMLScripts/TDictScript.ACT_CATEGORY.1.xml;" "XMLModules/TDictModule.STOCK.1.xml;" "XMLScripts/TDictScript.ActProductDefaults.1.xml", "<ScriptObject>CATEGORY</ScriptObject>"},
    {"Script_ScIB", 4, "tsScripts", "ACTPRODUCTDEFAULTS", nullptr, "ScIB", TAct::Type, "UPDATE PRODUCT SET ISACTIVE = 0", kScript, "<ScIB>UPDATE PRODUCT SET ISACTIVE = 0</ScIB>"},
    {"Script_ScMsSql", 4, "tsScripts", "ACTPRODUCTDEFAULTS", nullptr, "ScMsSql", TAct::Type, "SELECT 1", kScript, "<ScMsSql>SELECT 1</ScMsSql>"},
    {"Script_ScOracle", 4, "tsScripts", "ACTPRODUCTDEFAULTS", nullptr, "ScOracle", TAct::Type, "SELECT 1 FROM DUAL", kScript, "<ScOracle>SELECT 1 FROM DUAL</ScOracle>"},
    {"Script_ScDb2", 4, "tsScripts", "ACTPRODUCTDEFAULTS", nullptr, "ScDb2", TAct::Type, "VALUES 1", kScript, "<ScDb2>VALUES 1</ScDb2>"},
};
// clang-format on

// A row is named by its name in the test's messages.
void PrintTo(const TSweepRow& row, std::ostream* out)
{
    *out << row.name;
}

// What a row's child process is told: the row runs in process.
constexpr char kChild[] = "CORVIX_EDIT_SWEEP_CHILD";

// Every file of the folder with the hash of its bytes.
QMap<QString, QByteArray> FolderState(const QString& folder)
{
    QMap<QString, QByteArray> state;
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QFile content(file);
        if (content.open(QIODevice::ReadOnly))
            state.insert(root.relativeFilePath(file),
                         QCryptographicHash::hash(content.readAll(), QCryptographicHash::Sha1));
    }
    return state;
}

QStringList ChangedFiles(const QMap<QString, QByteArray>& before, const QMap<QString, QByteArray>& after)
{
    QStringList changed;
    for (auto it = after.begin(); it != after.end(); ++it)
        if (before.value(it.key()) != it.value())
            changed << it.key();
    for (auto it = before.begin(); it != before.end(); ++it)
        if (!after.contains(it.key()))
            changed << it.key();
    changed.sort();
    return changed;
}

// What the editor shows.
QString Shown(QWidget* editor)
{
    if (auto* box = qobject_cast<QCheckBox*>(editor))
        return QString::number(int(box->checkState()));
    if (auto* group = qobject_cast<TRadioGroup*>(editor))
        return group->ItemIndex() < 0 ? QString() : group->Items().value(group->ItemIndex());
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        return combo->currentText();
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        return edit->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(editor))
        return memo->toPlainText();
    return QStringLiteral("<unknown editor>");
}

void WaitUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 200 && !done(); ++i)
        QTest::qWait(10);
}

// The name field of each page's records.
const char* NameField(const QString& page)
{
    static const QMap<QString, const char*> names = {
        {"tsModels", "MODNAME"},    {"tsTables", "TABLGNAME"},  {"tsFields", "FLDLGNAME"}, {"tsIndex", "KEYLGNAME"},
        {"tsLayouts", "LAYLGNAME"}, {"tsRelations", "RELNAME"}, {"tsTriggers", "TRGNAME"}, {"tsStoredProc", "SPLGNAME"},
        {"tsViews", "VILGNAME"},    {"tsScripts", "SCLGNAME"}};
    return names.value(page);
}

// The sample's main window, moved to the rows' records and changed as a row says.
class EditSweep : public mainroad::MainRoadSampleTest {
protected:
    // The window opened on the folder, on the row's page and on the record of the master and
    // detail named (a detail page: both); the row's editor.
    QWidget* OpenOnRow(const TSweepRow& row, const QString& master, const QString& detail)
    {
        Open(Folder());
        if (HasFatalFailure())
            return nullptr;
        dm->SetModuleFilterEnabled(false);
        return GoToRow(row, master, detail);
    }

    // The open window moved to the row's page and to the record of the master and detail named;
    // the row's editor.
    QWidget* GoToRow(const TSweepRow& row, const QString& master, const QString& detail)
    {
        SelectSideBar(row.sideBar);
        QWidget* page = window->findChild<QWidget*>(QString::fromLatin1(row.page));
        const auto locate = [](TDataSet* dataSet, const char* field, const QString& name) {
            TField* key = dataSet->FieldByName(QString::fromLatin1(field));
            for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
                if (key->AsString().compare(name, Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        };
        if (row.sideBar == 1) {
            EXPECT_TRUE(dm->JumpToClass(master)) << master.toStdString();
            window->pcMain->setCurrentWidget(page);
        } else {
            EXPECT_TRUE(locate(PageDataSet(page), NameField(QString::fromLatin1(row.page)), master))
                << master.toStdString();
        }
        if (!detail.isEmpty()) {
            EXPECT_TRUE(locate(PageDataSet(page), NameField(QString::fromLatin1(row.page)), detail))
                << detail.toStdString();
        }
        EXPECT_EQ(window->pcMain->currentWidget(), page);
        QCoreApplication::processEvents();
        QWidget* editor = window->Editor(page, QString::fromLatin1(row.field));
        EXPECT_NE(editor, nullptr) << row.field;
        return editor;
    }

    // The names of the current master and detail, as the row's page shows them.
    QPair<QString, QString> CurrentNames(const TSweepRow& row) const
    {
        QWidget* page = window->findChild<QWidget*>(QString::fromLatin1(row.page));
        const auto name = [](TDataSet* dataSet, const char* field) {
            return dataSet->FieldByName(QString::fromLatin1(field))->AsString();
        };
        if (row.sideBar != 1)
            return {name(PageDataSet(page), NameField(QString::fromLatin1(row.page))), QString()};
        return {name(dm->tbTables(), "TABLGNAME"),
                row.detail ? name(PageDataSet(page), NameField(QString::fromLatin1(row.page))) : QString()};
    }

    // Makes the editor's tab current where it sits on a page of bodies.
    static void ShowEditor(QWidget* editor)
    {
        for (QWidget* w = editor; w; w = w->parentWidget())
            if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
                if (tabs->indexOf(w) >= 0 && !tabs->objectName().startsWith(QLatin1String("pcMain")))
                    tabs->setCurrentWidget(w);
    }

    void Change(const TSweepRow& row, QWidget* editor)
    {
        const QString value = QString::fromUtf8(row.value ? row.value : "");
        switch (row.act) {
        case TAct::Type:
            editor->setFocus();
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, value);
            break;
        case TAct::Tick: QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(8, editor->height() / 2)); break;
        case TAct::Radio: {
            QRadioButton* chosen = nullptr;
            for (QRadioButton* button : editor->findChildren<QRadioButton*>())
                if (button->text() == value)
                    chosen = button;
            ASSERT_NE(chosen, nullptr) << row.value;
            QTest::mouseClick(chosen, Qt::LeftButton, {}, QPoint(8, chosen->height() / 2));
            break;
        }
        case TAct::ListMouse: {
            auto* combo = qobject_cast<QComboBox*>(editor);
            ASSERT_NE(combo, nullptr);
            ASSERT_GT(combo->count(), 1);
            // No item named: the one after the current.
            const int item = row.value ? combo->findText(value) : (combo->currentIndex() + 1) % combo->count();
            QStringList items;
            for (int i = 0; i < combo->count(); ++i)
                items << combo->itemText(i);
            ASSERT_GE(item, 0) << row.value << " among " << items.join(u'|').toStdString();
            QTest::mouseClick(combo, Qt::LeftButton);
            QAbstractItemView* view = combo->view();
            WaitUntil([view] { return view->isVisible(); });
            ASSERT_TRUE(view->isVisible());
            // The list takes no release until a double click's time after it opens.
            QTest::qWait(QApplication::doubleClickInterval() + 50);
            const QModelIndex index = view->model()->index(item, combo->modelColumn());
            view->scrollTo(index);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
            break;
        }
        case TAct::ListKeys: {
            auto* combo = qobject_cast<QComboBox*>(editor);
            ASSERT_NE(combo, nullptr);
            ASSERT_GT(combo->count(), 1);
            editor->setFocus();
            if (!row.value) {
                QTest::keyClick(editor, Qt::Key_Down);
                break;
            }
            for (int i = 0; i < combo->count() && combo->currentText() != value; ++i)
                QTest::keyClick(editor, Qt::Key_Down);
            break;
        }
        case TAct::PickDialog: {
            auto* edit = dynamic_cast<TVtXDBButtonEdit*>(editor);
            ASSERT_NE(edit, nullptr);
            bool answered = false;
            test::WhenModal([&](QWidget* modal) {
                auto* list = qobject_cast<TfmElencoBase*>(modal);
                if (list && row.value) {
                    // The box of the kind of name searched for: class names start with T.
                    const char* boxName = value.startsWith(u'T') ? "edRicNomeClasse" : "edRicNomeTabella";
                    auto* box = list->findChild<QLineEdit*>(QString::fromLatin1(boxName));
                    if (box) {
                        box->setFocus();
                        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                        QTest::keyClicks(box, value);
                    }
                }
                answered = list != nullptr;
                if (list)
                    QTest::mouseClick(list->bbOK, Qt::LeftButton);
                else
                    modal->close();
            });
            QTest::mouseClick(edit, Qt::LeftButton, {}, edit->ButtonRect().center());
            EXPECT_TRUE(answered) << "the button opened no list";
            break;
        }
        }
    }

    void RunRow(const TSweepRow& row)
    {
        if (row.unset) {
            const QString file = Folder() + QString::fromLatin1(row.file);
            QString text = test::FileText(file);
            ASSERT_TRUE(text.contains(QString::fromLatin1(row.unset)));
            text.remove(QString::fromLatin1(row.unset));
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(text.toUtf8());
        }
        QWidget* editor = OpenOnRow(row, QString::fromLatin1(row.master), QString::fromLatin1(row.detail));
        ASSERT_NE(editor, nullptr);
        ShowEditor(editor);
        ASSERT_TRUE(editor->isVisible() && editor->isEnabled()) << row.field << " is hidden or disabled";
        ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        const QString before = Shown(editor);
        const auto files = FolderState(Folder());
        const QStringList rowFiles = QString::fromLatin1(row.file).split(u';');
        const QString objectFile = Folder() + rowFiles.first();
        const QString objectBefore =
            test::FileText(QFileInfo::exists(objectFile) ? objectFile : Folder() + rowFiles.last());
        Change(row, editor);
        if (HasFatalFailure())
            return;
        const QString chosen = Shown(editor);
        if (row.derived) {
            // The position of the field, changed by moving it: nothing typed is taken.
            EXPECT_EQ(chosen, before);
            QTest::mouseClick(window->btConferma, Qt::LeftButton);
            EXPECT_EQ(ChangedFiles(files, FolderState(Folder())), QStringList());
            EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
            return;
        }
        if (errors.isEmpty()) {
            ASSERT_NE(chosen, before) << "the editor did not take the change";
        }
        QTest::mouseClick(window->btConferma, Qt::LeftButton);
        const QStringList changed = ChangedFiles(files, FolderState(Folder()));
        test::SaveScreenshot(window.get(), QStringLiteral("EditSweep_") + QString::fromLatin1(row.name));
        if (row.refusal) {
            // Refused: one error, no file changed, and Cancel puts the editor back.
            EXPECT_EQ(changed, QStringList()) << "refused, yet written";
            ASSERT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
            EXPECT_TRUE(errors[0].contains(QString::fromUtf8(row.refusal))) << errors[0].toStdString();
            QTest::mouseClick(window->btAnnulla, Qt::LeftButton);
            EXPECT_EQ(Shown(editor), before);
            EXPECT_EQ(ChangedFiles(files, FolderState(Folder())), QStringList());
            return;
        }
        ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        QStringList expected = rowFiles;
        expected.sort();
        EXPECT_EQ(changed, expected);
        // The object's file holds the value where it belongs.
        const QString objectAfter = test::FileText(objectFile);
        if (row.stored) {
            const QString stored = QString::fromUtf8(row.stored);
            EXPECT_FALSE(objectBefore.contains(stored)) << "the file held " << row.stored << " before";
            EXPECT_TRUE(objectAfter.contains(stored)) << "the file does not hold " << row.stored << "\n"
                                                      << objectAfter.toStdString();
        }
        // The folder afresh, in a new data module and window: the editor shows what was chosen.
        const auto [master, detail] = CurrentNames(row);
        window.reset();
        dm.reset();
        const auto reopened = FolderState(Folder());
        QWidget* again = OpenOnRow(row, master, detail);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(Shown(again), chosen);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        EXPECT_EQ(ChangedFiles(reopened, FolderState(Folder())), QStringList()) << "opening wrote";
    }
};

class EditSweepTest : public EditSweep, public ::testing::WithParamInterface<TSweepRow> {};

// A row run alone (as CTest runs each) runs in this process; among other tests, it runs the test
// program again for itself alone, so that a crash fails that row by name.
TEST_P(EditSweepTest, Control)
{
    const TSweepRow& row = GetParam();
    if (qEnvironmentVariableIsSet(kChild)) {
        RunRow(row);
        return;
    }
    if (row.waiting)
        GTEST_SKIP() << "waiting: " << row.waiting;
    if (::testing::UnitTest::GetInstance()->test_to_run_count() == 1) {
        RunRow(row);
        return;
    }
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChild), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + QString::fromLatin1(info->test_suite_name()) + u'.' +
                 QString::fromLatin1(info->name())});
    ASSERT_TRUE(child.waitForFinished(120000)) << "the row did not end";
    const std::string output = child.readAll().toStdString();
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << "the row ended the process\n" << output;
    EXPECT_EQ(child.exitCode(), 0) << output;
}

INSTANTIATE_TEST_SUITE_P(Sweep, EditSweepTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<TSweepRow>& info) { return std::string(info.param.name); });

// Every editor that a page shows enabled on a record the rows change has a row of its own.
TEST_F(EditSweep, EveryEnabledEditorHasARow)
{
    QMap<QString, QSet<QString>> swept;  // the fields of each page's rows
    for (const TSweepRow& row : kRows)
        swept[QString::fromLatin1(row.page)].insert(QString::fromLatin1(row.field).toUpper());
    Open(Folder());
    ASSERT_FALSE(HasFatalFailure());
    dm->SetModuleFilterEnabled(false);
    QSet<QString> visited;
    QStringList missing;
    for (const TSweepRow& row : kRows) {
        const QString page = QString::fromLatin1(row.page);
        const QString master = QString::fromLatin1(row.master), detail = QString::fromLatin1(row.detail);
        const QString record = page + u'/' + master + u'/' + detail;
        if (visited.contains(record))
            continue;
        visited.insert(record);
        ASSERT_NE(GoToRow(row, master, detail), nullptr) << row.name;
        for (QWidget* editor : window->findChild<QWidget*>(page)->findChildren<QWidget*>()) {
            const QString field = editor->property("DataField").toString();
            // An editor the window keeps hidden (the index's primary-key box) takes no user's events.
            if (field.isEmpty() || window->Editor(window->findChild<QWidget*>(page), field) != editor ||
                !editor->isEnabled() || editor->isHidden())
                continue;
            if (!swept[page].contains(field.toUpper()))
                missing << page + u'.' + field;
        }
    }
    missing.removeDuplicates();
    missing.sort();
    EXPECT_EQ(missing, QStringList());
}

}  // namespace
