#pragma once

// The attribute classes of business objects: the framework kinds with the edit settings the
// presentation reads (required, position, display size, visible, read-only, limits, letter case)
// and CheckValid, which appends the attribute's validation messages to an error list. Strings
// and memos may be multi-language, with one translation attribute per language.

#include "PermaBlobAttributes.h"
#include "PermaContainers.h"
#include "VtClasses.h"
#include "VtMultiLanguage.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace corvix {

class TStringList;
class TVtPermaObject;
class TVtPermaString;
class TVtPermaMemo;
class TVtPermaReferences;

// The installable translation function: text, source language, target language; the answer is
// the translated text. Empty at start.
using TVtTranslateFunction = std::function<QString(const QString& text, TAppLanguage from, TAppLanguage to)>;
TVtTranslateFunction& VtTranslateFunction();

using TAssignTranslationStringAttributes =
    std::function<void(TAppLanguage language, TVtPermaString* source, TVtPermaString* dest)>;
using TAssignTranslationMemoAttributes =
    std::function<void(TAppLanguage language, TVtPermaMemo* source, TVtPermaMemo* dest)>;
using TAssignTranslationStringToMemoAttributes =
    std::function<void(TAppLanguage language, TVtPermaString* source, TVtPermaMemo* dest)>;
using TAssignTranslationStringValue =
    std::function<void(const QString& value, TAppLanguage language, TVtPermaString* dest)>;
using TAssignTranslationMemoValue =
    std::function<void(const QString& value, TAppLanguage language, TVtPermaMemo* dest)>;

// CheckValid, which every business attribute has.
#define CORVIX_VT_CHECK_VALID                                                                      \
public:                                                                                            \
    Q_INVOKABLE void CheckValid(TStringList* errorList, const QString& attributeDescription = {}); \
                                                                                                   \
private:

// The flags of the business attributes, kept in the attribute's kind bits.
struct TVtEditFlags {
    static constexpr std::uint16_t Required = 0x0001;
    // Visible is on unless this is set.
    static constexpr std::uint16_t Hidden = 0x0002;
    static constexpr std::uint16_t ReadOnly = 0x0004;
    static constexpr std::uint16_t ShowTrx = 0x0008;
    static constexpr std::uint16_t AssigningMultiLanguage = 0x0010;
    static constexpr std::uint16_t Reading = 0x0020;
    static constexpr std::uint16_t IsMultiLanguage = 0x0040;
    static constexpr std::uint16_t IsTranslation = 0x0080;
    static constexpr std::uint16_t DefaultValue = 0x0100;
    static constexpr std::uint16_t CharCaseMask = 0x0600;
    static constexpr int CharCaseShift = 9;
    // The attribute keeps a record of its seldom settings beside it.
    static constexpr std::uint16_t HasSeldomRecord = 0x0800;
};

// The edit settings an attribute seldom holds (most keep the defaults all their life), in a
// record made when one of them is first set to something else; a kind with more of them
// derives its own record.
struct TVtEditRecord : TPermaSideRecord {
    int Position = 0;
    int DisplaySize = 0;
};

template <class T>
struct TVtLimitsRecord : TVtEditRecord {
    T MinValue{};
    T MaxValue{};
    T DefaultValue{};
};

struct TVtFloatRecord : TVtLimitsRecord<double> {
    QString DisplayFormat;
};

struct TVtReferenceRecord : TVtEditRecord {
    TPermaObject* OldReferencedObject = nullptr;
};

// What a string or memo attribute seldom holds: its edit settings, its default text and its
// translation links.
template <class A>
struct TVtSeldomTextParts : TVtEditRecord {
    QString DefaultValue;
    A* OwnerMultiLangAttr = nullptr;
    std::array<A*, AppLanguageCount> MultiLangTrxAttributes{};
};

// The records are kept beside their attributes (TPermaAttribute::KeepSideRecord), so that the
// attributes that never hold a seldom setting (nearly all) pay nothing for the room a pointer to
// one would take. The records alive, for the process's whole count.
std::size_t VtSeldomRecordCount();

// The record of the seldom settings, absent until first needed: SeldomRecord() is null while
// there is none, Seldom() makes it. The attribute gives its record back when it goes; it is not
// copied.
#define CORVIX_VT_SELDOM(Class, Record) \
public:                                 \
    ~Class() override                   \
    {                                   \
        DropSeldom();                   \
    }                                   \
    CORVIX_VT_SELDOM_RECORD(Class, Record)

