#include "VtUnitMaker.h"

#include "VtUnitMakerMessages.h"
#include "VtUnitMakerResourceNames.h"
#include "VtUnitMakerText.h"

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

// Adds to a child maker the child class of a master class.
void AddChildClass(TVtUnitMaker& child, const TVtPOClass& poClass, const TVtUnitMaker& master)
{
    TVtPOClass* childClass = child.Classes()->Add();
    childClass->SetPOClassName(InsertClassPrefix(poClass.POClassName(), master.ChildPrefix()));
    childClass->SetBaseClass(poClass.POClassName());
    childClass->SetStorageName(poClass.StorageName());
}

// The child makers of a master, one per child unit name (letter case ignored), each with the
// child classes of the master classes that name it.
std::vector<std::unique_ptr<TVtUnitMaker>> PrepareChildMakers(const TVtUnitMaker& master)
{
    std::vector<std::unique_ptr<TVtUnitMaker>> children;
    // The children of ASCII names by their upper case; any other pair of names is compared, since
    // a letter beyond ASCII can match an ASCII one without regard to case.
    QHash<QString, TVtUnitMaker*> asciiChildren;
    // The child of each name as a class gives it: the classes of one child mostly name it alike.
    QHash<QString, TVtUnitMaker*> childOfName;
    const auto isAscii = [](const QString& name) {
        return std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x80; });
    };
    const TVtPOClasses& classes = *master.Classes();
    for (int i = 0; i < classes.Count(); ++i) {
        const TVtPOClass& poClass = *classes.Items(i);
        if (poClass.ChildUnitPrefix().isEmpty())
            continue;
        TVtUnitMaker*& named = childOfName[poClass.ChildUnitName()];
        if (named) {
            AddChildClass(*named, poClass, master);
            continue;
        }
        const QString unitName = UnitNameOf(poClass.ChildUnitName());
        const bool ascii = isAscii(unitName);
        TVtUnitMaker* child = ascii ? asciiChildren.value(unitName.toUpper()) : nullptr;
        for (const auto& prepared : children)
            if ((!ascii || !isAscii(prepared->OutUnitName())) &&
                prepared->OutUnitName().compare(unitName, Qt::CaseInsensitive) == 0)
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
            if (isAscii(child->OutUnitName()))
                asciiChildren.insert(child->OutUnitName().toUpper(), child);
        }
        named = child;
        AddChildClass(*child, poClass, master);
    }
    return children;
}

}  // namespace

namespace {

// Adds the files of the maker's run to `files`: none when the model unit exists and may not be
// overwritten; else the model unit and, for a master, the resource unit and the files of its
// child makers, which `children` keeps until the files are written. Raises before anything is
// added when the filling is refused. A master's resource names are gathered into `names` when
// given (the room a maker keeps from run to run).
void PlanUnit(TVtUnitMaker& maker, bool overWrite, std::vector<TUnitFile>& files,
              std::vector<std::unique_ptr<TVtUnitMaker>>& children, TResourceNames* names = nullptr)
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
    // A master's resource names are gathered by the check and kept for its resource unit.
    // Without a room given, each of them makes its own.
    TResourceNames* const resourceNames = master ? names : nullptr;
    if (const QStringList problems = CheckFilling(maker, resourceNames); !problems.isEmpty())
        throw EComponentError(Format(VtUnitMakerMessages::ERR_FILLING(), {maker.OutUnitName()}) + CRLF +
                              problems.join(CRLF));
    std::vector<std::unique_ptr<TVtUnitMaker>> ownChildren;
    if (master) {
        AppendMasterInterfaceUnits(*maker.InterfaceUses());
        ownChildren = PrepareChildMakers(maker);
    }
    files.push_back({modelFile, [&maker](TLineWriter& writer) { WriteModelUnit(writer, maker); }});
    if (master)
        files.push_back(
            {ExistingName(maker.PathName(), maker.OutUnitName() + "Consts.pas", &exists),
             [&maker, resourceNames](TLineWriter& writer) { WriteResourceUnit(writer, maker, resourceNames); }});
    for (auto& child : ownChildren) {
        PlanUnit(*child, false, files, children);
        children.push_back(std::move(child));
    }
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
    std::vector<std::unique_ptr<TVtUnitMaker>> children;
    if (isMasterClass() && !resourceNames_)
        resourceNames_ = std::make_unique<unitmaker::TResourceNames>();
    PlanUnit(*this, overWrite, files, children, resourceNames_.get());
    CheckInsideFolder(pathName_, files);
    WriteUnitFiles(files);
}

}  // namespace corvix
