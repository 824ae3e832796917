/*
 * Checks blob, memo, graphic and date/time attributes: text encoding, change tracking, defaults,
 * pictures, conversions, and streaming both alone and inside a stored object. Make builds an
 * attribute through its registered class info, with optional metadata. StreamedBack writes an
 * attribute with TPermaWriter and reads it into a new one that shares the same metadata. Before
 * each test the fixture registers the test model. Once per process it also adds the TTestDocument
 * class with one attribute of each kind. Meta adds one-off attribute metadata to the fixture's own
 * class, apart from that model, and connector_ carries the UseUnicode switch that text encoding
 * follows.
 */
#include "DateTime.h"
#include "Formats.h"
#include "Graphics.h"
#include "PermaBlobAttributes.h"
#include "PermaStreams.h"
#include "PermaXml.h"
#include "Variants.h"

#include "PermaTestBroker.h"
#include "TestUtils.h"

#include <gtest/gtest.h>

#include <vector>

using namespace corvix;
using namespace permatest;
using corvix::test::ErrorOf;

namespace {

template <class T>
std::unique_ptr<T> Make(TPermaAttributeMetadata* metadata = nullptr)
{
    auto& info = dynamic_cast<const TPermaAttributeInfo&>(PermaClassInfo(&T::staticMetaObject));
    // Create returns the base attribute type. The static_cast relies on T's class info building a
    // T, and the attribute gets no owner.
    std::unique_ptr<TPermaAbstractAttribute> made = info.Create(nullptr, metadata);
    return std::unique_ptr<T>(static_cast<T*>(made.release()));
}

QByteArray ImageFile(const char* format)
{
    return test::ImageFile(format, 5, 4, Qt::green);
}

template <class T>
std::unique_ptr<T> StreamedBack(T* source)
{
    TMemoryStream stream;
    {
        TPermaWriter writer(&stream);
        source->WriteContent(&writer);
    }
    stream.SetPosition(0);
    auto target = Make<T>(source->Metadata());
    TPermaReader reader(&stream);
    target->ReadContent(&reader);
    return target;
}

// A stored class with one attribute of each of these kinds.
class TTestDocument : public TPermaObject {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TTestDocument, (TPermaBlob, Data), (TPermaMemo, Notes), (TPermaGraphic, Photo),
                      (TPermaDateTime, Stamp), (TPermaDate, Day), (TPermaTime, At))
};

class PermaBlobAttributesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterPermaTestModel();
        // The static flag runs the lambda once per process, so the TTestDocument class metadata is
        // not added again for every test, while RegisterPermaTestModel still runs in each SetUp.
        static const bool registered = [] {
            PermaRegisterClassOf<TTestDocument>();
            TPermaClassMetadata* cls = GetClassModel()->ClassMetadatas()->Add();
            cls->SetName(QStringLiteral("TTestDocument"));
            cls->SetPersistence(peStored);
            AddTestAttribute(cls, QStringLiteral("Data"), atBlob);
            AddTestAttribute(cls, QStringLiteral("Notes"), atMemo);
            AddTestAttribute(cls, QStringLiteral("Photo"), atGraphic);
            AddTestAttribute(cls, QStringLiteral("Stamp"), atDateTime);
            AddTestAttribute(cls, QStringLiteral("Day"), atDate);
            AddTestAttribute(cls, QStringLiteral("At"), atTime);
            return true;
        }();
        (void)registered;
    }

    // Metadata added here belongs to cls_, which exists only for the current test and is not
    // registered in the class model.
    TPermaAttributeMetadata* Meta(const QString& name, TPermaAttributeType type, const QString& defaultValue = {})
    {
        return AddTestAttribute(&cls_, name, type, defaultValue);
    }

    TDefaultTestConnector connector_;
    TPermaClassMetadata cls_;
};

}  // namespace

// Text is UTF-16 under the connector's UseUnicode and Windows-1252 otherwise, for blobs and memos
// alike, and reads back as it was written.
TEST_F(PermaBlobAttributesTest, TextEncodingFollowsUseUnicode)
{
    // "è€x" has three characters. In 8-bit mode it is three bytes (E8, 80, 'x'). Under UseUnicode
    // it is six bytes of little-endian UTF-16 (E8 00, AC 20, 78 00). An empty QString makes the
    // attribute null with size 0.
    for (bool unicode : {false, true}) {
        connector_->SetUseUnicode(unicode);
        std::vector<std::unique_ptr<TPermaBlob>> blobs;
        blobs.push_back(Make<TPermaBlob>());
        blobs.push_back(Make<TPermaMemo>());
        for (const auto& blob : blobs) {
            SCOPED_TRACE(blob->ClassName().toStdString() + (unicode ? " unicode" : " 8-bit"));
            blob->SetValue(QStringLiteral("è€x"));
            EXPECT_EQ(blob->Size(), unicode ? 6 : 3);
            EXPECT_EQ(blob->Value(), QStringLiteral("è€x"));
            EXPECT_EQ(blob->AsVariant().toString(), QStringLiteral("è€x"));
            EXPECT_EQ(blob->Bytes(), unicode ? QByteArray("\xE8\x00\xAC\x20x\x00", 6) : QByteArray("\xE8\x80x"));
            blob->SetValue(QString());
            EXPECT_TRUE(blob->IsNull());
            EXPECT_EQ(blob->Size(), 0);
            EXPECT_EQ(blob->Value(), QString());
        }
    }
}