// The same without the destructor, for a class whose own destructor calls DropSeldom last.
#define CORVIX_VT_SELDOM_RECORD(Class, Record)                                                         \
public:                                                                                                \
    Class() = default;                                                                                 \
    Class(const Class&) = delete;                                                                      \
    Class& operator=(const Class&) = delete;                                                           \
                                                                                                       \
private:                                                                                               \
    Record* SeldomRecord() const                                                                       \
    {                                                                                                  \
        return KindFlag(TVtEditFlags::HasSeldomRecord) ? static_cast<Record*>(SideRecord()) : nullptr; \
    }                                                                                                  \
    Record& Seldom()                                                                                   \
    {                                                                                                  \
        if (Record* record = SeldomRecord())                                                           \
            return *record;                                                                            \
        auto made = std::make_unique<Record>();                                                        \
        Record& record = *made;                                                                        \
        KeepSideRecord(std::move(made));                                                               \
        SetKindFlag(TVtEditFlags::HasSeldomRecord, true);                                              \
        return record;                                                                                 \
    }                                                                                                  \
    void DropSeldom()                                                                                  \
    {                                                                                                  \
        if (KindFlag(TVtEditFlags::HasSeldomRecord)) {                                                 \
            DropSideRecord();                                                                          \
            SetKindFlag(TVtEditFlags::HasSeldomRecord, false);                                         \
        }                                                                                              \
    }

// A published edit setting of the seldom record: reading it while there is no record gives the
// default, and setting the default while there is none makes no record.
#define CORVIX_VT_SELDOM_PROPERTY(Type, Name, Default) \
    CORVIX_PUBLISHED(Type, Name)                       \
public:                                                \
    Type Name() const                                  \
    {                                                  \
        const auto* record = SeldomRecord();           \
        return record ? record->Name : Type(Default);  \
    }                                                  \
    void Set##Name(const Type& value)                  \
    {                                                  \
        if (SeldomRecord() || value != Type(Default))  \
            Seldom().Name = value;                     \
    }                                                  \
                                                       \
private:

// A published Boolean edit setting kept as a flag (false by default).
#define CORVIX_VT_FLAG_PROPERTY(Name)           \
    CORVIX_PUBLISHED(bool, Name)                \
public:                                         \
    bool Name() const                           \
    {                                           \
        return KindFlag(TVtEditFlags::Name);    \
    }                                           \
    void Set##Name(const bool& value)           \
    {                                           \
        SetKindFlag(TVtEditFlags::Name, value); \
    }                                           \
                                                \
private:

// The letter case of a string or memo, in two of its flag bits.
#define CORVIX_VT_CHAR_CASE                                                                                 \
    CORVIX_PUBLISHED(corvix::vtclasses_enums::TVtCharCase, CharCase)                                        \
public:                                                                                                     \
    vtclasses_enums::TVtCharCase CharCase() const                                                           \
    {                                                                                                       \
        return static_cast<vtclasses_enums::TVtCharCase>(                                                   \
            KindBits(TVtEditFlags::CharCaseMask, TVtEditFlags::CharCaseShift));                             \
    }                                                                                                       \
    void SetCharCase(const vtclasses_enums::TVtCharCase& value)                                             \
    {                                                                                                       \
        SetKindBits(TVtEditFlags::CharCaseMask, TVtEditFlags::CharCaseShift, static_cast<unsigned>(value)); \
    }                                                                                                       \
                                                                                                            \
private:

// The edit settings of most business attributes, with CheckValid.
#define CORVIX_VT_EDIT_PROPERTIES                  \
    CORVIX_VT_FLAG_PROPERTY(Required)              \
    CORVIX_VT_SELDOM_PROPERTY(int, Position, 0)    \
    CORVIX_VT_SELDOM_PROPERTY(int, DisplaySize, 0) \
    CORVIX_VT_CHECK_VALID

// Visible and ReadOnly as plain settings.
#define CORVIX_VT_PLAIN_VISIBILITY                 \
    CORVIX_PUBLISHED(bool, Visible)                \
    CORVIX_DEFAULT(Visible, "true")                \
public:                                            \
    bool Visible() const                           \
    {                                              \
        return !KindFlag(TVtEditFlags::Hidden);    \
    }                                              \
    void SetVisible(const bool& value)             \
    {                                              \
        SetKindFlag(TVtEditFlags::Hidden, !value); \
    }                                              \
                                                   \
