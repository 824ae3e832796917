// The object explorer: node captions, the shape of the lazy tree, the counts its nodes hold, the
// four layouts, what the detail area shows for each selection, the object form and the content
// grid, on test objects and on the sample dictionary.
#include "PermaExplorer.h"

#include "Application.h"
#include "Dialogs.h"
#include "ExplorerSamples.h"
#include "ExposerTestModel.h"
#include "PermaTestBroker.h"
#include "Screenshots.h"

#include <QLabel>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace permatest {

// A plain object with a password among its properties.
class TExplorerLogin : public corvix::TObject {
    Q_GADGET
    CORVIX_CLASS
    Q_PROPERTY(QString UserName READ UserName WRITE SetUserName)
    Q_PROPERTY(QString Password READ Password WRITE SetPassword)
public:
    QString UserName() const { return userName; }
    void SetUserName(const QString& value) { userName = value; }
    QString Password() const { return password; }
    void SetPassword(const QString& value) { password = value; }
    QString userName = QStringLiteral("anna");
    QString password = QStringLiteral("s3cret");
};

// Counts the instances that went.
class TExplorerTracked : public corvix::TPermaObject {
    Q_GADGET
    CORVIX_CLASS
public:
    static inline int destroyed = 0;
    ~TExplorerTracked() override { ++destroyed; }
};

}  // namespace permatest

namespace corvix {
namespace {

using namespace permatest;
using explorertest::TSampleDictionary;

QStringList ChildTexts(const QTreeWidgetItem* node)
{
    QStringList texts;
    for (int i = 0; i < node->childCount(); ++i)
        texts << node->child(i)->text(0);
    return texts;
}

QStringList TopTexts(const QTreeWidget* tree)
{
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts << tree->topLevelItem(i)->text(0);
    return texts;
}

QTreeWidgetItem* ChildNamed(QTreeWidgetItem* node, const QString& name)
{
    for (int i = 0; i < node->childCount(); ++i)
        if (TPermaExplorerNodeData* data = TPermaExplorer::NodeData(node->child(i)); data && data->Name() == name)
            return node->child(i);
    return nullptr;
}

// Expands a node as the user does, by clicking its branch indicator's key.
void Open(QTreeWidget* tree, QTreeWidgetItem* node)
{
    tree->setCurrentItem(node);
    QTest::keyClick(tree, Qt::Key_Right);
}

// A master thing M whose Items (parts) hold things A, B and C; A has an owner.
class PermaExplorerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializePresentation();
        RegisterPermaTestModel();
        RegisterExposerTestModel();
        master = NewPermaObject<TExpoThing>(connector.Get());
        master->SetCode(QStringLiteral("M"));
        for (const char* code : {"A", "B", "C"}) {
            TPermaHolder<TExpoThing> thing = NewPermaObject<TExpoThing>(connector.Get());
            thing->SetCode(QString::fromLatin1(code));
            thing->SetId(QStringLiteral("ID") + QString::fromLatin1(code));
            master->Items_->Add(thing.Release());
        }
        Item(0)->SetOwner(master.Get());
        window.resize(400, 400);
        explorer = new TPermaExplorer(&window);
        explorer->setGeometry(0, 0, 400, 400);
        window.show();
    }
    // A holds a counted reference to its own master: the cycle is broken before the master goes.
    void TearDown() override
    {
        if (master && master->Items_->Count() > 0)
            Item(0)->SetOwner(nullptr);
    }
    TExpoThing* Item(int index) const { return static_cast<TExpoThing*>(master->Items_->Items(index)); }
    QTreeWidget* Tree() const { return explorer->TreeView(); }
    QTreeWidgetItem* Root() const { return Tree()->topLevelItem(0); }
    std::vector<int> Counts() const
    {
        return {master->RefCount(), Item(0)->RefCount(), Item(1)->RefCount(), Item(2)->RefCount()};
    }
    QTreeWidgetItem* ItemsNode()
    {
        QTreeWidgetItem* items = ChildNamed(Root(), QStringLiteral("Items"));
        EXPECT_TRUE(items);
        return items;
    }

