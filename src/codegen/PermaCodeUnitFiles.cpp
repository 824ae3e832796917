#include "PermaCodeUnitFiles.h"

#include "Files.h"
#include "PermaCodeReader.h"

namespace corvix {

TPermaCodeUnitFile ReadUnitFile(const QString& FileName)
{
    const QByteArray bytes = ReadFileBytes(FileName);
    TPermaCodeUnitFile unit;
    int bomLength = 0;
    unit.Encoding = DetectEncoding(bytes, TEncoding::ANSI, &bomLength);
    unit.HasBom = bomLength > 0;
    unit.Text = DecodeText(bytes.mid(bomLength), unit.Encoding);
    return unit;
}

void WriteUnitFile(const QString& FileName, const TPermaCodeUnitFile& Unit)
{
    if (!CanEncodeText(Unit.Text, Unit.Encoding)) {
        TPermaTextPos pos;
        qsizetype i = 0;
        for (; i < Unit.Text.size() && CanEncodeText(Unit.Text.sliced(i, 1), Unit.Encoding); ++i)
            AdvanceTextPos(pos, Unit.Text[i]);
        throw EPermaCodeError(
            QStringLiteral("The character U+%1 cannot be written in the encoding of %2")
                .arg(QString::number(Unit.Text[i].unicode(), 16).toUpper().rightJustified(4, u'0'), FileName),
            pos, esFatal);
    }
    QByteArray bytes = Unit.HasBom ? Preamble(Unit.Encoding) : QByteArray();
    bytes += EncodeText(Unit.Text, Unit.Encoding);
    WriteFileAtomic(FileName, bytes);
}

}  // namespace corvix
