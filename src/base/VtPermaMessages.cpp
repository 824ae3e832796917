#include "VtPermaMessages.h"

#include "VtMessageTranslator.h"

namespace corvix::VtPermaMessages {

namespace {

constexpr TMessageUnit Message(u"VtPermaMessages");

}  // namespace

QString STR_ID_DESC()
{
    return Message(u"STR_ID_DESC", u"Codice", u"Id");
}
QString STR_DX_DESC()
{
    return Message(u"STR_DX_DESC", u"Descrizione", u"Description");
}
QString ERR_CLASSE_RIF()
{
    return Message(u"ERR_CLASSE_RIF",
                   u"Errato riferimento alla classe %s per la proprietà %s di tipo %s. Correggere la definizione!",
                   u"Wrong reference to class %s for the property %s of type %s. Correct definition!");
}
QString ERR_SELECT()
{
    return Message(u"ERR_SELECT", u"Criterio di selezione non ancora implementato!",
                   u"Selection criteria not yet impemented!");
}
QString FILTER_XML()
{
    return Message(u"FILTER_XML", u"Oggetti o Dati in formato XML (*.xml)|*.xml",
                   u"Objects or data in XML format (*.xml)|*.xml");
}
QString IMPORT_TITLE()
{
    return Message(u"IMPORT_TITLE", u"Importazione Dati in formato XML", u"Import data in XML format");
}
QString EXPORT_TITLE()
{
    return Message(u"EXPORT_TITLE", u"Esportazione Dati in formato XML", u"Export data in XML format");
}
QString ERR_ID_NOT_FOUND()
{
    return Message(u"ERR_ID_NOT_FOUND", u"Non esiste %s avente codice \"%s\"", u"A %s with \"%s\" id doesn't exists");
}
QString ERR_FIELD_REQUIRED()
{
    return Message(u"ERR_FIELD_REQUIRED", u"Il campo \"%s\" è obbligatorio!", u"Field \"%s\" is required!");
}
QString ERR_STORE_OBJECT()
{
    return Message(u"ERR_STORE_OBJECT", u"Errore durante la memorizzazione dell'oggetto %s('%s'): \"%s\"",
                   u"Error storing the object %s('%s'): \"%s\"");
}
QString ERR_INTEGER_MIN_MAX()
{
    return Message(u"ERR_INTEGER_MIN_MAX", u"Il campo \"%s\" eccede i limiti! Valore minimo: %d; Valore massimo: %d",
                   u"Field \"%s\" exceed limits! Min value: %d; Max value: %d");
}
QString ERR_FLOAT_MIN_MAX()
{
    return Message(u"ERR_FLOAT_MIN_MAX",
                   u"Il campo \"%s\" eccede i limiti! Valore minimo: %8.2f; Valore massimo: %8.2f",
                   u"Field \"%s\" exceed limits! Min value: %8.2f; Max value: %8.2f");
}
QString ERR_DATE_MIN_MAX()
{
    return Message(u"ERR_DATE_MIN_MAX", u"Il campo \"%s\" eccede i limiti! Data minima: %s; Data massima: %s",
                   u"Field \"%s\" exceed limits! Min date: %s; Max date: %s");
}
QString ERR_STRING_TOO_LONG()
{
    return Message(u"ERR_STRING_TOO_LONG", u"Il campo \"%s\" supera la lunghezza massima di %d caratteri!",
                   u"Field \"%s\" exceeds the maximum length of %d characters!");
}
QString ERR_UNIDIR_DATASET()
{
    return Message(u"ERR_UNIDIR_DATASET", u"Operazione non disponibile su un selector unidirezionale",
                   u"Operation not allowed on an unidirectional selector");
}
TMessageFormat<QString, QString> ERR_ROLLBACK_FAILED()
{
    return Message.Format<QString, QString>(u"ERR_ROLLBACK_FAILED", u"%s\nAnche l'annullamento non è riuscito: %s",
                                            u"%s\nThe rollback failed too: %s");
}

}  // namespace corvix::VtPermaMessages
