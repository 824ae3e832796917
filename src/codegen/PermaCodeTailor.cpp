/*
 * Creates the members a class needs for one attribute: a field, a value property with its
 * accessors, a count property and container methods for arrays, each routine holding a one-line
 * Pascal body built from the attribute's names. Each member the tailor creates is recorded through
 * a link that yields null once the object is gone. Apply first removes whatever the last Apply
 * made, so calling it again replaces the members rather than adding to them. Without a host class,
 * the methods and routines are held in owned_ and freed by the tailor itself.
 */
#include "PermaCodeTailor.h"

#include "PermaCodeClasses.h"
#include "PermaCodeRoutines.h"
#include "PermaCodeSections.h"

namespace corvix {

namespace {

// The order in which Apply creates container methods, whatever order methodTypes_ has its flags
// in.
const TPermaCodeContainerMethodType methodTypes[] = {mtAdd, mtClear, mtDelete, mtIndexOf, mtInsert, mtRemove};

// The name of the operation called on the container field, for example "IndexOf" for mtIndexOf.
QString ContainerOperation(TPermaCodeContainerMethodType type)
{
    switch (type) {
    case mtAdd: return QStringLiteral("Add");
    case mtClear: return QStringLiteral("Clear");
    case mtDelete: return QStringLiteral("Delete");
    case mtIndexOf: return QStringLiteral("IndexOf");
    case mtInsert: return QStringLiteral("Insert");
    case mtRemove: return QStringLiteral("Remove");
    }
    return {};
}

// Each call replaces the link with a new one, so an earlier link made into the same holder is
// dropped.
void Remember(std::unique_ptr<TPermaCodeObjectLink>& link, TPermaCodeObject* object)
{
    link = std::make_unique<TPermaCodeObjectLink>(nullptr);
    link->SetInstance(object);
}

// Null both for an empty holder and for a link whose object has been freed.
TPermaCodeObject* Live(const std::unique_ptr<TPermaCodeObjectLink>& link)
{
    return link ? link->LinkedInstance() : nullptr;
}

// Frees a member made by the tailor: its routine or accessors go with it.
void Destroy(std::unique_ptr<TPermaCodeObjectLink>& link)
{
    TPermaCodeObject* object = Live(link);
    link.reset();
    // When no owner is left to free the object, it stays where it is; objects held in owned_ are
    // freed by the caller after this.
    if (!object)
        return;
    if (TPermaCodeObject* owner = object->Owner())
        owner->DestroyObject(object);
}

}  // namespace

// Every container method type is chosen until SetMethodTypes changes it.
TPermaCodeAttributeTailor::TPermaCodeAttributeTailor(TPermaCodeAttribute* attribute)
    : attribute_(attribute), methodTypes_(mtAdd | mtClear | mtDelete | mtIndexOf | mtInsert | mtRemove)
{}

TPermaCodeAttributeTailor::~TPermaCodeAttributeTailor()
{
    // Links first: the owned members may be among their instances.
    field_.reset();
    valueProp_.reset();
    countProp_.reset();
    methods_.clear();
    // Methods before their routines.
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it)
        it->reset();
}

void TPermaCodeAttributeTailor::SetMethodTypes(TPermaCodeContainerMethodTypes value)
{
    // Changed is signalled only when the value actually differs.
    if (value != methodTypes_) {
        methodTypes_ = value;
        Changed();
    }
}

void TPermaCodeAttributeTailor::SetIsArray(bool value)
{
    if (value != isArray_) {
        isArray_ = value;
        Changed();
    }
}

void TPermaCodeAttributeTailor::SetReadOnly(bool value)
{
    if (value != readOnly_) {
        readOnly_ = value;
        Changed();
    }
}

TPermaCodeField* TPermaCodeAttributeTailor::Field() const
{
    return static_cast<TPermaCodeField*>(Live(field_));
}

TPermaCodeProperty* TPermaCodeAttributeTailor::ValueProp() const
{
    return static_cast<TPermaCodeProperty*>(Live(valueProp_));
}

TPermaCodeProperty* TPermaCodeAttributeTailor::CountProp() const
{
    return static_cast<TPermaCodeProperty*>(Live(countProp_));
}

// Null when Apply made no method of that type, or when the method has since been freed.
TPermaCodeMethod* TPermaCodeAttributeTailor::MethodByType(TPermaCodeContainerMethodType methodType) const
{
    // A linear search; methods_ holds at most one entry per type, since Apply clears it before
    // refilling it.
    for (const auto& [type, link] : methods_)
        if (type == methodType)
            return static_cast<TPermaCodeMethod*>(Live(link));
    return nullptr;
}

