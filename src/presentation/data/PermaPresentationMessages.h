#pragma once

// The messages of the object datasets: fixed texts, filled in by PermaMessage (in English, from
// PermaPresentationMessages.cpp, unless the current language is Italian); those that wrap
// the text of an error met on a field are in the current language, as that text is.

#include "FormatText.h"

#include <QString>

namespace corvix::presmsg {

// "Errore di scrittura del valore '%s' nel campo %s: %s" (the value, the field's label, the cause).
TMessageFormat<QString, QString, QString> MsgErrScritturaCampo();
// "Errore di lettura del valore del campo '%s': %s" (the field's label, the cause).
TMessageFormat<QString, QString> MsgErrLetturaCampo();
// "il valore non corrisponde a nessun oggetto di classe %s" (the class an object-typed property
// takes): a number that is no live object of that class.
TMessageFormat<QString> MsgErrNessunOggetto();

inline constexpr char16_t SAccessorClassNotFound[] = u"Classe di accesso non trovata per la classe %s ";
inline constexpr char16_t SSubjectUnassigned[] = u"Subject unassigned";
inline constexpr char16_t SExposerChanged[] = u"Non è possibile effettuare questa operazione su un Exposer cambiato";
inline constexpr char16_t SUnicodeMismatch[] =
    u"Errore: Unicode dell'exposer non corrisponde a Unicode del connector in uso.";
inline constexpr char16_t SObjectNotFoundAtRecord[] = u"Critical error: object not found at record n.%d!";
inline constexpr char16_t SInvalidMasterDataSet[] = u"Master dataset non valido, classe %s. Classe %s richiesta.";
inline constexpr char16_t SNotPublishedProperty[] = u"%s non è una proprietà pubblicata dell'oggetto";
// The blob streams of object datasets are registered by the unit that makes them.
inline constexpr char16_t SNoBlobStream[] = u"Field '%s': no blob stream is registered for object datasets";

}  // namespace corvix::presmsg
