#include "VtUnitMaker.h"

#include "VtUnitMakerMessages.h"
#include "VtUnitMakerResourceNames.h"
#include "VtUnitMakerText.h"

#include "AsciiText.h"
#include "AtomicFile.h"
#include "Files.h"
#include "Formats.h"
#include "TextCodecs.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <utility>

#include <vector>

namespace corvix {

using namespace corvix::vtunitmaker_enums;

using namespace unitmaker;

namespace {

const QString UnitNameMissing = QStringLiteral("UnitName mancante");

// One file of a run: where it goes and what writes its text.
struct TUnitFile {
    QString fileName;
    std::function<void(TLineWriter&)> write;
};

// The old bytes of a file about to be replaced, kept until the run ends: a second name for the
// file (a hard link, so nothing is read) or, where no link can be made (a symbolic link, a
// file system without them), a copy of its bytes.
class TKeptFile {
public:
    explicit TKeptFile(const QString& fileName) : fileName_(fileName)
    {
        existed_ = FileExists(fileName);
        if (!existed_)
            return;
        const QByteArray path = QFile::encodeName(ToNativePath(fileName));
        struct stat status {};
        if (::lstat(path.constData(), &status) == 0 && S_ISREG(status.st_mode))
            for (int attempt = 0; attempt < 100 && backup_.isEmpty(); ++attempt) {
                const QByteArray name = path + ".old" + QByteArray::number(attempt) + '~';
                if (::link(path.constData(), name.constData()) == 0)
                    backup_ = name;
                else if (errno != EEXIST)
                    break;
            }
        if (backup_.isEmpty())
            oldBytes_ = ReadFileBytes(fileName);
    }
    TKeptFile(TKeptFile&& other) noexcept
        : fileName_(std::move(other.fileName_)),
          existed_(other.existed_),
          backup_(std::exchange(other.backup_, {})),
          oldBytes_(std::move(other.oldBytes_))
    {}
    TKeptFile(const TKeptFile&) = delete;
    TKeptFile& operator=(const TKeptFile&) = delete;
    ~TKeptFile()
    {
        if (!backup_.isEmpty())
            ::unlink(backup_.constData());
    }

    // Puts the old bytes back, or deletes the file when the run created it.
    void Restore()
    {
        if (!existed_)
            DeleteFile(fileName_);
        else if (backup_.isEmpty())
            WriteFileAtomic(fileName_, oldBytes_);
        else if (::rename(backup_.constData(), QFile::encodeName(ToNativePath(fileName_)).constData()) == 0)
            backup_.clear();
    }

private:
    QString fileName_;
    bool existed_ = false;
    QByteArray backup_;
    QByteArray oldBytes_;
};

// Writes one file whole, its text handed to the file a block at a time as it is made.
void WriteUnitFile(const TUnitFile& unit)
{
    TAtomicFile file(unit.fileName);
    TLineWriter writer([&](const char* data, qsizetype size) { file.Write(data, size); });
    unit.write(writer);
    writer.Flush();
    file.Commit();
}

// Writes every file whole; when one fails, the files written before it get their old bytes
// back, or are deleted when the run created them.
void WriteUnitFiles(const std::vector<TUnitFile>& files)
{
    std::vector<TKeptFile> written;
    written.reserve(files.size());
    auto undo = Finally([&] {
        for (auto it = written.rbegin(); it != written.rend(); ++it)
            it->Restore();
    });
    for (const TUnitFile& file : files) {
        TKeptFile kept(file.fileName);
        WriteUnitFile(file);
        written.push_back(std::move(kept));
    }
    undo.Dismiss();
}

}  // namespace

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

// The entries of the run's folder, listed once when first asked.
class TFolderEntries {
public:
    explicit TFolderEntries(const QString& folder) : folder_(folder) {}

