#pragma once

// Published properties declared whole, one line each (moc expands these macros), and the
// preprocessor's loop over a list of arguments.

#include "Object.h"

// A published property declared whole on one line: the Q_PROPERTY, its reader Name() and writer
// SetName(value), and the member that holds it. The member starts at the default, which is also
// the declared default (its text as written, so a number, an enumerator or true/false):
//     CORVIX_PROPERTY(QString, Caption, caption_)
//     CORVIX_PROPERTY_DEFAULT(int, Size, size_, 0)               with Q_CLASSINFO("default:Size", "0")
//     CORVIX_PROPERTY_DEFAULT(corvix::TPermaEnums::TPermaStorageKind, StorageKind, storageKind_, skEmbedded)
// They leave the access private: write them after CORVIX_CLASS, before the first "public:".
// A property whose accessors do more is a CORVIX_PUBLISHED line with accessors written out.
#define CORVIX_PROPERTY(Type, Name, member) \
    CORVIX_PUBLISHED(Type, Name)            \
    CORVIX_PROPERTY_MEMBERS(Type, Name, member, {})
#define CORVIX_PROPERTY_DEFAULT(Type, Name, member, Default) \
    CORVIX_PUBLISHED(Type, Name)                             \
    CORVIX_DEFAULT(Name, #Default)                           \
    CORVIX_PROPERTY_MEMBERS(Type, Name, member, Default)
#define CORVIX_PROPERTY_MEMBERS(Type, Name, member, Initial) \
public:                                                      \
    Type Name() const                                        \
    {                                                        \
        return member;                                       \
    }                                                        \
    void Set##Name(const Type& value)                        \
    {                                                        \
        member = value;                                      \
    }                                                        \
                                                             \
private:                                                     \
    Type member = Initial;

// CORVIX_FOR_EACH(macro, data, (a), (b, c), ...) expands to macro(data, (a)) macro(data, (b, c)) ...
// for any number of arguments; CORVIX_UNPAREN((b, c)) gives b, c.
#define CORVIX_UNPAREN(...) CORVIX_UNPAREN_ __VA_ARGS__
#define CORVIX_UNPAREN_(...) __VA_ARGS__
#define CORVIX_FOR_EACH(macro, data, ...) __VA_OPT__(CORVIX_EXPAND_(CORVIX_FOR_EACH_(macro, data, __VA_ARGS__)))
#define CORVIX_FOR_EACH_(macro, data, first, ...) \
    macro(data, first) __VA_OPT__(CORVIX_FOR_EACH_AGAIN_ CORVIX_PARENS_(macro, data, __VA_ARGS__))
#define CORVIX_FOR_EACH_AGAIN_() CORVIX_FOR_EACH_
#define CORVIX_PARENS_ ()
#define CORVIX_EXPAND_(...) CORVIX_EXPAND1_(CORVIX_EXPAND1_(CORVIX_EXPAND1_(CORVIX_EXPAND1_(__VA_ARGS__))))
#define CORVIX_EXPAND1_(...) CORVIX_EXPAND2_(CORVIX_EXPAND2_(CORVIX_EXPAND2_(CORVIX_EXPAND2_(__VA_ARGS__))))
#define CORVIX_EXPAND2_(...) CORVIX_EXPAND3_(CORVIX_EXPAND3_(CORVIX_EXPAND3_(CORVIX_EXPAND3_(__VA_ARGS__))))
#define CORVIX_EXPAND3_(...) CORVIX_EXPAND4_(CORVIX_EXPAND4_(CORVIX_EXPAND4_(CORVIX_EXPAND4_(__VA_ARGS__))))
#define CORVIX_EXPAND4_(...) __VA_ARGS__
