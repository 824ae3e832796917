#include "PermaCodeSections.h"

#include "AsciiText.h"
#include "PermaCodeClasses.h"
#include "PermaCodeProject.h"
#include "PermaCodeRoutines.h"
#include "PermaCodeUnitFiles.h"
#include "PermaStringStream.h"

#include <QFileInfo>

namespace corvix {

CORVIX_DEFINE_CODE_CLASS(TPermaCodeSection, "", &TPermaCodeObjectClass::IdentifierTest)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeInterfaceSection, "interface", &TPermaCodeObjectClass::IdentifierTest)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeImplementationSection, "implementation", &TPermaCodeObjectClass::IdentifierTest)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeInitializationSection, "initialization",
                         &TPermaCodeInitializationSection::InitializationAtInstance)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeFinalizationSection, "finalization", &TPermaCodeObjectClass::IdentifierTest)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeProgramSection, "", &TPermaCodeObjectClass::IdentifierTest)
CORVIX_DEFINE_CODE_CLASS(TPermaCodeModule, "", &TPermaCodeObjectClass::IdentifierTest)

namespace {

bool IsWord(const QString& token, QStringView word)
{
    return SameTextAscii(token, word);
}

}  // namespace

TPermaCodeSection::~TPermaCodeSection()
{
    // The routines leave the list while the section is whole.
    FreeObjects();
    for (TPermaCodeProc* proc : std::exchange(procs_, {}))
        proc->section_ = nullptr;
}

template <typename T>
T* TPermaCodeSection::FindParagraph() const
{
    for (int i = 0; i < ObjectCount(); ++i)
        if (auto* paragraph = dynamic_cast<T*>(Objects(i)))
            return paragraph;
    return nullptr;
}

TPermaCodeProcs* TPermaCodeSection::FindProcs() const
{
    return FindParagraph<TPermaCodeProcs>();
}

TPermaCodeTypes* TPermaCodeSection::FindTypes() const
{
    return FindParagraph<TPermaCodeTypes>();
}

TPermaCodeUsesClause* TPermaCodeSection::FindUsesClause() const
{
    return FindParagraph<TPermaCodeUsesClause>();
}

TPermaCodeClass* TPermaCodeSection::AddClass(TPermaCodeClass* AClass)
{
    TPermaCodeTypes* types = FindTypes();
    if (!types)
        types = new TPermaCodeTypes(this);
    return types->AddClass(AClass);
}

TPermaCodeProc* TPermaCodeSection::AddProc()
{
    TPermaCodeProcs* procs = FindProcs();
    if (!procs)
        procs = new TPermaCodeProcs(this);
    return procs->Add();
}

TPermaCodeProc* TPermaCodeSection::FindProc(const QString& Name)
{
    if (procIndex_.isEmpty() && !procs_.isEmpty()) {
        for (int i = 0; i < ObjectCount(); ++i)
            if (auto* procs = dynamic_cast<TPermaCodeProcs*>(Objects(i)))
                for (int j = 0; j < procs->Count(); ++j) {
                    const QString key = FoldAsciiText(procs->Items(j)->Name());
                    if (!procIndex_.contains(key))
                        procIndex_.insert(key, procs->Items(j));
                }
    }
    return procIndex_.value(FoldAsciiText(Name));
}

bool TPermaCodeSection::FindNearestProcs(TPermaCodeProc* Proc, TPermaCodeProc*& Prior, TPermaCodeProc*& Next) const
{
    TPermaCodeObject* prior = nullptr;
    TPermaCodeObject* next = nullptr;
    const bool result = FindNearest(QList<TPermaCodeObject*>(procs_.begin(), procs_.end()), Proc, {}, {}, prior, next);
    Prior = static_cast<TPermaCodeProc*>(prior);
    Next = static_cast<TPermaCodeProc*>(next);
    return result;
}

void TPermaCodeSection::InsertProc(TPermaCodeProc* Proc)
{
    if (procs_.contains(Proc))
        return;
    procs_.append(Proc);
    Proc->section_ = this;
    IndexProc(Proc);
}

void TPermaCodeSection::RemoveProc(TPermaCodeProc* Proc)
{
    if (procs_.removeOne(Proc))
        Proc->section_ = nullptr;
    UnindexProc(Proc, Proc->Name());
}

void TPermaCodeSection::ProcRenamed(TPermaCodeProc* Proc, const QString& OldName)
{
    UnindexProc(Proc, OldName);
    IndexProc(Proc);
}