    // The file of that name in the folder, matched without regard to letter case: the existing
    // entry when there is one (a file or not), else the name as given.
    QString ExistingName(const QString& name, bool* exists)
    {
        if (!listed_) {
            const QDir dir(ToNativePath(folder_.isEmpty() ? GetCurrentDir() : folder_));
            // The first of the entries alike but for letter case, as the listing gives them.
            for (const QString& entry :
                 dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
                if (const QString folded = entry.toCaseFolded(); !entries_.contains(folded))
                    entries_.insert(folded, entry);
            }
            listed_ = true;
        }
        const auto entry = entries_.constFind(name.toCaseFolded());
        *exists = entry != entries_.cend();
        return folder_ + (*exists ? *entry : name);
    }

private:
    QString folder_;
    // The entries by their case-folded names.
    QHash<QString, QString> entries_;
    bool listed_ = false;
};

// A child unit of a master: its name and the master classes whose child classes it declares,
// in the order of the classes.
struct TChildUnit {
    QString unitName;
    std::vector<const TVtPOClass*> classes;
};

// The child units of a master, with what their texts share: the units of their uses clauses,
// taken from the master's lists when the run is planned.
struct TChildUnits {
    std::vector<TChildUnit> units;
    QStringList interfaceUnits;       // the master and the units its interface uses
    QStringList implementationUnits;  // the caller's and the standard ones, but those above
};

// The child units of a master, one per child unit name (letter case ignored).
std::vector<TChildUnit> PrepareChildUnits(const TVtUnitMaker& master)
{
    std::vector<TChildUnit> children;
    // The children of ASCII names by their upper case; any other pair of names is compared, since
    // a letter beyond ASCII can match an ASCII one without regard to case.
    QHash<QString, size_t> asciiChildren;
    // The child of each name as a class gives it: the classes of one child mostly name it alike.
    QHash<QString, size_t> childOfName;
    const TVtPOClasses& classes = *master.Classes();
    for (int i = 0; i < classes.Count(); ++i) {
        const TVtPOClass& poClass = *classes.Items(i);
        if (poClass.ChildUnitPrefix().isEmpty())
            continue;
        const QString childUnitName = poClass.ChildUnitName();
        if (const auto named = childOfName.constFind(childUnitName); named != childOfName.cend()) {
            children[*named].classes.push_back(&poClass);
            continue;
        }
        const QString unitName = UnitNameOf(childUnitName);
        const bool ascii = IsAsciiText(unitName);
        size_t child = ascii ? asciiChildren.value(unitName.toUpper(), children.size()) : children.size();
        for (size_t c = 0; c < children.size(); ++c)
            if ((!ascii || !IsAsciiText(children[c].unitName)) &&
                children[c].unitName.compare(unitName, Qt::CaseInsensitive) == 0)
                child = c;
        if (child == children.size()) {
            children.push_back({unitName, {}});
            if (ascii)
                asciiChildren.insert(unitName.toUpper(), child);
        }
        childOfName.insert(childUnitName, child);
        children[child].classes.push_back(&poClass);
    }
    return children;
}

// The uses lists of a master's child unit, as its own maker holds them: in the interface, the
// master and its interface units; in the implementation, the caller's units (not the master's own
// resource unit, which a second run finds in the master's list).
void AddChildUses(const TVtUnitMaker& master, TStrings& interfaceUses, TStrings& implementationUses)
{
    interfaceUses.Add(master.OutUnitName());
    interfaceUses.AddStrings(*master.InterfaceUses());
    implementationUses.AddStrings(UsesEntries(*master.ImplementationUses(), {master.OutUnitName() + "Consts"}));
}

// The units the uses clauses of a master's child units name, as a model unit of a child maker
// writes them: the child's lists, the standard implementation units added.
void FindChildUnitUses(const TVtUnitMaker& master, TChildUnits& children)
{
    TStringList interfaceUses;
    TStringList implementationUses;
    AddChildUses(master, interfaceUses, implementationUses);
    children.interfaceUnits = UsesEntries(interfaceUses);
    AppendImplementationUnits(implementationUses);
    children.implementationUnits = UsesEntries(implementationUses, children.interfaceUnits);
}

// A child unit's own maker, with the child classes of its master classes: what its check looks at.
std::unique_ptr<TVtUnitMaker> MakeChildMaker(const TVtUnitMaker& master, const TChildUnit& unit)
{
    auto child = std::make_unique<TVtUnitMaker>();
    child->SetOutUnitName(unit.unitName);
    child->SetPathName(master.PathName());
    AddChildUses(master, *child->InterfaceUses(), *child->ImplementationUses());
    child->SetInterfaceConsts(master.InterfaceConsts());
    child->SetResourceStrings(master.ResourceStrings());
    for (const TVtPOClass* poClass : unit.classes) {
        TVtPOClass* childClass = child->Classes()->Add();
        childClass->SetPOClassName(InsertClassPrefix(poClass->POClassName(), master.ChildPrefix()));
        childClass->SetBaseClass(poClass->POClassName());
        childClass->SetStorageName(poClass->StorageName());
    }
    return child;
}

// Whether a child unit's own check may find what its master's has not. The master's check has
// looked at every name and text of a child unit: its name, uses and constants, its classes'
// base classes and storage names, and that the child class names (identifiers, since the class
// names are and the prefix holds letters and digits) differ. All it leaves is whether a child
// class name is a reserved word; and a reserved word is made of letters alone.
bool ChildCheckMayRefuse(const TVtUnitMaker& master, const TChildUnit& unit)
{
    const auto letters = [](const QString& text) {
        return std::all_of(text.begin(), text.end(),
                           [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); });
    };
    return letters(master.ChildPrefix()) && std::any_of(unit.classes.begin(), unit.classes.end(),
                                                        [&](const TVtPOClass* c) { return letters(c->POClassName()); });
}

