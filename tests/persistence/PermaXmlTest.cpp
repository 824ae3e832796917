/*
 * Tests the XML form of the object stream: converting a binary stream to XML and back byte for
 * byte, writing and reading objects in the XML format, the text forms of floats, amounts and
 * date-times, and the low-level processor that reads tags and data and the producer that writes
 * them. ToXml and ToBinary wrap the two converters over in-memory streams, and ToBinary first
 * encodes its text with TEncoding::Unicode. Most round trips are judged by comparing WrittenObject
 * bytes of a copy with those of the original, so every property counts at once.
 */
#include "PermaXml.h"
#include "StreamTestClasses.h"

#include "PermaUtils.h"
#include "TextCodecs.h"

#include <gtest/gtest.h>
#include <QLocale>
#include <QScopedValueRollback>

#include <cmath>
#include <limits>

using namespace corvix;
using namespace streamtest;

namespace {

QByteArray ToXml(const QByteArray& binary)
{
    TBytesStream in(binary);
    TMemoryStream out;
    ConvertBinaryToXml(&in, &out);
    return out.Memory();
}

QByteArray ToBinary(const QString& xml)
{
    TBytesStream in(EncodeText(xml, TEncoding::Unicode));
    TMemoryStream out;
    ConvertXmlToBinary(&in, &out);
    return out.Memory();
}

class PermaXmlTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterStreamTestClasses(); }
};

// The expected text shows the layout: two blanks of indentation per level, CR LF after every line,
// a value's start and end tag on one line, booleans as TRUE and a set as its names joined by ", ".
// An item with no values set still gets its start and end tag on lines of their own.
TEST_F(PermaXmlTest, CollectionsHaveAnIndentedXmlFormThatConvertsBackByteForByte)
{
    TPermaCollection c(&TSampleItem::staticMetaObject);
    auto* a = static_cast<TSampleItem*>(c.Add());
    a->SetName("a");
    a->size = 300;
    a->kind = TSampleItem::skLarge;
    a->active = true;
    a->options = TSampleItem::soWrite | TSampleItem::soShare;
    c.Add();
    const QByteArray binary = WrittenObject(&c);
    const QByteArray xml = ToXml(binary);
    EXPECT_EQ(xml.toStdString(),
              "<TPermaCollection>\r\n"
              "  <TSampleItem>\r\n"
              "    <Name>a</Name>\r\n"
              "    <Size>300</Size>\r\n"
              "    <Kind>skLarge</Kind>\r\n"
              "    <Active>TRUE</Active>\r\n"
              "    <Options>soWrite, soShare</Options>\r\n"
              "  </TSampleItem>\r\n"
              "  <TSampleItem>\r\n"
              "  </TSampleItem>\r\n"
              "</TPermaCollection>\r\n");
    // Converting the XML back must give the very bytes it came from.
    EXPECT_EQ(ToBinary(QString::fromUtf8(xml)), binary);

    TPermaCollection empty(&TSampleItem::staticMetaObject);
    EXPECT_EQ(ToXml(WrittenObject(&empty)).toStdString(), "<TPermaCollection>\r\n</TPermaCollection>\r\n");
    EXPECT_EQ(ToBinary(QString::fromUtf8(ToXml(WrittenObject(&empty)))), WrittenObject(&empty));
}

