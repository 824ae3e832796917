/*
 * General text, number, date, file, command line and URI helpers. Most string routines take
 * 1-based positions and return 0 for not found, building on PosCharFrom and PosTextFrom. When case
 * does not count, letters are compared through FoldAscii or SameTextAscii. Date, time and number
 * texts read the current format settings on each call, so separators follow the settings in force
 * at that moment. TVtURI splits a URI into its parts in SetURI and keeps the query text, splitting
 * it into parameters on first use and dropping that list whenever SetParams changes the text.
 */
#include "VtStrUtils.h"

#include "AsciiText.h"
#include "Exceptions.h"
#include "Formats.h"
#include "StringList.h"
#include "TextCodecs.h"
#include "Variants.h"
#include "VtCommonMessages.h"
#include "VtMd5.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUuid>

#include <filesystem>
#include <vector>

namespace corvix {

namespace {

bool SameChar(QChar a, QChar b, bool caseSensitive)
{
    return caseSensitive ? a == b : FoldAscii(a) == FoldAscii(b);
}

// The platform's Copy: `index` below 1 counts from 1, a negative count copies nothing.
QString Copy(const QString& text, int index, int count)
{
    // An index below 1 shortens the count by the positions before 1, so Copy("abc", 0, 2) takes
    // just "a".
    if (index < 1) {
        count += index - 1;
        index = 1;
    }
    // Past the end, or with nothing left to copy, the result is empty rather than an error.
    if (count <= 0 || index > text.size())
        return {};
    return text.mid(index - 1, count);
}

QString DateSeparator()
{
    return QString(GetFormatSettings().DateSeparator);
}
QString TimeSeparator()
{
    return QString(GetFormatSettings().TimeSeparator);
}

QString Blanks(int count)
{
    return QString(count, QLatin1Char(' '));
}

// FormatFloat / FormatCurr with a full stop as decimal separator.
TFormatSettings DotSettings()
{
    // Works on a copy, so the current settings themselves are left as they are.
    TFormatSettings settings = GetFormatSettings();
    settings.DecimalSeparator = QLatin1Char('.');
    settings.ThousandSeparator = QLatin1Char(',');
    return settings;
}

QStringList ApplicationParams()
{
    // The first argument is the program itself and is skipped.
    return QCoreApplication::arguments().mid(1);
}

}  // namespace

TSysCharSet MakeSysCharSet(QStringView members)
{
    TSysCharSet set;
    // Only characters below 256 fit in the set; others are left out, and CharInSet reports them as
    // non-members.
    for (QChar c : members)
        if (c.unicode() < 256)
            set.set(c.unicode());
    return set;
}

bool CharInSet(QChar ch, const TSysCharSet& set)
{
    return ch.unicode() < 256 && set.test(ch.unicode());
}

// --- Characters and substrings ------------------------------------------------------------

int CountChar(const QString& text, QChar ch)
{
    return int(text.count(ch));
}

int CharOccurrences(QChar ch, const QString& text)
{
    int count = 0;
    for (int pos = PosCharFrom(ch, text, true, 1); pos > 0; pos = PosCharFrom(ch, text, true, pos + 1))
        ++count;
    return count;
}

QString ReplaceChar(QChar oldCh, QChar newCh, const QString& text)
{
    if (oldCh == newCh)
        return text;
    QString result = text;
    return result.replace(oldCh, newCh);
}

QString RemoveChar(const QString& text, QChar ch)
{
    QString result = text;
    return result.remove(ch);
}

QString RemoveDashes(const QString& text)
{
    return RemoveChar(text, QLatin1Char('-'));
}

QString RemoveThousandSeparators(const QString& text)
{
    // The separator comes from the current settings, so "1.234" loses its '.' only where '.' is
    // the thousand separator.
    return RemoveChar(text, GetFormatSettings().ThousandSeparator);
}

QString RemoveCharsInSet(const QString& text, const TSysCharSet& set)
{
    QString result;
    result.reserve(text.size());
    // Characters at or above 256 are never in a set, so RemoveCharsInSet keeps them and
    // KeepCharsInSet drops them.
    for (QChar c : text)
        if (!CharInSet(c, set))
            result += c;
    return result;
}

QString KeepCharsInSet(const QString& text, const TSysCharSet& set)
{
    QString result;
    result.reserve(text.size());
    for (QChar c : text)
        if (CharInSet(c, set))
            result += c;
    return result;
}

QString PadLeftChar(const QString& text, int length, QChar ch)
{
    // A text already at or past length comes back whole, not cut, since ReplicateChar gives
    // nothing for a count of 0 or below; PadLeftChar("12", 5, '0') gives "00012".
    return ReplicateChar(ch, length - int(text.size())) + text;
}

QString PadRightChar(const QString& text, int length, QChar ch)
{
    return text + ReplicateChar(ch, length - int(text.size()));
}

QString ReplicateChar(QChar ch, int count)
{
    return count > 0 ? QString(count, ch) : QString();
}

QString CopyLeft(const QString& text, int count)
{
    return Copy(text, 1, count);
}

QString CopyRange(const QString& text, int from, int to)
{
    // Both ends are included: CopyRange("abcdef", 2, 4) gives "bcd".
    return Copy(text, from, to - from + 1);
}

QString CopyToEnd(const QString& text, int from)
{
    // The count is the whole length, which reaches the end from any start.
    return Copy(text, from, int(text.size()));
}

QString CopyAfterLastChar(const QString& text, QChar ch)
{
    const qsizetype pos = text.lastIndexOf(ch);
    // With no such character the whole text comes back.
    return pos < 0 ? text : text.mid(pos + 1);
}

bool SameTextNoCase(const QString& a, const QString& b)
{
    return SameTextAscii(a, b);
}

bool SameTextPrefix(const QString& a, const QString& b, int n)
{
    // Compares the first n characters of each text, and a shorter text takes part with all it has,
    // so ("ab", "abc", 3) is false.
    return SameTextNoCase(CopyLeft(a, n), CopyLeft(b, n));
}

int PosCharFrom(QChar ch, const QString& text, bool caseSensitive, int from)
{
    // Positions are 1-based, a from below 1 starts at 1, and 0 means not found.
    for (int i = qMax(from, 1); i <= text.size(); ++i)
        if (SameChar(text[i - 1], ch, caseSensitive))
            return i;
    return 0;
}

int PosTextFrom(const QString& subText, const QString& text, bool caseSensitive, int from)
{
    // An empty subText is never found.
    if (subText.isEmpty())
        return 0;
    // last is the last start at which subText still fits, so the inner loop never reads past the
    // text; a subText longer than the text makes last below 1 and gives 0.
    const int last = int(text.size() - subText.size()) + 1;
    for (int i = qMax(from, 1); i <= last; ++i) {
        int k = 0;
        while (k < subText.size() && SameChar(text[i - 1 + k], subText[k], caseSensitive))
            ++k;
        if (k == subText.size())
            return i;
    }
    return 0;
}

QString DeleteSubString(const QString& subText, const QString& text, bool caseSensitive, int from)
{
    const int pos = PosTextFrom(subText, text, caseSensitive, from);
    if (pos == 0)
        return text;
    QString result = text;
    return result.remove(pos - 1, subText.size());
}

QString ReplaceSubString(const QString& subText, const QString& newText, const QString& text, bool caseSensitive,
                         int from)
{
    from = qMax(from, 1);
    // Text before from is copied unchanged. From there, matches are replaced left to right, each
    // search resuming after the previous match, so replacements never overlap or get rescanned:
    // ("a", "b", "aXa", true, 2) gives "aXb".
    QString result = CopyLeft(text, from - 1);
    int current = from;
    for (int pos = PosTextFrom(subText, text, caseSensitive, current); pos > 0;
         pos = PosTextFrom(subText, text, caseSensitive, current)) {
        result += text.mid(current - 1, pos - current) + newText;
        current = pos + int(subText.size());
    }
    // Appends what follows the last match; an empty subText is never found, so the text returns as
    // it was.
    return result + CopyToEnd(text, current);
}

QString StrReplaceAll(const QString& text, const QString& oldText, const QString& newText)
{
    // An empty oldText leaves the text as it is.
    if (oldText.isEmpty())
        return text;
    QString result = text;
    return result.replace(oldText, newText, Qt::CaseSensitive);
}

QString StrReplace(const QString& text, const QString& oldPattern, const QString& newPattern, bool onlyFirst,
                   bool caseSensitive)
{
    if (oldPattern.isEmpty())
        return text;
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QString result = text;
    if (!onlyFirst)
        return result.replace(oldPattern, newPattern, cs);
    const qsizetype pos = text.indexOf(oldPattern, 0, cs);
    return pos < 0 ? result : result.replace(pos, oldPattern.size(), newPattern);
}

bool TextToBool(const QString& text)
{
    // Only the first character counts: a text starting with T, t, Y or y is true, so "Yes" and
    // "true" are true and "1" is not.
    return !text.isEmpty() && QStringLiteral("TtYy").contains(text[0]);
}

QString BoolToYesNo(bool value)
{
    return value ? VtCommonMessages::STR_YES() : VtCommonMessages::STR_NO();
}

QString XmlEscapeText(const QString& text)
{
    CheckXmlText(text, QStringLiteral("The text"));
    QString result;
    result.reserve(text.size());
    // An '&' that already starts "&amp;" is copied as is, so escaping twice does not give
    // "&amp;amp;"; any other '&', including one starting "&lt;", is escaped, and "a&b" gives
    // "a&amp;b".
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"')
            result += QLatin1String("&quot;");
        else if (c == u'<')
            result += QLatin1String("&lt;");
        else if (c == u'>')
            result += QLatin1String("&gt;");
        else if (c == u'&' && QStringView(text).mid(i, 5) != QLatin1String("&amp;"))
            result += QLatin1String("&amp;");
        else
            result += c;
    }
    return result;
}

