/*
 * Checks the binary object stream format byte for byte and by round trip. TAbstractWriter and
 * TAbstractReader write and read single tagged values. WriteObjectToStream, WrittenObject and
 * ReadObjectFromStream carry whole persistent objects and collections, checking stream class names
 * against the expected ones. The fixture registers the sample classes before each test, and Fill
 * with SampleBytes gives a known collection and its exact encoding. Later tests cover streamables
 * with their own content, error messages for bad, truncated or oversized input, resource files
 * with four-byte aligned entries, and file and resource streams.
 */
#include "StreamTestClasses.h"

#include "Reflection.h"
#include "TestUtils.h"

#include <gtest/gtest.h>

using namespace corvix;
using namespace streamtest;

namespace {

// Expected bytes are written as spaced hex pairs for readability, and the spaces are dropped
// before conversion.
QByteArray Hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// A name as the stream writes it: length byte, then the bytes.
QByteArray Name(const QByteArray& name)
{
    // The length goes out as char(size), so this holds only for names under 256 bytes, which every
    // name used here is.
    return char(name.size()) + name;
}

QByteArray Written(const std::function<void(TAbstractWriter&)>& write)
{
    TMemoryStream stream;
    {
        // The writer lives in an inner block so its life ends before the stream's memory is taken.
        TAbstractWriter writer(&stream);
        write(writer);
    }
    return stream.Memory();
}

class PermaStreamsTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterStreamTestClasses(); }

    // Two items: "a" with every sample property away from its default, "b" with none.
    static void Fill(TPermaCollection& c)
    {
        auto* a = static_cast<TSampleItem*>(c.Add());
        a->SetName("a");
        a->size = 5;
        a->kind = TSampleItem::skLarge;
        a->active = true;
        a->options = TSampleItem::soWrite | TSampleItem::soShare;
        // Item "b" keeps every default, so only its name is written.
        static_cast<TSampleItem*>(c.Add())->SetName("b");
    }

    static QByteArray SampleBytes()
    {
        // The expected encoding: the collection's class name, then for each item its class name
        // and each property name with a tagged value. The options set ends with one zero byte.
        // Each item and the collection end with two zero bytes, which the empty collection in the
        // collection test shows.
        return Name("TPermaCollection") + Name("TSampleItem") + Name("Name") + Hex("06") + Name("a") + Name("Size") +
               Hex("02 05") + Name("Kind") + Hex("07") + Name("skLarge") + Name("Active") + Hex("09") +
               Name("Options") + Hex("0B") + Name("soWrite") + Name("soShare") + Hex("00") + Hex("00 00") +
               Name("TSampleItem") + Name("Name") + Hex("06") + Name("b") + Hex("00 00") + Hex("00 00");
    }
};

