#include "VtUnitMaker.h"

#include "VtUnitMakerMessages.h"
#include "VtUnitMakerText.h"

#include "Files.h"
#include "Formats.h"
#include "TextCodecs.h"

#include <QDir>

#include <vector>

namespace corvix {

using namespace corvix::vtunitmaker_enums;

using namespace unitmaker;

namespace {

const QString UnitNameMissing = QStringLiteral("UnitName mancante");

// One file of a run: where it goes and what it holds.
struct TUnitFile {
    QString fileName;
    QByteArray bytes;
};

// The file of that name in the folder, matched without regard to letter case: the existing
// entry when there is one (a file or not), else the name as given.
QString ExistingName(const QString& folder, const QString& name, bool* exists)
{
    const QDir dir(ToNativePath(folder.isEmpty() ? GetCurrentDir() : folder));
    for (const QString& entry : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (entry.compare(name, Qt::CaseInsensitive) == 0) {
            *exists = true;
            return folder + entry;
        }
    *exists = false;
    return folder + name;
}

// Writes every file whole; when one fails, the files written before it get their old bytes
// back, or are deleted when the run created them.
void WriteUnitFiles(const std::vector<TUnitFile>& files)
{
    struct TWritten {
        QString fileName;
        bool existed;
        QByteArray oldBytes;
    };
    std::vector<TWritten> written;
    auto undo = Finally([&] {
        for (auto it = written.rbegin(); it != written.rend(); ++it) {
            if (it->existed)
                WriteFileAtomic(it->fileName, it->oldBytes);
            else
                DeleteFile(it->fileName);
        }
    });
    for (const TUnitFile& file : files) {
        const bool existed = FileExists(file.fileName);
        TWritten entry{file.fileName, existed, existed ? ReadFileBytes(file.fileName) : QByteArray()};
        WriteFileAtomic(file.fileName, file.bytes);
        written.push_back(std::move(entry));
    }
    undo.Dismiss();
}

}  // namespace

QString InsertClassPrefix(const QString& name, const QString& prefix)
{
    if (name.isEmpty())
        return prefix;
    return name.left(1) + prefix + name.mid(1);
}

QString POAttributeTypeName(TPOAttributeType type)
{
    static const char* const names[] = {"Unknown", "Integer",   "Float", "Currency",  "Boolean",
                                        "String",  "DateTime",  "Blob",  "Memo",      "Graphic",
                                        "Part",    "Reference", "Parts", "References"};
    return QString::fromLatin1(names[type]);
}

// --- TVtPOAttribute ------------------------------------------------------------------------

void TVtPOAttribute::SetAttributeName(const QString& value)
{
    if (value == name_)
        return;
    if (!name_.isEmpty() && name_ == storageName_)
        storageName_ = value;
    name_ = value;
    Changed(false);
}

QString TVtPOAttribute::AttributeEditCaption() const
{
    return !editCaption_.isEmpty() ? editCaption_ : !columnTitle_.isEmpty() ? columnTitle_ : desc_;
}

QString TVtPOAttribute::AttributeEditCaption2() const
{
    return !editCaption2_.isEmpty() ? editCaption2_ : !columnTitle2_.isEmpty() ? columnTitle2_ : desc2_;
}

QString TVtPOAttribute::AttributeColumnTitle() const
{
    return !columnTitle_.isEmpty() ? columnTitle_ : !editCaption_.isEmpty() ? editCaption_ : desc_;
}

QString TVtPOAttribute::AttributeColumnTitle2() const
{
    return !columnTitle2_.isEmpty() ? columnTitle2_ : !editCaption2_.isEmpty() ? editCaption2_ : desc2_;
}

bool TVtPOAttribute::isDescAvailable(TDescPropertyType type) const
{
    switch (type) {
    case dpEditCaption: return !editCaption_.isEmpty();
    case dpColumnTitle: return !columnTitle_.isEmpty();
    default: return !desc_.isEmpty();
    }
}

TVtPOClass* TVtPOAttribute::POClass() const
{
    const auto* attributes = dynamic_cast<const TVtPOAttributes*>(Collection());
    return attributes ? attributes->POClass() : nullptr;
}

QString TVtPOAttribute::GetDisplayName() const
{
    const QString line = MetadataLine(*this, {});
    return line.isEmpty() ? TCollectionItem::GetDisplayName() : line;
}

void TVtPOAttribute::Assign(const TPersistent* source)
{
    const auto* other = dynamic_cast<const TVtPOAttribute*>(source);
    if (!other) {
        TVtPOItem::Assign(source);
        return;
    }
    storageName_ = other->storageName_;
    inherited_ = other->inherited_;
    name_ = other->name_;
    desc_ = other->desc_;
    desc2_ = other->desc2_;
    precision_ = other->precision_;
    required_ = other->required_;
    useNull_ = other->useNull_;
    helpContext_ = other->helpContext_;
    getOnly_ = other->getOnly_;
    hidden_ = other->hidden_;
    size_ = other->size_;
    type_ = other->type_;
    masterAttr_ = other->masterAttr_;
    masterField_ = other->masterField_;
    container_ = other->container_;
    editMask_ = other->editMask_;
    validChars_ = other->validChars_;
    displaySize_ = other->displaySize_;
    minValue_ = other->minValue_;
    maxValue_ = other->maxValue_;
    defValue_ = other->defValue_;
    editCaption_ = other->AttributeEditCaption();
    editCaption2_ = other->AttributeEditCaption2();
    columnTitle_ = other->AttributeColumnTitle();
    columnTitle2_ = other->AttributeColumnTitle2();
    translate_ = other->translate_;
    defaultTrx_ = other->defaultTrx_;
    trxLang_ = other->trxLang_;
    charCase_ = other->charCase_;
    referenceClass_ = other->referenceClass_;
    referenceContainer_ = other->referenceContainer_;
    Changed(false);
}

// --- TVtPOAttributes -----------------------------------------------------------------------

TVtPOAttributes::TVtPOAttributes(TVtPOClass* poClass)
    : TCollection(&TVtPOAttribute::staticMetaObject, [] { return std::make_unique<TVtPOAttribute>(); }),
      poClass_(poClass)
{}

TVtPOAttribute* TVtPOAttributes::Add()
{
    return static_cast<TVtPOAttribute*>(TCollection::Add());
}

TVtPOAttribute* TVtPOAttributes::Items(int index) const
{
    return static_cast<TVtPOAttribute*>(TCollection::Items(index));
}

bool TVtPOAttributes::GetPOAttributePos(const QString& storageName, int& index) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->StorageName() == storageName) {
            index = i;
            return true;
        }
    return false;
}