TEST_F(PermaBlobAttributesTest, ACharacterWithoutAnEightBitCodeIsRefused)
{
    auto memo = Make<TPermaMemo>(Meta("Notes", atMemo));
    memo->SetValue("kept");
    memo->Unchanged();
    // α has no code in the system's 8-bit code page, so the value is refused with
    // EPermaConversionError. The old value and the unchanged state are kept.
    EXPECT_EQ(ErrorOf([&] { memo->SetAsString(QStringLiteral("αβ")); }),
              QStringLiteral("EPermaConversionError: Errore nel convertire il valore per l'attributo "
                             "TPermaMemo('Notes'): \"Il carattere 'α' non è rappresentabile nella code "
                             "page del sistema\""));
    EXPECT_EQ(memo->Value(), "kept");
    EXPECT_FALSE(memo->IsChanged());
    connector_->SetUseUnicode(true);
    memo->SetAsString(QStringLiteral("αβ"));
    EXPECT_EQ(memo->Value(), QStringLiteral("αβ"));
}

// WriteBuffer(data, offset, count) returns how many bytes differed. "cd" at offset 2 of "abcdef"
// matches, so it gives 0 and no change. "XY" at 4 gives 2. Writing "!" at 8 pads positions 6 and 7
// with zeros and grows the size to 9.
TEST_F(PermaBlobAttributesTest, WritingBytesMarksChangesOnlyWhereTheyDiffer)
{
    auto blob = Make<TPermaBlob>();
    blob->SetBytes("abcdef");
    EXPECT_TRUE(blob->IsChanged());
    blob->Unchanged();
    EXPECT_EQ(blob->WriteBuffer("cd", 2, 2), 0);
    EXPECT_FALSE(blob->IsChanged());
    blob->SetValue("abcdef");
    EXPECT_FALSE(blob->IsChanged()) << "the same value again is no change";

    EXPECT_EQ(blob->WriteBuffer("XY", 4, 2), 2);
    EXPECT_TRUE(blob->IsChanged());
    EXPECT_EQ(blob->WriteBuffer("XY", 4, 2), 0);
    EXPECT_TRUE(blob->IsChanged()) << "a change made before stays";
    EXPECT_EQ(blob->Bytes(), "abcdXY");
    EXPECT_EQ(blob->WriteBuffer("!", 8, 1), 1);
    EXPECT_EQ(blob->Bytes(), QByteArray("abcdXY\0\0!", 9));

    char buffer[4] = {};
    // Reading 4 bytes from offset 7 of a 9-byte blob returns the 2 bytes that exist.
    EXPECT_EQ(blob->ReadBuffer(buffer, 7, 4), 2);
    EXPECT_EQ(QByteArray(buffer, 2), QByteArray("\0!", 2));

    blob->Unchanged();
    blob->SetBytes("ab");
    EXPECT_EQ(blob->Bytes(), "ab");
    // Cutting the content shorter counts as a change, and so does emptying it.
    EXPECT_TRUE(blob->IsChanged()) << "a shorter content is a change though its bytes were there";
    blob->Unchanged();
    blob->SetBytes({});
    EXPECT_EQ(blob->Size(), 0);
    EXPECT_TRUE(blob->IsChanged());
}

TEST_F(PermaBlobAttributesTest, ValidatorsRefuseBeforeAnythingIsWritten)
{
    TPermaAttributeMetadata* metadata = Meta("Code", atBlob);
    // Only the characters a to z are valid, so "ab1" is refused before it is written: the value
    // stays "abc" and the attribute stays unchanged.
    metadata->SetValidCharsString("a..z");
    auto blob = Make<TPermaBlob>(metadata);
    blob->SetValue("abc");
    blob->Unchanged();
    EXPECT_NE(ErrorOf([&] { blob->SetValue("ab1"); }), "no error");
    EXPECT_EQ(blob->Value(), "abc");
    EXPECT_FALSE(blob->IsChanged());
}

