/*
 * Exercises the persistence registry: registering persistent object classes and finding them by
 * name, and looking up class metadata in the shared class model. It also builds storage maps from
 * that model, and checks the name and id helpers and the mapping from attribute types to storage
 * data types. The last test detects graphic file formats from stream headers. Registration is
 * global, so a class registered in one test stays registered for the tests that follow.
 */
#include "Graphics.h"
#include "PermaObject.h"
#include "PermaObjectClasses.h"
#include "PermaRegistry.h"
#include "PermaTestBroker.h"
#include "Streams.h"

#include "TestUtils.h"

#include <gtest/gtest.h>

using namespace corvix;
using corvix::test::ErrorOf;

namespace {

// TRegCar and TRegBike descend from TRegVehicle so that descendant collection can be checked.
// TRegOther sits outside that branch.
class TRegVehicle : public TPermaObject {
    Q_GADGET
    CORVIX_CLASS
};

class TRegCar : public TRegVehicle {
    Q_GADGET
    CORVIX_CLASS
};

class TRegBike : public TRegVehicle {
    Q_GADGET
    CORVIX_CLASS
};

class TRegOther : public TPermaObject {
    Q_GADGET
    CORVIX_CLASS
};

// Derives only from TPersistent, so the persistent-object registry must refuse it.
class TRegNotPersistent : public TPersistent {
    Q_GADGET
    CORVIX_CLASS
};

// Turns class pointers into names so that the order of a collected list can be compared as text.
QStringList ClassNames(const QList<TClass>& classes)
{
    QStringList names;
    for (TClass cls : classes)
        names << ClassNameOf(cls);
    return names;
}

}  // namespace

// TRegCar is registered twice, in the batch and then alone, yet appears once. Collection returns
// the base and its descendants in registration order, returns every class for a null base, and
// accepts a null output list.
TEST(PermaRegistryTest, RegistersEachClassOnceAndCollectsDescendants)
{
    PermaRegisterClasses({&TRegCar::staticMetaObject, &TRegVehicle::staticMetaObject});
    PermaRegisterClassOf<TRegBike>();
    PermaRegisterClass(&TRegCar::staticMetaObject);
    PermaRegisterClass(&TRegOther::staticMetaObject);

    QList<TClass> vehicles;
    CollectPermaObjectClasses(&vehicles, &TRegVehicle::staticMetaObject);
    EXPECT_EQ(ClassNames(vehicles), QStringList({"TRegCar", "TRegVehicle", "TRegBike"}));
    QList<TClass> all;
    CollectPermaObjectClasses(&all, nullptr);
    EXPECT_EQ(all.count(&TRegCar::staticMetaObject), 1);
    EXPECT_TRUE(all.contains(&TRegOther::staticMetaObject));
    CollectPermaObjectClasses(nullptr, nullptr);

    // Find ignores case and returns nullptr for an unknown name, while Get throws EPermaError and
    // Create builds an instance of a registered class.
    EXPECT_EQ(FindPermaObjectClass("tregcar"), &TRegCar::staticMetaObject);
    EXPECT_EQ(GetPermaObjectClass("TRegBike"), &TRegBike::staticMetaObject);
    EXPECT_NE(CreateInstance(&TRegBike::staticMetaObject), nullptr);
    EXPECT_EQ(FindPermaObjectClass("TRegMissing"), nullptr);
    EXPECT_EQ(ErrorOf([] { GetPermaObjectClass("TRegMissing"); }), "EPermaError: Classe TRegMissing non registrata");

    // Registered with the class registry, but no persistent object class.
    RegisterClassOf<TRegNotPersistent>();
    // Registering with the general class registry does not make a class findable here, and
    // PermaRegisterClass rejects this TPersistent-only class.
    EXPECT_EQ(FindPermaObjectClass("TRegNotPersistent"), nullptr);
    EXPECT_TRUE(ErrorOf([] {
                    PermaRegisterClass(&TRegNotPersistent::staticMetaObject);
                }).startsWith("EPermaError: Classe TRegNotPersistent non valida"));
}

