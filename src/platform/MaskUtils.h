#pragma once

#include <QString>

namespace corvix {

// The value laid out by an edit mask "mask[;save literals[;blank]]": L l A a C c 0 9 # take
// the next character of the value (the blank, "_" by default, when it has none), "\" makes the
// next character literal, ">" and "<" turn what follows to upper or lower case ("<>" ends that),
// "!" is ignored, ":" and "/" are the settings' time and date separators, any other character
// is a literal. With save literals "1" (the default) the value holds the literals too and each
// literal passes over the value's character at its place.
QString FormatMaskText(const QString& editMask, const QString& value);

}  // namespace corvix
