/*
 * Tests the persistent object base: creation through a connector, reference counting, Id and
 * change tracking, owners, assignment and cloning, the binary and XML forms and the conversion
 * between them, model-driven attributes, lookups and the caching of class info. TTrackedObject
 * counts destructions and records its hooks, with static Initialize and Finalize callbacks that
 * can throw. TUnmodelled, TLateTrainee and TTestHolder cover a class without metadata, a late
 * registration and attributes that exist only in the model. SetUp registers the classes once per
 * process, resets the statics and adds the TTestHolder metadata when the model lacks it.
 */
#include "PermaNotifiers.h"
#include "PermaObject.h"
#include "PermaStreams.h"
#include "PermaXml.h"
#include "db/Params.h"

#include "PermaTestBroker.h"
#include "TestUtils.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QScopeGuard>
#include <QScopedValueRollback>

using namespace corvix;
using namespace permatest;
using corvix::test::ErrorOf;

namespace {

// Records its hooks and how many instances went.
class TTrackedObject : public TPermaObject {
    Q_GADGET
    CORVIX_CLASS
public:
    // Shared across instances and reset in SetUp, so each test counts only its own destructions.
    static inline int destroyed = 0;
    // Called from Initialize or Finalize when set; a throw there tests how those failures are
    // wrapped.
    static inline std::function<void()> onInitialize;
    static inline std::function<void()> onFinalize;
    QStringList hooks;
    // The owned objects whose changes reached this owner, in order.
    QList<TPermaObject*> ownedChanges;

    ~TTrackedObject() override { ++destroyed; }

    // Returns echo 1 when params is given and echo 0 for null; Q_INVOKABLE lets Invoke find it by
    // name.
    Q_INVOKABLE QString Echo(corvix::TParams* params) { return QStringLiteral("echo %1").arg(params ? 1 : 0); }

protected:
    void Initialize() override
    {
        hooks << "Initialize";
        if (onInitialize)
            onInitialize();
    }
    void Finalize() override
    {
        hooks << "Finalize";
        if (onFinalize)
            onFinalize();
    }
    void AfterCreate() override { hooks << "AfterCreate"; }
    void AfterAddRef() override { hooks << "AfterAddRef"; }
    void BeforeRelease() override { hooks << "BeforeRelease"; }
    void OwnedObjectChanged(TPermaObject* object) override { ownedChanges << object; }
};

// A class that has attribute fields but no class metadata in the model.
class TUnmodelled : public TPermaObject {
    // Declares a Name field, yet without metadata the object gets no Name attribute (see
    // StoringAClassWithoutModelRaises).
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TUnmodelled, (TPermaString, Name))
};

// A descendant of TTestEmployee whose info is registered by the test that needs it.
class TLateTrainee : public TTestEmployee {
    // Not registered in SetUp, so ClassInfoFollowsALaterRegistration can see it before and after
    // registering it.
    Q_GADGET
    CORVIX_CLASS
    CORVIX_ATTRIBUTES(TLateTrainee, (TPermaString, Mentor))
};

// A class whose object-valued, blob and date attributes exist in the model only: enough for
// the conversion between the binary and the XML form.
class TTestHolder : public TPermaObject {
    Q_GADGET
    CORVIX_CLASS
};

// The model is shared, so the Find guard keeps repeated SetUp calls from adding TTestHolder twice.
void AddHolderModel()
{
    TPermaClassMetadatas* classes = GetClassModel()->ClassMetadatas();
    if (classes->Find("TTestHolder"))
        return;
    TPermaClassMetadata* holder = classes->Add();
    holder->SetName("TTestHolder");
    AddTestAttribute(holder, "Part", atPart)->SetObjectClassName("TTestPerson");
    AddTestAttribute(holder, "Items", atParts)->SetObjectClassName("TTestPerson");
    AddTestAttribute(holder, "Ref", atReference)->SetObjectClassName("TTestPerson");
    AddTestAttribute(holder, "Blob", atBlob);
    AddTestAttribute(holder, "When", atDateTime);
    // An attribute of unknown kind, which the conversion drops (see
    // ObjectValuedAttributesConvertBetweenTheForms).
    AddTestAttribute(holder, "Lost", atUnknown);
}

class PermaObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterPermaTestModel();
        static const bool registered = [] {
            PermaRegisterClassOf<TTrackedObject>();
            PermaRegisterClassOf<TUnmodelled>();
            PermaRegisterClassOf<TTestHolder>();
            return true;
        }();
        (void)registered;
        // Clearing the statics keeps one test's count or throwing callback from reaching the next.
        TTrackedObject::destroyed = 0;
        TTrackedObject::onInitialize = {};
        TTrackedObject::onFinalize = {};
        AddHolderModel();
    }

    TPermaTestConnector connector;
};

