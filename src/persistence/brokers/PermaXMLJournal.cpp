/*
 * Writes and reads the undo journal of an XML repository and holds its file under an exclusive
 * flock. Each encoded record is a 4-byte big-endian content length, the content, then its 16-byte
 * MD5. The content is a kind byte, a 4-byte big-endian path length, the UTF-8 path relative to the
 * root folder, and the entry's bytes. Decoding keeps whole entries in order and stops at the first
 * record that fails a check. TXMLJournalFile is opened by Create or OpenExisting, filled by Append
 * and removed by Remove; damaged_ stops further appends after one fails part way.
 */
#include "PermaXMLJournal.h"

#include "Exceptions.h"
#include "FileStamps.h"
#include "Files.h"
#include "PermaMessages.h"
#include "VtPermaMessages.h"

#include <QCryptographicHash>
#include <QFile>
#include <QtEndian>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvix {

namespace {

const QByteArray Header = QByteArrayLiteral("Corvix journal 1\n");
// Length of an MD5 digest, which is what Digest returns.
constexpr qsizetype DigestSize = 16;

QByteArray Digest(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

void AppendNumber(QByteArray& bytes, quint32 number)
{
    // Big-endian, so a journal reads the same on any host byte order.
    const quint32 big = qToBigEndian(number);
    bytes.append(reinterpret_cast<const char*>(&big), sizeof big);
}

quint32 NumberAt(const QByteArray& bytes, qsizetype at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

bool IsKind(char kind)
{
    return kind == TXMLJournalEntry::File || kind == TXMLJournalEntry::Missing || kind == TXMLJournalEntry::Folder;
}

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace

QByteArray XMLJournalHeader()
{
    return Header;
}

QByteArray EncodeXMLJournalEntry(const TXMLJournalEntry& entry, const QString& rootFolder)
{
    const QString path = ToNativePath(entry.Path);
    // Assumes the native path starts with the root folder. With root "/r/" and path "/r/a.xml"
    // this gives "a.xml". Decoding rejects a path that starts with '/', so the root folder must
    // end with its separator for the entry to be read back.
    const QByteArray relative = path.mid(rootFolder.size()).toUtf8();
    QByteArray content;
    content.reserve(1 + 4 + relative.size() + entry.Bytes.size());
    content.append(char(entry.Kind));
    AppendNumber(content, quint32(relative.size()));
    content.append(relative).append(entry.Bytes);
    QByteArray bytes;
    bytes.reserve(4 + content.size() + DigestSize);
    // Example: kind 'F', path "a.xml" (5 bytes) and 10 bytes of data give content 1+4+5+10 = 20
    // and a record of 4+20+16 = 40 bytes.
    AppendNumber(bytes, quint32(content.size()));
    bytes.append(content).append(Digest(content));
    return bytes;
}

std::vector<TXMLJournalEntry> DecodeXMLJournal(const QByteArray& bytes, const QString& rootFolder, bool& torn)
{
    std::vector<TXMLJournalEntry> entries;
    torn = !bytes.startsWith(Header);
    if (torn)
        return entries;
    for (qsizetype at = Header.size(); at < bytes.size();) {
        // Set before each check so that every early return reports the tail as cut short; it is
        // cleared only after a whole entry is taken.
        torn = true;
        if (bytes.size() - at < 4)
            return entries;
        const qsizetype size = NumberAt(bytes, at);
        // Fewer than 5 content bytes cannot hold the kind and the path length. The second test
        // needs the content and its digest to fit in what follows the length field.
        if (size < 5 || bytes.size() - at - 4 < size + DigestSize)
            return entries;
        const QByteArrayView content(bytes.constData() + at + 4, size);
        if (Digest(content) != QByteArrayView(bytes.constData() + at + 4 + size, DigestSize))
            return entries;
        // at+4 is the content's start, and +1 skips the kind byte.
        const qsizetype pathSize = NumberAt(bytes, at + 5);
        if (!IsKind(content.at(0)) || pathSize > size - 5)
            return entries;
        const QString relative = QString::fromUtf8(content.sliced(5, pathSize));
        // Empty paths, absolute paths and paths leaving the root are treated as damage, not as
        // entries.
        if (relative.isEmpty() || relative.startsWith(u'/') || !IsPathInside(relative, rootFolder))
            return entries;
        entries.push_back({TXMLJournalEntry::TKind(content.at(0)), rootFolder + relative,
                           content.sliced(5 + pathSize).toByteArray()});
        at += 4 + size + DigestSize;
        torn = false;
    }
    return entries;
}

// --- TXMLJournalFile -----------------------------------------------------------------------

TXMLJournalFile::TXMLJournalFile(const QString& rootFolder)
    : rootFolder_(rootFolder), fileName_(rootFolder + QString::fromUtf16(XMLJournalName))
{}

TXMLJournalFile::~TXMLJournalFile()
{
    Close();
}

void TXMLJournalFile::Close()
{
    if (handle_ >= 0)
        ::close(handle_);
    handle_ = -1;
}

void TXMLJournalFile::Fail(int error)
{
    // Always throws, with the system's text for the error number.
    throw EInOutError(VtPermaMessages::ERR_JOURNAL_WRITE()(fileName_, SystemReason(error)));
}

namespace {

// The handle's lock, taken without waiting; false while another open file holds it. The file
// must still be the one of that name, or a journal removed meanwhile would be locked.
bool LockFile(int handle, const QByteArray& name)
{
    // LOCK_NB returns at once instead of waiting for another holder.
    if (::flock(handle, LOCK_EX | LOCK_NB) != 0)
        return false;
    struct stat opened, named;
    return ::fstat(handle, &opened) == 0 && ::stat(name.constData(), &named) == 0 && opened.st_ino == named.st_ino &&
           opened.st_dev == named.st_dev;
}

}  // namespace

void TXMLJournalFile::Create()
{
    Close();
    const QByteArray name = QFile::encodeName(fileName_);
    // O_APPEND puts every write at the end; O_CREAT makes the file when it is missing.
    handle_ = ::open(name.constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (handle_ < 0)
        Fail(errno);
    damaged_ = false;
    struct stat status;
    // A journal that already has bytes is refused like a held one, so an existing journal is never
    // overwritten.
    if (!LockFile(handle_, name) || ::fstat(handle_, &status) != 0 || status.st_size != 0) {
        Close();
        throw EInOutError(VtPermaMessages::ERR_JOURNAL_BUSY()(rootFolder_));
    }
    // A new file's folder entry is not yet on the disk, so the first Append must flush the folder.
    synced_ = false;
}

TXMLJournalFile::TFound TXMLJournalFile::OpenExisting()
{
    Close();
    const QByteArray name = QFile::encodeName(fileName_);
    handle_ = ::open(name.constData(), O_RDWR | O_APPEND | O_CLOEXEC);
    if (handle_ < 0) {
        // Only a missing file is reported; any other open error throws.
        if (errno == ENOENT)
            return Missing;
        Fail(errno);
    }
    if (!LockFile(handle_, name)) {
        Close();
        return Busy;
    }
    // The file already existed, so its folder entry needs no flush.
    synced_ = true;
    return Opened;
}

QByteArray TXMLJournalFile::ReadAll()
{
    QByteArray bytes;
    // Reads by name, not through the locked handle.
    if (!ReadFileInto(fileName_, bytes))
        Fail(errno);
    return bytes;
}

void TXMLJournalFile::Append(const QByteArray& bytes)
{
    // After a failed append the journal may end in a part of an entry, which would hide every
    // entry after it: nothing more goes in (the transaction fails and is rolled back).
    if (damaged_)
        Fail(EIO);
    // Set before writing and cleared only once all bytes are written and flushed, so any throw in
    // between leaves it set.
    damaged_ = true;
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t n = ::write(handle_, bytes.constData() + written, size_t(bytes.size() - written));
        // EINTR only repeats the write.
        if (n < 0 && errno != EINTR)
            Fail(errno);
        if (n > 0)
            written += n;
    }
    // The entry must be on the disk before the change it undoes is made.
    if (::fdatasync(handle_) != 0)
        Fail(errno);
    if (!synced_) {
        if (!SyncFolder(rootFolder_))
            Fail(errno);
        synced_ = true;
    }
    damaged_ = false;
}

void TXMLJournalFile::Remove()
{
    // A journal that is already gone counts as removed.
    if (::unlink(QFile::encodeName(fileName_).constData()) != 0 && errno != ENOENT)
        Fail(errno);
    // Once removed the changes stand; a failure to flush the folder changes nothing of that.
    SyncFolder(rootFolder_);
    // The handle, and with it the lock, is kept until the file has been unlinked.
    Close();
}

}  // namespace corvix