    TDefaultTestConnector connector;
    TPermaHolder<TExpoThing> master;
    QWidget window;
    TPermaExplorer* explorer = nullptr;
};

TEST_F(PermaExplorerTest, CaptionsOfEachKindOfNode)
{
    TSampleDictionary samples;
    TPermaHolder<TDictTable> table = samples.Retrieve<TDictTable>(QStringLiteral("TCategory"));
    ASSERT_TRUE(table);
    ASSERT_NE(table->Caption(), table->Id());
    TExplorerLogin login;
    struct Case {
        TPermaExplorerNodeType type;
        QString name;
        TObject* instance;
        QString value;
        QString caption;
        int image;
    };
    const Case cases[] = {
        {ntObject, "0", table.Get(), {}, "0: TDictTable('TCategory'), '" + table->Caption() + "'", 1},
        // An object whose caption is its id shows the id once; a root without a name has no ": ".
        {ntObject, {}, Item(0), {}, "TExpoThing('IDA')", 1},
        {ntContainer, "Items", master->Items_, {}, "Items: TPermaParts(TExpoThing)", 2},
        {ntObject, "Owner", nullptr, "0", "Owner = 0", 1},
        {ntProperty, "Code", nullptr, "'A'", "Code = 'A'", 0},
        // A plain object: only its class.
        {ntObject, "Login", &login, {}, "Login: TExplorerLogin", 1},
    };
    for (const Case& c : cases) {
        const int before = Item(0)->RefCount();
        {
            TPermaExplorerNodeData data(c.type, c.name, c.instance, c.value, 0);
            EXPECT_EQ(data.Caption(), c.caption);
            EXPECT_EQ(data.ImageIndex(), c.image) << c.caption.toStdString();
            // An object node holds one count on a persistent object.
            if (c.instance == Item(0)) {
                EXPECT_EQ(Item(0)->RefCount(), before + 1);
            }
        }
        EXPECT_EQ(Item(0)->RefCount(), before);
    }
}