private:                                           \
    CORVIX_VT_FLAG_PROPERTY(ReadOnly)

// The translation links of a string or memo attribute A, kept in its seldom parts.
#define CORVIX_VT_TRANSLATION_LINKS(A)                                      \
public:                                                                     \
    /* For a translation attribute, the attribute it translates. */         \
    A* OwnerMultiLangAttr() const                                           \
    {                                                                       \
        const auto* record = SeldomRecord();                                \
        return record ? record->OwnerMultiLangAttr : nullptr;               \
    }                                                                       \
    void SetOwnerMultiLangAttr(A* value)                                    \
    {                                                                       \
        if (value || SeldomRecord())                                        \
            Seldom().OwnerMultiLangAttr = value;                            \
    }                                                                       \
    /* The translation into language; null where there is none. */          \
    A* MultiLangTrxAttribute(int language) const                            \
    {                                                                       \
        const auto* record = SeldomRecord();                                \
        return record ? record->MultiLangTrxAttributes[language] : nullptr; \
    }                                                                       \
    void SetMultiLangTrxAttribute(int language, A* value)                   \
    {                                                                       \
        if (value || SeldomRecord())                                        \
            Seldom().MultiLangTrxAttributes[language] = value;              \
    }                                                                       \
    CORVIX_VT_SELDOM(A, TVtSeldomTextParts<A>)

// The property and member macros below stand on their own lines.
// clang-format off
// A multi-language string or memo has one translation attribute per language: an ordinary
// attribute of the same object named by the language code, "_" and the attribute's name, which
// the business class links (SetOwnerMultiLangAttr, SetMultiLangTrxAttribute) when it makes its
// attributes.
class TVtPermaString : public TPermaString {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_VT_EDIT_PROPERTIES
    CORVIX_PUBLISHED_DEFAULT(bool, Visible, "True")
    CORVIX_PUBLISHED(bool, ReadOnly)
    CORVIX_PUBLISHED(QString, DefaultValue)
    CORVIX_VT_CHAR_CASE
    CORVIX_VT_FLAG_PROPERTY(IsMultiLanguage)
    CORVIX_VT_FLAG_PROPERTY(IsTranslation)
    CORVIX_PUBLISHED(bool, ShowTrx)
public:
    Q_INVOKABLE bool isNull() const;
    // The stored flag; a translation whose ShowTrx is off reads false.
    bool Visible() const;
    // Also written to every translation of a multi-language attribute.
    void SetVisible(bool value);
    bool ReadOnly() const { return KindFlag(TVtEditFlags::ReadOnly); }
    void SetReadOnly(bool value);
    bool ShowTrx() const { return KindFlag(TVtEditFlags::ShowTrx); }
    void SetShowTrx(bool value);
    bool AssigningMultiLanguage() const { return KindFlag(TVtEditFlags::AssigningMultiLanguage); }

    QString DefaultValue() const
    {
        const auto* record = SeldomRecord();
        return record ? record->DefaultValue : QString();
    }
    void SetDefaultValue(const QString& value)
    {
        if (!value.isEmpty() || SeldomRecord())
            Seldom().DefaultValue = value;
    }

    // The letter case applied; a text longer than the metadata's size raises EPermaError (a
    // stored value being read is taken as it is).
    void SetValue(const QString& value) override;
    void Assign(const TPersistent* source) override;

    bool ShowTrxAttributes(bool show);
    bool AutoTrxAttributes(bool forceTranslation);
    void AssignMultiLanguage(TVtPermaString* source, const TAssignTranslationStringAttributes& callback = {},
                             const QString& prefix = {}, const QString& postFix = {}, bool append = false);
    void AssignMultiLanguageValue(const QString& value, const TAssignTranslationStringValue& callback = {},
                                  bool append = false);
    void SmartConcantMultiLanguage(const QList<TVtPermaString*>& attributes, const QString& delimiter,
                                   const QString& prefix = {}, const QString& postFix = {});

protected:
    void ReadValue(TPermaReader* reader) override;
    void ReadXmlValue(TPermaXMLObjectReader* reader) override;

private:
    CORVIX_VT_TRANSLATION_LINKS(TVtPermaString)
};