QString TrimText(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size() - 1;
    // Any character at or below the space, control characters included, counts as blank and is
    // trimmed.
    while (first <= last && text[first].unicode() <= u' ')
        ++first;
    while (last >= first && text[last].unicode() <= u' ')
        --last;
    // An all-blank text leaves first past last and gives an empty result.
    return text.mid(first, last - first + 1);
}

QString TrimRightText(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].unicode() <= u' ')
        --end;
    return text.left(end);
}

// --- Splitting and joining ----------------------------------------------------------------

int SplitStringByChar(QChar separator, const QString& text, std::span<QString> parts)
{
    // Pieces between separators fill the span as far as it reaches, and pieces past its end are
    // counted but not stored. The result is the index of the last piece, one less than the number
    // of pieces: "a,b,c" fills three parts and gives 2, and an empty text fills one empty part and
    // gives 0.
    int index = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != separator)
            continue;
        if (std::size_t(index) < parts.size())
            parts[index] = text.mid(start, i - start);
        // The pass at i equal to the length closes the last piece without counting another.
        if (i == text.size())
            break;
        ++index;
        start = i + 1;
    }
    return index;
}

QStringList SplitLines(const QString& text)
{
    TStringList lines;
    lines.SetText(text);
    return lines.ToStringList();
}