TEST_F(PermaXmlTest, EveryKindOfValueRoundTripsThroughTheXmlForm)
{
    TPermaCollection c(&TRichItem::staticMetaObject);
    auto* item = static_cast<TRichItem*>(c.Add());
    item->SetName(QString::fromUtf8("<caf\xC3\xA9 & 'x'>  "));
    item->ratio = 0.1;
    item->price = Currency::FromScaled(-123456789);
    // The stamp is a day count from 1899-12-30 plus the fraction of a day: 13:45:30.25 is 49530.25
    // seconds, over 86400. It is written as yyyyMMddhhmmsszzz, giving 20240229134530250 below.
    item->stamp = QDate(1899, 12, 30).daysTo(QDate(2024, 2, 29)) + (13 * 3600 + 45 * 60 + 30.25) / 86400;
    item->note = QString(300, 'q') + QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC\xE6\x97\xA5\xE6\x9C\xAC");
    item->big = Q_INT64_C(-5000000000);
    // An empty set still writes its element, with nothing between the tags.
    item->options = {};
    auto* second = static_cast<TRichItem*>(c.Add());
    second->ratio = 1e300;
    second->stamp = -1.25;

    TMemoryStream xml;
    WriteObjectInFormat(&xml, sfXML, &c);
    const QString text = QString::fromUtf8(xml.Memory());
    // The five special characters become entities, é stays as its UTF-8 bytes and the two trailing
    // blanks are kept.
    EXPECT_TRUE(text.contains("<Name>&lt;caf\xC3\xA9 &amp; &apos;x&apos;&gt;  </Name>")) << text.toStdString();
    EXPECT_TRUE(text.contains("<Ratio>0.1</Ratio>"));
    // An amount is held scaled by 10^4, so -123456789 is written as -12345.6789.
    EXPECT_TRUE(text.contains("<Price>-12345.6789</Price>"));
    EXPECT_TRUE(text.contains("<Stamp>20240229134530250</Stamp>"));
    EXPECT_TRUE(text.contains("<Big>-5000000000</Big>"));
    EXPECT_TRUE(text.contains("<Options></Options>"));
    EXPECT_TRUE(text.contains("<Ratio>1E300</Ratio>"));

    // Rewind to read back what was just written.
    xml.SetPosition(0);
    TPermaCollection copy(&TRichItem::staticMetaObject);
    // ReadObjectInFormat returns the object it was given to read into.
    EXPECT_EQ(ReadObjectInFormat(&xml, sfXML, &copy), &copy);
    EXPECT_EQ(WrittenObject(&copy), WrittenObject(&c));
    EXPECT_EQ(copy.Items(0)->GetName(), item->GetName());
}

// A text XML cannot hold is refused before the XML form is written, naming the property.
TEST_F(PermaXmlTest, ATextXmlCannotHoldIsRefused)
{
    TPermaCollection c(&TRichItem::staticMetaObject);
    // U+0001 is a control character XML cannot hold; the expected message names the property,
    // Note, and the code point.
    static_cast<TRichItem*>(c.Add())->note = QStringLiteral("a") + QChar(0x01);
    TMemoryStream xml;
    try {
        WriteObjectInFormat(&xml, sfXML, &c);
        ADD_FAILURE() << "no error";
    } catch (const EPermaError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Il valore di 'Note' contiene il carattere U+0001, che XML non può "
                                              "contenere"));
    }
}

TEST_F(PermaXmlTest, DatesOutsideYearsOneTo9999AreRefusedWhereTheyEnter)
{
    // A fuzzed binary stream may hold any double as a date: neither its XML form nor the object
    // takes it, so nothing is written that would not read back.
    for (const double stamp : {1.0e15, std::nan(""), -1.0e7}) {
        TPermaCollection c(&TRichItem::staticMetaObject);
        static_cast<TRichItem*>(c.Add())->stamp = stamp;
        const QByteArray binary = WrittenObject(&c);
        EXPECT_THROW(ToXml(binary), EReadError) << stamp;
        TBytesStream in(binary);
        TPermaCollection copy(&TRichItem::staticMetaObject);
        EXPECT_THROW(ReadObjectInFormat(&in, sfBinary, &copy), Exception) << stamp;
        EXPECT_THROW(DateTimeToCompactText(stamp), EConvertError) << stamp;
    }
    // -693593 days from 1899-12-30 is 0001-01-01 and 2958465 is 9999-12-31; the half day adds
    // noon. These are the first and last days that still format.
    EXPECT_EQ(DateTimeToCompactText(-693593.5), "00010101120000000");
    EXPECT_EQ(DateTimeToCompactText(2958465.5), "99991231120000000");
}