TEST_F(PermaStreamsTest, ValuesAreWrittenWithTheirTagsAndReadBack)
{
    // One value: how to write it, the exact bytes expected, how to read it back, and the value
    // that read must give.
    struct Case {
        const char* what;
        std::function<void(TAbstractWriter&)> write;
        QByteArray bytes;
        std::function<QVariant(TAbstractReader&)> read;
        QVariant value;
    };
    const auto integer = [](qint64 v) { return [v](TAbstractWriter& w) { w.WriteInteger(v); }; };
    const auto text = [](QString v) { return [v](TAbstractWriter& w) { w.WriteString(v); }; };
    const auto readInt = [](TAbstractReader& r) { return QVariant(r.ReadInt64()); };
    const auto readText = [](TAbstractReader& r) { return QVariant(r.ReadString()); };
    // True, False, nil and Null are matched regardless of case, written as a lone tag, and read
    // back in one fixed spelling. Any other identifier carries a length byte.
    const auto readIdent = [](TAbstractReader& r) { return QVariant(r.ReadIdent()); };
    // In the text cases, short plain text takes a one-byte length, 300 characters take a four-byte
    // length, and the accented text goes as UTF-8 with its byte count 5. The non-Latin text goes
    // with its character count 2 and two bytes per character, and empty text uses that same form
    // with length 0.
    const QString longText(300, QLatin1Char('x'));
    // The writer picks the smallest width that holds an integer: 127 and -128 take one byte after
    // the tag, 128 needs two, -32769 four and 2^40 eight, all little-endian.
    const Case cases[] = {
        {"127", integer(127), Hex("02 7F"), readInt, 127},
        {"-128", integer(-128), Hex("02 80"), readInt, -128},
        {"128", integer(128), Hex("03 80 00"), readInt, 128},
        {"-32769", integer(-32769), Hex("04 FF 7F FF FF"), readInt, -32769},
        {"2^40", integer(Q_INT64_C(1) << 40), Hex("13 00 00 00 00 00 01 00 00"), readInt, Q_INT64_C(1) << 40},
        {"abc", text("abc"), Hex("06 03 61 62 63"), readText, "abc"},
        {"empty text", text(""), Hex("12 00 00 00 00"), readText, ""},
        {"accented", text(QString::fromUtf8("caf\xC3\xA9")), Hex("14 05 00 00 00 63 61 66 C3 A9"), readText,
         QString::fromUtf8("caf\xC3\xA9")},
        {"300 characters", text(longText), Hex("0C 2C 01 00 00") + longText.toLatin1(), readText, longText},
        {"non-Latin", text(QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC")), Hex("12 02 00 00 00 E5 65 2C 67"), readText,
         QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC")},
        {"True", [](TAbstractWriter& w) { w.WriteIdent("TRUE"); }, Hex("09"), readIdent, "True"},
        {"False", [](TAbstractWriter& w) { w.WriteIdent("false"); }, Hex("08"), readIdent, "False"},
        {"nil", [](TAbstractWriter& w) { w.WriteIdent("nil"); }, Hex("0D"), readIdent, "nil"},
        {"Null", [](TAbstractWriter& w) { w.WriteIdent("Null"); }, Hex("00"), readIdent, "Null"},
        {"ident", [](TAbstractWriter& w) { w.WriteIdent("peEmbedded"); }, Hex("07 0A") + "peEmbedded", readIdent,
         "peEmbedded"},
        {"1.5", [](TAbstractWriter& w) { w.WriteFloat(1.5); }, Hex("05 00 00 00 00 00 00 00 C0 FF 3F"),
         [](TAbstractReader& r) { return QVariant(r.ReadFloat()); }, 1.5},
        {"12.5 currency", [](TAbstractWriter& w) { w.WriteCurrency(Currency::FromScaled(125000)); },
         Hex("10 48 E8 01 00 00 00 00 00"), [](TAbstractReader& r) { return QVariant(r.ReadCurrency().Value); },
         Q_INT64_C(125000)},
        {"date", [](TAbstractWriter& w) { w.WriteDate(1.5); }, Hex("11 00 00 00 00 00 00 F8 3F"),
         [](TAbstractReader& r) { return QVariant(r.ReadDate()); }, 1.5},
        {"set",
         [](TAbstractWriter& w) {
             // Set members go out as names with length bytes, and a zero byte ends the list.
             w.WriteSet({"a", "c"});
         },
         Hex("0B 01 61 01 63 00"), [](TAbstractReader& r) { return QVariant(r.ReadSet()); }, QStringList{"a", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = Written(c.write);
        // Comparing as hex text makes a failure print both byte sequences readably.
        EXPECT_EQ(bytes.toHex(' ').toStdString(), c.bytes.toHex(' ').toStdString());
        TBytesStream stream(bytes);
        TAbstractReader reader(&stream);
        EXPECT_EQ(c.read(reader), c.value);
        // The reader must consume exactly the written bytes, no more and no fewer.
        EXPECT_EQ(reader.Position(), bytes.size());
    }
}

TEST_F(PermaStreamsTest, NumbersReadFromOtherTagsAndWrongTagsFail)
{
    const auto read = [](const QByteArray& bytes, auto how) {
        TBytesStream stream(bytes);
        TAbstractReader reader(&stream);
        return how(reader);
    };
    // An integer read as currency is scaled by 10000, so 3 gives 30000, the same scale at which
    // 12.5 is stored as 125000.
    EXPECT_EQ(read(Hex("02 03"), [](TAbstractReader& r) { return r.ReadCurrency().Value; }), 30000);
    // ReadFloat also accepts a float tag other than the one WriteFloat uses.
    EXPECT_EQ(read(Hex("15 00 00 00 00 00 00 04 40"), [](TAbstractReader& r) { return r.ReadFloat(); }), 2.5);
    // Short text is taken one byte per character rather than as UTF-8.
    EXPECT_EQ(read(Hex("06 01 E9"), [](TAbstractReader& r) { return r.ReadString(); }), QString::fromUtf8("\xC3\xA9"));
    try {
        // Reading an integer from a text tag raises EReadError with this message; reading text
        // from an integer tag fails too.
        read(Hex("06 01 61"), [](TAbstractReader& r) { return r.ReadInteger(); });
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "Invalid property value");
    }
    EXPECT_THROW(read(Hex("02 01"), [](TAbstractReader& r) { return r.ReadString(); }), EReadError);
}

TEST_F(PermaStreamsTest, NamesAreLimitedTo255Bytes)
{
    // The limit counts UTF-8 bytes, not characters: 255 plain letters fit, while 128 two-byte
    // characters make 256 bytes and raise EWriteError.
    EXPECT_NO_THROW(Written([](TAbstractWriter& w) { w.WriteStr(QString(255, 'n')); }));
    EXPECT_THROW(Written([](TAbstractWriter& w) { w.WriteStr(QString(128, QChar(0xE9))); }), EWriteError);
}

TEST_F(PermaStreamsTest, CollectionsWriteTheirItemsAndReadBackByteForByte)
{
    // An empty collection is just its class name and the two closing zero bytes.
    TPermaCollection empty(&TSampleItem::staticMetaObject);
    EXPECT_EQ(WrittenObject(&empty).toHex(' ').toStdString(),
              (Name("TPermaCollection") + Hex("00 00")).toHex(' ').toStdString());

    TPermaCollection c(&TSampleItem::staticMetaObject);
    Fill(c);
    const QByteArray bytes = WrittenObject(&c);
    EXPECT_EQ(bytes.toHex(' ').toStdString(), SampleBytes().toHex(' ').toStdString());

    TBytesStream in(bytes);
    // With no target object, ReadObjectFromStream creates the object named in the stream, and the
    // caller owns it. The item meta-object is passed as the last argument.
    std::unique_ptr<TPersistent> read(
        ReadObjectFromStream(&in, nullptr, const_cast<QMetaObject*>(&TSampleItem::staticMetaObject)));
    auto* copy = dynamic_cast<TPermaCollection*>(read.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(in.Position(), bytes.size());
    ASSERT_EQ(copy->Count(), 2);
    auto* a = dynamic_cast<TSampleItem*>(copy->Items(0));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetName(), "a");
    EXPECT_EQ(a->size, 5);
    EXPECT_EQ(a->kind, TSampleItem::skLarge);
    EXPECT_TRUE(a->active);
    EXPECT_EQ(a->options, TSampleItem::soWrite | TSampleItem::soShare);
    // Writing the copy again gives the same bytes, so nothing was lost or added on the way.
    EXPECT_EQ(WrittenObject(copy), bytes);
}

TEST_F(PermaStreamsTest, EveryKindOfPropertyRoundTrips)
{
    TPermaCollection c(&TRichItem::staticMetaObject);
    auto* item = static_cast<TRichItem*>(c.Add());
    item->SetName(QString::fromUtf8("N\xC3\xA9"));
    item->ratio = 0.1;
    item->price = Currency::FromScaled(-123456789);
    // The stamp is a day count plus the time of day as a fraction of 86400 seconds.
    item->stamp = QDate(1899, 12, 30).daysTo(QDate(2024, 2, 29)) + (13 * 3600 + 45 * 60 + 30.25) / 86400;
    item->note = QString(300, 'q');
    item->big = Q_INT64_C(-5000000000);
    item->options = {};
    // The second item keeps every default.
    c.Add();

    const QByteArray bytes = WrittenObject(&c);
    TPermaCollection copy(&TRichItem::staticMetaObject);
    // The copy starts with an item of its own, which the read replaces.
    copy.Add();
    TBytesStream in(bytes);
    ReadObjectFromStream(&in, &copy);
    ASSERT_EQ(copy.Count(), 2);
    auto* read = static_cast<TRichItem*>(copy.Items(0));
    EXPECT_EQ(read->GetName(), item->GetName());
    // 0.1 must come back exactly, so floats are not rounded on the way.
    EXPECT_EQ(read->ratio, 0.1);
    EXPECT_EQ(read->price, item->price);
    EXPECT_EQ(read->stamp, item->stamp);
    EXPECT_EQ(read->note, item->note);
    EXPECT_EQ(read->big, item->big);
    EXPECT_EQ(read->options, TSampleItem::TSampleOptions());
    EXPECT_EQ(WrittenObject(&copy), bytes);
}

TEST_F(PermaStreamsTest, StreamablesCarryTheirOwnContentAndReportEveryObject)
{
    TNoteObject note;
    note.text = "hello";
    note.data = Hex("00 01 02 FF");
    TMemoryStream stream;
    QStringList events;
    note.SaveToStream(&stream, [&](TObject*, TPersistent* obj) { events << obj->ClassName(); });
    // The text goes as short text. The data goes as a binary value with a four-byte length, and
    // one zero byte follows.
    EXPECT_EQ(stream.Memory(), Name("TNoteObject") + Hex("06 05") + "hello" + Hex("0A 04 00 00 00 00 01 02 FF 00"));

    TNoteObject copy;
    stream.SetPosition(0);
    copy.LoadFromStream(&stream);
    EXPECT_EQ(copy.text, "hello");
    EXPECT_EQ(copy.data, note.data);

    TPermaCollection c(&TSampleItem::staticMetaObject);
    Fill(c);
    TPermaStream perma;
    events.clear();
    // Each object is reported after its content, with the stream as sender, so items come before
    // the collection that holds them.
    WriteObjectToStream(&perma, &c, [&](TObject* sender, TPersistent* obj) {
        EXPECT_EQ(sender, &perma);
        events << obj->ClassName();
    });
    EXPECT_EQ(events, QStringList({"TSampleItem", "TSampleItem", "TPermaCollection"}));
    // The handler stays set on the stream after the call.
    ASSERT_TRUE(perma.OnProcessObject);
}

TEST_F(PermaStreamsTest, ReadingReplacesTheItemsOfAGivenCollection)
{
    TPermaCollection source(&TSampleItem::staticMetaObject);
    Fill(source);
    TBytesStream in(WrittenObject(&source));
    TPermaCollection target(&TSampleItem::staticMetaObject);
    for (int i = 0; i < 5; ++i)
        target.Add();
    // Reading into a given collection returns that same object and replaces its five items with
    // the two from the stream instead of adding to them.
    EXPECT_EQ(ReadObjectFromStream(&in, &target), &target);
    ASSERT_EQ(target.Count(), 2);
    EXPECT_EQ(target.Items(1)->GetName(), "b");
}

TEST_F(PermaStreamsTest, ClassesNamedInAStreamAreChecked)
{
    // The result is released when it is the object passed in, so the unique_ptr deletes only an
    // object the read created, never the caller's collection.
    const auto readInto = [](const QByteArray& bytes, TPersistent* obj) {
        TBytesStream in(bytes);
        std::unique_ptr<TPersistent> made(ReadObjectFromStream(&in, obj));
        if (made.get() == obj)
            made.release();
    };
    TPermaCollection samples(&TSampleItem::staticMetaObject);
    // The item class named in the stream differs from the collection's item class.
    const QByteArray otherItem = Name("TPermaCollection") + Name("TOtherItem") + Hex("00 00 00 00");
    try {
        readInto(otherItem, &samples);
        FAIL();
    } catch (const EPermaStreamError& e) {
        EXPECT_EQ(e.Message(), "Classe TOtherItem inattesa. Prevista classe TSampleItem");
    }
    try {
        // The stream holds a bare item where the given object is a collection; the top class must
        // match the given object.
        readInto(Name("TSampleItem") + Hex("00 00"), &samples);
        FAIL();
    } catch (const EPermaStreamError& e) {
        EXPECT_EQ(e.Message(), "Classe TSampleItem inattesa. Prevista classe TPermaCollection");
    }
    // An unregistered class name raises EClassNotFound rather than EPermaStreamError.
    EXPECT_THROW(readInto(Name("TNoSuchClass") + Hex("00"), nullptr), EClassNotFound);
    // A class of the registry without class operations is not streamable.
    RegisterClassOf<TStream>();
    EXPECT_THROW(readInto(Name("TStream") + Hex("00"), nullptr), EPermaStreamError);
    TPersistent plain;
    TMemoryStream out;
    try {
        // Writing fails for a class without stream support, with the class name in the message.
        WriteObjectToStream(&out, &plain);
        FAIL();
    } catch (const EPermaStreamError& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("La classe TPersistent non \xC3\xA8 serializzabile: "));
    }
}

TEST_F(PermaStreamsTest, PropertyErrorsAreReadErrors)
{
    // The given property bytes are wrapped in one TSampleItem inside a collection with its closing
    // zero bytes, so each case varies only the properties.
    const auto read = [](const QByteArray& props) {
        TPermaCollection c(&TSampleItem::staticMetaObject);
        TBytesStream in(Name("TPermaCollection") + Name("TSampleItem") + props + Hex("00 00 00"));
        ReadObjectFromStream(&in, &c);
    };
    try {
        read(Name("Colour") + Hex("02 01"));
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "Property Colour does not exist");
    }
    // Each case gives a property a wrong value: text for Size, an unknown enum name for Kind, an
    // unknown set member for Options, and an integer for Active.
    const QByteArray wrong[] = {Name("Size") + Hex("06 01 61"), Name("Kind") + Hex("07 03") + "skX",
                                Name("Options") + Hex("0B 03") + "soX" + Hex("00"), Name("Active") + Hex("02 01")};
    for (const QByteArray& props : wrong) {
        SCOPED_TRACE(props.toHex(' ').toStdString());
        try {
            read(props);
            FAIL();
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), "Invalid property value");
        }
    }
}

