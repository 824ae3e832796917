#pragma once

// Trace routines that the business objects, controls and actions call; they do nothing.

#include <QString>

namespace corvix {

inline void TraceSendText(const QString& caption, const QString& value, int = 0) {}
inline void TraceObject(const QString& methodName, const void* object, int = 0) {}
inline void TraceEnterMethod(const void* object, const QString& name) {}
inline void TraceExitMethod(const void* object, const QString& name) {}

}  // namespace corvix