// Values at the limits of each kind read back from the XML form as they were written.
TEST_F(PermaXmlTest, ExtremeValuesRoundTripThroughTheXmlForm)
{
    // The first two cases put each value at its kind's least and greatest: both ends of qint64 for
    // the integer and the scaled amount, the first and last day of the date range, and floats
    // needing 17 significant digits.
    TPermaCollection c(&TRichItem::staticMetaObject);
    const struct {
        qint64 big;
        qint64 price;
        double stamp;
        double ratio;
    } cases[] = {
        {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::min(), -693593.0, 1.2345678901234567e-300},
        {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max(), 2958465.99999, 123456789012345.0},
        {-1, -1, 0, 0.12345678901234567},
    };
    for (const auto& v : cases) {
        auto* item = static_cast<TRichItem*>(c.Add());
        item->big = v.big;
        item->price = Currency::FromScaled(v.price);
        item->stamp = v.stamp;
        item->ratio = v.ratio;
    }
    TMemoryStream xml;
    WriteObjectInFormat(&xml, sfXML, &c);
    // The least amount is INT64_MIN over 10^4: -9223372036854775808 gives -922337203685477.5808.
    EXPECT_TRUE(QString::fromUtf8(xml.Memory()).contains("<Price>-922337203685477.5808</Price>"));
    xml.SetPosition(0);
    TPermaCollection copy(&TRichItem::staticMetaObject);
    ReadObjectInFormat(&xml, sfXML, &copy);
    EXPECT_EQ(WrittenObject(&copy), WrittenObject(&c));
    EXPECT_EQ(XmlTextToCurrency("-922337203685477.5808").Value, std::numeric_limits<qint64>::min());
    // One ten-thousandth past either end of the amount range is refused rather than wrapped.
    EXPECT_THROW(XmlTextToCurrency("-922337203685477.5809"), EConvertError);
    EXPECT_THROW(XmlTextToCurrency("922337203685477.5808"), EConvertError);
}

// A float's shortest round-trip digits as Qt's shortest number forms give them: plain from 1E-5
// to below 1E15, with a power of ten outside it.
QString FloatTextViaQt(double value)
{
    // NaN and the infinities have fixed texts, NAN, INF and -INF, as they have no digits.
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // The shortest round-trip digits in scientific form give the decimal exponent; within -5 to 14
    // the plain shortest form is used instead.
    const QString scientific = QString::number(value, 'e', QLocale::FloatingPointShortest);
    const qsizetype e = scientific.indexOf(QLatin1Char('e'));
    const int exponent = scientific.mid(e + 1).toInt();
    if (exponent >= -5 && exponent < 15)
        return QString::number(value, 'f', QLocale::FloatingPointShortest);
    // Otherwise Qt's mantissa is kept and its exponent rewritten without a plus sign or leading
    // zeros: Qt's "1e+15" becomes "1E15".
    return scientific.left(e) + QLatin1Char('E') + QString::number(exponent);
}

