#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <exception>
#include <utility>

namespace corvix {

// A class reference: the meta-object of a reflectable class.
using TClass = const QMetaObject*;

// Root of the reflectable classes that are not QObjects. Light classes declare Q_GADGET and
// CORVIX_CLASS so that their published properties (Q_PROPERTY) and class name are known at
// run time; QObject-based classes answer ClassType() with their metaObject().
class TObject {
    Q_GADGET
public:
    TObject() = default;
    TObject(const TObject&) = default;
    TObject& operator=(const TObject&) = default;
    virtual ~TObject() = default;

    virtual TClass ClassType() const { return &staticMetaObject; }
    QString ClassName() const;
    bool InheritsFrom(TClass cls) const;
    // The address that property access of ClassType() expects: the QObject for QObject classes,
    // the object itself for gadgets.
    virtual void* PropertyTarget() { return this; }
};

// Answers ClassType() for a gadget class; put it after Q_GADGET.
#define CORVIX_CLASS                            \
public:                                         \
    ::corvix::TClass ClassType() const override \
    {                                           \
        return &staticMetaObject;               \
    }                                           \
                                                \
private:

// Answers ClassType() and PropertyTarget() for a QObject class that also is a TObject.
#define CORVIX_QCLASS                           \
public:                                         \
    ::corvix::TClass ClassType() const override \
    {                                           \
        return metaObject();                    \
    }                                           \
    void* PropertyTarget() override             \
    {                                           \
        return static_cast<QObject*>(this);     \
    }                                           \
                                                \
private:

// Published properties with their declared defaults and stored flags (moc expands these):
//     CORVIX_PUBLISHED(QString, Caption)                 READ Caption WRITE SetCaption
//     CORVIX_PUBLISHED_GET(QString, ParentName)          READ GetParentName WRITE SetParentName
//     CORVIX_PUBLISHED_DEFAULT(int, Size, "0")           with Q_CLASSINFO("default:Size", "0")
//     CORVIX_PUBLISHED(QString, Name, STORED false)      further Q_PROPERTY attributes follow
//     CORVIX_DEFAULT(Kind, "[a,b]")                      a default for any property, inherited too
//     CORVIX_STORED(Caption, IsCaptionStored)            stored through Q_INVOKABLE bool M() const
// Defaults are string literals: a number, an enumeration name, True/False or a set text.
#define CORVIX_PUBLISHED(Type, Name, ...) Q_PROPERTY(Type Name READ Name WRITE Set##Name __VA_ARGS__)
#define CORVIX_PUBLISHED_GET(Type, Name, ...) Q_PROPERTY(Type Name READ Get##Name WRITE Set##Name __VA_ARGS__)
#define CORVIX_PUBLISHED_DEFAULT(Type, Name, Default) \
    CORVIX_PUBLISHED(Type, Name)                      \
    CORVIX_DEFAULT(Name, Default)
#define CORVIX_DEFAULT(Name, Default) Q_CLASSINFO("default:" #Name, Default)
#define CORVIX_STORED(Name, Method) Q_CLASSINFO("stored:" #Name, #Method)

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

// True when cls is base or derives from it (a null class derives from nothing).
bool ClassInheritsFrom(TClass cls, TClass base);
// The class name of a meta-object without namespace qualification ("TPermaModel").
QString ClassNameOf(TClass cls);

// Runs a cleanup when the scope is left, normally or by an exception:
//     auto restore = Finally([&] { RestoreState(saved); });
// Left normally, an error of the cleanup propagates; left by an exception, that exception goes
// on and an error of the cleanup is dropped (the first error wins). Dismiss() keeps it from
// running, for an undo that only failures need.
template <class Cleanup>
class TFinally {
public:
    explicit TFinally(Cleanup cleanup) : cleanup_(std::move(cleanup)), exceptions_(std::uncaught_exceptions()) {}
    TFinally(const TFinally&) = delete;
    TFinally& operator=(const TFinally&) = delete;
    ~TFinally() noexcept(false)
    {
        if (!active_)
            return;
        if (std::uncaught_exceptions() == exceptions_) {
            cleanup_();
            return;
        }
        try {
            cleanup_();
        } catch (...) {
        }
    }
    void Dismiss() { active_ = false; }

private:
    Cleanup cleanup_;
    int exceptions_;
    bool active_ = true;
};

template <class Cleanup>
[[nodiscard]] TFinally<Cleanup> Finally(Cleanup cleanup)
{
    return TFinally<Cleanup>(std::move(cleanup));
}

// Runs body between target.BeginUpdate() and target.EndUpdate(); EndUpdate runs when body
// throws too.
template <class T, class Body>
void WithinUpdate(T& target, Body&& body)
{
    target.BeginUpdate();
    auto end = Finally([&] { target.EndUpdate(); });
    body();
}

// Objects that can be assigned from one another.
class TPersistent : public TObject {
    Q_GADGET
    CORVIX_CLASS
public:
    // Copies Source into this object; the default lets Source try AssignTo, then fails.
    virtual void Assign(const TPersistent* source);
    // The owner reported to the collection and naming services; none by default.
    virtual TPersistent* GetOwner() const { return nullptr; }
    virtual QString GetNamePath() const;

protected:
    virtual void AssignTo(TPersistent* dest) const;

private:
    [[noreturn]] void AssignError(const TPersistent* source) const;
};

}  // namespace corvix
