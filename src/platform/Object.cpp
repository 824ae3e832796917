#include "Object.h"

#include "Exceptions.h"

#include <QHash>

namespace corvix {

QString ClassNameOf(TClass cls)
{
    if (!cls)
        return {};
    // One text per class and thread, shared by every name handed out: the references of a large
    // folder's objects keep their class names all their life.
    thread_local QHash<TClass, QString> names;
    const auto known = names.constFind(cls);
    if (known != names.cend())
        return *known;
    const QString name = QString::fromLatin1(cls->className());
    const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
    return names.insert(cls, colon < 0 ? name : name.mid(colon + 1)).value();
}

bool ClassInheritsFrom(TClass cls, TClass base)
{
    for (; cls; cls = cls->superClass())
        if (cls == base)
            return true;
    return false;
}

QString TObject::ClassName() const
{
    return ClassNameOf(ClassType());
}

bool TObject::InheritsFrom(TClass cls) const
{
    return ClassInheritsFrom(ClassType(), cls);
}

void TPersistent::Assign(const TPersistent* source)
{
    if (source) {
        source->AssignTo(this);
        return;
    }
    AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* dest) const
{
    dest->AssignError(this);
}

QString TPersistent::GetNamePath() const
{
    return ClassName();
}

void TPersistent::AssignError(const TPersistent* source) const
{
    const QString sourceName = source ? source->ClassName() : QStringLiteral("nil");
    throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2").arg(sourceName, ClassName()));
}

}  // namespace corvix
