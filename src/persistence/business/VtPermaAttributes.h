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

// The edit settings of most business attributes, with CheckValid.
#define CORVIX_VT_EDIT_PROPERTIES                   \
    CORVIX_PROPERTY(bool, Required, required_)      \
    CORVIX_PROPERTY(int, Position, position_)       \
    CORVIX_PROPERTY(int, DisplaySize, displaySize_) \
    CORVIX_VT_CHECK_VALID

// Visible and ReadOnly as plain settings.
#define CORVIX_VT_PLAIN_VISIBILITY                         \
    CORVIX_PROPERTY_DEFAULT(bool, Visible, visible_, true) \
    CORVIX_PROPERTY(bool, ReadOnly, readOnly_)

// What a string or memo attribute seldom holds, made when first set (most attributes never need
// it, and an attribute costs less without it): its default text and its translation links.
template <class A>
struct TVtSeldomTextParts {
    QString DefaultValue;
    A* OwnerMultiLangAttr = nullptr;
    std::array<A*, AppLanguageCount> MultiLangTrxAttributes{};
};

// The translation links of a string or memo attribute A, kept in its seldom parts.
#define CORVIX_VT_TRANSLATION_LINKS(A)                                        \
public:                                                                       \
    /* For a translation attribute, the attribute it translates. */           \
    A* OwnerMultiLangAttr() const                                             \
    {                                                                         \
        return seldom_ ? seldom_->OwnerMultiLangAttr : nullptr;               \
    }                                                                         \
    void SetOwnerMultiLangAttr(A* value)                                      \
    {                                                                         \
        if (value || seldom_)                                                 \
            Seldom().OwnerMultiLangAttr = value;                              \
    }                                                                         \
    /* The translation into language; null where there is none. */            \
    A* MultiLangTrxAttribute(int language) const                              \
    {                                                                         \
        return seldom_ ? seldom_->MultiLangTrxAttributes[language] : nullptr; \
    }                                                                         \
    void SetMultiLangTrxAttribute(int language, A* value)                     \
    {                                                                         \
        if (value || seldom_)                                                 \
            Seldom().MultiLangTrxAttributes[language] = value;                \
    }                                                                         \
                                                                              \
private:                                                                      \
    TVtSeldomTextParts<A>& Seldom()                                           \
    {                                                                         \
        if (!seldom_)                                                         \
            seldom_ = std::make_unique<TVtSeldomTextParts<A>>();              \
        return *seldom_;                                                      \
    }                                                                         \
    std::unique_ptr<TVtSeldomTextParts<A>> seldom_;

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
    CORVIX_PROPERTY(corvix::vtclasses_enums::TVtCharCase, CharCase, charCase_)
    CORVIX_PROPERTY(bool, IsMultiLanguage, isMultiLanguage_)
    CORVIX_PROPERTY(bool, IsTranslation, isTranslation_)
    CORVIX_PUBLISHED(bool, ShowTrx)
public:
    Q_INVOKABLE bool isNull() const;
    // The stored flag; a translation whose ShowTrx is off reads false.
    bool Visible() const;
    // Also written to every translation of a multi-language attribute.
    void SetVisible(bool value);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value);
    bool ShowTrx() const { return showTrx_; }
    void SetShowTrx(bool value);
    bool AssigningMultiLanguage() const { return assigningMultiLanguage_; }

    QString DefaultValue() const { return seldom_ ? seldom_->DefaultValue : QString(); }
    void SetDefaultValue(const QString& value)
    {
        if (!value.isEmpty() || seldom_)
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
    bool visible_ = true;
    bool readOnly_ = false;
    bool showTrx_ = false;
    bool assigningMultiLanguage_ = false;
    bool reading_ = false;
    CORVIX_VT_TRANSLATION_LINKS(TVtPermaString)
};

class TVtPermaMemo : public TPermaMemo {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_VT_EDIT_PROPERTIES
    CORVIX_PUBLISHED_DEFAULT(bool, Visible, "True")
    CORVIX_PUBLISHED(bool, ReadOnly)
    CORVIX_PROPERTY(corvix::vtclasses_enums::TVtCharCase, CharCase, charCase_)
    CORVIX_PROPERTY(bool, IsMultiLanguage, isMultiLanguage_)
    CORVIX_PROPERTY(bool, IsTranslation, isTranslation_)
    CORVIX_PUBLISHED(bool, ShowTrx)
public:
    Q_INVOKABLE bool isNull() const;
    bool Visible() const;
    void SetVisible(bool value);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value);
    bool ShowTrx() const { return showTrx_; }
    void SetShowTrx(bool value);
    bool AssigningMultiLanguage() const { return assigningMultiLanguage_; }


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
    bool visible_ = true;
    bool readOnly_ = false;
    bool showTrx_ = false;
    bool assigningMultiLanguage_ = false;
    CORVIX_VT_TRANSLATION_LINKS(TVtPermaMemo)
};

