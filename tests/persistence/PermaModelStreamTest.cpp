/*
 * Checks how TPermaModel class metadata is saved and loaded: the raw binary stream, the .res file
 * wrapper, XML files, merging from a .res file, and the program's own model resource. The binary
 * form is built by hand from small helpers for length-prefixed names and values and compared byte
 * for byte with what the model writes. FillSample is the in-memory twin of ResourceSample, and
 * FillRich sets every attribute field so that round trips cover all of them. Failure tests check
 * that a load or save that raises leaves the model and the files on disk as they were.
 */
#include "PermaModel.h"
#include "PermaRegistry.h"
#include "PermaStreams.h"
#include "PermaTestBroker.h"
#include "TestUtils.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QtEndian>

using namespace corvix;
using corvix::test::ErrorOf;

namespace {

// An attribute metadata whose content cannot be written.
class TFailingAttributeMetadata : public TPermaAttributeMetadata {
    // Q_GADGET gives the class the meta-object data that the moc include at the end of the file
    // compiles.
    Q_GADGET
    CORVIX_CLASS
public:
    // Throws partway through a save, so the tests can check that an interrupted write leaves
    // existing files untouched.
    void WriteContent(TPermaWriter*) override { throw EWriteError(QStringLiteral("Stream write error")); }
};

// A single length byte followed by the text, e.g. Name("Size") is "\x04Size".
QByteArray Name(const char* text)
{
    return QByteArray(1, char(qstrlen(text))) + text;
}

QByteArray Text(const char* text)
{
    // Value written after the marker byte that the sample uses for Name, ParentName and
    // StorageName values.
    return "\x06" + Name(text);
}

QByteArray Ident(const char* text)
{
    // Value written after the marker byte that the sample uses for enum values such as peEmbedded
    // and atString.
    return "\x07" + Name(text);
}

// The class list of the program's model resource, shortened to two classes.
QByteArray ResourceSample()
{
    // The first class: its name and default Persistence, then two zero bytes, since it has no
    // attribute list.
    const QByteArray error = Name("TPermaClassMetadata") + Name("Name") + Text("EDictionaryError") +
                             Name("Persistence") + Ident("peEmbedded") + QByteArray(2, '\0');
    const QByteArray attribute = Name("TPermaAttributeMetadata") + Name("Name") + Text("FldLgTab") +
                                 Name("AttributeType") + Ident("atString") + Name("IsIndexed") + "\x08" +
                                 Name("IsRequired") + "\x09" + Name("IsUnique") + "\x08" + Name("Size") + "\x02\x1E" +
                                 Name("StorageName") + Text("FLDLGTAB") + QByteArray(2, '\0');
    // The second class closes its own properties with one zero byte. Its attribute collection
    // follows, and three zero bytes close the attribute, the collection and the class.
    const QByteArray field = Name("TPermaClassMetadata") + Name("Name") + Text("TDictField") + Name("ParentName") +
                             Text("TVtPermaObject") + Name("Persistence") + Ident("peEmbedded") + QByteArray(1, '\0') +
                             Name("TPermaAttributeMetadatas") + attribute + QByteArray(3, '\0');
    return Name("TPermaClassMetadatas") + error + field + QByteArray(2, '\0');
}

void FillSample(TPermaModel& model)
{
    // Sets only what ResourceSample spells out. Persistence is left at its default, which the
    // sample shows as peEmbedded.
    TPermaClassMetadatas* classes = model.ClassMetadatas();
    classes->Add()->SetName("EDictionaryError");
    TPermaClassMetadata* field = classes->Add();
    field->SetName("TDictField");
    field->SetParentName("TVtPermaObject");
    TPermaAttributeMetadata* attribute = field->AttributeMetadatas()->Add();
    attribute->SetName("FldLgTab");
    attribute->SetAttributeType(atString);
    attribute->SetSize(30);
    attribute->SetIsRequired(true);
    attribute->SetStorageName("FLDLGTAB");
}

// A richer model: stored classes, parents, every kind of attribute field.
void FillRich(TPermaModel& model)
{
    TPermaClassMetadatas* classes = model.ClassMetadatas();
    TPermaClassMetadata* person = classes->Add();
    person->SetName("TPerson");
    person->SetPersistence(peStored);
    person->SetStorageName("PEOPLE");
    person->SetDefaultContainerName("Notes");
    TPermaAttributeMetadata* name = person->AttributeMetadatas()->Add();
    name->SetName("Name");
    name->SetAttributeType(atString);
    name->SetSize(80);
    name->SetIsRequired(true);
    name->SetIsIndexed(true);
    name->SetIsUnique(true);
    name->SetIndexName("IX_NAME");
    name->SetDisplayLabel(QStringLiteral("Nome è"));
    name->SetDisplayWidth(300);
    name->SetEditMask(">aaa");
    name->SetValidCharsString("a..z");
    name->SetDefaultValue("x");
    name->SetUseNull(true);
    name->SetIsLocalized(true);
    TPermaAttributeMetadata* notes = person->AttributeMetadatas()->Add();
    notes->SetName("Notes");
    notes->SetAttributeType(atParts);
    notes->SetObjectClassName("TNote");
    notes->SetStorageKind(skExternal);
    notes->SetExternalStorageName("PERSON_NOTES");
    notes->SetEnumName("TKind");
    TPermaClassMetadata* employee = classes->Add();
    employee->SetName("TEmployee");
    // Set through the parent object. The ParentName written back is "TPerson", as the res round
    // trip checks.
    employee->SetParent(person);
    employee->SetPersistence(peStored);
    employee->AttributeMetadatas()->Add()->SetName("Salary");
    classes->Add()->SetName("TNote");
}

QByteArray Bytes(TPermaModel& model)
{
    TMemoryStream stream;
    model.SaveToStream(&stream);
    return stream.Memory();
}

}  // namespace

