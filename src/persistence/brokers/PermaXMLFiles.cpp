#include "PermaXMLFiles.h"

#include "FileStamps.h"
#include "Files.h"
#include "PermaMessages.h"
#include "PermaStreams.h"
#include "PermaUtils.h"
#include "PermaXml.h"
#include "Streams.h"
#include "StringList.h"
#include "VtPermaMessages.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <algorithm>

#include <sys/stat.h>

namespace corvix {

namespace {

const QByteArray XmlDeclaration = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

bool IsSeparator(QChar c)
{
    return c == u'/' || c == u'\\';
}

// The key of a folder's index: "/" separators and a trailing one, however the folder was named.
QString FolderKey(const QString& folder)
{
    return IncludeTrailingPathDelimiter(ToNativePath(folder));
}

}  // namespace

namespace {

// The parts of a bare object file name as views of it; null views when it has no ".".
struct TObjectFileNameParts {
    QStringView ClassName;
    QStringView Id;
    int UpdateCount = 0;
};

TObjectFileNameParts ObjectFileNameParts(QStringView fileName)
{
    TObjectFileNameParts result;
    const qsizetype first = fileName.indexOf(u'.');
    if (first < 0)
        return result;
    result.ClassName = fileName.left(first);
    const qsizetype last = fileName.lastIndexOf(u'.');
    const QStringView middle = fileName.mid(first + 1, last - first - 1);
    const qsizetype cut = middle.lastIndexOf(u'.');
    result.Id = cut < 0 ? middle : middle.left(cut);
    bool ok = false;
    const int count = (cut < 0 ? middle : middle.mid(cut + 1)).toInt(&ok);
    result.UpdateCount = ok ? count : 0;
    return result;
}

// Where the bare name of a file given with its folder starts: after the last separator, or
// after a drive's letter and colon, as ExtractFileName takes them.
qsizetype BareNameStart(const QString& fileName)
{
    qsizetype start = fileName.size();
    while (start > 0 && !IsSeparator(fileName.at(start - 1)))
        --start;
    if (start == 0 && fileName.size() >= 2 && fileName.at(1) == u':' && fileName.at(0).isLetter())
        start = 2;
    return start;
}

// The update count of an object file's name, the file given with its folder.
int UpdateCountOfFile(const QString& fileName)
{
    return ObjectFileNameParts(QStringView(fileName).mid(BareNameStart(fileName))).UpdateCount;
}

}  // namespace

TXMLObjectFileName ParseObjectFileName(const QString& fileName)
{
    const TObjectFileNameParts parts = ObjectFileNameParts(fileName);
    return {parts.ClassName.toString(), parts.Id.toString(), parts.UpdateCount};
}

// --- TXMLFilesAccessor ---------------------------------------------------------------------

TXMLFilesAccessor::TXMLFilesAccessor(TComponent* owner) : TCustomConnection(owner) {}

QString TXMLFilesAccessor::RootFolder() const
{
    // A folder read from a definition made on Windows is shown and used with "/".
    if (rootPath_.isNull())
        rootPath_ = IncludeTrailingPathDelimiter(ToNativePath(rootFolder_));
    return rootPath_;
}

void TXMLFilesAccessor::SetRootFolder(const QString& value)
{
    if (value == rootFolder_)
        return;
    rootFolder_ = value;
    rootPath_ = QString();
    folderIndexes_.clear();
    lastIndex_ = nullptr;
    ensuredStorages_.clear();
}

void TXMLFilesAccessor::DoConnect()
{
    ensuredStorages_.clear();
    folderIndexes_.clear();
    lastIndex_ = nullptr;
    seen_.clear();
    connected_ = false;
    if (!DirectoryExists(RootFolder()))
        return;
    // Another program's transaction may still finish; the folder is read as it stands.
    bool busy = false;
    RecoverJournal(busy);
    connected_ = true;
}

void TXMLFilesAccessor::CheckStorageName(const QString& storageName)
{
    const bool absolute = (!storageName.isEmpty() && IsSeparator(storageName.front())) ||
                          (storageName.size() > 1 && storageName.at(1) == u':');
    bool upward = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= storageName.size(); ++i) {
        if (i < storageName.size() && !IsSeparator(storageName.at(i)))
            continue;
        upward = upward || QStringView(storageName).mid(start, i - start).trimmed() == u"..";
        start = i + 1;
    }
    if (absolute || upward || storageName.contains(QChar(0)))
        throw EPermaError(PermaMessage(permamsg::SStorageNameOutside, storageName));
}