QList<TPermaCodeMethod*> TPermaCodeAttributeTailor::LiveMethods() const
{
    QList<TPermaCodeMethod*> list;
    for (const auto& entry : methods_)
        if (TPermaCodeObject* method = Live(entry.second))
            list.append(static_cast<TPermaCodeMethod*>(method));
    return list;
}

// With field FItems, an array gives "FItems[Index]" and any other attribute gives "FItems.Value".
QString TPermaCodeAttributeTailor::FieldValueName() const
{
    return FieldName() + (isArray_ ? QStringLiteral("[Index]") : QStringLiteral(".Value"));
}

QString TPermaCodeAttributeTailor::CountGetterCode() const
{
    return QStringLiteral("Result := %1.Count;").arg(FieldName());
}

QString TPermaCodeAttributeTailor::ValueGetterCode() const
{
    // Code set on the attribute takes precedence over the generated body.
    if (!attribute_->ValueGetterCode().isEmpty())
        return attribute_->ValueGetterCode();
    QString value = FieldValueName();
    // An enum is cast to its enum type by name around the stored value, and a complex type is cast
    // with "as": for an array of TItem held in FItems this gives "Result := FItems[Index] as
    // TItem;".
    if (attribute_->IsEnum())
        value = attribute_->Metadata()->EnumName() + u'(' + value + u')';
    if (attribute_->IsComplex())
        value += QStringLiteral(" as ") + attribute_->PropTypeName();
    return QStringLiteral("Result := ") + value + u';';
}

QString TPermaCodeAttributeTailor::ValueSetterCode() const
{
    if (!attribute_->ValueSetterCode().isEmpty())
        return attribute_->ValueSetterCode();
    // An enum is stored through Ord, for example "FColor.Value := Ord(Value);".
    return FieldValueName() + QStringLiteral(" := ") +
           (attribute_->IsEnum() ? QStringLiteral("Ord(Value)") : QStringLiteral("Value")) + u';';
}

// Owned members are freed through their owners first, then the objects the tailor holds itself, in
// reverse order so that each method goes before the routine pushed ahead of it.
void TPermaCodeAttributeTailor::RemoveMembers()
{
    Destroy(field_);
    Destroy(valueProp_);
    Destroy(countProp_);
    for (auto& entry : methods_)
        Destroy(entry.second);
    methods_.clear();
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it)
        it->reset();
    owned_.clear();
}

TPermaCodeMethod* TPermaCodeAttributeTailor::NewMethod(const QString& name, TPermaCodeVisibility visibility)
{
    TPermaCodeClass* host = HostClass();
    TPermaCodeModule* module = host ? host->Module() : nullptr;
    // With a host, the class makes the method and the implementation section of its module makes
    // the routine; otherwise both are new free objects. The unique_ptrs hold them until it is
    // settled who keeps them.
    std::unique_ptr<TPermaCodeMethod> method(host ? host->AddMethod(visibility) : new TPermaCodeMethod());
    method->SetVisibility(visibility);
    std::unique_ptr<TPermaCodeProc> proc(module ? module->ImplementationSection()->AddProc() : new TPermaCodeProc());
    // The routine carries the qualified name, for example "TOrder.GetItems" for host TOrder, while
    // the method keeps the bare name.
    proc->SetName(host ? host->Name() + u'.' + name : name);
    method->SetName(name);
    method->ProcLink()->SetInstance(proc.get());
    // The routine is pushed before the method, so the reverse-order frees in RemoveMembers and the
    // destructor release the method first.
    if (!module)
        owned_.push_back(std::move(proc));
    else
        proc.release();
    TPermaCodeMethod* result = method.get();
    if (!host)
        owned_.push_back(std::move(method));
    else
        method.release();
    return result;
}

TPermaCodeMethod* TPermaCodeAttributeTailor::NewAccessor(const QString& name, const QString& resultType, bool setter,
                                                         const QString& code)
{
    // Accessors are always private, whatever visibility the attribute has.
    TPermaCodeMethod* method = NewMethod(name, viPrivate);
    auto* proc = static_cast<TPermaCodeProc*>(method->Proc());
    TPermaCodePrototype* header = proc->Header();
    header->SetResultTypeName(resultType);
    // Array accessors take the element index as their first parameter.
    if (isArray_)
        header->AddParameter(QStringLiteral("Index"), QStringLiteral("Integer"));
    if (setter) {
        const QString type = attribute_->PropTypeName();
        // A string value is passed as const; every other type is passed by value.
        header->AddParameter(QStringLiteral("Value"), type,
                             type == QStringLiteral("string") ? poConst : TPermaCodeParameterOptions());
    }
    proc->Body()->Lines()->Add(code);
    // The prototype is refreshed only after the routine's header has all its parameters.
    method->UpdatePrototype();
    return method;
}

