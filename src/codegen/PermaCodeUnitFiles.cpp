/*
 * Turns a unit file's bytes into text and back. ReadUnitFile takes the encoding from a byte-order
 * mark, else ANSI, and decodes the bytes after the mark. WriteUnitFile checks the whole text can
 * be encoded before touching the file, puts the mark back only when one was read, and replaces the
 * file atomically.
 */
#include "PermaCodeUnitFiles.h"

#include "Files.h"
#include "PermaCodeReader.h"

namespace corvix {

TPermaCodeUnitFile ReadUnitFile(const QString& fileName)
{
    const QByteArray bytes = ReadFileBytes(fileName);
    TPermaCodeUnitFile unit;
    int bomLength = 0;
    unit.Encoding = DetectEncoding(bytes, TEncoding::ANSI, &bomLength);
    unit.HasBom = bomLength > 0;
    unit.Text = DecodeText(bytes.mid(bomLength), unit.Encoding);
    return unit;
}

void WriteUnitFile(const QString& fileName, const TPermaCodeUnitFile& unit)
{
    if (!CanEncodeText(unit.Text, unit.Encoding)) {
        TPermaTextPos pos;
        qsizetype i = 0;
        // Walks to the first character the encoding rejects, advancing pos over each earlier one
        // so the error carries its place.
        for (; i < unit.Text.size() && CanEncodeText(unit.Text.sliced(i, 1), unit.Encoding); ++i)
            AdvanceTextPos(pos, unit.Text[i]);
        throw EPermaCodeError(
            QStringLiteral("The character U+%1 cannot be written in the encoding of %2")
                .arg(QString::number(unit.Text[i].unicode(), 16).toUpper().rightJustified(4, u'0'), fileName),
            pos, esFatal);
    }
    QByteArray bytes = unit.HasBom ? Preamble(unit.Encoding) : QByteArray();
    bytes += EncodeText(unit.Text, unit.Encoding);
    WriteFileAtomic(fileName, bytes);
}

}  // namespace corvix