// The object's binary form; tests compare these bytes to check that two objects write alike.
QByteArray Written(TPermaObject* object)
{
    TMemoryStream stream;
    WriteObjectToStream(&stream, object);
    return stream.Memory();
}

// Reads one object from UTF-8 XML; dynamic_cast gives null for an object of another class, and the
// holder is then empty.
TPermaHolder<TTestPerson> ReadXml(const QString& xml, TPermaConnector* connector)
{
    TBytesStream stream(xml.toUtf8());
    auto* made = dynamic_cast<TTestPerson*>(ReadObjectInFormat(&stream, sfXML, nullptr));
    return TPermaHolder<TTestPerson>(made);
}

}  // namespace

TEST_F(PermaObjectTest, CreationNeedsAConnectorAndBuildsTheAttributes)
{
    // With no connector given and no default connector alive, creation is refused.
    EXPECT_EQ(ErrorOf([] { NewPermaObject<TTestPerson>(); }), "EPermaError: Connettore non assegnato");
    // While byDefault lives, NewPermaObject without a connector uses it.
    TDefaultTestConnector byDefault;
    int created = 0;
    TPermaObjectNotifier notifier(&TTestPerson::staticMetaObject);
    notifier.OnObjectCreated = [&](TPermaObject*) { ++created; };

    TPermaHolder<TTestPerson> person = NewPermaObject<TTestPerson>();
    EXPECT_EQ(person->Connector(), byDefault.Get());
    EXPECT_EQ(person->RefCount(), 1);
    ASSERT_NE(person->Name_, nullptr);
    EXPECT_EQ(person->Name_->Owner(), person.Get());
    EXPECT_EQ(person->Active_->Name(), "Active");
    EXPECT_TRUE(person->Active_->Value());  // its metadata default
    EXPECT_FALSE(person->IsChanged());
    // FindAttribute ignores case: age finds Age_.
    EXPECT_EQ(person->FindAttribute("age"), person->Age_);
    EXPECT_EQ(created, 1);

    TPermaHolder<TTestEmployee> employee = NewPermaObject<TTestEmployee>(&connector);
    EXPECT_EQ(employee->Connector(), &connector);
    ASSERT_NE(employee->Badge_, nullptr);
    EXPECT_NE(employee->Name_, nullptr);
    // The class notifier also hears a descendant being created.
    EXPECT_EQ(created, 2);
}

TEST_F(PermaObjectTest, InitializationFailuresAreWrapped)
{
    TTrackedObject::onInitialize = [] { throw EConvertError("bad"); };
    try {
        NewPermaObject<TTrackedObject>(&connector);
        FAIL();
    } catch (const EPermaError& e) {
        // A foreign exception from Initialize is wrapped in EPermaError with the original kept,
        // and the half-made object is destroyed.
        EXPECT_EQ(e.Message(), "Inizializzazione fallita per l'oggetto della classe TTrackedObject: \"bad\"");
        ASSERT_NE(e.OriginalException(), nullptr);
    }
    EXPECT_EQ(TTrackedObject::destroyed, 1);
    // EAbort from Initialize passes through unwrapped.
    TTrackedObject::onInitialize = [] { Abort(); };
    EXPECT_THROW(NewPermaObject<TTrackedObject>(&connector), EAbort);
}

TEST_F(PermaObjectTest, FreeGivesBackOneCountAndDestroysAtZero)
{
    TTrackedObject* object =
        static_cast<TTrackedObject*>(TPermaObject::Create(&TTrackedObject::staticMetaObject, &connector));
    // Create runs Initialize, then AfterCreate, and leaves a count of 1.
    EXPECT_EQ(object->hooks, QStringList({"Initialize", "AfterCreate"}));
    EXPECT_EQ(object->AddRef(), 2);
    // Free gives back one count, here from 2 to 1, and the object stays.
    object->Free();
    EXPECT_EQ(TTrackedObject::destroyed, 0);
    EXPECT_EQ(object->RefCount(), 1);
    EXPECT_EQ(object->Release(), 0);
    EXPECT_EQ(object->Release(), 0);  // never below 0, never destroyed by a release
    EXPECT_EQ(TTrackedObject::destroyed, 0);
    // Free once the count is 0 destroys the object.
    object->Free();
    EXPECT_EQ(TTrackedObject::destroyed, 1);

    auto* counted = static_cast<TTrackedObject*>(TPermaObject::Create(&TTrackedObject::staticMetaObject, &connector));
    // The interface counting destroys when it reaches 0: 1 to 2, then back to 1 and to 0.
    counted->IntfAddRef();
    EXPECT_EQ(counted->IntfRelease(), 1);
    EXPECT_EQ(counted->IntfRelease(), 0);
    EXPECT_EQ(TTrackedObject::destroyed, 2);
}

