/*
 * Shows a tree of persistent objects, their properties and their containers beside a detail pane
 * that edits the selected entry. BuildTree and LoadChildren turn the root object into nodes, each
 * carrying a TPermaExplorerNodeData. A node that has not been opened gets a placeholder child,
 * which TreeItemExpanded replaces with the real children. Selecting a node drives
 * UpdateDetailView: it points the shared exposer dataset at the object, or at a container or
 * query, and shows either a generated form of field editors or the content grid. Most steps call
 * an optional On... hook that may replace, veto or adjust the default result. Per-class property
 * kinds and container names are cached and forgotten before each load.
 */
#include "PermaExplorer.h"

#include "Application.h"
#include "Object.h"
#include "PermaContainers.h"
#include "PermaModel.h"
#include "PermaNotifiers.h"
#include "PermaObject.h"
#include "PermaQuery.h"
#include "PermaUtils.h"
#include "VtClasses.h"
#include "widgets/Colors.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringBuilder>
#include <QStyle>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace corvix {

namespace {

TPermaObject* AsPermaObject(TObject* instance)
{
    if (!instance)
        return nullptr;
    // Only instances that are TPermaAbstractObject can give a perma object; anything else, or
    // null, gives null.
    auto* streamable = dynamic_cast<TPermaAbstractObject*>(instance);
    return streamable ? streamable->AsPermaObject() : nullptr;
}

TPermaContainer* AsContainer(TObject* instance)
{
    return dynamic_cast<TPermaContainer*>(instance);
}

TPermaQuery* AsQuery(TObject* instance)
{
    return dynamic_cast<TPermaQuery*>(instance);
}

// Class names, made once per class.
const QString& ClassNameCached(TObject* instance)
{
    // A static cache shared by every explorer and keyed by class. Each class's name is built once
    // and then returned by reference.
    static QHash<TClass, QString> names;
    const TClass cls = instance->ClassType();
    auto found = names.constFind(cls);
    if (found == names.constEnd())
        found = names.insert(cls, instance->ClassName());
    return *found;
}

// The scroll box of the object form: editors anchored at the right follow its width.
class TPermaExplorerObjectForm : public QScrollArea {
public:
    explicit TPermaExplorerObjectForm(QWidget* parent) : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("ObjectEditor"));
        setFrameShape(QFrame::NoFrame);
        // The content is not resized by the scroll area itself. Place gives it the viewport's
        // width and the height set by SetContentHeight, so a tall form scrolls only vertically.
        setWidgetResizable(false);
        content_ = new QWidget;
        content_->setObjectName(QStringLiteral("ObjectEditorContent"));
        setWidget(content_);
    }
    QWidget* Content() const { return content_; }
    void Anchor(QWidget* editor) { anchored_ << editor; }
    void SetContentHeight(int height)
    {
        contentHeight_ = height;
        Place();
    }
    // Editors reach to 8 pixels before the right edge, never narrower than 24.
    void Place()
    {
        // Example: with a viewport 300 wide and an editor at x 140, the editor becomes 300 - 8 -
        // 140 = 152 wide. Under a viewport of 170 it would get 22, which the 24-pixel minimum
        // raises to 24. Editors already deleted are skipped through their QPointer.
        const int width = viewport()->width();
        content_->resize(width, contentHeight_);
        for (QWidget* editor : std::as_const(anchored_))
            if (editor)
                editor->resize(std::max(24, width - 8 - editor->x()), editor->height());
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QScrollArea::resizeEvent(event);
        // Re-placing on every resize keeps the anchored editors following the viewport's width.
        Place();
    }

private:
    QWidget* content_;
    QList<QPointer<QWidget>> anchored_;
    int contentHeight_ = 0;
};

}  // namespace

// ---- TPermaExplorerNodeData

TPermaExplorerNodeData::TPermaExplorerNodeData(TPermaExplorerNodeType nodeType, const QString& name, TObject* instance,
                                               const QString& value, int level)
    : nodeType_(nodeType), name_(name), instance_(instance), value_(value), level_(level)
{
    // Only object nodes take a reference, and only when the instance is a perma object. counted_
    // records that, so the destructor frees exactly what was taken.
    if (nodeType_ == ntObject)
        if (TPermaObject* object = AsPermaObject(instance_)) {
            object->AddRef();
            counted_ = true;
        }
}

TPermaExplorerNodeData::~TPermaExplorerNodeData()
{
    // The node may hold the last count: an object taken out of its container while the tree
    // still shows it goes with its node.
    if (counted_)
        AsPermaObject(instance_)->Free();
}

QString TPermaExplorerNodeData::GetCaption() const
{
    QString text;
    // The reserve is a size guess for name, class, id and caption; the caption is built by
    // appending.
    text.reserve(name_.size() + 96 + value_.size());
    text += name_;
    // Example: a node named "Owner" on an object of class TCustomer with id "7" and caption "Main"
    // reads "Owner: TCustomer('7'), 'Main'". A property node "Code" with no instance and value
    // "A1" reads "Code = A1".
    if (instance_) {
        if (!name_.isEmpty())
            text += QStringLiteral(": ");
        text += ClassNameCached(instance_);
        if (TPermaObject* object = AsPermaObject(instance_)) {
            const QString id = object->Id();
            if (!id.isEmpty())
                text += u"('" % id % u"')";
            const QString caption = object->Caption();
            // A caption equal to the id is not repeated.
            if (!caption.isEmpty() && caption != id)
                text += u", '" % caption % u'\'';
        } else if (TPermaContainer* container = AsContainer(instance_)) {
            // Containers and queries show the class of the objects they hold. A plain component
            // shows its name, when it has one.
            text += QLatin1Char('(') + container->RequiredClassName() + QLatin1Char(')');
        } else if (TPermaQuery* query = AsQuery(instance_)) {
            text += QLatin1Char('(') + query->ObjectClassName() + QLatin1Char(')');
        } else if (auto* component = dynamic_cast<TComponent*>(instance_)) {
            if (!component->Name().isEmpty())
                text += QStringLiteral("('") + component->Name() + QStringLiteral("')");
        }
    }
    if (!value_.isEmpty())
        text += QStringLiteral(" = ") + value_;
    return text;
}

