// The exposer over objects kept as XML files: what it stores is read by python3's XML parser and
// by a fresh connector, and a revert leaves the files as they were.
#include "PermaExposer.h"
#include "PresentationLibrary.h"

#include "ExposerTestModel.h"
#include "PermaXMLBroker.h"
#include "TestUtils.h"

#include <QDirIterator>
#include <QMap>

#include <gtest/gtest.h>

namespace corvix {
namespace {

using namespace permatest;

// Each test works in its own temporary folder. An XML files accessor is rooted there, and a
// connector over it is connected and made the default. The exposer shows the things in list, and
// held keeps their holders.
class PermaExposerXmlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializePresentation();
        RegisterPermaTestModel();
        RegisterExposerTestModel();
        files.SetRootFolder(folder.Path());
        connector.SetConnection(&files);
        // The default flag is set only for the test's duration, and TearDown clears it again.
        connector.SetIsDefault(true);
        connector.Connect();
        ds.SetMode(amContent);
    }
    void TearDown() override
    {
        // The exposer is closed while the connector it used is still set up.
        ds.Close();
        connector.SetIsDefault(false);
    }
    // Every file below the folder with its bytes.
    QMap<QString, QByteArray> Snapshot() const
    {
        // The keys are full paths, so two snapshots compare equal only if the same files exist
        // with the same bytes.
        QMap<QString, QByteArray> result;
        QDirIterator it(folder.Path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            result.insert(path, file.readAll());
        }
        return result;
    }
    // Stores a thing through the fixture's connector and adds it to list, which the exposer later
    // takes as its subject. The holder is kept in held, so the returned pointer refers to an
    // object that outlives this call.
    TExpoThing* Stored(const QString& code, int quantity)
    {
        TPermaHolder<TExpoThing> thing = NewPermaObject<TExpoThing>(&connector);
        thing->SetCode(code);
        thing->SetQuantity(quantity);
        thing->Store();
        list.Add(thing.Get());
        held.push_back(std::move(thing));
        return held.back().Get();
    }
    TField* F(const char* name) const { return ds.FieldByName(QString::fromLatin1(name)); }

    test::TempFolder folder;
    TXMLFilesAccessor files;
    TPermaXMLConnector connector;
    std::vector<TPermaHolder<TExpoThing>> held;
    TObjectList list{false};
    TPermaExposer ds;
};

TEST_F(PermaExposerXmlTest, PostedObjectsAreFilesThatPythonAndAFreshConnectorRead)
{
    ds.SetObjectClass(&TExpoThing::staticMetaObject);
    ds.SetSubject(&list);
    QStringList ids;
    // Quantity is the letter's distance from 'A' plus 10: "A" gives 10, "B" 11 and "C" 12.
    for (const char* code : {"A", "B", "C"}) {
        ds.Append();
        F("Code")->SetAsString(QString::fromLatin1(code));
        F("Quantity")->SetAsInteger(code[0] - 'A' + 10);
        F("Price")->SetAsCurrency(Currency::FromDouble(1.5));
        ds.Post();
        // Each posted object's id is kept in order, so the later retrieval can match ids[i] to
        // code 'A' + i.
        ids << static_cast<TPermaObject*>(ds.CurrentObject())->Id();
    }
    QStringList fileNames;
    // Every .xml file anywhere below the folder is collected. There must be at least one per
    // posted object, and there may be more.
    QDirIterator it(folder.Path(), {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        fileNames << it.next();
    ASSERT_GE(fileNames.size(), 3);
    // The script adds each element text or attribute value equal to A, B or C to a set and prints
    // it sorted. It prints "A,B,C" only if all three codes sit in XML the parser reads.
    const QString texts = test::RunPython(QStringLiteral(R"(
import sys, xml.etree.ElementTree as ET
found = set()
for name in sys.argv[1:]:
    for element in ET.parse(name).getroot().iter():
        for value in [element.text] + list(element.attrib.values()):
            if value and value.strip() in ('A', 'B', 'C'):
                found.add(value.strip())
print(','.join(sorted(found)))
)"),
                                          fileNames);
    EXPECT_EQ(texts, "A,B,C");

    // This second accessor and connector are built apart from the fixture's and pointed at the
    // same folder, so the objects are read back through the files.
    TXMLFilesAccessor otherFiles;
    otherFiles.SetRootFolder(folder.Path());
    TPermaXMLConnector other;
    other.SetConnection(&otherFiles);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto* object = PermaObjectInfo(&TExpoThing::staticMetaObject).Retrieve(ids[i], false, false, &other, nullptr);
        TPermaHolder<TExpoThing> read(dynamic_cast<TExpoThing*>(static_cast<TPermaObject*>(object)));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->Code(), QString(QChar(u'A' + i)));
        EXPECT_EQ(read->Quantity(), 10 + i);
        EXPECT_EQ(read->Price(), Currency::FromDouble(1.5));
        // The object is detached from the local connector before its holder is destroyed at the
        // end of the iteration.
        read->SetConnector(nullptr);
    }
}

TEST_F(PermaExposerXmlTest, RevertLeavesTheFilesAsTheyWere)
{
    for (const char* code : {"A", "B", "C"})
        Stored(QString::fromLatin1(code), 1);
    // The baseline is taken after the three stores and before the exposer opens its subject.
    const QMap<QString, QByteArray> before = Snapshot();
    ds.SetObjectClass(&TExpoThing::staticMetaObject);
    ds.SetSubject(&list);  // remembers as it opens
    // The steps cover each kind of change: the second thing is edited to quantity 7, a new thing
    // "N" is appended, and the first is deleted.
    ds.Next();
    ds.Edit();
    F("Quantity")->SetAsInteger(7);
    ds.Post();
    ds.Append();
    F("Code")->SetAsString(QStringLiteral("N"));
    ds.Post();
    ds.First();
    ds.Delete();
    // This shows the changes reached the files, so the equality after the revert is not trivially
    // true.
    EXPECT_NE(Snapshot(), before);
    ds.Revert();
    // Comparing the keys first shows a file left over or missing apart from changed bytes.
    EXPECT_EQ(Snapshot().keys(), before.keys());
    EXPECT_EQ(Snapshot(), before);
    // After the revert the list holds the three stored things again: the deleted one is back and
    // the appended one is gone.
    EXPECT_EQ(list.Count(), 3);
}

}  // namespace
}  // namespace corvix