void TPermaCodeSection::IndexProc(TPermaCodeProc* Proc)
{
    if (procIndex_.isEmpty())
        return;
    auto* paragraph = dynamic_cast<TPermaCodeProcs*>(Proc->Owner());
    const QString key = FoldAsciiText(Proc->Name());
    const auto found = procIndex_.constFind(key);
    if (!paragraph || paragraph->Owner() != this || (found != procIndex_.cend() && found.value() != Proc))
        procIndex_.clear();
    else
        procIndex_.insert(key, Proc);
}

void TPermaCodeSection::UnindexProc(TPermaCodeProc* Proc, const QString& Name)
{
    const auto found = procIndex_.constFind(FoldAsciiText(Name));
    if (found == procIndex_.cend() || found.value() != Proc)
        return;
    for (TPermaCodeProc* other : procs_)
        if (other != Proc && SameTextAscii(other->Name(), Name)) {
            procIndex_.clear();
            return;
        }
    procIndex_.erase(found);
}

void TPermaCodeSection::Reset()
{
    FreeObjects();
    TPermaCodeObject::Reset();
}

bool TPermaCodeSection::SectionAtInstance(const TPermaCodeObjectClass& Self, TPermaCodeReader& Reader, QString& Name)
{
    return Self.InternalAtIdentifier(Reader);
}

bool TPermaCodeSection::AtSectionEnd(TPermaCodeReader& Reader)
{
    if (IsWord(Reader.NextToken(), u"end"))
        return true;
    const TPermaCodeObjectClass* next = NextSectionClass();
    return next && next->AtInstance(Reader);
}

void TPermaCodeSection::ReadKeyword(TPermaCodeReader& Reader)
{
    if (!GetCodeClass().Identifier.isEmpty() && !Reader.SkipSpace())
        Reader.ReadTokenMatching(GetCodeClass().Identifier);
}

void TPermaCodeSection::InternalRead(TPermaCodeReader& Reader)
{
    ReadKeyword(Reader);
    QString prev = QStringLiteral(";");
    while (!Reader.Finished()) {
        ReadObjects(Reader,
                    {&TPermaCodeUsesClause::CodeClass(), &TPermaCodeTypes::CodeClass(), &TPermaCodeConsts::CodeClass(),
                     &TPermaCodeResStrings::CodeClass(), &TPermaCodeVars::CodeClass(), &TPermaCodeProcs::CodeClass()});
        if (Reader.SkipSpace() || AtSectionEnd(Reader))
            return;
        // Text the model does not keep (statements, labels, thread variables) is passed over,
        // blocks whole, so that no "end" inside ends the section.
        const QString token = Reader.ReadToken();
        const TPermaTextPos tokenAt = Reader.TokenPos();
        if (Reader.OpensBlock(prev, token, false))
            Reader.SkipBlock(token, tokenAt);
        prev = token;
    }
}

void TPermaCodeSection::InternalWrite(TPermaCodeWriter& Writer)
{
    Writer.WriteLn(GetCodeClass().Identifier);
    Writer.WriteLn();
    WriteObjects(Writer);
}

const TPermaCodeObjectClass* TPermaCodeInterfaceSection::NextSectionClass() const
{
    return &TPermaCodeImplementationSection::CodeClass();
}

const TPermaCodeObjectClass* TPermaCodeImplementationSection::NextSectionClass() const
{
    return &TPermaCodeInitializationSection::CodeClass();
}

bool TPermaCodeImplementationSection::AtSectionEnd(TPermaCodeReader& Reader)
{
    return TPermaCodeSection::AtSectionEnd(Reader) || TPermaCodeFinalizationSection::CodeClass().AtInstance(Reader);
}

const TPermaCodeObjectClass* TPermaCodeInitializationSection::NextSectionClass() const
{
    return &TPermaCodeFinalizationSection::CodeClass();
}

bool TPermaCodeInitializationSection::InitializationAtInstance(const TPermaCodeObjectClass& Self,
                                                               TPermaCodeReader& Reader, QString& Name)
{
    const QString token = Reader.ReadToken();
    return Self.IsIdentifier(token) || IsWord(token, u"begin");
}

void TPermaCodeInitializationSection::ReadKeyword(TPermaCodeReader& Reader)
{
    if (Reader.SkipSpace())
        return;
    beginPart_ = IsWord(Reader.NextToken(), u"begin");
    if (beginPart_)
        Reader.ReadToken();
    else
        TPermaCodeSection::ReadKeyword(Reader);
}

bool TPermaCodeProgramSection::AtSectionEnd(TPermaCodeReader& Reader)
{
    return TPermaCodeSection::AtSectionEnd(Reader) || IsWord(Reader.NextToken(), u"begin");
}

