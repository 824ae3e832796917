// The dictionary-aware explorer over the sample dictionary: the main window's tree-only list of a
// module's classes, node texts, queries hung under objects, the limit and the editors.
#include "ExplorerSamples.h"
#include "Screenshots.h"
#include "VtPermaExplorer.h"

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

class VtPermaExplorerTest : public ::testing::Test {
protected:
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

}  // namespace
