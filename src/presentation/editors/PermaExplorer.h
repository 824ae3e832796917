#pragma once

// The object explorer: a persistent object shown as a tree of its properties, the objects it
// refers to and its containers, loaded lazily as nodes open, beside a detail area that edits what
// is selected (an object through a generated property form, a container or a query through a
// grid of its items). Both editors work on the one object exposer the explorer owns.

#include "PermaExposer.h"
#include "db/DataSource.h"
#include "widgets/DBCtrls.h"
#include "widgets/DBGrids.h"
#include "widgets/Panels.h"

#include <QFlags>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QSplitter>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QWidget>

#include <functional>
#include <memory>

class QScrollArea;

namespace corvix {

class TPermaObjectNotifier;
class TPermaExplorer;

class TPermaExplorerEnums {
    Q_GADGET
public:
    enum TPermaExplorerNodeType { ntProperty = 1, ntObject = 2, ntContainer = 4 };
    Q_DECLARE_FLAGS(TPermaExplorerNodeTypes, TPermaExplorerNodeType)
    Q_FLAG(TPermaExplorerNodeTypes)
    enum TPermaExplorerLayout { loTreeOnly, loDetailOnly, loVertical, loHorizontal };
    Q_ENUM(TPermaExplorerLayout)
};
Q_DECLARE_OPERATORS_FOR_FLAGS(TPermaExplorerEnums::TPermaExplorerNodeTypes)
using TPermaExplorerNodeType = TPermaExplorerEnums::TPermaExplorerNodeType;
using TPermaExplorerNodeTypes = TPermaExplorerEnums::TPermaExplorerNodeTypes;
using TPermaExplorerLayout = TPermaExplorerEnums::TPermaExplorerLayout;
using enum TPermaExplorerEnums::TPermaExplorerNodeType;
using enum TPermaExplorerEnums::TPermaExplorerLayout;

using TTreeNode = QTreeWidgetItem;

// What a node of the explorer stands for. A node of a persistent object holds one count on it
// for as long as the node data lives.
class TPermaExplorerNodeData {
public:
    TPermaExplorerNodeData(TPermaExplorerNodeType nodeType, const QString& name, TObject* instance,
                           const QString& value, int level);
    virtual ~TPermaExplorerNodeData();
    TPermaExplorerNodeData(const TPermaExplorerNodeData&) = delete;
    TPermaExplorerNodeData& operator=(const TPermaExplorerNodeData&) = delete;

    QString Caption() const { return GetCaption(); }
    int ImageIndex() const { return GetImageIndex(); }
    TObject* Instance() const { return instance_; }
    QString Name() const { return name_; }
    TPermaExplorerNodeType NodeType() const { return nodeType_; }
    QString Value() const { return value_; }
    int Level() const { return level_; }

protected:
    virtual QString GetCaption() const;
    virtual int GetImageIndex() const;

private:
    TPermaExplorerNodeType nodeType_;
    QString name_;
    TObject* instance_;
    QString value_;
    int level_;
    bool counted_ = false;
};

// A tree item that owns its node data; the placeholder of an unloaded node is a plain item.
class TPermaExplorerNode : public QTreeWidgetItem {
public:
    static constexpr int NodeItemType = QTreeWidgetItem::UserType + 46;
    explicit TPermaExplorerNode(std::unique_ptr<TPermaExplorerNodeData> data);
    TPermaExplorerNodeData* Data() const { return data_.get(); }
    // The data of an explorer node; null for a placeholder or any other item.
    static TPermaExplorerNodeData* DataOf(const QTreeWidgetItem* item);
    static TPermaExplorerNode* NodeOf(QTreeWidgetItem* item)
    {
        return item && item->type() == NodeItemType ? static_cast<TPermaExplorerNode*>(item) : nullptr;
    }
    // The depth in the tree (0 at the top), known before the node joins its parent.
    int Depth() const { return depth_; }
    void SetDepth(int value) { depth_ = value; }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int value) { imageIndex_ = value; }

private:
    std::unique_ptr<TPermaExplorerNodeData> data_;
    int depth_ = 0;
    int imageIndex_ = -1;
};