bool TVtPOAttributes::GetPOSize(const QString& storageName, int& size) const
{
    int index = -1;
    const bool found = GetPOAttributePos(storageName, index);
    size = found ? Items(index)->AttributeSize() : -1;
    return found;
}

bool TVtPOAttributes::GetPODisplaySize(const QString& storageName, int& displaySize) const
{
    int index = -1;
    const bool found = GetPOAttributePos(storageName, index);
    displaySize = found ? Items(index)->AttributeDisplaySize() : -1;
    return found;
}

// --- TVtPOClass ----------------------------------------------------------------------------

TVtPOClass::TVtPOClass() : attributes_(std::make_unique<TVtPOAttributes>(this)) {}

TVtPOClass::~TVtPOClass() = default;

QString TVtPOClass::POClassDesc() const
{
    return desc_.isEmpty() ? className_ : desc_;
}

QString TVtPOClass::POClassDesc2() const
{
    return desc2_.isEmpty() ? desc_ : desc2_;
}

void TVtPOClass::SetAttributeList(std::unique_ptr<TVtPOAttributes> value)
{
    if (!value || value.get() == attributes_.get())
        return;
    value->SetPOClass(this);
    attributes_ = std::move(value);
    Changed(false);
}

QString TVtPOClass::ChildUnitName() const
{
    if (!childUnitName_.isEmpty())
        return childUnitName_;
    if (className_.size() > 1)
        return childUnitPrefix_ + className_.mid(1);
    return {};
}

