#include "PermaStringStream.h"

#include <QtEndian>

namespace corvix {

namespace {

// The code units as they stand, so that a lone surrogate keeps its two bytes.
QByteArray Utf16LEBytes(const QString& text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    qToLittleEndian<quint16>(text.utf16(), text.size(), bytes.data());
    return bytes;
}

}  // namespace

TPermaStringStream::TPermaStringStream(const QString& AString)
    : TStringStream(Utf16LEBytes(AString), TEncoding::Unicode)
{}

}  // namespace corvix
