/*
 * Keeps each setting as a function-local static, made on first call and returned by reference so
 * callers can assign it.
 */
#include "VtPermaSettings.h"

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

}  // namespace corvix