// A float's text is its shortest round-trip digits, plain from 1E-5 to below 1E15 and with a
// power of ten outside it, as Qt's shortest number forms give them; the bytes form is the same.
TEST_F(PermaXmlTest, FloatTextsAreTheShortestDigitsInEitherForm)
{
    const auto viaQt = FloatTextViaQt;
    // Each value is checked against both the literal and the Qt-derived text, and the two must
    // agree; -0.0 is written without a sign.
    const std::pair<double, const char*> edges[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1e-5, "0.00001"},
        {-1.2345e-5, "-0.000012345"},
        {9.99999e-6, "9.99999E-6"},
        {999999999999999.9, "999999999999999.9"},
        {1e15, "1E15"},
        {0.1 + 0.2, "0.30000000000000004"},
        {std::numeric_limits<double>::max(), "1.7976931348623157E308"},
        {std::numeric_limits<double>::denorm_min(), "5E-324"},
        {-std::numeric_limits<double>::min(), "-2.2250738585072014E-308"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const auto& [value, text] : edges) {
        SCOPED_TRACE(text);
        EXPECT_EQ(FloatToXmlText(value).toStdString(), text);
        EXPECT_EQ(FloatToXmlText(value), viaQt(value));
    }
    // The doubles beside the bounds of the plain form.
    for (const double bound : {1e-5, 1e15, -1e-5, -1e15})
        for (const double v : {std::nextafter(bound, 0.0), bound, std::nextafter(bound, 2 * bound)})
            EXPECT_EQ(FloatToXmlText(v), viaQt(v)) << v;
    // Every power of ten's neighbourhood, and digits of every length.
    quint64 bits = 0x9E3779B97F4A7C15;
    for (int exponent = -320; exponent <= 308; ++exponent) {
        for (int k = 0; k < 8; ++k) {
            // One linear congruential step per value.
            bits = bits * 6364136223846793005 + 1442695040888963407;
            // The top 53 bits over 2^53 give a fraction in [0, 1), so the mantissa lies in [1,
            // 10); it is then scaled to the exponent's power of ten, with a sign that alternates
            // with k.
            const double mantissa = 1 + double(bits >> 11) / double(1ull << 53) * 9;
            const double value = std::ldexp(mantissa, 0) * std::pow(10.0, exponent) * (k % 2 ? -1 : 1);
            // Rounding to four decimals also tests short decimals; at small exponents this gives
            // zero.
            const double rounded = std::round(value * 1e4) / 1e4;
            for (const double v : {value, rounded}) {
                // FloatToXmlChars fills a buffer of kFloatXmlChars bytes and returns the length
                // used. ASSERT stops at the first mismatch instead of reporting thousands.
                char text[kFloatXmlChars];
                const qsizetype size = FloatToXmlChars(v, text);
                ASSERT_EQ(QString::fromLatin1(text, size), viaQt(v)) << v;
                ASSERT_EQ(FloatToXmlText(v), viaQt(v)) << v;
            }
        }
    }
}

// Whole numbers and amounts of a few decimals, the most common floats, are their decimals: at
// every length of digits, up to and past where the digits no longer sit well inside a double's,
// with a decimal more or less than four, and with the digits of the doubles beside them.
TEST_F(PermaXmlTest, FloatsOfFewDecimalsAreTheirShortestDigits)
{
    const std::pair<double, const char*> edges[] = {
        {0.25, "0.25"},
        {-7.5, "-7.5"},
        {1e-4, "0.0001"},
        {-1.0001, "-1.0001"},
        {0.00015, "0.00015"},
        {1200, "1200"},
        {12345.678, "12345.678"},
        {999999999999999.0, "999999999999999"},
        {112589990684262.3, "112589990684262.3"},  // a tenth below 2^50
        {112589990684262.4, "112589990684262.4"},  // 2^50 tenths
        {0.1 + 0.7, "0.7999999999999999"},
    };
    for (const auto& [value, text] : edges) {
        SCOPED_TRACE(text);
        EXPECT_EQ(FloatToXmlText(value), FloatTextViaQt(value));
        EXPECT_EQ(FloatToXmlText(value).toStdString(), text);
    }
    quint64 bits = 0x2545F4914F6CDD1D;
    // For each length of 1 to 17 digits, top is 10^digits and whole a pseudo-random number below
    // it.
    for (int digits = 1; digits <= 17; ++digits) {
        quint64 top = 1;
        for (int i = 0; i < digits; ++i)
            top *= 10;
        for (int k = 0; k < 64; ++k) {
            bits = bits * 6364136223846793005 + 1442695040888963407;
            const quint64 whole = (bits >> 7) % top;
            for (int decimals = 0; decimals <= 6; ++decimals) {
                // Dividing by 10^0 to 10^6 gives amounts with up to six decimals; the sign
                // alternates with k, and the neighbouring doubles on either side are checked too.
                const double value = double(whole) / std::pow(10.0, decimals) * (k % 2 ? -1 : 1);
                for (const double v : {value, std::nextafter(value, 0.0), std::nextafter(value, 2 * value)}) {
                    char text[kFloatXmlChars];
                    const qsizetype size = FloatToXmlChars(v, text);
                    ASSERT_EQ(QString::fromLatin1(text, size), FloatTextViaQt(v)) << v;
                }
            }
        }
    }
}

