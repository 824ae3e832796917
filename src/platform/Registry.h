#pragma once

#include "Exceptions.h"

#include <QString>
#include <QStringList>

#include <memory>

class QSettings;

namespace corvix {

CORVIX_EXCEPTION_CLASS(ERegistryException, Exception)

// Root keys of the per-user store; only the current user's root exists here.
using HKEY = quint32;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;

// Folder holding every per-user settings file. Empty restores the default (the user's
// configuration folder, as QSettings uses it for IniFormat/UserScope). Tests point it at a
// temporary folder so that they never touch the real user's settings.
void SetRegistryRootFolder(const QString& folder);
QString RegistryRootFolder();

// Per-user registry over ini files written by QSettings.
//
// Key layout: "\Software\<Company>\<Program>\<Sub>\..." is the settings file
// <root>/<Company>/<Program>.ini (QSettings organisation and application), and the keys below
// <Program> are groups in it. Company and program parts are escaped to be safe file names:
// "%" -> "%25", "/" -> "%2F", "\" -> "%5C" and a leading "." -> "%2E"; so a program part that
// is a full path ("/usr/bin/corvix") becomes "%2Fusr%2Fbin%2Fcorvix.ini". Group and value names
// are escaped the same way (without the dot rule). Keys above a program ("\", "\Software",
// "\Software\<Company>") are folders and hold no values; keys outside "\Software" do not exist.
// Names are compared with case.
//
// Values are stored as text: ReadString reads any value; ReadInteger and ReadBool raise
// ERegistryException "Invalid data type for '%s'" for a missing value or one that is no
// integer, while ReadString of a missing value gives an empty text, as on the original platform.
class TRegistry {
public:
    TRegistry();
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY RootKey() const { return rootKey_; }
    // Raises ERegistryException for any root other than HKEY_CURRENT_USER.
    void SetRootKey(HKEY key);
    // The open key without leading "\"; empty when none is open.
    QString CurrentPath() const { return currentPath_.join(QLatin1Char('\\')); }

    // A key starting with "\" is absolute, otherwise relative to the open key.
    bool OpenKey(const QString& key, bool canCreate);
    bool OpenKeyReadOnly(const QString& key);
    void CloseKey();
    bool KeyExists(const QString& key) const;
    // Deletes the key with all its sub-keys and values.
    bool DeleteKey(const QString& key);

    bool ValueExists(const QString& name) const;
    bool DeleteValue(const QString& name);
    QString ReadString(const QString& name) const;
    void WriteString(const QString& name, const QString& value);
    int ReadInteger(const QString& name) const;
    void WriteInteger(const QString& name, int value);
    bool ReadBool(const QString& name) const;
    void WriteBool(const QString& name, bool value);

    QStringList GetValueNames() const;
    QStringList GetKeyNames() const;

private:
    QStringList Resolve(const QString& key) const;
    // The settings group of the open key; null when no key that holds values is open.
    std::unique_ptr<QSettings> OpenValues() const;
    void WriteValue(const QString& name, const QString& text);
    [[noreturn]] void RaiseInvalidType(const QString& name) const;

    HKEY rootKey_ = HKEY_CURRENT_USER;
    QStringList currentPath_;
    bool readOnly_ = false;
};

}  // namespace corvix
