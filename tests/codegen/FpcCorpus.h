#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

// Units of Debian's fpc-source-3.2.2, found through the package's file list: RTL, FCL and
// package units in the objfpc and delphi modes, with strings holding "//" or "{", local records
// and a CR LF file.
namespace fpccorpus {

inline const QStringList& Units()
{
    static const QStringList units{
        QStringLiteral("rtl/objpas/types.pp"),
        QStringLiteral("rtl/objpas/fgl.pp"),
        QStringLiteral("rtl/objpas/math.pp"),
        QStringLiteral("packages/fcl-base/src/contnrs.pp"),
        QStringLiteral("packages/fcl-base/src/inifiles.pp"),
        QStringLiteral("packages/fcl-base/src/base64.pp"),
        QStringLiteral("packages/fcl-base/src/uriparser.pp"),
        QStringLiteral("packages/fcl-base/src/avl_tree.pp"),
        QStringLiteral("packages/fcl-base/src/csvdocument.pp"),
        QStringLiteral("packages/fcl-json/src/fpjson.pp"),
        QStringLiteral("packages/rtl-generics/src/generics.defaults.pas"),
        QStringLiteral("packages/fcl-registry/tests/regtestframework.pp"),
    };
    return units;
}

// The installed paths of Units(), in the same order; a unit the file list lacks is left empty.
inline QStringList UnitPaths()
{
    QFile list(QStringLiteral("/var/lib/dpkg/info/fpc-source-3.2.2.list"));
    QStringList installed;
    if (list.open(QIODevice::ReadOnly))
        installed = QString::fromUtf8(list.readAll()).split(u'\n');
    QStringList paths;
    for (const QString& unit : Units()) {
        QString found;
        for (const QString& path : installed)
            if (path.endsWith(u'/' + unit) && QFile::exists(path))
                found = path;
        paths.append(found);
    }
    return paths;
}

// The unit's text as Latin-1 (the units are ASCII with a few Latin-1 comments).
inline QString ReadUnit(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll());
}

}  // namespace fpccorpus
