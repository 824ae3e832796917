#pragma once

#include "TextCodecs.h"

#include <QString>

namespace corvix {

// A unit file as text: the characters of its bytes, and how to write them back.
struct TPermaCodeUnitFile {
    QString Text;
    // The byte-order mark's encoding, else ANSI (Windows-1252, a character per byte).
    TEncoding Encoding = TEncoding::ANSI;
    bool HasBom = false;
};

// Reads the whole file; raises EFOpenError when it cannot be read.
TPermaCodeUnitFile ReadUnitFile(const QString& fileName);
// Writes unit.Text whole (BOM, line ends and every character as they stand) through a
// temporary file; a character the encoding cannot hold raises EPermaCodeError at its place and
// writes nothing.
void WriteUnitFile(const QString& fileName, const TPermaCodeUnitFile& unit);

}  // namespace corvix
