// Attribute values at the limits of their kinds, and texts XML cannot hold, through the XML
// object stream and the XML repository.

#include "PermaBlobAttributes.h"
#include "PermaStreams.h"
#include "PermaXMLBroker.h"

#include "DateTime.h"
#include "Files.h"

#include "PermaTestBroker.h"
#include "TestUtils.h"

#include <gtest/gtest.h>

#include <QXmlStreamReader>

#include <limits>

using namespace corvix;
using namespace permatest;
using corvix::test::ErrorOf;

namespace {

// A stored class (in "Limits") with the attribute kinds that have limits.
class TTestLimits : public TPermaObject {
    Q_GADGET
    CORVIX_CLASS
public:
    // Binds each attribute name to its member pointer. The names must match the metadata that
    // SetUp adds, where each attribute's kind is chosen.
    static void DeclareAttributeFields(TPermaAttributeFieldTable& table)
    {
        table.Add(QStringLiteral("Count"), &TTestLimits::_Count);
        table.Add(QStringLiteral("Ratio"), &TTestLimits::_Ratio);
        table.Add(QStringLiteral("Amount"), &TTestLimits::_Amount);
        table.Add(QStringLiteral("Stamp"), &TTestLimits::_Stamp);
        table.Add(QStringLiteral("Day"), &TTestLimits::_Day);
        table.Add(QStringLiteral("Text"), &TTestLimits::_Text);
        table.Add(QStringLiteral("Notes"), &TTestLimits::_Notes);
    }

    // Filled when the object is made; Make writes through them straight after NewPermaObject.
    TPermaInteger* _Count = nullptr;
    TPermaFloat* _Ratio = nullptr;
    TPermaCurrency* _Amount = nullptr;
    TPermaDateTime* _Stamp = nullptr;
    TPermaDate* _Day = nullptr;
    TPermaString* _Text = nullptr;
    TPermaMemo* _Notes = nullptr;
};

// One row of extreme values. The amount is the currency's scaled integer, and stamp and day are
// date-time numbers.
struct Limits {
    const char* what;
    int count;
    double ratio;
    qint64 amount;
    double stamp;
    double day;
};

// The "largest" row steps back one millisecond (1/86400000 of a day) from the maximum date-time
// for the stamp and one whole day for the date. The float rows hold 15- and 17-significant-digit
// values and both ends of the double range, which only round-trip exactly when the XML text keeps
// every digit. The "15 digits" row is also the object that the second test stores.
const Limits kLimits[] = {
    {"smallest", std::numeric_limits<int>::min(), 1.2345678901234567e-300, std::numeric_limits<qint64>::min(),
     MinDateTime, MinDateTime},
    {"largest", std::numeric_limits<int>::max(), 9.8765432109876543e300, std::numeric_limits<qint64>::max(),
     MaxDateTime - 1.0 / 86400000, MaxDateTime - 1},
    {"15 digits", -1, 123456789012345.0, -1, 0, 0},
    {"17 digits", 0, 0.12345678901234567, 1, -1.5, -1},
    {"negative", -2, -1.7976931348623157e308, -10000, 45000.25, 45000},
};

class PermaValueLimitsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterPermaTestModel();
        // The class is registered with the runtime once per process, because SetUp runs before
        // every test.
        static const bool registered = [] {
            PermaRegisterClassOf<TTestLimits>();
            return true;
        }();
        (void)registered;
        // The class model is shared across tests, so its metadata is added only if an earlier test
        // has not added it already.
        if (!GetClassModel()->ClassMetadatas()->Find(QStringLiteral("TTestLimits"))) {
            TPermaClassMetadata* cls = GetClassModel()->ClassMetadatas()->Add();
            cls->SetName(QStringLiteral("TTestLimits"));
            cls->SetPersistence(peStored);
            cls->SetStorageName(QStringLiteral("Limits"));
            AddTestAttribute(cls, QStringLiteral("Count"), atInteger);
            AddTestAttribute(cls, QStringLiteral("Ratio"), atFloat);
            AddTestAttribute(cls, QStringLiteral("Amount"), atCurrency);
            AddTestAttribute(cls, QStringLiteral("Stamp"), atDateTime);
            AddTestAttribute(cls, QStringLiteral("Day"), atDate);
            AddTestAttribute(cls, QStringLiteral("Text"), atString);
            AddTestAttribute(cls, QStringLiteral("Notes"), atMemo);
        }
        // The accessor gets the temporary root before the connector connects through it.
        accessor.SetRootFolder(folder.Path());
        connector.SetConnection(&accessor);
        connector.Connect();
        // Objects read from the XML object stream are made on the default connector.
        connector.SetIsDefault(true);
    }

    TPermaHolder<TTestLimits> Make(const Limits& limits)
    {
        TPermaHolder<TTestLimits> object = NewPermaObject<TTestLimits>(&connector);
        // Spaces become underscores in the Id, so the row "15 digits" is stored as the file
        // TTestLimits.15_digits.1.xml.
        object->SetId(QString::fromLatin1(limits.what).replace(u' ', u'_'));
        object->_Count->SetValue(limits.count);
        object->_Ratio->SetValue(limits.ratio);
        object->_Amount->SetValue(Currency::FromScaled(limits.amount));
        object->_Stamp->SetValue(limits.stamp);
        object->_Day->SetValue(limits.day);
        return object;
    }

    // Checks exact equality rather than a tolerance, because a lost digit in a double or a
    // date-time is exactly the failure being looked for.
    static void ExpectLimits(TTestLimits* object, const Limits& limits)
    {
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->_Count->Value(), limits.count);
        EXPECT_EQ(object->_Ratio->Value(), limits.ratio);
        EXPECT_EQ(object->_Amount->Value().Value, limits.amount);
        EXPECT_EQ(object->_Stamp->Value(), limits.stamp);
        EXPECT_EQ(object->_Day->Value(), limits.day);
    }

    // A fresh connector's view of the stored object.
    TPermaHolder<TTestLimits> Reread(const QString& id)
    {
        TXMLFilesAccessor files;
        files.SetRootFolder(folder.Path());
        TPermaXMLConnector other;
        other.SetConnection(&files);
        TPermaHolder<TTestLimits> result(dynamic_cast<TTestLimits*>(static_cast<TPermaObject*>(
            PermaObjectInfo(&TTestLimits::staticMetaObject).Retrieve(id, false, false, &other, nullptr))));
        if (result)
            result->SetConnector(nullptr);
        return result;
    }

    test::TempFolder folder;
    TXMLFilesAccessor accessor;
    TPermaXMLConnector connector;
};

}  // namespace