TVtUnitMaker* TVtPOClass::Maker() const
{
    const auto* classes = dynamic_cast<const TVtPOClasses*>(Collection());
    return classes ? classes->Maker() : nullptr;
}

QString TVtPOClass::GetDisplayName() const
{
    const QString name = className_ + " - " + baseClass_ + " - " + storageName_;
    return name == u" -  - " ? TCollectionItem::GetDisplayName() : name;
}

void TVtPOClass::Assign(const TPersistent* source)
{
    const auto* other = dynamic_cast<const TVtPOClass*>(source);
    if (!other) {
        TVtPOItem::Assign(source);
        return;
    }
    className_ = other->className_;
    desc_ = other->desc_;
    desc2_ = other->desc2_;
    helpContext_ = other->helpContext_;
    baseClass_ = other->baseClass_;
    childUnitPrefix_ = other->childUnitPrefix_;
    storageName_ = other->storageName_;
    childUnitName_ = other->childUnitName_;
    systemClass_ = other->systemClass_;
    multiLang_ = other->multiLang_;
    descriptionLocalized_ = other->descriptionLocalized_;
    attributes_->Clear();
    for (int i = 0; i < other->attributes_->Count(); ++i)
        attributes_->Add()->Assign(other->attributes_->Items(i));
    Changed(false);
}

// --- TVtPOClasses --------------------------------------------------------------------------

TVtPOClasses::TVtPOClasses(TVtUnitMaker* maker)
    : TCollection(&TVtPOClass::staticMetaObject, [] { return std::make_unique<TVtPOClass>(); }), maker_(maker)
{}

TVtPOClass* TVtPOClasses::Add()
{
    return static_cast<TVtPOClass*>(TCollection::Add());
}

TVtPOClass* TVtPOClasses::Items(int index) const
{
    return static_cast<TVtPOClass*>(TCollection::Items(index));
}

bool TVtPOClasses::GetPOClassPos(const QString& className, int& index) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->POClassName() == className) {
            index = i;
            return true;
        }
    return false;
}

// --- TVtUnitMaker --------------------------------------------------------------------------

TVtUnitMaker::TVtUnitMaker(TComponent* owner)
    : TComponent(owner),
      interfaceUses_(std::make_unique<TStringList>()),
      interfaceConsts_(std::make_unique<TStringList>()),
      implementationUses_(std::make_unique<TStringList>()),
      resourceStrings_(std::make_unique<TStringList>()),
      classes_(std::make_unique<TVtPOClasses>(this))
{}

TVtUnitMaker::~TVtUnitMaker()
{
    Destroying();
}

void TVtUnitMaker::SetOutUnitName(const QString& value)
{
    outUnitName_ = UnitNameOf(value);
}

void TVtUnitMaker::SetClasses(std::unique_ptr<TVtPOClasses> value)
{
    if (!value || value.get() == classes_.get())
        return;
    value->SetMaker(this);
    classes_ = std::move(value);
}

void TVtUnitMaker::ClearAll()
{
    outUnitName_.clear();
    pathName_.clear();
    childPrefix_.clear();
    appMultiLanguageUnit_.clear();
    interfaceUses_->Clear();
    interfaceConsts_->Clear();
    implementationUses_->Clear();
    resourceStrings_->Clear();
    classes_->Clear();
    appDefaultLanguage_ = mlEnglish;
}