TEST_F(PermaExplorerTest, TreeShapeFollowsShowRootAndNodeTypes)
{
    explorer->SetRootObject(master.Get());
    ASSERT_EQ(Tree()->topLevelItemCount(), 1);
    EXPECT_TRUE(Root()->isExpanded());
    EXPECT_EQ(Root()->text(0), "TExpoThing('" + master->Id() + "')");
    // Objects and containers: the nil Owner, then the containers in class order.
    EXPECT_EQ(ChildTexts(Root()),
              (QStringList{"Owner = 0", "Items: TPermaParts(TExpoThing)", "Links: TPermaReferences(TExpoThing)"}));
    // A container's items are made with the container's node.
    QTreeWidgetItem* items = ItemsNode();
    EXPECT_EQ(ChildTexts(items), (QStringList{"0: TExpoThing('IDA')", "1: TExpoThing('IDB')", "2: TExpoThing('IDC')"}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(TPermaExplorer::NodeData(items->child(i))->Level(), 1);
        EXPECT_EQ(TPermaExplorer::NodeImageIndex(items->child(i)), 1);
    }
    // A thing can be opened (it has an Owner property and containers): one placeholder without data.
    ASSERT_EQ(items->child(0)->childCount(), 1);
    EXPECT_EQ(TPermaExplorer::NodeData(items->child(0)->child(0)), nullptr);
    Open(Tree(), items->child(0));
    EXPECT_EQ(ChildTexts(items->child(0)).first(), "Owner: TExpoThing('" + master->Id() + "')");

    // Only objects: no containers; an object with nothing to show cannot be opened.
    explorer->SetNodeTypes(ntObject);
    EXPECT_EQ(ChildTexts(Root()), QStringList{"Owner = 0"});
    EXPECT_EQ(Root()->child(0)->childCount(), 0);
    // Only properties: "Name = value" nodes, in name order.
    explorer->SetNodeTypes(ntProperty);
    const QStringList properties = ChildTexts(Root());
    EXPECT_TRUE(properties.contains("Code = M"));
    EXPECT_TRUE(properties.contains("Quantity = 0"));
    EXPECT_LT(properties.indexOf("Active = False"), properties.indexOf("Code = M"));
    EXPECT_FALSE(properties.join(u'|').contains("Owner"));
    // Without the root: its properties are the top nodes.
    explorer->SetNodeTypes(TPermaExplorerNodeTypes(ntObject) | ntContainer);
    explorer->SetShowRoot(false);
    EXPECT_EQ(TopTexts(Tree()),
              (QStringList{"Owner = 0", "Items: TPermaParts(TExpoThing)", "Links: TPermaReferences(TExpoThing)"}));
    EXPECT_EQ(TPermaExplorer::NodeData(Tree()->topLevelItem(0))->Level(), 0);
}

TEST_F(PermaExplorerTest, NodesGiveTheirCountsBackOnRebuildAndClear)
{
    const std::vector<int> baseline = Counts();
    explorer->SetRootObject(master.Get());
    Open(Tree(), ItemsNode());
    Open(Tree(), ItemsNode()->child(0));
    // The root, its owner node under A, and one node per item.
    EXPECT_EQ(Counts(), (std::vector<int>{baseline[0] + 2, baseline[1] + 1, baseline[2] + 1, baseline[3] + 1}));
    // Rebuilt: the root open again, with the container's items; the owner node is gone.
    explorer->Refresh();
    EXPECT_EQ(Counts(), (std::vector<int>{baseline[0] + 1, baseline[1] + 1, baseline[2] + 1, baseline[3] + 1}));
    explorer->Clear();
    EXPECT_EQ(Tree()->topLevelItemCount(), 0);
    EXPECT_EQ(Counts(), baseline);
    EXPECT_EQ(explorer->CurrentObject(), nullptr);
}

// An object let go by everyone else while the tree shows it (a part taken out of its container)
// lives on for its node and goes with it.
TEST_F(PermaExplorerTest, AnObjectOnlyItsNodeHoldsGoesWithTheNode)
{
    PermaRegisterClassOf<TExplorerTracked>();
    TExplorerTracked::destroyed = 0;
    auto* object =
        static_cast<TExplorerTracked*>(TPermaObject::Create(&TExplorerTracked::staticMetaObject, connector.Get()));
    explorer->SetRootObject(object);
    object->Free();
    EXPECT_EQ(TExplorerTracked::destroyed, 0);
    EXPECT_EQ(object->RefCount(), 1);
    explorer->Clear();
    EXPECT_EQ(TExplorerTracked::destroyed, 1);
}

TEST_F(PermaExplorerTest, LayoutsPlaceTheTreeAndTheDetail)
{
    struct Case {
        TPermaExplorerLayout layout;
        bool tree, detail;
    };
    for (const Case c : {Case{loTreeOnly, true, false}, Case{loDetailOnly, false, true}, Case{loVertical, true, true},
                         Case{loHorizontal, true, true}}) {
        explorer->SetLayout(c.layout);
        QApplication::processEvents();
        EXPECT_EQ(!explorer->TreePanel()->isHidden(), c.tree) << c.layout;
        EXPECT_EQ(!explorer->DetailPanel()->isHidden(), c.detail) << c.layout;
    }
    EXPECT_EQ(explorer->Splitter()->handleWidth(), 3);
    EXPECT_FALSE(explorer->Splitter()->childrenCollapsible());
    EXPECT_EQ(explorer->TreePanel()->width(), 200);
    EXPECT_EQ(explorer->TreePanel()->minimumWidth(), 30);
    explorer->SetLayout(loVertical);
    explorer->resize(400, 300);
    QApplication::processEvents();
    EXPECT_EQ(explorer->TreePanel()->height(), 150);
    EXPECT_EQ(explorer->DetailPanel()->height(), 147);
    // Without AutoAdjust a resize keeps the tree panel's size.
    explorer->SetAutoAdjust(false);
    explorer->resize(400, 500);
    QApplication::processEvents();
    EXPECT_EQ(explorer->TreePanel()->height(), 150);
}

TEST_F(PermaExplorerTest, DetailFollowsTheSelection)
{
    explorer->SetLayout(loVertical);
    explorer->SetRootObject(master.Get());
    // The root object is selected first: its property form.
    EXPECT_EQ(explorer->CurrentObject(), master.Get());
    EXPECT_EQ(explorer->DetailView(), explorer->ObjectView());
    EXPECT_EQ(explorer->ObjectExposer()->Mode(), amObject);
    EXPECT_EQ(explorer->ObjectExposer()->Subject(), master.Get());
    ASSERT_TRUE(explorer->ObjectEditor());
    auto* code = explorer->ObjectEditor()->findChild<TDBEdit*>("edCode");
    ASSERT_TRUE(code);
    EXPECT_TRUE(code->text().startsWith("M"));
    EXPECT_EQ(code->x(), 140);
    EXPECT_EQ(explorer->ObjectEditor()->findChild<QLabel*>("lblCode")->text(), " Code:");
    // A property without a setter is read-only.
    auto* total = explorer->ObjectEditor()->findChild<TDBEdit*>("edTotal");
    ASSERT_TRUE(total);
    EXPECT_TRUE(total->DataLink()->ReadOnly());
    EXPECT_TRUE(explorer->ObjectEditor()->findChild<TDBCheckBox*>("edActive"));
    test::SaveScreenshot(explorer, QStringLiteral("PermaExplorer_ObjectForm"));

    // A container: its items in the grid, one column per field with spaced titles.
    int changes = 0;
    explorer->OnChangeNode = [&](TPermaExplorer*, TTreeNode*) { ++changes; };
    Tree()->setCurrentItem(ItemsNode());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(explorer->ObjectEditor(), nullptr);
    EXPECT_EQ(explorer->DetailView(), explorer->ContentView());
    EXPECT_EQ(explorer->ObjectExposer()->Mode(), amContent);
    EXPECT_EQ(explorer->ObjectExposer()->ContainerName(), "Items");
    EXPECT_EQ(explorer->ObjectExposer()->RecordCount(), 3);
    TDBGrid* grid = explorer->ContentEditor()->Grid();
    ASSERT_GT(grid->Columns().Count(), 5);
    TColumn* active = nullptr;
    for (int i = 0; i < grid->Columns().Count(); ++i)
        if (grid->Columns()[i]->FieldName() == "Active")
            active = grid->Columns()[i];
    ASSERT_TRUE(active);
    EXPECT_EQ(active->Title()->Caption(), " Active");
    EXPECT_EQ(active->PickList(), (QStringList{"True", "False"}));
    EXPECT_EQ(active->DropDownRows(), 10);
    test::SaveScreenshot(explorer, QStringLiteral("PermaExplorer_Vertical"));

    // An object again.
    Open(Tree(), ItemsNode());
    Tree()->setCurrentItem(ItemsNode()->child(1));
    EXPECT_EQ(explorer->ObjectExposer()->Subject(), Item(1));
    EXPECT_EQ(explorer->DetailView(), explorer->ObjectView());
    // Tree-only: no subject at all.
    explorer->SetLayout(loTreeOnly);
    Tree()->setCurrentItem(ItemsNode()->child(2));
    EXPECT_FALSE(explorer->ObjectExposer()->HasSubject());
    // No selection: no detail.
    explorer->SetLayout(loVertical);
    explorer->SetCurrentObject(nullptr);
    EXPECT_EQ(explorer->DetailView(), nullptr);
    EXPECT_FALSE(explorer->ObjectExposer()->HasSubject());
    explorer->SetCurrentObject(Item(1));
    EXPECT_EQ(explorer->CurrentObject(), Item(1));
}

TEST_F(PermaExplorerTest, APostRefusedOnASelectionChangeReachesTheErrorHandler)
{
    QStringList shown;
    test::Override<TExceptionShower> shower([] { return SetApplicationExceptionShower({}); },
                                            SetApplicationExceptionShower,
                                            [&](const std::exception& e) { shown << QString::fromUtf8(e.what()); });
    explorer->SetLayout(loVertical);
    explorer->SetRootObject(master.Get());
    TPermaExposer* exposer = explorer->ObjectExposer();
    exposer->Edit();
    exposer->FieldByName("Code")->SetAsString("Z");
    exposer->BeforePost = [](TDataSet*) { throw Exception(QStringLiteral("Post refused")); };
    const QRect itemsRect = Tree()->visualItemRect(ItemsNode());
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, itemsRect.center());
    EXPECT_EQ(shown, QStringList{"Post refused"});
    EXPECT_EQ(exposer->State(), dsEdit);
    EXPECT_EQ(exposer->Subject(), master.Get());
    // Programmatic selection passes the error to its caller.
    EXPECT_THROW(explorer->SetCurrentObject(master.Get()), Exception);
    exposer->BeforePost = {};
    exposer->Cancel();
}