QString TXMLFilesAccessor::GetObjectFileName(const QString& storageName, const QString& objectClassName,
                                             const QString& objectId)
{
    CheckStorageName(storageName);
    if (std::any_of(objectId.begin(), objectId.end(), [](QChar c) { return IsSeparator(c) || c.isNull(); }) ||
        std::any_of(objectClassName.begin(), objectClassName.end(), IsSeparator))
        throw EPermaError(PermaMessage(permamsg::SIdOutsideFolder, objectClassName, objectId, storageName));
    // Made in one piece of room: asked for every object stored and read.
    const QString root = RootFolder();
    static constexpr QLatin1StringView kEnd(".1.xml");
    QString fileName;
    fileName.reserve(root.size() + storageName.size() + objectClassName.size() + objectId.size() + 2 + kEnd.size());
    fileName.append(root).append(storageName).append(u'/').append(objectClassName).append(u'.').append(objectId);
    // A storage below a module's folder, written with the other system's separator, takes the one
    // the rest of the name has: every message that names the file shows it so.
    if (storageName.contains(u'\\'))
        fileName.replace(root.size(), storageName.size(), ToNativePath(storageName));
    return fileName.append(kEnd);
}

QString TXMLFilesAccessor::TFolderIndex::Find(const QString& name) const
{
    return Find(name, CaseFoldedText(name));
}

QString TXMLFilesAccessor::TFolderIndex::Find(const QString& name, const QString& folded) const
{
    QString listed;
    const auto [first, last] = Names.equal_range(folded);
    for (auto it = first; it != last; ++it) {
        if (it.value() == name)
            return name;
        listed = it.value();
    }
    return listed;
}

const TXMLFilesAccessor::TFileNameParts& TXMLFilesAccessor::PartsOf(const QString& fileName)
{
    if (fileName.size() == lastParts_.FileName.size() && fileName == lastParts_.FileName)
        return lastParts_;
    // The files of one folder follow each other: its name and key serve again.
    const qsizetype start = BareNameStart(fileName);
    if (lastParts_.FileName.isNull() || QStringView(fileName).left(start) != lastParts_.Folder) {
        lastParts_.Folder = fileName.left(start);
        lastParts_.Key = FolderKey(lastParts_.Folder);
        lastIndex_ = nullptr;
    }
    lastParts_.FileName = fileName;
    lastParts_.Name = fileName.mid(start);
    lastParts_.Folded = CaseFoldedText(lastParts_.Name);
    return lastParts_;
}

TXMLFilesAccessor::TFolderIndex* TXMLFilesAccessor::LastFolderIndex()
{
    if (!lastIndex_) {
        const auto index = folderIndexes_.find(lastParts_.Key);
        if (index != folderIndexes_.end())
            lastIndex_ = &*index;
    }
    return lastIndex_;
}