// --- Module -----------------------------------------------------------------------------

TPermaCodeModule::TPermaCodeModule(TPermaCodeObject* AOwner) : TPermaCodeObject(AOwner) {}

TPermaCodeModule::~TPermaCodeModule()
{
    // The types leave the lists while the module is whole.
    FreeObjects();
}

TPermaCodeProject* TPermaCodeModule::Project() const
{
    return dynamic_cast<TPermaCodeProject*>(Owner());
}

QString TPermaCodeModule::ModuleTypeName() const
{
    return QString::fromLatin1(QMetaEnum::fromType<TPermaCodeModuleType>().valueToKey(moduleType_)).mid(2).toLower();
}

void TPermaCodeModule::SetModuleTypeName(const QString& value)
{
    for (const TPermaCodeModuleType type : {mtProgram, mtUnit, mtLibrary}) {
        moduleType_ = type;
        if (IsWord(value, ModuleTypeName()))
            return;
    }
    moduleType_ = mtUnit;
    throw EPermaCodeError(QStringLiteral("Unknown module type: ") + value, TPermaTextPos(), esWarning);
}

QString TPermaCodeModule::GetName() const
{
    return unitName_.isEmpty() ? QFileInfo(fileName_).completeBaseName() : unitName_;
}

QString TPermaCodeModule::PascalUnitName() const
{
    return Name();
}

TPermaCodeSection* TPermaCodeModule::FindSection(const TPermaCodeObjectClass& AClass) const
{
    return static_cast<TPermaCodeSection*>(FindFirst(AClass.Class));
}

TPermaCodeSection* TPermaCodeModule::Section(const TPermaCodeObjectClass& AClass)
{
    if (TPermaCodeSection* section = FindSection(AClass))
        return section;
    return static_cast<TPermaCodeSection*>(AClass.Create(this));
}

TPermaCodeSection* TPermaCodeModule::InterfaceSection()
{
    return Section(TPermaCodeInterfaceSection::CodeClass());
}

TPermaCodeSection* TPermaCodeModule::ImplementationSection()
{
    return Section(TPermaCodeImplementationSection::CodeClass());
}

TPermaCodeSection* TPermaCodeModule::InitializationSection()
{
    return Section(TPermaCodeInitializationSection::CodeClass());
}

TPermaCodeSection* TPermaCodeModule::FinalizationSection()
{
    return Section(TPermaCodeFinalizationSection::CodeClass());
}

TPermaCodeSection* TPermaCodeModule::ProgramSection()
{
    return Section(TPermaCodeProgramSection::CodeClass());
}

void TPermaCodeModule::InsertType(TPermaCodeType* AType)
{
    if (types_.contains(AType))
        return;
    types_.append(AType);
    IndexAppended(typeIndex_, AType);
    if (auto* cls = dynamic_cast<TPermaCodeClass*>(AType)) {
        classes_.append(cls);
        IndexAppended(classIndex_, cls);
    }
    if (TPermaCodeProject* project = Project())
        project->InsertType(AType);
}

void TPermaCodeModule::RemoveType(TPermaCodeType* AType)
{
    types_.removeOne(AType);
    // By address: a type leaving from its destructor is no class any more.
    const bool wasClass =
        classes_.removeIf([&](TPermaCodeClass* cls) { return static_cast<TPermaCodeType*>(cls) == AType; }) > 0;
    IndexRemoved(types_, typeIndex_, AType);
    if (wasClass)
        IndexRemoved(classes_, classIndex_, AType);
    if (TPermaCodeProject* project = Project())
        project->RemoveType(AType);
}

void TPermaCodeModule::TypesChanged()
{
    typeIndex_.clear();
    classIndex_.clear();
    if (TPermaCodeProject* project = Project())
        project->TypesChanged();
}

TPermaCodeType* TPermaCodeModule::FindType(const QString& Name)
{
    if (TPermaCodeType* type = FindFirstOfName(types_, typeIndex_, Name))
        return type;
    TPermaCodeProject* project = Project();
    return project ? project->FindType(Name) : nullptr;
}

TPermaCodeClass* TPermaCodeModule::FindClass(const QString& Name)
{
    if (TPermaCodeClass* cls = FindFirstOfName(classes_, classIndex_, Name))
        return cls;
    TPermaCodeProject* project = Project();
    return project ? project->FindClass(Name) : nullptr;
}

void TPermaCodeModule::Reset()
{
    FreeObjects();
    TPermaCodeObject::Reset();
    unitName_.clear();
    moduleType_ = mtUnit;
    isRead_ = false;
}

