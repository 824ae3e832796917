/*
 * Maps a registry-style key tree onto folders and ini files below RegistryRootFolder(). Resolve
 * turns key text into parts, and Locate wraps them in a KeyLocation that derives the folder, file
 * and QSettings group. Exists and Create probe or build that layout. TRegistry keeps only the open
 * key's parts and a read-only flag. Each value call opens a fresh QSettings on the key's file
 * through OpenValues, and value writes and group deletes end in Commit, which syncs and raises
 * ERegistryException on failure.
 */
#include "Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace corvix {

namespace {

// Holds the folder given to SetRegistryRootFolder; empty means the default location.
QString& RootOverride()
{
    static QString folder;
    return folder;
}

// Value name standing for a key of its own, so that a key without values still exists.
// No escaped name can equal it: every "%" an escaped name holds is followed by two hex digits.
const QString kKeyMarker = QStringLiteral("%key");
// Escaped form of the unnamed (default) value.
const QString kDefaultValue = QStringLiteral("%default");

// Escapes the characters that would split a name into path or group levels, and "%" itself so that
// Unescape can undo it; forFile also escapes a leading dot. Example: ".a/b" gives "%2Ea%2Fb" for a
// file and ".a%2Fb" otherwise.
QString Escape(const QString& name, bool forFile)
{
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c == QLatin1Char('%'))
            out += QStringLiteral("%25");
        else if (c == QLatin1Char('/'))
            out += QStringLiteral("%2F");
        else if (c == QLatin1Char('\\'))
            out += QStringLiteral("%5C");
        else if (forFile && i == 0 && c == QLatin1Char('.'))
            out += QStringLiteral("%2E");
        else
            out += c;
    }
    return out;
}

bool IsHex(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

// Decodes each "%" followed by two hex digits; any other "%" stays as it is, so "%2Fusr%zz" gives
// "/usr%zz".
QString Unescape(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name.at(i) == QLatin1Char('%') && i + 2 < name.size() && IsHex(name.at(i + 1)) && IsHex(name.at(i + 2))) {
            out += QChar(name.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
            continue;
        }
        out += name.at(i);
    }
    return out;
}

QString EscapeValueName(const QString& name)
{
    return name.isEmpty() ? kDefaultValue : Escape(name, false);
}

QString UnescapeValueName(const QString& name)
{
    // kDefaultValue is tested first because Unescape would decode its "%de" as a character.
    return name == kDefaultValue ? QString() : Unescape(name);
}

// Where a key lives: depth 0 is the root, 1 "\Software", 2 a company folder, 3 a program's
// settings file, and deeper keys are groups in that file.
struct KeyLocation {
    QStringList parts;
    bool valid = false;

    int Depth() const { return int(parts.size()); }
    // Depths 0 and 1 both give the root folder; from depth 2 on, the escaped company part is
    // appended.
    QString Folder() const
    {
        QString folder = RegistryRootFolder();
        if (parts.size() >= 2)
            folder += QLatin1Char('/') + Escape(parts.at(1), true);
        return folder;
    }
    // Needs at least three parts: \Software\Co\App gives <root>/Co/App.ini.
    QString File() const { return Folder() + QLatin1Char('/') + Escape(parts.at(2), true) + QStringLiteral(".ini"); }
    // \Software\Co\App\A\B gives "A/B"; depth 3 gives an empty group, which is the file's top
    // level.
    QString Group() const
    {
        QStringList groups;
        for (qsizetype i = 3; i < parts.size(); ++i)
            groups << Escape(parts.at(i), false);
        return groups.join(QLatin1Char('/'));
    }
    // Escaped names hold no "/", so the last slash always separates two levels; depth 4 gives the
    // file's top level.
    QString ParentGroup() const
    {
        const QString group = Group();
        const qsizetype slash = group.lastIndexOf(QLatin1Char('/'));
        return slash < 0 ? QString() : group.left(slash);
    }
};

KeyLocation Locate(const QStringList& parts)
{
    KeyLocation location;
    location.parts = parts;
    // Only this first part is compared without case. The root, which has no parts, is valid.
    location.valid = parts.isEmpty() || parts.first().compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0;
    return location;
}

