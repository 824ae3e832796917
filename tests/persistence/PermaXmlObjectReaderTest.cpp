// The one-pass reading of an object's XML form straight into its attributes, against the reading
// through the binary form (the XML converted to the object stream, then read): the same objects
// from the same files, and the same errors from broken ones. The same for writing: the XML form
// written straight from the attributes is the object stream's XML, byte for byte.

#include "PermaBlobAttributes.h"
#include "PermaXml.h"

#include "PermaComplexTestModel.h"
#include "PermaStreams.h"
#include "TestUtils.h"

#include <gtest/gtest.h>

#include <QScopedValueRollback>

#include <cmath>
#include <functional>
#include <limits>

using namespace corvix;
using namespace permatest;
using corvix::test::ErrorOf;

namespace {

// One attribute of every kind.
class TTestEveryKind : public TPermaObject {
    // The attribute list declares one attribute per pair, reached in Filled as Name_, Count_ and
    // so on; SetUp adds class metadata under the same names and kinds, and the tests' XML elements
    // carry those names.
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TTestEveryKind, (TPermaString, Name), (TPermaInteger, Count), (TPermaEnum, Kind),
                      (TPermaFloat, Ratio), (TPermaCurrency, Price), (TPermaBoolean, Flag), (TPermaBlob, Data),
                      (TPermaMemo, Notes), (TPermaGraphic, Photo), (TPermaDateTime, Stamp), (TPermaDate, Day),
                      (TPermaTime, At), (TPermaPart, Part), (TPermaReference, Leader), (TPermaParts, Details),
                      (TPermaReferences, Friends))
};

// The object stream of the object.
QByteArray BinaryOf(TPermaObject* object)
{
    // Writes the object in the binary format to memory and returns the bytes. Two objects are
    // taken as equal here when these bytes are equal, so every attribute and sub-object counts in
    // each comparison.
    TMemoryStream stream;
    WriteObjectInFormat(&stream, sfBinary, object);
    return stream.Memory();
}

// The object read from its XML text in one pass.
void ReadOnePass(const QByteArray& xml, TPermaObject* into)
{
    // The XML is read straight into the given object, which keeps whatever the file does not set.
    TBytesStream stream(xml);
    ReadObjectInFormat(&stream, sfXML, into);
}

// The object read from its XML text through the object stream.
void ReadThroughBinary(const QByteArray& xml, TPermaObject* into)
{
    // The XML bytes are decoded as UTF-8 and converted to the binary object stream, which is then
    // read into the object the normal way. This is the path the one-pass reader must match.
    TMemoryStream binary;
    ConvertXmlToBinary(QString::fromUtf8(xml), &binary);
    // Rewind so the read starts at the first converted byte rather than where the conversion
    // stopped writing.
    binary.SetPosition(0);
    ReadObjectFromStream(&binary, into);
}

