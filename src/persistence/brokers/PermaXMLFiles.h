#pragma once

// The XML repository's files: one folder per storage name below a root folder, one file per
// stored object named "<class>.<Id>.1.xml", holding the XML declaration line, a line break and
// the object's XML form, all UTF-8 without byte-order mark.

#include "FileStamps.h"
#include "PermaObject.h"
#include "PermaXMLJournal.h"
#include "Published.h"
#include "db/CustomConnection.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvix {

class TStringList;
class TStrings;

class TXMLFilesEnums {
    Q_GADGET
public:
    // Kept and copied; files are always written and read as UTF-8.
    enum TXMLFileFormat { xffUtf8, xffIso };
    Q_ENUM(TXMLFileFormat)
};
using TXMLFileFormat = TXMLFilesEnums::TXMLFileFormat;
using enum TXMLFilesEnums::TXMLFileFormat;

// The application's own reader of an object file; true means the object is loaded.
using TXMLFileOpenEvent = std::function<bool(TPermaObject* object, const QString& objectId, const QString& fileName)>;
// May change the storage name under which an object of a class and Id is kept.
using TPermaXMLStorageInfo = std::function<void(const QString& className, const QString& id, QString& storageName)>;

// The parts of an object file name: class name, Id and update count.
struct TXMLObjectFileName {
    QString ClassName;
    QString Id;
    int UpdateCount = 0;
};
// Class name before the first "."; the Id is the text between the first and the last "." cut
// at its own last "."; the update count follows that cut (0 when it is not a number).
TXMLObjectFileName ParseObjectFileName(const QString& fileName);

// Reads, writes, locates, deletes and lists object files below RootFolder.
class TXMLFilesAccessor : public TCustomConnection {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_PUBLISHED(QString, RootFolder)
    CORVIX_PUBLISHED_DEFAULT(corvix::TXMLFilesEnums::TXMLFileFormat, XMLFileFormat, "xffUtf8")
public:
    Q_INVOKABLE explicit TXMLFilesAccessor(corvix::TComponent* owner = nullptr);

    // With a trailing delimiter.
    QString RootFolder() const;
    // Stored as given.
    void SetRootFolder(const QString& value);
    TXMLFileFormat XMLFileFormat() const { return xmlFileFormat_; }
    void SetXMLFileFormat(TXMLFileFormat value) { xmlFileFormat_ = value; }

    bool ReadPermaObject(TPermaObject* object, const QString& storageName, const QString& objectId,
                         int& objectUpdateCount);
    // Writes the new file completely before the file of a changed Id goes; refuses a new or
    // re-identified object whose Id names another object's file.
    bool WritePermaObject(TPermaObject* object, const QString& storageName, int& objectUpdateCount);
    bool LocatePermaObject(const QString& storageName, const QString& objectClassName, const QString& objectId);
    // False for a missing file; a file that cannot be deleted raises EInOutError.
    bool DeletePermaObject(TPermaObject* object, const QString& storageName);
    // Refuses (EPermaError) an Id with a separator and a storage name that leaves the root.
    virtual QString GetObjectFileName(const QString& storageName, const QString& objectClassName,
                                      const QString& objectId);
    // Files carry no version: never a conflict.
    bool CheckConflict(TPermaObject* object, const QString& storageName, const QString& objectId) { return false; }
    // The bare names of the files of each storage folder that match the wildcard ("*.xml" when
    // empty), each folder sorted by name.
    virtual void LoadFileList(TStringList* fileList, const TStrings* storageNames, const QString& filterWildCard);
    // The existing file of that name, found without regard to case within its folder when the
    // exact name is missing; the name itself when there is none. The folder's names are indexed
    // while its time stamp holds, so a file another process adds within the time stamp's
    // resolution of this accessor's own change is seen only once the stamp moves again.
    QString ExistingFileName(const QString& fileName);
    // The same, also telling whether the answer exists as a file.
    QString ExistingFileName(const QString& fileName, bool& exists);
    // The file of that name as its folder's listing spells it: the name itself when listed so,
    // else the one listed under the same name without regard to case; the name itself when the
    // folder lists neither. A folder is listed once while connected (a query's listing serves
    // too) and kept in step with this accessor's own writes and deletions; only a name the
    // listing lacks costs a look at the folder's time stamp, and a new listing when it moved.
    // Nothing else touches the disk, so a file can be listed and yet be gone: reading it tells.
    QString ListedFileName(const QString& fileName);
    // The same, also telling whether the folder's listing holds it.
    QString ListedFileName(const QString& fileName, bool& listed);
    // Deletes an object file, within a transaction through its journal; EInOutError when it
    // cannot be.
    void DeleteObjectFile(const QString& fileName);
    // Raises EPermaError for a storage name that is absolute or has a ".." part.
    static void CheckStorageName(const QString& storageName);

