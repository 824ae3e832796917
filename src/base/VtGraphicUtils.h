#pragma once

// Picture formats recognised from a stream's first bytes, the graphic class registered for each,
// their file-dialog filters, and colours as RRGGBB texts.

#include "Graphics.h"
#include "Object.h"

#include <QString>

namespace corvix {

class TPicture;
class TStream;
class TStringList;

enum TGraphicFileFormat { gffUnknown, gffBmp, gffTiff, gffJpeg, gffPng, gffDcx, gffPcx, gffEmf, gffGif, gffIco };

// The format of the picture in the stream, which is left at the start of the picture data: the
// beginning, or byte 8 for a picture behind the 8-byte graphic-field header.
TGraphicFileFormat DetectGraphicFileFormat(TStream* stream);

// The graphic class loading a format; null when none. TBitmap and TIcon are registered.
TClass GetGraphicClass(TGraphicFileFormat format);
// Registers (or, with null, removes) the graphic class of a format.
void SetGraphicClass(TGraphicFileFormat format, TClass graphicClass);

// Detects the format and, when a class is registered for it, loads the picture. A picture that
// fails to load raises and leaves `picture` as it was. With raiseIfUnsupported an unknown format
// raises EComponentError UNSUPPORTED_FILE.
TGraphicFileFormat LoadPictureFromStream(TStream* stream, TPicture* picture, bool raiseIfUnsupported);

QString GetGraphicExtension(TGraphicFileFormat format);
QString GetGraphicFilter(TGraphicFileFormat format);
QString GetGraphicPattern(TGraphicFileFormat format);
// The filters of every format with a registered class, joined by "|", optionally preceded by the
// all-images filter.
QString GetGraphicFilters(bool includeAllImages);

QString ColorToHex(TColor color);
// 0 when the trimmed text is not six characters long; EConvertError for digits that are not hex.
TColor HexToColor(const QString& text);
TColor GetContrastColor(TColor color, bool blackOrWhite);
// The custom colour list handed to colour dialogs; none in this program.
TStringList* GetCustomColors();

}  // namespace corvix