// Every object in a test is made on connector_. Filled gives the fully set object the tests start
// from and then edit.
class PermaXmlObjectReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterComplexTestModel();
        // The function-local static runs the lambda only once per process: the class is registered
        // and its metadata added on the first SetUp only, because a later SetUp would otherwise
        // call Add again.
        static const bool registered = [] {
            PermaRegisterClassOf<TTestEveryKind>();
            TPermaClassMetadata* cls = GetClassModel()->ClassMetadatas()->Add();
            cls->SetName(QStringLiteral("TTestEveryKind"));
            cls->SetPersistence(peStored);
            // Plain value attributes by name and kind; the part, reference and collection
            // attributes follow, each naming the class of the objects it holds.
            const struct {
                const char* name;
                TPermaAttributeType type;
            } simple[] = {{"Name", atString},    {"Count", atInteger},  {"Kind", atEnum}, {"Ratio", atFloat},
                          {"Price", atCurrency}, {"Flag", atBoolean},   {"Data", atBlob}, {"Notes", atMemo},
                          {"Photo", atGraphic},  {"Stamp", atDateTime}, {"Day", atDate},  {"At", atTime}};
            for (const auto& a : simple)
                AddTestAttribute(cls, QString::fromLatin1(a.name), a.type);
            const QString person = QStringLiteral("TTestPerson");
            AddObjectAttribute(cls, QStringLiteral("Part"), atPart, QStringLiteral("TTestDetail"));
            AddObjectAttribute(cls, QStringLiteral("Leader"), atReference, person);
            AddObjectAttribute(cls, QStringLiteral("Details"), atParts, QStringLiteral("TTestDetail"));
            AddObjectAttribute(cls, QStringLiteral("Friends"), atReferences, person, skExternal);
            return true;
        }();
        (void)registered;
    }

    // Each value sits at an edge of its text form: an Id and Name with characters that need
    // entities, a letter past ASCII and trailing blanks, the smallest int, bytes with a NUL and
    // 0xFF, a memo with CR LF and a euro sign, a fractional date-time, and a part, a reference,
    // two details and two references.
    TPermaHolder<TTestEveryKind> Filled()
    {
        TPermaHolder<TTestEveryKind> object = NewPermaObject<TTestEveryKind>(connector_.Get());
        object->SetId(QStringLiteral("E<1>"));
        object->Name_->SetValue(QString::fromUtf8("<caf\xC3\xA9 & 'x'>  "));
        // The smallest int is written as -2147483647 - 1 because the literal 2147483648 does not
        // fit an int.
        object->Count_->SetValue(-2147483647 - 1);
        object->Kind_->SetValue(3);
        object->Ratio_->SetValue(0.1);
        object->Price_->SetValue(Currency::FromScaled(-123456789));
        object->Flag_->SetValue(true);
        // The length 5 keeps the embedded NUL, which the plain C-string constructor would stop at.
        object->Data_->SetBytes(QByteArray("\x00\x01\xFFzz", 5));
        object->Notes_->SetValue(QStringLiteral("line 1\r\nline 2 \u20AC"));
        object->Photo_->SetBytes(test::ImageFile("BMP", 3, 2, Qt::red));
        object->Stamp_->SetValue(45351.5729166667);
        object->Day_->SetValue(45351);
        object->At_->SetValue(0.25);
        // The holder lets go of the part once it is set on the object, as each detail below is let
        // go once added, so only the returned object holds them.
        TPermaHolder<TTestDetail> part = NewPermaObject<TTestDetail>(connector_.Get());
        part->Name_->SetValue(QStringLiteral("the part"));
        object->Part_->SetValue(part.Get());
        part.Release();
        // Leader refers to a person by class and Id alone, with no object loaded; the second
        // friend's Id holds an ampersand that the XML must escape.
        object->Leader_->ObjectReference()->ReferenceObject(QStringLiteral("TTestPerson"), QStringLiteral("BOSS"));
        for (const char* name : {"d1", "d2"}) {
            TPermaHolder<TTestDetail> detail = NewPermaObject<TTestDetail>(connector_.Get());
            detail->SetId(QString::fromLatin1(name));
            detail->Name_->SetValue(QString::fromLatin1(name).toUpper());
            object->Details_->Add(detail.Get());
            detail.Release();
        }
        object->Friends_->AddReference(QStringLiteral("TTestPerson"), QStringLiteral("F1"));
        object->Friends_->AddReference(QStringLiteral("TTestPerson"), QStringLiteral("F&2"));
        return object;
    }

    TDefaultTestConnector connector_;
};

}  // namespace

