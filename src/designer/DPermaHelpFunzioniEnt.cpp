/*
 * A component that wires three owned children into a chain: a files accessor, an XML connector
 * over it, and a sorted selector of TQxMenuItem objects ordered by root index. The global
 * dmPermaHelpFunzioni points at the last instance constructed. OpenMenuRepository points the
 * accessor at the Config folder beside the dictionary, then connects and opens;
 * CloseMenuRepository undoes this. CreaHelpMenu keeps the repository open for the lifetime of a
 * TMenuRun and returns whether that run was not interrupted.
 */
#include "DPermaHelpFunzioniEnt.h"

#include "Files.h"
#include "Object.h"
#include "PermaAccessors.h"
#include "PermaSelector.h"
#include "PermaXMLBroker.h"
#include "PermaXMLFiles.h"
#include "QxModel.h"
#include "VtHelpProject.h"

namespace corvix {

// Set by each constructor; a destructor clears it only while it still points at that instance.
TdmPermaHelpFunzioni* dmPermaHelpFunzioni = nullptr;

TdmPermaHelpFunzioni::TdmPermaHelpFunzioni(TComponent* owner) : TComponent(owner)
{
    SetName(QStringLiteral("dmPermaHelpFunzioni"));
    // Each child is created with this component as owner and named.
    XMLfa_ = new TVtXMLFilesAccessor(this);
    XMLfa_->SetName(QStringLiteral("XMLfa"));
    XMLConn_ = new TPermaXMLConnector(this);
    XMLConn_->SetName(QStringLiteral("XMLConn"));
    XMLConn_->SetConnection(XMLfa_);
    ioslMenu_ = new TPermaSelector(this);
    ioslMenu_->SetName(QStringLiteral("ioslMenu"));
    ioslMenu_->SetConnector(XMLConn_);
    ioslMenu_->SetCommandText(QStringLiteral("SELECT * FROM TQxMenuItem"));
    // The lambda drops the sender argument and forwards to the static compare.
    ioslMenu_->SetOnCompare(TPermaCompareObjectsEvent([](TObject*, TObject* object1, TObject* object2, int& compare) {
        ioslMenuCompare(object1, object2, compare);
    }));
    ioslMenu_->SetSorted(true);
    dmPermaHelpFunzioni = this;
}

TdmPermaHelpFunzioni::~TdmPermaHelpFunzioni()
{
    // A later instance may have replaced the pointer; in that case it is left alone.
    if (dmPermaHelpFunzioni == this)
        dmPermaHelpFunzioni = nullptr;
    // A destructor must not throw, so any failure while closing is swallowed.
    try {
        CloseMenuRepository();
    } catch (...) {
        // A catalogue that cannot close goes with the module all the same.
    }
}

QString TdmPermaHelpFunzioni::MenuRepositoryFolder(const QString& dictionaryDir)
{
    // The Config folder sits beside the dictionary folder: "/app/Dict" gives
    // "/app/Dict/../Config/".
    return IncludeTrailingPathDelimiter(dictionaryDir) + QStringLiteral("../Config/");
}

void TdmPermaHelpFunzioni::OpenMenuRepository(const QString& dictionaryDir)
{
    // Any repository still open is closed first, so opening twice is allowed.
    CloseMenuRepository();
    const QString folder = MenuRepositoryFolder(dictionaryDir);
    // Raised before anything is opened, so there is nothing to undo.
    if (!DirectoryExists(folder))
        throw EFOpenError(QStringLiteral("Cannot open folder \"%1\". %2")
                              .arg(ExpandFileName(folder), QStringLiteral("No such folder")));
    // The guard closes everything if connecting or opening throws; Dismiss keeps the repository
    // open on success.
    auto closeAgain = Finally([this] { CloseMenuRepository(); });
    XMLfa_->SetRootFolder(folder);
    XMLConn_->Connect();
    ioslMenu_->Open();
    closeAgain.Dismiss();
}

void TdmPermaHelpFunzioni::CloseMenuRepository()
{
    // The selector is closed before the connector; only the disconnect is guarded by the
    // connection state.
    ioslMenu_->Close();
    if (XMLConn_->Connected())
        XMLConn_->Disconnect();
}

void TdmPermaHelpFunzioni::ioslMenuCompare(TObject* object1, TObject* object2, int& compare)
{
    const int root1 = CheckedCast<TQxMenuItem>(object1)->GetRootIndex();
    const int root2 = CheckedCast<TQxMenuItem>(object2)->GetRootIndex();
    // Items are ordered only by root index; equal indexes compare as 0.
    compare = root1 < root2 ? -1 : (root1 > root2 ? 1 : 0);
}

bool TdmPermaHelpFunzioni::CreaHelpMenu(TObjectList* dictCacheList, TPermaConnector* connector,
                                        const TVtProgressEvent& progressEvent, THelpPrjOptions& helpPrjOptions,
                                        const QString& helpName, int id, const QString& dictionaryDir)
{
    OpenMenuRepository(dictionaryDir);
    // The repository is closed on every exit from this method, exceptions included.
    auto close = Finally([this] { CloseMenuRepository(); });
    TMenuRun run;
    run.DictCacheList = dictCacheList;
    run.Connector = connector;
    run.ProgressEvent = &progressEvent;
    run.Project = &helpPrjOptions;
    (void)helpName;
    (void)id;
    return !run.Interrupted;
}

void TdmPermaHelpFunzioni::AddMenuItemTopics(TMenuRun& run, TQxMenuItem* item, const QString& path, int level)
{
    (void)run;
    (void)item;
    (void)path;
    (void)level;
}

}  // namespace corvix