TEST_F(PermaStreamsTest, TruncatedAndHostileStreamsRaiseReadErrors)
{
    TPermaCollection c(&TRichItem::staticMetaObject);
    Fill(c);
    static_cast<TRichItem*>(c.Items(1))->note = QString(400, 'z');
    const QByteArray bytes = WrittenObject(&c);
    // Every strict prefix of a valid stream, from empty to one byte short, must raise EReadError
    // instead of reading partly or running past the end.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        TBytesStream in(bytes.left(n));
        TPermaCollection target(&TRichItem::staticMetaObject);
        EXPECT_THROW(ReadObjectFromStream(&in, &target), EReadError) << n;
    }

    const QByteArray hostile[] = {
        Hex("0C FF FF FF 7F") + "abc",   // long text longer than the stream
        Hex("12 FF FF FF FF") + "abcd",  // wide text likewise
        Hex("14 F0 FF FF FF"),           // UTF-8 text likewise
        Hex("06 09") + "abc",            // short text likewise
    };
    for (const QByteArray& value : hostile) {
        TBytesStream in(value);
        TAbstractReader reader(&in);
        EXPECT_THROW(reader.ReadString(), EReadError);
    }
    // SkipValue must fail as well: on a binary value claiming more bytes than exist, a long run of
    // one repeated byte, and a set whose member list never ends.
    for (const QByteArray& value : {Hex("0A FF FF FF FF 00"), QByteArray(100000, '\x01'), Hex("0B 02 61")}) {
        TBytesStream in(value);
        TAbstractReader reader(&in);
        EXPECT_THROW(reader.SkipValue(), EReadError);
    }
    TNoteObject note;
    // The data property declares a length larger than the bytes that follow.
    TBytesStream binary(Name("TNoteObject") + Hex("06 01 61 0A 00 00 00 40 01"));
    EXPECT_THROW(note.LoadFromStream(&binary), EReadError);
    // The data property holds an integer where binary is required, and the error carries this
    // message text.
    TBytesStream notBinary(Name("TNoteObject") + Hex("06 01 61 02 05 00"));
    try {
        note.LoadFromStream(&notBinary);
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "Valore della proprietà non valido");
    }
}

