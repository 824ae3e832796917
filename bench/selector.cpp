// Walking an object selector over an XML repository of 10,000 objects and reading five fields of
// each record, beside opening the repository's query alone and reading the same properties of
// each object through ReadPathValue. Then the unidirectional walk, with the most objects its list
// held.

#include "BenchRatio.h"
#include "PermaAttributes.h"
#include "PermaObjectClasses.h"
#include "PermaQuery.h"
#include "PermaRegistry.h"
#include "PermaSelector.h"
#include "PermaUtils.h"
#include "PermaXMLBroker.h"
#include "PresentationLibrary.h"
#include "VtPermaSelector.h"
#include "db/Fields.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace corvix;

namespace {

// A stored object type with five attributes. Each attribute is also a Qt property with the same
// name, so the names in kFields reach the same values on both benchmark paths. The attribute list
// and its types must match the metadata that RegisterBenchModel adds.
class TBenchRow : public TPermaObject {
    // The class is a Q_GADGET declared in a .cpp file, so the moc output included at the end of
    // the file ("selector.moc") is required to build it.
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TBenchRow, (TPermaString, Name), (TPermaString, Code), (TPermaInteger, Count),
                      (TPermaFloat, Weight), (TPermaString, Note))
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Code READ Code WRITE SetCode)
    Q_PROPERTY(int Count READ Count WRITE SetCount)
    Q_PROPERTY(double Weight READ Weight WRITE SetWeight)
    Q_PROPERTY(QString Note READ Note WRITE SetNote)
public:
    // Each getter and setter forwards to the attribute member of the same name with a trailing
    // underscore, calling Value or SetValue on it.
    QString Name() const { return Name_->Value(); }
    void SetName(const QString& value) { Name_->SetValue(value); }
    QString Code() const { return Code_->Value(); }
    void SetCode(const QString& value) { Code_->SetValue(value); }
    int Count() const { return Count_->Value(); }
    void SetCount(int value) { Count_->SetValue(value); }
    double Weight() const { return Weight_->Value(); }
    void SetWeight(double value) { Weight_->SetValue(value); }
    QString Note() const { return Note_->Value(); }
    void SetNote(const QString& value) { Note_->SetValue(value); }
};

// Runs once, before any connector or object exists. It initializes the libraries, registers the
// C++ class, and then describes it in the class model. The metadata name must equal the class
// name, because kCommand selects FROM TBenchRow and the unidirectional selector is given that name
// too.
void RegisterBenchModel()
{
    InitializePresentation();
    InitializePermaObjects();
    InitializePermaXMLBroker();
    PermaRegisterClassOf<TBenchRow>();
    TPermaClassMetadata* cls = GetClassModel()->ClassMetadatas()->Add();
    cls->SetName(QStringLiteral("TBenchRow"));
    cls->SetPersistence(peStored);
    cls->SetStorageName(QStringLiteral("Rows"));
    // The metadata attributes, in the same order and with the same types as CORVIX_ATTRIBUTES: two
    // strings, an integer, a float and a string.
    const struct {
        const char* name;
        TPermaAttributeType type;
    } attributes[] = {
        {"Name", atString}, {"Code", atString}, {"Count", atInteger}, {"Weight", atFloat}, {"Note", atString}};
    for (const auto& a : attributes) {
        TPermaAttributeMetadata* attribute = cls->AttributeMetadatas()->Add();
        // fromLatin1 is enough because every name in the table is plain ASCII.
        attribute->SetName(QString::fromLatin1(a.name));
        attribute->SetAttributeType(a.type);
    }
}