std::unique_ptr<QSettings> OpenFile(const KeyLocation& location, const QString& group)
{
    auto settings = std::make_unique<QSettings>(location.File(), QSettings::IniFormat);
    if (settings->status() == QSettings::FormatError)
        throw ERegistryException(QStringLiteral("Invalid settings file %1").arg(location.File()));
    if (!group.isEmpty())
        settings->beginGroup(group);
    return settings;
}

void Commit(QSettings& settings, const QString& name)
{
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(name));
}

// A key below a program exists only as a child group of its parent. QSettings lists only groups
// that hold keys, which is why Create and DeleteKey write kKeyMarker.
bool Exists(const KeyLocation& location)
{
    if (!location.valid)
        return false;
    switch (location.Depth()) {
    case 0:
    case 1: return true;
    case 2: return QFileInfo(location.Folder()).isDir();
    case 3: return QFileInfo(location.File()).isFile();
    default:
        if (!QFileInfo(location.File()).isFile())
            return false;
        auto settings = OpenFile(location, location.ParentGroup());
        return settings->childGroups().contains(Escape(location.parts.last(), false));
    }
}

// Builds every missing level: the folders, an empty ini file, and for deeper keys a marker value,
// whose group also makes every intermediate group visible. Returns false on file failures.
bool Create(const KeyLocation& location)
{
    if (!location.valid)
        return false;
    if (!QDir().mkpath(location.Folder()))
        return false;
    if (location.Depth() < 3)
        return true;
    if (!QFileInfo(location.File()).isFile()) {
        QFile file(location.File());
        if (!file.open(QIODevice::WriteOnly))
            return false;
    }
    if (location.Depth() > 3) {
        auto settings = OpenFile(location, location.Group());
        settings->setValue(kKeyMarker, QString());
        settings->sync();
        return settings->status() == QSettings::NoError;
    }
    return true;
}

QStringList UnescapedAll(const QStringList& names)
{
    QStringList out;
    for (const QString& name : names)
        out << Unescape(name);
    return out;
}

}  // namespace

// Also moves QSettings' IniFormat user-scope path there, so QSettings objects built from
// organisation and application names use the same files.
void SetRegistryRootFolder(const QString& folder)
{
    RootOverride() = folder;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, RegistryRootFolder());
}

