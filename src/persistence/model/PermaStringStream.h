#pragma once

#include "Streams.h"

namespace corvix {

// A string stream of UTF-16LE text, two bytes per character, without byte-order mark: the
// stream the text filers read and write.
class TPermaStringStream : public TStringStream {
    Q_GADGET
    CORVIX_CLASS
public:
    explicit TPermaStringStream(const QString& AString = {});
};

}  // namespace corvix
