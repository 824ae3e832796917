// Expand: the explorer's node of an object whose container holds 10,000 and 100,000 objects,
// opened (the container's node is made with a node per object), beside filling a tree widget
// with the same captions under an open node. The counts the nodes hold on the objects are stated
// before, after opening, after a rebuild of the tree and after clearing it.

#include "../BenchRatio.h"
#include "ExplorerBench.h"
#include "PermaContainers.h"
#include "PermaElements.h"
#include "PermaExplorer.h"
#include "PermaObjectClasses.h"
#include "PermaRegistry.h"
#include "PermaXMLBroker.h"

#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>

using namespace corvix;

namespace {

// A stored object with a string Name and an integer Quantity. Each Qt property reads and writes
// the matching Name_ or Quantity_ attribute member.
class TExpandThing : public TPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TExpandThing, (TPermaString, Name), (TPermaInteger, Quantity))
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Quantity READ Quantity WRITE SetQuantity)
public:
    QString Name() const { return Name_->Value(); }
    void SetName(const QString& v) { Name_->SetValue(v); }
    int Quantity() const { return Quantity_->Value(); }
    void SetQuantity(int v) { Quantity_->SetValue(v); }
};

// The container whose Things parts the explorer's node opens.
class TExpandBox : public TPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TExpandBox, (TPermaParts, Things))
};

// The object at the root: its Box property is the node that is opened.
class TExpandShelf : public TObject {
    Q_GADGET
    CORVIX_CLASS
    Q_PROPERTY(TExpandBox* Box READ Box)
public:
    // box is not owned: Expand points it at a box held by a TPermaHolder declared before the
    // shelf, so the box outlives the shelf in each round.
    TExpandBox* Box() const { return box; }
    TExpandBox* box = nullptr;
};

// The metadata names must match the registered classes and their attributes. Things is tied to
// TExpandThing through SetObjectClassName, and each class is stored under its own storage name.
void RegisterExpandModel()
{
    InitializePermaObjects();
    InitializePermaXMLBroker();
    PermaRegisterClassOf<TExpandThing>();
    PermaRegisterClassOf<TExpandBox>();
    TPermaClassMetadatas* classes = GetClassModel()->ClassMetadatas();
    TPermaClassMetadata* thing = classes->Add();
    thing->SetName(QStringLiteral("TExpandThing"));
    thing->SetPersistence(peStored);
    thing->SetStorageName(QStringLiteral("ExpandThings"));
    TPermaAttributeMetadata* name = thing->AttributeMetadatas()->Add();
    name->SetName(QStringLiteral("Name"));
    name->SetAttributeType(atString);
    name->SetSize(40);
    TPermaAttributeMetadata* quantity = thing->AttributeMetadatas()->Add();
    quantity->SetName(QStringLiteral("Quantity"));
    quantity->SetAttributeType(atInteger);
    TPermaClassMetadata* box = classes->Add();
    box->SetName(QStringLiteral("TExpandBox"));
    box->SetPersistence(peStored);
    box->SetStorageName(QStringLiteral("ExpandBoxes"));
    TPermaAttributeMetadata* things = box->AttributeMetadatas()->Add();
    things->SetName(QStringLiteral("Things"));
    things->SetAttributeType(atParts);
    things->SetObjectClassName(QStringLiteral("TExpandThing"));
}

// Needs a root node with at least one child; with the shelf as root object, that child is the node
// of its Box property.
QTreeWidgetItem* BoxNode(QTreeWidget* tree)
{
    return tree->topLevelItem(0)->child(0);
}

void Expand(int largest)
{
    RegisterExpandModel();
    QTemporaryDir root;
    TXMLFilesAccessor files;
    files.SetRootFolder(root.path());
    TPermaXMLConnector connector;
    connector.SetConnection(&files);
    connector.Connect();

    // Two rounds with a fresh box each: with the default largest of 100000, 10000 objects and then
    // 100000.
    for (const int n : {largest / 10, largest}) {
        TPermaHolder<TExpandBox> box = NewPermaObject<TExpandBox>(&connector);
        for (int i = 0; i < n; ++i) {
            TPermaHolder<TExpandThing> thing = NewPermaObject<TExpandThing>(&connector);
            thing->SetName(QStringLiteral("Name %1").arg(i));
            thing->SetQuantity(i);
            // Release hands the thing over to the parts container, so the holder does not free it
            // at the end of the iteration.
            box->Things_->Add(thing.Release());
        }
        TExpandShelf shelf;
        shelf.box = box.Get();
        // Sums the reference counts of all n things, showing how many references the explorer's
        // nodes hold on them at each stage.
        const auto counts = [&] {
            long long total = 0;
            for (int i = 0; i < n; ++i)
                total += box->Things_->Items(i)->RefCount();
            return total;
        };

        QWidget window;
        window.resize(400, 600);
        auto* explorer = new TPermaExplorer(&window);
        explorer->setGeometry(window.rect());
        window.show();
        explorer->SetRootObject(&shelf);
        QTreeWidget* tree = explorer->TreeView();

        // The same captions, for the floor.
        BoxNode(tree)->setExpanded(true);
        // The first child of the opened box node is the Things container. Its captions are copied
        // from the nodes the explorer made, so the floor adds exactly the same texts.
        QTreeWidgetItem* things = BoxNode(tree)->child(0);
        QStringList captions;
        for (int i = 0; i < things->childCount(); ++i)
            captions << things->child(i)->text(0);

        // Taken after a Refresh, so this count is the rebuilt tree's and not the one left by the
        // expansion just above.
        const long long before = [&] {
            explorer->Refresh();
            return counts();
        }();
        QTreeWidget floorTree;
        floorTree.setHeaderHidden(true);
        floorTree.setUniformRowHeights(true);
        floorTree.resize(400, 600);
        floorTree.show();
        // Stays null until the floor's second function (clear, then a new Things item) has run.
        // The first function adds children to it, so the reset must come first.
        QTreeWidgetItem* floorParent = nullptr;
        const benchratio::Pair pair =
            benchratio::Compare({[&] { BoxNode(tree)->setExpanded(true); }, [&] { explorer->Refresh(); }},
                                {[&] {
                                     QList<QTreeWidgetItem*> items;
                                     items.reserve(captions.size());
                                     for (const QString& caption : std::as_const(captions)) {
                                         auto* item = new QTreeWidgetItem;
                                         item->setText(0, caption);
                                         items << item;
                                     }
                                     // Adds all the items in one call, then opens the parent, the
                                     // floor counterpart of opening the box node.
                                     floorParent->addChildren(items);
                                     floorParent->setExpanded(true);
                                 },
                                 [&] {
                                     floorTree.clear();
                                     floorParent = new QTreeWidgetItem(&floorTree, {QStringLiteral("Things")});
                                 }});
        // Opens the node once more, outside any measure, so the next count is the one held with
        // the container's nodes made.
        BoxNode(tree)->setExpanded(true);
        const long long opened = counts();
        explorer->Refresh();
        const long long rebuilt = counts();
        // Clear empties the explorer; the last count shows what the nodes still hold once they are
        // gone.
        explorer->Clear();
        const long long cleared = counts();
        benchratio::Report(qPrintable(QStringLiteral("expand a container of %1").arg(n)), pair, "3x", 1000, "ms");
        std::printf("  counts on the %d objects: before %lld, opened %lld, after a rebuild %lld, cleared %lld\n", n,
                    before, opened, rebuilt, cleared);
    }
}

// Registered during static initialization, so main runs this part after Arrange only if this
// object is initialized later.
const explorerbench::Register expand(Expand);

}  // namespace

#include "Expand.moc"