TEST_F(PermaObjectTest, FinalizationFailuresAreWrappedAndTheObjectStillGoes)
{
    TTrackedObject::onFinalize = [] { throw EConvertError("late"); };
    auto* object = static_cast<TTrackedObject*>(TPermaObject::Create(&TTrackedObject::staticMetaObject, &connector));
    object->SetId("X");
    // The Finalize error is wrapped with the object's class and Id, and the object is destroyed
    // anyway.
    EXPECT_EQ(ErrorOf([&] { object->Free(); }),
              "EPermaError: Finalizzazione fallita per l'oggetto TTrackedObject('X'): \"late\"");
    EXPECT_EQ(TTrackedObject::destroyed, 1);
}

TEST_F(PermaObjectTest, IdentityAndIdChanges)
{
    TPermaHolder<TTestPerson> person = NewPermaObject<TTestPerson>(&connector);
    QStringList ids;
    person->OnIdChanged = [&](TPermaObject*, const QString& id) { ids << id; };
    EXPECT_TRUE(person->IsDefault());
    // Setting an empty Id when the Id is already empty fires no OnIdChanged and marks nothing
    // changed.
    person->SetId("");
    EXPECT_TRUE(ids.isEmpty());
    EXPECT_FALSE(person->IsChanged());
    person->SetId("A");
    EXPECT_EQ(ids, QStringList({"A"}));
    EXPECT_TRUE(person->IsChanged());
    EXPECT_FALSE(person->IsDefault());
    EXPECT_TRUE(person->IsIdChanged());
    EXPECT_FALSE(person->IsPersistent());
    // The name path joins the class and the Id with a dot.
    EXPECT_EQ(person->GetNamePath(), "TTestPerson.A");
    EXPECT_EQ(person->Caption(), "A");
    // EqualsSignature compares the class and current Id, with case mattering. The persistent
    // version fails until a persistent Id is set.
    EXPECT_TRUE(person->EqualsSignature("TTestPerson", "A"));
    EXPECT_FALSE(person->EqualsSignature("TTestPerson", "a"));
    EXPECT_FALSE(person->EqualsPersistentSignature("TTestPerson", "A"));

    person->Unchanged();
    person->SetPersistentId("P");  // the Id follows without a change mark
    EXPECT_EQ(person->Id(), "P");
    EXPECT_FALSE(person->IsChanged());
    EXPECT_TRUE(person->EqualsPersistentSignature("TTestPerson", "P"));
}

TEST_F(PermaObjectTest, CheckIdGeneratesOrRefuses)
{
    TPermaHolder<TTestPerson> person = NewPermaObject<TTestPerson>(&connector);
    // With no OnGenerateId handler, CheckId makes an Id of 32 upper-case hex digits and does not
    // mark the object changed.
    person->CheckId();
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{32}$").match(person->Id()).hasMatch()) << person->Id().toStdString();
    EXPECT_FALSE(person->IsChanged());

    // OnGenerateId supplies the Id instead.
    connector.OnGenerateId = [](TObject*, TPermaObject*, QString& id) { id = "GEN"; };
    TPermaHolder<TTestPerson> other = NewPermaObject<TTestPerson>(&connector);
    other->CheckId();
    EXPECT_EQ(other->Id(), "GEN");

    // An Id made of whitespace is refused, not replaced.
    other->SetId(" \t");
    EXPECT_EQ(ErrorOf([&] { other->CheckId(); }),
              "EPermaError: Id non valido (' \t') per l'oggetto della classe TTestPerson");
    // A generator that leaves the Id empty makes CheckId refuse the empty Id.
    connector.OnGenerateId = [](TObject*, TPermaObject*, QString&) {};
    TPermaHolder<TTestPerson> empty = NewPermaObject<TTestPerson>(&connector);
    EXPECT_EQ(ErrorOf([&] { empty->CheckId(); }),
              "EPermaError: Id non valido ('') per l'oggetto della classe TTestPerson");
}

TEST_F(PermaObjectTest, ChangeTrackingAndOwnedObjects)
{
    TPermaHolder<TTestPerson> person = NewPermaObject<TTestPerson>(&connector);
    int changes = 0;
    person->OnChange = [&](TPermaObject*) { ++changes; };
    // Changes made while changes are disabled neither mark the object nor fire OnChange.
    person->DisableChanges();
    person->Age_->SetValue(4);
    person->EnableChanges();
    person->EnableChanges();  // one more than disabled: stays enabled
    EXPECT_FALSE(person->ChangesDisabled());
    EXPECT_FALSE(person->IsChanged());
    EXPECT_EQ(changes, 0);
    person->Age_->SetValue(5);
    EXPECT_TRUE(person->IsChanged());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(person->ChangeCount(), 1);
    // SetIsChanged(false) also clears the mark on the attributes.
    person->SetIsChanged(false);
    EXPECT_FALSE(person->Age_->IsChanged());

    // The owner comes from Create and is handed to a holder so it is released at the end.
    auto* owner = static_cast<TTrackedObject*>(TPermaObject::Create(&TTrackedObject::staticMetaObject, &connector));
    TPermaHolder<TTrackedObject> ownerHolder(owner);
    // Once linked, the person's changes mark the owner changed and reach its OwnedObjectChanged.
    person->SetOwnerLink(owner, nullptr);
    EXPECT_TRUE(person->IsOwned());
    person->Name_->SetValue("x");
    EXPECT_TRUE(owner->IsChanged());
    EXPECT_EQ(owner->ownedChanges, QList<TPermaObject*>({person.Get()}));
    person->ClearOwnerLink();
    EXPECT_FALSE(person->IsOwned());
}

