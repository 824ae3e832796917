/*
 * Small helpers for the persistence layer: sets of characters up to code 255, new ids from GUIDs,
 * identifier and number tests, quoting and delimiting of texts, case-aware comparison and search,
 * splitting and joining, zeroed memory blocks and an SQL table hint. Each function stands alone
 * apart from a few shared character tests; none keeps state between calls except the invariant
 * format settings built once by IsNumericText.
 */
#include "PermaUtils.h"

#include "AsciiText.h"
#include "Formats.h"
#include "PermaBase.h"
#include "Variants.h"

#include <algorithm>
#include <cstdlib>

namespace corvix {

namespace {

bool IsAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

}  // namespace

TPermaCharSet MakeCharSet(const QString& chars)
{
    TPermaCharSet set;
    // Code units above 255 are dropped, matching CharInCharSet, which answers false for them.
    for (QChar c : chars)
        if (c.unicode() <= 255)
            set.set(c.unicode());
    return set;
}

// Ids, identifiers and numbers

QString NewObjectGuidId()
{
    return QString::fromLatin1(GUIDToBytes(CreateGUID()).toHex()).toUpper();
}

bool IsValidIdentifier(const QString& text)
{
    if (text.isEmpty() || !(IsAsciiLetter(text[0]) || text[0] == QLatin1Char('_')))
        return false;
    for (QChar c : text)
        if (!(IsAsciiLetter(c) || IsAsciiDigit(c) || c == QLatin1Char('_')))
            return false;
    return true;
}

bool IsNumericText(const QString& text)
{
    // Up to 300 digits alone are always a finite number.
    if (!text.isEmpty() && text.size() <= 300 &&
        std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return true;
    // Built once on first use; the invariant settings make the result independent of the user's
    // locale.
    static const TFormatSettings invariant = InvariantFormatSettings();
    double value = 0;
    return TryStrToFloat(text, value, invariant);
}

// Text helpers

QString EmbraceText(const QString& text, const QString& delimiters)
{
    if (delimiters.isEmpty())
        return text;
    // Two delimiters give opening and closing, so "()" makes "(x)"; otherwise the first is used on
    // both sides, so "|" makes "|x|".
    const QChar close = delimiters.size() == 2 ? delimiters[1] : delimiters[0];
    return delimiters[0] + text + close;
}

QString QuoteText(const QString& text, QChar quote)
{
    QString doubled = text;
    // Each quote inside is doubled, so it's with ' becomes 'it''s'.
    doubled.replace(quote, QString(2, quote));
    return quote + doubled + quote;
}

QString UnquoteText(const QString& text, QChar quote)
{
    if (text.isEmpty())
        return {};
    // A text not starting with the quote is returned unchanged; otherwise doubled quotes collapse
    // and the first single quote ends it, so 'it''s'x gives it's.
    if (text[0] != quote)
        return text;
    QString result;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i] == quote) {
            if (i + 1 < text.size() && text[i + 1] == quote)
                ++i;
            else
                break;
        }
        result += text[i];
    }
    return result;
}

bool SameChar(QChar a, QChar b, bool ignoreCase)
{
    return ignoreCase ? FoldAscii(a) == FoldAscii(b) : a == b;
}

bool TextsEqual(const QString& a, const QString& b, bool ignoreCase)
{
    return ignoreCase ? SameTextAscii(a, b) : a == b;
}

QString CaseFoldedText(const QString& text)
{
    // Any code unit from 0x80 sends the whole text through Unicode case folding; ASCII text is
    // folded only when it has an upper-case letter, else returned as it is.
    bool upper = false;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return text.toCaseFolded();
        upper = upper || (c.unicode() >= 'A' && c.unicode() <= 'Z');
    }
    return upper ? FoldAsciiText(text) : text;
}

int RightPos(const QString& subText, const QString& text, bool ignoreCase)
{
    const qsizetype n = subText.size();
    if (n == 0)
        return 0;
    // The search runs from the right and answers 1-based: subText "ab" in "abcab" matches at index
    // 3 and gives 4; no match gives 0.
    for (qsizetype start = text.size() - n; start >= 0; --start) {
        qsizetype i = 0;
        while (i < n && SameChar(text[start + i], subText[i], ignoreCase))
            ++i;
        if (i == n)
            return static_cast<int>(start + 1);
    }
    return 0;
}

QString DelimitedField(const QString& text, int n, QChar delimiter)
{
    const QStringList fields = text.split(delimiter);
    // Fields count from 1 and n below 1 also gives the first: "a,b,c" with n 2 gives "b"; a field
    // beyond the last gives the empty text.
    const int index = n <= 1 ? 0 : n - 1;
    return index < fields.size() ? fields[index] : QString();
}

void DelimitedTextToList(const QString& text, TStrings* list, const TPermaCharSet& delimiters)
{
    // Trimming removes spaces and control characters from both ends of each field.
    const auto trimmed = [](const QString& item) {
        qsizetype first = 0;
        qsizetype last = item.size();
        while (first < last && item[first].unicode() <= ' ')
            ++first;
        while (last > first && item[last - 1].unicode() <= ' ')
            --last;
        return item.mid(first, last - first);
    };
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (CharInCharSet(text[i], delimiters)) {
            list->Add(trimmed(text.mid(start, i - start)));
            start = i + 1;
        }
    }
    // A trailing delimiter adds no empty last field, so "a; b;" with ';' gives "a" and "b"; a
    // leading delimiter does add an empty first one.
    if (start < text.size())
        list->Add(trimmed(text.mid(start)));
}

QString JoinTexts(const QStringList& texts, QChar delimiter)
{
    QString result;
    for (const QString& text : texts) {
        // The delimiter is added only once the result is non-empty, so {"", "a"} gives "a" while
        // {"a", ""} gives "a,".
        if (!result.isEmpty())
            result += delimiter;
        result += text;
    }
    return result;
}

bool CharInCharSet(QChar ch, const TPermaCharSet& charSet)
{
    return ch.unicode() <= 255 && charSet.test(ch.unicode());
}

void* PermaAllocMem(std::size_t size)
{
    // calloc returns zeroed memory, and a zero size still asks for a one-byte block.
    return std::calloc(size ? size : 1, 1);
}

void PermaFreeMem(void* block)
{
    std::free(block);
}

QString SqlEngineTableHint(TPermaSQLEngine engine)
{
    // The leading space lets the hint follow a table name directly; other engines get the empty
    // text.
    return engine == TPermaSQLEngine::seMSSQL ? QStringLiteral(" WITH(NOLOCK)") : QString();
}

}  // namespace corvix
