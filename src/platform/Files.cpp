#include "Files.h"
#include "AtomicFile.h"
#include "FileStamps.h"

#include "Exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvix {

namespace {

bool IsSeparator(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

// Index of the last separator, or of the ":" of a leading drive "C:"; -1 when none.
qsizetype LastDelimiter(const QString& s)
{
    for (qsizetype i = s.size() - 1; i >= 0; --i)
        if (IsSeparator(s[i]))
            return i;
    if (s.size() >= 2 && s[1] == QLatin1Char(':') && s[0].isLetter())
        return 1;
    return -1;
}

bool WildcardMatch(const QString& name, const QString& mask)
{
    qsizetype n = 0, m = 0;
    // Iterative wildcard match with one backtracking point for the last "*".
    qsizetype starM = -1, starN = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == QLatin1Char('*')) {
            starM = m++;
            starN = n;
        } else if (m < mask.size() &&
                   (mask[m] == QLatin1Char('?') || mask[m].toCaseFolded() == name[n].toCaseFolded())) {
            ++m;
            ++n;
        } else if (starM >= 0) {
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == QLatin1Char('*'))
        ++m;
    return m == mask.size();
}

// Resolves an absolute path part by part: symbolic links of existing parts are followed, ".."
// goes to the parent of what has been resolved so far. Empty when a dangling link is met.
QString ResolvePath(const QString& absolutePath)
{
    const QStringList parts = absolutePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = QStringLiteral("/");
    for (const QString& part : parts) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            current = QFileInfo(current).path();  // parent; "/" stays "/"
            if (current.isEmpty())
                current = QStringLiteral("/");
            continue;
        }
        const QString candidate = current == QLatin1String("/") ? current + part : current + QLatin1Char('/') + part;
        const QFileInfo info(candidate);
        if (info.isSymLink()) {
            current = info.canonicalFilePath();
            if (current.isEmpty())
                return {};
        } else {
            current = candidate;
        }
    }
    return current;
}

}  // namespace

QString ToNativePath(const QString& path)
{
    QString result = path;
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return result;
}

QString ExtractFilePath(const QString& fileName)
{
    return fileName.left(LastDelimiter(fileName) + 1);
}

QString ExtractFileDir(const QString& fileName)
{
    qsizetype i = LastDelimiter(fileName);
    if (i > 0 && IsSeparator(fileName[i]) && !IsSeparator(fileName[i - 1]) && fileName[i - 1] != QLatin1Char(':'))
        --i;
    return fileName.left(i + 1);
}

QString ExtractFileName(const QString& fileName)
{
    return fileName.mid(LastDelimiter(fileName) + 1);
}

QString ExtractFileExt(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < LastDelimiter(fileName))
        return {};
    return fileName.mid(dot);
}

QString ChangeFileExt(const QString& fileName, const QString& extension)
{
    const QString ext = ExtractFileExt(fileName);
    return fileName.left(fileName.size() - ext.size()) + extension;
}

QString IncludeTrailingPathDelimiter(const QString& path)
{
    if (!path.isEmpty() && IsSeparator(path.back()))
        return path;
    return path + QLatin1Char('/');
}

QString ExcludeTrailingPathDelimiter(const QString& path)
{
    if (!path.isEmpty() && IsSeparator(path.back()))
        return path.left(path.size() - 1);
    return path;
}

QString ExpandFileName(const QString& fileName)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(ToNativePath(fileName)));
}

bool FileExists(const QString& fileName)
{
    // One status call answers both questions.
    struct stat status;
    return !fileName.isEmpty() && ::stat(QFile::encodeName(ToNativePath(fileName)).constData(), &status) == 0 &&
           !S_ISDIR(status.st_mode);
}

std::optional<QByteArray> ReadFileWhole(const QString& fileName)
{
    QByteArray bytes;
    if (!ReadFileInto(fileName, bytes))
        return std::nullopt;
    return bytes;
}