// The text of a child unit, as a model unit of the child classes gives it: a declaration for
// each, with no member of its own, and their registration. A child class's name is the master
// class's name with the prefix after its first character.
void WriteChildUnit(TLineWriter& writer, const TVtUnitMaker& master, const TChildUnits& children,
                    const TChildUnit& unit)
{
    const QString& prefix = master.ChildPrefix();
    InterfaceHead(writer, unit.unitName, false, children.interfaceUnits, *master.InterfaceConsts());
    writer.Line(QStringLiteral("type"));
    // A class name is an identifier: it has a first character.
    for (const TVtPOClass* poClass : unit.classes) {
        const QStringView name(poClass->POClassName());
        writer.Put("  ", name.first(1), prefix, name.sliced(1), " = class;\r\n");
    }
    writer.Empty();
    for (const TVtPOClass* poClass : unit.classes) {
        const QStringView name(poClass->POClassName());
        writer.Put("  ", name.first(1), prefix, name.sliced(1), " = class(", name, ")\r\n  {POMETADATA");
        if (const QString& storageName = poClass->StorageName(); !storageName.isEmpty())
            writer.Put(" stored '", storageName, "';");
        writer << " }\r\n  end;\r\n";
        writer.Spill();
    }
    writer.Empty();
    writer.Line(QStringLiteral("implementation"));
    writer.Empty();
    UsesClause(writer, children.implementationUnits);
    writer.Empty();
    writer.Line(QStringLiteral("initialization"));
    writer.Line(QStringLiteral("  PermaRegisterClasses(["));
    for (size_t i = 0; i < unit.classes.size(); ++i) {
        const QStringView name(unit.classes[i]->POClassName());
        writer.Put("    ", name.first(1), prefix, name.sliced(1));
        writer << (i + 1 < unit.classes.size() ? ",\r\n" : "\r\n");
    }
    writer.Line(QStringLiteral("  ]);"));
    writer.Line(QStringLiteral("end."));
}

// Adds the file of a child unit unless it exists; raises when the unit's own check refuses it.
void PlanChildUnit(const TVtUnitMaker& master, const TChildUnits& children, const TChildUnit& unit,
                   TFolderEntries& folder, std::vector<TUnitFile>& files)
{
    if (unit.unitName.isEmpty())
        throw EComponentError(UnitNameMissing);
    bool exists = false;
    const QString fileName = folder.ExistingName(unit.unitName + ".pas", &exists);
    if (exists && FileExists(fileName))
        return;
    if (ChildCheckMayRefuse(master, unit))
        if (const QStringList problems = CheckFilling(*MakeChildMaker(master, unit)); !problems.isEmpty())
            throw EComponentError(Format(VtUnitMakerMessages::ERR_FILLING(), {unit.unitName}) + CRLF +
                                  problems.join(CRLF));
    files.push_back({fileName, [&master, &children, &unit](TLineWriter& writer) {
                         WriteChildUnit(writer, master, children, unit);
                     }});
}

// Adds the files of the maker's run to `files`: none when the model unit exists and may not be
// overwritten; else the model unit and, for a master, the resource unit and the child units
// missing from the folder, which `children` keeps until the files are written. Raises before
// anything is added when the filling is refused. A master's resource names are gathered into
// `names` when given (the room a maker keeps from run to run).
void PlanUnit(TVtUnitMaker& maker, bool overWrite, std::vector<TUnitFile>& files, TChildUnits& children,
              TResourceNames* names)
{
    if (maker.OutUnitName().isEmpty())
        throw EComponentError(UnitNameMissing);
    TFolderEntries folder(maker.PathName());
    bool exists = false;
    const QString modelFile = folder.ExistingName(maker.OutUnitName() + ".pas", &exists);
    if (!overWrite && exists && FileExists(modelFile))
        return;
    const bool master = maker.isMasterClass();
    if (master)
        for (int i = 0; i < maker.Classes()->Count(); ++i) {
            const TVtPOClass& poClass = *maker.Classes()->Items(i);
            if (!poClass.ChildUnitPrefix().isEmpty() && poClass.ChildUnitName().isEmpty())
                throw EComponentError(UnitNameMissing);
        }
    // A master's resource names are gathered by the check and kept for its resource unit.
    // Without a room given, each of them makes its own.
    TResourceNames* const resourceNames = master ? names : nullptr;
    if (const QStringList problems = CheckFilling(maker, resourceNames); !problems.isEmpty())
        throw EComponentError(Format(VtUnitMakerMessages::ERR_FILLING(), {maker.OutUnitName()}) + CRLF +
                              problems.join(CRLF));
    if (master) {
        AppendMasterInterfaceUnits(*maker.InterfaceUses());
        children.units = PrepareChildUnits(maker);
        if (!children.units.empty())
            FindChildUnitUses(maker, children);
    }
    files.push_back({modelFile, [&maker](TLineWriter& writer) { WriteModelUnit(writer, maker); }});
    if (master)
        files.push_back(
            {folder.ExistingName(maker.OutUnitName() + "Consts.pas", &exists),
             [&maker, resourceNames](TLineWriter& writer) { WriteResourceUnit(writer, maker, resourceNames); }});
    for (const TChildUnit& child : children.units)
        PlanChildUnit(maker, children, child, folder, files);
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
    writtenFiles_.clear();
    std::vector<TUnitFile> files;
    TChildUnits children;
    if (isMasterClass() && !resourceNames_)
        resourceNames_ = std::make_unique<unitmaker::TResourceNames>();
    PlanUnit(*this, overWrite, files, children, resourceNames_.get());
    CheckInsideFolder(pathName_, files);
    WriteUnitFiles(files);
    for (const TUnitFile& file : files)
        writtenFiles_ << file.fileName;
}

}  // namespace corvix
