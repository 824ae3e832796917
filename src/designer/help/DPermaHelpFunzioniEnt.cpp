/*
 * Builds a help project's user guide out of the application's menu catalogue. The module owns an
 * XML files accessor, a connector over it and a selector of menu items sorted by RootIndex; these
 * are opened on the Config folder beside the dictionary folder. CreaHelpMenu opens that catalogue,
 * writes the contents heads and the menu page's head rows, and renumbers the tables' help ids. It
 * then walks each root item through the recursive AddMenuItemTopics, which turns each function's
 * class into a dictionary table through FindTable and writes its topics. A TMenuRun value holds
 * the state of one run: the page rows, the topic numbers already written, the stop flag and a lazy
 * index of the cached tables.
 */
#include "DPermaHelpFunzioniEnt.h"

#include "CorvixHelpGen.h"
#include "Files.h"
#include "Lists.h"
#include "MDictionary.h"
#include "Object.h"
#include "PermaAccessors.h"
#include "PermaQuery.h"
#include "PermaSelector.h"
#include "PermaXMLBroker.h"
#include "PermaXMLFiles.h"
#include "QxModel.h"
#include "VtHelpProject.h"
#include "VtPermaPersistence.h"
#include "WexgGlobal.h"

#include <memory>

namespace corvix {

// Set by the constructor. The destructor clears it only while it still points at the module being
// destroyed, so freeing an older module leaves a newer one in place.
TdmPermaHelpFunzioni* dmPermaHelpFunzioni = nullptr;

TdmPermaHelpFunzioni::TdmPermaHelpFunzioni(TComponent* owner) : TComponent(owner)
{
    SetName(QStringLiteral("dmPermaHelpFunzioni"));
    // The three components form a chain, selector to connector to accessor, all owned by this
    // module. OpenMenuRepository later sets only the accessor's root folder and opens the chain
    // from the connector up.
    XMLfa_ = new TVtXMLFilesAccessor(this);
    XMLfa_->SetName(QStringLiteral("XMLfa"));
    XMLConn_ = new TPermaXMLConnector(this);
    XMLConn_->SetName(QStringLiteral("XMLConn"));
    XMLConn_->SetConnection(XMLfa_);
    ioslMenu_ = new TPermaSelector(this);
    ioslMenu_->SetName(QStringLiteral("ioslMenu"));
    ioslMenu_->SetConnector(XMLConn_);
    ioslMenu_->SetCommandText(QStringLiteral("SELECT * FROM TQxMenuItem"));
    // The event's sender is ignored. The selector's SetSorted(true) below makes it order the menu
    // items with this three-way comparison.
    ioslMenu_->SetOnCompare(TPermaCompareObjectsEvent([](TObject*, TObject* object1, TObject* object2, int& compare) {
        ioslMenuCompare(object1, object2, compare);
    }));
    ioslMenu_->SetSorted(true);
    dmPermaHelpFunzioni = this;
}

TdmPermaHelpFunzioni::~TdmPermaHelpFunzioni()
{
    if (dmPermaHelpFunzioni == this)
        dmPermaHelpFunzioni = nullptr;
    try {
        CloseMenuRepository();
    } catch (...) {
        // A catalogue that cannot close goes with the module all the same.
    }
}

QString TdmPermaHelpFunzioni::MenuRepositoryFolder(const QString& dictionaryDir)
{
    // For example, "C:/Dict" gives "C:/Dict/../Config/". The ".." is kept as it is:
    // DirectoryExists resolves it, and ExpandFileName turns it into the absolute path shown in the
    // error.
    return IncludeTrailingPathDelimiter(dictionaryDir) + QStringLiteral("../Config/");
}

void TdmPermaHelpFunzioni::OpenMenuRepository(const QString& dictionaryDir)
{
    // The catalogue is closed first, so a repeated call always starts from a closed catalogue,
    // possibly on another folder.
    CloseMenuRepository();
    const QString folder = MenuRepositoryFolder(dictionaryDir);
    if (!DirectoryExists(folder))
        throw EFOpenError(QStringLiteral("Cannot open folder \"%1\". %2")
                              .arg(ExpandFileName(folder), QStringLiteral("No such folder")));
    // Once the folder check has passed, a throw from setting the root, connecting or opening
    // closes whatever was opened. Dismiss keeps the catalogue open only when every step has
    // succeeded.
    auto closeAgain = Finally([this] { CloseMenuRepository(); });
    XMLfa_->SetRootFolder(folder);
    XMLConn_->Connect();
    ioslMenu_->Open();
    closeAgain.Dismiss();
}

void TdmPermaHelpFunzioni::CloseMenuRepository()
{
    // The selector closes before the connector it reads through. The connector is disconnected
    // only while it is connected, so closing twice does nothing more.
    ioslMenu_->Close();
    if (XMLConn_->Connected())
        XMLConn_->Disconnect();
}

void TdmPermaHelpFunzioni::ioslMenuCompare(TObject* object1, TObject* object2, int& compare)
{
    // Both objects must be menu items. For example, RootIndex 3 against 1 gives 1, and 2 against 2
    // gives 0.
    const int root1 = CheckedCast<TQxMenuItem>(object1)->GetRootIndex();
    const int root2 = CheckedCast<TQxMenuItem>(object2)->GetRootIndex();
    compare = root1 < root2 ? -1 : (root1 > root2 ? 1 : 0);
}

bool TdmPermaHelpFunzioni::CreaHelpMenu(TObjectList* dictCacheList, TPermaConnector* connector,
                                        const TVtProgressEvent& progressEvent, THelpPrjOptions& helpPrjOptions,
                                        const QString& helpName, int id, const QString& dictionaryDir)
{
    using namespace CorvixHelpGen;
    // From the next line on, the guard closes the catalogue on every return and throw, the false
    // returns included.
    OpenMenuRepository(dictionaryDir);
    auto close = Finally([this] { CloseMenuRepository(); });
    TMenuRun run;
    run.DictCacheList = dictCacheList;
    run.Connector = connector;
    run.ProgressEvent = &progressEvent;
    run.Project = &helpPrjOptions;
    const QString prefix = HelpContextPrefix();

    // The contents' head and the menu page's title.
    AddHelpContext(helpPrjOptions, 1, helpName, prefix, 0);
    AddHelpContext(helpPrjOptions, 2,
                   WexgGlobal::MsgCstTitolettoMenu()(QString(), QString(), WexgGlobal::ProgramSettings().Name), prefix,
                   id);
    // This is a reference into the run, so the rows AddMenuItemTopics appends land on the same
    // menu page.
    QStringList& rows = run.MenuRows;
    AddHeadRows(rows);
    rows << QStringLiteral("\\deflang1040\\pard") + RtfTitleStyle + QLatin1Char(' ') + RtfText(helpName) +
                QLatin1Char(' ');
    rows << WexgGlobal::MsgCstElencoFunzioni()(QStringLiteral("\\par "), RtfSubtitleStyle, KeepNonScrolling);
    rows << QStringLiteral("\\par ");

    // Renumbering comes before any topic number is taken from a table's Id_help, since
    // TableTopicNumber works from those numbers.
    if (!ReassignHelpIds(connector, progressEvent))
        return false;

    // The application's menus: the items with a RootIndex, in the selector's order.
    TPermaAccessor* menu = ioslMenu_->Accessor();
    for (int i = 0; i < menu->ObjectCount(); ++i) {
        auto* item = CheckedCast<TQxMenuItem>(menu->Objects(i));
        // Items with RootIndex 0 are not walked here. Their functions reach the guide only as
        // sub-items under a root.
        if (item->GetRootIndex() == 0)
            continue;
        const QString description = item->GetDescription();
        rows << WexgGlobal::MsgCstTitolettoMenu()(QStringLiteral("\\par "), RtfSectionStyle, RtfText(description));
        AddHelpContext(helpPrjOptions, 2, description, prefix, 0);
        // The walk starts at level 0. The root's description is the menu path shown in each
        // topic's subtitle.
        AddMenuItemTopics(run, item, description, 0);
        rows << QStringLiteral("\\par ");
    }

    // The dictionary's tables the menu did not reach.
    const bool detail = WexgGlobal::ProgramSettings().HelpDetail;
    std::unique_ptr<TPermaQuery> tables = connector->CreateQuery();
    tables->SetCommand(QStringLiteral("SELECT * FROM TDictTable ORDER BY Description"));
    tables->Open();
    for (int i = 0; i < tables->ObjectCount(); ++i) {
        auto* table = CheckedCast<TDictTable>(tables->Objects(i));
        // A table with help number 0 gets no topic. The physical table "VTPO", compared without
        // regard to case, is also left out.
        if (table->GetId_help() == 0 || table->GetTabPhName().compare(QLatin1String("VTPO"), Qt::CaseInsensitive) == 0)
            continue;
        const int number = TableTopicNumber(table->GetId_help());
        // Written holds the topic numbers the menu walk produced, so a table reached through the
        // menu is not written twice. AddTableTopic also receives the set.
        if (!run.Written.contains(number))
            AddTableTopic(table, number, helpPrjOptions, ttArchivio, detail, &run.Written);
    }
    tables->Close();

    rows << QStringLiteral("\\par ") << QStringLiteral("\\par ") << RtfFooterRow;
    AddTopic(id, rows, helpPrjOptions, QStringLiteral("MENU"),
             helpName + QStringLiteral(";Struttura del menù pricipale"));
    // Even after a stop, the table topics and the menu page are added; only the result reports the
    // stop.
    return !run.Interrupted;
}

TDictTable* TdmPermaHelpFunzioni::FindTable(TMenuRun& run, QString& className)
{
    // The index is built once per run, on the first lookup, by one pass over the cache list. Items
    // that are not tables are skipped.
    if (!run.TablesIndexed) {
        run.TablesIndexed = true;
        for (int i = 0; i < run.DictCacheList->Count(); ++i)
            if (auto* table = dynamic_cast<TDictTable*>(static_cast<TPermaObject*>(run.DictCacheList->Items(i)))) {
                // The first of a name, as the list is searched.
                const QString key = table->GetTabLgName().toCaseFolded();
                // Of two cached tables whose names differ only in case, the first in the list
                // wins, matching a front-to-back search.
                if (!run.Tables.contains(key))
                    run.Tables.insert(key, table);
            }
    }
    // The name is tried as given, then as VtBaseClassName makes it. On a hit, className takes the
    // table's stored spelling.
    for (const QString& name : {className, VtBaseClassName(className)}) {
        if (TDictTable* table = run.Tables.value(name.toCaseFolded())) {
            className = table->GetTabLgName();
            table->AddRef();
            return table;
        }
    }
    // A miss in both forms falls back to the cache-or-retrieve lookup. A table found there is
    // indexed under its own case-folded name, so a later lookup hits.
    TDictTable* table = FindOrRetrieveDictTable(run.Connector, run.DictCacheList, className);
    if (table)
        run.Tables.insert(table->GetTabLgName().toCaseFolded(), table);
    return table;
}

void TdmPermaHelpFunzioni::AddMenuItemTopics(TMenuRun& run, TQxMenuItem* item, const QString& path, int level)
{
    using namespace CorvixHelpGen;
    // Two spaces per level: level 2 gives a four-space indent before the " - " of its page row.
    const QString indent(2 * level, QLatin1Char(' '));
    const QString prefix = HelpContextPrefix();
    for (int i = 0; i < item->SubItemsCount(); ++i) {
        auto* subItem = CheckedCast<TQxMenuItem>(item->GetSubItems(i));
        // The second argument lets a sub-item with no function come out null. Such an item is
        // skipped with all its own sub-items.
        auto* function = CheckedCast<TQxFunction>(subItem->GetID_Function(), true);
        if (!function)
            continue;
        const QString description = subItem->GetDescription();
        // A false answer stops this level's loop only. The caller's loop goes on to its next
        // sibling, which asks again.
        if (!HelpProgress(*run.ProgressEvent, WexgGlobal::MsgCreaHelpVoceMenu()(description))) {
            run.Interrupted = true;
            return;
        }
        QString className = function->GetPOClassName();
        TPermaHolder<TDictTable> table(FindTable(run, className));
        // A function whose class has no dictionary table ends this level's loop, so its later
        // siblings and their sub-items are skipped.
        if (!table)
            return;
        const int helpContext = function->GetHelpContext();
        // The function's own help context wins. When it is 0, the number comes from the table's
        // Id_help.
        const int number = helpContext != 0 ? helpContext : TableTopicNumber(table->GetId_help());
        AddHelpContext(*run.Project, level + 3, description, prefix, number);
        const QString subtitle = QStringLiteral("Menu: ") + path;
        // With its own help context, the page gets a jump row and the topic holds only the fields.
        // Otherwise the topic is a full page, and AddMenuFunctionRow writes the row.
        if (helpContext != 0) {
            run.MenuRows << QStringLiteral("\\par ") + indent + QStringLiteral(" - ") + HelpJump(description, number);
            AddFunctionFormTopic(table.Get(), number, *run.Project, run.Written, ffmFieldsOnly, subtitle);
        } else {
            AddFunctionFormTopic(table.Get(), number, *run.Project, run.Written, ffmPage, subtitle);
            AddMenuFunctionRow(run.Connector, table->GetTabPhName(), className, indent, run.MenuRows, description);
        }
        // The table's count is released before recursing, so nesting depth does not multiply the
        // tables held at once.
        table.Reset();
        if (subItem->SubItemsCount() > 0) {
            // An item with sub-items gets a second contents entry, with number 0, at its own
            // level. This entry heads the entries of its children.
            AddHelpContext(*run.Project, level + 3, description, prefix, 0);
            // The children's subtitle path is this item's description after " - ", not the whole
            // chain from the root.
            AddMenuItemTopics(run, subItem, QStringLiteral(" - ") + description, level + 1);
        }
    }
}

}  // namespace corvix