TEST_F(PermaBlobAttributesTest, StreamsDefaultsAndAssignment)
{
    // The metadata default "xyz" is the starting value. It does not count as a change, and
    // IsDefault holds until other bytes are set.
    auto blob = Make<TPermaBlob>(Meta("Data", atBlob, "xyz"));
    EXPECT_EQ(blob->Value(), "xyz");
    EXPECT_FALSE(blob->IsChanged());
    EXPECT_TRUE(blob->IsDefault());
    blob->SetBytes(QByteArray("\x00\xFF\x10", 3));
    EXPECT_FALSE(blob->IsDefault());
    // Reset puts the default back and marks the attribute changed.
    blob->Reset();
    EXPECT_EQ(blob->Value(), "xyz");
    EXPECT_TRUE(blob->IsChanged());
    blob->SetBytes(QByteArray("\x00\xFF\x10", 3));

    std::unique_ptr<TPermaBlob> back = StreamedBack(blob.get());
    EXPECT_EQ(back->Bytes(), blob->Bytes());
    // The changed state survives the write and read through the stream.
    EXPECT_TRUE(back->IsChanged());

    TMemoryStream saved;
    // SaveDataToStream writes the raw bytes only.
    blob->SaveDataToStream(&saved);
    EXPECT_EQ(saved.Memory(), blob->Bytes());
    auto copy = Make<TPermaGraphic>();
    copy->Assign(blob.get());
    EXPECT_EQ(copy->Bytes(), blob->Bytes());
    auto date = Make<TPermaDate>();
    // A graphic copies a blob's bytes. A date attribute is a different kind, and assigning it
    // leaves the bytes as they were.
    copy->Assign(date.get());
    EXPECT_EQ(copy->Bytes(), blob->Bytes()) << "another kind is ignored";
    EXPECT_EQ(ErrorOf([&] { blob->AsInteger(); }),
              "EPermaAccessError: Non è possibile accedere all'attributo TPermaBlob('Data') come "
              "tipo: Integer");

    auto memo = Make<TPermaMemo>(Meta("Notes", atMemo));
    memo->SetValue("riga 1\r\nriga 2");
    TMemoryStream stream;
    {
        TPermaWriter writer(&stream);
        memo->WriteContent(&writer);
    }
    // The memo's text, line breaks included, appears as is in the stream.
    EXPECT_TRUE(stream.Memory().contains("riga 1\r\nriga 2")) << "a memo streams its text";
    EXPECT_EQ(StreamedBack(memo.get())->Value(), memo->Value());
}

TEST_F(PermaBlobAttributesTest, PicturesFromAndToTheStream)
{
    const QByteArray bmp = ImageFile("BMP");
    QByteArray wrapped("\x01\x00\x00\x01", 4);
    const quint32 length = bmp.size();
    // The wrapped case puts a four-byte marker and the bitmap's length, in host byte order, before
    // the bitmap file.
    wrapped.append(reinterpret_cast<const char*>(&length), 4).append(bmp);
    const struct {
        QByteArray content;
        QString result;  // the graphic's class, or the error
    } cases[] = {
        {"plain text here", "EPermaError: Formato file grafico non supportato"},
        {ImageFile("PNG"), "EPermaError: Classe grafica non supportata"},
        {bmp, "TBitmap"},
        {wrapped, "TBitmap"},
        {ImageFile("ICO"), "TIcon"},
        {QByteArray("\x01\x00\x00\x00 emf records", 16), "TMetafile"},
    };
    // Assigning the attribute to a picture picks the graphic class from the content, or throws the
    // error listed in the case. Either way the attribute's bytes stay as they were.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result.toStdString());
        auto graphic = Make<TPermaGraphic>();
        graphic->SetBytes(c.content);
        TPicture picture;
        const QString error = ErrorOf([&] { picture.Assign(graphic.get()); });
        EXPECT_EQ(picture.Graphic() ? picture.Graphic()->ClassName() : error, c.result);
        EXPECT_EQ(graphic->Bytes(), c.content);
        if (picture.Graphic() && c.result == "TBitmap") {
            EXPECT_EQ(picture.Graphic()->Width(), 5);
        }
    }

    auto graphic = Make<TPermaGraphic>();
    TPicture picture;
    TBitmap bitmap;
    TBytesStream stream(bmp);
    bitmap.LoadFromStream(&stream);
    picture.SetGraphic(&bitmap);
    // AssignPicture stores exactly the loaded bitmap file and marks the attribute changed. Empty
    // bytes give the picture no graphic, and an empty picture empties the attribute.
    graphic->AssignPicture(&picture);
    EXPECT_EQ(graphic->Bytes(), bmp);
    EXPECT_TRUE(graphic->IsChanged());
    graphic->SetBytes({});
    graphic->AssignToPicture(&picture);
    EXPECT_EQ(picture.Graphic(), nullptr);
    graphic->SetBytes(bmp);
    TPicture empty;
    graphic->AssignPicture(&empty);
    EXPECT_EQ(graphic->Size(), 0);
}