// A grid that fits its last column to the room left after every resize.
class TPermaExplorerDBGrid : public TDBGrid {
    Q_OBJECT
public:
    explicit TPermaExplorerDBGrid(QWidget* parent = nullptr);
    // The last column takes the client width left by the other columns, a vertical scroll bar
    // and 11 pixels, and never less than its title's text needs (MinimumLastColumnWidth).
    void FitLastColumn();
    int MinimumLastColumnWidth() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// A combo box that writes the record back after every change and every click.
class TPermaExplorerDBComboBox : public TDBComboBox {
    Q_OBJECT
public:
    explicit TPermaExplorerDBComboBox(QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void WriteBack();
};

// The detail of a container or a query: a grid of its items.
class TPermaExplorerContentEditor : public TPanel {
    Q_OBJECT
public:
    explicit TPermaExplorerContentEditor(QWidget* parent = nullptr);
    TDataSource* DataSource() const { return GetDataSource(); }
    void SetDataSource(TDataSource* value) { DoSetDataSource(value); }
    TDBGrid* Grid() const { return grid_; }
    // Fits the grid's last column (for a TPermaExplorerDBGrid).
    void Setup();

protected:
    struct TDeferred {};
    // For descendants whose grid is of their own: they call Construct at the end of theirs.
    TPermaExplorerContentEditor(QWidget* parent, TDeferred);
    void Construct();
    virtual TDataSource* GetDataSource() const;
    virtual void DoSetDataSource(TDataSource* value);
    virtual TDBGrid* CreateGrid();

private:
    TDBGrid* grid_ = nullptr;
};

using TPermaExplorerNodeEvent = std::function<void(TPermaExplorer* sender, TTreeNode* node)>;
using TPermaExplorerCreateNodeEvent =
    std::function<void(TPermaExplorer* sender, QTreeWidget* nodes, TTreeNode* parent,
                       std::unique_ptr<TPermaExplorerNodeData>& nodeData, TTreeNode*& node)>;
using TPermaExplorerCreateNodeDataEvent =
    std::function<void(TPermaExplorer* sender, TPermaExplorerNodeType nodeType, const QString& name, TObject* object,
                       const QString& value, std::unique_ptr<TPermaExplorerNodeData>& nodeData)>;
using TPermaExplorerAllowedValuesEvent =
    std::function<void(TPermaExplorer* sender, TObject* object, const QString& propName, QStringList& allowedValues)>;
using TPermaExplorerFieldNamesEvent =
    std::function<void(TPermaExplorer* sender, TObject* object, QStringList& fieldNames)>;
using TPermaExplorerNodeTextEvent =
    std::function<void(TPermaExplorer* sender, TPermaExplorerNodeData* nodeData, QString& text)>;
using TPermaExplorerIncludeNodeEvent =
    std::function<void(TPermaExplorer* sender, TPermaExplorerNodeData* nodeData, bool& include)>;
using TPermaExplorerNotifyEvent = std::function<void(QObject* sender)>;

class TPermaExplorer : public QWidget {
    Q_OBJECT
    CORVIX_PUBLISHED(bool, AutoAdjust)
    CORVIX_PUBLISHED(corvix::TPermaExplorerLayout, Layout)
    CORVIX_PUBLISHED(bool, ShowRoot)
public:
    explicit TPermaExplorer(QWidget* parent = nullptr);
    ~TPermaExplorer() override;

    // --- settings ---
    bool AutoAdjust() const { return autoAdjust_; }
    void SetAutoAdjust(bool value);
    TPermaExplorerLayout Layout() const { return layout_; }
    void SetLayout(TPermaExplorerLayout value);
    TPermaExplorerNodeTypes NodeTypes() const { return nodeTypes_; }
    void SetNodeTypes(TPermaExplorerNodeTypes value) { DoSetNodeTypes(value); }
    bool ShowRoot() const { return showRoot_; }
    void SetShowRoot(bool value);
    TBorderStyle BorderStyle() const;
    virtual void SetBorderStyle(TBorderStyle value);
    // The icons of the nodes by image index.
    QList<QIcon> Images() const { return images_; }
    void SetImages(const QList<QIcon>& value) { DoSetImages(value); }

    // --- parts ---
    TPermaExplorerContentEditor* ContentEditor() const { return contentEditor_; }
    TPanel* ContentView() const { return contentView_; }
    TPanel* DetailPanel() const { return detailPanel_; }
    TPanel* ObjectView() const { return objectView_; }
    TPanel* TreePanel() const { return treePanel_; }
    QSplitter* Splitter() const { return splitter_; }
    QTreeWidget* TreeView() const { return treeView_; }
    TPermaExposer* ObjectExposer() const { return objectExposer_; }
    TDataSource* ObjectSource() const { return objectSource_; }
    QWidget* ObjectEditor() const { return objectEditor_; }
    TPermaObjectNotifier* Notifier() const { return notifier_.get(); }

    // --- contents ---
    TObject* RootObject() const { return rootObject_; }
    void SetRootObject(TObject* value) { DoSetRootObject(value); }
    TObject* CurrentObject() const;
    void SetCurrentObject(TObject* value);
    TPanel* DetailView() const { return detailView_; }
    void SetDetailView(TPanel* value) { DoSetDetailView(value); }
    // The node that is selected; null when none.
    TTreeNode* Selected() const;
    void Clear() { SetRootObject(nullptr); }
    // Builds the tree again for the same root.
    void Refresh();
    // Loads the node's children again, keeping it open or closed.
    void RefreshNode(TTreeNode* node);
    // The image index a node was given.
    static int NodeImageIndex(const TTreeNode* node);
    static TPermaExplorerNodeData* NodeData(const TTreeNode* node) { return TPermaExplorerNode::DataOf(node); }
    // A change of the screen's scale: the object editor is made again.
    void ScaleChanged();