TEST_F(PermaXmlTest, NumbersAreWrittenWithAFullStopAndReadWithEither)
{
    const std::pair<double, const char*> floats[] = {{0.1, "0.1"},       {-2.5, "-2.5"},
                                                     {100, "100"},       {1e20, "1E20"},
                                                     {1.5e-7, "1.5E-7"}, {123456789012345, "123456789012345"}};
    for (const auto& [value, text] : floats) {
        EXPECT_EQ(FloatToXmlText(value).toStdString(), text);
        // Every written text reads back to the exact same double.
        EXPECT_EQ(XmlTextToFloat(text), value);
    }
    // A comma is taken as the decimal sign when reading.
    EXPECT_EQ(XmlTextToFloat("2,75"), 2.75);
    EXPECT_THROW(XmlTextToFloat("2.5x"), EConvertError);
    EXPECT_EQ(CurrencyToXmlText(Currency::FromScaled(125000)).toStdString(), "12.5");
    EXPECT_EQ(XmlTextToCurrency("12,5").Value, 125000);
    // -0.00005 is half a unit of the fourth decimal and gives the scaled value -1.
    EXPECT_EQ(XmlTextToCurrency("-0.00005").Value, -1);
    // An amount takes no exponent, and 17 whole digits exceed the range: 10^17 × 10^4 is past
    // INT64_MAX.
    EXPECT_THROW(XmlTextToCurrency("1e5"), EConvertError);
    EXPECT_THROW(XmlTextToCurrency("99999999999999999"), EConvertError);
}

TEST_F(PermaXmlTest, ProcessorReadsTagsDataAndEntities)
{
    // A declaration, a line break and a blank come before a tag with an attribute; the data holds
    // two numeric references, two named entities and blanks at both ends.
    TBytesStream in(EncodeText("<?xml version=\"1.0\"?>\r\n <Tag version=\"2\">&#65;&#x42;&lt;&quot; b </Tag>",
                               TEncoding::Unicode));
    TPermaXMLProcessor p(&in);
    EXPECT_EQ(p.Token(), xtAnyTag);
    p.SkipProcessingInstruction();
    EXPECT_EQ(p.PeekTagName(), "Tag");
    // ReadTag gives the tag without its attribute.
    EXPECT_EQ(p.ReadTag(), "<Tag>");
    EXPECT_EQ(p.Token(), xtData);
    // References and entities are decoded and the blanks at both ends are kept.
    EXPECT_EQ(p.ReadData(), "AB<\" b ");
    // An end tag's name comes back with its slash.
    EXPECT_EQ(p.ReadTagName(), "/Tag");
    EXPECT_TRUE(p.Eof());

    // An unknown entity, a reference to code 0, a lone surrogate and an entity name that runs on
    // with no semicolon are each refused when the data is read.
    for (const char* bad :
         {"<T>&bogus;</T>", "<T>&#0;</T>", "<T>&#xD800;</T>", "<T>&aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa</T>"}) {
        TBytesStream s(EncodeText(bad, TEncoding::Unicode));
        TPermaXMLProcessor q(&s);
        q.ReadTag();
        EXPECT_THROW(q.ReadData(), EPermaError) << bad;
    }
    // Names read as views, peeked and read once, and end tags known without regard to case.
    TPermaXMLProcessor v(QStringLiteral("<Outer a=\"1\"><outer/><Inner><Inner>x</Inner></Inner></OUTER >"));
    EXPECT_FALSE(v.AtEndTagOf(u"Outer"));
    EXPECT_EQ(v.PeekTagNameView(), u"Outer");
    EXPECT_EQ(v.PeekTag(), "<Outer>");
    EXPECT_EQ(v.ReadTagNameView(), u"Outer");
    // The self-closing tag's name keeps its slash.
    EXPECT_EQ(v.ReadTagName(), "outer/");
    // Skip passes the whole Inner element with its nested content.
    v.Skip();
    EXPECT_FALSE(v.AtEndTagOf(u"Oute"));
    // The end tag matches its name whatever the case, but only as a whole name, not a prefix; the
    // blank before '>' is dropped from the tag read.
    EXPECT_TRUE(v.AtEndTagOf(u"outer"));
    EXPECT_EQ(v.ReadTag(), "</OUTER>");
    EXPECT_TRUE(v.Eof());

    TBytesStream data(EncodeText("text<T>", TEncoding::Unicode));
    TPermaXMLProcessor d(&data);
    try {
        d.ReadTag();
        FAIL();
    } catch (const EPermaError& e) {
        EXPECT_EQ(e.Message(), "Token non valido 'xtData'");
    }
    // The failed ReadTag consumed nothing: the position is still at the start.
    EXPECT_EQ(d.Position(), 0);
}