int TPermaExplorerNodeData::GetImageIndex() const
{
    // The three node types map to images 0, 1 and 2. Any other value falls through to 0.
    switch (nodeType_) {
    case ntProperty: return 0;
    case ntObject: return 1;
    case ntContainer: return 2;
    }
    return 0;
}

// ---- TPermaExplorerNode

TPermaExplorerNode::TPermaExplorerNode(std::unique_ptr<TPermaExplorerNodeData> data)
    : QTreeWidgetItem(NodeItemType), data_(std::move(data))
{}

TPermaExplorerNodeData* TPermaExplorerNode::DataOf(const QTreeWidgetItem* item)
{
    // Placeholder children are plain QTreeWidgetItems of the default type, so they give null here.
    // Code elsewhere tells a placeholder from a real node by that null.
    return item && item->type() == NodeItemType ? static_cast<const TPermaExplorerNode*>(item)->Data() : nullptr;
}

// ---- TPermaExplorerDBGrid

TPermaExplorerDBGrid::TPermaExplorerDBGrid(QWidget* parent) : TDBGrid(parent)
{
    setObjectName(QStringLiteral("Grid"));
}

int TPermaExplorerDBGrid::MinimumLastColumnWidth() const
{
    if (Columns().Count() == 0)
        return 0;
    const TColumn* last = Columns()[Columns().Count() - 1];
    // The title's text width plus 8, never under 24.
    return std::max(24, fontMetrics().horizontalAdvance(last->Title()->Caption()) + 8);
}

void TPermaExplorerDBGrid::FitLastColumn()
{
    const int count = Columns().Count();
    if (count == 0)
        return;
    // Example: viewport 500, visible earlier columns of 100 and 120, scroll bar extent 16. The
    // last column gets 500 - 220 - (16 + 11) = 253, or its minimum width if that is larger. Hidden
    // columns are not subtracted.
    int width = viewport()->width();
    for (int i = 0; i < count - 1; ++i)
        if (Columns()[i]->Visible())
            width -= Columns()[i]->Width();
    width -= style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 11;
    Columns()[count - 1]->SetWidth(std::max(width, MinimumLastColumnWidth()));
}

void TPermaExplorerDBGrid::resizeEvent(QResizeEvent* event)
{
    TDBGrid::resizeEvent(event);
    // RunGuarded wraps the fitting that follows each resize.
    RunGuarded([this] { FitLastColumn(); });
}

// ---- TPermaExplorerDBComboBox

TPermaExplorerDBComboBox::TPermaExplorerDBComboBox(QWidget* parent) : TDBComboBox(parent)
{
    // After the base's own handler, which puts the link into edit state.
    connect(this, &QComboBox::activated, this, [this] { GuardedHandler([this] { WriteBack(); }); });
    // Only text typed while the box has focus is written back; text set while it has no focus is
    // ignored.
    connect(this, &QComboBox::editTextChanged, this, [this] {
        if (hasFocus())
            GuardedHandler([this] { WriteBack(); });
    });
}

void TPermaExplorerDBComboBox::mouseReleaseEvent(QMouseEvent* event)
{
    TDBComboBox::mouseReleaseEvent(event);
    // Every mouse release also tries a write-back; WriteBack returns at once when the link is not
    // editing a modified value.
    GuardedHandler([this] { WriteBack(); });
}

void TPermaExplorerDBComboBox::WriteBack()
{
    // The write-back happens only when the link is both editing and modified, so repeated triggers
    // do nothing once the record has been updated.
    if (!dataLink_.Editing() || !dataLink_.Modified())
        return;
    try {
        dataLink_.UpdateRecord();
    } catch (...) {
        // On a failed update the link is reset, focus returns to the box, and the error is
        // rethrown so it is still shown.
        dataLink_.Reset();
        setFocus();
        throw;
    }
}

// ---- TPermaExplorerContentEditor

TPermaExplorerContentEditor::TPermaExplorerContentEditor(QWidget* parent)
    : TPermaExplorerContentEditor(parent, TDeferred{})
{
    // The TDeferred constructor builds only the bare panel with its layout; the grid is added by
    // Construct.
    Construct();
}

