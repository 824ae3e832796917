/*
 * Implements query parameters and the list that owns them, used to bind values into SQL commands.
 * A TParam holds a name, field type, direction, value and a bound flag. Its typed setters force
 * the field type, while SetValue infers the type from the QVariant only while it is still unknown.
 * TParams owns its parameters through unique pointers and points each one back at itself when
 * added. It finds parameters by case-insensitive name and deep-copies them on copy or Assign.
 * ParseSQL scans SQL text, replaces each ":Name" outside quotes with "?", and can rebuild the list
 * in order of appearance.
 */
#include "Params.h"

#include "Fields.h"

namespace corvix {

namespace {

// Maps the variant's runtime type to a field type. Unsigned 32-bit and both 64-bit types become
// ftLargeint, so a UInt above INT_MAX is not typed as ftInteger. Unlisted types, including an
// invalid variant, give ftUnknown.
TFieldType TypeOfVariant(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool: return ftBoolean;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort: return ftInteger;
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return ftLargeint;
    case QMetaType::Double:
    case QMetaType::Float: return ftFloat;
    case QMetaType::QByteArray: return ftBlob;
    case QMetaType::QString: return ftString;
    default: return ftUnknown;
    }
}

}  // namespace

void TParam::SetValue(const QVariant& value)
{
    // The type is inferred only once. A parameter already typed, for example by CreateParam or
    // SetAsInteger, keeps that type even when given a QString.
    if (dataType_ == ftUnknown)
        dataType_ = TypeOfVariant(value);
    value_ = value;
    bound_ = true;
}

void TParam::SetTyped(TFieldType type, const QVariant& value)
{
    // Unlike SetValue, this always overwrites the type.
    dataType_ = type;
    value_ = value;
    bound_ = true;
}

void TParam::Clear()
{
    // Only the value is nulled; the type and bound_ stay, so IsNull() becomes true while Bound()
    // stays true.
    value_ = QVariant();
}

void TParam::AssignField(TField* field)
{
    // A null field leaves the parameter unchanged.
    if (!field)
        return;
    name_ = field->FieldName();
    dataType_ = field->DataType();
    size_ = field->Size();
    value_ = field->Value();
    bound_ = true;
}

void TParam::AssignFieldValue(TField* field, const QVariant& value)
{
    if (!field)
        return;
    // Unlike AssignField, this keeps the parameter's own name and takes the value from the caller
    // rather than the field.
    dataType_ = field->DataType();
    size_ = field->Size();
    value_ = value;
    bound_ = true;
}

void TParam::Assign(const TPersistent* source)
{
    const auto* param = dynamic_cast<const TParam*>(source);
    if (!param) {
        TPersistent::Assign(source);
        return;
    }
    // collection_ is not copied, so the target stays in whatever list it already belongs to.
    name_ = param->name_;
    dataType_ = param->dataType_;
    paramType_ = param->paramType_;
    value_ = param->value_;
    size_ = param->size_;
    precision_ = param->precision_;
    numericScale_ = param->numericScale_;
    bound_ = param->bound_;
}

bool TParam::IsEqual(const TParam& other) const
{
    // Size, precision, numeric scale and the owning list are ignored here.
    return name_ == other.name_ && dataType_ == other.dataType_ && paramType_ == other.paramType_ &&
           value_ == other.value_ && bound_ == other.bound_;
}

TParams::TParams(const TParams& other) : TPersistent(other)
{
    // Assign rebuilds every item through AddParameter, so each copy points back at this new list,
    // not at the source.
    Assign(&other);
}

TParams& TParams::operator=(const TParams& other)
{
    if (this != &other)
        Assign(&other);
    return *this;
}

TParams::~TParams() = default;

TParam* TParams::AddParameter()
{
    // The returned raw pointer stays owned by items_. It stays valid across vector growth, because
    // only the unique_ptr moves, until the parameter is removed or the list is cleared or
    // reassigned.
    auto param = std::make_unique<TParam>();
    param->collection_ = this;
    items_.push_back(std::move(param));
    return items_.back().get();
}

TParam* TParams::CreateParam(TFieldType type, const QString& name, TParamType paramType)
{
    TParam* param = AddParameter();
    param->SetName(name);
    param->SetDataType(type);
    param->SetParamType(paramType);
    return param;
}

