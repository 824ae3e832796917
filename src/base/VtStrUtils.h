#pragma once

#include "Currency.h"
#include "DateTime.h"
#include "Files.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <bitset>
#include <optional>
#include <span>

namespace corvix {

class TStrings;

// Texts are UTF-16 strings; positions are 1-based. Case-insensitive searching and comparing
// here folds only the ASCII letters a to z; other letters compare exactly.

using TArrayOfString = QStringList;
// A set of 8-bit characters; a character above 255 is never in it.
using TSysCharSet = std::bitset<256>;
TSysCharSet MakeSysCharSet(QStringView members);
bool CharInSet(QChar ch, const TSysCharSet& set);

// --- Characters and substrings ------------------------------------------------------------
int CountChar(const QString& text, QChar ch);
int CharOccurrences(QChar ch, const QString& text);
QString ReplaceChar(QChar oldCh, QChar newCh, const QString& text);
QString RemoveChar(const QString& text, QChar ch);
QString RemoveDashes(const QString& text);
// Every thousands separator of the current format settings removed.
QString RemoveThousandSeparators(const QString& text);
QString RemoveCharsInSet(const QString& text, const TSysCharSet& set);
QString KeepCharsInSet(const QString& text, const TSysCharSet& set);
// Ch repeated before / after the text up to `length` characters; a longer text is kept whole.
QString PadLeftChar(const QString& text, int length, QChar ch);
QString PadRightChar(const QString& text, int length, QChar ch);
QString ReplicateChar(QChar ch, int count);
QString CopyLeft(const QString& text, int count);
QString CopyRange(const QString& text, int from, int to);
QString CopyToEnd(const QString& text, int from);
// After the last Ch; the whole text when there is none.
QString CopyAfterLastChar(const QString& text, QChar ch);
bool SameTextNoCase(const QString& a, const QString& b);
// The first n characters are equal ignoring case.
bool SameTextPrefix(const QString& a, const QString& b, int n);
// Position of the first match at or after `from`, 0 when none (or when subText is empty).
int PosCharFrom(QChar ch, const QString& text, bool caseSensitive, int from);
int PosTextFrom(const QString& subText, const QString& text, bool caseSensitive, int from);
// Without the first occurrence at or after `from`.
QString DeleteSubString(const QString& subText, const QString& text, bool caseSensitive, int from);
// The text before `from` kept; from there every occurrence replaced, never rescanning the
// inserted text.
QString ReplaceSubString(const QString& subText, const QString& newText, const QString& text, bool caseSensitive,
                         int from);
// Case-sensitive, left to right, without rescanning; an empty oldText replaces nothing.
QString StrReplaceAll(const QString& text, const QString& oldText, const QString& newText);
// All occurrences unless onlyFirst; Unicode case folding unless caseSensitive.
QString StrReplace(const QString& text, const QString& oldPattern, const QString& newPattern, bool onlyFirst,
                   bool caseSensitive);
// True when the text begins with T, t, Y or y.
bool TextToBool(const QString& text);
// "Sì"/"Yes" or "No" in the current language.
QString BoolToYesNo(bool value);
// Escapes " < > and & (an "&amp;" already there stays); the apostrophe is kept.
QString XmlEscapeText(const QString& text);
// The text without control characters and blanks at either end.
QString TrimText(const QString& text);
// The text without control characters and blanks at its end.
QString TrimRightText(const QString& text);

// --- Splitting and joining ----------------------------------------------------------------
// Piece k of the text cut at `separator` goes to parts[k] while k is inside the array.
// Returns the index of the last piece (the number of separators), so a result beyond the
// array's last index shows an overflow.
int SplitStringByChar(QChar separator, const QString& text, std::span<QString> parts);
// Parts gets one entry per piece (separator found ignoring case, pieces trimmed when asked);
// an empty text gives none. Returns the number of pieces.
int SplitStringToArray(const QString& separator, const QString& text, TArrayOfString& parts, bool trimParts);
QString JoinNonEmpty(const QStringList& values, const QString& separator);
// The lines of a text as a string list splits them (CR LF, LF or CR; no last empty line).
QStringList SplitLines(const QString& text);

// --- Date and time texts, from the current format settings --------------------------------
QString BuildDateFormat();
QString BuildShortTimeFormat();
QString BuildTimeFormat();
QString BuildDateShortTimeFormat();
QString BuildDateTimeFormat();
// What a masked edit shows when nothing is typed.
QString EmptyDateMask();
QString EmptyShortTimeMask();
QString EmptyLongTimeMask();
QString EmptyTimeMsMask();
QString EmptyDateShortTimeMask();
QString EmptyDateLongTimeMask();
QString ZeroShortTime();
QString ZeroLongTime();
QString DateShortTimeToStr(TDateTime value);
QString DateTimeToStrFull(TDateTime value);
QString ShortTimeToStr(TDateTime value);
QString TimeToStrFull(TDateTime value);
// "YYYYMMDD" to a date; Null for a blank text. EConvertError for a part that is no number
// or an impossible date.
QVariant YYYYMMDDToDate(const QString& text);
// Eight (fourteen) blanks when the value's text is empty.
QString DateToYYYYMMDD(const QVariant& value);
QString DateTimeToYYYYMMDDHHNNSS(const QVariant& value);

// --- Numbers ------------------------------------------------------------------------------
// Separators removed, then the decimal separator put before the last `decimals` characters;
// "0" when nothing or no number is left.
QString InsertDecimalSeparator(const QString& text, int decimals);
// A "." read as the locale's decimal separator; EConvertError for text that is no number.
double StrToFloatAnySep(const QString& text);
Currency StrToCurrAnySep(const QString& text);
// Fixed decimals with a full stop whatever the locale.
QString FloatToStrDot(double value);
QString FloatToStrDot8(double value);
QString CurrToStrDot(Currency value);
// "#,##0.00" with the given decimal and thousands characters (a blank thousands character
// drops the grouping).
QString FormatMoney(Currency value, QChar decimalChar, QChar thousandChar);

// --- Files, paths, command line, GUIDs ----------------------------------------------------
QString RemoveFileExt(const QString& fileName);
QString GetExeNameNoExt();
// "\" (of a path made on Windows) turned into "/" and a trailing "/" added; empty stays empty.
QString NormalizeFolderPath(const QString& path);
// The same file once both names are expanded and symbolic links resolved (case-sensitive,
// as the file system is).
bool SameFileName(const QString& a, const QString& b);
// The names (without folder) of the entries matching the mask, sorted.
void ListFiles(TStrings& list, const QString& pathMask, TFindKinds kinds = TFindKind::Files);
// The same as full names.
void ListFilesWithPath(TStrings& list, const QString& pathMask, TFindKinds kinds = TFindKind::Files);
// Every line followed by CR LF. EFOpenError when the file cannot be read.
QString LoadTextFromFile(const QString& fileName, bool utf8);
// UTF-8 without byte-order mark, or the default code page; written whole or not at all.
void SaveTextToFile(const QString& text, const QString& fileName, bool utf8);
// Skips the copy when both files exist with the same name and the same content; otherwise
// copies (never overwriting with failIfExists). A failed copy raises Exception ERR_COPY_FILE.
void CopyFileChecked(const QString& source, const QString& target, bool failIfExists);
QString ReplaceInvalidFileNameChars(const QString& text, QChar replaceCh, bool keepBlanks);

// A switch begins with "-", or with "/" when it is not a file path: no further "/" and no
// existing file or folder of that name.
bool IsSwitchParam(const QString& param);
// The n-th parameter (from 1) that is no switch; empty when none. The list is the parameters
// without the program name; the overloads without one read the application's.
QString GetNonSwitchParam(int n, const QStringList& params);
QString GetNonSwitchParam(int n);
// The rest of the first switch whose name begins with `name` (ignoring case).
QString FindSwitchValue(const QString& name, bool& found, const QStringList& params);
QString FindSwitchValue(const QString& name, bool& found);

// 32 upper-case hexadecimal digits.
QString CreateGuidString();
// "{8-4-4-4-12}" from 32 digits.
QString FormatGuidString(const QString& text);

// --- URIs ---------------------------------------------------------------------------------
// Case-sensitive wildcards: "*" any run (none included), "?" one character.
bool MatchWildcard(const QString& value, const QString& pattern);
// Alternatives separated by "|"; a leading "~" negates; otherwise MatchWildcard.
bool MatchParamValue(const QString& value, const QString& pattern);
// Appends "?" or "&" (the first "?" unless hasParams), name "=" value for every non-empty
// name. EAssertionFailed when the lists differ in length.
void BuildQueryString(const QStringList& names, const QStringList& values, bool hasParams, QString& query);
// protocol "://" host "/" and the query string.
QString BuildURL(const QString& protocol, const QString& host, const QStringList& names, const QStringList& values,
                 bool hasParams);

// A URI split into protocol://user:password@host:port/path/document?params#bookmark, with its
// parameters as name=value pairs. The parts are taken as they stand (no decoding), so that
// patterns such as "*" or "a|b" survive in any part. Path runs through the last "/" (it is "/"
// when there is a host and nothing after it); document is what follows.
class TVtURI {
public:
    explicit TVtURI(const QString& uri = {});

