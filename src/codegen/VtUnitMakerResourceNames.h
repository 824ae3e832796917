#pragma once

// The names a master's resource unit writes, gathered class by class: by the filling check, which
// looks at every name first, or by the resource unit itself.

#include "VtUnitMakerModel.h"
#include "VtUnitMakerText.h"

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <string_view>
#include <vector>

namespace corvix::unitmaker {

// The pieces the resource identifiers of every class are put together from, made once for the
// three passes that write them: each class's name as a Pascal literal, the identifier of its text
// and the head of its message functions' lines, each attribute's identifier without the kind's
// suffix, which of its texts the unit writes and whether its name is an identifier. The
// identifier is the class's stem (its name without the first letter, in upper case), "_" and the
// name in upper case; the kind's suffix ends it.
class TResourceNames {
public:
    TResourceNames() = default;
    // The names of every class, gathered here.
    explicit TResourceNames(const TVtPOClasses& classes);
    TResourceNames(const TResourceNames&) = delete;
    TResourceNames& operator=(const TResourceNames&) = delete;

    // Room for the classes' names.
    void Reserve(int classes, qsizetype attributes);
    // Drops every class, keeping the room.
    void Clear();
    // Adds the next class, before its attributes.
    void AddClass(const TVtPOClass& poClass);
    // Adds the next attribute of the class added last; tells where the name's upper case lies
    // among the bytes (at its identifier's end) and whether the name is an identifier (ASCII
    // letters, digits and "_", not beginning with a digit). A written attribute's name is put in
    // upper case even when the unit writes none of its texts.
    struct TAdded {
        qsizetype upper = 0;
        bool identifier = false;
    };
    TAdded AddAttribute(const TVtPOAttribute& attribute);
    // Bytes held, from `start` on.
    std::string_view Bytes(qsizetype start, qsizetype size) const
    {
        return {bytes_.WrittenSince(start).data(), size_t(size)};
    }

    int Classes() const { return int(classes_.size()); }
    QLatin1StringView Literal(int c) const { return View(classes_[size_t(c)].literal); }
    // What a message function's line holds from the identifier's end to the attribute's name:
    // " : string; begin Result := GetMsgMultiLanguage(", the class's literal and ",'".
    // At least kHeadSlack more bytes may be read after it.
    QLatin1StringView MessageHead(int c) const { return View(classes_[size_t(c)].messageHead); }
    static constexpr qsizetype kHeadSlack = 64;
    // The identifier of the class's text.
    QLatin1StringView ClassId(int c) const { return View(classes_[size_t(c)].id); }
    // Bit k set when the unit writes the attribute's text of kind k; `a` counts the attributes of
    // every class, one class after another (First gives a class's first).
    quint8 Kinds(size_t a) const { return attributes_[a].kinds; }
    // The attribute's name is an identifier, which the message lines hold as it stands.
    bool Identifier(size_t a) const { return attributes_[a].identifier; }
    size_t First(int c) const { return classes_[size_t(c)].first; }
    size_t End(int c) const
    {
        return size_t(c) + 1 < classes_.size() ? classes_[size_t(c) + 1].first : attributes_.size();
    }
    // An attribute's identifier without the kind's suffix; at least kIdSlack more bytes may be read
    // after it, for copies of fixed size.
    QLatin1StringView Id(size_t a) const { return View(attributes_[a].id); }
    static constexpr qsizetype kIdSlack = 32;

private:
    // Where a piece lies among the bytes.
    struct TPiece {
        qsizetype start = 0;
        qsizetype size = 0;
    };
    struct TClassNames {
        TPiece stem;
        TPiece id;
        TPiece literal;
        TPiece messageHead;
        size_t first = 0;  // its first attribute's in attributes_
    };
    struct TAttributeNames {
        TPiece id;
        quint8 kinds = 0;
        bool identifier = false;
    };

    QLatin1StringView View(const TPiece& piece) const { return bytes_.WrittenSince(piece.start).first(piece.size); }

    TLineWriter bytes_;
    std::vector<TClassNames> classes_;
    std::vector<TAttributeNames> attributes_;  // the classes' one after another
};

}  // namespace corvix::unitmaker