int SplitStringToArray(const QString& separator, const QString& text, TArrayOfString& parts, bool trimParts)
{
    // The separator is matched without case, and an empty separator is never found, so the whole
    // text becomes one part. An empty text gives no parts, while "a;;b" gives "a", "" and "b".
    parts.clear();
    if (text.isEmpty())
        return 0;
    int current = 1;
    for (;;) {
        const int pos = PosTextFrom(separator, text, false, current);
        const QString piece = pos > 0 ? text.mid(current - 1, pos - current) : CopyToEnd(text, current);
        parts << (trimParts ? TrimText(piece) : piece);
        if (pos == 0)
            break;
        current = pos + int(separator.size());
    }
    return int(parts.size());
}

QString JoinNonEmpty(const QStringList& values, const QString& separator)
{
    QString result;
    // Empty values are skipped, so no separator is doubled or left at an end: "a", "", "b" joined
    // with ", " give "a, b".
    for (const QString& value : values) {
        if (value.isEmpty())
            continue;
        if (!result.isEmpty())
            result += separator;
        result += value;
    }
    return result;
}

// --- Date and time texts ------------------------------------------------------------------

QString BuildDateFormat()
{
    const QString shortFormat = GetFormatSettings().ShortDateFormat;
    const QString sep = DateSeparator();
    // Only the first letter of the short date format decides the order. A format starting with d
    // puts the day first, and any other, the empty one included, puts the month first; "d/M/yyyy"
    // with '/' gives "dd/mm/yyyy".
    const bool dayFirst = !shortFormat.isEmpty() && FoldAscii(shortFormat[0]) == u'd';
    QString result = dayFirst ? QStringLiteral("dd") + sep + QStringLiteral("mm")
                              : QStringLiteral("mm") + sep + QStringLiteral("dd");
    // A four-letter year in the short format keeps four year digits; otherwise two are used.
    const bool longYear = shortFormat.contains(QLatin1String("yyyy"), Qt::CaseInsensitive);
    return result + sep + (longYear ? QStringLiteral("yyyy") : QStringLiteral("yy"));
}

QString BuildShortTimeFormat()
{
    return QStringLiteral("hh") + TimeSeparator() + QStringLiteral("mm");
}

QString BuildTimeFormat()
{
    return BuildShortTimeFormat() + TimeSeparator() + QStringLiteral("ss");
}

QString BuildDateShortTimeFormat()
{
    return BuildDateFormat() + QLatin1Char(' ') + BuildShortTimeFormat();
}

QString BuildDateTimeFormat()
{
    return BuildDateFormat() + QLatin1Char(' ') + BuildTimeFormat();
}

QString EmptyDateMask()
{
    // Blanks stand for day, month and a four-digit year, whatever year length BuildDateFormat
    // chooses.
    return Blanks(2) + DateSeparator() + Blanks(2) + DateSeparator() + Blanks(4);
}

QString EmptyShortTimeMask()
{
    return Blanks(2) + TimeSeparator() + Blanks(2);
}

QString EmptyLongTimeMask()
{
    return EmptyShortTimeMask() + TimeSeparator() + Blanks(2);
}

QString EmptyTimeMsMask()
{
    return EmptyLongTimeMask() + TimeSeparator() + Blanks(3);
}

QString EmptyDateShortTimeMask()
{
    return EmptyDateMask() + QLatin1Char(' ') + EmptyShortTimeMask();
}

QString EmptyDateLongTimeMask()
{
    return EmptyDateMask() + QLatin1Char(' ') + EmptyLongTimeMask();
}

QString ZeroShortTime()
{
    return QStringLiteral("00") + TimeSeparator() + QStringLiteral("00");
}

QString ZeroLongTime()
{
    return ZeroShortTime() + TimeSeparator() + QStringLiteral("00");
}

// "mm" after "hh" reads as minutes.
QString DateShortTimeToStr(TDateTime value)
{
    return FormatDateTime(BuildDateShortTimeFormat(), value);
}

QString DateTimeToStrFull(TDateTime value)
{
    return FormatDateTime(BuildDateTimeFormat(), value);
}