TEST_F(PermaStreamsTest, ResourceFilesHoldAlignedEntries)
{
    TPermaCollection c(&TSampleItem::staticMetaObject);
    Fill(c);
    const QByteArray data = WrittenObject(&c);
    TPermaStream res;
    // The file header is written once, before any entry.
    res.WriteResourceFileHeader();
    res.WriteObjectRes("PermaObjects.Model", &c);
    // A TPermaStream made without a stream writes into a memory stream of its own.
    const QByteArray& bytes = static_cast<TMemoryStream*>(res.Source())->Memory();

    QByteArray name;
    // Entry names are stored upper-cased, two bytes per character.
    for (char ch : QByteArray("PERMAOBJECTS.MODEL"))
        name += ch + QByteArray(1, '\0');
    QByteArray expected = Hex("00000000 20000000 FFFF0000 FFFF0000") + QByteArray(16, '\0');
    // The entry header starts with the data size, written here as one byte plus zeros because the
    // sample is under 256 bytes. Then comes the header size 0x44, 68: the 36-byte name, a 2-byte
    // terminator and 2 padding bytes make 40, and 28 fixed bytes bring it to 68.
    expected += QByteArray(1, char(data.size())) + Hex("000000 44000000 FFFF0A00") + name + Hex("0000 0000") +
                Hex("00000000 3000 0604 00000000 00000000");
    // Data is zero-padded to a multiple of four: a remainder of 1 adds 3 bytes, a remainder of 0
    // adds none.
    expected += data + QByteArray((4 - data.size() % 4) % 4, '\0');
    EXPECT_EQ(bytes.toHex(' ').toStdString(), expected.toHex(' ').toStdString());
    EXPECT_EQ(bytes.size() % 4, 0);

    res.SetPosition(0);
    res.ReadResourceFileHeader();
    TPermaCollection copy(&TSampleItem::staticMetaObject);
    // ReadObjectRes reads the entry header and then the object, leaving the position at the end,
    // past the padding.
    res.ReadObjectRes(&copy);
    EXPECT_EQ(res.Position(), bytes.size());
    EXPECT_EQ(WrittenObject(&copy), data);

    // Dropping the last 8 bytes leaves the object incomplete. The file header still reads, but the
    // entry raises EReadError.
    TBytesStream truncated(bytes.left(bytes.size() - 8));
    TPermaStream wrapper(&truncated);
    wrapper.ReadResourceFileHeader();
    EXPECT_THROW(wrapper.ReadObjectRes(&copy), EReadError);
}