TEST_F(PermaXmlTest, UnknownElementsAreSkippedWithTheirContent)
{
    const QString xml =
        "<TPermaCollection><TSampleItem><Extra><Extra>1</Extra><Other/></Extra>"
        "<Name>x</Name><DisplayName2>q</DisplayName2></TSampleItem></TPermaCollection>";
    TPermaCollection c(&TSampleItem::staticMetaObject);
    // The expected result is one item whose display name is x: the unknown elements, with all
    // their content, add nothing.
    c.Add()->SetDisplayName("x");
    EXPECT_EQ(ToBinary(xml), WrittenObject(&c));
}

TEST_F(PermaXmlTest, BrokenXmlGivesClearErrors)
{
    const auto toBinary = [](const QString& xml) { ToBinary(xml); };
    // Text starting with a byte order mark is refused.
    EXPECT_THROW(toBinary(QChar(0xFEFF) + QString("<TPermaCollection></TPermaCollection>")), EPermaError);
    EXPECT_THROW(toBinary("<TPermaCollection><TSampleItem><Name>a"), EReadError);
    EXPECT_THROW(toBinary("<TPermaCollection><TSampleItem><Size>12a</Size></TSampleItem></TPermaCollection>"),
                 EConvertError);
    EXPECT_THROW(toBinary("<TNoSuchClass></TNoSuchClass>"), EClassNotFound);
    // An end tag where an object's class is expected is taken as an unknown class.
    EXPECT_THROW(toBinary("<TPermaCollection></TSampleItem></TPermaCollection>"), EClassNotFound);
    EXPECT_THROW(toBinary("<TPermaCollection><TSampleItem></Name></TSampleItem></TPermaCollection>"), EPermaError);
    QString deep;
    for (int i = 0; i < 1000; ++i)
        deep += "<TPermaCollection>";
    // 1000 nested collections pass the converter's nesting limit.
    EXPECT_THROW(toBinary(deep), EPermaStreamError);

    // A binary stream holding a value of list kind, which the XML form refuses with a message
    // naming vaList.
    static const char listBytes[] = "\x10TPermaCollection\x0BTSampleItem\x04Size\x01\x00\x00\x00\x00";
    // sizeof less one drops the literal's closing NUL while the embedded zero bytes stay.
    const QByteArray list(listBytes, sizeof listBytes - 1);
    try {
        ToXml(list);
        FAIL();
    } catch (const EPermaStreamError& e) {
        EXPECT_EQ(e.Message(), "Tipo di valore non valido: 'vaList'");
    }
    // The first 20 bytes alone are a cut-off stream, which fails as a read error.
    EXPECT_THROW(ToXml(list.left(20)), EReadError);
}

