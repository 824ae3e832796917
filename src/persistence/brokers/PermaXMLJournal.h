#pragma once

// The journal of a transaction on an XML repository, the file "Corvix.journal" in its root
// folder: before a file of the repository changes for the first time within the transaction,
// what puts it back (its former bytes, or that it was missing) is appended to the journal and
// flushed to the disk, as is each storage folder before it is made. A commit removes the journal;
// an open that finds one puts the folder back.
//
// The journal is a header line and entries, each its length, its content and the content's
// digest. An entry reaches the disk before the change it undoes, so an entry torn by a crash
// while being written stands for a change that never happened: reading stops there, and a journal
// without a whole header holds nothing to undo.

#include <QByteArray>
#include <QString>

#include <vector>

namespace corvix {

// One thing to put back: a file's former bytes, a file that was missing, a folder that was made.
struct TXMLJournalEntry {
    enum TKind : char { File = 'F', Missing = 'M', Folder = 'D' };
    TKind Kind = File;
    // The file or folder with the root folder.
    QString Path;
    QByteArray Bytes;
};

// The journal's file name in the root folder.
inline constexpr char16_t XMLJournalName[] = u"Corvix.journal";

// The journal's header, for the first entry written.
QByteArray XMLJournalHeader();
// One entry as written, its path relative to the root folder (which it starts with).
QByteArray EncodeXMLJournalEntry(const TXMLJournalEntry& entry, const QString& rootFolder);
// The whole entries of a journal's bytes, in order, with the root folder before their paths;
// torn tells whether anything after them was cut short or damaged (and so left out). An entry
// whose path leaves the root folder counts as damaged.
std::vector<TXMLJournalEntry> DecodeXMLJournal(const QByteArray& bytes, const QString& rootFolder, bool& torn);

// The journal file of one root folder, held under an exclusive lock while open, so that a
// journal another running program is writing is never taken for one left by a crash.
class TXMLJournalFile {
public:
    explicit TXMLJournalFile(const QString& rootFolder);
    // Closes the file, which stays where it is, and so gives up the lock.
    ~TXMLJournalFile();
    TXMLJournalFile(const TXMLJournalFile&) = delete;
    TXMLJournalFile& operator=(const TXMLJournalFile&) = delete;

    QString FileName() const { return fileName_; }
    bool IsOpen() const { return handle_ >= 0; }

    // Makes a new, empty journal and locks it. EInOutError when another program holds one, or
    // it cannot be made.
    void Create();
    enum TFound { Missing, Busy, Opened };
    // Opens and locks a journal that is there: Busy while another program holds it.
    TFound OpenExisting();
    // EInOutError when it cannot be read.
    QByteArray ReadAll();
    // Appends the bytes and flushes them to the disk; the first append also flushes the root
    // folder's entry of the journal. EInOutError (with the system's reason) when it cannot.
    void Append(const QByteArray& bytes);
    // Removes the journal and flushes the root folder; EInOutError when it cannot be removed.
    void Remove();

private:
    [[noreturn]] void Fail(int error);
    void Close();

    QString rootFolder_;
    QString fileName_;
    int handle_ = -1;
    bool synced_ = false;
    bool damaged_ = false;
};

}  // namespace corvix