void TPermaCodeModule::LoadFromFile(const QString& FileName, TPermaCodeScope Scope)
{
    const TPermaCodeUnitFile unit = ReadUnitFile(FileName);
    fileName_ = FileName;
    LoadFromString(unit.Text, Scope);
}

void TPermaCodeModule::LoadFromStream(TStream* Stream, TPermaCodeScope Scope)
{
    TPermaCodeReader reader(Stream, false);
    Reset();
    Read(reader, Scope);
}

void TPermaCodeModule::LoadFromString(const QString& Str, TPermaCodeScope Scope)
{
    TPermaCodeReader reader(Str);
    Reset();
    Read(reader, Scope);
}

void TPermaCodeModule::Read(TPermaCodeReader& Reader, TPermaCodeScope Scope)
{
    isRead_ = true;
    SetStartPos(Reader.Here());
    try {
        ReadSections(Reader, Scope);
    } catch (const EPermaCodeError&) {
        throw;
    } catch (const Exception& e) {
        throw EPermaCodeError(e.Message(), Reader);
    }
    SetEndPos(Reader.Here());
    // Names within the module are linked; the project links across modules.
    TPermaCodeObject::Fixup();
}

void TPermaCodeModule::ReadSections(TPermaCodeReader& Reader, TPermaCodeScope Scope)
{
    const QString type = Reader.ReadToken();
    if (type.isEmpty())
        return;
    try {
        SetModuleTypeName(type);
    } catch (const EPermaCodeError& e) {
        Reader.ErrorMessage(e.Message());
    }
    unitName_ = Reader.ReadIdent(true);
    if (unitName_.isEmpty())
        unitName_ = Reader.ReadToken();
    Reader.ReadStatement();
    Reader.SkipSpace();
    if (moduleType_ == mtLibrary)
        return;
    if (moduleType_ == mtProgram) {
        ProgramSection()->Read(Reader);
    } else {
        InterfaceSection()->Read(Reader);
        Reader.SkipSpace();
        if (Scope == scInterface)
            return;
        ImplementationSection()->Read(Reader);
        if (TPermaCodeInitializationSection::CodeClass().AtInstance(Reader))
            InitializationSection()->Read(Reader);
        if (TPermaCodeFinalizationSection::CodeClass().AtInstance(Reader))
            FinalizationSection()->Read(Reader);
    }
    // The module ends with its final "end." (a program's main block before it).
    Reader.SkipSpace();
    if (moduleType_ == mtProgram && IsWord(Reader.NextToken(), u"begin")) {
        Reader.ReadToken();
        const TPermaTextPos begin = Reader.TokenPos();
        Reader.SkipBlock(QStringLiteral("begin"), begin);
    } else {
        Reader.ReadTokenMatching(QStringLiteral("end"));
    }
    Reader.ReadTokenMatching(QStringLiteral("."));
}

void TPermaCodeModule::CheckWritable() const
{
    if (isRead_)
        throw EPermaCodeError(
            QStringLiteral("The module %1 was read from text and cannot be written whole: edit its text instead")
                .arg(Name()),
            StartPos(), esFatal);
}

void TPermaCodeModule::SaveToStream(TStream* Stream)
{
    CheckWritable();
    Organize();
    TPermaCodeWriter writer(Stream, false);
    Write(writer);
}

void TPermaCodeModule::SaveToFile(const QString& FileName)
{
    CheckWritable();
    if (fileName_.isEmpty())
        fileName_ = FileName;
    Organize();
    TPermaCodeWriter writer;
    Write(writer);
    WriteUnitFile(FileName, {writer.DataString(), TEncoding::ANSI, false});
}

void TPermaCodeModule::InternalWrite(TPermaCodeWriter& Writer)
{
    Writer.WriteLn(ModuleTypeName() + u' ' + PascalUnitName() + u';');
    Writer.WriteLn();
    if (moduleType_ == mtProgram) {
        ProgramSection()->Write(Writer);
    } else {
        InterfaceSection()->Write(Writer);
        ImplementationSection()->Write(Writer);
        for (const TPermaCodeObjectClass* cls :
             {&TPermaCodeInitializationSection::CodeClass(), &TPermaCodeFinalizationSection::CodeClass()})
            if (TPermaCodeSection* section = FindSection(*cls))
                section->Write(Writer);
    }
    Writer.WriteLn(QStringLiteral("end."));
}

}  // namespace corvix

// The meta-objects of this unit compile here, apart from other units that share enumerator names.
#include "moc_PermaCodeSections.cpp"