TPermaExplorerContentEditor::TPermaExplorerContentEditor(QWidget* parent, TDeferred) : TPanel(parent)
{
    setObjectName(QStringLiteral("ContentEditor"));
    SetBevelOuter(bvNone);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void TPermaExplorerContentEditor::Construct()
{
    // The grid comes from CreateGrid, is reparented into this panel and fills its layout.
    grid_ = CreateGrid();
    grid_->setParent(this);
    layout()->addWidget(grid_);
}

TDBGrid* TPermaExplorerContentEditor::CreateGrid()
{
    return new TPermaExplorerDBGrid(this);
}

TDataSource* TPermaExplorerContentEditor::GetDataSource() const
{
    return grid_ ? grid_->DataSource() : nullptr;
}

void TPermaExplorerContentEditor::DoSetDataSource(TDataSource* value)
{
    if (grid_)
        grid_->SetDataSource(value);
}

void TPermaExplorerContentEditor::Setup()
{
    // Only the explorer's own grid type knows how to fit its last column; other grids from
    // CreateGrid are left as they are.
    if (auto* grid = dynamic_cast<TPermaExplorerDBGrid*>(grid_))
        grid->FitLastColumn();
}

// ---- TPermaExplorer

TPermaExplorer::TPermaExplorer(QWidget* parent) : TPermaExplorer(parent, TDeferred{})
{
    Construct();
}

TPermaExplorer::TPermaExplorer(QWidget* parent, TDeferred) : QWidget(parent)
{
    // The TDeferred constructor only sets a starting size; every child control is made by
    // Construct.
    resize(200, 200);
}

void TPermaExplorer::Construct()
{
    objectExposer_ = CreateObjectExposer();
    objectExposer_->setObjectName(QStringLiteral("ObjectExposer"));
    // Auto-apply is switched off and the field options are cleared, so edits go through the
    // exposer's own post.
    objectExposer_->SetOptions(objectExposer_->Options() & ~TPermaExposerOptions(eoAutoApply));
    objectExposer_->SetFieldOptions({});
    // A post or delete on the exposer rebuilds the tree. While UpdateDetailView is running, the
    // rebuild is only marked pending and happens when the update ends, so the tree is not rebuilt
    // in the middle of that update.
    const auto rebuild = [this](TDataSet*) {
        if (updatingDetail_)
            rebuildPending_ = true;
        else
            BuildTree();
    };
    objectExposer_->AfterPost = rebuild;
    objectExposer_->AfterDelete = rebuild;
    // The data source has no parent; the destructor deletes it before the exposer it points at.
    objectSource_ = new TDataSource(nullptr);
    objectSource_->setObjectName(QStringLiteral("ObjectSource"));
    objectSource_->SetDataSet(objectExposer_);

    // The splitter fills the control (placed by resizeEvent, before the tree panel is adjusted).
    splitter_ = new QSplitter(this);
    splitter_->setObjectName(QStringLiteral("Splitter"));
    splitter_->setHandleWidth(3);
    splitter_->setChildrenCollapsible(false);
    splitter_->setGeometry(rect());

    treePanel_ = new TPanel(splitter_);
    treePanel_->setObjectName(QStringLiteral("TreePanel"));
    treePanel_->SetBevelOuter(bvNone);
    auto* treeLayout = new QVBoxLayout(treePanel_);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeView_ = CreateTreeView(treePanel_);
    treeLayout->addWidget(treeView_);
    // The tree's signals are connected as soon as the tree exists; changeConnected_ becomes true
    // at the end of ConnectTree.
    ConnectTree();

    detailPanel_ = new TPanel(splitter_);
    detailPanel_->setObjectName(QStringLiteral("DetailPanel"));
    detailPanel_->SetBevelOuter(bvNone);
    // The detail panel takes what a resize adds or removes; the tree panel keeps its size.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    auto* detailLayout = new QVBoxLayout(detailPanel_);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    objectView_ = new TPanel(detailPanel_);
    objectView_->setObjectName(QStringLiteral("ObjectView"));
    objectView_->SetBevelOuter(bvNone);
    auto* objectLayout = new QVBoxLayout(objectView_);
    objectLayout->setContentsMargins(0, 0, 0, 0);
    objectView_->hide();
    detailLayout->addWidget(objectView_);
    contentView_ = new TPanel(detailPanel_);
    contentView_->setObjectName(QStringLiteral("ContentView"));
    contentView_->SetBevelOuter(bvNone);
    auto* contentLayout = new QVBoxLayout(contentView_);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentView_->hide();
    detailLayout->addWidget(contentView_);
    // The content editor is built once and is only shown or hidden. The object editor, by
    // contrast, is rebuilt for each selected object.
    contentEditor_ = CreateContentEditor(contentView_, objectSource_);
    contentLayout->addWidget(contentEditor_);

    // ArrangeLayout applies the default layout and the splitter sizes before anything is shown.
    ArrangeLayout();
    notifier_ = std::make_unique<TPermaObjectNotifier>();
}

TPermaExplorer::~TPermaExplorer()
{
    // The nodes give their counts back while the objects are still there; the editors go before
    // the exposer they show.
    changeConnected_ = false;
    // With changeConnected_ already false, clearing the tree does not run TreeSelectionChanged on
    // a half-destroyed explorer.
    if (treeView_)
        treeView_->clear();
    FreeObjectEditor();
    if (contentEditor_)
        contentEditor_->SetDataSource(nullptr);
    if (objectExposer_) {
        // The rebuild hooks are cleared so that no later post or delete on the exposer calls back
        // into the explorer.
        objectExposer_->AfterPost = {};
        objectExposer_->AfterDelete = {};
    }
    delete objectSource_;
    objectSource_ = nullptr;
    delete objectExposer_;
    objectExposer_ = nullptr;
    notifier_.reset();
}

TPermaExposer* TPermaExplorer::CreateObjectExposer()
{
    return new TPermaExposer(nullptr);
}

QTreeWidget* TPermaExplorer::CreateTreeView(QWidget* owner)
{
    auto* tree = new QTreeWidget(owner);
    tree->setObjectName(QStringLiteral("TreeView"));
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // No root decoration: top-level nodes show no expand indicator of their own.
    tree->setRootIsDecorated(false);
    tree->setUniformRowHeights(true);
    tree->setFrameShape(QFrame::StyledPanel);
    return tree;
}

TPermaExplorerContentEditor* TPermaExplorer::CreateContentEditor(QWidget* owner, TDataSource* dataSource)
{
    auto* editor = new TPermaExplorerContentEditor(owner);
    editor->SetDataSource(dataSource);
    return editor;
}

void TPermaExplorer::ConnectTree()
{
    connect(treeView_, &QTreeWidget::currentItemChanged, this, [this] {
        // Selection changes are ignored while changeConnected_ is false. BuildTree,
        // SetCurrentObject and RefreshNode set it false while they move the selection themselves.
        if (changeConnected_)
            RunGuarded([this] { TreeSelectionChanged(); });
    });
    // Each expansion goes to TreeItemExpanded, which turns a placeholder child into the real
    // children.
    connect(treeView_, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* item) { RunGuarded([this, item] { TreeItemExpanded(item); }); });
    connect(treeView_, &QTreeWidget::itemClicked, this, [this] {
        if (OnClick)
            RunGuarded([this] { OnClick(this); });
    });
    changeConnected_ = true;
}

TBorderStyle TPermaExplorer::BorderStyle() const
{
    // Any frame shape other than NoFrame is reported as single.
    return treeView_->frameShape() == QFrame::NoFrame ? bsNone : bsSingle;
}

