#pragma once

// The relational scheme: table, field and index descriptions, filled by a catalog; the model
// catalog derives them from the class model.

#include "PermaModel.h"
#include "PermaStreams.h"
#include "Published.h"
#include "db/DB.h"

#include <QSet>

#include <functional>
#include <memory>

namespace corvix {

class TPermaCatalog;
class TPermaScheme;
class TPermaTableMetadata;

using TPermaDataTypes = QSet<TPermaDataType>;

enum TPermaCatalogFeature { cfReadTableInfo = 1, cfReadColumnInfo = 2, cfReadIndexInfo = 4 };
Q_DECLARE_FLAGS(TPermaCatalogFeatures, TPermaCatalogFeature)
Q_DECLARE_OPERATORS_FOR_FLAGS(TPermaCatalogFeatures)

using TPermaWarningEvent = std::function<void(TObject* sender, const QString& warningText)>;

// One column of a table.
class TPermaFieldMetadata : public TPermaMetadata {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_PROPERTY(corvix::TPermaEnums::TPermaDataType, DataType, dataType_)
    CORVIX_PROPERTY(corvix::TPermaEnums::TPermaFieldOptions, Options, options_)
    CORVIX_PROPERTY(int, Size, size_)
public:
    // Other types a database column of this field may have and still match.
    const TPermaDataTypes& AlternateDataTypes() const { return alternateDataTypes_; }
    void SetAlternateDataTypes(const TPermaDataTypes& value) { alternateDataTypes_ = value; }
    TPermaTableMetadata* TableMetadata() const;

    // The types are equal, or one is among the other's alternate types.
    bool DataTypesEqual(const TPermaFieldMetadata* other) const;
    void Assign(const TPersistent* source) override;

protected:
    // Same name, matching types and, for strings, the same size.
    bool IsEqualTo(const TPermaMetadata* other) const override;

private:
    TPermaDataTypes alternateDataTypes_;
};

// One index of a table: field names separated by ";".
class TPermaIndexMetadata : public TPermaMetadata {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_PROPERTY(QString, Fields, fields_)
    CORVIX_PROPERTY(corvix::db_enums::TIndexOptions, Options, options_)
public:
    TPermaTableMetadata* TableMetadata() const;

    // One of the fields is named as the field (A-Z folded).
    bool IsFieldIndexed(const TPermaFieldMetadata* fieldMetadata) const;
    void Assign(const TPersistent* source) override;

protected:
    // Same name, options and field list (A-Z folded).
    bool IsEqualTo(const TPermaMetadata* other) const override;
};

class TPermaFieldMetadatas : public TPermaMetadatas {
    Q_GADGET
    CORVIX_CLASS
public:
    explicit TPermaFieldMetadatas(TPermaTableMetadata* owner = nullptr);

    TPermaFieldMetadata* Add();
    TPermaFieldMetadata* AddFieldMetadata(const QString& name, TPermaDataType dataType, TPermaFieldOptions options,
                                          int size);
    TPermaFieldMetadata* Items(int index) const
    {
        return static_cast<TPermaFieldMetadata*>(TPermaMetadatas::Items(index));
    }
    TPermaFieldMetadata* operator[](int index) const { return Items(index); }
    TPermaFieldMetadata* Find(const QString& name) const
    {
        return static_cast<TPermaFieldMetadata*>(TPermaMetadatas::Find(name));
    }
    TPermaTableMetadata* Owner() const;
};

class TPermaIndexMetadatas : public TPermaMetadatas {
    Q_GADGET
    CORVIX_CLASS
public:
    explicit TPermaIndexMetadatas(TPermaTableMetadata* owner = nullptr);

    TPermaIndexMetadata* Add();
    TPermaIndexMetadata* AddIndexMetadata(const QString& name, const QString& fields, TIndexOptions options);
    TPermaIndexMetadata* Items(int index) const
    {
        return static_cast<TPermaIndexMetadata*>(TPermaMetadatas::Items(index));
    }
    TPermaIndexMetadata* operator[](int index) const { return Items(index); }
    TPermaIndexMetadata* Find(const QString& name) const
    {
        return static_cast<TPermaIndexMetadata*>(TPermaMetadatas::Find(name));
    }
    TPermaTableMetadata* Owner() const;
    // Some index covers the field.
    bool IsFieldIndexed(const TPermaFieldMetadata* fieldMetadata) const;
};

// One table: its fields and indexes. Only the name is published as writable, so a table streams
// its name alone.
class TPermaTableMetadata : public TPermaMetadata {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_PUBLISHED_READONLY(int, FieldMetadataCount)
    CORVIX_PUBLISHED_READONLY(int, IndexMetadataCount)
public:
    TPermaTableMetadata();
    ~TPermaTableMetadata() override;