    QString URI() const;
    void SetURI(const QString& uri);

    const QString& Protocol() const { return protocol_; }
    const QString& Username() const { return username_; }
    const QString& Password() const { return password_; }
    const QString& Host() const { return host_; }
    const QString& Port() const { return port_; }
    const QString& Path() const { return path_; }
    const QString& Document() const { return document_; }
    const QString& Params() const { return params_; }
    const QString& Bookmark() const { return bookmark_; }
    void SetProtocol(const QString& value) { protocol_ = value; }
    void SetUsername(const QString& value) { username_ = value; }
    void SetPassword(const QString& value) { password_ = value; }
    void SetHost(const QString& value) { host_ = value; }
    void SetPort(const QString& value) { port_ = value; }
    void SetPath(const QString& value) { path_ = value; }
    void SetDocument(const QString& value) { document_ = value; }
    void SetParams(const QString& value);
    void SetBookmark(const QString& value) { bookmark_ = value; }

    // The pieces of the parameter part cut at "&", up to the first empty one.
    int ParamCount() const;
    int GetParamCount() const { return ParamCount(); }
    QString GetParamString(int index) const;
    QString GetParamName(int index) const;
    QString GetParamValue(int index) const;
    // The value of the first parameter of that name (ignoring case); empty when none.
    QString ParamByName(const QString& name) const;
    // True when this URI has no parameters or, for every parameter of `other`, this URI has a
    // non-empty one of that name which, as a pattern, matches the other's value.
    bool ParamsMatch(const TVtURI& other) const;

private:
    const QStringList& ParamList() const;

    QString protocol_, username_, password_, host_, port_, path_, document_, params_, bookmark_;
    mutable std::optional<QStringList> paramList_;
};

// --- HTML links ---------------------------------------------------------------------------
// For a whole text <A HREF="target">display</A>: true with its parts; otherwise false,
// target = text and display empty.
bool ParseHtmlLink(const QString& text, QString& target, QString& display);
// A link as "display (target)", or display alone when both are equal ignoring case.
QString HtmlLinkToText(const QString& text);
// Every link turned into text; with keepFileLinks a link to an existing file stays.
QString RemoveHtmlLinks(const QString& text, bool keepFileLinks);

}  // namespace corvix