void TPermaExplorer::SetBorderStyle(TBorderStyle value)
{
    treeView_->setFrameShape(value == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
}

void TPermaExplorer::SetAutoAdjust(bool value)
{
    autoAdjust_ = value;
    // Switching auto-adjust on re-splits the panels at once; switching it off keeps the present
    // sizes.
    if (value)
        AdjustTreePanel();
}

void TPermaExplorer::SetLayout(TPermaExplorerLayout value)
{
    // Setting the same layout again does nothing, so the panels are not re-placed for no reason.
    if (layout_ == value)
        return;
    layout_ = value;
    ArrangeLayout();
}

void TPermaExplorer::SetShowRoot(bool value)
{
    if (showRoot_ == value)
        return;
    showRoot_ = value;
    BuildTree();
}

void TPermaExplorer::DoSetNodeTypes(TPermaExplorerNodeTypes value)
{
    if (nodeTypes_ == value)
        return;
    nodeTypes_ = value;
    BuildTree();
}

void TPermaExplorer::DoSetImages(const QList<QIcon>& value)
{
    images_ = value;
    // Icons are re-applied to every real node; placeholders are skipped because they have no data.
    for (QTreeWidgetItemIterator it(treeView_); *it; ++it)
        if (NodeData(*it))
            DoGetImageIndex(*it);
}

void TPermaExplorer::DoSetRootObject(TObject* value)
{
    if (rootObject_ == value)
        return;
    rootObject_ = value;
    BuildTree();
}

void TPermaExplorer::Refresh()
{
    BuildTree();
}

// ---- layout

void TPermaExplorer::ArrangeLayout()
{
    // The panels are placed again with the splitter's updates held back, and shown as the layout
    // asks however the placing ends.
    const bool treeShown = layout_ != loDetailOnly;
    const bool detailShown = layout_ != loTreeOnly;
    splitter_->setUpdatesEnabled(false);
    // The guard runs however the placing ends, so the splitter never stays with its updates
    // disabled.
    const auto show = qScopeGuard([&] {
        treePanel_->setVisible(treeShown);
        detailPanel_->setVisible(detailShown);
        splitter_->setUpdatesEnabled(true);
    });
    // Minimums are reset first, so a previous layout's 30-pixel minimum does not carry over to the
    // other axis.
    treePanel_->setMinimumSize(0, 0);
    detailPanel_->setMinimumSize(0, 0);
    if (layout_ == loHorizontal) {
        splitter_->setOrientation(Qt::Horizontal);
        treePanel_->setMinimumWidth(30);
        detailPanel_->setMinimumWidth(30);
    } else {
        splitter_->setOrientation(Qt::Vertical);
        // The tree-only and detail-only layouts are also vertical, but without minimums, since one
        // panel is hidden.
        if (layout_ == loVertical) {
            treePanel_->setMinimumHeight(30);
            detailPanel_->setMinimumHeight(30);
        }
    }
    treePanel_->setVisible(treeShown);
    detailPanel_->setVisible(detailShown);
    AdjustTreePanel();
}

void TPermaExplorer::AdjustTreePanel()
{
    // Only the two split layouts have a share to adjust.
    if (layout_ != loVertical && layout_ != loHorizontal)
        return;
    const int extent = layout_ == loVertical ? height() : width();
    const int tree = TreePanelShare(extent);
    // TreePanelShare gives the tree's part of the extent, and the detail panel gets the rest minus
    // the handle. Example: extent 400, tree 120, handle 3 leaves 277 for the detail panel, and
    // never less than 0.
    splitter_->setSizes({tree, std::max(0, extent - tree - splitter_->handleWidth())});
}

void TPermaExplorer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The splitter is not in a layout, so it is fitted to the control by hand on each resize.
    splitter_->setGeometry(rect());
    if (autoAdjust_)
        AdjustTreePanel();
}

void TPermaExplorer::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A move to another screen rebuilds the detail through ScaleChanged.
    if (event->type() == QEvent::ScreenChangeInternal)
        RunGuarded([this] { ScaleChanged(); });
}

void TPermaExplorer::ScaleChanged()
{
    // The object editor is freed, and UpdateDetailView makes a new one for the selected object at
    // the current scale.
    FreeObjectEditor();
    UpdateDetailView(false);
}

// ---- the tree

int TPermaExplorer::LevelOf(TTreeNode* parent) const
{
    // Gives the parent node's depth, or 0 for no parent or a node that is not a
    // TPermaExplorerNode.
    const TPermaExplorerNode* node = TPermaExplorerNode::NodeOf(parent);
    return node ? node->Depth() : 0;
}

void TPermaExplorer::BuildTree()
{
    // The current object is kept before the tree is cleared, so its node can be selected again
    // after the rebuild.
    TObject* previous = CurrentObject();
    {
        // Selection signals are off while the tree is emptied and refilled, and the guard turns
        // updates back on even if loading throws.
        QScopedValueRollback<bool> disconnected(changeConnected_, false);
        treeView_->setUpdatesEnabled(false);
        const auto resume = qScopeGuard([this] { treeView_->setUpdatesEnabled(true); });
        treeView_->clear();
        // The cached class shapes are dropped so the new tree reads the current class model.
        ForgetClassShapes();
        if (rootObject_) {
            if (showRoot_) {
                // A container or query at the root is shown as the container it is.
                const bool container = AsContainer(rootObject_) || AsQuery(rootObject_);
                QString name;
                if (TPermaContainer* rootContainer = AsContainer(rootObject_))
                    name = rootContainer->Name();
                if (TTreeNode* root = NewNode(container ? ntContainer : ntObject, nullptr, {}, rootObject_, name)) {
                    // A root whose only child is a placeholder is loaded fully, so it can open
                    // expanded at once.
                    if (root->childCount() > 0 && !NodeData(root->child(0)))
                        LoadChildren(root, true);
                    root->setExpanded(true);
                }
            } else {
                // Without a root node, the root object's children become the top-level nodes.
                LoadChildren(nullptr, true);
            }
        }
    }
    // An empty tree leaves the detail view and the OnChangeNode hook untouched.
    if (treeView_->topLevelItemCount() == 0)
        return;
    // The node of the object selected before, else the first node.
    TTreeNode* select = nullptr;
    // The first node in tree order whose instance is the previous object wins. If the object is
    // gone, the first top-level node is selected.
    if (previous)
        for (QTreeWidgetItemIterator it(treeView_); *it && !select; ++it)
            if (TPermaExplorerNodeData* data = NodeData(*it); data && data->Instance() == previous)
                select = *it;
    {
        QScopedValueRollback<bool> disconnected(changeConnected_, false);
        // The selection is set silently; the detail view is updated once, just below, instead of
        // through the signal.
        treeView_->setCurrentItem(select ? select : treeView_->topLevelItem(0));
    }
    UpdateDetailView(false);
    // OnChangeNode receives null here rather than the newly selected node.
    DoChangeNode(nullptr);
}

