/*
 * Extends the object explorer so that the exposer it creates carries the explorer's read-only,
 * dictionary, field-option and limit settings; each setter updates both the stored value and the
 * live exposer. Registered queries become extra containers: GetContainerCount adds them after the
 * base count for objects whose class name matches and records each query's index, and GetContainer
 * returns the query with that index when the base finds none, so a count must come before the
 * lookups. Node texts come from the objects' descriptions, from owners' edit captions or from
 * OnGetMasterObject, with the base text as fallback. The content grid is the library's grid and
 * gets a fresh standard layout on each node change.
 */
#include "VtPermaExplorer.h"

#include "Application.h"
#include "PermaContainers.h"
#include "PermaQuery.h"
#include "VtPermaPersistence.h"
#include "VtXBoundLabel.h"

#include <QMouseEvent>

namespace corvix {

namespace {

TVtPermaObject* AsVtPermaObject(TObject* instance)
{
    // Null for a null instance and for any object of another class.
    return dynamic_cast<TVtPermaObject*>(instance);
}

}  // namespace

// ---- TVtPermaExplorerContentEditor

TVtPermaExplorerContentEditor::TVtPermaExplorerContentEditor(QWidget* parent)
    : TPermaExplorerContentEditor(parent, TDeferred{})
{
    // Running Construct in the derived body means any virtual call it makes, such as CreateGrid,
    // reaches this class's override.
    Construct();
}

TDBGrid* TVtPermaExplorerContentEditor::CreateGrid()
{
    auto* grid = new TVtXDbGrid(this);
    grid->setObjectName(QStringLiteral("Grid"));
    return grid;
}

// ---- TVtPermaExplorer

TVtPermaExplorer::TVtPermaExplorer(QWidget* parent) : TPermaExplorer(parent, TDeferred{})
{
    Construct();
    TreeView()->setMouseTracking(true);
    TreeView()->setAttribute(Qt::WA_Hover);
    // The viewport filter selects the item under a right click and reports double clicks.
    TreeView()->viewport()->installEventFilter(this);
    // Goes through the setter, so the exposer gets the options as well.
    SetExposerFieldOptions(TPermaExposerFieldOptions(foObjects) | foThorough);
    SetBorderStyle(bsSingle);
}

TVtPermaExplorer::~TVtPermaExplorer()
{
    // The exposer is closed before the query list is released.
    if (ObjectExposer())
        ObjectExposer()->Close();
    permaQueryList_.clear();
}

TVtXDbGrid* TVtPermaExplorer::ContentGrid() const
{
    // Null when there is no content editor or its grid is not the library's grid.
    return ContentEditor() ? dynamic_cast<TVtXDbGrid*>(ContentEditor()->Grid()) : nullptr;
}

TPermaExposer* TVtPermaExplorer::CreateObjectExposer()
{
    // The settings stored so far are copied in, so values set before the exposer existed still
    // apply to it.
    auto* exposer = new TVtPermaExposer(nullptr);
    exposer->SetReadOnly(readOnly_);
    exposer->SetGetDictionaryAttributes(getDictionaryAttributes_);
    exposer->SetFieldOptions(exposerFieldOptions_);
    exposer->SetLimited(limited_);
    exposer->SetOnLimit(onLimit_);
    return exposer;
}

void TVtPermaExplorer::SetReadOnly(bool value)
{
    readOnly_ = value;
    VtExposer()->SetReadOnly(value);
}

void TVtPermaExplorer::SetGetDictionaryAttributes(bool value)
{
    getDictionaryAttributes_ = value;
    VtExposer()->SetGetDictionaryAttributes(value);
}

void TVtPermaExplorer::SetExposerFieldOptions(TPermaExposerFieldOptions value)
{
    exposerFieldOptions_ = value;
    VtExposer()->SetFieldOptions(value);
}

void TVtPermaExplorer::SetFormLayoutName(const QString& value)
{
    formLayoutName_ = value;
    if (QWidget* editor = ObjectEditor())
        editor->setProperty("LayoutName", value);
}

void TVtPermaExplorer::SetGridLayoutName(const QString& value)
{
    gridLayoutName_ = value;
    if (TVtXDbGrid* grid = ContentGrid())
        grid->SetLayoutName(value);
}

void TVtPermaExplorer::SetLimited(bool value)
{
    limited_ = value;
    VtExposer()->SetLimited(value);
    // Limited and OnLimit also refresh, so the filter applies to the nodes already shown.
    Refresh();
}

void TVtPermaExplorer::SetOnLimit(TPermaLimitObjectsEvent value)
{
    onLimit_ = value;
    VtExposer()->SetOnLimit(value);
    Refresh();
}

void TVtPermaExplorer::SetBorderStyle(TBorderStyle value)
{
    // While NoBorders is on, any style requested becomes bsNone.
    TPermaExplorer::SetBorderStyle(NoBorders() ? bsNone : value);
}

// ---- queries

void TVtPermaExplorer::AddCustomNode(const QString& masterObjectClassName, TPermaQuery* permaQuery)
{
    // Registering the same pair again is not checked; each entry becomes its own container.
    permaQueryList_.push_back(std::make_unique<TVtPermaQueryInfo>(permaQuery, masterObjectClassName));
}

TVtPermaQueryInfo* TVtPermaExplorer::RegisteredQuery(TPermaQuery* query) const
{
    // Null for a null query and for one that was never registered.
    if (!query)
        return nullptr;
    for (const auto& info : permaQueryList_)
        if (info->PermaQuery() == query)
            return info.get();
    return nullptr;
}

TPermaObject* TVtPermaExplorer::GetMasterObject(TPermaQuery* permaQuery, QString& nodeCaption, int& imageIndex)
{
    // The outputs are reset first, and imageIndex is always left at -1 here.
    nodeCaption.clear();
    imageIndex = -1;
    if (!OnGetMasterObject)
        return nullptr;
    return OnGetMasterObject(permaQuery, nodeCaption);
}

int TVtPermaExplorer::GetContainerCount(TObject* instance)
{
    // Example: a base count of 3 and two queries matching the class give positions 3 and 4 and a
    // result of 5. Freed queries are skipped and keep their old position.
    int count = TPermaExplorer::GetContainerCount(instance);
    if (!instance || permaQueryList_.empty())
        return count;
    const QString className = instance->ClassName();
    for (const auto& info : permaQueryList_)
        if (info->PermaQuery() && info->ObjectClassName().compare(className, Qt::CaseInsensitive) == 0)
            info->SetPosition(count++);
    return count;
}

TObject* TVtPermaExplorer::GetContainer(TObject* instance, int index)
{
    // The base containers take precedence; the loop runs only for indexes the base does not fill.
    if (TObject* container = TPermaExplorer::GetContainer(instance, index))
        return container;
    if (!instance)
        return nullptr;
    const QString className = instance->ClassName();
    TObject* found = nullptr;
    for (const auto& info : permaQueryList_)
        if (info->PermaQuery() && info->Position() == index &&
            info->ObjectClassName().compare(className, Qt::CaseInsensitive) == 0)
            found = info->PermaQuery();
    return found;
}

// ---- nodes

TTreeNode* TVtPermaExplorer::NewNode(TPermaExplorerNodeType nodeType, TTreeNode* parent, const QString& value,
                                     TObject* instance, const QString& name)
{
    Q_UNUSED(value);
    // The passed text is dropped; the node's text comes from DoGetNodeText instead.
    return TPermaExplorer::NewNode(nodeType, parent, {}, instance, name);
}

TTreeNode* TVtPermaExplorer::CreateNode(QTreeWidget* nodes, TTreeNode* parent,
                                        std::unique_ptr<TPermaExplorerNodeData>& nodeData)
{
    TTreeNode* node = TPermaExplorer::CreateNode(nodes, parent, nodeData);
    // A node the explorer made itself has its text from DoGetNodeText already.
    if (TPermaExplorerNodeData* data = OnCreateNode ? NodeData(node) : nullptr) {
        QString text;
        DoGetNodeText(data, text);
        node->setText(0, text);
    }
    return node;
}

void TVtPermaExplorer::DoGetNodeText(TPermaExplorerNodeData* nodeData, QString& text)
{
    text.clear();
    TObject* instance = nodeData->Instance();
    // Own descriptions come first, then a container's caption from its owner, then a registered
    // query's caption; any empty result falls back to the base text.
    if (TVtPermaObject* object = AsVtPermaObject(instance)) {
        text = object->GetNodeDescription();
    } else if (auto* container = dynamic_cast<TPermaContainer*>(instance)) {
        if (TVtPermaObject* owner = AsVtPermaObject(container->Owner()))
            text = owner->VtInfo().GetEditCaption(nodeData->Name());
    } else if (auto* query = dynamic_cast<TPermaQuery*>(instance); query && RegisteredQuery(query)) {
        QString caption;
        int imageIndex = -1;
        // The caption is used only when a master object is returned.
        if (GetMasterObject(query, caption, imageIndex))
            text = caption;
    }
    if (text.isEmpty())
        TPermaExplorer::DoGetNodeText(nodeData, text);
}

bool TVtPermaExplorer::DoIncludeNode(TPermaExplorerNodeData* nodeData)
{
    bool accept = TPermaExplorer::DoIncludeNode(nodeData);
    // onLimit may clear accept, but only for object nodes the base already accepted, and only with
    // Limited on and a handler set.
    if (accept && limited_ && onLimit_ && nodeData->NodeType() == ntObject)
        if (auto* object = dynamic_cast<TPermaObject*>(nodeData->Instance()))
            onLimit_(this->ObjectExposer(), object, accept);
    return accept;
}

void TVtPermaExplorer::DoChangeNode(TTreeNode* node)
{
    TPermaExplorer::DoChangeNode(node);
    // The grid rebuilds its standard layout for the new node unless only the tree is shown.
    if (TVtXDbGrid* grid = ContentGrid(); grid && Layout() != loTreeOnly)
        grid->CreateStandardLayout();
}

// ---- parts

QTreeWidget* TVtPermaExplorer::CreateTreeView(QWidget* owner)
{
    QTreeWidget* tree = TPermaExplorer::CreateTreeView(owner);
    tree->setRootIsDecorated(true);
    return tree;
}

TPermaExplorerContentEditor* TVtPermaExplorer::CreateContentEditor(QWidget* owner, TDataSource* dataSource)
{
    // Auto-edit is switched off before the editor is bound to the source.
    dataSource->SetAutoEdit(false);
    auto* editor = new TVtPermaExplorerContentEditor(owner);
    editor->SetDataSource(dataSource);
    TVtXDbGrid* grid = editor->VtGrid();
    // The standard layout is built last, after the layout name is set and the dictionary
    // attributes are loaded.
    grid->SetLayout(clCustomLayout);
    grid->SetLayoutName(gridLayoutName_);
    SetContentEditor(editor);
    LoadDictionaryAttributes();
    grid->CreateStandardLayout();
    return editor;
}

void TVtPermaExplorer::LoadDictionaryAttributes()
{
    if (!RootObject() || !getDictionaryAttributes_)
        return;
    VtExposer()->LoadDictionaryAttributes();
    VtExposer()->SetFieldSecurityAttributes();
}

// ---- mouse

bool TVtPermaExplorer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TreeView()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A right click makes the clicked item current before the base sees the event.
            if (mouse->button() == Qt::RightButton)
                if (QTreeWidgetItem* item = TreeView()->itemAt(mouse->position().toPoint()))
                    TreeView()->setCurrentItem(item);
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            // The tree view is passed as the sender, and handler errors go through RunGuarded.
            if (OnDblClick)
                RunGuarded([this] { OnDblClick(TreeView()); });
        }
    }
    // Every event still reaches the base filter, including the ones handled above.
    return TPermaExplorer::eventFilter(watched, event);
}

}  // namespace corvix