    // Both made on first use.
    TPermaFieldMetadatas* FieldMetadatas();
    TPermaIndexMetadatas* IndexMetadatas();
    int FieldMetadataCount() const { return fieldMetadatas_ ? fieldMetadatas_->Count() : 0; }
    int IndexMetadataCount() const { return indexMetadatas_ ? indexMetadatas_->Count() : 0; }
    // The scheme that owns the table's collection, or null.
    TPermaScheme* Scheme() const;

    TPermaFieldMetadata* FindFieldMetadata(const QString& name) const;
    TPermaIndexMetadata* FindIndexMetadata(const QString& name) const;
    // The name, then copies of the source's fields and indexes.
    void Assign(const TPersistent* source) override;

private:
    std::unique_ptr<TPermaFieldMetadatas> fieldMetadatas_;
    std::unique_ptr<TPermaIndexMetadatas> indexMetadatas_;
};

class TPermaTableMetadatas : public TPermaMetadatas {
    Q_GADGET
    CORVIX_CLASS
public:
    explicit TPermaTableMetadatas(TPersistent* owner = nullptr);

    TPermaTableMetadata* Add();
    TPermaTableMetadata* Items(int index) const
    {
        return static_cast<TPermaTableMetadata*>(TPermaMetadatas::Items(index));
    }
    TPermaTableMetadata* operator[](int index) const { return Items(index); }
    TPermaTableMetadata* Find(const QString& name) const
    {
        return static_cast<TPermaTableMetadata*>(TPermaMetadatas::Find(name));
    }
};

// A set of table descriptions, filled by its catalog.
class TPermaScheme : public TPermaStreamable {
    Q_GADGET
    CORVIX_CLASS
public:
    TPermaScheme();
    TPermaScheme(const TPermaScheme&) = delete;
    TPermaScheme& operator=(const TPermaScheme&) = delete;
    ~TPermaScheme() override;

    TPermaWarningEvent OnWarning;

    TPermaCatalog* Catalog() const { return catalog_.get(); }
    // Frees the previous catalog; a new one hands its warnings on to OnWarning and fills the
    // tables.
    void SetCatalog(std::unique_ptr<TPermaCatalog> value);

    TPermaStreamFormat BlobStreamFormat() const { return blobStreamFormat_; }
    void SetBlobStreamFormat(TPermaStreamFormat value) { blobStreamFormat_ = value; }
    int IdSize() const { return idSize_; }
    void SetIdSize(int value) { idSize_ = value; }
    TPermaDataType IdDataType() const { return idDataType_; }
    void SetIdDataType(TPermaDataType value) { idDataType_ = value; }

    // Made on first use.
    TPermaTableMetadatas* TableMetadataCollection();
    TPermaTableMetadata* TableMetadatas(int index) { return TableMetadataCollection()->Items(index); }
    int TableMetadataCount() const { return tableMetadatas_ ? tableMetadatas_->Count() : 0; }
    TPermaTableMetadata* FindTableMetadata(const QString& name) const;

    // The column type of an attribute type; containers and parts are memos when blobs are
    // streamed as XML.
    virtual TPermaDataType AttributeTypeToDataType(TPermaAttributeType attributeType) const;

private:
    std::unique_ptr<TPermaCatalog> catalog_;
    std::unique_ptr<TPermaTableMetadatas> tableMetadatas_;
    TPermaStreamFormat blobStreamFormat_ = sfBinary;
    int idSize_ = 32;
    TPermaDataType idDataType_ = dtString;
};

// Fills a scheme's tables.
class TPermaCatalog : public TObject {
    Q_GADGET
    CORVIX_CLASS
public:
    explicit TPermaCatalog(TPermaScheme* scheme) : scheme_(scheme) {}

    TPermaScheme* Scheme() const { return scheme_; }
    TPermaWarningEvent OnWarning;

    // Every feature here.
    virtual TPermaCatalogFeatures Features() const;
    virtual void InitTableMetadatas(TPermaTableMetadatas* tableMetadatas) = 0;

protected:
    void Warning(const QString& text);

private:
    TPermaScheme* scheme_;
};

// Derives the tables from a class model: one per storage map of the stored classes, and a link
// table per container stored externally.
class TPermaModelCatalog : public TPermaCatalog {
    Q_GADGET
    CORVIX_CLASS
public:
    TPermaModelCatalog(TPermaScheme* scheme, TPermaModel* model) : TPermaCatalog(scheme), model_(model) {}

    TPermaModel* Model() const { return model_; }
    void InitTableMetadatas(TPermaTableMetadatas* tableMetadatas) override;

private:
    TPermaModel* model_;
};

}  // namespace corvix
