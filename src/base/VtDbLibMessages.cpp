/*
 * Each public function returns one message of the database library in the current language, as a
 * format template whose %d and %s placeholders callers fill through Format. Every call goes
 * through Message, which hands GetTranslatedMessage the unit identifier, the message identifier
 * and both built-in texts (Italian and English). Nothing is cached here, so each call looks the
 * text up again and follows a change of language.
 */
#include "VtDbLibMessages.h"

#include "VtMessageTranslator.h"

namespace corvix::VtDbLib {

namespace {

// The unit identifier sent with every message identifier, so that this library's messages are
// looked up under one name.
constexpr char16_t kIDFile[] = u"VtDbLib";

// The text of one message of this unit in the current language.
QString Message(const char16_t* idMessage, const char16_t* italianText, const char16_t* englishText)
{
    // Both built-in texts go with the two identifiers, and GetTranslatedMessage decides what is
    // returned. The UTF-16 literals are converted to QString on each call.
    return GetTranslatedMessage(QString::fromUtf16(kIDFile), QString::fromUtf16(idMessage),
                                QString::fromUtf16(italianText), QString::fromUtf16(englishText));
}

}  // namespace

// The placeholder order is part of each message and must match the callers' argument lists. This
// one takes the field index, then the dictionary name, then the database name, as CompareFieldDefs
// passes them.
QString ERR_NOME_CAMPO_DIVERSO() { return Message(u"ERR_NOME_CAMPO_DIVERSO", u"Nome del campo n.%d diverso: dizionario:%s; Database:%s", u"Field name n.%d differs: dictionary:%s; Database:%s"); }
QString ERR_DIM_CAMPO_DIVERSA() { return Message(u"ERR_DIM_CAMPO_DIVERSA", u"Dimensione del campo %s diverso: dizionario:%d; Database:%d", u"Size of field %s differs: dictionary:%d; Database:%d"); }
QString ERR_PREC_CAMPO_DIVERSA() { return Message(u"ERR_PREC_CAMPO_DIVERSA", u"Precisione del campo %s diverso: dizionario:%d; Database:%d", u"Precision of field %s differs: dictionary:%d; Database:%d"); }
QString ERR_TIPO_CAMPO_DIVERSO() { return Message(u"ERR_TIPO_CAMPO_DIVERSO", u"Tipo del campo %s diverso: dizionario:%s; Database:%s", u"Type of field %s differs: dictionary:%s; Database:%s"); }
QString ERR_OBBL_CAMPO_DIVERSO() { return Message(u"ERR_OBBL_CAMPO_DIVERSO", u"Obbligatorietà del campo %s diverso: dizionario:%s; Database:%s", u"Requirement of field %s differs: dictionary:%s; Database:%s"); }
QString ERR_DEFAULT_CAMPO_DIVERSO() { return Message(u"ERR_DEFAULT_CAMPO_DIVERSO", u"Valore di default del campo %s diverso: dizionario:'%s'; Database:'%s'", u"Default value for field %s differs: dictionary:'%s'; Database:'%s'"); }
QString ERR_NUM_CAMPI_DIVERSI() { return Message(u"ERR_NUM_CAMPI_DIVERSI", u"Numero dei campi diversi: dizionario:%d; Database:%d", u"Number of fields differs: dictionary:%d; Database:%d"); }
// A heading without placeholders. CheckFieldDefsEqual adds a line break and the collected
// differences after it.
QString ERR_STRUTTURA_CAMPI_DIVERSA() { return Message(u"ERR_STRUTTURA_CAMPI_DIVERSA", u"Struttura dei campi diversa:", u"Fields structure differs:"); }
QString ERR_NOME_INDICE_DIVERSO() { return Message(u"ERR_NOME_INDICE_DIVERSO", u"Nome dell'indice diverso: dizionario:%s; Database:%s", u"Index name differs: dictionary:%s; Database:%s"); }
QString ERR_CAMPI_INDICE_DIVERSI() { return Message(u"ERR_CAMPI_INDICE_DIVERSI", u"Campi dell'indice n.%d diversi: dizionario:%s; Database:%s", u"Fields of index n.%d are different: dictionary:%s; Database:%s"); }
QString ERR_OPZIONI_INDICE_DIVERSE() { return Message(u"ERR_OPZIONI_INDICE_DIVERSE", u"Opzioni dell'indice %s diverse: dizionario:%s; Database:%s", u"Options of index %s are different: dictionary:%s; Database:%s"); }
QString ERR_NUM_INDICI_DIVERSI() { return Message(u"ERR_NUM_INDICI_DIVERSI", u"Numero degli indici diversi: dizionario:%d; Database:%d", u"Numer of indexes differs: dictionary:%d; Database:%d"); }
QString ERR_STRUTTURA_INDICI_DIVERSA() { return Message(u"ERR_STRUTTURA_INDICI_DIVERSA", u"Struttura degli indici diversa:", u"Indexes structure differs:"); }
QString ERR_CAMPO_NON_TROVATO() { return Message(u"ERR_CAMPO_NON_TROVATO", u"Campo %s non trovato nella tabella del database", u"Field %s not found in the table into database"); }
QString ERR_INDICE_NON_TROVATO() { return Message(u"ERR_INDICE_NON_TROVATO", u"Indice %s non trovato nel database", u"Index %s not found into database"); }
QString ERR_RICERCA_FALLITA() { return Message(u"ERR_RICERCA_FALLITA", u"Corrispondenza non trovata!", u"Pattern not found!"); }
// Takes a record count first and then a table name, which is shown in double quotes.
QString STR_RECORD_AGGIORNATI() { return Message(u"STR_RECORD_AGGIORNATI", u"Aggiornati %d records della tabella \"%s\"", u"Updated %d records of table \"%s\""); }

}  // namespace corvix::VtDbLib
