// The dictionary-aware explorer over the sample dictionary: the main window's tree-only list of a
// module's classes, node texts, queries hung under objects, the limit and the editors.
#include "ExplorerSamples.h"
#include "Screenshots.h"
#include "VtCommonMessages.h"
#include "VtPermaExplorer.h"

#include "Application.h"
#include "Dialogs.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace corvix;
using namespace explorertest;

namespace {

QStringList ChildTexts(const QTreeWidgetItem* node)
{
    QStringList texts;
    for (int i = 0; i < node->childCount(); ++i)
        texts << node->child(i)->text(0);
    return texts;
}

// A query over a list of objects of a class.
class TListQuery : public TPermaQuery {
public:
    TListQuery(const QString& className, QList<TObject*> objects)
        : TPermaQuery(nullptr), className_(className), objects_(std::move(objects))
    {}

protected:
    QString GetObjectClassName() const override { return className_; }
    int InternalGetObjectCount() override { return static_cast<int>(objects_.size()); }
    TObject* InternalGetObjects(int index) override { return objects_.at(index); }

private:
    QString className_;
    QList<TObject*> objects_;
};

class VtPermaExplorerTest : public ::testing::Test {
protected:
    TVtPermaExplorer* NewExplorer(TPermaExplorerLayout layout, int height = 400)
    {
        auto* explorer = new TVtPermaExplorer(&window);
        explorer->SetLayout(layout);
        window.resize(400, height);
        explorer->setGeometry(0, 0, 400, height);
        window.show();
        return explorer;
    }

    TSampleDictionary samples;
    QWidget window;
};

TEST_F(VtPermaExplorerTest, TreeOnlyListsTheClassesOfAModule)
{
    TPermaHolder<TDictModule> module = samples.Retrieve<TDictModule>(QStringLiteral("STOCK"));
    ASSERT_TRUE(module);
    const int moduleCount = module->RefCount();
    auto* explorer = new TVtPermaExplorer(&window);
    explorer->SetReadOnly(true);
    int asked = 0;
    explorer->OnGetNodeText = [&](TPermaExplorer*, TPermaExplorerNodeData* data, QString& text) {
        ++asked;
        if (data->Name() == QLatin1String("DictClassList"))
            text = QStringLiteral("Oggetti del modulo corrente");
    };
    explorer->setGeometry(0, 0, 300, 400);
    window.resize(300, 400);
    window.show();
    explorer->SetRootObject(module->DictClassList());

    QTreeWidget* tree = explorer->TreeView();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), "Oggetti del modulo corrente");
    EXPECT_EQ(TPermaExplorer::NodeData(root)->NodeType(), ntContainer);
    EXPECT_TRUE(root->isExpanded());
    ASSERT_EQ(root->childCount(), module->DictClassListCount());
    // The classes by their node descriptions, in the module's order; no " = value".
    const QStringList texts = ChildTexts(root);
    for (int i = 0; i < module->DictClassListCount(); ++i)
        EXPECT_EQ(texts[i], module->GetDictClassList(i)->GetNodeDescription()) << i;
    EXPECT_FALSE(texts.join(u'|').contains(QLatin1String(" = ")));
    EXPECT_TRUE(texts.join(u'|').contains(QLatin1String("TStockMovement")));
    // Only the container node had no description of its own.
    EXPECT_EQ(asked, 1);
    // Tree-only: nothing is loaded into the exposer and no editor is made, so no dictionary is asked for.
    EXPECT_FALSE(explorer->TreePanel()->isHidden());
    EXPECT_TRUE(explorer->DetailPanel()->isHidden());
    EXPECT_FALSE(explorer->ObjectExposer()->HasSubject());
    EXPECT_EQ(explorer->ObjectEditor(), nullptr);
    EXPECT_EQ(explorer->CurrentObject(), module->DictClassList());
    // Selecting a class keeps the exposer empty.
    tree->setCurrentItem(root->child(2));
    EXPECT_EQ(explorer->CurrentObject(), module->GetDictClassList(2));
    EXPECT_FALSE(explorer->ObjectExposer()->HasSubject());
    test::SaveScreenshot(explorer, QStringLiteral("VtPermaExplorer_TreeOnly"));
    // Every node gives its count back when the root goes.
    explorer->Clear();
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_EQ(module->RefCount(), moduleCount);
}