namespace {

TFileStamp StampOf(const struct stat& status)
{
    return {qint64(status.st_dev), qint64(status.st_ino), qint64(status.st_size),
            qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

}  // namespace

TFileStamp FileStampOf(const QString& fileName)
{
    struct stat status;
    if (fileName.isEmpty() || ::stat(QFile::encodeName(ToNativePath(fileName)).constData(), &status) != 0)
        return {};
    return StampOf(status);
}

bool SyncFolder(const QString& folder)
{
    const int handle = ::open(QFile::encodeName(ToNativePath(folder)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return false;
    const bool synced = ::fsync(handle) == 0;
    ::close(handle);
    return synced;
}

bool ReadFileInto(const QString& fileName, QByteArray& bytes)
{
    TFileStamp stamp;
    return ReadFileInto(fileName, bytes, stamp);
}

bool ReadFileInto(const QString& fileName, QByteArray& bytes, TFileStamp& stamp)
{
    const int handle = ::open(QFile::encodeName(ToNativePath(fileName)).constData(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        return false;
    const auto closing = qScopeGuard([handle] { ::close(handle); });
    struct stat status;
    if (::fstat(handle, &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    stamp = StampOf(status);
    // Files are replaced whole (WriteFileAtomic), never rewritten in place, so the size holds
    // and one read usually takes all; a file that ends early is taken as it is, and one that
    // reports no size (a file the system makes up) is read up to its end.
    const bool sized = status.st_size > 0;
    bytes.resize(sized ? qsizetype(status.st_size) : qsizetype(4096));
    qsizetype done = 0;
    for (;;) {
        if (done == bytes.size()) {
            if (sized)
                break;
            bytes.resize(bytes.size() * 2);
        }
        const auto got = ::read(handle, bytes.data() + done, size_t(bytes.size() - done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            break;
        done += got;
    }
    bytes.truncate(done);
    return true;
}

bool DirectoryExists(const QString& directory)
{
    return !directory.isEmpty() && QFileInfo(ToNativePath(directory)).isDir();
}

bool ForceDirectories(const QString& directory)
{
    if (directory.isEmpty())
        return false;
    const QString path = ToNativePath(directory);
    return QDir().mkpath(path) && QFileInfo(path).isDir();
}

bool DeleteFile(const QString& fileName)
{
    const QString path = ToNativePath(fileName);
    if (QFileInfo(path).isDir())
        return false;
    return QFile::remove(path);
}

bool RenameFile(const QString& oldName, const QString& newName)
{
    return QFile::rename(ToNativePath(oldName), ToNativePath(newName));
}

bool MatchesMask(const QString& name, const QString& mask)
{
    if (mask.isEmpty() || mask == QLatin1String("*.*"))
        return true;
    return WildcardMatch(name, mask);
}

QStringList FindFiles(const QString& folder, const QString& mask, TFindKinds kinds)
{
    QDir::Filters filters = QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    if (kinds.testFlag(TFindKind::Files))
        filters |= QDir::Files;
    if (kinds.testFlag(TFindKind::Directories))
        filters |= QDir::Dirs;
    const QString path = folder.isEmpty() ? QStringLiteral(".") : ToNativePath(folder);
    QStringList result;
    const QStringList names = QDir(path).entryList(filters, QDir::Unsorted);
    for (const QString& name : names)
        if (MatchesMask(name, mask))
            result << name;
    std::sort(result.begin(), result.end(), [](const QString& a, const QString& b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return result;
}

bool IsPathInside(const QString& path, const QString& root)
{
    if (root.isEmpty())
        return false;
    const QString rootPath = QDir::current().absoluteFilePath(ToNativePath(root));
    const QString nativePath = ToNativePath(path);
    const QString full = QDir::isAbsolutePath(nativePath) ? nativePath : rootPath + QLatin1Char('/') + nativePath;
    const QString resolvedRoot = ResolvePath(rootPath);
    const QString resolved = ResolvePath(full);
    if (resolvedRoot.isEmpty() || resolved.isEmpty())
        return false;
    if (resolved == resolvedRoot || resolvedRoot == QLatin1String("/"))
        return true;
    return resolved.startsWith(resolvedRoot + QLatin1Char('/'));
}

// Each step starts with errno clear, so that a failure tells the system's reason ("No space left
// on device") where there is one; the file's own text ("Unknown error" for most) only otherwise.
TAtomicFile::TAtomicFile(const QString& fileName)
    : fileName_(fileName), file_(std::make_unique<QSaveFile>(ToNativePath(fileName)))
{
    // Unbuffered: a write the disk cuts short (a full disk) fails here. Buffered, the bytes would
    // go out when the file is closed on commit, where a short write is not reported, and a
    // truncated file would take the old one's place.
    errno = 0;
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        Fail();
}

TAtomicFile::~TAtomicFile() = default;

void TAtomicFile::Write(const char* data, qsizetype size)
{
    errno = 0;
    if (file_->write(data, size) != size)
        Fail();
}

void TAtomicFile::Commit()
{
    errno = 0;
    if (!file_->commit())
        Fail();
}

void TAtomicFile::Fail()
{
    const int error = errno;
    const QString reason = error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : file_->errorString();
    file_->cancelWriting();
    throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName_, reason));
}

void WriteFileAtomic(const QString& fileName, const QByteArray& bytes)
{
    TAtomicFile file(fileName);
    file.Write(bytes.constData(), bytes.size());
    file.Commit();
}

namespace {

// Writes the bytes as an unnamed file in the named file's folder, syncs them and then links the
// file under its name, so that the name never shows a partial file. False when any step fails:
// the unnamed file goes with its handle, and nothing is left behind.
bool LinkNewFile(QByteArray& name, const QByteArray& bytes)
{
    const qsizetype slash = name.lastIndexOf('/');
    int fd = -1;
    if (slash < 0) {
        fd = ::open(".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
    } else {
        // The folder is the name cut at its last separator ("/" itself for a file at the root).
        const qsizetype cut = slash == 0 ? 1 : slash;
        const char kept = name.at(cut);
        name.data()[cut] = '\0';
        fd = ::open(name.constData(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
        name.data()[cut] = kept;
    }
    if (fd < 0)
        return false;
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno != EINTR)
            return false;
        if (n > 0)
            written += n;
    }
    if (::fdatasync(fd) != 0)
        return false;
    char handle[32] = "/proc/self/fd/";
    const std::to_chars_result end = std::to_chars(handle + 14, handle + sizeof handle - 1, fd);
    *end.ptr = '\0';
    return ::linkat(AT_FDCWD, handle, AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0;
}

}  // namespace

void WriteNewFileAtomic(const QString& fileName, const QByteArray& bytes)
{
    QByteArray name = QFile::encodeName(ToNativePath(fileName));
    if (!name.isEmpty() && !name.endsWith('/') && LinkNewFile(name, bytes))
        return;
    WriteFileAtomic(fileName, bytes);
}

QByteArray ReadFileBytes(const QString& fileName)
{
    QFile file(ToNativePath(fileName));
    if (QFileInfo(file.fileName()).isDir())
        throw EFOpenError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, QStringLiteral("It is a folder")));
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    return bytes;
}

QString GetTempDirectory()
{
    return IncludeTrailingPathDelimiter(QDir::tempPath());
}

namespace {

// The private folder of the process, removed when the process ends.
struct TPrivateTempFolder {
    std::mutex lock;
    QByteArray path;  // without a trailing "/"
    ~TPrivateTempFolder()
    {
        if (!path.isEmpty())
            QDir(QFile::decodeName(path)).removeRecursively();
    }
};

TPrivateTempFolder& PrivateFolder()
{
    static TPrivateTempFolder folder;
    return folder;
}

// The folder still exists as a folder (not a link), is ours, and open to us only.
bool IsPrivateFolder(const QByteArray& path)
{
    struct stat info {};
    return !path.isEmpty() && ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

QString CreateFileErrorText(const QString& fileName, const QString& reason)
{
    return QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, reason);
}

}  // namespace

QString PrivateTempDirectory()
{
    TPrivateTempFolder& folder = PrivateFolder();
    std::lock_guard guard(folder.lock);
    if (!IsPrivateFolder(folder.path)) {
        QByteArray pattern = QFile::encodeName(GetTempDirectory() + QStringLiteral("corvix-XXXXXX"));
        if (!::mkdtemp(pattern.data()))
            throw EFCreateError(
                CreateFileErrorText(QFile::decodeName(pattern), QString::fromLocal8Bit(strerror(errno))));
        folder.path = pattern;
    }
    return QFile::decodeName(folder.path) + QLatin1Char('/');
}

namespace {

// Creates and writes the file, answering 0 or the error number; a file that was made but could not
// be written whole is removed.
int WriteNewFile(const QString& fileName, const QByteArray& bytes)
{
    const QByteArray name = QFile::encodeName(ToNativePath(fileName));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    int error = ::fchmod(fd, 0600) == 0 ? 0 : errno;
    for (qsizetype written = 0; error == 0 && written < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno != EINTR)
            error = errno;
        else if (n > 0)
            written += n;
    }
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        ::unlink(name.constData());
    return error;
}

}  // namespace

void CreateFileExclusive(const QString& fileName, const QByteArray& bytes)
{
    if (const int error = WriteNewFile(fileName, bytes))
        throw EFCreateError(CreateFileErrorText(fileName, QString::fromLocal8Bit(strerror(error))));
}

QString WritePrivateTempFile(const QString& fileName, const QByteArray& bytes)
{
    const QString name = ExtractFileName(fileName);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        throw EFCreateError(CreateFileErrorText(fileName, QStringLiteral("Invalid file name")));
    const QString folder = PrivateTempDirectory();
    const QString extension = ExtractFileExt(name);
    const QString stem = name.left(name.size() - extension.size());
    for (int copy = 1;; ++copy) {
        const QString path =
            folder + (copy == 1 ? name : QStringLiteral("%1 (%2)%3").arg(stem).arg(copy).arg(extension));
        const int error = WriteNewFile(path, bytes);
        if (error == 0)
            return path;
        // Only a name already taken tries the next one.
        if (error != EEXIST || copy >= 10000)
            throw EFCreateError(CreateFileErrorText(path, QString::fromLocal8Bit(strerror(error))));
    }
}

QString GetTempFileName(const QString& prefix, const QString& extension, const QString& folder)
{
    const QString dir = folder.isEmpty() ? GetTempDirectory() : IncludeTrailingPathDelimiter(ToNativePath(folder));
    QTemporaryFile file(dir + prefix + QStringLiteral("XXXXXX") + extension);
    file.setAutoRemove(false);
    if (!file.open())
        throw EFCreateError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(dir + prefix + extension, file.errorString()));
    return file.fileName();
}

QString GetCurrentDir()
{
    return QDir::currentPath();
}

bool SetCurrentDir(const QString& directory)
{
    return !directory.isEmpty() && QDir::setCurrent(ToNativePath(directory));
}

QString GetProgramDir()
{
    QString dir;
    if (QCoreApplication::instance())
        dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty())
        dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
    return IncludeTrailingPathDelimiter(dir);
}

}  // namespace corvix