TEST_F(PermaObjectTest, AssignCopiesFromTheClassOrADescendant)
{
    TPermaHolder<TTestEmployee> employee = NewPermaObject<TTestEmployee>(&connector);
    employee->Name_->SetValue("Ann");
    employee->Badge_->SetValue("B7");
    employee->SetId("E1");
    TPermaHolder<TTestPerson> person = NewPermaObject<TTestPerson>(&connector);
    // Assigning from a descendant copies the attributes but not the Id.
    person->Assign(employee.Get());
    EXPECT_EQ(person->Name_->Value(), "Ann");
    EXPECT_EQ(person->Id(), "");

    TPermaHolder<TTestEmployee> target = NewPermaObject<TTestEmployee>(&connector);
    target->Assign(person.Get());  // a parent class: nothing
    EXPECT_EQ(target->Name_->Value(), "");

    // Clone copies the Id as well, and keeps the class and the connector.
    TPermaHolder<TPermaObject> clone(employee->Clone());
    auto* copy = dynamic_cast<TTestEmployee*>(clone.Get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Id(), "E1");
    EXPECT_EQ(copy->Badge_->Value(), "B7");
    EXPECT_EQ(copy->Connector(), &connector);
}

TEST_F(PermaObjectTest, BinaryFormWritesOnlyMandatoryOrChangedAttributes)
{
    TPermaHolder<TTestPerson> person = NewPermaObject<TTestPerson>(&connector);
    QByteArray expected;
    // A fresh object writes only its class name, preceded by its length 11, and the bytes shown
    // after it. No attribute is written while none is mandatory or changed.
    expected.append(char(11)).append("TTestPerson").append(char(0)).append(char(vaNull)).append(char(vaNull));
    EXPECT_EQ(Written(person.Get()), expected);

    person->SetId("P1");
    person->Name_->SetValue("Zoë");
    // Values that test the range of each kind: a negative number beyond 16 bits, a fraction, a
    // non-ASCII name and a boolean off its default.
    person->Age_->SetValue(-70000);
    person->Weight_->SetValue(72.5);
    person->Salary_->SetAsFloat(1234.5678);
    person->Active_->SetValue(false);
    person->Kind_->SetValue(2);
    const QByteArray written = Written(person.Get());
    TBytesStream stream(written);
    // Reading the bytes back gives an unchanged copy that writes the same bytes.
    TPermaHolder<TPermaObject> read(static_cast<TPermaObject*>(ReadObjectFromStream(&stream, nullptr, &connector)));
    auto* copy = dynamic_cast<TTestPerson*>(read.Get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Connector(), &connector);
    EXPECT_EQ(copy->Id(), "P1");
    EXPECT_FALSE(copy->IsChanged());
    EXPECT_EQ(Written(copy), written);
}