TEST(PermaModelStreamTest, WritesTheResourceFormat)
{
    TPermaModel model;
    FillSample(model);
    // Compared as hex text, so a failure shows the first byte that differs.
    EXPECT_EQ(Bytes(model).toHex(' ').toStdString(), ResourceSample().toHex(' ').toStdString());

    TPermaModel read;
    TBytesStream stream(ResourceSample());
    read.LoadFromStream(&stream);
    ASSERT_EQ(read.ClassMetadatas()->Count(), 2);
    TPermaClassMetadata* field = read.ClassMetadatas()->Items(1);
    EXPECT_EQ(field->GetParentName(), "TVtPermaObject");
    // Loading wires each attribute collection to its class and each attribute back to the class
    // metadata.
    EXPECT_EQ(field->AttributeMetadatas()->Owner(), field);
    EXPECT_EQ(field->AttributeMetadatas()->Items(0)->Size(), 30);
    EXPECT_EQ(field->AttributeMetadatas()->Items(0)->ClassMetadata(), field);
    EXPECT_FALSE(read.ClassMetadatas()->Items(0)->HasAttributeMetadatas());
    // Writing what was read gives the same bytes, so reading loses nothing.
    EXPECT_EQ(Bytes(read), ResourceSample());
}

TEST(PermaModelStreamTest, ResFileRoundTrip)
{
    test::TempFolder folder;
    TPermaModel model;
    FillRich(model);
    const QString file = folder.File("model.res");
    model.SaveToResFile(file);

    const QByteArray data = Bytes(model);
    const QByteArray res = folder.Read("model.res");
    // The header: 28 bytes, the name's 18 characters and terminator, 2 bytes of alignment.
    const int header = 28 + 38 + 2;
    // Rounds the data up to a multiple of 4, e.g. 101 bytes → 104.
    const qint64 padded = (data.size() + 3) / 4 * 4;
    // A 32-byte block comes first, then the 68-byte header, then the padded data.
    ASSERT_EQ(res.size(), 32 + header + padded);
    EXPECT_EQ(res.left(16).toHex(), "0000000020000000ffff0000ffff0000");
    // The data size is stored little-endian as the first field of the header at offset 32.
    EXPECT_EQ(qFromLittleEndian<quint32>(res.constData() + 32), quint32(data.size()));
    EXPECT_EQ(res.mid(32 + 4, 8).toHex(), "44000000ffff0a00");
    // The resource name is stored as 18 UTF-16 characters at offset 44.
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(res.constData() + 44), 18), "PERMAOBJECTS.MODEL");
    EXPECT_EQ(res.mid(32 + header, data.size()), data);
    EXPECT_EQ(res.mid(32 + header + data.size()), QByteArray(padded - data.size(), '\0'));

    TPermaModel read;
    // The TOld class is there beforehand. Because the bytes afterwards equal data, LoadFromResFile
    // replaced the classes rather than adding to them.
    read.ClassMetadatas()->Add()->SetName("TOld");
    read.LoadFromResFile(file);
    EXPECT_EQ(Bytes(read), data);
    TPermaClassMetadata* employee = read.ClassMetadatas()->Find("TEmployee");
    EXPECT_EQ(employee->GetParentName(), "TPerson");
    // 3 members: Salary of its own plus Name and Notes from TPerson.
    EXPECT_EQ(employee->MemberMap()->Count(), 3);
    EXPECT_EQ(read.ClassMetadatas()->Find("TPerson")->AttributeMetadatas()->Items(0)->DisplayLabel(),
              QStringLiteral("Nome è"));
}

