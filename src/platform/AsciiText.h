#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

namespace corvix {

// Names of the framework (classes, properties, collections, keywords) compare folding only the
// letters A to Z.
inline QChar FoldAscii(QChar c)
{
    return c.unicode() >= 'A' && c.unicode() <= 'Z' ? QChar(c.unicode() + ('a' - 'A')) : c;
}

inline QString FoldAsciiText(QString text)
{
    for (QChar& c : text)
        c = FoldAscii(c);
    return text;
}

inline bool SameTextAscii(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    return true;
}

inline bool SameTextAscii(QStringView a, QLatin1StringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(QChar(b[i])))
            return false;
    return true;
}

}  // namespace corvix