QString RegistryRootFolder()
{
    if (!RootOverride().isEmpty())
        return QDir::cleanPath(RootOverride());
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

TRegistry::TRegistry() = default;
TRegistry::~TRegistry() = default;

void TRegistry::SetRootKey(HKEY key)
{
    if (key != HKEY_CURRENT_USER)
        throw ERegistryException(QStringLiteral("Root key %1 is not supported").arg(key, 8, 16, QLatin1Char('0')));
    rootKey_ = key;
    CloseKey();
}

// A leading backslash starts from the root. Empty parts are dropped, so "A\\B\" gives A and B, and
// an empty key resolves to the open key.
QStringList TRegistry::Resolve(const QString& key) const
{
    QStringList parts = key.startsWith(QLatin1Char('\\')) ? QStringList() : currentPath_;
    parts += key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    return parts;
}

// Creation is tried only for a missing key; on failure the open key and the read-only flag stay
// unchanged.
bool TRegistry::OpenKey(const QString& key, bool canCreate)
{
    const KeyLocation location = Locate(Resolve(key));
    if (!Exists(location) && !(canCreate && Create(location)))
        return false;
    currentPath_ = location.parts;
    readOnly_ = false;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString& key)
{
    if (!OpenKey(key, false))
        return false;
    readOnly_ = true;
    return true;
}

void TRegistry::CloseKey()
{
    currentPath_.clear();
    readOnly_ = false;
}

bool TRegistry::KeyExists(const QString& key) const
{
    return Exists(Locate(Resolve(key)));
}

// The root and \Software can't be deleted. A company key removes its folder with every program
// file, a program key removes its file, and a deeper key removes its group.
bool TRegistry::DeleteKey(const QString& key)
{
    const KeyLocation location = Locate(Resolve(key));
    if (location.Depth() < 2 || !Exists(location))
        return false;
    if (location.Depth() == 2)
        return QDir(location.Folder()).removeRecursively();
    if (location.Depth() == 3)
        return QFile::remove(location.File());
    auto settings = OpenFile(location, QString());
    if (location.Depth() > 4)  // keeps the parent key, which may have no other content
        settings->setValue(location.ParentGroup() + QLatin1Char('/') + kKeyMarker, QString());
    settings->remove(location.Group());
    Commit(*settings, location.parts.last());
    return true;
}

// Keys above a program hold no values. The caller owns the returned object, which is positioned in
// the open key's group.
std::unique_ptr<QSettings> TRegistry::OpenValues() const
{
    const KeyLocation location = Locate(currentPath_);
    if (location.Depth() < 3 || !Exists(location))
        return nullptr;
    return OpenFile(location, location.Group());
}

bool TRegistry::ValueExists(const QString& name) const
{
    const auto values = OpenValues();
    return values && values->contains(EscapeValueName(name));
}

bool TRegistry::DeleteValue(const QString& name)
{
    // A read-only key yields null, so deleting fails the same way as for a missing value.
    const auto values = readOnly_ ? nullptr : OpenValues();
    const QString key = EscapeValueName(name);
    if (!values || !values->contains(key))
        return false;
    values->remove(key);
    Commit(*values, name);
    return true;
}

QString TRegistry::ReadString(const QString& name) const
{
    const auto values = OpenValues();
    return values ? values->value(EscapeValueName(name)).toString() : QString();
}

// Raises when the key is read-only, when no key that holds values is open, or when the sync fails.
void TRegistry::WriteValue(const QString& name, const QString& text)
{
    const auto values = readOnly_ ? nullptr : OpenValues();
    if (!values)
        throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(name));
    values->setValue(EscapeValueName(name), text);
    Commit(*values, name);
}

void TRegistry::WriteString(const QString& name, const QString& value)
{
    WriteValue(name, value);
}

void TRegistry::RaiseInvalidType(const QString& name) const
{
    throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
}

int TRegistry::ReadInteger(const QString& name) const
{
    const auto values = OpenValues();
    const QString key = EscapeValueName(name);
    // ok stays false for a missing key or value, so these raise like non-integer text; " 42 "
    // reads as 42, and "4x" raises.
    bool ok = false;
    int value = 0;
    if (values && values->contains(key))
        value = values->value(key).toString().trimmed().toInt(&ok);
    if (!ok)
        RaiseInvalidType(name);
    return value;
}

void TRegistry::WriteInteger(const QString& name, int value)
{
    WriteValue(name, QString::number(value));
}

bool TRegistry::ReadBool(const QString& name) const
{
    // Text such as "true" raises through ReadInteger.
    return ReadInteger(name) != 0;
}

void TRegistry::WriteBool(const QString& name, bool value)
{
    WriteInteger(name, value ? 1 : 0);
}

QStringList TRegistry::GetValueNames() const
{
    const auto values = OpenValues();
    if (!values)
        return {};
    QStringList names;
    // The marker is hidden, and the default value comes back as an empty name.
    for (const QString& name : values->childKeys())
        if (name != kKeyMarker)
            names << UnescapeValueName(name);
    return names;
}

QStringList TRegistry::GetKeyNames() const
{
    const KeyLocation location = Locate(currentPath_);
    if (!Exists(location))
        return {};
    switch (location.Depth()) {
    case 0: return {QStringLiteral("Software")};
    case 1:
        return UnescapedAll(
            QDir(location.Folder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name));
    case 2: {
        QStringList names;
        for (const QFileInfo& info :
             QDir(location.Folder()).entryInfoList({QStringLiteral("*.ini")}, QDir::Files | QDir::Hidden, QDir::Name))
            names << Unescape(info.completeBaseName());
        return names;
    }
    // At depth 3 Group() is empty, so the file's top-level groups are listed; the marker is a
    // value and never appears.
    default: return UnescapedAll(OpenFile(location, location.Group())->childGroups());
    }
}

}  // namespace corvix
