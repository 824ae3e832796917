#include "VtPermaPersistence.h"

#include "VtClasses.h"

namespace corvix {

QString& POClassPrefix()
{
    static QString prefix;
    return prefix;
}

TAppLanguage& POAppLanguage()
{
    static TAppLanguage language = mlItalian;
    return language;
}

TAppLanguage& PODbLanguage()
{
    static TAppLanguage language = mlItalian;
    return language;
}

TVtObjectStringList* LayoutList()
{
    static TVtObjectStringList list;
    return &list;
}

void InitializeVtPermaPersistence()
{
    POClassPrefix().clear();
    POAppLanguage() = mlItalian;
    PODbLanguage() = mlItalian;
    LayoutList()->Clear();
}

}  // namespace corvix