// Every kind of attribute reads back in one pass as through the object stream: the same objects,
// which write the same XML again (the object stream holds more of a time than its text).
TEST_F(PermaXmlObjectReaderTest, EveryKindReadsAsThroughTheObjectStream)
{
    TPermaHolder<TTestEveryKind> source = Filled();
    const QByteArray xml = XmlOf(source.Get());
    TPermaHolder<TTestEveryKind> onePass = NewPermaObject<TTestEveryKind>(connector_.Get());
    ReadOnePass(xml, onePass.Get());
    TPermaHolder<TTestEveryKind> throughBinary = NewPermaObject<TTestEveryKind>(connector_.Get());
    ReadThroughBinary(xml, throughBinary.Get());

    // The one-pass object is compared with the object read through the binary form, not with
    // source: the object stream keeps more of a time than its XML text, so source's Stamp need not
    // come back exactly.
    EXPECT_EQ(BinaryOf(onePass.Get()), BinaryOf(throughBinary.Get()));
    // Written again, the one-pass object gives back the exact input, so nothing was lost or
    // reordered in reading.
    EXPECT_EQ(XmlOf(onePass.Get()), xml);
    EXPECT_EQ(onePass->Id(), QStringLiteral("E<1>"));
    EXPECT_EQ(onePass->Data_->Bytes(), QByteArray("\x00\x01\xFFzz", 5));
    EXPECT_EQ(onePass->Details_->Count(), 2);
    // Read details belong to the object they were read into.
    EXPECT_EQ(onePass->Details_->Items(1)->Owner(), onePass.Get());
    EXPECT_EQ(onePass->Friends_->Count(), 2);
    // A freshly read object counts as unchanged.
    EXPECT_FALSE(onePass->IsChanged());

    // Read into an object that holds other values, the file's replace them and the rest stay.
    TPermaHolder<TTestEveryKind> edited = Filled();
    // The details are cleared and two values changed before reading, so the equality below shows
    // the file's values replace them and its details are read back in.
    edited->Details_->Clear();
    edited->Name_->SetValue(QStringLiteral("other"));
    edited->Count_->SetValue(5);
    ReadOnePass(xml, edited.Get());
    EXPECT_EQ(BinaryOf(edited.Get()), BinaryOf(onePass.Get()));
}

