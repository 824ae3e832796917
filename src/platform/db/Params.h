/*
 * Declares the SQL parameter type and the ordered list that owns its parameters. TParam stores one
 * named, typed value, exposed through published properties and As/SetAs accessors. TParams hands
 * out raw pointers to parameters it keeps owning and turns ":Name" SQL into positional "?" text.
 */
#pragma once

// Parameters of SQL commands and stored procedures.

#include "DB.h"
#include "Object.h"

#include <memory>
#include <vector>

namespace corvix {

class TParams;

class TParam : public TPersistent {
    Q_GADGET
    CORVIX_CLASS
    CORVIX_PUBLISHED(QString, Name)
    CORVIX_PUBLISHED(corvix::db_enums::TFieldType, DataType)
    CORVIX_PUBLISHED(corvix::db_enums::TParamType, ParamType)
    CORVIX_PUBLISHED(QVariant, Value)
    CORVIX_PUBLISHED(int, Size)
    CORVIX_PUBLISHED(int, Precision)
    CORVIX_PUBLISHED(int, NumericScale)
public:
    QString Name() const { return name_; }
    void SetName(const QString& name) { name_ = name; }
    TFieldType DataType() const { return dataType_; }
    void SetDataType(TFieldType type) { dataType_ = type; }
    TParamType ParamType() const { return paramType_; }
    void SetParamType(TParamType type) { paramType_ = type; }
    int Size() const { return size_; }
    void SetSize(int size) { size_ = size; }
    int Precision() const { return precision_; }
    void SetPrecision(int value) { precision_ = value; }
    int NumericScale() const { return numericScale_; }
    void SetNumericScale(int value) { numericScale_ = value; }
    bool Bound() const { return bound_; }
    void SetBound(bool value) { bound_ = value; }
    // Null until the parameter is added to a TParams. Assign never changes it.
    TParams* Collection() const { return collection_; }

    QVariant Value() const { return value_; }
    // Setting a value binds the parameter; an unknown type takes the value's type.
    void SetValue(const QVariant& value);
    bool IsNull() const { return value_.isNull(); }
    void Clear();

    // On a null value this returns a null QString. The other As* getters return QVariant's
    // conversion default, such as 0, false or an empty array, for null or unconvertible values.
    QString AsString() const { return value_.isNull() ? QString() : value_.toString(); }
    void SetAsString(const QString& value) { SetTyped(ftString, value); }
    int AsInteger() const { return value_.toInt(); }
    void SetAsInteger(int value) { SetTyped(ftInteger, value); }
    qint64 AsLargeInt() const { return value_.toLongLong(); }
    // fromValue keeps the qint64 variant type, so a later SetValue inference would also give
    // ftLargeint.
    void SetAsLargeInt(qint64 value) { SetTyped(ftLargeint, QVariant::fromValue(value)); }
    double AsFloat() const { return value_.toDouble(); }
    void SetAsFloat(double value) { SetTyped(ftFloat, value); }
    // Currency shares the double storage of float; only the field type differs.
    double AsCurrency() const { return value_.toDouble(); }
    void SetAsCurrency(double value) { SetTyped(ftCurrency, value); }
    bool AsBoolean() const { return value_.toBool(); }
    void SetAsBoolean(bool value) { SetTyped(ftBoolean, value); }
    // Date-time values: days since 1899-12-30.
    double AsDateTime() const { return value_.toDouble(); }
    void SetAsDateTime(double value) { SetTyped(ftDateTime, value); }
    // Date, time and date-time all store the same double and differ only in field type.
    void SetAsDate(double value) { SetTyped(ftDate, value); }
    void SetAsTime(double value) { SetTyped(ftTime, value); }
    QByteArray AsBlob() const { return value_.toByteArray(); }
    void SetAsBlob(const QByteArray& value) { SetTyped(ftBlob, value); }
    void SetAsMemo(const QString& value) { SetTyped(ftMemo, value); }

    // Takes name, type and value of a field's current record.
    void AssignField(TField* field);
    void AssignFieldValue(TField* field, const QVariant& value);
    void Assign(const TPersistent* source) override;
    bool IsEqual(const TParam& other) const;

private:
    // Lets TParams set collection_ when it adds a parameter.
    friend class TParams;
    void SetTyped(TFieldType type, const QVariant& value);

    // Non-owning back-pointer to the list that holds this parameter.
    TParams* collection_ = nullptr;
    QString name_;
    TFieldType dataType_ = ftUnknown;
    TParamType paramType_ = ptUnknown;
    QVariant value_;
    int size_ = 0;
    int precision_ = 0;
    int numericScale_ = 0;
    // Set by every value setter and AssignField. Clear() does not reset it.
    bool bound_ = false;
};

class TParams : public TPersistent {
    Q_GADGET
    CORVIX_CLASS
public:
    TParams() = default;
    TParams(const TParams& other);
    TParams& operator=(const TParams& other);
    ~TParams() override;

    int Count() const { return static_cast<int>(items_.size()); }
    // at() throws std::out_of_range for an index outside 0..Count()-1.
    TParam* Items(int index) const { return items_.at(index).get(); }
    TParam* operator[](int index) const { return Items(index); }
    TParam* AddParameter();
    TParam* CreateParam(TFieldType type, const QString& name, TParamType paramType);
    TParam* FindParam(const QString& name) const;
    // Raises "Parameter '%s' not found".
    TParam* ParamByName(const QString& name) const;
    QVariant ParamValues(const QString& name) const { return ParamByName(name)->Value(); }
    // Goes through SetValue, so the type is inferred only while it is still ftUnknown.
    void SetParamValues(const QString& name, const QVariant& value) { ParamByName(name)->SetValue(value); }
    void AddParam(std::unique_ptr<TParam> param);
    void RemoveParam(TParam* param);
    // Destroys every parameter; earlier pointers to them dangle.
    void Clear() { items_.clear(); }
    // Copies the values of the parameters of the same names.
    void AssignValues(const TParams& source);
    void Assign(const TPersistent* source) override;
    bool IsEqual(const TParams& other) const;
    // Collects the ":Name" parameters of an SQL text (quoted texts and "::" skipped); with
    // doCreate the parameters are (re)made in order. Returns the text with each parameter
    // replaced by "?".
    QString ParseSQL(const QString& sql, bool doCreate);

private:
    std::vector<std::unique_ptr<TParam>> items_;
};

}  // namespace corvix