TPermaExplorerNodeTypes TPermaExplorer::PropertyTypesOf(TClass cls)
{
    // The result is cached per class until ForgetClassShapes. It tells whether the class has
    // class-typed properties (object nodes) and plain ones (property nodes).
    auto found = propertyTypes_.constFind(cls);
    if (found != propertyTypes_.constEnd())
        return *found;
    TPermaExplorerNodeTypes types;
    const TPermaProperties properties(cls, nullptr);
    for (int i = 0; i < properties.Count(); ++i)
        types |= properties.GetTypes(i) == tkClass ? ntObject : ntProperty;
    propertyTypes_.insert(cls, types);
    return types;
}

void TPermaExplorer::AttachNode(TTreeNode* node, TTreeNode* parent)
{
    // A node that is already in the tree, for example one that an OnCreateNode hook has placed
    // itself, is left where it is.
    if (node->parent() || node->treeWidget())
        return;
    // While a load is gathering nodes, the new node joins that batch instead of its parent.
    if (pendingNodes_)
        pendingNodes_->append(node);
    else if (parent)
        parent->addChild(node);
    else
        treeView_->addTopLevelItem(node);
}

void TPermaExplorer::LoadChildren(TTreeNode* node, bool make)
{
    // A null node means the top level, whose instance is the root object. A placeholder node (no
    // data) loads nothing.
    TPermaExplorerNodeData* data = node ? NodeData(node) : nullptr;
    TObject* instance = data ? data->Instance() : rootObject_;
    if (node) {
        if (!data)
            return;
        // Existing children, real or placeholder, are deleted before loading, so a reload never
        // duplicates them.
        if (node->childCount() > 0)
            qDeleteAll(node->takeChildren());
    }
    if (!instance)
        return;

    // The nodes made join their parent all at once.
    QList<QTreeWidgetItem*> made;
    {
        // New nodes gather in made, and the guard adds them to the parent in one call when the
        // block ends, also on the early returns below.
        QScopedValueRollback<QList<QTreeWidgetItem*>*> pending(pendingNodes_, &made);
        const auto attach = qScopeGuard([&] {
            if (made.isEmpty())
                return;
            if (node)
                node->addChildren(made);
            else
                treeView_->addTopLevelItems(made);
        });
        // A container or query always gets its items as nodes, even when make is false. The items
        // are named by their position: "0", "1", and so on.
        if (TPermaContainer* container = AsContainer(instance)) {
            const int count = container->Count();
            made.reserve(count);
            for (int i = 0; i < count; ++i)
                NewNode(ntObject, node, {}, container->Items(i), QString::number(i));
            return;
        }
        if (TPermaQuery* query = AsQuery(instance)) {
            const int count = query->ObjectCount();
            made.reserve(count);
            for (int i = 0; i < count; ++i)
                NewNode(ntObject, node, {}, query->Objects(i), QString::number(i));
            return;
        }

        // counted records whether anything would be shown, so that a node not being fully loaded
        // gets a placeholder.
        int counted = 0;
        if (!make) {
            // Only whether anything would be shown matters here.
            if (PropertyTypesOf(instance->ClassType()) & nodeTypes_)
                ++counted;
        } else {
            const TPermaProperties properties(instance);
            for (int i = 0; i < properties.Count(); ++i) {
                const TPropInfo* prop = properties.GetPropInfos(i);
                TPermaExplorerNodeType nodeType = ntProperty;
                TObject* value = nullptr;
                QString text;
                // A class-typed property becomes an object node holding its value. When that value
                // is null, the property's text is shown instead.
                if (prop->Kind == tkClass) {
                    nodeType = ntObject;
                    value = GetObjectProp(instance, prop);
                    if (!value)
                        text = properties.GetTexts(i);
                } else if (nodeTypes_ & ntProperty) {
                    // A password's value is not for display.
                    if (!IsPasswordFieldName(prop->Name))
                        text = properties.GetTexts(i);
                }
                // Property kinds not in nodeTypes_ make no node and are not counted.
                if (!(nodeTypes_ & nodeType))
                    continue;
                ++counted;
                NewNode(nodeType, node, text, value, prop->Name);
            }
        }
        // Containers are listed only for perma objects, and only when container nodes are wanted.
        if (AsPermaObject(instance) && (nodeTypes_ & ntContainer)) {
            const int count = GetContainerCount(instance);
            if (!make) {
                // A shallow load counts every container slot without fetching the containers
                // themselves.
                counted += count;
            } else {
                for (int i = 0; i < count; ++i) {
                    TObject* container = GetContainer(instance, i);
                    // A slot whose container is not found is skipped.
                    if (!container)
                        continue;
                    ++counted;
                    QString name;
                    if (TPermaContainer* attribute = AsContainer(container))
                        name = attribute->Name();
                    else if (TPermaQuery* query = AsQuery(container))
                        name = query->ObjectClassName();
                    // A container node is named by its container name, or by the object class for
                    // a query.
                    NewNode(ntContainer, node, {}, container, name);
                }
            }
        }
        // One placeholder child stands for everything that would be loaded, so the node shows as
        // openable. The top level gets none.
        if (!make && counted > 0 && node)
            node->addChild(new QTreeWidgetItem);
    }
}

