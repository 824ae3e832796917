// Modules: their class lists, the lists kept in step with the stores and deletes of their members,
// the members' files kept in their module's repository folder, and the import of a table file.
#include "MDictionary.h"

#include "DictionaryObjects.h"
#include "FileStamps.h"
#include "Files.h"
#include "Formats.h"
#include "PermaMessages.h"
#include "PermaObjectClasses.h"
#include "PermaXMLBroker.h"
#include "PermaXml.h"
#include "VtMessageTranslator.h"
#include "WexgGlobal.h"

#include <QDir>
#include <QHash>
#include <QMap>
#include <QSet>

#include <optional>

namespace corvix {

using namespace dictionary;

namespace {

constexpr TMessageUnit Message(u"WexgGlobal");

TMessageFormat<QString> MsgErrModuloModificatoAltrove()
{
    return Message.Format<QString>(
        u"ERR_MODULO_MODIFICATO_ALTROVE",
        u"Errore: il modulo \"%s\" è stato modificato da un altro programma e ha modifiche non memorizzate: "
        u"l'elenco delle sue classi non viene cambiato. Riaprire il dizionario e ripetere l'operazione",
        u"Error: module \"%s\" was changed by another program and has changes not stored: its class list is "
        u"not changed. Open the dictionary again and repeat the operation");
}

// A (class name, Id) pair as the lists compare it: without regard to case.
QString PairKey(const QString& className, const QString& id)
{
    return className.toCaseFolded() + u'\n' + id.toCaseFolded();
}

// The classes whose files follow their module's repository path.
bool IsRedirected(const QString& className)
{
    return className == QLatin1String("TDictTable") || className == QLatin1String("TDictView") ||
           className == QLatin1String("TDictStoredProc");
}

TVtXMLFilesAccessor* ModuleFilesAccessor(TPermaConnector* connector)
{
    auto* xml = qobject_cast<TPermaXMLConnector*>(connector);
    return xml && xml->HasConnection() ? qobject_cast<TVtXMLFilesAccessor*>(xml->Accessor()) : nullptr;
}

QString RootFolderOf(TPermaConnector* connector)
{
    auto* xml = qobject_cast<TPermaXMLConnector*>(connector);
    return xml && xml->HasConnection() ? xml->Accessor()->RootFolder() : QString();
}

// A member's store or delete in progress: the Id it was stored under and the module (with its
// usable repository path) it is being stored with.
struct TMemberChange {
    QString ClassName;
    QString StoredId;
    QString ModuleId;
    QString Path;
    QString PlacedKey;
};

// Module Ids in the order the query lists the module files ("TDictModule.<Id>.1.xml").
bool InFileOrder(const QString& a, const QString& b)
{
    const QString fileA = a + u'.', fileB = b + u'.';
    const int folded = QString::compare(fileA, fileB, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : fileA < fileB;
}

// The stored modules of one connector: each one's usable repository path and the pairs it lists,
// and by pair the modules listing it. Complete once every module file has been read; kept by the
// modules' stores and deletes. Also the pair of a member being stored, placed in the folder of
// the module it goes to until its store ends.
class TModuleIndex {
public:
    void SetModule(const QString& oldId, TDictModule* module)
    {
        if (!oldId.isEmpty())
            RemoveModule(oldId);
        RemoveModule(module->Id());
        TModule& entry = modules_[module->Id()];
        entry.Path =
            TDictModule::IsValidRepositoryPath(module->GetRepositoryPath()) ? module->GetRepositoryPath() : QString();
        for (int i = 0; i < module->DictClassListCount(); ++i) {
            TDictObjectIdentifier* member = module->GetDictClassList(i);
            const QString key = PairKey(member->GetDescription(), member->Id());
            entry.Keys.append(key);
            QStringList& listing = byKey_[key];
            if (!listing.contains(module->Id()))
                listing.insert(std::lower_bound(listing.begin(), listing.end(), module->Id(), InFileOrder),
                               module->Id());
        }
    }
    void RemoveModule(const QString& id)
    {
        const auto it = modules_.find(id);
        if (it == modules_.end())
            return;
        for (const QString& key : it->Keys) {
            const auto listing = byKey_.find(key);
            if (listing != byKey_.end() && listing->removeAll(id) > 0 && listing->isEmpty())
                byKey_.erase(listing);
        }
        modules_.erase(it);
    }
    // The modules listing the pair, in the order of their files.
    QStringList Listing(const QString& key) const { return byKey_.value(key); }
    QString Path(const QString& moduleId) const { return modules_.value(moduleId).Path; }
    QStringList ModuleIds() const { return modules_.keys(); }
    // The modules with a repository path of their own, by Id, with it.
    QList<QPair<QString, QString>> ModulePaths() const
    {
        QList<QPair<QString, QString>> paths;
        for (auto it = modules_.constBegin(); it != modules_.constEnd(); ++it)
            if (!it->Path.isEmpty())
                paths.append({it.key(), it->Path});
        return paths;
    }
    // The path of the first module listing the pair; none when no module does.
    std::optional<QString> ListedPath(const QString& key) const
    {
        const auto it = byKey_.constFind(key);
        if (it == byKey_.constEnd())
            return std::nullopt;
        return Path(it->first());
    }

    // A member's change begins: a new pair is placed in its module's folder until the change ends.
    void BeginChange(const TPermaObject* member, TMemberChange change, const QString& newId)
    {
        EndChange(member);
        if (!newId.isEmpty()) {
            change.PlacedKey = PairKey(change.ClassName, newId);
            placements_.insert(change.PlacedKey, change.Path);
        }
        changes_.insert(member, change);
    }
    std::optional<TMemberChange> EndChange(const TPermaObject* member)
    {
        const auto it = changes_.find(member);
        if (it == changes_.end())
            return std::nullopt;
        TMemberChange change = *it;
        changes_.erase(it);
        if (!change.PlacedKey.isEmpty())
            placements_.remove(change.PlacedKey);
        return change;
    }
    std::optional<QString> Placement(const QString& key) const
    {
        const auto it = placements_.constFind(key);
        return it == placements_.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }

    // A module store in progress: the Id it was stored under.
    QHash<const TPermaObject*, QString> ModuleStores;
    bool Complete = false;
    QString RootFolder;
    // The module folder's stamp when the modules were last checked against their files.
    TFileStamp ModulesFolder;

private:
    struct TModule {
        QString Path;
        QStringList Keys;
    };

    QMap<QString, TModule> modules_;
    QHash<QString, QStringList> byKey_;
    QHash<const TPermaObject*, TMemberChange> changes_;
    QHash<QString, QString> placements_;
};

QHash<const TPermaConnector*, std::shared_ptr<TModuleIndex>>& ModuleIndexes()
{
    static QHash<const TPermaConnector*, std::shared_ptr<TModuleIndex>> indexes;
    return indexes;
}

// The connector's index, read from the module files on first use and again for another root
// folder; dropped with the connector.
TModuleIndex* ModuleIndex(TPermaConnector* connector)
{
    auto& indexes = ModuleIndexes();
    auto it = indexes.find(connector);
    if (it == indexes.end()) {
        it = indexes.insert(connector, std::make_shared<TModuleIndex>());
        QObject::connect(connector, &QObject::destroyed, [connector] { ModuleIndexes().remove(connector); });
    }
    TModuleIndex* index = it->get();
    const QString root = RootFolderOf(connector);
    if (!index->Complete || index->RootFolder != root) {
        *index = TModuleIndex();
        ForEachStored<TDictModule>(connector, [index](TDictModule* module) {
            index->SetModule(QString(), module);
            return false;
        });
        index->Complete = true;
        index->RootFolder = root;
    }
    return index;
}

// The index when one was made; modules are read into it only when a lookup needs it.
TModuleIndex* ExistingModuleIndex(TPermaConnector* connector)
{
    const auto it = ModuleIndexes().constFind(connector);
    return it == ModuleIndexes().constEnd() || !(*it)->Complete ? nullptr : it->get();
}

TPermaHolder<TDictModule> ExistingModule(TPermaConnector* connector, const QString& moduleId)
{
    TPermaHolder<TDictModule> module = RetrieveStored<TDictModule>(connector, moduleId);
    if (!module)
        RaiseDictionaryError(WexgGlobal::MsgErrModuloNonTrovato()(moduleId));
    return module;
}

// A value kept for each module by connector and Id, dropped with the connector.
template <typename T>
QHash<QString, T>& PerModule(TPermaConnector* connector)
{
    static QHash<const TPermaConnector*, QHash<QString, T>> values;
    const auto it = values.find(connector);
    if (it != values.end())
        return *it;
    QObject::connect(connector, &QObject::destroyed, [connector] { values.remove(connector); });
    return values[connector];
}

// The stamp of each module's file as the module last read or wrote it.
QHash<QString, TFileStamp>& ModuleStamps(TPermaConnector* connector)
{
    return PerModule<TFileStamp>(connector);
}

QString ModuleFileName(TVtXMLFilesAccessor* accessor, TDictModule* module);

// Takes the stamp of the module's file as the files accessor last met it.
void NoteModuleStamp(TDictModule* module)
{
    if (TVtXMLFilesAccessor* accessor = ModuleFilesAccessor(module->Connector()))
        ModuleStamps(module->Connector()).insert(module->Id(), accessor->SeenStamp(ModuleFileName(accessor, module)));
}

// The XML form of each module as this program last read or wrote it: what both sides started
// from when another program wrote the file meanwhile.
QHash<QString, QByteArray>& ModuleBases(TPermaConnector* connector)
{
    return PerModule<QByteArray>(connector);
}

void NoteModuleBase(TDictModule* module)
{
    if (!ModuleFilesAccessor(module->Connector()))
        return;
    QByteArray bytes;
    AppendObjectXml(bytes, module);
    ModuleBases(module->Connector()).insert(module->Id(), bytes);
}

// The pairs a module lists, as the lists compare them, with their spelling.
QList<QPair<QString, QString>> ListedPairs(TDictModule* module)
{
    QList<QPair<QString, QString>> pairs;
    for (int i = 0; i < module->DictClassListCount(); ++i)
        pairs.append({module->GetDictClassList(i)->GetDescription(), module->GetDictClassList(i)->Id()});
    return pairs;
}

// The module lists those pairs, in their order.
void SetListedPairs(TDictModule* module, const QList<QPair<QString, QString>>& pairs)
{
    module->ClearDictClassList();
    for (const auto& [className, id] : pairs) {
        TPermaHolder<TDictObjectIdentifier> member = CreateNew<TDictObjectIdentifier>(module->Connector());
        member->SetDescription(className);
        member->SetId(id);
        module->AddDictClassList(member.Release());
    }
}

QSet<QString> PairKeys(const QList<QPair<QString, QString>>& pairs)
{
    QSet<QString> keys;
    for (const auto& pair : pairs)
        keys.insert(PairKey(pair.first, pair.second));
    return keys;
}

// The module merged with what another program wrote to its file since this program read or
// wrote it: the member list keeps what either side added and loses what either side removed; a
// value the other program changed is taken unless this one changed it too. False, with the module
// as it was, when both changed the same value, the file is gone or the start is not known. The
// file, so merged, counts as read.
bool MergeOutsideChange(TVtXMLFilesAccessor* accessor, TDictModule* module, const QString& fileName)
{
    TPermaConnector* connector = module->Connector();
    const auto base = ModuleBases(connector).constFind(module->Id());
    if (base == ModuleBases(connector).constEnd() || !FileExists(fileName))
        return false;
    TPermaHolder<TDictModule> theirs = CreateNew<TDictModule>(connector);
    theirs->LoadFromFileXML_UTF8(fileName);
    TPermaHolder<TDictModule> read = CreateNew<TDictModule>(connector);
    QString text;
    ReadObjectFromXml(*base, text, read.Get());
    QList<QPair<TPermaAttribute*, TPermaAttribute*>> taken;
    TPermaAttributeMap* members = module->Metadata()->MemberMap();
    for (int i = 0; i < members->Count(); ++i) {
        const QString name = members->Items(i)->GetName();
        if (name == QLatin1String("DictClassList") || name == QLatin1String("UpdateTimeStamp"))
            continue;
        TPermaAttribute* mine = module->FindAttribute(name);
        TPermaAttribute* before = read->FindAttribute(name);
        TPermaAttribute* other = theirs->FindAttribute(name);
        if (!mine || !before || !other || other->AsString() == before->AsString() ||
            other->AsString() == mine->AsString())
            continue;
        if (mine->AsString() != before->AsString())
            return false;
        taken.append(qMakePair(mine, other));
    }
    const QSet<QString> started = PairKeys(ListedPairs(read.Get()));
    const QList<QPair<QString, QString>> mine = ListedPairs(module);
    const QSet<QString> kept = PairKeys(mine);
    QList<QPair<QString, QString>> merged;
    for (const auto& pair : ListedPairs(theirs.Get()))
        if (const QString key = PairKey(pair.first, pair.second); kept.contains(key) || !started.contains(key))
            merged.append(pair);
    const QSet<QString> mergedKeys = PairKeys(merged);
    for (const auto& pair : mine)
        if (const QString key = PairKey(pair.first, pair.second); !started.contains(key) && !mergedKeys.contains(key))
            merged.append(pair);
    for (const auto& [to, from] : std::as_const(taken))
        to->Assign(from);
    SetListedPairs(module, merged);
    accessor->AcceptCurrentVersion(fileName);
    return true;
}

// The module's file, as the accessor finds it.
QString ModuleFileName(TVtXMLFilesAccessor* accessor, TDictModule* module)
{
    return accessor->ExistingFileName(
        accessor->GetObjectFileName(module->Metadata()->StorageName(), module->ClassName(), module->Id()));
}

// The module's member list as its file holds it, the module's other values kept.
void ReadMemberList(const QString& fileName, TDictModule* module)
{
    TPermaHolder<TDictModule> onDisk = CreateNew<TDictModule>(module->Connector());
    onDisk->LoadFromFileXML_UTF8(fileName);
    SetListedPairs(module, ListedPairs(onDisk.Get()));
    NoteModuleStamp(module);
}

// A member list is changed on the module's file as it is now. A module whose file changed since
// the module read or wrote it is read again: whole when it holds no changes of its own; when it
// does, its list only if this program put the file back (the rollback of a failed store), and
// refused if another program wrote it (nothing of either side is dropped without a word); unless
// refuse is off (a lookup, which changes no list), which leaves such a module as it is.
void KeepModuleCurrent(TVtXMLFilesAccessor* accessor, TDictModule* module, TModuleIndex* index, bool refuse)
{
    const QString fileName = ModuleFileName(accessor, module);
    const TFileStamp current = FileStampOf(fileName);
    if (current == ModuleStamps(module->Connector()).value(module->Id()))
        return;
    if (!module->IsChanged()) {
        module->Refresh();
        NoteModuleStamp(module);
    } else if (current == accessor->SeenStamp(fileName))
        ReadMemberList(fileName, module);
    else if (refuse)
        RaiseDictionaryError(MsgErrModuloModificatoAltrove()(module->GetModName()));
    else
        return;
    if (index)
        index->SetModule(QString(), module);
}

// The common folder of the module files.
QString ModulesFolderOf(TVtXMLFilesAccessor* accessor)
{
    return accessor->RootFolder() + QStringLiteral("XMLModules");
}

// Every module of the index kept current, before a member's store or delete works out the
// lists and folders from them.
void KeepModulesCurrent(TPermaConnector* connector, bool refuse = true)
{
    TVtXMLFilesAccessor* accessor = ModuleFilesAccessor(connector);
    if (!accessor)
        return;
    TModuleIndex* index = ModuleIndex(connector);
    index->ModulesFolder = FileStampOf(ModulesFolderOf(accessor));
    for (const QString& id : index->ModuleIds())
        if (TPermaHolder<TDictModule> module = RetrieveStored<TDictModule>(connector, id))
            KeepModuleCurrent(accessor, module.Get(), index, refuse);
}

// The folder of a repository's member of a class below a module's path (or the common one), when
// it holds the member's file.
bool HoldsMemberFile(TVtXMLFilesAccessor* accessor, const QString& path, const QString& storageName,
                     const QString& className, const QString& id)
{
    bool listed = false;
    accessor->ListedFileName(accessor->TXMLFilesAccessor::GetObjectFileName(path + storageName, className, id), listed);
    return listed;
}

// The repository path of a member no module lists: that of the modules' lists when another program
// changed them since they were read; else that of the module folder holding its file, when the
// common folder does not.
std::optional<QString> UnlistedMemberPath(TPermaConnector* connector, TModuleIndex* index, const QString& className,
                                          const QString& id, const QString& storageName)
{
    TVtXMLFilesAccessor* accessor = ModuleFilesAccessor(connector);
    if (!accessor)
        return std::nullopt;
    const QString key = PairKey(className, id);
    if (FileStampOf(ModulesFolderOf(accessor)) != index->ModulesFolder) {
        KeepModulesCurrent(connector, false);
        if (std::optional<QString> path = index->ListedPath(key))
            return path;
    }
    if (HoldsMemberFile(accessor, QString(), storageName, className, id))
        return std::nullopt;
    for (const auto& [moduleId, path] : index->ModulePaths())
        if (HoldsMemberFile(accessor, path, storageName, className, id))
            return path;
    return std::nullopt;
}

// The member's file in the storage folder below path, found without regard to case.
QString MemberFileIn(TVtXMLFilesAccessor* accessor, TPermaObject* member, const QString& path)
{
    return accessor->ExistingFileName(accessor->TXMLFilesAccessor::GetObjectFileName(
        path + member->Metadata()->StorageName(), member->ClassName(), member->Id()));
}

// A member stored under the same Id with a module of another folder: its file was written in the
// new folder, the one in the old folder goes.
void DeleteFileLeftBehind(TPermaObject* member, const QString& oldPath, const QString& newPath)
{
    TVtXMLFilesAccessor* accessor = ModuleFilesAccessor(member->Connector());
    if (!accessor || !accessor->XMLStorageInfo)
        return;
    const QString oldFile = MemberFileIn(accessor, member, oldPath);
    if (oldFile.compare(MemberFileIn(accessor, member, newPath), Qt::CaseInsensitive) == 0 || !FileExists(oldFile))
        return;
    // Through the accessor, so that a rollback of the store brings it back.
    accessor->DeleteObjectFile(oldFile);
}

// The pair leaves the lists of the modules, each one stored.
void RemoveFromModules(TPermaConnector* connector, const QStringList& moduleIds, const QString& className,
                       const QString& id)
{
    for (const QString& moduleId : moduleIds)
        if (TPermaHolder<TDictModule> module = RetrieveStored<TDictModule>(connector, moduleId)) {
            module->RemoveDictClassFromList(className, id);
            module->Store(caFail);
        }
}

// The module the listed object names; empty when it is gone or is of no class of members.
QString ModuleOfListed(TDictObjectIdentifier* listed)
{
    const TClass cls = FindPermaObjectClass(listed->GetDescription());
    if (!cls)
        return QString();
    TPermaHolder<TPermaObject> object(static_cast<TPermaObject*>(
        PermaObjectInfo(cls).Retrieve(listed->Id(), false, false, listed->Connector(), nullptr)));
    if (auto* table = dynamic_cast<TDictTable*>(object.Get()))
        return table->GetModuleName();
    if (auto* member = dynamic_cast<TDictModuleMember*>(object.Get()))
        return member->GetModuleName();
    return QString();
}

}  // namespace

// --- the member upkeep ---------------------------------------------------------------------------

namespace dictionary {

void ModuleMemberBeforeStore(TPermaObject* member, const QString& moduleName)
{
    TPermaConnector* connector = member->Connector();
    TMemberChange change{member->ClassName(), member->PersistentId(), moduleName, QString(), QString()};
    if (!moduleName.isEmpty()) {
        // A module that cannot take the member is refused before the member's file is written.
        KeepModulesCurrent(connector);
        const QString path = ExistingModule(connector, moduleName)->GetRepositoryPath();
        change.Path = TDictModule::IsValidRepositoryPath(path) ? path : QString();
    }
    ModuleIndex(connector)->BeginChange(member, change, member->Id());
}

void ModuleMemberAfterStore(TPermaObject* member)
{
    TPermaConnector* connector = member->Connector();
    TModuleIndex* index = ExistingModuleIndex(connector);
    const std::optional<TMemberChange> change = index ? index->EndChange(member) : std::nullopt;
    if (!change)
        return;
    const QString newId = member->Id();
    const QStringList listing =
        change->StoredId.isEmpty() ? QStringList() : index->Listing(PairKey(change->ClassName, change->StoredId));
    // A renamed member's old file went with the write; one that changed folder under the same Id
    // leaves it behind.
    if (!change->StoredId.isEmpty() && change->StoredId == newId && IsRedirected(change->ClassName))
        DeleteFileLeftBehind(member, listing.isEmpty() ? QString() : index->Path(listing.first()), change->Path);
    QStringList leaving = listing;
    if (change->StoredId == newId)
        leaving.removeAll(change->ModuleId);
    RemoveFromModules(connector, leaving, change->ClassName, change->StoredId);
    AddDictClassToModule(connector, change->ClassName, newId, change->ModuleId);
}

void ModuleMemberBeforeDispose(TPermaObject* member, const QString& moduleName)
{
    TPermaConnector* connector = member->Connector();
    KeepModulesCurrent(connector);
    if (!moduleName.isEmpty())
        ExistingModule(connector, moduleName);
    ModuleIndex(connector)->BeginChange(member, {member->ClassName(), member->PersistentId(), moduleName, {}, {}}, {});
}

void ModuleMemberAfterDispose(TPermaObject* member)
{
    TPermaConnector* connector = member->Connector();
    TModuleIndex* index = ExistingModuleIndex(connector);
    const std::optional<TMemberChange> change = index ? index->EndChange(member) : std::nullopt;
    if (!change || change->StoredId.isEmpty())
        return;
    RemoveFromModules(connector, index->Listing(PairKey(change->ClassName, change->StoredId)), change->ClassName,
                      change->StoredId);
}

void ModuleMemberChangeFailed(TPermaObject* member)
{
    if (TModuleIndex* index = ExistingModuleIndex(member->Connector()))
        index->EndChange(member);
}

void ForgetModuleIndex(TPermaConnector* connector)
{
    if (TModuleIndex* index = ExistingModuleIndex(connector))
        index->Complete = false;
}

}  // namespace dictionary

// --- routines ------------------------------------------------------------------------------------

namespace {

void ChangeModuleList(TPermaConnector* connector, const QString& dictClassName, const QString& dictObjectId,
                      const QString& moduleId, void (TDictModule::*change)(const QString&, const QString&))
{
    if (moduleId.isEmpty() || dictObjectId.isEmpty())
        return;
    TPermaHolder<TDictModule> module = ExistingModule(connector, moduleId);
    if (TVtXMLFilesAccessor* accessor = ModuleFilesAccessor(connector))
        KeepModuleCurrent(accessor, module.Get(), ExistingModuleIndex(connector), true);
    (module.Get()->*change)(dictClassName, dictObjectId);
    module->Store(caFail);
}

}  // namespace

void AddDictClassToModule(TPermaConnector* connector, const QString& dictClassName, const QString& dictObjectId,
                          const QString& moduleId)
{
    ChangeModuleList(connector, dictClassName, dictObjectId, moduleId, &TDictModule::AddDictClassToList);
}

void RemoveDictClassFromModule(TPermaConnector* connector, const QString& dictClassName, const QString& dictObjectId,
                               const QString& moduleId)
{
    ChangeModuleList(connector, dictClassName, dictObjectId, moduleId, &TDictModule::RemoveDictClassFromList);
}

void GetModuleStorageName(TPermaConnector* connector, const QString& className, const QString& objectId,
                          QString& storageName)
{
    // Module files stay in the common folder; reading them builds the index.
    if (SameName(className, QStringLiteral("TDictModule")) || !IsRedirected(className) || !connector)
        return;
    TModuleIndex* index = ModuleIndex(connector);
    const QString key = PairKey(className, objectId);
    std::optional<QString> path = index->Placement(key);
    if (!path)
        path = index->ListedPath(key);
    if (!path)
        path = UnlistedMemberPath(connector, index, className, objectId, storageName);
    if (path)
        storageName = *path + storageName;
}

namespace {

template <class T>
QString ModuleNamedIn(TPermaConnector* connector, const QString& fileName)
{
    TPermaHolder<T> object = CreateNew<T>(connector);
    try {
        object->LoadFromFileXML_UTF8(fileName);
    } catch (const Exception& e) {
        throw EInOutError(PermaMessage(permamsg::SFileLoadError, fileName, e.Message()));
    }
    return object->GetModuleName();
}

}  // namespace

QStringList AdoptUnlistedMembers(TPermaConnector* connector)
{
    QStringList notes;
    TVtXMLFilesAccessor* accessor = ModuleFilesAccessor(connector);
    if (!accessor)
        return notes;
    TModuleIndex* index = ModuleIndex(connector);
    struct TMemberClass {
        QString ClassName;
        QString StorageName;
        QString (*ModuleNamed)(TPermaConnector*, const QString&);
    };
    const TMemberClass classes[] = {
        {QStringLiteral("TDictTable"), QStringLiteral("XMLClasses"), &ModuleNamedIn<TDictTable>},
        {QStringLiteral("TDictView"), QStringLiteral("XMLViews"), &ModuleNamedIn<TDictView>},
        {QStringLiteral("TDictStoredProc"), QStringLiteral("XMLStoredProc"), &ModuleNamedIn<TDictStoredProc>}};
    for (const auto& [moduleId, path] : index->ModulePaths())
        for (const TMemberClass& member : classes) {
            const QString folder =
                IncludeTrailingPathDelimiter(ToNativePath(accessor->RootFolder() + path + member.StorageName));
            for (const QString& name : QDir(folder).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
                const TXMLObjectFileName parts = ParseObjectFileName(name);
                if (!SameName(parts.ClassName, member.ClassName) || parts.Id.isEmpty() ||
                    !index->Listing(PairKey(member.ClassName, parts.Id)).isEmpty())
                    continue;
                // A file a merge or a copy left there: it joins the module it names when that
                // module keeps its files here.
                const QString fileName = folder + name;
                const QString named = member.ModuleNamed(connector, fileName);
                if (named.compare(moduleId, Qt::CaseInsensitive) != 0)
                    RaiseDictionaryError(WexgGlobal::MsgErrFileNonElencato()(fileName, named));
                TPermaHolder<TDictModule> module = ExistingModule(connector, moduleId);
                module->AddDictClassToList(member.ClassName, parts.Id);
                index->SetModule(QString(), module.Get());
                notes << WexgGlobal::MsgClasseAdottata()(fileName, module->GetModName());
            }
        }
    return notes;
}

QString RepositoryPathProblem(const TDictModule* module)
{
    if (TDictModule::IsValidRepositoryPath(module->GetRepositoryPath()))
        return {};
    return WexgGlobal::MsgErrRepositoryPath()(module->GetRepositoryPath(), module->GetModName());
}

bool ImportDictTableFromXMLFile(const QString& fileName, const QString& moduleName, TPermaConnector* connector)
{
    TPermaHolder<TDictTable> table = CreateNew<TDictTable>(connector);
    table->LoadFromFileXML_UTF8(fileName);
    if (RetrieveStored<TDictTable>(connector, table->Id()))
        return false;
    // Reading ran no setter: the names are checked here, all before anything is stored.
    try {
        ValidateClassName(table->GetTabLgName());
    } catch (const Exception& e) {
        throw EDictionaryError(e.Message());
    }
    QStringList names{table->GetTabLgName()};
    for (int i = 0; i < table->DictIndexeCount(); ++i)
        names << table->GetDictIndexes(i)->GetKeyLgName();
    for (int i = 0; i < table->DictRelationCount(); ++i)
        names << table->GetDictRelations(i)->GetRelName();
    for (int i = 0; i < table->DictTriggerCount(); ++i)
        names << table->GetDictTriggers(i)->GetTrgName();
    for (const QString& name : names)
        if (!name.isEmpty())
            TDictTable::VerificaDuplicazioneNome(connector, name, table.Get());
    table->SetModuleName(moduleName);
    table->Store(caFail);
    AddDictClassToModule(connector, QStringLiteral("TDictTable"), table->Id(), table->GetModuleName());
    return true;
}

// --- TDictObjectIdentifier -----------------------------------------------------------------------

bool TDictObjectIdentifier::ObjectExists()
{
    const TClass cls = FindPermaObjectClass(GetDescription());
    if (!cls)
        return false;
    TPermaHolder<TPermaObject> object(
        static_cast<TPermaObject*>(PermaObjectInfo(cls).Retrieve(Id(), false, false, Connector(), nullptr)));
    return object.Get() != nullptr;
}

// --- TDictModule ---------------------------------------------------------------------------------

CORVIX_VT_PART_LIST_IMPL(TDictModule, TDictObjectIdentifier, DictClassList, DictClassList, DictClassList)

void TDictModule::AddDictClassToList(const QString& dictClassName, const QString& dictObjectId)
{
    if (GetDictClassIdentifierFromList(dictClassName, dictObjectId))
        return;
    TPermaHolder<TDictObjectIdentifier> member = CreateNew<TDictObjectIdentifier>(Connector());
    member->SetDescription(dictClassName);
    member->SetId(dictObjectId);
    AddDictClassList(member.Release());
    Store(caFail);
}

void TDictModule::RemoveDictClassFromList(const QString& dictClassName, const QString& dictObjectId)
{
    if (TDictObjectIdentifier* member = GetDictClassIdentifierFromList(dictClassName, dictObjectId))
        RemoveDictClassList(member);
}

TDictObjectIdentifier* TDictModule::GetDictClassIdentifierFromList(const QString& dictClassName,
                                                                   const QString& dictObjectId)
{
    for (int i = 0; i < DictClassListCount(); ++i) {
        TDictObjectIdentifier* member = GetDictClassList(i);
        if (SameName(member->GetDescription(), dictClassName) && SameName(member->Id(), dictObjectId))
            return member;
    }
    return nullptr;
}

bool TDictModule::ValidateDictClassList()
{
    bool removed = false;
    for (int i = DictClassListCount() - 1; i >= 0; --i)
        if (!GetDictClassList(i)->ObjectExists()) {
            DeleteDictClassList(i);
            removed = true;
        }
    return removed;
}

bool TDictModule::IsValidRepositoryPath(const QString& path)
{
    try {
        TXMLFilesAccessor::CheckStorageName(path);
        return true;
    } catch (const EPermaError&) {
        return false;
    }
}

void TDictModule::RegisterRepositoryPath()
{
    const QString path = GetRepositoryPath();
    TVtXMLFilesAccessor* accessor = ModuleFilesAccessor(Connector());
    if (path.isEmpty() || !IsValidRepositoryPath(path) || !accessor)
        return;
    if (path.endsWith(u'\\') || path.endsWith(u'/')) {
        accessor->RegisterExtraFolder(path);
        return;
    }
    // Without a final separator the path prefixes the folder names ("SalesXMLClasses"), which a
    // registered folder, always ending in one, would not list.
    QStringList folders = accessor->ClassFolderList();
    if (!folders.contains(path, Qt::CaseInsensitive))
        accessor->SetClassFolderList(folders << path);
}

void TDictModule::BeforePost()
{
    TVtPermaObject::BeforePost();
    RegisterRepositoryPath();
}

void TDictModule::BeforeStore()
{
    TVtPermaObject::BeforeStore();
    const QString problem = RepositoryPathProblem(this);
    if (!problem.isEmpty())
        RaiseDictionaryError(problem);
    // A new name is a new Id, and the members name the module by its Id: while it has members the
    // module keeps its name, or they would be left in a module that is no more.
    if (IsIdChanged() && !PersistentId().isEmpty() && DictClassListCount() > 0) {
        QStringList members;
        for (int i = 0; i < DictClassListCount(); ++i)
            members << GetDictClassList(i)->Id();
        RaiseDictionaryError(WexgGlobal::MsgErrModuloConMembriRinominato()(PersistentId(), members.join(u", ")));
    }
    SetUpdateTimeStamp(0);
    // What another program wrote to the file meanwhile is merged in; where both changed the same
    // value the write asks before it goes over the file.
    if (TVtXMLFilesAccessor* accessor = ModuleFilesAccessor(Connector()); accessor && IsPersistent() && !IsIdChanged())
        if (const QString fileName = ModuleFileName(accessor, this); accessor->ChangedOutside(fileName))
            MergeOutsideChange(accessor, this, fileName);
    if (TModuleIndex* index = ExistingModuleIndex(Connector()))
        index->ModuleStores.insert(this, PersistentId());
}

void TDictModule::AfterStore()
{
    TVtPermaObject::AfterStore();
    NoteModuleStamp(this);
    NoteModuleBase(this);
    RegisterRepositoryPath();
    if (TModuleIndex* index = ExistingModuleIndex(Connector()))
        index->SetModule(index->ModuleStores.take(this), this);
}

void TDictModule::AfterRetrieve()
{
    TVtPermaObject::AfterRetrieve();
    NoteModuleStamp(this);
    NoteModuleBase(this);
    RegisterRepositoryPath();
}

void TDictModule::AfterRefresh()
{
    TVtPermaObject::AfterRefresh();
    NoteModuleStamp(this);
    NoteModuleBase(this);
}

QStringList TDictModule::Members() const
{
    // The members name the module by the Id it is stored under; a listed object that names
    // another module, or is gone, is no member.
    const QString id = PersistentId().isEmpty() ? Id() : PersistentId();
    QStringList members;
    for (int i = 0; i < DictClassListCount(); ++i) {
        TDictObjectIdentifier* listed = GetDictClassList(i);
        if (ModuleOfListed(listed).compare(id, Qt::CaseInsensitive) == 0)
            members << listed->Id();
    }
    return members;
}

void TDictModule::CheckNoMembers() const
{
    if (const QStringList members = Members(); !members.isEmpty())
        RaiseDictionaryError(WexgGlobal::MsgErrModuloConOggetti()(GetModName(), members.join(u", ")));
}

void TDictModule::BeforeDispose()
{
    TVtPermaObject::BeforeDispose();
    CheckNoMembers();
}

void TDictModule::AfterDispose()
{
    TVtPermaObject::AfterDispose();
    if (TModuleIndex* index = ExistingModuleIndex(Connector()))
        index->RemoveModule(Id());
}

}  // namespace corvix
