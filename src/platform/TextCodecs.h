#pragma once

#include <QByteArray>
#include <QString>

namespace corvix {

// The text encodings files are read and written in.
enum class TEncoding { Default, UTF8, ANSI, ASCII, Unicode };

// Default and ANSI are Windows-1252; Unicode is UTF-16 little-endian.
QString DecodeText(const QByteArray& bytes, TEncoding encoding);
QByteArray EncodeText(const QString& text, TEncoding encoding);
// True when EncodeText holds every character of the text (8-bit encodings write "?" for the
// characters they have not).
bool CanEncodeText(const QString& text, TEncoding encoding);
// Recognises a UTF-8 or UTF-16 byte-order mark, else falls back; reports the BOM length.
TEncoding DetectEncoding(const QByteArray& bytes, TEncoding fallback, int* bomLength = nullptr);
QByteArray Preamble(TEncoding encoding);
// A file's text: UTF-8 when it is valid UTF-8 (a byte-order mark decides too), else Windows-1252.
QString DecodeUtf8OrAnsi(const QByteArray& bytes);

// The index of the first character XML 1.0 cannot hold, not even as a reference (controls other
// than tab, line feed and carriage return, U+FFFE, U+FFFF, an unpaired surrogate); -1 when none.
qsizetype FindNonXmlChar(QStringView text);
// "U+0001": the code of the character at the index, as errors name it.
QString NonXmlCharName(QStringView text, qsizetype index);
// Raises EConvertError "<what> holds the character U+0001, which XML cannot hold" for such a text.
void CheckXmlText(QStringView text, const QString& what);

}  // namespace corvix