TPermaCodeProperty* TPermaCodeAttributeTailor::NewProperty(const QString& name, const QString& typeName)
{
    // HostClass must not be null; Apply calls this only inside its host branch.
    TPermaCodeProperty* property = HostClass()->AddProperty(attribute_->Visibility());
    property->SetName(name);
    property->SetTypeName(typeName);
    return property;
}

TPermaCodeMethod* TPermaCodeAttributeTailor::CreateMethod(TPermaCodeContainerMethodType methodType)
{
    TPermaCodeMethod* method = NewMethod(attribute_->MethodName(methodType), attribute_->Visibility());
    auto* proc = static_cast<TPermaCodeProc*>(method->Proc());
    TPermaCodePrototype* header = proc->Header();
    QString code;
    // Add, IndexOf and Remove return Integer, so their body assigns Result.
    if (methodType == mtAdd || methodType == mtIndexOf || methodType == mtRemove) {
        header->SetResultTypeName(QStringLiteral("Integer"));
        code = QStringLiteral("Result := ");
    }
    code += FieldName() + u'.' + ContainerOperation(methodType);
    QStringList names;
    // For mtInsert with field FItems, singular Item and type TItem, the header becomes (Index:
    // Integer; Item: TItem) and the body becomes "FItems.Insert(Index, Item);"; mtClear takes no
    // parameters and gives "FItems.Clear;".
    if (methodType == mtDelete || methodType == mtInsert) {
        header->AddParameter(QStringLiteral("Index"), QStringLiteral("Integer"));
        names.append(QStringLiteral("Index"));
    }
    if (methodType != mtClear && methodType != mtDelete) {
        header->AddParameter(SingularName(), attribute_->PropTypeName());
        names.append(SingularName());
    }
    if (!names.isEmpty())
        code += u'(' + names.join(QStringLiteral(", ")) + u')';
    proc->Body()->Lines()->Add(code + u';');
    method->UpdatePrototype();
    return method;
}

void TPermaCodeAttributeTailor::Apply()
{
    // Clears the previous Apply's members, so repeated calls never duplicate them.
    RemoveMembers();
    TPermaCodeClass* host = HostClass();
    if (host) {
        // Each member is made only when the attribute finds none of its own, and only members made
        // here are remembered for removal.
        if (!attribute_->FindField()) {
            TPermaCodeField* field = host->AddField(viDefault);
            field->SetName(FieldName());
            // The registered attribute class, else the framework's class of the type's name.
            const QString className = attribute_->Metadata()->GetAttributeClassName();
            field->SetTypeName(className.isEmpty() ? QStringLiteral("TPerma") + attribute_->AttributeTypeName()
                                                   : className);
            Remember(field_, field);
        }
        if (!attribute_->FindValueProp()) {
            const QString type = attribute_->PropTypeName();
            TPermaCodeProperty* property = NewProperty(attribute_->ValuePropName(), type);
            property->SetIsArray(isArray_);
            Remember(valueProp_, property);
            property->SetGetter(NewAccessor(QStringLiteral("Get") + property->Name(), type, false, ValueGetterCode()));
            // A read-only attribute gets a getter only.
            if (!readOnly_)
                property->SetSetter(NewAccessor(QStringLiteral("Set") + property->Name(), {}, true, ValueSetterCode()));
        }
        if (isArray_ && !attribute_->FindCountProp()) {
            // isArray_ is false while the count property is built, so its getter gets no Index
            // parameter; Finally restores it even when something throws.
            const bool array = std::exchange(isArray_, false);
            const auto restore = Finally([&] { isArray_ = array; });
            TPermaCodeProperty* property = NewProperty(attribute_->CountPropName(), QStringLiteral("Integer"));
            Remember(countProp_, property);
            property->SetGetter(NewAccessor(QStringLiteral("Get") + property->Name(), QStringLiteral("Integer"), false,
                                            CountGetterCode()));
        }
    }
    // A class gets container methods only for an array attribute; without a host, the methods are
    // still made and kept by the tailor.
    if (host && !isArray_)
        return;
    for (const TPermaCodeContainerMethodType type : methodTypes)
        if (methodTypes_.testFlag(type)) {
            // The entry is added before CreateMethod runs, and Remember then links it to the new
            // method.
            methods_.emplace_back(type, nullptr);
            Remember(methods_.back().second, CreateMethod(type));
        }
}

}  // namespace corvix

// The meta-objects of this unit compile here, apart from other units that share enumerator names.
#include "moc_PermaCodeTailor.cpp"