TEST_F(PermaBlobAttributesTest, DateTimeDefaultsAndParts)
{
    // Defaults: "" gives 0. "DATE" gives today. "now" gives the current time within 0.001 day,
    // about 86 seconds. "Time" gives only a fraction of a day. "20240102" is read as yyyymmdd. The
    // keywords match whatever their case. Reset applies the default and marks a change.
    const TDateTime noon = Date() + 0.5;
    struct {
        QString defaultValue;
        TDateTime low, high;
    } defaults[] = {
        {"", 0, 0},
        {"DATE", Date(), Date()},
        {"now", Now() - 0.001, Now() + 0.001},
        {"Time", 0, 1},
        {"20240102", EncodeDate(2024, 1, 2), EncodeDate(2024, 1, 2)},
    };
    for (const auto& d : defaults) {
        SCOPED_TRACE(d.defaultValue.toStdString());
        auto value = Make<TPermaDateTime>(Meta("When", atDateTime, d.defaultValue));
        value->SetValue(12345);
        value->Unchanged();
        value->Reset();
        EXPECT_GE(value->AsDateTime(), d.low);
        EXPECT_LE(value->AsDateTime(), d.high);
        EXPECT_TRUE(value->IsChanged());
    }
    // "2024" is not a usable default, and creating the attribute already fails with
    // EPermaConversionError.
    EXPECT_EQ(ErrorOf([&] { Make<TPermaDate>(Meta("Bad", atDate, "2024")); }).section(':', 0, 0),
              "EPermaConversionError");

    // A date keeps only the whole day: noon today gives Date(). A time keeps only the fraction,
    // 0.5.
    auto date = Make<TPermaDate>();
    date->SetAsDateTime(noon);
    EXPECT_EQ(date->Value(), Date());
    EXPECT_TRUE(date->IsChanged());
    auto time = Make<TPermaTime>();
    time->SetValue(noon);
    EXPECT_EQ(time->Value(), 0.5);
    EXPECT_EQ(time->AsString(), TimeToStr(0.5));
    auto stamp = Make<TPermaDateTime>();
    stamp->SetValue(noon);
    EXPECT_EQ(stamp->AsDate(), Date());
    EXPECT_EQ(stamp->AsTime(), 0.5);
    // SetAsTime keeps only the fraction of its argument and drops the date: Date() + 0.75 leaves
    // the value 0.75.
    stamp->SetAsTime(noon + 0.25);
    EXPECT_EQ(stamp->Value(), 0.75);
    EXPECT_EQ(stamp->AsString(), DateTimeToStr(0.75));

    // A date refuses time access and a time refuses date access. A date-time refuses currency
    // access, and the error reports it as Float.
    EXPECT_EQ(ErrorOf([&] { date->AsTime(); }).section(": ", 1),
              "Non è possibile accedere all'attributo TPermaDate('') come tipo: Time");
    EXPECT_EQ(ErrorOf([&] { time->SetAsDate(1); }).section(": ", 1),
              "Non è possibile accedere all'attributo TPermaTime('') come tipo: Date");
    EXPECT_EQ(ErrorOf([&] { stamp->AsCurrency(); }).section(": ", 1),
              "Non è possibile accedere all'attributo TPermaDateTime('') come tipo: Float");
    EXPECT_EQ(ErrorOf([&] { stamp->SetAsCurrency(Currency::FromDouble(1)); }).section(": ", 1),
              "Non è possibile accedere all'attributo TPermaDateTime('') come tipo: Float");
}