qint64 TXMLFilesAccessor::FolderModified(const QString& folder)
{
    if (folder.isEmpty())
        return -1;
    if (folder != stampFolder_) {
        stampPath_ = QFile::encodeName(ToNativePath(folder));
        stampFolder_ = folder;
    }
    struct stat status;
    if (::stat(stampPath_.constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return -1;
    return qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
}

QStringList TXMLFilesAccessor::ListFolder(const QString& folder)
{
    // A new index may move the others.
    lastIndex_ = nullptr;
    TFolderIndex& index = folderIndexes_[FolderKey(folder)];
    // The stamp is taken first: a change made while listing leaves the stamp behind the folder's.
    index.Modified = FolderModified(folder);
    const QStringList names = FindFiles(folder, QStringLiteral("*"));
    index.Names.clear();
    index.Names.reserve(names.size());
    for (const QString& name : names)
        index.Names.insert(CaseFoldedText(name), name);
    return names;
}

QString TXMLFilesAccessor::ExistingFileName(const QString& fileName)
{
    bool exists = false;
    return ExistingFileName(fileName, exists);
}

QString TXMLFilesAccessor::ExistingFileName(const QString& fileName, bool& exists)
{
    exists = FileExists(fileName);
    if (exists)
        return fileName;
    const QString folder = ExtractFilePath(fileName);
    const qint64 modified = FolderModified(folder);
    if (modified < 0)
        return fileName;
    const QString key = FolderKey(folder);
    const QString name = ExtractFileName(fileName);
    // The folder's time stamp may not have moved for a change made within its resolution, so a
    // name found that is gone makes the index be read again.
    for (bool fresh = folderIndexes_.value(key).Modified != modified;; fresh = true) {
        if (fresh)
            ListFolder(folder);
        const QString listed = folderIndexes_.value(key).Find(name);
        if (listed.isEmpty())
            return fileName;
        if (FileExists(folder + listed)) {
            exists = true;
            return folder + listed;
        }
        if (fresh)
            return fileName;
    }
}

QString TXMLFilesAccessor::ListedFileName(const QString& fileName)
{
    bool listed = false;
    return ListedFileName(fileName, listed);
}

QString TXMLFilesAccessor::ListedFileName(const QString& fileName, bool& listed)
{
    const TFileNameParts& parts = PartsOf(fileName);
    const QString& folder = parts.Folder;
    const QString& name = parts.Name;
    TFolderIndex* index = LastFolderIndex();
    if (!index) {
        ListFolder(folder);
        index = LastFolderIndex();
    }
    QString found = index->Find(name, parts.Folded);
    if (found.isEmpty()) {
        // Another program may have added it since the listing.
        const qint64 modified = FolderModified(folder);
        if (modified >= 0 && modified != index->Modified) {
            ListFolder(folder);
            found = LastFolderIndex()->Find(name, parts.Folded);
        }
    }
    listed = !found.isEmpty();
    return !listed || found == name ? fileName : folder + found;
}

void TXMLFilesAccessor::NoteFileChange(const QString& fileName, bool exists)
{
    const TFileNameParts& parts = PartsOf(fileName);
    TFolderIndex* index = LastFolderIndex();
    if (!index)
        return;
    if (!exists)
        index->Names.remove(parts.Folded, parts.Name);
    else if (!index->Names.contains(parts.Folded, parts.Name))
        index->Names.insert(parts.Folded, parts.Name);
    index->Modified = FolderModified(parts.Folder);
}

void TXMLFilesAccessor::DeleteObjectFile(const QString& fileName)
{
    JournalFile(fileName);
    if (!DeleteFile(fileName))
        throw EInOutError(PermaMessage(permamsg::SCannotDeleteFile, fileName));
    NoteFileChange(fileName, false);
    seen_.remove(fileName);
}

void TXMLFilesAccessor::EnsureStorageFolder(const QString& storageName)
{
    const QString folder = ToNativePath(RootFolder() + storageName);
    if (DirectoryExists(folder))
        return;
    if (journal_) {
        // Parents first, each on the disk before it is made.
        QStringList made;
        for (QString missing = ExcludeTrailingPathDelimiter(folder); !missing.isEmpty() && !DirectoryExists(missing);
             missing = ExcludeTrailingPathDelimiter(ExtractFilePath(missing)))
            made.prepend(missing);
        for (const QString& missing : made)
            AddJournalEntry({TXMLJournalEntry::Folder, missing, {}});
    }
    if (!ForceDirectories(folder))
        throw EInOutError(PermaMessage(permamsg::SCannotCreateDirectory, folder));
}

void TXMLFilesAccessor::EnsureStorageFolderOnce(const QString& storageName)
{
    if (ensuredStorages_.contains(storageName))
        return;
    EnsureStorageFolder(storageName);
    ensuredStorages_.insert(storageName);
}

bool TXMLFilesAccessor::WriteXMLFile(TPermaObject* object, const QString& fileName, bool exists)
{
    // The file's bytes are made whole in the room the last file left, then written at once.
    QByteArray bytes = std::move(writeBytes_);
    const auto keepRoom = qScopeGuard([&] { writeBytes_ = std::move(bytes); });
    bytes.truncate(0);
    bytes += XmlDeclaration;
    if (XmlIndentationSize > 0)
        bytes += "\r\n";
    AppendObjectXml(bytes, object);
    JournalFile(fileName);
    if (exists) {
        WriteFileAtomic(fileName, bytes);
    } else {
        WriteNewFileAtomic(fileName, bytes);
        NoteFileChange(fileName, true);
    }
    NoteSeen(fileName, bytes);
    return !bytes.isEmpty();
}

bool TXMLFilesAccessor::ReadXMLFile(TPermaObject* object, const QString& objectId, const QString& fileName)
{
    // One open and one read answer for the common case; the case-insensitive search only
    // follows a miss.
    QString existing = fileName;
    TFileStamp stamp;
    const bool read = !OnCustomLoadXMLFile && ReadFileInto(existing, readBytes_, stamp);
    if (!read) {
        existing = ExistingFileName(fileName);
        if (!FileExists(existing))
            return false;
    }
    try {
        if (OnCustomLoadXMLFile && OnCustomLoadXMLFile(object, objectId, existing))
            return true;
        if (!read) {
            QFile file(ToNativePath(existing));
            if (!file.open(QIODevice::ReadOnly))
                throw EFOpenError(PermaMessage(permamsg::SCannotOpenFile, existing, file.errorString()));
            readBytes_ = file.readAll();
            stamp = FileStampOf(existing);
        }
        ReadObjectFromXml(readBytes_, readText_, object);
    } catch (const Exception& e) {
        throw EInOutError(PermaMessage(permamsg::SFileLoadError, existing, e.Message()));
    }
    seen_.insert(existing, {stamp, qHash(QByteArrayView(readBytes_))});
    return true;
}

bool TXMLFilesAccessor::ReadPermaObject(TPermaObject* object, const QString& storageName, const QString& objectId,
                                        int& objectUpdateCount)
{
    return InternalReadPermaObject(object, storageName, objectId, objectUpdateCount);
}

bool TXMLFilesAccessor::InternalReadPermaObject(TPermaObject* object, const QString& storageName,
                                                const QString& objectId, int& objectUpdateCount)
{
    const QString fileName = GetObjectFileName(storageName, object->ClassName(), objectId);
    const bool read = ReadXMLFile(object, objectId, fileName);
    objectUpdateCount = UpdateCountOfFile(fileName);
    return read;
}

QString TXMLFilesAccessor::StoredFileName(TPermaObject* object, const QString& storageName)
{
    const QString id = object->IsPersistent() ? object->PersistentId() : object->Id();
    return ExistingFileName(GetObjectFileName(storageName, object->ClassName(), id));
}

bool TXMLFilesAccessor::WritePermaObject(TPermaObject* object, const QString& storageName, int& objectUpdateCount)
{
    // Only a stored object whose Id changed has a file of another name.
    const bool renamed = object->IsPersistent() && object->IsIdChanged();
    const bool isNew = !object->IsPersistent() || renamed;
    const QString oldFile = renamed ? StoredFileName(object, storageName) : QString();
    // The file name is worked out once for the checks and the write. For a new file the folder's
    // index answers whether a file of that name is there in any case (the folder is listed once,
    // and looked at again only when its time stamp moved); a refusal is checked on the disk, since
    // the listing may still hold a file another program removed. A stored object's own file is
    // looked for on the disk.
    const QString fileName = GetObjectFileName(storageName, object->ClassName(), object->Id());
    bool exists = false;
    QString target = isNew ? ListedFileName(fileName, exists) : ExistingFileName(fileName, exists);
    // What another program wrote to a stored object's file since this one read it is not written
    // over (nor the file it deleted made again) without a word.
    if (object->IsPersistent())
        CheckOutsideChange(renamed ? oldFile : target, false);
    if (isNew && exists && target.compare(oldFile, Qt::CaseInsensitive) != 0) {
        target = ExistingFileName(fileName, exists);
        if (exists && target.compare(oldFile, Qt::CaseInsensitive) != 0)
            throw EPermaError(PermaMessage(permamsg::SObjectExists, object->ClassName(), object->Id(), storageName));
    }
    const bool written = InternalWritePermaObject(object, storageName, target, exists, objectUpdateCount);
    if (written && renamed && oldFile.compare(target, Qt::CaseInsensitive) != 0 && FileExists(oldFile))
        DeleteObjectFile(oldFile);
    return written;
}

bool TXMLFilesAccessor::InternalWritePermaObject(TPermaObject* object, const QString& storageName,
                                                 const QString& fileName, bool exists, int& objectUpdateCount)
{
    // A new file's folder is made when writing finds it missing, so that storing into a folder
    // that is there costs no look for it.
    bool written = false;
    try {
        written = WriteXMLFile(object, fileName, exists);
    } catch (const EFCreateError&) {
        const QString folder = ExtractFilePath(fileName);
        if (exists || DirectoryExists(folder))
            throw;
        EnsureStorageFolder(folder.mid(RootFolder().size()));
        written = WriteXMLFile(object, fileName, exists);
    }
    objectUpdateCount = UpdateCountOfFile(fileName);
    return written;
}

bool TXMLFilesAccessor::LocatePermaObject(const QString& storageName, const QString& objectClassName,
                                          const QString& objectId)
{
    return InternalLocatePermaObject(storageName, objectClassName, objectId);
}

bool TXMLFilesAccessor::InternalLocatePermaObject(const QString& storageName, const QString& objectClassName,
                                                  const QString& objectId)
{
    return FileExists(ExistingFileName(GetObjectFileName(storageName, objectClassName, objectId)));
}

bool TXMLFilesAccessor::DeletePermaObject(TPermaObject* object, const QString& storageName)
{
    return InternalDeletePermaObject(object, storageName);
}

bool TXMLFilesAccessor::InternalDeletePermaObject(TPermaObject* object, const QString& storageName)
{
    const QString fileName = StoredFileName(object, storageName);
    if (!FileExists(fileName))
        return false;
    CheckOutsideChange(fileName, true);
    DeleteObjectFile(fileName);
    return true;
}

void TXMLFilesAccessor::AppendFolderFiles(TStringList* fileList, const QString& folder, const QString& filterWildCard)
{
    const QString mask = filterWildCard.isEmpty() ? QStringLiteral("*.xml") : filterWildCard;
    for (const QString& name : ListFolder(folder))
        if (MatchesMask(name, mask))
            fileList->Add(name);
}

void TXMLFilesAccessor::LoadFileList(TStringList* fileList, const TStrings* storageNames, const QString& filterWildCard)
{
    fileList->Clear();
    for (int i = 0; i < storageNames->Count(); ++i) {
        CheckStorageName(storageNames->Strings(i));
        AppendFolderFiles(fileList, RootFolder() + storageNames->Strings(i), filterWildCard);
    }
}

// --- TVtXMLFilesAccessor -------------------------------------------------------------------

TVtXMLFilesAccessor::TVtXMLFilesAccessor(TComponent* owner) : TXMLFilesAccessor(owner) {}

void TVtXMLFilesAccessor::RegisterExtraFolder(const QString& folder)
{
    const QString entry = IncludeTrailingPathDelimiter(ToNativePath(folder));
    if (!extraFolderList_.contains(entry, Qt::CaseInsensitive))
        extraFolderList_.append(entry);
}

QString TVtXMLFilesAccessor::GetObjectFileName(const QString& storageName, const QString& objectClassName,
                                               const QString& objectId)
{
    QString storage = storageName;
    if (XMLStorageInfo)
        XMLStorageInfo(objectClassName, objectId, storage);
    const QString fileName = TXMLFilesAccessor::GetObjectFileName(storage, objectClassName, objectId);
    if (XMLStorageInfo)
        EnsureStorageFolderOnce(storage);
    return fileName;
}

void TVtXMLFilesAccessor::LoadFileList(TStringList* fileList, const TStrings* storageNames,
                                       const QString& filterWildCard)
{
    TXMLFilesAccessor::LoadFileList(fileList, storageNames, filterWildCard);
    for (const QString& entry : extraFolderList_) {
        const qsizetype equals = entry.indexOf(u'=');
        const QString folder = equals < 0 ? entry : entry.mid(equals + 1);
        for (int i = 0; i < storageNames->Count(); ++i) {
            const QString storage = folder + storageNames->Strings(i);
            CheckStorageName(storage);
            AppendFolderFiles(fileList, RootFolder() + storage, filterWildCard);
        }
    }
}

// --- The journal of a transaction ----------------------------------------------------------

void TXMLFilesAccessor::NoteSeen(const QString& fileName, QByteArrayView bytes)
{
    seen_.insert(fileName, {FileStampOf(fileName), qHash(bytes)});
}

bool TXMLFilesAccessor::ChangedOutside(const QString& fileName)
{
    const auto seen = seen_.find(fileName);
    if (seen == seen_.end())
        return false;
    const TFileStamp now = FileStampOf(fileName);
    if (now == seen->Stamp)
        return false;
    if (now == TFileStamp())
        return true;
    // Written again with the same bytes (a checkout, a copy): still this accessor's version.
    QByteArray bytes;
    if (!ReadFileInto(fileName, bytes) || qHash(QByteArrayView(bytes)) != seen->Digest)
        return true;
    seen->Stamp = now;
    return false;
}

void TXMLFilesAccessor::AcceptCurrentVersion(const QString& fileName)
{
    if (FileExists(fileName))
        NoteSeen(fileName, ReadFileBytes(fileName));
    else
        seen_.remove(fileName);
}

void TXMLFilesAccessor::CheckOutsideChange(const QString& fileName, bool deleting)
{
    if (!ChangedOutside(fileName))
        return;
    const QString text = FileExists(fileName) ? VtPermaMessages::FILE_CHANGED_OUTSIDE()(fileName)
                                              : VtPermaMessages::FILE_DELETED_OUTSIDE()(fileName);
    if (OnOutsideChange && OnOutsideChange(text, deleting))
        return;
    throw EPermaConflict(VtPermaMessages::ERR_OUTSIDE_CHANGE_KEPT()(text));
}

void TXMLFilesAccessor::StartJournal()
{
    bool busy = false;
    RecoverJournal(busy);
    if (busy)
        throw EInOutError(VtPermaMessages::ERR_JOURNAL_BUSY()(RootFolder()));
    journal_.emplace();
}

void TXMLFilesAccessor::AddJournalEntry(TXMLJournalEntry entry)
{
    QByteArray bytes;
    if (!journal_->File) {
        journal_->File = std::make_unique<TXMLJournalFile>(RootFolder());
        journal_->File->Create();
        bytes = XMLJournalHeader();
    }
    bytes += EncodeXMLJournalEntry(entry, RootFolder());
    journal_->File->Append(bytes);
    journal_->Entries.push_back(std::move(entry));
}

void TXMLFilesAccessor::JournalFile(const QString& fileName)
{
    if (!journal_)
        return;
    if (!journal_->Recorded.contains(fileName)) {
        if (FileExists(fileName))
            AddJournalEntry({TXMLJournalEntry::File, fileName, ReadFileBytes(fileName)});
        else
            AddJournalEntry({TXMLJournalEntry::Missing, fileName, {}});
        journal_->Recorded.insert(fileName);
    }
    if (BeforeJournalledChange)
        BeforeJournalledChange(fileName);
}

QString TXMLFilesAccessor::RestoreJournalEntries(const std::vector<TXMLJournalEntry>& entries)
{
    QString firstError;
    QSet<QString> folders;
    const auto restore = [&](const TXMLJournalEntry& entry) {
        const QString& path = entry.Path;
        switch (entry.Kind) {
        case TXMLJournalEntry::File:
            WriteFileAtomic(path, entry.Bytes);
            NoteFileChange(path, true);
            NoteSeen(path, entry.Bytes);
            break;
        case TXMLJournalEntry::Missing:
            if (FileExists(path) && !DeleteFile(path))
                throw EInOutError(PermaMessage(permamsg::SCannotDeleteFile, path));
            NoteFileChange(path, false);
            seen_.remove(path);
            break;
        case TXMLJournalEntry::Folder:
            // Only when empty: a file another program put there stays.
            QDir().rmdir(ToNativePath(path));
            break;
        }
        folders.insert(ExtractFilePath(ToNativePath(ExcludeTrailingPathDelimiter(path))));
    };
    // The files first, the last changed first; then the folders made, each after those made in
    // it (a file's entry may precede its folder's, when writing it found the folder missing).
    for (const bool foldersNow : {false, true})
        for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
            if ((entry->Kind == TXMLJournalEntry::Folder) != foldersNow)
                continue;
            try {
                restore(*entry);
            } catch (const Exception& e) {
                if (firstError.isEmpty())
                    firstError = e.Message();
            }
        }
    // The names put back reach the disk before the journal goes.
    for (const QString& folder : std::as_const(folders))
        if (DirectoryExists(folder))
            SyncFolder(folder);
    // A folder removed is made again by the next write that needs it.
    ensuredStorages_.clear();
    return firstError;
}

bool TXMLFilesAccessor::RecoverJournal(bool& busy)
{
    TXMLJournalFile file(RootFolder());
    const TXMLJournalFile::TFound found = file.OpenExisting();
    busy = found == TXMLJournalFile::Busy;
    if (busy)
        qWarning().noquote() << VtPermaMessages::JOURNAL_IN_USE()(file.FileName());
    if (found != TXMLJournalFile::Opened)
        return false;
    bool torn = false;
    const std::vector<TXMLJournalEntry> entries = DecodeXMLJournal(file.ReadAll(), RootFolder(), torn);
    const QString error = RestoreJournalEntries(entries);
    if (!error.isEmpty())
        throw EInOutError(VtPermaMessages::ERR_JOURNAL_RESTORE()(RootFolder(), error, file.FileName()));
    file.Remove();
    if (entries.empty())
        qWarning().noquote() << VtPermaMessages::JOURNAL_DISCARDED()(file.FileName());
    else
        qWarning().noquote() << VtPermaMessages::JOURNAL_RESTORED()(RootFolder(), int(entries.size()));
    return true;
}

void TXMLFilesAccessor::CommitJournal()
{
    if (!journal_)
        return;
    TJournal journal = std::move(*journal_);
    journal_.reset();
    if (!journal.File)
        return;
    // The changes reach the disk before the journal that would undo them goes.
    QSet<QString> folders;
    for (const TXMLJournalEntry& entry : journal.Entries)
        folders.insert(ExtractFilePath(ToNativePath(ExcludeTrailingPathDelimiter(entry.Path))));
    for (const QString& folder : std::as_const(folders))
        if (DirectoryExists(folder))
            SyncFolder(folder);
    if (BeforeJournalledChange)
        BeforeJournalledChange(journal.File->FileName());
    try {
        journal.File->Remove();
    } catch (const Exception&) {
        // A journal left behind would undo the changes at the next open: they are undone now.
        RestoreJournalEntries(journal.Entries);
        throw;
    }
}

void TXMLFilesAccessor::RollbackJournal()
{
    if (!journal_)
        return;
    TJournal journal = std::move(*journal_);
    journal_.reset();
    const QString error = RestoreJournalEntries(journal.Entries);
    if (!journal.File)
        return;
    if (!error.isEmpty())
        throw EInOutError(VtPermaMessages::ERR_JOURNAL_RESTORE()(RootFolder(), error, journal.File->FileName()));
    journal.File->Remove();
}

}  // namespace corvix