TTreeNode* TPermaExplorer::NewNode(TPermaExplorerNodeType nodeType, TTreeNode* parent, const QString& value,
                                   TObject* instance, const QString& name)
{
    // The data comes first; a null from the hook, a veto from OnIncludeNode or no node from
    // CreateNode each stop here with null, and nothing is added.
    std::unique_ptr<TPermaExplorerNodeData> data = CreateNodeData(nodeType, name, LevelOf(parent), value, instance);
    if (!data)
        return nullptr;
    if (!DoIncludeNode(data.get()))
        return nullptr;
    TTreeNode* node = CreateNode(treeView_, parent, data);
    if (!node)
        return nullptr;
    if (TPermaExplorerNode* made = TPermaExplorerNode::NodeOf(node))
        made->SetDepth(parent ? LevelOf(parent) + 1 : 0);
    AttachNode(node, parent);
    // The icon is set only after attaching, so an OnGetImageIndex hook sees a node that is already
    // placed.
    DoGetImageIndex(node);
    // Whether the new node can be opened: a placeholder child stands for what it would show.
    QScopedValueRollback<QList<QTreeWidgetItem*>*> own(pendingNodes_, nullptr);
    // The pending batch is cleared for this shallow load, so the node's placeholder or items go to
    // the node itself and not to the batch its parent is gathering.
    LoadChildren(node, false);
    return node;
}

std::unique_ptr<TPermaExplorerNodeData> TPermaExplorer::CreateNodeData(TPermaExplorerNodeType nodeType,
                                                                       const QString& name, int level,
                                                                       const QString& value, TObject* instance)
{
    std::unique_ptr<TPermaExplorerNodeData> data;
    // A hook that leaves data empty keeps the node out of the tree.
    if (OnCreateNodeData)
        OnCreateNodeData(this, nodeType, name, instance, value, data);
    else
        data = std::make_unique<TPermaExplorerNodeData>(nodeType, name, instance, value, level);
    return data;
}

bool TPermaExplorer::DoIncludeNode(TPermaExplorerNodeData* nodeData)
{
    bool include = true;
    if (OnIncludeNode)
        OnIncludeNode(this, nodeData, include);
    return include;
}

TTreeNode* TPermaExplorer::CreateNode(QTreeWidget* nodes, TTreeNode* parent,
                                      std::unique_ptr<TPermaExplorerNodeData>& nodeData)
{
    TTreeNode* node = nullptr;
    if (OnCreateNode) {
        // With a hook, whatever node it returns is used as is. A null return skips the node, and
        // the default text is not applied.
        OnCreateNode(this, nodes, parent, nodeData, node);
        return node;
    }
    QString text;
    // The text is taken before the data is moved into the node, while nodeData still holds it.
    DoGetNodeText(nodeData.get(), text);
    auto* made = new TPermaExplorerNode(std::move(nodeData));
    made->setText(0, text);
    return made;
}

void TPermaExplorer::DoGetNodeText(TPermaExplorerNodeData* nodeData, QString& text)
{
    text = nodeData->Caption();
    if (OnGetNodeText)
        OnGetNodeText(this, nodeData, text);
}

void TPermaExplorer::DoGetImageIndex(TTreeNode* node)
{
    TPermaExplorerNodeData* data = NodeData(node);
    if (!data)
        return;
    // The index is stored on the node, so NodeImageIndex can read it back without the data.
    const int index = data->ImageIndex();
    if (TPermaExplorerNode* made = TPermaExplorerNode::NodeOf(node))
        made->SetImageIndex(index);
    // An index outside the image list leaves the node without an icon.
    if (index >= 0 && index < images_.size())
        node->setIcon(0, images_.at(index));
    if (OnGetImageIndex)
        OnGetImageIndex(this, node);
}

int TPermaExplorer::NodeImageIndex(const TTreeNode* node)
{
    // Nodes that are not TPermaExplorerNodes give -1.
    const TPermaExplorerNode* made = TPermaExplorerNode::NodeOf(const_cast<TTreeNode*>(node));
    return made ? made->ImageIndex() : -1;
}

const QStringList& TPermaExplorer::ContainerNamesOf(TPermaObject* object)
{
    // Container names are cached per class and read from the class metadata's container-category
    // attributes, in attribute order.
    const TClass cls = object->ClassType();
    auto found = containerNames_.constFind(cls);
    if (found != containerNames_.constEnd())
        return *found;
    QStringList names;
    if (TPermaClassMetadata* metadata = object->Metadata()) {
        TPermaAttributeMetadatas* attributes = metadata->AttributeMetadatas();
        for (int i = 0; i < attributes->Count(); ++i)
            if (attributes->Items(i)->Category() == acContainer)
                names << attributes->Items(i)->GetName();
    }
    // A class without metadata caches an empty list, so it shows no containers.
    return *containerNames_.insert(cls, names);
}

void TPermaExplorer::ForgetClassShapes()
{
    // Both per-class caches are emptied together. The next load reads the classes again.
    propertyTypes_.clear();
    containerNames_.clear();
}

int TPermaExplorer::GetContainerCount(TObject* instance)
{
    TPermaObject* object = AsPermaObject(instance);
    // The count is the number of container attributes of the class, whether or not each container
    // is found.
    return object ? static_cast<int>(ContainerNamesOf(object).size()) : 0;
}

TObject* TPermaExplorer::GetContainer(TObject* instance, int index)
{
    TPermaObject* object = AsPermaObject(instance);
    if (!object)
        return nullptr;
    const QStringList& names = ContainerNamesOf(object);
    // An index outside the names gives null, and so does a name the object cannot find.
    return index >= 0 && index < names.size() ? object->FindContainer(names.at(index)) : nullptr;
}

void TPermaExplorer::TreeItemExpanded(QTreeWidgetItem* item)
{
    // Only a real node whose first child is a placeholder is loaded. A node that has already been
    // loaded keeps its children when it is opened again.
    if (item->childCount() > 0 && !NodeData(item->child(0)) && NodeData(item)) {
        // The classes' shapes are asked again for each load: the class model may have changed.
        ForgetClassShapes();
        treeView_->setUpdatesEnabled(false);
        const auto resume = qScopeGuard([this] { treeView_->setUpdatesEnabled(true); });
        // Updates are held off while the children are loaded, and the guard turns them back on
        // even if loading throws.
        LoadChildren(item, true);
    }
}