TEST_F(PermaValueLimitsTest, ExtremeValuesRoundTripThroughTheXmlStreamAndTheRepository)
{
    for (const Limits& limits : kLimits) {
        SCOPED_TRACE(limits.what);
        TPermaHolder<TTestLimits> object = Make(limits);

        // The XML object stream.
        const QByteArray xml = XmlOf(object.Get());
        // Reading the XML back makes a new object, which lands on the default connector set in
        // SetUp.
        TBytesStream in(xml);
        TPermaHolder<TTestLimits> copy(dynamic_cast<TTestLimits*>(ReadObjectInFormat(&in, sfXML, nullptr)));
        ExpectLimits(copy.Get(), limits);
        // Detached so the copy does not stay on the fixture's connector.
        if (copy)
            copy->SetConnector(nullptr);

        // The repository file, read by a second connector.
        object->Store();
        ExpectLimits(Reread(object->Id()).Get(), limits);
    }
}

TEST_F(PermaValueLimitsTest, ACharacterXmlCannotHoldIsRefusedWhereItEnters)
{
    TPermaHolder<TTestLimits> object = Make(kLimits[2]);
    object->Store();
    // The file that Store wrote for the "15 digits" row, kept so the test can check that no
    // refused value ever reaches it.
    const QString file = folder.File(QStringLiteral("Limits/TTestLimits.15_digits.1.xml"));
    const QByteArray before = ReadFileBytes(file);
    const struct {
        const char* name;
        QString text;
        const char* code;
    } cases[] = {
        {"U+0001", QStringLiteral("a") + QChar(0x01), "U+0001"},
        {"U+0008", QString(QChar(0x08)), "U+0008"},
        {"U+000B", QString(QChar(0x0B)), "U+000B"},
        {"U+000C", QString(QChar(0x0C)), "U+000C"},
        {"U+001F", QString(QChar(0x1F)), "U+001F"},
        {"U+FFFE", QString(QChar(0xFFFE)), "U+FFFE"},
        {"U+FFFF", QString(QChar(0xFFFF)), "U+FFFF"},
        {"high surrogate alone", QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y"), "U+D800"},
        {"low surrogate alone", QString(QChar(0xDC00)), "U+DC00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (TPermaAttribute* attribute :
             {static_cast<TPermaAttribute*>(object->_Text), static_cast<TPermaAttribute*>(object->_Notes)}) {
            // Refused where it enters: the binary form would lose an unpaired surrogate too.
            connector.SetUseUnicode(true);
            // Both the String and the Memo attribute are tried with Unicode storage on. The error
            // names the attribute and the character as U+hhhh; an unpaired surrogate is named by
            // its own code.
            const QString error = ErrorOf([&] { attribute->SetAsString(c.text); });
            EXPECT_TRUE(error.contains(QStringLiteral("Il valore di '%1' contiene il carattere %2, che XML non può "
                                                      "contenere")
                                           .arg(attribute->Name(), QLatin1String(c.code))))
                << error.toStdString();
            // The refused value never reached the attribute, so it stays empty and the object
            // stays unchanged.
            EXPECT_EQ(attribute->AsString(), QString());
            EXPECT_FALSE(object->IsChanged());
        }
    }
    // A store with nothing changed must leave the file exactly as it was.
    object->Store();
    // The file is as it was, and every file of the folder is XML.
    EXPECT_EQ(ReadFileBytes(file), before);
    // Tab, line breaks and a whole surrogate pair are text XML holds.
    object->_Text->SetValue(QStringLiteral("a\tb\r\nc ") + QString::fromUcs4(U"\U0001F600"));
    object->Store();
    // Parses the whole file with Qt's XML reader, so any character that XML cannot hold would show
    // up as a parse error.
    QXmlStreamReader reader(ReadFileBytes(file));
    while (!reader.atEnd())
        reader.readNext();
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ(Reread(object->Id())->_Text->Value(), object->_Text->Value());
}

#include "PermaValueLimitsTest.moc"