TEST(PermaModelStreamTest, XmlFileRoundTrip)
{
    test::TempFolder folder;
    TPermaModel model;
    FillSample(model);
    model.SaveToFile(folder.File("model.xml"), sfXML);
    const QString xml = QString::fromUtf8(folder.Read("model.xml"));
    // XML lines end in CRLF and are indented two spaces per level. A class with no attributes
    // still gets an empty AttributeMetadatas element.
    EXPECT_TRUE(
        xml.startsWith("<TPermaClassMetadatas>\r\n"
                       "  <TPermaClassMetadata>\r\n"
                       "    <Name>EDictionaryError</Name>\r\n"
                       "    <Persistence>peEmbedded</Persistence>\r\n"
                       "    <AttributeMetadatas>\r\n"
                       "    </AttributeMetadatas>\r\n"
                       "  </TPermaClassMetadata>\r\n"))
        << xml.toStdString();
    EXPECT_TRUE(
        xml.contains("    <AttributeMetadatas>\r\n"
                     "      <TPermaAttributeMetadatas>\r\n"
                     "        <TPermaAttributeMetadata>\r\n"
                     "          <Name>FldLgTab</Name>\r\n"))
        << xml.toStdString();
    // Booleans are written as TRUE and FALSE. Fields left at their default, such as IsUnique, are
    // still written.
    EXPECT_TRUE(
        xml.contains("          <IsRequired>TRUE</IsRequired>\r\n          <IsUnique>FALSE</IsUnique>\r\n"
                     "          <Size>30</Size>\r\n"));

    TPermaModel read;
    read.LoadFromFile(folder.File("model.xml"), sfXML);
    // XML read back gives the same bytes as the hand-built binary sample, so both formats carry
    // the same content.
    EXPECT_EQ(Bytes(read), ResourceSample());

    TPermaModel rich;
    FillRich(rich);
    rich.SaveToFile(folder.File("rich.xml"), sfXML);
    read.LoadFromFile(folder.File("rich.xml"), sfXML);
    EXPECT_EQ(Bytes(read), Bytes(rich));

    // A class metadata without its AttributeMetadatas element cannot be read; the model stays.
    QString broken = xml;
    broken.remove("    <AttributeMetadatas>\r\n    </AttributeMetadatas>\r\n");
    folder.Write("broken.xml", broken.toUtf8());
    const QString error = ErrorOf([&] { read.LoadFromFile(folder.File("broken.xml"), sfXML); });
    EXPECT_TRUE(error.startsWith("EPermaError: Tag non atteso")) << error.toStdString();
    // read still holds the rich model loaded just before, so the failed load changed nothing.
    EXPECT_EQ(Bytes(read), Bytes(rich));
}

TEST(PermaModelStreamTest, BinaryFileRoundTripAndMerge)
{
    test::TempFolder folder;
    TPermaModel model;
    FillRich(model);
    const QString file = folder.File("model.bin");
    model.SaveToFile(file, sfBinary);
    // An sfBinary file holds exactly the bytes of SaveToStream, with no header.
    EXPECT_EQ(folder.Read("model.bin"), Bytes(model));
    TPermaModel read;
    read.LoadFromFile(file, sfBinary);
    EXPECT_EQ(Bytes(read), Bytes(model));

    model.SaveToResFile(folder.File("model.res"));
    TPermaModel merged;
    FillSample(merged);
    TPermaClassMetadata* person = merged.ClassMetadatas()->Add();
    person->SetName("tperson");
    person->AttributeMetadatas()->Add()->SetName("Old");
    // tperson matches TPerson regardless of case. It keeps its object and its place at index 2 but
    // takes the file's spelling and its 2 attributes, and Old is gone. TEmployee and TNote are
    // appended, giving 2 + 1 + 2 = 5 classes.
    merged.MergeFromResFile(folder.File("model.res"));
    ASSERT_EQ(merged.ClassMetadatas()->Count(), 5);
    EXPECT_EQ(merged.ClassMetadatas()->Items(2), person);
    EXPECT_EQ(person->GetName(), "TPerson");
    EXPECT_EQ(person->AttributeMetadatas()->Count(), 2);
    EXPECT_EQ(merged.ClassMetadatas()->Items(3)->GetName(), "TEmployee");
}