TEST_F(VtPermaExplorerTest, NodeTextsComeFromTheObjectsAndPropertiesShowNoValue)
{
    TPermaHolder<TDictTable> table = samples.Retrieve<TDictTable>(QStringLiteral("TCategory"));
    TVtPermaExplorer* explorer = NewExplorer(loTreeOnly);
    QStringList asked;
    explorer->OnGetNodeText = [&](TPermaExplorer*, TPermaExplorerNodeData* data, QString& text) {
        asked << data->Name();
        text += QStringLiteral(" *");
    };
    explorer->SetNodeTypes(TPermaExplorerNodeTypes(ntProperty) | ntContainer);
    explorer->SetRootObject(table.Get());
    QTreeWidgetItem* root = explorer->TreeView()->topLevelItem(0);
    // The table's own description; the event is not asked for it.
    EXPECT_EQ(root->text(0), table->GetNodeDescription());
    const QStringList texts = ChildTexts(root);
    EXPECT_TRUE(texts.contains(QStringLiteral("Description *")));
    EXPECT_TRUE(texts.contains(QStringLiteral("TabPhName *")));
    EXPECT_FALSE(texts.join(u'|').contains(QLatin1String(" = ")));
    EXPECT_FALSE(asked.contains(QString()));
    // A container of a business object: the edit caption of its name, else the node data's caption.
    const QString fieldsCaption = table->VtInfo().GetEditCaption(QStringLiteral("DictFields"));
    QTreeWidgetItem* fields = nullptr;
    for (int i = 0; i < root->childCount(); ++i)
        if (TPermaExplorer::NodeData(root->child(i))->Name() == QLatin1String("DictFields"))
            fields = root->child(i);
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->text(0),
              fieldsCaption.isEmpty() ? QStringLiteral("DictFields: TVtPermaParts(TDictField) *") : fieldsCaption);
    // A right click selects; a double click fires OnDblClick with the tree as sender.
    QObject* doubleClicked = nullptr;
    explorer->OnDblClick = [&](QObject* sender) { doubleClicked = sender; };
    const QPoint at = explorer->TreeView()->visualItemRect(fields).center();
    QTest::mouseClick(explorer->TreeView()->viewport(), Qt::RightButton, {}, at);
    EXPECT_EQ(explorer->TreeView()->currentItem(), fields);
    QTest::mouseDClick(explorer->TreeView()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(doubleClicked, explorer->TreeView());
}