void TPermaExplorer::RefreshNode(TTreeNode* node)
{
    TPermaExplorerNodeData* data = NodeData(node);
    if (!data)
        return;
    // A virtual container also refreshes the detail view, so the grid shows its current content.
    if (TPermaContainer* container = AsContainer(data->Instance()); container && container->isVirtual())
        UpdateDetailView(true);
    const bool expanded = node->isExpanded();
    QScopedValueRollback<bool> disconnected(changeConnected_, false);
    ForgetClassShapes();
    // An expanded node is reloaded fully. A collapsed one gets only its placeholder, so it loads
    // fully when next opened.
    LoadChildren(node, expanded);
    node->setExpanded(expanded);
}

// ---- selection and detail

TTreeNode* TPermaExplorer::Selected() const
{
    return treeView_ ? treeView_->currentItem() : nullptr;
}

TObject* TPermaExplorer::CurrentObject() const
{
    TPermaExplorerNodeData* data = NodeData(Selected());
    return data ? data->Instance() : nullptr;
}

void TPermaExplorer::SetCurrentObject(TObject* value)
{
    // Only a search over an existing tree can select; a null value or an empty tree clears the
    // selection.
    if (value && treeView_->topLevelItemCount() > 0) {
        TTreeNode* found = nullptr;
        for (QTreeWidgetItemIterator it(treeView_); *it && !found; ++it)
            if (TPermaExplorerNodeData* data = NodeData(*it); data && data->Instance() == value)
                found = *it;
        // An object with no node leaves both the selection and the detail view as they were.
        if (!found)
            return;
        QScopedValueRollback<bool> disconnected(changeConnected_, false);
        treeView_->setCurrentItem(found);
    } else {
        QScopedValueRollback<bool> disconnected(changeConnected_, false);
        treeView_->setCurrentItem(nullptr);
    }
    // As in BuildTree, OnChangeNode receives null after a selection set in code.
    UpdateDetailView(false);
    DoChangeNode(nullptr);
}

void TPermaExplorer::TreeSelectionChanged()
{
    UpdateDetailView(false);
    // A selection made by the user passes the selected node to OnChangeNode.
    DoChangeNode(Selected());
}

void TPermaExplorer::DoChangeNode(TTreeNode* node)
{
    if (OnChangeNode)
        OnChangeNode(this, node);
}

void TPermaExplorer::FreeObjectEditor()
{
    // The member is cleared before deleting, so code reached during the deletion already sees no
    // editor.
    if (QWidget* editor = objectEditor_) {
        objectEditor_ = nullptr;
        delete editor;
    }
}

void TPermaExplorer::DoSetDetailView(TPanel* value)
{
    // Only one detail panel is visible at a time; the old one is hidden before the new one is
    // shown.
    if (detailView_ == value)
        return;
    if (detailView_)
        detailView_->hide();
    detailView_ = value;
    if (detailView_)
        detailView_->show();
}

void TPermaExplorer::UpdateDetailView(bool refresh)
{
    {
        QScopedValueRollback<bool> updating(updatingDetail_, true);
        // A pending edit on the exposer is posted before it moves, unless this is a refresh.
        if (!refresh && (objectExposer_->State() == dsEdit || objectExposer_->State() == dsInsert))
            objectExposer_->Post();
        // In the tree-only layout the exposer is only detached from its subject; no detail is
        // shown.
        if (layout_ == loTreeOnly) {
            objectExposer_->SetSubject(nullptr);
            return;
        }
        TObject* selected = CurrentObject();
        TPermaContainer* container = AsContainer(selected);
        TPermaQuery* query = container ? nullptr : AsQuery(selected);
        // A container is shown through its owner and its name. A query is its own subject, with no
        // container name.
        if (container || query) {
            FreeObjectEditor();
            TObject* subject = container ? static_cast<TObject*>(container->Owner()) : query;
            const QString name = container ? container->Name() : QString();
            // The exposer is reopened only when the subject or the container name has changed.
            // Otherwise a refresh asks the container's owner to refresh.
            if (objectExposer_->Subject() != subject || objectExposer_->ContainerName() != name) {
                objectExposer_->Close();
                objectExposer_->SetMode(amContent);
                objectExposer_->SetContainerName(name);
                objectExposer_->SetSubject(subject);
                objectExposer_->Open();
            } else if (refresh && container) {
                container->Owner()->Refresh();
            }
            // The content view is set up again only when switching to it, not on each selection
            // within it.
            if (detailView_ != contentView_) {
                SetDetailView(contentView_);
                SetupContentEditor();
            }
        } else if (selected) {
            // An object always reopens the exposer and gets a new form, even when it was already
            // shown.
            FreeObjectEditor();
            objectExposer_->Close();
            objectExposer_->SetMode(amObject);
            objectExposer_->SetContainerName({});
            objectExposer_->SetSubject(selected);
            objectExposer_->Open();
            // The form is made only while the explorer has a parent widget.
            if (!objectEditor_ && parentWidget())
                objectEditor_ = CreateObjectEditor(objectView_, objectSource_);
            SetDetailView(objectView_);
        } else {
            objectExposer_->Close();
            objectExposer_->SetSubject(nullptr);
            SetDetailView(nullptr);
        }
        update();
    }
    // A rebuild asked for during the update runs only now, after updatingDetail_ has been
    // restored.
    if (rebuildPending_) {
        rebuildPending_ = false;
        BuildTree();
    }
}

// ---- the editors

QStringList TPermaExplorer::FieldNames()
{
    // OnGetFieldNames may change the exposer's list of names, for example reordering it or
    // dropping names.
    QStringList names = objectExposer_->GetFieldNames();
    if (OnGetFieldNames)
        OnGetFieldNames(this, objectExposer_->CurrentObject(), names);
    return names;
}