TEST_F(PermaExplorerTest, AllowedValuesGiveAComboBoxThatWritesBack)
{
    explorer->OnGetAllowedValues = [](TPermaExplorer*, TObject*, const QString& name, QStringList& values) {
        if (name == "Note")
            values = {"one", "two"};
    };
    explorer->OnGetFieldNames = [](TPermaExplorer*, TObject*, QStringList& names) {
        names = {"Code", "Note", "Owner"};
    };
    explorer->SetLayout(loVertical);
    explorer->SetRootObject(master.Get());
    QWidget* form = explorer->ObjectEditor();
    ASSERT_TRUE(form);
    // The class-typed Owner gets no row.
    EXPECT_FALSE(form->findChild<QWidget*>("edOwner"));
    auto* note = form->findChild<TPermaExplorerDBComboBox*>("edNote");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->count(), 2);
    EXPECT_EQ(note->y(), form->findChild<QWidget*>("edCode")->geometry().bottom() + 1 + 4);
    EXPECT_EQ(form->findChild<QWidget*>("edCode")->y(), 8);
    // Choosing an item writes it to the object at once.
    note->setFocus();
    note->setCurrentIndex(1);
    emit note->activated(1);
    EXPECT_EQ(master->Note(), "two");
    // A name without a property gets no row; a property the exposer has no field for fails.
    explorer->OnGetFieldNames = [](TPermaExplorer*, TObject*, QStringList& names) { names = {"Nothing", "Note"}; };
    explorer->ObjectExposer()->OnIncludeField = [](TPermaCustomExposer*, const QString& name, bool& include) {
        include = name != "Note";
    };
    explorer->ObjectExposer()->Close();
    explorer->ObjectExposer()->FieldDefs().Clear();
    try {
        explorer->Refresh();
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "ObjectExposer: Field 'Note' not found");
    }
}