// A stream that cannot be read leaves the model as it was.
TEST(PermaModelStreamTest, BrokenInputLosesNothing)
{
    TPermaModel model;
    FillSample(model);
    const QByteArray before = Bytes(model);
    const QByteArray sample = ResourceSample();
    // Skips the 21-byte list header (1 + 20 for TPermaClassMetadatas) and takes the 69 bytes of
    // the first class: 20 + 5 + 18 + 12 + 12 + 2 = 69.
    const QByteArray notAList = sample.mid(21, 69);  // the first class alone
    QByteArray wrongItem = sample;
    wrongItem.replace(Name("TPermaClassMetadata") + Name("Name") + Text("EDictionaryError"),
                      Name("TPermaAttributeMetadata") + Name("Name") + Text("EDictionaryError"));
    QByteArray unknownItem = sample;
    unknownItem.replace(Name("TPermaClassMetadata") + Name("Name") + Text("EDictionaryError"),
                        Name("TPermaClassMetadatX") + Name("Name") + Text("EDictionaryError"));
    QByteArray nestedList = sample;
    // Puts a class list where the attribute list belongs, so the reader meets the wrong collection
    // class.
    nestedList.replace(Name("TPermaAttributeMetadatas"), Name("TPermaClassMetadatas"));

    const struct {
        QByteArray data;
        QString error;
    } table[] = {
        {sample.left(sample.size() - 5), "EReadError: Stream read error"},
        {notAList, "EPermaStreamError: Classe TPermaClassMetadata inattesa. Prevista classe TPermaClassMetadatas"},
        {wrongItem, "EPermaStreamError: Classe TPermaAttributeMetadata inattesa. Prevista classe TPermaClassMetadata"},
        {unknownItem, "EClassNotFound: Class TPermaClassMetadatX not found"},
        {nestedList,
         "EPermaStreamError: Classe TPermaClassMetadatas inattesa. Prevista classe TPermaAttributeMetadatas"},
    };
    // Every row must raise its own error and leave the model's bytes exactly as before.
    for (const auto& row : table) {
        TBytesStream stream(row.data);
        EXPECT_EQ(ErrorOf([&] { model.LoadFromStream(&stream); }), row.error);
        EXPECT_EQ(Bytes(model), before);
    }

    test::TempFolder folder;
    EXPECT_EQ(ErrorOf([&] { model.LoadFromFile(folder.File("missing.bin"), sfBinary); }).left(30),
              "EFOpenError: Cannot open file ");
    // 20 bytes is shorter than the 32-byte block that starts a .res file, so the load must fail.
    folder.Write("short.res", QByteArray(20, '\0'));
    EXPECT_NE(ErrorOf([&] { model.LoadFromResFile(folder.File("short.res")); }), "no error");
    EXPECT_EQ(Bytes(model), before);
}

TEST(PermaModelStreamTest, FailedSaveKeepsTheOldFile)
{
    test::TempFolder folder;
    TPermaModel model;
    FillSample(model);
    const QString file = folder.File("model.res");
    model.SaveToResFile(file);
    model.SaveToFile(folder.File("model.bin"));
    const QByteArray res = folder.Read("model.res");
    const QByteArray bin = folder.Read("model.bin");

    auto failing = std::make_unique<TFailingAttributeMetadata>();
    // The failing metadata joins the second class's attributes. The unique_ptr is released so it
    // does not delete an item the collection now holds.
    failing->SetCollection(model.ClassMetadatas()->Items(1)->AttributeMetadatas());
    failing.release();
    EXPECT_EQ(ErrorOf([&] { model.SaveToResFile(file); }), "EWriteError: Stream write error");
    EXPECT_EQ(ErrorOf([&] { model.SaveToFile(folder.File("model.bin")); }), "EWriteError: Stream write error");
    EXPECT_EQ(folder.Read("model.res"), res);
    EXPECT_EQ(folder.Read("model.bin"), bin);
    // Only the two original files remain, so a failed save leaves no partly written file beside
    // them.
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files).size(), 2);

    // A folder that does not exist makes the file creation fail before anything is written.
    EXPECT_EQ(ErrorOf([&] { TPermaModel().SaveToFile(folder.File("no/such/folder.bin")); }).left(32),
              "EFCreateError: Cannot create fil");
}

TEST(PermaModelStreamTest, ModelResourceOfTheProgram)
{
    TPermaModel model;
    // With no name given, LoadModelResource reads the program's resource, which holds the same two
    // classes as the sample.
    EXPECT_TRUE(LoadModelResource(&model));
    ASSERT_EQ(model.ClassMetadatas()->Count(), 2);
    EXPECT_EQ(model.ClassMetadatas()->Items(1)->AttributeMetadatas()->Items(0)->StorageName(), "FLDLGTAB");

    // No such resource: the model stays as it is, without an error.
    EXPECT_FALSE(LoadModelResource(&model, "Other.Model"));
    EXPECT_EQ(model.ClassMetadatas()->Count(), 2);

    const permatest::TKeptClassModel kept;
    // InitializePermaModel fills the global class model from the same resource, so it also ends up
    // with 2 classes.
    InitializePermaModel();
    EXPECT_EQ(GetClassModel()->ClassMetadatas()->Count(), 2);
}

#include "PermaModelStreamTest.moc"