TParam* TParams::FindParam(const QString& name) const
{
    // The first match wins, so among duplicate names only the earliest is found. ":id" and ":ID"
    // name the same parameter.
    for (const auto& param : items_)
        if (param->Name().compare(name, Qt::CaseInsensitive) == 0)
            return param.get();
    return nullptr;
}

TParam* TParams::ParamByName(const QString& name) const
{
    TParam* param = FindParam(name);
    if (!param)
        DatabaseError(DbMessage(dbmsg::SParameterNotFound, name));
    return param;
}

void TParams::AddParam(std::unique_ptr<TParam> param)
{
    param->collection_ = this;
    items_.push_back(std::move(param));
}

void TParams::RemoveParam(TParam* param)
{
    // Erasing destroys the parameter, so the caller's pointer dangles afterwards. A pointer not in
    // the list is ignored.
    for (auto it = items_.begin(); it != items_.end(); ++it)
        if (it->get() == param) {
            items_.erase(it);
            return;
        }
}

void TParams::AssignValues(const TParams& source)
{
    // Only names present in both lists are touched. The whole parameter is copied, not just its
    // value, so the type and the name's spelling also come from the source.
    for (const auto& param : source.items_)
        if (TParam* own = FindParam(param->Name())) {
            own->Assign(param.get());
            own->collection_ = this;
        }
}

void TParams::Assign(const TPersistent* source)
{
    const auto* params = dynamic_cast<const TParams*>(source);
    if (!params) {
        TPersistent::Assign(source);
        return;
    }
    // Needed because items_.clear() below would otherwise destroy the source items before they are
    // copied.
    if (params == this)
        return;
    // Any TParam pointers handed out earlier are destroyed here.
    items_.clear();
    for (const auto& param : params->items_)
        AddParameter()->Assign(param.get());
}

bool TParams::IsEqual(const TParams& other) const
{
    // The comparison is positional, so the same parameters in a different order compare unequal.
    if (Count() != other.Count())
        return false;
    for (int i = 0; i < Count(); ++i)
        if (!Items(i)->IsEqual(*other.Items(i)))
            return false;
    return true;
}

QString TParams::ParseSQL(const QString& sql, bool doCreate)
{
    // Without doCreate the list is untouched and only the text is rewritten.
    if (doCreate)
        items_.clear();
    QString result;
    result.reserve(sql.size());
    int i = 0;
    const int n = static_cast<int>(sql.size());
    while (i < n) {
        const QChar c = sql[i];
        // Quoted literals are copied verbatim with both quotes, so "'a:b'" yields no parameter. An
        // unterminated quote copies to the end of the text because of the qMin below.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int start = i++;
            while (i < n && sql[i] != c)
                ++i;
            i = qMin(i + 1, n);
            result += sql.mid(start, i - start);
            continue;
        }
        if (c == QLatin1Char(':')) {
            // A double colon, such as the cast in "x::int", passes through unchanged.
            if (i + 1 < n && sql[i + 1] == QLatin1Char(':')) {
                result += QStringLiteral("::");
                i += 2;
                continue;
            }
            int j = i + 1;
            QString name;
            // A quoted name such as :"My Param" yields the name My Param. Without a closing quote
            // the name stays empty and the colon is copied as plain text.
            if (j < n && (sql[j] == QLatin1Char('"') || sql[j] == QLatin1Char('\''))) {
                const QChar quote = sql[j];
                const int end = sql.indexOf(quote, j + 1);
                if (end > j) {
                    name = sql.mid(j + 1, end - j - 1);
                    j = end + 1;
                }
            } else {
                // For example "id=:cust.id$1 and" yields the name "cust.id$1".
                while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_') ||
                                 sql[j] == QLatin1Char('.') || sql[j] == QLatin1Char('$')))
                    ++j;
                name = sql.mid(i + 1, j - i - 1);
            }
            // A lone colon followed by a space or the end is emitted as-is. Each occurrence
            // creates its own parameter, so "a=:x or b=:x" gives two parameters named x and the
            // text "a=? or b=?".
            if (!name.isEmpty()) {
                if (doCreate)
                    CreateParam(ftUnknown, name, ptInput);
                result += QLatin1Char('?');
                i = j;
                continue;
            }
        }
        result += c;
        ++i;
    }
    return result;
}

}  // namespace corvix