class TVtPermaInteger : public TPermaInteger {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_VT_EDIT_PROPERTIES
    CORVIX_VT_PLAIN_VISIBILITY
    CORVIX_PROPERTY(int, MinValue, minValue_)
    CORVIX_PROPERTY(int, MaxValue, maxValue_)
    CORVIX_PROPERTY(int, DefaultValue, defaultValue_)
public:
    Q_INVOKABLE bool isNull() const { return Value() == 0; }
    void Assign(const TPersistent* source) override;
};

class TVtPermaFloat : public TPermaFloat {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_VT_EDIT_PROPERTIES
    CORVIX_VT_PLAIN_VISIBILITY
    CORVIX_PROPERTY(QString, DisplayFormat, displayFormat_)
    CORVIX_PROPERTY(double, MinValue, minValue_)
    CORVIX_PROPERTY(double, MaxValue, maxValue_)
    CORVIX_PROPERTY(double, DefaultValue, defaultValue_)
public:
    Q_INVOKABLE bool isNull() const { return Value() == 0.0; }
    void Assign(const TPersistent* source) override;
};

class TVtPermaBoolean : public TPermaBoolean {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_VT_EDIT_PROPERTIES
    CORVIX_VT_PLAIN_VISIBILITY
    CORVIX_PROPERTY(bool, DefaultValue, defaultValue_)
public:
    Q_INVOKABLE bool isNull() const { return false; }
    void Assign(const TPersistent* source) override;
};

class TVtPermaDateTime : public TPermaDateTime {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_VT_EDIT_PROPERTIES
    CORVIX_VT_PLAIN_VISIBILITY
    CORVIX_PROPERTY(double, MinValue, minValue_)
    Q_CLASSINFO("type:MinValue", "TDateTime")
    CORVIX_PROPERTY(double, MaxValue, maxValue_)
    Q_CLASSINFO("type:MaxValue", "TDateTime")
    CORVIX_PROPERTY(double, DefaultValue, defaultValue_)
    Q_CLASSINFO("type:DefaultValue", "TDateTime")
public:
    // A time of day (edit mask "!99:99:99;1; " or "!99:99;1; ") that is required is never null.
    Q_INVOKABLE bool isNull() const;
    void Assign(const TPersistent* source) override;
};

class TVtPermaReference : public TPermaReference {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_PROPERTY(bool, Required, required_)
    CORVIX_PROPERTY(int, DisplaySize, displaySize_)
    CORVIX_PROPERTY(int, Position, position_)
    CORVIX_VT_PLAIN_VISIBILITY
    CORVIX_PUBLISHED(corvix::TPermaObject*, OldReferencedObject)
    CORVIX_VT_CHECK_VALID
public:
    ~TVtPermaReference() override;
    Q_INVOKABLE bool isNull() const { return Value() == nullptr; }
    TPermaObject* OldReferencedObject() const { return oldReferencedObject_; }
    // Holds one count on the object.
    void SetOldReferencedObject(TPermaObject* value);
    void Assign(const TPersistent* source) override;

private:
    TPermaObject* oldReferencedObject_ = nullptr;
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
    CORVIX_PROPERTY(bool, Required, required_)
    CORVIX_PROPERTY(int, Position, position_)
    CORVIX_VT_PLAIN_VISIBILITY
    CORVIX_VT_CHECK_VALID
public:
    // Not published.
    int DisplaySize() const { return displaySize_; }
    void SetDisplaySize(int value) { displaySize_ = value; }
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
    int displaySize_ = 0;
};

class TVtPermaParts : public TPermaParts {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_PROPERTY(bool, Required, required_)
    CORVIX_PROPERTY(int, Position, position_)
    CORVIX_VT_PLAIN_VISIBILITY
    CORVIX_VT_CHECK_VALID
public:
    // Not published.
    int DisplaySize() const { return displaySize_; }
    void SetDisplaySize(int value) { displaySize_ = value; }
    Q_INVOKABLE bool isNull() const { return Count() == 0; }
    void Assign(const TPersistent* source) override;

protected:
    void InternalMove(int curIndex, int newIndex) override;

private:
    int displaySize_ = 0;
};

// clang-format on

// Registers the classes above with the class registry (the attribute-type table keeps the
// framework's kinds).
void RegisterVtPermaAttributeClasses();

}  // namespace corvix