// The XML form writes numbers with a full stop in any locale; booleans read TRUE in any case.
TEST_F(PermaObjectTest, XmlFormRoundTripsInAnyLocale)
{
    // Italian settings use a comma for decimals; the XML must still write a full stop.
    TScopedFormatSettings italian(test::ItalianFormatSettings());
    TDefaultTestConnector byDefault;
    TPermaHolder<TTestPerson> person = NewPermaObject<TTestPerson>();
    // The Id and the Name hold markup characters, which must come out escaped.
    person->SetId("P&1");
    person->Name_->SetValue("a<b");
    person->Weight_->SetValue(72.5);
    person->Salary_->SetAsFloat(1234.5);
    person->Active_->SetValue(false);
    const QString xml = QString::fromUtf8(XmlOf(person.Get()));
    EXPECT_TRUE(xml.contains("<Id>P&amp;1</Id>")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("<Name>a&lt;b</Name>")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("<Weight>72.5</Weight>")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("<Salary>1234.5</Salary>")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("<Active>FALSE</Active>")) << xml.toStdString();
    // Age was never changed, so it is not written.
    EXPECT_FALSE(xml.contains("<Age>")) << xml.toStdString();

    TPermaHolder<TTestPerson> copy = ReadXml(xml, byDefault.Get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(Written(copy.Get()), Written(person.Get()));

    // Reading accepts a comma decimal, skips an unknown element together with its children, and
    // leaves an absent Id empty.
    TPermaHolder<TTestPerson> fromText = ReadXml(
        "<TTestPerson><Weight>1,25</Weight><Active>true</Active><Unknown><Deep>1</Deep></Unknown>"
        "<Age>7</Age></TTestPerson>",
        byDefault.Get());
    EXPECT_EQ(fromText->Id(), "");
    EXPECT_EQ(fromText->Weight_->Value(), 1.25);
    EXPECT_TRUE(fromText->Active_->Value());
    EXPECT_EQ(fromText->Age_->Value(), 7);
    // Only TRUE, in any case, reads as true; yes reads as false.
    TPermaHolder<TTestPerson> falsy = ReadXml("<TTestPerson><Active>yes</Active></TTestPerson>", byDefault.Get());
    EXPECT_FALSE(falsy->Active_->Value());

    TPermaHolder<TTestPerson> anonymous = NewPermaObject<TTestPerson>();
    // An empty Id writes no Id element.
    EXPECT_FALSE(XmlOf(anonymous.Get()).contains("<Id>"));
}

// Nested objects (parts and references), collections, bytes and dates convert both ways.
TEST_F(PermaObjectTest, ObjectValuedAttributesConvertBetweenTheForms)
{
    const QString xml =
        "<TTestHolder><Id>H</Id>"
        "<Part><TTestPerson><Id>P</Id><Age>3</Age></TTestPerson></Part>"
        "<Items><TTestPerson><Id>A</Id></TTestPerson><TTestPerson><Id>B</Id>"
        "<Name>b</Name></TTestPerson></Items>"
        "<Ref><TTestPerson><Id>R</Id></TTestPerson></Ref>"
        "<Blob>0A0BFF</Blob><When>20200102030405006</When></TTestHolder>";
    // The XML is handed over as UTF-16 bytes, two per character.
    TBytesStream text(QByteArray(reinterpret_cast<const char*>(xml.utf16()), xml.size() * 2));
    TMemoryStream binary;
    ConvertXmlToBinary(&text, &binary);
    binary.SetPosition(0);
    TMemoryStream back;
    ConvertBinaryToXml(&binary, &back);
    QString produced = QString::fromUtf8(back.Memory());
    // Whitespace between tags is removed so that indentation does not affect the comparison.
    produced.replace(QRegularExpression(">\\s+<"), "><");
    EXPECT_EQ(produced.trimmed(), xml);

    // Lost has an unknown kind and is dropped, while an empty Blob is kept.
    const QString unknown = "<TTestHolder><Lost>whatever</Lost><Blob></Blob></TTestHolder>";
    TBytesStream unknownText(QByteArray(reinterpret_cast<const char*>(unknown.utf16()), unknown.size() * 2));
    TMemoryStream unknownBinary;
    ConvertXmlToBinary(&unknownText, &unknownBinary);
    unknownBinary.SetPosition(0);
    TMemoryStream unknownBack;
    ConvertBinaryToXml(&unknownBinary, &unknownBack);
    produced = QString::fromUtf8(unknownBack.Memory());
    produced.replace(QRegularExpression(">\\s+<"), "><");
    EXPECT_EQ(produced.trimmed(), "<TTestHolder><Blob></Blob></TTestHolder>");
}

TEST_F(PermaObjectTest, AnUnknownValueTagIsAStreamError)
{
    TMemoryStream binary;
    {
        // The writer lives in its own block so it is finished before the stream is rewound and
        // read.
        TPermaWriter writer(&binary);
        writer.WriteStr("TTestHolder");
        writer.WriteStr("H");
        writer.WriteStr("Blob");
        // A set where an attribute value is expected; the converter names the tag in its error.
        writer.WriteSet({"a"});
        writer.WriteListEnd();
        writer.WriteListEnd();
    }
    binary.SetPosition(0);
    TMemoryStream xml;
    EXPECT_EQ(ErrorOf([&] { ConvertBinaryToXml(&binary, &xml); }),
              "EPermaStreamError: Tipo di valore non valido: 'vaSet'");
}

TEST_F(PermaObjectTest, StoringAClassWithoutModelRaises)
{
    TPermaHolder<TUnmodelled> object = NewPermaObject<TUnmodelled>(&connector);
    // Without class metadata no attribute is made, and writing the object refuses the class.
    EXPECT_EQ(object->Name_, nullptr);
    EXPECT_EQ(ErrorOf([&] { Written(object.Get()); }),
              "EPermaError: Metadata non trovati nel modello per la classe TUnmodelled");
}

TEST_F(PermaObjectTest, AMemberRenamedInTheModelIsLookedUpByItsNewName)
{
    // Each object of a class finds its members' fields again once a member's name changed: made,
    // written, marked unchanged and freed. The names are given as texts of their own each time.
    TPermaAttributeMetadata* name = GetModelClassMetadata("TTestPerson")->AttributeMetadatas()->Find("Name");
    // The model is shared across tests; the guard puts the member's name back when the test ends.
    const auto restore = qScopeGuard([name] { name->SetName(QStringLiteral("Name")); });
    const auto xmlOf = [this](const QString& id) {
        TPermaHolder<TTestEmployee> employee = NewPermaObject<TTestEmployee>(&connector);
        employee->SetId(id);
        // Under some of the renamed names Name_ is not made, so it is set only when present.
        if (employee->Name_)
            employee->Name_->SetValue("n");
        employee->Badge_->SetValue("b");
        QByteArray xml;
        AppendObjectXml(xml, employee.Get());
        employee->Unchanged();
        EXPECT_FALSE(employee->IsChanged());
        return xml.toStdString();
    };
    // Each case renames the model's Name member. A name equal to Name, even built from pieces or
    // spelled NAME, finds the field again; NAME is also written as the element name. Nickname and
    // an empty name do not find it.
    const struct {
        QString Name;
        std::string Xml;
    } cases[] = {
        {QStringLiteral("Na") + QStringLiteral("me"),
         "<TTestEmployee><Id>a</Id><Badge>b</Badge><Name>n</Name></TTestEmployee>"},
        {QStringLiteral("Nick") + QStringLiteral("name"), "<TTestEmployee><Id>a</Id><Badge>b</Badge></TTestEmployee>"},
        {QStringLiteral("NA") + QStringLiteral("ME"),
         "<TTestEmployee><Id>a</Id><Badge>b</Badge><NAME>n</NAME></TTestEmployee>"},
        {QString(), "<TTestEmployee><Id>a</Id><Badge>b</Badge></TTestEmployee>"},
        {QStringLiteral("Name"), "<TTestEmployee><Id>a</Id><Badge>b</Badge><Name>n</Name></TTestEmployee>"},
    };
    // An indentation of 0 puts the XML on one line, so it compares as a plain string.
    QScopedValueRollback<quint8> oneLine(XmlIndentationSize, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        name->SetName(c.Name);
        EXPECT_EQ(xmlOf("a"), c.Xml);
        // Asked twice so that an answer remembered for the first object must still hold for the
        // second.
        EXPECT_EQ(xmlOf("a"), c.Xml);
    }
}

// The attributes an object makes from the model sit in one block of its own, follow it and go
// with it. A member that cannot be made (a default its kind cannot read, a field of another
// class, a type without a class) refuses the object with its own error, and what was made of it
// goes too.
TEST_F(PermaObjectTest, ModelledAttributesAreMadeInTheObjectsBlock)
{
    {
        TPermaHolder<TTestEmployee> employee = NewPermaObject<TTestEmployee>(&connector);
        TPermaHolder<TTestEmployee> other = NewPermaObject<TTestEmployee>(&connector);
        // Every modelled attribute of the employee, own or inherited, sits in the object's block
        // and is owned by it.
        const TPermaAttribute* attributes[] = {employee->Name_,   employee->Age_,  employee->Weight_, employee->Salary_,
                                               employee->Active_, employee->Kind_, employee->Badge_};
        for (const TPermaAttribute* attribute : attributes) {
            ASSERT_NE(attribute, nullptr);
            EXPECT_TRUE(attribute->InObjectBlock()) << attribute->Name().toStdString();
            EXPECT_EQ(attribute->Owner(), employee.Get());
        }
        EXPECT_EQ(other->Badge_->Owner(), other.Get());
        employee->Weight_->SetValue(2.5);
        EXPECT_TRUE(employee->IsChanged());
        EXPECT_FALSE(other->IsChanged());
        EXPECT_TRUE(employee->Active_->Value());  // its metadata default
    }
    TPermaClassMetadata* person = GetModelClassMetadata("TTestPerson");
    TPermaAttributeMetadata* age = person->AttributeMetadatas()->Find("Age");
    TPermaAttributeMetadata* weight = person->AttributeMetadatas()->Find("Weight");
    // mend undoes each break; the scope guard runs it once more when the test ends.
    const auto mend = [&] {
        age->SetDefaultValue(QString());
        weight->SetAttributeType(atFloat);
    };
    const auto mended = qScopeGuard(mend);
    const struct {
        const char* What;
        std::function<void()> Break;
        std::string Error;
    } cases[] = {
        {"default", [&] { age->SetDefaultValue("many"); },
         "EPermaConversionError: Errore nel convertire il valore per l'attributo TPermaInteger('Age'): \"'many' is "
         "not a valid integer value\""},
        {"class", [&] { weight->SetAttributeType(atString); }, "EInvalidCast: Invalid class typecast"},
        {"type", [&] { weight->SetAttributeType(atUnknown); }, "EPermaError: Tipo non supportato: Unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        c.Break();
        EXPECT_EQ(ErrorOf([&] { NewPermaObject<TTestEmployee>(&connector); }).toStdString(), c.Error);
        mend();
    }
    // After mending, objects are made as before.
    EXPECT_EQ(NewPermaObject<TTestEmployee>(&connector)->Weight_->Value(), 0);
    // The block's room is the class's, found with its fields: a member whose type changed since
    // is made where it fits, in the block or on the heap, as whole as the others.
    TPermaHolder<TTestEmployee> employee = NewPermaObject<TTestEmployee>(&connector);
    employee->Weight_->SetValue(1.5);
    EXPECT_EQ(employee->Weight_->Owner(), employee.Get());
    EXPECT_EQ(employee->Weight_->Value(), 1.5);
    EXPECT_TRUE(employee->Name_->InObjectBlock());
}

TEST_F(PermaObjectTest, AConnectorThatIsNoneIsRefusedWhenAskedFor)
{
    TPermaHolder<TTestPerson> person = NewPermaObject<TTestPerson>(&connector);
    EXPECT_EQ(person->Connector(), &connector);
    // Set past the object's own setter, which would leave its store first.
    TComponent plain;
    TPermaAbstractObject* base = person.Get();
    // A plain component as connector is refused only when Connector() is asked for.
    base->SetConnector(&plain);
    EXPECT_EQ(ErrorOf([&] { person->Connector(); }), "EInvalidCast: Invalid class typecast");
    // A null connector leaves the object abandoned.
    base->SetConnector(nullptr);
    EXPECT_EQ(person->Connector(), nullptr);
    EXPECT_TRUE(person->IsAbandoned());
    base->SetConnector(&connector);
    EXPECT_EQ(person->Connector(), &connector);
}

TEST_F(PermaObjectTest, LookupErrorsAndInvoke)
{
    TPermaHolder<TTestPerson> person = NewPermaObject<TTestPerson>(&connector);
    // FindAttribute gives null where AttributeByName raises.
    EXPECT_EQ(person->FindAttribute("Nope"), nullptr);
    EXPECT_EQ(ErrorOf([&] { person->AttributeByName("Nope"); }),
              "EPermaError: Attributo 'Nope' non trovato per la classe TTestPerson ");
    EXPECT_EQ(person->FindContainer(), nullptr);
    EXPECT_FALSE(person->HasDefaultContainer());
    EXPECT_EQ(ErrorOf([&] { person->ContainerByName("Nope"); }),
              "EPermaError: Contenitore: 'Nope' non trovato per la classe TTestPerson");
    EXPECT_EQ(ErrorOf([&] { person->ContainerByName(); }),
              "EPermaError: Contenitore di default non trovato per la classe TTestPerson");
    // Counting objects needs a default container, which TTestPerson lacks.
    EXPECT_EQ(ErrorOf([&] { person->ObjectCount(); }),
              "EPermaError: Contenitore di default non specificato per la classe TTestPerson");
    // Name is an attribute, not a container, so the lookup fails with a cast error.
    EXPECT_THROW(person->FindContainer("Name"), EInvalidCast);

    // An unknown method returns a message instead of raising.
    EXPECT_EQ(person->Invoke("Nothing", nullptr), "Metodo 'Nothing' non trovato per la classe TTestPerson");
    TPermaHolder<TTrackedObject> tracked(
        static_cast<TTrackedObject*>(TPermaObject::Create(&TTrackedObject::staticMetaObject, &connector)));
    TParams params;
    EXPECT_EQ(tracked->Invoke("Echo", &params), "echo 1");

    TComponent notAConnector;
    // MakeInstance expects a TPermaConnector argument and names it when given something else.
    EXPECT_EQ(ErrorOf([&] { PermaObjectInfo(&TTestPerson::staticMetaObject).MakeInstance(&notAConnector); }),
              "EPermaError: Argomento non valido per la classe TTestPerson. Argomento della classe "
              "atteso: "
              "TPermaConnector.");
}

TEST_F(PermaObjectTest, ForEachAttributeVisitsTheClassOwnAttributesInOrder)
{
    TPermaHolder<TTestEmployee> employee = NewPermaObject<TTestEmployee>(&connector);
    QStringList names;
    employee->ForEachAttribute([&](TPermaAttribute* a, TPermaContainer* c, int index) {
        names << QStringLiteral("%1:%2:%3").arg(a->Name()).arg(c != nullptr).arg(index);
    });
    // Only the class's own attributes are visited: the employee gets Badge and not the inherited
    // ones, with no container and index 0.
    EXPECT_EQ(names, QStringList({"Badge:0:0"}));
    names.clear();
    TPermaHolder<TTestPerson> person = NewPermaObject<TTestPerson>(&connector);
    person->ForEachAttribute([&](TPermaAttribute* a, TPermaContainer*, int) { names << a->Name(); });
    EXPECT_EQ(names, QStringList({"Name", "Age", "Weight", "Salary", "Active", "Kind"}));
    // An empty callback is accepted.
    person->ForEachAttribute({});
}

TEST_F(PermaObjectTest, ResetAttributesReturnsToTheDefaults)
{
    TPermaHolder<TTestPerson> person = NewPermaObject<TTestPerson>(&connector);
    person->Active_->SetValue(false);
    person->Age_->SetValue(9);
    person->ResetAttributes();
    // Active returns to its metadata default, true, and Age to 0, so the object counts as default
    // again.
    EXPECT_TRUE(person->Active_->Value());
    EXPECT_EQ(person->Age_->Value(), 0);
    EXPECT_TRUE(person->IsDefault());
}

// The nearest info of a class is remembered: a registration made afterwards must still be seen.
TEST_F(PermaObjectTest, ClassInfoFollowsALaterRegistration)
{
    const TClass trainee = &TLateTrainee::staticMetaObject;
    // Registers TLateTrainee only the first time; when the test runs again it is already
    // registered.
    if (FindPermaClassInfo(trainee) == nullptr) {
        const TPermaObjectInfo& before = PermaObjectInfo(trainee);
        // Before registration the nearest info is the parent's, which has no Mentor field.
        EXPECT_EQ(before.ClassType(), &TTestEmployee::staticMetaObject);
        EXPECT_EQ(before.FindAttributeField("Mentor"), nullptr);
        RegisterPermaClass<TLateTrainee>();
    }
    const TPermaObjectInfo& after = PermaObjectInfo(trainee);
    EXPECT_EQ(after.ClassType(), trainee);
    EXPECT_EQ(&NearestPermaClassInfo<TPermaObjectInfo>(trainee), &after);
    // Its own field, then inherited ones from two levels up, with the case folded.
    for (const char* name : {"Mentor", "mentor", "BADGE", "name", "Kind"})
        EXPECT_NE(after.FindAttributeField(name), nullptr) << name;
    EXPECT_EQ(after.FindAttributeField("Mentors"), nullptr);
    EXPECT_EQ(PermaObjectInfo(&TTestEmployee::staticMetaObject).FindAttributeField("Mentor"), nullptr);
}

// Answers are remembered by the name's text: a text changed in place at the same address, or
// the same text asked of another class, gets its own answer.
TEST_F(PermaObjectTest, AttributeFieldAnswersFollowTheNameAskedFor)
{
    const TPermaObjectInfo& person = PermaObjectInfo(&TTestPerson::staticMetaObject);
    const TPermaObjectInfo& employee = PermaObjectInfo(&TTestEmployee::staticMetaObject);
    // fromRawData borrows the buffer without copying, so changing the buffer changes the text at
    // the same address.
    char16_t buffer[] = u"Badge";
    const QString borrowed = QString::fromRawData(reinterpret_cast<const QChar*>(buffer), 5);
    EXPECT_EQ(person.FindAttributeField(borrowed), nullptr);
    const TPermaAttributeField* badge = employee.FindAttributeField(borrowed);
    ASSERT_NE(badge, nullptr);
    // The buffer now begins with Age, so borrowed reads Age__ and age reads Age; neither may reuse
    // the answer remembered for Badge.
    std::copy_n(u"Age__", 5, buffer);
    const QString age = QString::fromRawData(reinterpret_cast<const QChar*>(buffer), 3);
    EXPECT_EQ(employee.FindAttributeField(borrowed), nullptr);
    const TPermaAttributeField* inherited = employee.FindAttributeField(age);
    ASSERT_NE(inherited, nullptr);
    EXPECT_NE(inherited, badge);
    EXPECT_EQ(person.FindAttributeField(age), inherited);
    // An upper-cased name finds Badge with the case folded, only in the class that has it, and
    // asking again gives the same field.
    const QString owned = QStringLiteral("badge").toUpper();
    EXPECT_EQ(employee.FindAttributeField(owned), badge);
    EXPECT_EQ(person.FindAttributeField(owned), nullptr);
    EXPECT_EQ(employee.FindAttributeField(owned), badge);
}

#include "PermaObjectTest.moc"

// The metadata a class finds follows the model: a renamed, removed or added class metadata is
// seen at the next call.
TEST_F(PermaObjectTest, MetadataFollowsTheModelsClassList)
{
    TPermaClassMetadatas* classes = GetClassModel()->ClassMetadatas();
    TPermaClassMetadata* holder = classes->Find("TTestHolder");
    TPermaHolder<TTestHolder> object = NewPermaObject<TTestHolder>(&connector);
    EXPECT_EQ(object->Metadata(), holder);
    // With the holder's metadata renamed, Metadata gives a different metadata named TTestHolder.
    holder->SetName("TRenamedHolder");
    TPermaClassMetadata* added = object->Metadata();
    EXPECT_NE(added, holder);
    EXPECT_EQ(added->GetName(), "TTestHolder");
    EXPECT_EQ(object->Metadata(), added);
    // Removing that one and restoring the name brings back the original.
    classes->Remove(added);
    holder->SetName("TTestHolder");
    EXPECT_EQ(object->Metadata(), holder);
}
