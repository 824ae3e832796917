#pragma once

// The unit maker: writes Object Pascal model units, their resource unit and child units.

#include <QObject>
#include <QString>

namespace corvix {

namespace vtunitmaker_enums {
Q_NAMESPACE

enum TPOAttributeType {
    atUnknown,
    atInteger,
    atFloat,
    atCurrency,
    atBoolean,
    atString,
    atDateTime,
    atBlob,
    atMemo,
    atGraphic,
    atPart,
    atReference,
    atParts,
    atReferences
};
Q_ENUM_NS(TPOAttributeType)

enum TAttributeTranslate { atNone, atMasterField, atTranslateField };
Q_ENUM_NS(TAttributeTranslate)

enum TDescPropertyType { dpDisplayLabel, dpEditCaption, dpColumnTitle };
Q_ENUM_NS(TDescPropertyType)

enum TAttributeMethod {
    amReadMethod,
    amReadCountMethod,
    amWriteMethod,
    amAddMethod,
    amClearMethod,
    amDeleteMethod,
    amIndexOfMethod,
    amInsertMethod,
    amRemoveMethod
};
Q_ENUM_NS(TAttributeMethod)

enum TContentOperation { coAdd, coRemove, coDispose, coAssign };
Q_ENUM_NS(TContentOperation)

}  // namespace vtunitmaker_enums

using namespace vtunitmaker_enums;

// The first character of the name, then the prefix, then the rest ("TFunction", "Qx": "TQxFunction").
QString InsertClassPrefix(const QString& name, const QString& prefix);

}  // namespace corvix