TEST_F(PermaExplorerTest, APasswordShowsNoValueAndAMaskedEditor)
{
    TExplorerLogin login;
    explorer->SetNodeTypes(ntProperty);
    explorer->SetLayout(loVertical);
    explorer->SetRootObject(&login);
    EXPECT_EQ(ChildTexts(Root()), (QStringList{"Password", "UserName = anna"}));
    auto* password = explorer->ObjectEditor()->findChild<TDBEdit*>("edPassword");
    ASSERT_TRUE(password);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(explorer->ObjectEditor()->findChild<TDBEdit*>("edUserName")->echoMode(), QLineEdit::Normal);
}

TEST(PermaExplorerNames, SpaceCamelCase)
{
    const std::pair<QString, QString> cases[] = {
        {"FirstName", " First Name"},
        {"firstName", "first Name"},
        {"ABC", " AB C"},
        {"Id_help", " Id _help"},
        {"Fld2", " Fld 2"},
        {"", ""},
        {"x", "x"},
    };
    for (const auto& [text, spaced] : cases)
        EXPECT_EQ(TPermaExplorer::SpaceCamelCase(text), spaced) << text.toStdString();
}

TEST_F(PermaExplorerTest, TheLastColumnFillsTheGridAndKeepsItsMinimum)
{
    explorer->SetLayout(loVertical);
    explorer->SetRootObject(master.Get());
    Tree()->setCurrentItem(ItemsNode());
    auto* grid = dynamic_cast<TPermaExplorerDBGrid*>(explorer->ContentEditor()->Grid());
    ASSERT_TRUE(grid);
    const auto others = [grid] {
        int width = 0;
        for (int i = 0; i < grid->Columns().Count() - 1; ++i)
            if (grid->Columns()[i]->Visible())
                width += grid->Columns()[i]->Width();
        return width;
    };
    TColumn* last = grid->Columns()[grid->Columns().Count() - 1];
    // The other columns are wider than the grid: the last keeps its minimum.
    grid->resize(300, 200);
    EXPECT_GT(others(), 300);
    EXPECT_EQ(last->Width(), grid->MinimumLastColumnWidth());
    EXPECT_GT(grid->MinimumLastColumnWidth(), 0);
    // Room enough: the last column takes what is left.
    grid->resize(others() + 500, 200);
    const int scrollBar = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    EXPECT_EQ(last->Width(), grid->viewport()->width() - others() - scrollBar - 11);
}