    // The journal of a transaction (PermaXMLJournal.h): from StartJournal on, before each file
    // changes for the first time its bytes (or that it was missing) go to the journal file in the
    // root folder, flushed to the disk, as does each storage folder before it is made. Writes
    // still go to the files at once, each whole, so reads and listings see them. StartJournal
    // first puts back a folder that a journal left behind names (EInOutError when it cannot, or
    // while another program's transaction runs on the folder).
    void StartJournal();
    // Keeps the changes and removes the journal (a journal that cannot be removed puts every
    // file back and raises).
    void CommitJournal();
    // Puts every journalled file back as it was and removes the folders made since, when empty,
    // then the journal. Every file is tried; on a failure the journal file stays, to be taken up
    // by the next open or transaction, and EInOutError names the first failure.
    void RollbackJournal();
    bool InJournal() const { return journal_.has_value(); }

    // The file's stamp as this accessor last read, wrote or put it back since connecting (all
    // zero when it has not met it): another stamp on the disk means another program wrote it.
    TFileStamp SeenStamp(const QString& fileName) const { return seen_.value(fileName).Stamp; }
    // Whether the file is no longer what this accessor last read, wrote or put back: another
    // stamp and other bytes, or gone. False for a file it has not met.
    bool ChangedOutside(const QString& fileName);
    // Takes the file as it is now for this accessor's own version of it (its content merged by
    // the caller), so that the next write goes over it without a question.
    void AcceptCurrentVersion(const QString& fileName);

    // Asked before an object file that another program changed or deleted since this accessor
    // met it is written or deleted: the text says which (VtPermaMessages FILE_CHANGED_OUTSIDE or
    // FILE_DELETED_OUTSIDE), deleting whether it would be deleted. True goes on; false, or no
    // handler, refuses with EPermaConflict and leaves the file as it is.
    std::function<bool(const QString& text, bool deleting)> OnOutsideChange;

    TXMLFileOpenEvent OnCustomLoadXMLFile;
    // For tests: called within a transaction before each change of a file, once its journal entry
    // is on the disk, and at commit before the journal goes (with the journal's name).
    static inline std::function<void(const QString& fileName)> BeforeJournalledChange;

protected:
    bool GetConnected() const override { return connected_; }
    // Puts back what a journal left behind names first (EInOutError when it cannot), and says so
    // in the log.
    void DoConnect() override;
    void DoDisconnect() override { connected_ = false; }

    virtual bool InternalReadPermaObject(TPermaObject* object, const QString& storageName, const QString& objectId,
                                         int& objectUpdateCount);
    // Writes the object to fileName (its existing file, or the new one when exists is false).
    virtual bool InternalWritePermaObject(TPermaObject* object, const QString& storageName, const QString& fileName,
                                          bool exists, int& objectUpdateCount);
    virtual bool InternalLocatePermaObject(const QString& storageName, const QString& objectClassName,
                                           const QString& objectId);
    virtual bool InternalDeletePermaObject(TPermaObject* object, const QString& storageName);

    // Creates the folder root + storage name when missing, with its missing parents (a storage
    // name redirected below a module's folder).
    void EnsureStorageFolder(const QString& storageName);
    // EnsureStorageFolder once per storage name while this root is connected: naming every
    // object file asks for it, and a folder found or made is not looked for again (a write
    // still makes a missing folder itself).
    void EnsureStorageFolderOnce(const QString& storageName);
    // The matching file names of one folder, appended; the same listing becomes the folder's
    // index of names.
    void AppendFolderFiles(TStringList* fileList, const QString& folder, const QString& filterWildCard);

private:
    bool ReadXMLFile(TPermaObject* object, const QString& objectId, const QString& fileName);
    bool WriteXMLFile(TPermaObject* object, const QString& fileName, bool exists);
    // The object's file under its stored Id (its Id when not stored yet).
    QString StoredFileName(TPermaObject* object, const QString& storageName);
    // Keeps the folder's case index in step with a file this accessor made or removed.
    void NoteFileChange(const QString& fileName, bool exists);
    // Before a file changes within a journal: its bytes, once (EFOpenError when they cannot be
    // read: a file that could not be put back is not changed).
    void JournalFile(const QString& fileName);
    // Writes an entry to the journal (made on the first one), then keeps it.
    void AddJournalEntry(TXMLJournalEntry entry);
    // Puts back what the entries undo, the last first; every entry is tried and the first
    // failure's text is answered (empty when none).
    QString RestoreJournalEntries(const std::vector<TXMLJournalEntry>& entries);
    // Puts back the folder a journal left behind names (false when there is none, or another
    // program holds it: busy then tells), and logs it.
    bool RecoverJournal(bool& busy);
    // Notes the file's stamp and its bytes as this accessor's own version of it.
    void NoteSeen(const QString& fileName, QByteArrayView bytes);
    // Before the file is written over or deleted: refuses (EPermaConflict) a file another program
    // changed or deleted, unless OnOutsideChange answers to go on.
    void CheckOutsideChange(const QString& fileName, bool deleting);