class TVtPermaMemo : public TPermaMemo {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_VT_EDIT_PROPERTIES
    CORVIX_PUBLISHED_DEFAULT(bool, Visible, "True")
    CORVIX_PUBLISHED(bool, ReadOnly)
    CORVIX_VT_CHAR_CASE
    CORVIX_VT_FLAG_PROPERTY(IsMultiLanguage)
    CORVIX_VT_FLAG_PROPERTY(IsTranslation)
    CORVIX_PUBLISHED(bool, ShowTrx)
public:
    Q_INVOKABLE bool isNull() const;
    bool Visible() const;
    void SetVisible(bool value);
    bool ReadOnly() const { return KindFlag(TVtEditFlags::ReadOnly); }
    void SetReadOnly(bool value);
    bool ShowTrx() const { return KindFlag(TVtEditFlags::ShowTrx); }
    void SetShowTrx(bool value);
    bool AssigningMultiLanguage() const { return KindFlag(TVtEditFlags::AssigningMultiLanguage); }

    // The letter case applied; never cut.
    void SetValue(const QString& value) override;
    void Assign(const TPersistent* source) override;

    bool ShowTrxAttributes(bool show);
    bool AutoTrxAttributes(bool forceTranslation);
    void AssignMultiLanguage(TVtPermaMemo* source, const TAssignTranslationMemoAttributes& callback = {},
                             const QString& prefix = {}, const QString& postFix = {}, bool append = false);
    void AssignMultiLanguageString(TVtPermaString* source,
                                   const TAssignTranslationStringToMemoAttributes& callback = {},
                                   const QString& prefix = {}, const QString& postFix = {}, bool append = false);
    void AssignMultiLanguageValue(const QString& value, const TAssignTranslationMemoValue& callback = {},
                                  bool append = false);

private:
    CORVIX_VT_TRANSLATION_LINKS(TVtPermaMemo)
};

class TVtPermaInteger : public TPermaInteger {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_VT_EDIT_PROPERTIES
    CORVIX_VT_PLAIN_VISIBILITY
    CORVIX_VT_SELDOM_PROPERTY(int, MinValue, 0)
    CORVIX_VT_SELDOM_PROPERTY(int, MaxValue, 0)
    CORVIX_VT_SELDOM_PROPERTY(int, DefaultValue, 0)
public:
    Q_INVOKABLE bool isNull() const { return Value() == 0; }
    void Assign(const TPersistent* source) override;

private:
    CORVIX_VT_SELDOM(TVtPermaInteger, TVtLimitsRecord<int>)
};

class TVtPermaFloat : public TPermaFloat {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_VT_EDIT_PROPERTIES
    CORVIX_VT_PLAIN_VISIBILITY
    CORVIX_VT_SELDOM_PROPERTY(QString, DisplayFormat, QString())
    CORVIX_VT_SELDOM_PROPERTY(double, MinValue, 0)
    CORVIX_VT_SELDOM_PROPERTY(double, MaxValue, 0)
    CORVIX_VT_SELDOM_PROPERTY(double, DefaultValue, 0)
public:
    Q_INVOKABLE bool isNull() const { return Value() == 0.0; }
    void Assign(const TPersistent* source) override;

private:
    CORVIX_VT_SELDOM(TVtPermaFloat, TVtFloatRecord)
};

class TVtPermaBoolean : public TPermaBoolean {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_VT_EDIT_PROPERTIES
    CORVIX_VT_PLAIN_VISIBILITY
    CORVIX_VT_FLAG_PROPERTY(DefaultValue)
public:
    Q_INVOKABLE bool isNull() const { return false; }
    void Assign(const TPersistent* source) override;

private:
    CORVIX_VT_SELDOM(TVtPermaBoolean, TVtEditRecord)
};

class TVtPermaDateTime : public TPermaDateTime {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_VT_EDIT_PROPERTIES
    CORVIX_VT_PLAIN_VISIBILITY
    CORVIX_VT_SELDOM_PROPERTY(double, MinValue, 0)
    Q_CLASSINFO("type:MinValue", "TDateTime")
    CORVIX_VT_SELDOM_PROPERTY(double, MaxValue, 0)
    Q_CLASSINFO("type:MaxValue", "TDateTime")
    CORVIX_VT_SELDOM_PROPERTY(double, DefaultValue, 0)
    Q_CLASSINFO("type:DefaultValue", "TDateTime")
public:
    // A time of day (edit mask "!99:99:99;1; " or "!99:99;1; ") that is required is never null.
    Q_INVOKABLE bool isNull() const;
    void Assign(const TPersistent* source) override;

private:
    CORVIX_VT_SELDOM(TVtPermaDateTime, TVtLimitsRecord<double>)
};