TEST(PermaRegistryTest, ModelLookupsAndStorageMaps)
{
    const permatest::TKeptClassModel kept;
    TPermaClassMetadatas* classes = GetClassModel()->ClassMetadatas();
    ASSERT_EQ(GetClassModel(), GetClassModel());
    // Two stored classes, with employee naming person as its parent, and a note whose persistence
    // is never set.
    TPermaClassMetadata* person = classes->Add();
    person->SetName("TRegPerson");
    person->SetPersistence(peStored);
    person->AttributeMetadatas()->Add()->SetName("Name");
    TPermaClassMetadata* employee = classes->Add();
    employee->SetName("TRegEmployee");
    employee->SetParentName("TRegPerson");
    employee->SetPersistence(peStored);
    employee->AttributeMetadatas()->Add()->SetName("Salary");
    TPermaClassMetadata* note = classes->Add();
    note->SetName("TRegNote");
    note->AttributeMetadatas()->Add()->SetName("Text");

    // Model lookups ignore case in the same way; Get throws for a name missing from the model.
    EXPECT_EQ(FindModelClassMetadata("tregperson"), person);
    EXPECT_EQ(GetModelClassMetadata("TRegEmployee"), employee);
    EXPECT_EQ(FindModelClassMetadata("TRegNobody"), nullptr);
    EXPECT_EQ(ErrorOf([] { GetModelClassMetadata("TRegNobody"); }), "EPermaError: Classe TRegNobody non registrata");

    TPermaAttributeMetadata* reference = note->AttributeMetadatas()->Add();
    reference->SetObjectClassName("TRegPerson");
    // ObjectClassMetadata resolves the name in the model, but GetObjectClass needs a registered
    // class. TRegPerson exists only as metadata, so it throws.
    EXPECT_EQ(reference->ObjectClassMetadata(), person);
    EXPECT_EQ(ErrorOf([&] { reference->GetObjectClass(); }), "EPermaError: Classe TRegPerson non registrata");
    reference->SetObjectClassName("TRegCar");
    PermaRegisterClass(&TRegCar::staticMetaObject);
    EXPECT_EQ(reference->GetObjectClass(), &TRegCar::staticMetaObject);
    // An empty object class name falls back to the persistent root class.
    reference->SetObjectClassName("");
    EXPECT_EQ(reference->GetObjectClass(), PermaObjectRootClass());

    // Only the two stored classes get maps, named without the leading T. Each map holds only its
    // own attribute, so the employee map has Salary and not the inherited Name, and the note's
    // Text gets no map.
    std::unique_ptr<TPermaAttributeMaps> maps = BuildStorageMaps();
    ASSERT_EQ(maps->Count(), 2);
    EXPECT_EQ(maps->Items(0)->GetName(), "RegPerson");
    EXPECT_EQ(maps->Items(0)->Count(), 1);
    EXPECT_EQ(maps->Items(1)->GetName(), "RegEmployee");
    EXPECT_EQ(maps->Items(1)->Count(), 1);
    EXPECT_EQ(maps->FindMap("Text"), nullptr);

    // Given an empty collection of its own, the builder uses it instead of the global model and
    // produces no maps.
    TPermaClassMetadatas own;
    EXPECT_EQ(BuildStorageMaps(&own)->Count(), 0);
}

TEST(PermaRegistryTest, NamesIdsAndDataTypes)
{
    // Exactly one leading T is removed, in either case, so "table" loses its t, while a name with
    // no leading T is kept as it is.
    EXPECT_EQ(StripClassPrefix("TDictTable"), "DictTable");
    EXPECT_EQ(StripClassPrefix("table"), "able");
    EXPECT_EQ(StripClassPrefix("Person"), "Person");
    EXPECT_EQ(StripClassPrefix(""), "");
    EXPECT_EQ(AddClassPrefix("Person"), "TPerson");

    EXPECT_FALSE(IsNonBlankId(""));
    // An id made only of whitespace counts as blank; surrounding spaces around a real value are
    // allowed.
    EXPECT_FALSE(IsNonBlankId(QStringLiteral(" \t\r\n ")));
    EXPECT_TRUE(IsNonBlankId(" 7 "));

    // Expected data type per attribute type for the false and the true flag. Only the part and
    // list attributes differ, going to dtBlob in one and dtMemo in the other. Graphics are blobs
    // in both, references strings, and atUnknown falls back to dtString.
    const struct {
        TPermaAttributeType type;
        TPermaDataType binary, xml;
    } table[] = {
        {atUnknown, dtString, dtString},
        {atInteger, dtInteger, dtInteger},
        {atFloat, dtFloat, dtFloat},
        {atCurrency, dtCurrency, dtCurrency},
        {atBoolean, dtBoolean, dtBoolean},
        {atString, dtString, dtString},
        {atDateTime, dtDateTime, dtDateTime},
        {atBlob, dtBlob, dtBlob},
        {atMemo, dtMemo, dtMemo},
        {atGraphic, dtBlob, dtBlob},
        {atPart, dtBlob, dtMemo},
        {atReference, dtString, dtString},
        {atParts, dtBlob, dtMemo},
        {atReferences, dtBlob, dtMemo},
        {atDate, dtDate, dtDate},
        {atTime, dtTime, dtTime},
        {atEnum, dtEnum, dtEnum},
    };
    for (const auto& row : table) {
        EXPECT_EQ(DataTypeForAttributeType(row.type, false), row.binary) << row.type;
        EXPECT_EQ(DataTypeForAttributeType(row.type, true), row.xml) << row.type;
    }
}