    // The names of one folder by folded name, valid while the folder's time stamp holds.
    struct TFolderIndex {
        // The folder's modification time in nanoseconds.
        qint64 Modified = -1;
        QMultiHash<QString, QString> Names;
        // The name as listed: itself when listed so, else one listed under its folded form;
        // empty when none is.
        QString Find(const QString& name) const;
        // The same for a name whose folded form is given.
        QString Find(const QString& name, const QString& folded) const;
    };
    // A file name's folder, the folder's index key, the bare name and its folded form.
    struct TFileNameParts {
        QString FileName;
        QString Folder;
        QString Key;
        QString Name;
        QString Folded;
    };
    // The parts of that file name, worked out once for the asks of one store (the last file's
    // are kept).
    const TFileNameParts& PartsOf(const QString& fileName);
    // The index of the last file name's folder (PartsOf), null when the folder has none yet;
    // kept until the folder or the set of indexes changes.
    TFolderIndex* LastFolderIndex();
    // Lists the folder into its index (made when missing); answers every name, sorted as
    // FindFiles sorts them.
    QStringList ListFolder(const QString& folder);
    // The folder's modification time in nanoseconds (one status call, no time zone); -1 when it
    // is not a folder.
    qint64 FolderModified(const QString& folder);

    bool connected_ = false;
    QString rootFolder_;
    // RootFolder's answer, made when first asked after each SetRootFolder.
    mutable QString rootPath_;
    TXMLFileFormat xmlFileFormat_ = xffUtf8;
    QHash<QString, TFolderIndex> folderIndexes_;
    // The last folder whose time stamp was asked for, and its path as the system takes it: a
    // store asks for the same folder's twice a file.
    QString stampFolder_;
    QByteArray stampPath_;
    TFileNameParts lastParts_;
    TFolderIndex* lastIndex_ = nullptr;
    // The last file read and its decoded text: their room serves the next file.
    QByteArray readBytes_;
    QString readText_;
    // The bytes of the last file written: their room serves the next one.
    QByteArray writeBytes_;
    QSet<QString> ensuredStorages_;

    struct TJournal {
        // In the order they were written to the journal file.
        std::vector<TXMLJournalEntry> Entries;
        QSet<QString> Recorded;
        // Made with the first entry.
        std::unique_ptr<TXMLJournalFile> File;
    };
    std::optional<TJournal> journal_;
    // Each file as this accessor last read, wrote or put it back: its stamp, and a digest of its
    // bytes, which tells a file rewritten with the same bytes (a checkout) from a changed one.
    struct TSeenFile {
        TFileStamp Stamp;
        size_t Digest = 0;
    };
    QHash<QString, TSeenFile> seen_;
};

// The designer's accessor: a storage redirect and extra folders that listings also scan.
class TVtXMLFilesAccessor : public TXMLFilesAccessor {
    Q_OBJECT
    CORVIX_QCLASS
    CORVIX_PROPERTY(QStringList, ClassFolderList, extraFolderList_)
public:
    Q_INVOKABLE explicit TVtXMLFilesAccessor(corvix::TComponent* owner = nullptr);

    // Adds the folder (relative to the root) with a trailing delimiter unless already there
    // (without regard to case).
    void RegisterExtraFolder(const QString& folder);

    // Through XMLStorageInfo, whose storage name is checked like any other.
    QString GetObjectFileName(const QString& storageName, const QString& objectClassName,
                              const QString& objectId) override;
    // The base listing, then each extra folder's storage folders ("a=b" entries give "b").
    void LoadFileList(TStringList* fileList, const TStrings* storageNames, const QString& filterWildCard) override;

    TPermaXMLStorageInfo XMLStorageInfo;
};

}  // namespace corvix
