#pragma once

// The object explorer of the business objects: a dictionary-aware exposer, node texts from the
// objects' own descriptions, the library's grid as content editor, queries hung under the objects
// of a class as extra containers, and objects filtered by a limit.

#include "PermaExplorer.h"
#include "PermaFieldDefs.h"
#include "PermaQuery.h"
#include "VtPermaExposer.h"
#include "VtXDbGrid.h"
#include "VtXLayoutControls.h"

#include <QPointer>

#include <memory>
#include <vector>

namespace corvix {

class TPermaObject;
class TVtPermaExplorer;

// A query shown as a container under every object of a class. The query is not owned: one the
// application frees drops out.
class TVtPermaQueryInfo {
public:
    TVtPermaQueryInfo(TPermaQuery* permaQuery, const QString& objectClassName)
        : permaQuery_(permaQuery), objectClassName_(objectClassName)
    {}
    TPermaQuery* PermaQuery() const { return permaQuery_.data(); }
    QString ObjectClassName() const { return objectClassName_; }
    // The container index the last count gave it.
    int Position() const { return position_; }
    void SetPosition(int value) { position_ = value; }

private:
    QPointer<TPermaQuery> permaQuery_;
    QString objectClassName_;
    int position_ = -1;
};

// The content editor whose grid is the library's grid.
class TVtPermaExplorerContentEditor : public TPermaExplorerContentEditor {
    Q_OBJECT
public:
    explicit TVtPermaExplorerContentEditor(QWidget* parent = nullptr);
    TVtXDbGrid* VtGrid() const { return static_cast<TVtXDbGrid*>(Grid()); }

protected:
    TDBGrid* CreateGrid() override;
};

using TGetMasterObjectEvent = std::function<TPermaObject*(TPermaQuery* permaQuery, QString& nodeCaption)>;

class TVtPermaExplorer : public TPermaExplorer {
    Q_OBJECT
    CORVIX_PUBLISHED(bool, ReadOnly)
    CORVIX_PUBLISHED(bool, GetDictionaryAttributes)
    CORVIX_PUBLISHED(QString, FormLayoutName)
    CORVIX_PUBLISHED(QString, GridLayoutName)
    CORVIX_PUBLISHED(bool, Limited)
public:
    explicit TVtPermaExplorer(QWidget* parent = nullptr);
    ~TVtPermaExplorer() override;

    TVtPermaExposer* VtExposer() const { return static_cast<TVtPermaExposer*>(ObjectExposer()); }
    TVtXDbGrid* ContentGrid() const;
    // The object editor while it exists.
    TVtXDBMultiEdit* ObjectEditor() const { return qobject_cast<TVtXDBMultiEdit*>(TPermaExplorer::ObjectEditor()); }

    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value);
    bool GetDictionaryAttributes() const { return getDictionaryAttributes_; }
    void SetGetDictionaryAttributes(bool value);
    TPermaExposerFieldOptions ExposerFieldOptions() const { return exposerFieldOptions_; }
    void SetExposerFieldOptions(TPermaExposerFieldOptions value);
    QString FormLayoutName() const { return formLayoutName_; }
    void SetFormLayoutName(const QString& value);
    QString GridLayoutName() const { return gridLayoutName_; }
    void SetGridLayoutName(const QString& value);
    bool Limited() const { return limited_; }
    void SetLimited(bool value);
    TPermaLimitObjectsEvent OnLimit() const { return onLimit_; }
    void SetOnLimit(TPermaLimitObjectsEvent value);
    // The border is none while the library's no-border switch is on.
    void SetBorderStyle(TBorderStyle value) override;

    // Shows the query as a container under every object of that class name.
    void AddCustomNode(const QString& masterObjectClassName, TPermaQuery* permaQuery);
    // The object a registered query's node stands for, with the node's caption and image index
    // (-1 when there is none).
    TPermaObject* GetMasterObject(TPermaQuery* permaQuery, QString& nodeCaption, int& imageIndex);
    const std::vector<std::unique_ptr<TVtPermaQueryInfo>>& PermaQueryList() const { return permaQueryList_; }

    TGetMasterObjectEvent OnGetMasterObject;

protected:
    TPermaExposer* CreateObjectExposer() override;
    TTreeNode* NewNode(TPermaExplorerNodeType nodeType, TTreeNode* parent, const QString& value, TObject* instance,
                       const QString& name) override;
    TTreeNode* CreateNode(QTreeWidget* nodes, TTreeNode* parent,
                          std::unique_ptr<TPermaExplorerNodeData>& nodeData) override;
    void DoGetNodeText(TPermaExplorerNodeData* nodeData, QString& text) override;
    bool DoIncludeNode(TPermaExplorerNodeData* nodeData) override;
    void DoChangeNode(TTreeNode* node) override;
    int GetContainerCount(TObject* instance) override;
    TObject* GetContainer(TObject* instance, int index) override;
    QTreeWidget* CreateTreeView(QWidget* owner) override;
    TPermaExplorerContentEditor* CreateContentEditor(QWidget* owner, TDataSource* dataSource) override;
    void DoSetupContentEditor() override {}
    QWidget* CreateObjectEditor(QWidget* owner, TDataSource* dataSource) override;
    int TreePanelShare(int extent) const override { return extent / 4; }
    // The exposer's field attributes from the dictionary: with a root object and
    // GetDictionaryAttributes only.
    void LoadDictionaryAttributes();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TVtPermaQueryInfo* RegisteredQuery(TPermaQuery* query) const;

    bool readOnly_ = false;
    bool getDictionaryAttributes_ = true;
    TPermaExposerFieldOptions exposerFieldOptions_ = TPermaExposerFieldOptions(foObjects) | foThorough;
    QString formLayoutName_;
    QString gridLayoutName_;
    bool limited_ = false;
    TPermaLimitObjectsEvent onLimit_;
    std::vector<std::unique_ptr<TVtPermaQueryInfo>> permaQueryList_;
};

}  // namespace corvix
