// Shared pieces of the unit maker's texts.

#include "VtUnitMakerText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace corvix::unitmaker {

using namespace corvix::vtunitmaker_enums;

bool IsBlank(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c <= u' '; });
}

QString PascalString(const QString& text)
{
    QString literal;
    bool quoted = false;
    for (QChar c : text) {
        if (c < u' ') {
            if (quoted)
                literal += u'\'';
            quoted = false;
            literal += u'#' + QString::number(c.unicode());
            continue;
        }
        if (!quoted)
            literal += u'\'';
        quoted = true;
        literal += c;
        if (c == u'\'')
            literal += c;
    }
    if (quoted)
        literal += u'\'';
    return literal.isEmpty() ? QStringLiteral("''") : literal;
}

QString FormatLimit(double value)
{
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    // Integer literals stop at 64 bits; a larger whole number is written as a real.
    if (std::isfinite(value) && std::fabs(value) >= 1e18 && !text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

QString UnitNameOf(const QString& name)
{
    return name.endsWith(u".pas", Qt::CaseInsensitive) ? name.chopped(4) : name;
}

bool IsWritten(const TVtPOAttribute& attribute)
{
    return !attribute.AttributeName().isEmpty();
}

QList<const TVtPOAttribute*> WrittenAttributes(const TVtPOClass& poClass)
{
    QList<const TVtPOAttribute*> attributes;
    const TVtPOAttributes& list = *poClass.AttributeList();
    attributes.reserve(list.Count());
    for (int i = 0; i < list.Count(); ++i)
        if (IsWritten(*list.Items(i)))
            attributes << list.Items(i);
    return attributes;
}

}  // namespace corvix::unitmaker
