#pragma once

#include "PermaCodeReader.h"
#include "PermaModel.h"

#include <QString>

namespace corvix {

// The Pascal type of an attribute type ("string" for the blob kinds too), or empty.
QString AttributeTypeToPascalType(TPermaAttributeType attributeType);
// The attribute type whose Pascal name is name (any case); atUnknown when none is.
TPermaAttributeType PascalTypeToAttributeType(const QString& name);

// Reads the arguments of one type keyword of a metadata line into an attribute metadata. One
// instance serves every line of its keyword; it holds the reader and metadata while it reads.
class TTypeProcessor : public TObject {
    Q_GADGET
    CORVIX_CLASS
public:
    void Read(TPermaCodeReader& reader, TPermaAttributeMetadata* metadata);
    [[noreturn]] void Error(const QString& msg) const;

protected:
    // Reads "(" arguments ")" right after the keyword: each argument by its number from 1, or
    // number 0 when there is no list. "()" is an empty list; a quoted argument loses its quotes.
    virtual void Process();
    // Any number above 0 is "Too many arguments".
    virtual void ProcessArgument(int index, const QString& value);

    TPermaCodeReader* reader_ = nullptr;
    TPermaAttributeMetadata* metadata_ = nullptr;
    // Whether the keyword had an argument list, empty or not.
    bool hasList_ = false;
};

class TSimpleTypeProcessor : public TTypeProcessor {
    Q_GADGET
    CORVIX_CLASS
};

class TFloatTypeProcessor : public TSimpleTypeProcessor {
    Q_GADGET
    CORVIX_CLASS
};

class TCurrencyTypeProcessor : public TSimpleTypeProcessor {
    Q_GADGET
    CORVIX_CLASS
};

// Argument 1: the size.
class TStringTypeProcessor : public TSimpleTypeProcessor {
    Q_GADGET
    CORVIX_CLASS
protected:
    void ProcessArgument(int index, const QString& value) override;
};

// Argument 1: the edit mask.
class TDateTimeTypeProcessor : public TSimpleTypeProcessor {
    Q_GADGET
    CORVIX_CLASS
protected:
    void ProcessArgument(int index, const QString& value) override;
};

// Argument 1: the enumeration's name; further arguments are ignored.
class TEnumTypeProcessor : public TSimpleTypeProcessor {
    Q_GADGET
    CORVIX_CLASS
protected:
    void ProcessArgument(int index, const QString& value) override;
};

// Argument 1, required: the object class name.
class TComplexTypeProcessor : public TTypeProcessor {
    Q_GADGET
    CORVIX_CLASS
protected:
    void Process() override;
    void ProcessArgument(int index, const QString& value) override;
};

class TObjectTypeProcessor : public TComplexTypeProcessor {
    Q_GADGET
    CORVIX_CLASS
};

class TPartTypeProcessor : public TObjectTypeProcessor {
    Q_GADGET
    CORVIX_CLASS
};

class TContainerTypeProcessor : public TComplexTypeProcessor {
    Q_GADGET
    CORVIX_CLASS
};

// The processor of a type keyword (any case), or null.
TTypeProcessor* FindTypeProcessor(const QString& keyword);
// The registry of the sixteen type keywords: made at start-up, freed at exit.
void InitializePermaCode();
void FinalizePermaCode();

}  // namespace corvix