TEST_F(PermaStreamsTest, EntryHeadersAndDataAreAlignedToFourBytes)
{
    struct Case {
        QString name;
        qint64 headerSize;
    };
    // The header size follows the name: the name at two bytes per character plus a 2-byte
    // terminator, rounded up to four, plus 28. "A" gives 4 and 32, "AB" 6 rounded to 8 and 36,
    // "ABC" 8 and 36, and the 18-character name 38 rounded to 40 and 68.
    for (const Case& c : {Case{"AB", 36}, Case{"ABC", 36}, Case{"A", 32}, Case{"PERMAOBJECTS.MODEL", 68}}) {
        TPermaStream s;
        s.WriteResourceFileHeader();
        s.WriteResourceHeader(c.name, 0);
        EXPECT_EQ(s.Size(), 32 + c.headerSize) << c.name.toStdString();
        // The header size is the second 32-bit field of the entry, right after the data size.
        s.SetPosition(32 + 4);
        EXPECT_EQ(s.ReadLE<quint32>(), c.headerSize);
    }
    for (int n = 0; n < 8; ++n) {
        TPermaStream s;
        s.WriteBuffer(QByteArray(33281 + n, 'x'));
        s.AlignStream();
        // 33280 is a multiple of four, so for n from 0 to 7 the padding runs 3, 2, 1, 0, 3, 2, 1,
        // 0; for example, 33281 becomes 33284.
        EXPECT_EQ(s.Size(), 33281 + n + (4 - (33281 + n) % 4) % 4);
    }
    TPermaStream s;
    s.WriteBuffer(QByteArray(10, 'x'));
    s.SetPosition(5);
    s.AlignStream();
    // Inside existing data, AlignStream only moves the position to the next multiple of four, here
    // from 5 to 8, and writes nothing, so the size stays 10.
    EXPECT_EQ(s.Position(), 8);
    EXPECT_EQ(s.Size(), 10);
}

TEST_F(PermaStreamsTest, FileAndResourceStreams)
{
    test::TempFolder folder;
    TPermaCollection c(&TSampleItem::staticMetaObject);
    Fill(c);
    {
        // The writing stream's block ends, closing the file, before the file is opened for
        // reading.
        TPermaFileStream out(folder.File("model.bin"), fmCreate);
        out.WriteObject(&c);
    }
    TPermaCollection copy(&TSampleItem::staticMetaObject);
    TPermaFileStream in(folder.File("model.bin"), fmOpenRead);
    in.ReadObject(&copy);
    EXPECT_EQ(copy.Count(), 2);

    try {
        // A missing resource raises EResNotFound from the constructor, naming the resource in the
        // message.
        TPermaResourceStream missing("No.Such.Resource");
        FAIL();
    } catch (const EResNotFound& e) {
        EXPECT_EQ(e.Message(), "Resource No.Such.Resource not found");
    }
}

}  // namespace