// Every kind writes straight from the object what the object stream converts to, also for the
// values whose text is hardest to get the same, with and without indentation; what cannot be
// written fails with the same error and appends nothing.
TEST_F(PermaXmlObjectReaderTest, EveryKindWritesAsThroughTheObjectStream)
{
    // The reference path: the object is written as a binary stream, rewound, and converted to XML.
    const auto throughBinary = [](TPermaObject* object) {
        TMemoryStream binary;
        WriteObjectToStream(&binary, object);
        binary.SetPosition(0);
        TMemoryStream xml;
        ConvertBinaryToXml(&binary, &xml);
        return xml.Memory();
    };
    const double inf = std::numeric_limits<double>::infinity();
    using Edit = std::function<void(TTestEveryKind*)>;
    // € takes three bytes in UTF-8, so 85 of them make an Id of exactly 255 bytes and 86 make 258,
    // one case on each side of that limit. The 7-bit texts of 64 and 65 characters likewise differ
    // by one, and the floats sit at the bounds where the text turns from plain digits to a power
    // of ten, 1E-5 and 1E15.
    const struct {
        const char* what;
        Edit edit;
    } cases[] = {
        {"every kind", [](TTestEveryKind*) {}},
        {"nothing set",
         [](TTestEveryKind* o) {
             o->SetId(QString());
             o->Name_->SetValue(QString());
             o->Details_->Clear();
             o->Friends_->Clear();
             o->Part_->SetValue(nullptr);
         }},
        {"Id with entities and letters past ASCII",
         [](TTestEveryKind* o) { o->SetId(QString::fromUtf8("<\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80'&>")); }},
        {"Id of 255 bytes", [](TTestEveryKind* o) { o->SetId(QString(85, u'€')); }},
        {"Id past 255 bytes", [](TTestEveryKind* o) { o->SetId(QString(86, u'€')); }},
        {"text of blanks, line breaks and a pair of surrogates",
         [](TTestEveryKind* o) { o->Name_->SetValue(QString::fromUtf8(" \t\r\n\xF0\x9F\x98\x80 a\"b")); }},
        {"long text",
         [](TTestEveryKind* o) { o->Name_->SetValue(QString(300, u'x') + QString::fromUtf8("&\xC3\xA9<")); }},
        {"long 7-bit text", [](TTestEveryKind* o) { o->Name_->SetValue(QString(700, u'y')); }},
        {"7-bit text of 64", [](TTestEveryKind* o) { o->Name_->SetValue(QString(64, u'z')); }},
        {"7-bit text of 65", [](TTestEveryKind* o) { o->Name_->SetValue(QString(65, u'z')); }},
        {"short text with an entity", [](TTestEveryKind* o) { o->Name_->SetValue(QStringLiteral("a<b")); }},
        {"largest integer", [](TTestEveryKind* o) { o->Count_->SetValue(std::numeric_limits<int>::max()); }},
        {"zero", [](TTestEveryKind* o) { o->Count_->SetValue(0); }},
        {"not a number", [](TTestEveryKind* o) { o->Ratio_->SetValue(std::nan("")); }},
        {"minus infinity", [=](TTestEveryKind* o) { o->Ratio_->SetValue(-inf); }},
        {"minus zero", [](TTestEveryKind* o) { o->Ratio_->SetValue(-0.0); }},
        {"smallest", [](TTestEveryKind* o) { o->Ratio_->SetValue(std::numeric_limits<double>::denorm_min()); }},
        {"largest", [](TTestEveryKind* o) { o->Ratio_->SetValue(std::numeric_limits<double>::max()); }},
        {"15 digits", [](TTestEveryKind* o) { o->Ratio_->SetValue(123456789012345.0); }},
        {"1e15", [](TTestEveryKind* o) { o->Ratio_->SetValue(1e15); }},
        {"1e-5", [](TTestEveryKind* o) { o->Ratio_->SetValue(-1.5e-5); }},
        {"1e-6", [](TTestEveryKind* o) { o->Ratio_->SetValue(1e-6); }},
        {"greatest amount", [](TTestEveryKind* o) { o->Price_->SetValue(Currency::FromScaled(INT64_MAX)); }},
        {"false", [](TTestEveryKind* o) { o->Flag_->SetValue(false); }},
    };
    // Each case runs indented by two and not indented; the rollback puts XmlIndentationSize back
    // at the end of each pass.
    for (const quint8 indentation : {quint8(2), quint8(0)}) {
        QScopedValueRollback<quint8> indent(XmlIndentationSize, indentation);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " indented " + std::to_string(indentation));
            TPermaHolder<TTestEveryKind> object = Filled();
            c.edit(object.Get());
            QByteArray expected;
            // ErrorOf returns the error's text, or "no error" when the call returns normally.
            const QString expectedError = ErrorOf([&] { expected = throughBinary(object.Get()); });
            // The "kept" prefix shows AppendObjectXml adds after what is there, and on an error
            // leaves the buffer exactly as it was.
            QByteArray written = "kept";
            const QString error = ErrorOf([&] { AppendObjectXml(written, object.Get()); });
            EXPECT_EQ(error, expectedError);
            EXPECT_EQ(written, error == "no error" ? "kept" + expected : QByteArray("kept"));
            // Through a stream, too; nothing reaches it on an error.
            TMemoryStream stream;
            // The error is already compared above; only what reached the stream is checked here.
            ErrorOf([&] { WriteObjectInFormat(&stream, sfXML, object.Get()); });
            EXPECT_EQ(stream.Memory(), error == "no error" ? expected : QByteArray());
        }
    }
}