TEST_F(PermaXmlTest, WithoutIndentationTheDocumentIsOneLine)
{
    TPermaCollection c(&TSampleItem::staticMetaObject);
    c.Add()->SetDisplayName("a");
    // With indentation 0 the converter writes no line breaks at all, and the one-line text still
    // converts back.
    QScopedValueRollback<quint8> oneLine(XmlIndentationSize, 0);
    const QByteArray xml = ToXml(WrittenObject(&c));
    EXPECT_EQ(xml.toStdString(), "<TPermaCollection><TSampleItem><Name>a</Name></TSampleItem></TPermaCollection>");
    EXPECT_EQ(ToBinary(QString::fromUtf8(xml)), WrittenObject(&c));
}

TEST_F(PermaXmlTest, ProducerTracksOpenElements)
{
    TMemoryStream out;
    TPermaXMLProducer producer(&out);
    // With no element open there is no current tag.
    EXPECT_THROW(producer.CurrentTag(), EListError);
    producer.WriteStartTag("A");
    producer.WriteStartTag("B");
    EXPECT_EQ(producer.CurrentTag(), "B");
    producer.WriteEscapedData("\"&'<>");
    producer.WriteEndTag();
    producer.WriteEndTag();
    EXPECT_TRUE(producer.Eof());
    // Data goes on the same line as its tag; only start tags that open a level and end tags end
    // with CR LF.
    EXPECT_EQ(out.Memory().toStdString(), "<A>\r\n  <B>&quot;&amp;&apos;&lt;&gt;</B>\r\n</A>\r\n");
}

TEST_F(PermaXmlTest, ProducerClosesEachTagAsItWasOpened)
{
    // Tags past 7 bits among 7-bit ones, nested either way: each end tag repeats its start tag's
    // bytes, and the innermost tag is given back as it was given, also in an error.
    const QString wide = QStringLiteral("Nüme");
    // X followed by a lone high surrogate, a tag name with no valid UTF-8 form; its end tag must
    // repeat its start tag's bytes, whatever UTF-8 conversion makes of the surrogate.
    const QString lone = QStringLiteral("X") + QChar(0xD800);
    // Longer than the room a tag is first narrowed in.
    const QString longAscii = QString(100, u'a');
    const QString longWide = QString(100, u'a') + QStringLiteral("ü");
    const struct {
        QStringList Tags;
        std::string Xml;
    } cases[] = {
        {{"A", wide, "B"}, "<A>\r\n  <Nüme>\r\n    <B>?</B>\r\n  </Nüme>\r\n</A>\r\n"},
        {{wide, "B", wide}, "<Nüme>\r\n  <B>\r\n    <Nüme>?</Nüme>\r\n  </B>\r\n</Nüme>\r\n"},
        {{wide, lone},
         "<Nüme>\r\n  <" + lone.toUtf8().toStdString() + ">?</" + lone.toUtf8().toStdString() + ">\r\n</Nüme>\r\n"},
        {{longAscii, "C"}, "<" + longAscii.toStdString() + ">\r\n  <C>?</C>\r\n</" + longAscii.toStdString() + ">\r\n"},
        {{"C", longWide}, "<C>\r\n  <" + longWide.toStdString() + ">?</" + longWide.toStdString() + ">\r\n</C>\r\n"},
        {{longWide, longAscii},
         "<" + longWide.toStdString() + ">\r\n  <" + longAscii.toStdString() + ">?</" + longAscii.toStdString() +
             ">\r\n</" + longWide.toStdString() + ">\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Tags.join(u'/').toStdString());
        QByteArray bytes;
        TPermaXMLProducer producer(&bytes);
        for (const QString& tag : c.Tags) {
            // The current tag is given back as it was passed in.
            producer.WriteStartTag(tag);
            EXPECT_EQ(producer.CurrentTag(), tag);
        }
        try {
            // The refused write names the innermost open tag in quotes.
            producer.WriteEscapedData(QString(QChar(1)));
            ADD_FAILURE() << "a control character was written";
        } catch (const EPermaError& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1Char('\'') + c.Tags.last() + QLatin1Char('\'')))
                << e.Message().toStdString();
        }
        // After the refused write the producer is still usable; WriteData writes the text as it
        // is.
        producer.WriteData(QStringLiteral("?"));
        // Closing in reverse order, each current tag is the one opened at that depth.
        for (qsizetype i = c.Tags.size() - 1; i >= 0; --i) {
            EXPECT_EQ(producer.CurrentTag(), c.Tags[i]);
            producer.WriteEndTag();
        }
        // Once every element is closed, both asking for the current tag and closing one more fail.
        EXPECT_THROW(producer.CurrentTag(), EListError);
        EXPECT_THROW(producer.WriteEndTag(), EListError);
        EXPECT_EQ(bytes.toStdString(), c.Xml);
    }
}