TEST_F(PermaBlobAttributesTest, DateTimeTextsVariantsNullsAndStreams)
{
    TPermaAttributeMetadata* metadata = Meta("When", atDateTime);
    auto stamp = Make<TPermaDateTime>(metadata);
    // An unset stamp shows empty text. It counts as null only once its metadata's UseNull is on.
    EXPECT_EQ(stamp->DisplayText(), "");
    EXPECT_FALSE(stamp->IsNull());
    metadata->SetUseNull(true);
    EXPECT_TRUE(stamp->IsNull());

    const TDateTime value = EncodeDateTime(2023, 7, 14, 9, 30, 0, 0);
    stamp->SetAsString(DateTimeToStr(value));
    EXPECT_EQ(stamp->Value(), value);
    EXPECT_EQ(stamp->DisplayText(), stamp->AsString());
    // The edit mask formats DisplayText: 14 July 2023 at 9:30 shows as "2023-07-14 09:30".
    metadata->SetEditMask("yyyy-mm-dd hh:nn");
    EXPECT_EQ(stamp->DisplayText(), "2023-07-14 09:30");
    EXPECT_EQ(ErrorOf([&] { stamp->SetAsString("not a date"); }).section(':', 0, 0), "EPermaConversionError");
    // Text that is no date, and a non-date variant, are refused, and the value stays 14 July 2023
    // at 9:30.
    EXPECT_EQ(ErrorOf([&] { stamp->SetAsVariant(QStringLiteral("xyz")); }).section(" \"", 0, 0),
              "EPermaError: Valore non valido");
    EXPECT_EQ(stamp->Value(), value);

    stamp->SetAsVariant(stamp->AsVariant());
    EXPECT_EQ(stamp->Value(), value);
    // A numeric variant is taken as a date serial number, time fraction included.
    stamp->SetAsVariant(45000.25);
    EXPECT_EQ(stamp->Value(), 45000.25);

    auto date = Make<TPermaDate>(Meta("Day", atDate));
    // Assigning the stamp to a date drops the time, so 45000.25 becomes 45000.
    date->Assign(stamp.get());
    EXPECT_EQ(date->Value(), 45000);
    std::unique_ptr<TPermaDate> back = StreamedBack(date.get());
    EXPECT_EQ(back->Value(), 45000);
    EXPECT_TRUE(back->IsChanged());
}

// An object with these attributes travels through the storage and the XML form unchanged.
TEST_F(PermaBlobAttributesTest, ObjectsWithTheseAttributesStoreAndConvert)
{
    // Italian format settings and UseUnicode are on for the whole round trip, so the text with α
    // stays intact.
    TScopedFormatSettings italian(test::ItalianFormatSettings());
    connector_->SetUseUnicode(true);
    auto document = NewPermaObject<TTestDocument>(connector_.Get());
    document->SetId("D1");
    document->Data_->SetBytes(QByteArray("\x00\x01\xFE", 3));
    document->Notes_->SetValue(QStringLiteral("Città α\r\nfine"));
    document->Photo_->SetBytes(ImageFile("BMP"));
    document->Stamp_->SetValue(EncodeDateTime(2023, 7, 14, 9, 30, 15, 250));
    document->Day_->SetValue(EncodeDate(1999, 12, 31));
    document->At_->SetValue(EncodeTime(23, 59, 58, 0));
    document->Store();

    TMemoryStream xml;
    WriteObjectInFormat(&xml, sfXML, document.Get());
    const QString text = QString::fromUtf8(xml.Memory());
    // In XML, bytes appear as hex and the stamp as yyyymmddhhnnsszzz: 0x00 0x01 0xFE gives
    // "0001FE".
    EXPECT_TRUE(text.contains("<Data>0001FE</Data>")) << text.toStdString();
    EXPECT_TRUE(text.contains("<Stamp>20230714093015250</Stamp>")) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<Notes>Città α"))) << text.toStdString();

    xml.SetPosition(0);
    // The object read back is cast to TTestDocument. A wrong class gives nullptr, and the ASSERT
    // stops there.
    TPermaHolder<TTestDocument> copy(dynamic_cast<TTestDocument*>(ReadObjectInFormat(&xml, sfXML, nullptr)));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Data_->Bytes(), document->Data_->Bytes());
    EXPECT_EQ(copy->Notes_->Value(), document->Notes_->Value());
    EXPECT_EQ(copy->Photo_->Bytes(), document->Photo_->Bytes());
    EXPECT_EQ(copy->Stamp_->Value(), document->Stamp_->Value());
    EXPECT_EQ(copy->Day_->Value(), document->Day_->Value());
    EXPECT_EQ(copy->At_->Value(), document->At_->Value());

    document->Notes_->SetValue("edited");
    // Refresh reloads the stored values and throws away the unsaved edit of Notes.
    document->Refresh();
    EXPECT_EQ(document->Notes_->Value(), QStringLiteral("Città α\r\nfine"));
    TPicture picture;
    // The stored photo is the 5 by 4 bitmap, so the picture's height is 4.
    picture.Assign(document->Photo_);
    ASSERT_NE(picture.Graphic(), nullptr);
    EXPECT_EQ(picture.Graphic()->Height(), 4);
}

#include "PermaBlobAttributesTest.moc"