QWidget* TPermaExplorer::CreateObjectEditor(QWidget* owner, TDataSource* dataSource)
{
    auto* form = new TPermaExplorerObjectForm(owner);
    owner->layout()->addWidget(form);
    // The guard deletes the half-built form if anything throws. It is dismissed once the form is
    // complete.
    auto drop = qScopeGuard([form] { delete form; });
    QWidget* content = form->Content();
    TObject* object = objectExposer_->CurrentObject();
    int top = 8;
    for (const QString& name : FieldNames()) {
        // A name gets an editor only when the object has a non-class property of that name. Other
        // names, or every name when there is no object, are skipped.
        const TPropInfo* prop = nullptr;
        if (object)
            for (const TPropInfo* candidate : GetPropList(object->ClassType()))
                if (candidate->Kind != tkClass && candidate->Name == name) {
                    prop = candidate;
                    break;
                }
        if (!prop)
            continue;
        TField* field = objectExposer_->FieldByName(name);
        auto* label = new QLabel(SpaceCamelCase(name) + QLatin1Char(':'), content);
        label->setObjectName(QStringLiteral("lbl") + name);
        label->move(8, top + 4);
        label->adjustSize();
        QWidget* editor = nullptr;
        bool anchored = true;
        // The field's data type picks the editor: a check box for booleans and a four-line memo
        // for memos. A drop-down list is used when OnGetAllowedValues gives values, and a plain
        // edit otherwise, masked for password fields.
        if (field->DataType() == ftBoolean) {
            auto* check = new TDBCheckBox(content);
            check->SetDataSource(dataSource);
            check->SetDataField(name);
            // The check box keeps a fixed 16-pixel width and is not anchored to the right edge.
            check->resize(16, check->sizeHint().height());
            check->DataLink()->SetReadOnly(!prop->Writable);
            editor = check;
            anchored = false;
        } else if (field->DataType() == ftMemo || field->DataType() == ftWideMemo) {
            auto* memo = new TDBMemo(content);
            memo->SetDataSource(dataSource);
            memo->SetDataField(name);
            memo->resize(memo->width(), 4 * memo->fontMetrics().height() + 8);
            memo->DataLink()->SetReadOnly(!prop->Writable);
            editor = memo;
        } else {
            QStringList allowed;
            if (OnGetAllowedValues)
                OnGetAllowedValues(this, object, name, allowed);
            if (!allowed.isEmpty()) {
                auto* combo = new TPermaExplorerDBComboBox(content);
                combo->SetStyle(csDropDownList);
                for (const QString& item : std::as_const(allowed))
                    combo->AddItem(item);
                combo->SetDataSource(dataSource);
                combo->SetDataField(name);
                combo->DataLink()->SetReadOnly(!prop->Writable);
                editor = combo;
            } else {
                auto* edit = new TDBEdit(content);
                edit->SetDataSource(dataSource);
                edit->SetDataField(name);
                if (IsPasswordField(field))
                    edit->setEchoMode(QLineEdit::Password);
                edit->DataLink()->SetReadOnly(!prop->Writable);
                editor = edit;
            }
        }
        editor->setObjectName(QStringLiteral("ed") + name);
        // Labels sit at x 8 and editors at x 140. Anchored editors then stretch to the right edge.
        editor->move(140, top);
        editor->setMinimumWidth(anchored ? 24 : 16);
        // Read-only properties get a button-face background, as well as a read-only data link.
        if (!prop->Writable) {
            QPalette palette = editor->palette();
            palette.setColor(QPalette::Base, ColorToQColor(clBtnFace));
            editor->setPalette(palette);
            editor->setAutoFillBackground(true);
        }
        if (anchored)
            form->Anchor(editor);
        label->setBuddy(editor);
        // Example: the first editor is at top 8; at height 22 the next one goes at 8 + 22 + 4 =
        // 34. The final top value becomes the content height.
        top = editor->y() + editor->height() + 4;
    }
    form->SetContentHeight(top);
    drop.dismiss();
    form->show();
    return form;
}

void TPermaExplorer::DoSetupContentEditor()
{
    TDBGrid* grid = contentEditor_->Grid();
    const QStringList names = FieldNames();
    // The guard ends the layout update even if adding a column throws.
    grid->BeginLayout();
    {
        const auto end = qScopeGuard([grid] { grid->EndLayout(); });
        grid->Columns().Clear();
        for (const QString& name : names) {
            TColumn* column = grid->Columns().Add();
            column->SetFieldName(name);
        }
    }
    // The columns are set up against the exposer's current object.
    TObject* object = objectExposer_->CurrentObject();
    for (int i = 0; i < grid->Columns().Count(); ++i) {
        TColumn* column = grid->Columns()[i];
        TField* field = column->Field();
        if (!field)
            continue;
        column->Title()->SetCaption(SpaceCamelCase(field->DisplayLabel()));
        if (field->DataType() == ftBoolean) {
            // Booleans pick from "True" and "False". Other columns get the values from
            // OnGetAllowedValues, and an empty list means free entry.
            column->SetPickList({QStringLiteral("True"), QStringLiteral("False")});
        } else {
            QStringList allowed;
            if (OnGetAllowedValues)
                OnGetAllowedValues(this, object, column->FieldName(), allowed);
            column->SetPickList(allowed);
        }
        column->SetDropDownRows(10);
        // Blob and nested-dataset columns stay in the grid but are hidden.
        if (field->IsBlob() || field->DataType() == ftDataSet)
            column->SetVisible(false);
    }
    // Setup fits the last column to the new set of columns.
    contentEditor_->Setup();
}

QString TPermaExplorer::SpaceCamelCase(const QString& text)
{
    QString result;
    result.reserve(text.size() * 2);
    bool spacedBefore = false;
    // A space goes before any character that is unchanged by toUpper, so digits and symbols count
    // too, unless a space was just added. For example "IDCode" gives " ID Code", and "FirstName"
    // gives " First Name" with a leading space.
    for (const QChar ch : text) {
        if (ch.toUpper() == ch && !spacedBefore) {
            result += QLatin1Char(' ');
            spacedBefore = true;
        } else {
            spacedBefore = false;
        }
        result += ch;
    }
    return result;
}

}  // namespace corvix