    TPermaExplorerNodeEvent OnChangeNode;
    TPermaExplorerCreateNodeEvent OnCreateNode;
    TPermaExplorerCreateNodeDataEvent OnCreateNodeData;
    TPermaExplorerNotifyEvent OnClick;
    TPermaExplorerNotifyEvent OnDblClick;
    TPermaExplorerAllowedValuesEvent OnGetAllowedValues;
    TPermaExplorerFieldNamesEvent OnGetFieldNames;
    TPermaExplorerNodeEvent OnGetImageIndex;
    TPermaExplorerNodeTextEvent OnGetNodeText;
    TPermaExplorerIncludeNodeEvent OnIncludeNode;

    void SetupContentEditor() { DoSetupContentEditor(); }
    // The names of the exposer's fields in field order, as OnGetFieldNames leaves them.
    QStringList FieldNames();
    // Spaced text of a name written in camel case: a blank before each character that
    // upper-casing leaves unchanged, unless one was just put before the previous character.
    static QString SpaceCamelCase(const QString& text);

protected:
    struct TDeferred {};
    // For descendants that make parts of their own: they call Construct at the end of theirs.
    TPermaExplorer(QWidget* parent, TDeferred);
    void Construct();

    // The steps descendants may change.
    virtual TTreeNode* NewNode(TPermaExplorerNodeType nodeType, TTreeNode* parent, const QString& value,
                               TObject* instance, const QString& name);
    virtual void DoChangeNode(TTreeNode* node);
    virtual TPermaExplorerContentEditor* CreateContentEditor(QWidget* owner, TDataSource* dataSource);
    virtual TPermaExposer* CreateObjectExposer();
    virtual TTreeNode* CreateNode(QTreeWidget* nodes, TTreeNode* parent,
                                  std::unique_ptr<TPermaExplorerNodeData>& nodeData);
    virtual std::unique_ptr<TPermaExplorerNodeData> CreateNodeData(TPermaExplorerNodeType nodeType, const QString& name,
                                                                   int level, const QString& value, TObject* instance);
    virtual QWidget* CreateObjectEditor(QWidget* owner, TDataSource* dataSource);
    virtual QTreeWidget* CreateTreeView(QWidget* owner);
    virtual void DoGetImageIndex(TTreeNode* node);
    virtual void DoGetNodeText(TPermaExplorerNodeData* nodeData, QString& text);
    virtual bool DoIncludeNode(TPermaExplorerNodeData* nodeData);
    virtual void DoSetDetailView(TPanel* value);
    virtual void DoSetImages(const QList<QIcon>& value);
    virtual void DoSetNodeTypes(TPermaExplorerNodeTypes value);
    virtual void DoSetRootObject(TObject* value);
    virtual int GetContainerCount(TObject* instance);
    virtual TObject* GetContainer(TObject* instance, int index);
    virtual void DoSetupContentEditor();
    // The share of the control the tree panel takes when adjusted: a half here.
    virtual int TreePanelShare(int extent) const { return extent / 2; }

    // The object editor is gone (destroyed with the object view or by its owner).
    void ForgetObjectEditor() { objectEditor_ = nullptr; }
    void SetContentEditor(TPermaExplorerContentEditor* value) { contentEditor_ = value; }
    // The layout placed again: on creation and when Layout changes.
    void ArrangeLayout();
    void AdjustTreePanel();
    void UpdateDetailView(bool refresh);
    void FreeObjectEditor();
    void BuildTree();
    void LoadChildren(TTreeNode* node, bool make);

    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ConnectTree();
    void TreeSelectionChanged();
    void TreeItemExpanded(QTreeWidgetItem* item);
    void AttachNode(TTreeNode* node, TTreeNode* parent);
    int LevelOf(TTreeNode* parent) const;
    // The node types the published properties of a class give (one bit per type), and the names
    // of its container attributes; asked once per class while a tree or a node loads.
    TPermaExplorerNodeTypes PropertyTypesOf(TClass cls);
    const QStringList& ContainerNamesOf(TPermaObject* object);
    void ForgetClassShapes();

    bool autoAdjust_ = true;
    TPermaExplorerContentEditor* contentEditor_ = nullptr;
    TPanel* contentView_ = nullptr;
    TPanel* detailPanel_ = nullptr;
    TPanel* objectView_ = nullptr;
    TPanel* treePanel_ = nullptr;
    TPanel* detailView_ = nullptr;
    TPermaExplorerLayout layout_ = loTreeOnly;
    TPermaExplorerNodeTypes nodeTypes_ = TPermaExplorerNodeTypes(ntObject) | ntContainer;
    std::unique_ptr<TPermaObjectNotifier> notifier_;
    QPointer<QWidget> objectEditor_;
    TPermaExposer* objectExposer_ = nullptr;
    TDataSource* objectSource_ = nullptr;
    TObject* rootObject_ = nullptr;
    bool showRoot_ = true;
    QSplitter* splitter_ = nullptr;
    QTreeWidget* treeView_ = nullptr;
    QList<QIcon> images_;
    bool changeConnected_ = false;
    bool updatingDetail_ = false;
    bool rebuildPending_ = false;
    // While the children of a node load, the nodes made wait here to join their parent at once.
    QList<QTreeWidgetItem*>* pendingNodes_ = nullptr;
    QHash<TClass, TPermaExplorerNodeTypes> propertyTypes_;
    QHash<TClass, QStringList> containerNames_;
};

}  // namespace corvix