QString ShortTimeToStr(TDateTime value)
{
    return FormatDateTime(BuildShortTimeFormat(), value);
}

QString TimeToStrFull(TDateTime value)
{
    return FormatDateTime(BuildTimeFormat(), value);
}

QVariant YYYYMMDDToDate(const QString& text)
{
    // A blank text is no date and gives Null rather than an error.
    if (TrimText(text).isEmpty())
        return Null();
    int year = 0, month = 0, day = 0;
    // Fixed fields are read: year at positions 1 to 4, month at 5 and 6, day at 7 and 8. A field
    // that is not a number fails with STRINGA_X_NON_NEL_FORMATO_Y naming the text, and numbers
    // forming no real date are left to EncodeDate.
    if (!TryStrToInt(Copy(text, 1, 4), year) || !TryStrToInt(Copy(text, 5, 2), month) ||
        !TryStrToInt(Copy(text, 7, 2), day))
        throw EConvertError(
            Format(VtCommonMessages::STRINGA_X_NON_NEL_FORMATO_Y(), {text, QStringLiteral("AAAAMMGG")}));
    return VarFromDateTime(EncodeDate(year, month, day));
}

QString DateToYYYYMMDD(const QVariant& value)
{
    // An empty value gives eight blanks, the width of a date in this form.
    if (VarToStr(value).isEmpty())
        return Blanks(8);
    return FormatDateTime(QStringLiteral("yyyymmdd"), VarToDateTime(value));
}

QString DateTimeToYYYYMMDDHHNNSS(const QVariant& value)
{
    // Fourteen blanks, the width of a date with time in this form.
    if (VarToStr(value).isEmpty())
        return Blanks(14);
    return FormatDateTime(QStringLiteral("yyyymmddhhnnss"), VarToDateTime(value));
}

// --- Numbers ------------------------------------------------------------------------------

QString InsertDecimalSeparator(const QString& text, int decimals)
{
    const TFormatSettings& settings = GetFormatSettings();
    // Both separators of the current settings are removed to leave the plain digits, and the
    // decimal separator is then put back so that the last decimals characters follow it.
    const QString digits = RemoveChar(RemoveChar(text, settings.ThousandSeparator), settings.DecimalSeparator);
    // A number here is an optional sign and decimal digits, with blanks around.
    const QString body = TrimText(digits);
    // The check runs on the trimmed text, which must be an optional sign and at least one digit;
    // anything else, an empty text included, gives "0".
    const qsizetype start = (!body.isEmpty() && (body[0] == u'-' || body[0] == u'+')) ? 1 : 0;
    bool isNumber = body.size() > start;
    for (qsizetype i = start; isNumber && i < body.size(); ++i)
        isNumber = body[i] >= u'0' && body[i] <= u'9';
    if (!isNumber)
        return QStringLiteral("0");
    // The position counts from the end. Negative decimals count as 0 and put the separator last,
    // and more decimals than characters put it first; with ',' as decimal separator, ("1234", 2)
    // gives "12,34".
    const qsizetype at = qMax<qsizetype>(0, digits.size() - qMax(decimals, 0));
    QString result = digits;
    return result.insert(at, settings.DecimalSeparator);
}

double StrToFloatAnySep(const QString& text)
{
    // A full stop is read as the decimal separator whatever the settings, and the settings' own
    // separator still works, so "1.5" and, where ',' is the separator, "1,5" both give 1.5.
    return StrToFloat(ReplaceChar(QLatin1Char('.'), GetFormatSettings().DecimalSeparator, text));
}

Currency StrToCurrAnySep(const QString& text)
{
    return StrToCurr(ReplaceChar(QLatin1Char('.'), GetFormatSettings().DecimalSeparator, text));
}

QString FloatToStrDot(double value)
{
    return FormatFloat(QStringLiteral("0.0000"), value, DotSettings());
}

QString FloatToStrDot8(double value)
{
    return FormatFloat(QStringLiteral("0.00000000"), value, DotSettings());
}

QString CurrToStrDot(Currency value)
{
    return FormatCurr(QStringLiteral("0.0000"), value, DotSettings());
}

QString FormatMoney(Currency value, QChar decimalChar, QChar thousandChar)
{
    const TFormatSettings& settings = GetFormatSettings();
    // Formatted with the current settings first; each separator is then mapped to the caller's
    // character.
    const QString text = FormatCurr(QStringLiteral("#,##0.00"), value);
    // One pass, so that the two characters may be swapped.
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        if (c == settings.ThousandSeparator) {
            // A blank thousandChar drops the grouping. With '.' for thousands and ',' for decimals
            // in the settings, 1234.5 formats as "1.234,50"; FormatMoney(1234.5, '.', ',') gives
            // "1,234.50", and with ' ' for thousands it gives "1234.50".
            if (thousandChar != u' ')
                result += thousandChar;
        } else if (c == settings.DecimalSeparator) {
            result += decimalChar;
        } else {
            result += c;
        }
    }
    return result;
}

// --- Files, paths, command line, GUIDs ----------------------------------------------------

