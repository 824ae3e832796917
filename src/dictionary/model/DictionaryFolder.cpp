// Opening a dictionary folder.
#include "DictionaryFolder.h"

#include "DictionaryObjects.h"
#include "Files.h"
#include "Formats.h"
#include "MDictionary.h"
#include "Object.h"
#include "PermaXMLBroker.h"
#include "WexgGlobal.h"

namespace corvix {

// With no owner, ownsParts_ is true and the destructor deletes the accessor and connector.
TDictionaryFolder::TDictionaryFolder() : TDictionaryFolder(nullptr) {}

TDictionaryFolder::TDictionaryFolder(TComponent* owner)
    : accessor_(new TVtXMLFilesAccessor(owner)),
      connector_(new TPermaXMLConnector(owner)),
      ownsParts_(owner == nullptr),
      objects_(std::make_unique<TObjectList>(false))
{
    connector_->SetConnection(accessor_);
    // Storage names are resolved through this folder's connector. The lambda captures this, so the
    // accessor must not call it after the folder is gone.
    accessor_->XMLStorageInfo = [this](const QString& className, const QString& id, QString& storageName) {
        GetModuleStorageName(connector_, className, id, storageName);
    };
}

TDictionaryFolder::~TDictionaryFolder()
{
    // Close runs first, clearing the objects and disconnecting before the parts are deleted.
    Close();
    if (!ownsParts_)
        return;
    // Objects still held elsewhere lose their connector before it goes.
    delete connector_;
    delete accessor_;
}

void TDictionaryFolder::Open(const QString& folder)
{
    Close();
    const QString root = IncludeTrailingPathDelimiter(folder);
    // Only a folder for which LoadProgramSettings returns something non-empty is accepted.
    // Otherwise EPermaAccessError is thrown with nothing opened.
    if (WexgGlobal::LoadProgramSettings(root).isEmpty())
        throw EPermaAccessError(WexgGlobal::MsgErrNotADictionaryFolder(root));
    OpenRepository(root);
}

void TDictionaryFolder::OpenRepository(const QString& root)
{
    Close();
    // The global dictionary directory is set before connecting and stays set even when the open
    // fails.
    WexgGlobal::DictionaryDir() = root;
    // Any failure closes again, so no half-loaded objects or warnings remain; Dismiss keeps a
    // successful open.
    auto closeAgain = Finally([this] { Close(); });
    try {
        accessor_->SetRootFolder(root);
        connector_->Connect();
        // open_ is set right after Connect, so a load that throws still reaches Disconnect through
        // Close.
        open_ = true;
        warnings_ = LoadDictionaryRepository(connector_, objects_.get());
        warnings_ += DictionaryModuleProblems(objects_.get());
    } catch (const Exception& e) {
        throw EPermaAccessError(WexgGlobal::MsgErrOpenDictionary()(root, e.Message()));
    }
    closeAgain.Dismiss();
}

void TDictionaryFolder::Close()
{
    // Close can be repeated, because Disconnect runs only while open_ is true.
    warnings_.clear();
    ClearDictObjectList(objects_.get());
    if (open_)
        connector_->Disconnect();
    open_ = false;
}

namespace {

// Fails with the file and the cause when a lookup's Id is no code.
void CheckLookups(TPermaXMLConnector* connector, const TObjectList* objects)
{
    for (int i = 0; i < objects->Count(); ++i) {
        auto* object = static_cast<TPermaObject*>(objects->Items(i));
        try {
            // Reading FieldType or FieldKind checks the lookup. A throw is rethrown as "file:
            // message", where file is the one the accessor finds for that object.
            if (auto* type = dynamic_cast<TDictFieldType*>(object))
                type->FieldType();
            else if (auto* kind = dynamic_cast<TDictFieldKind*>(object))
                kind->FieldKind();
        } catch (const Exception& e) {
            TXMLFilesAccessor* accessor = connector->Accessor();
            const QString file = accessor->ExistingFileName(accessor->GetObjectFileName(
                object->Metadata()->StorageName(), object->ClassName(), object->PersistentId()));
            throw EPermaError(QStringLiteral("%1: %2").arg(file, e.Message()));
        }
    }
}

}  // namespace

QStringList LoadDictionaryRepository(TPermaXMLConnector* connector, TObjectList* objects)
{
    // The module index is forgotten before loading. The names AdoptUnlistedMembers returns become
    // the function's result.
    dictionary::ForgetModuleIndex(connector);
    const QStringList adopted = AdoptUnlistedMembers(connector);
    // The lookups are written after the load, over the instances it holds, so that no folder is
    // listed and no file read twice; one that had to be made joins the list by a second load,
    // once in a dictionary's life.
    LoadDictionaryObjects(connector, objects, true);
    if (CreateDictLookupObjects(connector))
        LoadDictionaryObjects(connector, objects, true);
    CheckLookups(connector, objects);
    return adopted;
}

QStringList DictionaryModuleProblems(const TObjectList* objects)
{
    QStringList problems;
    for (int i = 0; i < objects->Count(); ++i)
        if (auto* module = dynamic_cast<TDictModule*>(static_cast<TPermaObject*>(objects->Items(i)))) {
            const QString problem = RepositoryPathProblem(module);
            if (!problem.isEmpty())
                problems.append(problem);
        }
    return problems;
}

QList<QPair<QString, int>> TDictionaryFolder::CountsByClass() const
{
    QList<QPair<QString, int>> counts;
    // The eight classes start at zero in this fixed order, so each appears even with no objects,
    // and objects of other classes are not counted. Two TDictTable objects give ("TDictTable", 2),
    // with every other entry 0.
    for (const char* name : {"TDictModule", "TDictFieldType", "TDictFieldKind", "TDictTriggerType", "TDictTable",
                             "TDictStoredProc", "TDictView", "TDictScript"})
        counts.append({QString::fromLatin1(name), 0});
    for (int i = 0; i < objects_->Count(); ++i) {
        const QString name = static_cast<TPermaObject*>(objects_->Items(i))->ClassName();
        for (auto& count : counts)
            if (count.first == name)
                ++count.second;
    }
    return counts;
}

}  // namespace corvix