// Written by hand: unknown elements, case, blanks and an XML declaration are taken as the object
// stream takes them.
TEST_F(PermaXmlObjectReaderTest, HandWrittenFilesReadAsThroughTheObjectStream)
{
    // The first file holds a declaration followed by CR LF, a lower-case element name, numeric
    // character references, an unknown nested element, blanks around a number and a comma as the
    // decimal sign. The second holds empty collections, a blank-only collection and a reference
    // with extra content; the last two are an empty object and empty elements.
    const char* const files[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TTestEveryKind><ID>X</ID><name>a &#233;&#x20AC;</name>"
        "<Unknown><Nested>1</Nested></Unknown><Count> 42 </Count><Flag>true</Flag><Ratio>1,5</Ratio>"
        "</TTestEveryKind>",
        "<TTestEveryKind><Count>7</Count><Details></Details><Friends>\r\n</Friends>"
        "<Leader><TTestPerson><Id>P</Id><Name>ignored</Name></TTestPerson></Leader></TTestEveryKind>",
        "<TTestEveryKind></TTestEveryKind>",
        "<TTestEveryKind><Id></Id><Name></Name><Notes></Notes><Data></Data></TTestEveryKind>",
    };
    for (const char* file : files) {
        SCOPED_TRACE(file);
        TPermaHolder<TTestEveryKind> onePass = NewPermaObject<TTestEveryKind>(connector_.Get());
        TPermaHolder<TTestEveryKind> throughBinary = NewPermaObject<TTestEveryKind>(connector_.Get());
        const QString onePassError = ErrorOf([&] { ReadOnePass(file, onePass.Get()); });
        const QString binaryError = ErrorOf([&] { ReadThroughBinary(file, throughBinary.Get()); });
        // The reference's element holds an element the object stream has no room for.
        if (QByteArray(file).contains("ignored"))
            EXPECT_EQ(onePassError, "no error");
        else
            EXPECT_EQ(onePassError, binaryError);
        // The objects are compared only when both paths read without error.
        if (onePassError == "no error" && binaryError == "no error") {
            EXPECT_EQ(BinaryOf(onePass.Get()), BinaryOf(throughBinary.Get()));
        }
    }
}

// Broken files, a foreign class and values out of range give the errors of the object stream's way.
TEST_F(PermaXmlObjectReaderTest, BrokenFilesGiveTheSameErrors)
{
    // The opening pair plus 300 more makes 301 nested objects, each inside its Part element, none
    // closed, to reach a nesting limit.
    QByteArray deep = "<TTestEveryKind><Part>";
    for (int i = 0; i < 300; ++i)
        deep += "<TTestEveryKind><Part>";
    // In order: an empty file, a cut-off value, a non-number, 2147483648 (one past the largest
    // int), a bad float, an amount with two full stops, a date that is only a year, an unknown
    // entity, another class at the top, an unknown class, an unknown or wrong class as a part, an
    // unknown class as a reference, unclosed details, a mismatched end tag and the deep nesting.
    const QByteArray files[] = {
        "",
        "<TTestEveryKind><Name>a",
        "<TTestEveryKind><Count>12a</Count></TTestEveryKind>",
        "<TTestEveryKind><Count>2147483648</Count></TTestEveryKind>",
        "<TTestEveryKind><Ratio>x</Ratio></TTestEveryKind>",
        "<TTestEveryKind><Price>1.2.3</Price></TTestEveryKind>",
        "<TTestEveryKind><Stamp>2024</Stamp></TTestEveryKind>",
        "<TTestEveryKind><Name>&bad;</Name></TTestEveryKind>",
        "<TTestPerson><Id>P</Id></TTestPerson>",
        "<TNoSuchClass></TNoSuchClass>",
        "<TTestEveryKind><Part><TNoSuchClass></TNoSuchClass></Part></TTestEveryKind>",
        "<TTestEveryKind><Part><TTestPerson></TTestPerson></Part></TTestEveryKind>",
        "<TTestEveryKind><Leader><TNoSuchClass><Id>1</Id></TNoSuchClass></Leader></TTestEveryKind>",
        "<TTestEveryKind><Details><TTestDetail><Name>x</Name></TTestDetail>",
        "<TTestEveryKind><Name>a</Name></Other>",
        deep,
    };
    for (const QByteArray& file : files) {
        SCOPED_TRACE(file.left(80).toStdString());
        TPermaHolder<TTestEveryKind> onePass = NewPermaObject<TTestEveryKind>(connector_.Get());
        TPermaHolder<TTestEveryKind> throughBinary = NewPermaObject<TTestEveryKind>(connector_.Get());
        // The reference error is taken first; the one-pass read must fail with the same text, or
        // both must give "no error".
        const QString binaryError = ErrorOf([&] { ReadThroughBinary(file, throughBinary.Get()); });
        EXPECT_EQ(ErrorOf([&] { ReadOnePass(file, onePass.Get()); }), binaryError);
    }
}

#include "PermaXmlObjectReaderTest.moc"