// The sample dictionary: the table as the form, its fields as the grid, a field as the form; an
// edit of the table goes into its file as the selection moves on.
TEST(PermaExplorerSamples, ATableItsFieldsAndAFieldOfTheSampleDictionary)
{
    TSampleDictionary samples;
    TPermaHolder<TDictTable> table = samples.Retrieve<TDictTable>(QStringLiteral("TCategory"));
    ASSERT_TRUE(table);
    QWidget window;
    window.resize(640, 600);
    auto* explorer = new TPermaExplorer(&window);
    explorer->setGeometry(0, 0, 640, 600);
    explorer->SetLayout(loVertical);
    window.show();
    explorer->ObjectExposer()->SetOptions(explorer->ObjectExposer()->Options() | eoAutoApply);
    explorer->SetRootObject(table.Get());
    ASSERT_EQ(explorer->CurrentObject(), table.Get());
    auto* description = explorer->ObjectEditor()->findChild<TDBEdit*>("edDescription");
    ASSERT_TRUE(description);
    test::SaveScreenshot(&window, QStringLiteral("PermaExplorer_SampleTable"));
    description->setFocus();
    description->selectAll();
    QTest::keyClicks(description, "Categorie di prodotto");

    QTreeWidgetItem* fields = ChildNamed(explorer->TreeView()->topLevelItem(0), "DictFields");
    ASSERT_TRUE(fields);
    explorer->TreeView()->setCurrentItem(fields);
    EXPECT_EQ(table->GetDescription(), "Categorie di prodotto");
    EXPECT_TRUE(
        ReadFileBytes(samples.folder.File("XMLClasses/TDictTable.TCategory.1.xml")).contains("Categorie di prodotto"));
    // The rebuild after the post keeps the container selected.
    EXPECT_EQ(explorer->CurrentObject(), table->DictFields_);
    EXPECT_EQ(explorer->DetailView(), explorer->ContentView());
    EXPECT_EQ(explorer->ObjectExposer()->RecordCount(), table->DictFieldCount());
    test::SaveScreenshot(&window, QStringLiteral("PermaExplorer_SampleFields"));

    fields = ChildNamed(explorer->TreeView()->topLevelItem(0), "DictFields");
    ASSERT_GT(fields->childCount(), 1);
    explorer->TreeView()->setCurrentItem(fields->child(1));
    auto* field = static_cast<TDictField*>(explorer->CurrentObject());
    EXPECT_EQ(field, table->GetDictFields(1));
    EXPECT_EQ(explorer->DetailView(), explorer->ObjectView());
    auto* caption = explorer->ObjectEditor()->findChild<TDBEdit*>("edFldEditCap");
    ASSERT_TRUE(caption);
    test::SaveScreenshot(&window, QStringLiteral("PermaExplorer_SampleField"));
    caption->setFocus();
    caption->selectAll();
    QTest::keyClicks(caption, "Nuova etichetta");
    explorer->TreeView()->setCurrentItem(explorer->TreeView()->topLevelItem(0));
    EXPECT_EQ(field->GetFldEditCap(), "Nuova etichetta");
}

}  // namespace
}  // namespace corvix

#include "PermaExplorerTest.moc"