QString RemoveFileExt(const QString& fileName)
{
    return ChangeFileExt(fileName, QString());
}

QString GetExeNameNoExt()
{
    return RemoveFileExt(QCoreApplication::applicationFilePath());
}

QString NormalizeFolderPath(const QString& path)
{
    // An empty path stays empty rather than becoming "/".
    if (path.isEmpty())
        return path;
    // Backslashes become slashes and one trailing slash is ensured, so "C:\data" gives "C:/data/".
    QString result = ReplaceChar(QLatin1Char('\\'), QLatin1Char('/'), path);
    if (!result.endsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
    return result;
}

bool SameFileName(const QString& a, const QString& b)
{
    auto resolve = [](const QString& name) {
        const QString expanded = ExpandFileName(name);
        const QString canonical = QFileInfo(expanded).canonicalFilePath();
        // canonicalFilePath is empty for a file that does not exist, so the expanded name is
        // compared instead.
        return canonical.isEmpty() ? expanded : canonical;
    };
    return resolve(a) == resolve(b);
}

void ListFiles(TStrings& list, const QString& pathMask, TFindKinds kinds)
{
    WithinUpdate(list, [&] {
        list.Clear();
        list.AddStrings(FindFiles(ExtractFilePath(pathMask), ExtractFileName(pathMask), kinds));
    });
}

void ListFilesWithPath(TStrings& list, const QString& pathMask, TFindKinds kinds)
{
    ListFiles(list, pathMask, kinds);
    // Each name in the list is prefixed with the mask's folder and expanded to a full path.
    const QString folder = ExtractFilePath(pathMask);
    for (int i = 0; i < list.Count(); ++i)
        list.SetStrings(i, ExpandFileName(folder + list[i]));
}

QString LoadTextFromFile(const QString& fileName, bool utf8)
{
    QByteArray bytes = ReadFileBytes(fileName);
    // A three-byte marker at the start is dropped only when reading as UTF-8; otherwise the bytes
    // are decoded with TEncoding::ASCII.
    if (utf8 && bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString text = utf8 ? QString::fromUtf8(bytes) : DecodeText(bytes, TEncoding::ASCII);
    QString result;
    result.reserve(text.size() + text.size() / 16);
    qsizetype start = 0;
    const qsizetype n = text.size();
    // Line breaks are rewritten to CRLF. CR, LF and CRLF each end one line, and every line, the
    // last included, gets CRLF: "a\nb" gives "a\r\nb\r\n", "a\r\r\nb" gives "a\r\n\r\nb\r\n", and
    // an empty file gives an empty text.
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        result += QStringView(text).mid(start, end - start);
        result += QLatin1String("\r\n");
        // A CR followed directly by LF is one break, so the LF is stepped over.
        if (end < n && text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
    return result;
}

void SaveTextToFile(const QString& text, const QString& fileName, bool utf8)
{
    // toUtf8 adds no leading marker; text that is not UTF-8 is encoded with TEncoding::Default.
    WriteFileAtomic(fileName, utf8 ? text.toUtf8() : EncodeText(text, TEncoding::Default));
}

namespace {

// Copies through a temporary file next to the target, so that a failed copy leaves the
// target as it was.
bool CopyFileAtomic(const QString& source, const QString& target, bool failIfExists)
{
    const QString src = ToNativePath(source);
    const QString dst = ToNativePath(target);
    // Fails without copying when the source is not a file, when the target is a folder, or when
    // failIfExists is set and the target exists.
    if (!QFileInfo(src).isFile() || (failIfExists && QFileInfo::exists(dst)) || QFileInfo(dst).isDir())
        return false;
    QString tempName;
    {
        // The temporary name sits in the target's folder, so the final rename stays on one file
        // system.
        QTemporaryFile temp(QFileInfo(dst).absolutePath() + QStringLiteral("/.cvxcopy-XXXXXX"));
        if (!temp.open())
            return false;
        tempName = temp.fileName();
    }  // removed here, so that QFile::copy may create it
    if (!QFile::copy(src, tempName))
        return false;
    std::error_code error;
    // The target is checked again just before the rename, since the rename replaces an existing
    // file and one may have appeared during the copy.
    if (failIfExists && QFileInfo::exists(dst))
        error = std::make_error_code(std::errc::file_exists);
    else
        std::filesystem::rename(std::filesystem::path(tempName.toStdU16String()),
                                std::filesystem::path(dst.toStdU16String()), error);
    if (error) {
        QFile::remove(tempName);
        return false;
    }
    return true;
}

}  // namespace

void CopyFileChecked(const QString& source, const QString& target, bool failIfExists)
{
    // The copy is skipped, even with failIfExists, when both files exist with the same file name
    // (case aside) and the same GetFileMD5 result.
    if (FileExists(source) && FileExists(target) && SameTextNoCase(ExtractFileName(source), ExtractFileName(target)) &&
        GetFileMD5(source) == GetFileMD5(target))
        return;
    // Any failure of the copy becomes one ERR_COPY_FILE exception naming both files.
    if (!CopyFileAtomic(source, target, failIfExists))
        throw Exception(Format(VtCommonMessages::ERR_COPY_FILE(), {source, target}));
}

QString ReplaceInvalidFileNameChars(const QString& text, QChar replaceCh, bool keepBlanks)
{
    static const QString invalid = QStringLiteral("\\/:*?\"<>|\u00B0");
    QString result = text;
    for (QChar& c : result)
        if (invalid.contains(c) || (!keepBlanks && c == u' '))
            c = replaceCh;
    return result;
}

bool IsSwitchParam(const QString& param)
{
    // A '-' always starts a switch. A '/' starts one only when no other '/' follows and nothing of
    // that name exists, so "/x" is a switch while "/tmp/x", or an existing "/x", is a path.
    if (param.startsWith(QLatin1Char('-')))
        return true;
    if (!param.startsWith(QLatin1Char('/')))
        return false;
    return !param.mid(1).contains(QLatin1Char('/')) && !QFileInfo::exists(param);
}

QString GetNonSwitchParam(int n, const QStringList& params)
{
    // n counts from 1 over the parameters that are not switches; 0 or below, or a number past the
    // last of them, gives an empty text.
    if (n < 1)
        return {};
    for (const QString& param : params)
        if (!IsSwitchParam(param) && --n == 0)
            return param;
    return {};
}

QString GetNonSwitchParam(int n)
{
    return GetNonSwitchParam(n, ApplicationParams());
}

QString FindSwitchValue(const QString& name, bool& found, const QStringList& params)
{
    for (const QString& param : params) {
        // A switch matches when the text after its first character starts with name, case aside,
        // and the value is whatever follows the name. "-out=a.txt" with name "out" gives "=a.txt",
        // "/Ofile" with "O" gives "file", and the first matching parameter wins.
        if (IsSwitchParam(param) && SameTextPrefix(param.mid(1), name, int(name.size()))) {
            found = true;
            return param.mid(1 + name.size());
        }
    }
    found = false;
    return {};
}

QString FindSwitchValue(const QString& name, bool& found)
{
    return FindSwitchValue(name, found, ApplicationParams());
}

QString CreateGuidString()
{
    // Id128 gives 32 hex digits without braces or dashes, here in upper case, and FormatGuidString
    // turns them into the braced 8-4-4-4-12 form.
    return QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

QString FormatGuidString(const QString& text)
{
    // Expects 32 characters without dashes and cuts them 8-4-4-4-12; a shorter text gives shorter
    // or empty groups rather than an error.
    return QLatin1Char('{') + Copy(text, 1, 8) + QLatin1Char('-') + Copy(text, 9, 4) + QLatin1Char('-') +
           Copy(text, 13, 4) + QLatin1Char('-') + Copy(text, 17, 4) + QLatin1Char('-') + Copy(text, 21, 12) +
           QLatin1Char('}');
}

// --- URIs ---------------------------------------------------------------------------------

bool MatchWildcard(const QString& value, const QString& pattern)
{
    // match(i, j): value from i against pattern from j, memoised (-1 unknown).
    const qsizetype nv = value.size();
    const qsizetype np = pattern.size();
    // One cell for each pair of positions, value from i and pattern from j, end positions
    // included, so each pair is worked out at most once however many '*' the pattern holds.
    std::vector<signed char> memo(std::size_t((nv + 1) * (np + 1)), -1);
    auto match = [&](auto&& self, qsizetype i, qsizetype j) -> bool {
        signed char& known = memo[std::size_t(i * (np + 1) + j)];
        if (known >= 0)
            return known != 0;
        bool result;
        const QStringView v = QStringView(value).mid(i);
        const QStringView p = QStringView(pattern).mid(j);
        // Equal rests match at once, so a literal '*' in both matches itself, and a pattern rest
        // of exactly "*" takes any value rest, the empty one included. Elsewhere a '*' either
        // matches nothing or takes one more value character, and '?' takes any one character.
        // Matching is case-sensitive: "abc" matches "a*c" and "a?c" but not "a*d".
        if (v == p || p == u"*")
            result = true;
        else if (v.isEmpty() || p.isEmpty())
            result = false;
        else if (p[0] == u'*')
            result = self(self, i, j + 1) || self(self, i + 1, j);
        else if (p[0] == u'?' || p[0] == v[0])
            result = self(self, i + 1, j + 1);
        else
            result = false;
        known = result ? 1 : 0;
        return result;
    };
    return match(match, 0, 0);
}

bool MatchParamValue(const QString& value, const QString& pattern)
{
    // Alternatives split on '|' are tried in turn, and any match is enough. The split comes before
    // the '~' test, so '~' negates only its own alternative: "~a*|ab" matches "ab" and any value
    // not starting with "a".
    if (pattern.contains(QLatin1Char('|'))) {
        TStringList alternatives;
        alternatives.SetDelimiter(QLatin1Char('|'));
        alternatives.SetStrictDelimiter(true);
        alternatives.SetDelimitedText(pattern);
        for (int i = 0; i < alternatives.Count(); ++i)
            if (MatchParamValue(value, alternatives[i]))
                return true;
        return false;
    }
    if (pattern.startsWith(QLatin1Char('~')))
        return !MatchWildcard(value, pattern.mid(1));
    return MatchWildcard(value, pattern);
}

void BuildQueryString(const QStringList& names, const QStringList& values, bool hasParams, QString& query)
{
    Assert(names.size() == values.size(), QStringLiteral("Names and Values differ in length"));
    for (qsizetype i = 0; i < names.size(); ++i) {
        // A pair with an empty name is skipped, and nothing is encoded. The first pair written
        // starts with '?' unless hasParams says the query already has parameters, and each later
        // pair starts with '&': names a and b with values 1 and 2 give "?a=1&b=2".
        if (names[i].isEmpty())
            continue;
        query += hasParams ? QLatin1Char('&') : QLatin1Char('?');
        hasParams = true;
        query += names[i] + QLatin1Char('=') + values[i];
    }
}

QString BuildURL(const QString& protocol, const QString& host, const QStringList& names, const QStringList& values,
                 bool hasParams)
{
    QString query;
    BuildQueryString(names, values, hasParams, query);
    return protocol + QStringLiteral("://") + host + QLatin1Char('/') + query;
}

TVtURI::TVtURI(const QString& uri)
{
    SetURI(uri);
}

void TVtURI::SetURI(const QString& uri)
{
    // Every part is cleared first, so a part missing from the new URI keeps no old value.
    protocol_.clear();
    username_.clear();
    password_.clear();
    host_.clear();
    port_.clear();
    path_.clear();
    document_.clear();
    bookmark_.clear();
    QString rest = uri;
    // The bookmark after the first '#' is cut off before the query after '?' is looked for, so a
    // '?' after the '#' stays in the bookmark.
    qsizetype pos = rest.indexOf(QLatin1Char('#'));
    if (pos >= 0) {
        bookmark_ = rest.mid(pos + 1);
        rest.truncate(pos);
    }
    QString params;
    pos = rest.indexOf(QLatin1Char('?'));
    if (pos >= 0) {
        params = rest.mid(pos + 1);
        rest.truncate(pos);
    }
    SetParams(params);
    pos = rest.indexOf(QLatin1String("://"));
    // Without "://" there is no protocol or authority, and the whole rest is path and document.
    if (pos >= 0) {
        protocol_ = rest.left(pos);
        rest = rest.mid(pos + 3);
        qsizetype slash = rest.indexOf(QLatin1Char('/'));
        if (slash < 0)
            slash = rest.size();
        QString authority = rest.left(slash);
        rest = rest.mid(slash);
        // The last '@' ends the user part, and the first ':' within it splits user name from
        // password: "u:p@host" gives u and p.
        const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
        if (at >= 0) {
            const QString userInfo = authority.left(at);
            authority = authority.mid(at + 1);
            const qsizetype colon = userInfo.indexOf(QLatin1Char(':'));
            username_ = colon < 0 ? userInfo : userInfo.left(colon);
            password_ = colon < 0 ? QString() : userInfo.mid(colon + 1);
        }
        // A host in brackets keeps its colons, and only a ':' after the closing bracket starts the
        // port. "[::1]:8080" gives host "[::1]" and port "8080", while "[::1]" alone has no port.
        const qsizetype bracket = authority.startsWith(QLatin1Char('[')) ? authority.indexOf(QLatin1Char(']')) : -1;
        const qsizetype colon = authority.lastIndexOf(QLatin1Char(':'));
        if (colon > bracket) {
            port_ = authority.mid(colon + 1);
            authority.truncate(colon);
        }
        host_ = authority;
        if (rest.isEmpty())
            rest = QStringLiteral("/");
    }
    const qsizetype lastSlash = rest.lastIndexOf(QLatin1Char('/'));
    // The path runs up to and including the last '/', and the document is what follows:
    // "/dir/doc.htm" gives "/dir/" and "doc.htm", and a rest without '/' is all document.
    path_ = rest.left(lastSlash + 1);
    document_ = rest.mid(lastSlash + 1);
}

QString TVtURI::URI() const
{
    QString result;
    // The "://" part is written only when there is a protocol or a host, so a URI parsed without
    // one comes back as path, document, query and bookmark only.
    if (!protocol_.isEmpty() || !host_.isEmpty()) {
        result = protocol_ + QStringLiteral("://");
        if (!username_.isEmpty() || !password_.isEmpty()) {
            result += username_;
            if (!password_.isEmpty())
                result += QLatin1Char(':') + password_;
            result += QLatin1Char('@');
        }
        result += host_;
        if (!port_.isEmpty())
            result += QLatin1Char(':') + port_;
    }
    result += path_ + document_;
    if (!params_.isEmpty())
        result += QLatin1Char('?') + params_;
    if (!bookmark_.isEmpty())
        result += QLatin1Char('#') + bookmark_;
    return result;
}

void TVtURI::SetParams(const QString& value)
{
    params_ = value;
    // The parameter list is dropped here and rebuilt from the new text on its next use.
    paramList_.reset();
}

const QStringList& TVtURI::ParamList() const
{
    if (!paramList_) {
        paramList_.emplace();
        // One leading '?' is skipped. Pieces are split on '&' and the list stops at the first
        // empty piece, so "a=1&&b=2" lists only "a=1" and an empty text lists none.
        const QString text = params_.startsWith(QLatin1Char('?')) ? params_.mid(1) : params_;
        const QStringList pieces = text.split(QLatin1Char('&'));
        for (const QString& piece : pieces) {
            if (piece.isEmpty())
                break;
            paramList_->append(piece);
        }
    }
    return *paramList_;
}

int TVtURI::ParamCount() const
{
    return int(ParamList().size());
}

QString TVtURI::GetParamString(int index) const
{
    const QStringList& list = ParamList();
    if (index < 0 || index >= list.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return list[index];
}

QString TVtURI::GetParamName(int index) const
{
    const QString piece = GetParamString(index);
    const qsizetype pos = piece.indexOf(QLatin1Char('='));
    // A piece without '=' is all name, and its value is empty.
    return pos < 0 ? piece : piece.left(pos);
}

QString TVtURI::GetParamValue(int index) const
{
    const QString piece = GetParamString(index);
    const qsizetype pos = piece.indexOf(QLatin1Char('='));
    return pos < 0 ? QString() : piece.mid(pos + 1);
}

QString TVtURI::ParamByName(const QString& name) const
{
    // The first parameter whose name matches without case gives its value; an unknown name gives
    // an empty text, just as a parameter with an empty value does.
    for (int i = 0; i < ParamCount(); ++i)
        if (SameTextNoCase(GetParamName(i), name))
            return GetParamValue(i);
    return {};
}

bool TVtURI::ParamsMatch(const TVtURI& other) const
{
    // This URI's parameters are patterns for those of other, and with no patterns everything
    // matches. Otherwise each parameter of other needs a non-empty pattern under its name here,
    // read by MatchParamValue with '|', '~', '*' and '?'. A missing or empty pattern fails the
    // match, and an other without parameters always matches.
    if (ParamCount() == 0)
        return true;
    for (int i = 0; i < other.ParamCount(); ++i) {
        const QString pattern = ParamByName(other.GetParamName(i));
        if (pattern.isEmpty() || !MatchParamValue(other.GetParamValue(i), pattern))
            return false;
    }
    return true;
}

// --- HTML links ---------------------------------------------------------------------------

namespace {

const QString LinkStart = QStringLiteral("<A HREF=\"");
const QString LinkEnd = QStringLiteral("</A>");

}  // namespace

bool ParseHtmlLink(const QString& text, QString& target, QString& display)
{
    const int quoteClose = PosTextFrom(QStringLiteral("\">"), text, true, 1);
    const int firstClose = PosCharFrom(QLatin1Char('>'), text, true, 1);
    const int endPos = int(text.size() - LinkEnd.size()) + 1;
    // The text must start with LinkStart (case aside), end with LinkEnd, and hold both a '">' and
    // a '>'.
    if (SameTextPrefix(text, LinkStart, int(LinkStart.size())) && firstClose > 0 && quoteClose > 0 &&
        text.size() >= LinkStart.size() + LinkEnd.size() && SameTextNoCase(text.right(LinkEnd.size()), LinkEnd)) {
        // LinkStart is 9 characters, so the target runs from position 10 to just before '">', and
        // the display runs from after the first '>' to before LinkEnd. '<A HREF="x.txt">File</A>'
        // gives target "x.txt" and display "File".
        target = CopyRange(text, 10, quoteClose - 1);
        display = CopyRange(text, firstClose + 1, endPos - 1);
        return true;
    }
    // A text that is not a link comes back whole as the target, with an empty display.
    target = text;
    display.clear();
    return false;
}

QString HtmlLinkToText(const QString& text)
{
    QString target, display;
    if (!ParseHtmlLink(text, target, display))
        return text;
    // When display and target are the same text, case aside, only one is kept; otherwise the
    // result reads like "File (x.txt)".
    if (SameTextNoCase(display, target))
        return display;
    return QStringLiteral("%1 (%2)").arg(display, target);
}

QString RemoveHtmlLinks(const QString& text, bool keepFileLinks)
{
    QString result;
    int current = 1;
    for (;;) {
        // Links are found without case, each end being searched from its own start, and text
        // outside links is copied as it is.
        const int start = PosTextFrom(LinkStart, text, false, current);
        // A start with no end after it stops the scan, and the rest, that start included, is
        // copied unchanged.
        const int end = start > 0 ? PosTextFrom(LinkEnd, text, false, start) : 0;
        if (start == 0 || end == 0) {
            result += CopyToEnd(text, current);
            return result;
        }
        result += text.mid(current - 1, start - current);
        const QString link = CopyRange(text, start, end + int(LinkEnd.size()) - 1);
        QString target, display;
        // With keepFileLinks, a link whose target names an existing file stays as markup; every
        // other link becomes plain text through HtmlLinkToText.
        if (keepFileLinks && ParseHtmlLink(link, target, display) && FileExists(target))
            result += link;
        else
            result += HtmlLinkToText(link);
        // Scanning resumes right after the "</A>" just handled.
        current = end + int(LinkEnd.size());
    }
}

}  // namespace corvix