class TVtPermaReference : public TPermaReference {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_VT_FLAG_PROPERTY(Required)
    CORVIX_VT_SELDOM_PROPERTY(int, DisplaySize, 0)
    CORVIX_VT_SELDOM_PROPERTY(int, Position, 0)
    CORVIX_VT_PLAIN_VISIBILITY
    CORVIX_PUBLISHED(corvix::TPermaObject*, OldReferencedObject)
    CORVIX_VT_CHECK_VALID
public:
    ~TVtPermaReference() override;
    Q_INVOKABLE bool isNull() const { return Value() == nullptr; }
    TPermaObject* OldReferencedObject() const
    {
        const auto* record = SeldomRecord();
        return record ? record->OldReferencedObject : nullptr;
    }
    // Holds one count on the object.
    void SetOldReferencedObject(TPermaObject* value);
    void Assign(const TPersistent* source) override;

private:
    CORVIX_VT_SELDOM_RECORD(TVtPermaReference, TVtReferenceRecord)
};

// What the owner of business containers does for them (the business object implements it): the
// containers call their owner through it, without knowing the owner's class.
class TVtContainerOwner {
public:
    // The references are one of the owner's detail lists.
    virtual bool HoldsDetails(const TVtPermaReferences* references) = 0;
    // A detail leaves one of the owner's detail lists: the owner disposes it when stored.
    virtual void DetailLeaving(TPermaObject* detail) = 0;
    virtual void AfterMoveDetail(TPermaContainer* container, int oldIndex, int curIndex) = 0;

protected:
    ~TVtContainerOwner() = default;
};

class TVtPermaReferences : public TPermaReferences {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_VT_FLAG_PROPERTY(Required)
    CORVIX_VT_SELDOM_PROPERTY(int, Position, 0)
    CORVIX_VT_PLAIN_VISIBILITY
    CORVIX_VT_CHECK_VALID
public:
    // Not published.
    int DisplaySize() const
    {
        const auto* record = SeldomRecord();
        return record ? record->DisplaySize : 0;
    }
    void SetDisplaySize(int value)
    {
        if (value || SeldomRecord())
            Seldom().DisplaySize = value;
    }
    Q_INVOKABLE bool isNull() const { return Count() == 0; }
    void Assign(const TPersistent* source) override;
    // The owner is a business object that lists this container among its detail references.
    bool OwnsDetails() const;
    // The loaded items whose reference masterAttribName holds the loaded masterObject.
    int CountDetailsInMemory(TPermaObject* masterObject, const QString& masterAttribName);
    // Makes every loaded item whose reference masterAttribName holds masterObject drop it, the
    // master held by one more count meanwhile; answers true when that count was the master's
    // last (the master, and so this container, are then gone).
    bool ReleaseDetailsInMemory(TPermaObject* masterObject, const QString& masterAttribName);
    void StoreReferences(TPermaConflictAction conflictAction);

protected:
    void InternalClear() override;
    void InternalMove(int curIndex, int newIndex) override;

private:
    CORVIX_VT_SELDOM(TVtPermaReferences, TVtEditRecord)
};

class TVtPermaParts : public TPermaParts {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_VT_FLAG_PROPERTY(Required)
    CORVIX_VT_SELDOM_PROPERTY(int, Position, 0)
    CORVIX_VT_PLAIN_VISIBILITY
    CORVIX_VT_CHECK_VALID
public:
    // Not published.
    int DisplaySize() const
    {
        const auto* record = SeldomRecord();
        return record ? record->DisplaySize : 0;
    }
    void SetDisplaySize(int value)
    {
        if (value || SeldomRecord())
            Seldom().DisplaySize = value;
    }
    Q_INVOKABLE bool isNull() const { return Count() == 0; }
    void Assign(const TPersistent* source) override;

protected:
    void InternalMove(int curIndex, int newIndex) override;

private:
    CORVIX_VT_SELDOM(TVtPermaParts, TVtEditRecord)
};

// clang-format on

// Registers the classes above with the class registry (the attribute-type table keeps the
// framework's kinds).
void RegisterVtPermaAttributeClasses();

}  // namespace corvix