// Data goes as its UTF-8 with the five entities, in one piece or in runs between the characters
// that need more than a byte: short and long, 7-bit or not; a character XML cannot hold is
// refused wherever it stands, and nothing of the text is written.
TEST_F(PermaXmlTest, EscapedDataIsItsUtf8WithEntities)
{
    // A text of 64 blanks-free characters is followed by an entity, a two-byte letter or a NUL, so
    // that length too is covered by each way of writing.
    const QString sixtyFour(64, u'x');
    const struct {
        QString Data;
        std::string Xml;  // empty when refused
    } cases[] = {
        {QStringLiteral("Text 3 of 12"), "Text 3 of 12"},
        {QStringLiteral("a\tb\nc\rd"), "a\tb\nc\rd"},
        {QStringLiteral("x<y & 'z' > \"w\""), "x&lt;y &amp; &apos;z&apos; &gt; &quot;w&quot;"},
        {QStringLiteral("a&b"), "a&amp;b"},
        {QStringLiteral("'q'"), "&apos;q&apos;"},
        {QStringLiteral("\"q\""), "&quot;q&quot;"},
        {QStringLiteral("1>0"), "1&gt;0"},
        {QString(QChar(0x7F)) + QStringLiteral("~ "), "\x7F~ "},
        {QStringLiteral("caf\u00E9"), "caf\xC3\xA9"},
        {QStringLiteral("\u00E9&"), "\xC3\xA9&amp;"},
        {sixtyFour, sixtyFour.toStdString()},
        {sixtyFour + u'<', sixtyFour.toStdString() + "&lt;"},
        {sixtyFour + QChar(0xE9), sixtyFour.toStdString() + "\xC3\xA9"},
        {QStringLiteral("\U0001F600"), "\xF0\x9F\x98\x80"},
        {QString(), ""},
        {QStringLiteral("ab") + QChar(0x1F), {}},
        {QStringLiteral("ab") + QChar(0xD800) + QStringLiteral("cd"), {}},
        {QStringLiteral("ab") + QChar(0xFFFE), {}},
        {sixtyFour + QChar(0x00), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Data.toStdString());
        QByteArray bytes;
        TPermaXMLProducer producer(&bytes);
        producer.WriteStartTag(QStringLiteral("V"));
        const std::string before = bytes.toStdString();
        // Refused cases have an empty expected text and non-empty data; the empty string is
        // written as nothing, not refused.
        if (c.Xml.empty() && !c.Data.isEmpty()) {
            EXPECT_THROW(producer.WriteEscapedData(c.Data), EPermaError);
            // The refused text adds no bytes, not even the part before the bad character.
            EXPECT_EQ(bytes.toStdString(), before);
            continue;
        }
        producer.WriteEscapedData(c.Data);
        producer.WriteEndTag();
        // The end tag follows the data on the same line and is followed by CR LF.
        EXPECT_EQ(bytes.toStdString(), "<V>" + c.Xml + "</V>\r\n");
    }
}

}  // namespace
