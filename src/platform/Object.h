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
    virtual ~TObject();

    virtual TClass ClassType() const { return &staticMetaObject; }
    QString ClassName() const;
    bool InheritsFrom(TClass cls) const;
    // The address that property access of ClassType() expects: the QObject for QObject classes,
    // the object itself for gadgets.
    virtual void* PropertyTarget() { return this; }
};

// Every object of a model pays for what TObject holds: its virtual table, and nothing else.
static_assert(sizeof(TObject) == sizeof(void*));

// Object references carried as numbers (a dataset field, a variant). An object handed out as a
// number gets one of its own, which no other object ever gets, not even one made later at the
// same address; it keeps that number until it is destroyed, and a number is taken back only for
// an object that is still alive, without reading at any address. The numbers lie above the
// 32-bit range, so that no record number or Id is mistaken for one; 0 stands for no object. A
// copy of an object is another object, without a number until it is handed out itself.
qint64 ObjectNumber(TObject* object);
// The live object that the number was handed out for; nullptr for 0, for a number never handed
// out and for an object destroyed since.
TObject* NumberedObject(qint64 number);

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
//     CORVIX_PUBLISHED_READONLY(int, Count)              READ Count only
//     CORVIX_DEFAULT(Kind, "[a,b]")                      a default for any property, inherited too
//     CORVIX_STORED(Caption, IsCaptionStored)            stored through Q_INVOKABLE bool M() const
// Defaults are string literals: a number, an enumeration name, True/False or a set text.
#define CORVIX_PUBLISHED(Type, Name, ...) Q_PROPERTY(Type Name READ Name WRITE Set##Name __VA_ARGS__)
#define CORVIX_PUBLISHED_GET(Type, Name, ...) Q_PROPERTY(Type Name READ Get##Name WRITE Set##Name __VA_ARGS__)
#define CORVIX_PUBLISHED_READONLY(Type, Name, ...) Q_PROPERTY(Type Name READ Name __VA_ARGS__)
#define CORVIX_PUBLISHED_DEFAULT(Type, Name, Default) \
    CORVIX_PUBLISHED(Type, Name)                      \
    CORVIX_DEFAULT(Name, Default)
#define CORVIX_DEFAULT(Name, Default) Q_CLASSINFO("default:" #Name, Default)
#define CORVIX_STORED(Name, Method) Q_CLASSINFO("stored:" #Name, #Method)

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
