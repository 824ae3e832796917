#pragma once

#include "Lists.h"
#include "Object.h"

#include <QList>
#include <QString>

#include <memory>

namespace corvix {

class TPermaAbstractAttribute;
class TPermaAttributeMetadata;
class TPermaValidator;
class TPermaValidatorList;

// The class operations of a validator class.
class TPermaValidatorClassInfo {
public:
    explicit TPermaValidatorClassInfo(TClass cls) : class_(cls) {}
    virtual ~TPermaValidatorClassInfo() = default;

    TClass ClassType() const { return class_; }
    // The validator the class contributes for AMetadata, or null.
    virtual std::unique_ptr<TPermaValidator> CreateValidator(TPermaAttributeMetadata* AMetadata) const = 0;

private:
    TClass class_;
};

// A validator class reference: one info object per class.
using TPermaValidatorClass = const TPermaValidatorClassInfo*;

// Decides whether a text value suits an attribute.
class TPermaValidator : public TObject {
    Q_GADGET
    CORVIX_CLASS
public:
    TPermaValidator() = default;
    TPermaValidator(const TPermaValidator&) = delete;
    TPermaValidator& operator=(const TPermaValidator&) = delete;

    // The metadata the validator was made for; not owned.
    TPermaAttributeMetadata* Metadata() const { return metadata_; }
    void SetMetadata(TPermaAttributeMetadata* value) { metadata_ = value; }

    // False, with the reason in AValidationErrorText, when AValue does not suit AAttribute.
    virtual bool IsValid(TPermaAbstractAttribute* AAttribute, const QString& AValue, QString& AValidationErrorText) = 0;
    // Raises EPermaValidationError with the reason when AValue does not suit AAttribute.
    void Validate(TPermaAbstractAttribute* AAttribute, const QString& AValue);

private:
    TPermaAttributeMetadata* metadata_ = nullptr;
};

// The class reference of T. Its CreateValidator is T's static CreateValidator(AMetadata) when T
// has one, else a new T with Metadata set.
template <class T>
TPermaValidatorClass ValidatorClassOf()
{
    class Info : public TPermaValidatorClassInfo {
    public:
        Info() : TPermaValidatorClassInfo(&T::staticMetaObject) {}
        std::unique_ptr<TPermaValidator> CreateValidator(TPermaAttributeMetadata* AMetadata) const override
        {
            if constexpr (requires { T::CreateValidator(AMetadata); }) {
                return T::CreateValidator(AMetadata);
            } else {
                auto validator = std::make_unique<T>();
                validator->SetMetadata(AMetadata);
                return validator;
            }
        }
    };
    static const Info info;
    return &info;
}

enum TPermaValidatorListValidationMode { vmAll, vmAny };

// Validators combined: all must accept (vmAll) or one must (vmAny).
class TPermaValidatorList : public TPermaValidator {
    Q_GADGET
    CORVIX_CLASS
public:
    TPermaValidatorList() = default;

    // Appends and owns AValidator; null is ignored.
    void Add(std::unique_ptr<TPermaValidator> AValidator);
    int Count() const { return static_cast<int>(validators_.size()); }
    TPermaValidator* Items(int index) const { return validators_.at(index).get(); }

    TPermaValidatorListValidationMode ConcatMode() const { return concatMode_; }
    void SetConcatMode(TPermaValidatorListValidationMode value) { concatMode_ = value; }

    // vmAll: the first refusal, true when none (also when empty). vmAny: true at the first
    // acceptance, else false with the refusals' texts joined by CRLF.
    bool IsValid(TPermaAbstractAttribute* AAttribute, const QString& AValue, QString& AValidationErrorText) override;

private:
    std::vector<std::unique_ptr<TPermaValidator>> validators_;
    TPermaValidatorListValidationMode concatMode_ = vmAll;
};

// Makes the validators of an attribute metadata from the registered validator classes.
class TPermaValidatorFactory : public TObject {
    Q_GADGET
    CORVIX_CLASS
public:
    TPermaValidatorFactory() = default;
    TPermaValidatorFactory(const TPermaValidatorFactory&) = delete;
    TPermaValidatorFactory& operator=(const TPermaValidatorFactory&) = delete;

    // Appends the class (also when already present).
    void AddValidatorClass(TPermaValidatorClass AValidatorClass);
    // Removes the first occurrence of the class.
    void RemoveValidatorClass(TPermaValidatorClass AValidatorClass);
    const QList<TPermaValidatorClass>& ValidatorClasses() const { return classes_; }

    // A list of the validators every registered class contributes, in registration order.
    std::unique_ptr<TPermaValidatorList> CreateValidator(TPermaAttributeMetadata* AMetadata) const;

private:
    QList<TPermaValidatorClass> classes_;
};

// The process-wide factory, made on first use; TPermaCharSetValidator is registered with it
// from start-up to shutdown.
TPermaValidatorFactory& ValidatorFactory();

// One part of a valid-characters text.
class TPermaCharSetPieceValidator : public TObject {
    Q_GADGET
    CORVIX_CLASS
public:
    virtual QString ValidCharsAsString() const { return {}; }
    virtual bool IsValidChar(QChar AChar) const = 0;
};

// Single characters; backspace, line feed and carriage return are always among them.
class TPermaCharsPieceValidator : public TPermaCharSetPieceValidator {
    Q_GADGET
    CORVIX_CLASS
public:
    TPermaCharsPieceValidator();

    QString ValidCharsAsString() const override { return validChars_; }
    bool IsValidChar(QChar AChar) const override { return validChars_.contains(AChar); }
    // Appends AChar unless present.
    void AddChar(QChar AChar);
    void RemoveLastChar();

private:
    QString validChars_;
};

// A range of characters by code, bounds included.
class TPermaCharRangePieceValidator : public TPermaCharSetPieceValidator {
    Q_GADGET
    CORVIX_CLASS
public:
    QChar ValidFrom() const { return validFrom_; }
    QChar ValidTo() const { return validTo_; }
    // Stores the bounds, the lower code first.
    void SetValidChars(QChar AValidFrom, QChar AValidTo);

    QString ValidCharsAsString() const override;
    bool IsValidChar(QChar AChar) const override;

private:
    QChar validFrom_;
    QChar validTo_;
};

// Accepts the values made only of the metadata's valid characters: single characters and
// ranges written "first..last".
class TPermaCharSetValidator : public TPermaValidator {
    Q_GADGET
    CORVIX_CLASS
public:
    TPermaCharSetValidator();
    ~TPermaCharSetValidator() override;

    // Null when AMetadata is null or has no valid characters.
    static std::unique_ptr<TPermaValidator> CreateValidator(TPermaAttributeMetadata* AMetadata);
    // Builds the pieces of a valid-characters text: the characters piece first, then the ranges.
    void BuildPieces(const QString& AValidChars);

    int PieceCount() const { return pieces_.Count(); }
    TPermaCharSetPieceValidator* Pieces(int index) const
    {
        return static_cast<TPermaCharSetPieceValidator*>(pieces_.Items(index));
    }

    bool IsValid(TPermaAbstractAttribute* AAttribute, const QString& AValue, QString& AValidationErrorText) override;

private:
    bool IsValidChar(QChar ch) const;

    TObjectList pieces_;
};

}  // namespace corvix
