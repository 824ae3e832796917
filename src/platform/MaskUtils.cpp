/*
 * Lays a value out by an edit mask in one pass over the mask, with a cursor v into the value.
 * Placeholders consume value characters and literals are appended as they stand, so the result is
 * exactly as long as the mask's output characters.
 */
#include "MaskUtils.h"

#include "Formats.h"

#include <QStringList>

namespace corvix {

namespace {

bool IsPlaceholder(QChar c)
{
    return QStringLiteral("LlAaCc09#").contains(c);
}

}  // namespace

QString FormatMaskText(const QString& editMask, const QString& value)
{
    const QStringList sections = editMask.split(QLatin1Char(';'));
    const QString mask = sections.value(0);
    // Only a second section that trims to "0" turns saving literals off; a missing or any other
    // section keeps it on.
    const bool saveLiterals = sections.size() < 2 || sections[1].trimmed() != QLatin1String("0");
    const QChar blank = sections.size() > 2 && !sections[2].isEmpty() ? sections[2][0] : QLatin1Char('_');
    enum { keep, upper, lower } caseMode = keep;
    QString result;
    int v = 0;
    for (int m = 0; m < mask.size(); ++m) {
        const QChar c = mask[m];
        if (c == u'!')
            continue;
        // "<>" is tested before the single "<", so the pair resets the case instead of starting
        // lower case.
        if (c == u'<' && m + 1 < mask.size() && mask[m + 1] == u'>') {
            caseMode = keep;
            ++m;
            continue;
        }
        if (c == u'>' || c == u'<') {
            caseMode = c == u'>' ? upper : lower;
            continue;
        }
        if (IsPlaceholder(c)) {
            // Once the value runs out, every placeholder gets the blank: mask "000" with value "7"
            // gives "7__".
            QChar ch = v < value.size() ? value[v++] : blank;
            if (caseMode == upper)
                ch = ch.toUpper();
            else if (caseMode == lower)
                ch = ch.toLower();
            result.append(ch);
            continue;
        }
        QChar literal = c;
        if (c == u'\\' && m + 1 < mask.size())
            literal = mask[++m];
        else if (c == u':')
            literal = GetFormatSettings().TimeSeparator;
        else if (c == u'/')
            literal = GetFormatSettings().DateSeparator;
        result.append(literal);
        // A saved literal steps over the value's character at its place: mask "00/00" with value
        // "12/34" gives 12, the date separator, then 34. With literals not saved, the value would
        // be "1234".
        if (saveLiterals && v < value.size())
            ++v;
    }
    return result;
}

}  // namespace corvix