// These names are used for FieldByName on the selector and for ReadPathValue on the query, so both
// paths read the same five values of each object.
const QStringList kFields = {"Name", "Code", "Count", "Weight", "Note"};
const QString kCommand = QStringLiteral("SELECT * FROM TBenchRow");

}  // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is built, so the widget application starts without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The optional first argument gives the object count and is clamped to at least 1. A
    // non-numeric argument converts to 0 and so gives 1; with no argument the count is 10,000.
    const int kObjects = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 10000;
    RegisterBenchModel();
    // The XML files live in this folder, which is removed when main returns.
    QTemporaryDir root;
    TXMLFilesAccessor accessor;
    accessor.SetRootFolder(root.path());
    TPermaXMLConnector connector;
    connector.SetConnection(&accessor);
    connector.Connect();
    // Object n gets Name "Row n", a Code that cycles through C0..C96, Count n, Weight n/2 and the
    // fixed Note "note". For example, n = 100 gives "Row 100", "C3", 100, 50.0. Store writes each
    // object through the connector before its holder goes out of scope.
    for (int n = 0; n < kObjects; ++n) {
        TPermaHolder<TBenchRow> row = NewPermaObject<TBenchRow>(&connector);
        row->SetName(QStringLiteral("Row %1").arg(n));
        row->SetCode(QStringLiteral("C%1").arg(n % 97));
        row->SetCount(n);
        row->SetWeight(n * 0.5);
        row->SetNote(QStringLiteral("note"));
        row->Store();
    }

    // The string lengths read on both paths are added here and printed on stderr at the end, so
    // every read feeds an output.
    qint64 sink = 0;
    // The first function is the measured path (selector open and walk); the second is its floor
    // (the repository's query opened and read through ReadPathValue).
    const benchratio::Pair walk = benchratio::Compare({[&] {
                                                          TPermaSelector selector;
                                                          selector.SetConnector(&connector);
                                                          selector.SetCommandText(kCommand);
                                                          selector.Open();
                                                          // The five fields are looked up once after Open, so
                                                          // the walk itself only reads values.
                                                          QList<TField*> fields;
                                                          for (const QString& name : kFields)
                                                              fields << selector.FieldByName(name);
                                                          // Each record is read as five strings, the same work
                                                          // the floor does with ReadPathValue.
                                                          for (selector.First(); !selector.Eof(); selector.Next())
                                                              for (TField* field : fields)
                                                                  sink += field->AsString().size();
                                                      }},
                                                      {[&] {
                                                          // The query is created by the connector and owned by
                                                          // this unique_ptr. After Open it is indexed directly
                                                          // with ObjectCount and Objects(i).
                                                          std::unique_ptr<TPermaQuery> query = connector.CreateQuery();
                                                          query->SetCommand(kCommand);
                                                          query->Open();
                                                          // One QVariant is reused: ReadPathValue writes each
                                                          // property value into it before its length is added.
                                                          QVariant value;
                                                          for (int i = 0; i < query->ObjectCount(); ++i)
                                                              for (const QString& name : kFields) {
                                                                  ReadPathValue(query->Objects(i), name, value);
                                                                  sink += value.toString().size();
                                                              }
                                                      }});

    // Both counters are reset inside the lambda, so the printed values belong to the last run
    // only.
    int peak = 0;
    int records = 0;
    const benchratio::Cost unidirectional = benchratio::Best({[&] {
        TVtPermaSelector selector;
        selector.SetGetDictionaryAttributes(false);
        selector.SetConnector(&connector);
        selector.SetObjectClassName(QStringLiteral("TBenchRow"));
        // Unidirectional mode is set before Open, together with the class name and the command.
        selector.SetUniDirectional(true);
        selector.SetCommandText(kCommand);
        selector.Open();
        records = 0;
        peak = 0;
        for (selector.First(); !selector.Eof(); selector.Next()) {
            ++records;
            // Takes the objects the selector holds, minus those still ahead of the current record.
            // For example, with 10,000 objects, 6,002 held at record 4,000 gives 6,002 - 6,000 = 2
            // passed objects kept. A count no larger than what remains leaves the peak at its
            // starting 0.
            peak = std::max(peak, selector.ObjectCount() - (kObjects - records));
        }
    }});

    std::fprintf(stderr, "%lld\n", static_cast<long long>(sink));
    std::printf("%d objects, five fields each (best of %d runs, path and floor in turn)\n", kObjects,
                benchratio::kRuns);
    benchratio::Report("selector walk vs query + ReadPathValue", walk, "1.3");
    // The Cost is the best run's CPU and wall time. The records and peak printed beside it come
    // from the last run.
    std::printf("%-36s cpu %9.3f s  wall %9.3f s; %d records, at most %d passed object(s) kept\n",
                "unidirectional walk", unidirectional.Cpu, unidirectional.Wall, records, peak);
    return 0;
}

#include "selector.moc"