TEST_F(VtPermaExplorerTest, QueriesHangUnderTheObjectsOfTheirClassInRegistrationOrder)
{
    TPermaHolder<TDictModule> module = samples.Retrieve<TDictModule>(QStringLiteral("STOCK"));
    TPermaHolder<TDictTable> table = samples.Retrieve<TDictTable>(QStringLiteral("TCategory"));
    TVtPermaExplorer* explorer = NewExplorer(loTreeOnly);
    TListQuery tables(QStringLiteral("TDictTable"), {table.Get()});
    TListQuery modules(QStringLiteral("TDictModule"), {module.Get()});
    auto* freed = new TListQuery(QStringLiteral("TDictField"), {});
    explorer->AddCustomNode(QStringLiteral("tdictmodule"), &tables);
    explorer->AddCustomNode(QStringLiteral("TDICTMODULE"), freed);
    explorer->AddCustomNode(QStringLiteral("TDictModule"), &modules);
    explorer->AddCustomNode(QStringLiteral("TDictTable"), &modules);
    // A query the application frees drops out.
    delete freed;
    explorer->OnGetMasterObject = [&](TPermaQuery* query, QString& caption) -> TPermaObject* {
        if (query != &modules)
            return nullptr;
        caption = QStringLiteral("Moduli");
        return module.Get();
    };
    explorer->SetRootObject(module.Get());
    QTreeWidgetItem* root = explorer->TreeView()->topLevelItem(0);
    QStringList names;
    for (int i = 0; i < root->childCount(); ++i)
        names << TPermaExplorer::NodeData(root->child(i))->Name();
    EXPECT_EQ(names, (QStringList{"DictClassList", "TDictTable", "TDictModule"}));
    // Without a master object: the node data's caption.
    EXPECT_EQ(root->child(1)->text(0), "TDictTable: TPermaQuery(TDictTable)");
    EXPECT_EQ(root->child(2)->text(0), "Moduli");
    // The query's objects are its children.
    ASSERT_EQ(root->child(1)->childCount(), 1);
    EXPECT_EQ(TPermaExplorer::NodeData(root->child(1)->child(0))->Instance(), table.Get());
    QString caption = QStringLiteral("x");
    int imageIndex = 7;
    EXPECT_EQ(explorer->GetMasterObject(&tables, caption, imageIndex), nullptr);
    EXPECT_EQ(caption, QString());
    EXPECT_EQ(imageIndex, -1);
}

TEST_F(VtPermaExplorerTest, TheLimitLeavesRejectedObjectsOut)
{
    TPermaHolder<TDictModule> module = samples.Retrieve<TDictModule>(QStringLiteral("STOCK"));
    TVtPermaExplorer* explorer = NewExplorer(loTreeOnly);
    explorer->SetRootObject(module->DictClassList());
    const int all = explorer->TreeView()->topLevelItem(0)->childCount();
    explorer->SetOnLimit(TPermaLimitObjectsEvent([](TObject*, TObject* object, bool& accept) {
        accept = static_cast<TPermaObject*>(object)->Id() != QLatin1String("TAddress");
    }));
    EXPECT_EQ(explorer->TreeView()->topLevelItem(0)->childCount(), all);
    explorer->SetLimited(true);
    const QStringList texts = ChildTexts(explorer->TreeView()->topLevelItem(0));
    EXPECT_EQ(texts.size(), all - 1);
    EXPECT_FALSE(texts.join(u'|').contains(QLatin1String("TAddress")));
    EXPECT_TRUE(explorer->VtExposer()->Limited());
}

TEST_F(VtPermaExplorerTest, TheTreeTakesAQuarterAndTheEditorsNeedTheDictionary)
{
    TPermaHolder<TDictTable> table = samples.Retrieve<TDictTable>(QStringLiteral("TCategory"));
    TVtPermaExplorer* explorer = NewExplorer(loVertical, 400);
    QApplication::processEvents();
    EXPECT_EQ(explorer->TreePanel()->height(), 100);
    EXPECT_TRUE(explorer->GetDictionaryAttributes());
    EXPECT_TRUE(explorer->ContentGrid());
    // No default dictionary: showing the object editor fails with the dictionary's message.
    try {
        explorer->SetRootObject(table.Get());
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), VtCommonMessages::ERR_DEFAULT_DICT_NOT_FOUND());
    }
    explorer->Clear();
    // Without dictionary attributes: a read-only editor in the custom layout, forgotten when it goes.
    explorer->SetGetDictionaryAttributes(false);
    explorer->SetRootObject(table.Get());
    TVtXDBMultiEdit* editor = explorer->ObjectEditor();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->ReadOnly());
    EXPECT_EQ(editor->Layout(), meCustomLayout);
    EXPECT_GT(editor->EditControlCount(), 3);
    test::SaveScreenshot(explorer, QStringLiteral("VtPermaExplorer_Vertical"));
    delete editor;
    EXPECT_EQ(explorer->ObjectEditor(), nullptr);
}

}  // namespace