TEST(PermaRegistryTest, GraphicFormats)
{
    // Returns size bytes of 0x55 filler with the head bytes written over its start.
    const auto bytes = [](std::initializer_list<int> head, int size = 10) {
        QByteArray data(size, '\x55');
        int i = 0;
        for (int b : head)
            data[i++] = char(b);
        return data;
    };
    const struct {
        QByteArray data;
        TPermaGraphicFileFormat format;
    } table[] = {
        {bytes({'B', 'M'}), gffBmp},
        {bytes({0x49, 0x49, 0x2A, 0x00}), gffTiff},
        {bytes({0x4D, 0x4D, 0x00, 0x2A}), gffTiff},
        {bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 'J', 'F', 'I', 'F'}), gffJpeg},
        {bytes({0xFF, 0xD8, 0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f'}), gffJpeg},
        {bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}), gffPng},
        {bytes({0xB1, 0x68, 0xDE, 0x3A}), gffDcx},
        {bytes({0x0A}), gffPcx},
        {bytes({0xD7, 0xCD, 0xC6, 0x9A}), gffEmf},
        {bytes({0x01, 0x00, 0x00, 0x00}), gffEmf},
        {bytes({'G', 'I', 'F', '8'}), gffGif},
        {bytes({0x00, 0x00, 0x01, 0x00}), gffIco},
        {bytes({0x01, 0x00, 0x00, 0x01, 12, 0, 0, 0}, 20), gffBmp},
        {bytes({0x01, 0x00, 0x00, 0x01, 13, 0, 0, 0}, 20), gffUnknown},
        {bytes({'B', 'M'}, 9), gffUnknown},
        {bytes({}), gffUnknown},
    };
    // Each stream starts at position 3, and afterwards it must sit at 0. The one exception is a
    // bitmap recognised from a buffer whose first byte is 1, which is left at 8. The nine-byte
    // "BM" buffer must report unknown.
    for (const auto& row : table) {
        TBytesStream stream(row.data);
        stream.SetPosition(3);
        EXPECT_EQ(GraphicFormatOfStream(&stream), row.format) << row.data.toHex().toStdString();
        EXPECT_EQ(stream.Position(), row.format == gffBmp && row.data[0] == 1 ? 8 : 0);
    }
    // A null stream reports an unknown format instead of failing.
    EXPECT_EQ(GraphicFormatOfStream(nullptr), gffUnknown);

    // Only some formats have a default graphic class; for PNG the lookup returns nullptr.
    EXPECT_EQ(GraphicClassForFormat(gffPng), nullptr);
    EXPECT_EQ(GraphicClassForFormat(gffBmp), &TBitmap::staticMetaObject);
    EXPECT_EQ(GraphicClassForFormat(gffEmf), &TMetafile::staticMetaObject);
    EXPECT_EQ(GraphicClassForFormat(gffIco), &TIcon::staticMetaObject);
    // Override takes the getter and the setter, so it can install TRegOther through
    // RegisterGraphicClass; the next check sees the replacement.
    const corvix::test::Override icon([] { return GraphicClassForFormat(gffIco); },
                                      [](TClass cls) { RegisterGraphicClass(gffIco, cls); },
                                      &TRegOther::staticMetaObject);
    EXPECT_EQ(GraphicClassForFormat(gffIco), &TRegOther::staticMetaObject);
}

#include "PermaRegistryTest.moc"
