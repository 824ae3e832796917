/*
 * Each function returns one message of the export unit through the TMessageUnit
 * "VtExportMessages", giving its key, its Italian text and its English text. The first four return
 * plain texts whose %s slots the caller fills; the last two return TMessageFormat objects typed by
 * the QString arguments they take, in slot order.
 */
#include "VtExportMessages.h"

#include "VtMessageTranslator.h"

namespace corvix::VtExportMessages {

namespace {

constexpr TMessageUnit Message(u"VtExportMessages");

}  // namespace

QString INVALID_SHEET_NAME()
{
    return Message(u"INVALID_SHEET_NAME",
                   u"Nome di foglio \"%s\" non valido (da 1 a 31 caratteri, nessuno di []:*?/\\)",
                   u"Invalid sheet name \"%s\" (1 to 31 characters, none of []:*?/\\)");
}
QString SHEET_NOT_FOUND()
{
    return Message(u"SHEET_NOT_FOUND", u"Foglio \"%s\" non trovato nel file \"%s\"",
                   u"Sheet \"%s\" not found in file \"%s\"");
}
QString INVALID_WORKBOOK()
{
    return Message(u"INVALID_WORKBOOK", u"Il file \"%s\" non è una cartella di lavoro leggibile: %s",
                   u"File \"%s\" is not a readable workbook: %s");
}
QString INVALID_XML_CHAR()
{
    return Message(u"INVALID_XML_CHAR", u"Il campo \"%s\" contiene il carattere U+%s, che XML non ammette",
                   u"Field \"%s\" holds the character U+%s, which XML cannot hold");
}

// The two QString types match the two %s slots in order: the workbook file first, then the reason.
TMessageFormat<QString, QString> WORKBOOK_NOT_WRITTEN()
{
    return Message.Format<QString, QString>(u"WORKBOOK_NOT_WRITTEN",
                                            u"Impossibile scrivere la cartella di lavoro \"%s\": %s",
                                            u"Cannot write workbook \"%s\": %s");
}
TMessageFormat<QString, QString, QString> INVALID_CELL_VALUE()
{
    return Message.Format<QString, QString, QString>(u"INVALID_CELL_VALUE", u"Cella %s del foglio \"%s\": %s",
                                                     u"Cell %s of sheet \"%s\": %s");
}

}  // namespace corvix::VtExportMessages
