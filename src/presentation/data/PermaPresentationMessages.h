#pragma once

// The messages of the object datasets: fixed texts, filled in by PermaMessage.

namespace corvix::presmsg {

inline constexpr char16_t SAccessorClassNotFound[] = u"Classe di accesso non trovata per la classe %s ";
inline constexpr char16_t SSubjectUnassigned[] = u"Subject unassigned";

}  // namespace corvix::presmsg