namespace {

// The child makers of a master, one per child unit name (letter case ignored), each with the
// child classes of the master classes that name it.
std::vector<std::unique_ptr<TVtUnitMaker>> PrepareChildMakers(const TVtUnitMaker& master)
{
    std::vector<std::unique_ptr<TVtUnitMaker>> children;
    const TVtPOClasses& classes = *master.Classes();
    for (int i = 0; i < classes.Count(); ++i) {
        const TVtPOClass& poClass = *classes.Items(i);
        if (poClass.ChildUnitPrefix().isEmpty())
            continue;
        const QString unitName = UnitNameOf(poClass.ChildUnitName());
        TVtUnitMaker* child = nullptr;
        for (const auto& prepared : children)
            if (prepared->OutUnitName().compare(unitName, Qt::CaseInsensitive) == 0)
                child = prepared.get();
        if (!child) {
            children.push_back(std::make_unique<TVtUnitMaker>());
            child = children.back().get();
            child->SetOutUnitName(unitName);
            child->SetPathName(master.PathName());
            child->InterfaceUses()->Add(master.OutUnitName());
            child->InterfaceUses()->AddStrings(*master.InterfaceUses());
            child->SetInterfaceConsts(master.InterfaceConsts());
            // The caller's units: not the master's own resource unit, which a second run finds
            // in the master's list.
            child->ImplementationUses()->AddStrings(
                UsesEntries(*master.ImplementationUses(), {master.OutUnitName() + "Consts"}));
            child->SetResourceStrings(master.ResourceStrings());
        }
        TVtPOClass* childClass = child->Classes()->Add();
        childClass->SetPOClassName(InsertClassPrefix(poClass.POClassName(), master.ChildPrefix()));
        childClass->SetBaseClass(poClass.POClassName());
        childClass->SetStorageName(poClass.StorageName());
    }
    return children;
}

QByteArray UnitBytes(const QString& text)
{
    return EncodeText(text, TEncoding::ANSI);
}

}  // namespace

namespace {

// Adds the files of the maker's run to `files`: none when the model unit exists and may not be
// overwritten; else the model unit and, for a master, the resource unit and the files of its
// child makers. Raises before anything is added when the filling is refused.
void PlanUnit(TVtUnitMaker& maker, bool overWrite, std::vector<TUnitFile>& files)
{
    if (maker.OutUnitName().isEmpty())
        throw EComponentError(UnitNameMissing);
    bool exists = false;
    const QString modelFile = ExistingName(maker.PathName(), maker.OutUnitName() + ".pas", &exists);
    if (!overWrite && exists && FileExists(modelFile))
        return;
    const bool master = maker.isMasterClass();
    if (master)
        for (int i = 0; i < maker.Classes()->Count(); ++i) {
            const TVtPOClass& poClass = *maker.Classes()->Items(i);
            if (!poClass.ChildUnitPrefix().isEmpty() && poClass.ChildUnitName().isEmpty())
                throw EComponentError(UnitNameMissing);
        }
    if (const QStringList problems = CheckFilling(maker); !problems.isEmpty())
        throw EComponentError(Format(VtUnitMakerMessages::ERR_FILLING(), {maker.OutUnitName()}) + CRLF +
                              problems.join(CRLF));
    std::vector<std::unique_ptr<TVtUnitMaker>> children;
    if (master) {
        AppendMasterInterfaceUnits(*maker.InterfaceUses());
        children = PrepareChildMakers(maker);
    }
    files.push_back({modelFile, UnitBytes(ModelUnitText(maker))});
    if (master)
        files.push_back({ExistingName(maker.PathName(), maker.OutUnitName() + "Consts.pas", &exists),
                         UnitBytes(ResourceUnitText(maker))});
    for (const auto& child : children)
        PlanUnit(*child, false, files);
}

// Refuses a file that would land outside the folder (through a symbolic link).
void CheckInsideFolder(const QString& pathName, const std::vector<TUnitFile>& files)
{
    const QString folder = pathName.isEmpty() ? GetCurrentDir() : pathName;
    for (const TUnitFile& file : files)
        if (!IsPathInside(file.fileName, folder))
            throw EComponentError(Format(VtUnitMakerMessages::ERR_OUTSIDE_FOLDER(), {file.fileName, folder}));
}

}  // namespace

void TVtUnitMaker::CreateUnit(bool overWrite, bool storageNameForBaseClasses)
{
    (void)storageNameForBaseClasses;  // hand on to child makers; changes nothing in the text
    std::vector<TUnitFile> files;
    PlanUnit(*this, overWrite, files);
    CheckInsideFolder(pathName_, files);
    WriteUnitFiles(files);
}

}  // namespace corvix
