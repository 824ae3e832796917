#pragma once

#include <QString>

namespace corvix {
class TObject;
}

// Messages of the unit, each in the current language.
namespace corvix::VtCommonMessages {

QString STR_YES();
QString STR_NO();
QString STR_OK();
QString STR_CANCEL();
QString STR_ABORT();
QString STR_RETRY();
QString STR_IGNORE();
QString STR_ALL();
QString STR_NOTOALL();
QString STR_YESTOALL();
QString STR_HELP();
QString STR_WARNING();
QString STR_ERROR();
QString STR_INFORMATION();
QString STR_CONFIRM();
QString STR_CLOSE();
QString STR_EXIT();
QString STR_ASK_TO_OPEN_FILE();
QString STR_MULTILINGUA();
QString ERRORE_DEFINIZIONE_CAMPO();
QString ERRORE_DBEXPRESS_CONNESSIONE();
QString FILE_NON_COMPATIBILE();
QString ERRORE_DBEXPRESS_AV();
QString ERRORE_NUM_CAMPI_DEFAULTRECORDS();
QString TIPO_CAMPO_NON_SUPPORTATO();
QString STRINGA_X_NON_NEL_FORMATO_Y();
QString VALORE_CAMPO_ERRATO();
QString ERR_TOPIC();
QString ERR_CREATE_TABLE();
QString ERR_COPY_DATA();
QString ERR_SWITCH_IDENTITY();
QString ERR_DELETE_TABLE();
QString ERR_CREATE_INDEX();
QString ERR_DELETE_INDEX();
QString ERR_SET_REF_INTEGRITY();
QString ERR_DROP_SQL_REF_INTEGRITY();
QString ERR_ADD_TRIGGER();
QString ERR_DROP_TRIGGER();
QString ERR_ADD_STORED_PROC();
QString ERR_DROP_PROCEDURE();
QString ERR_ADD_VIEW();
QString ERR_DROP_VIEW();
QString ERR_UPDATE();
QString ERR_KEY_VIOLATION();
QString ERR_DELETE_FILE();
QString ERR_COPY_FILE();
QString ERR_DRIVER_NOT_SUPPORTED();
QString ERR_EXEC_SCRIPT();
QString ERR_DROP_DEFAULT_VALUE();
QString ERR_SET_DEFAULT_VALUE();
QString ERR_DEFAULT_DICT_NOT_FOUND();
QString MESE_GEN();
QString MESE_FEB();
QString MESE_MAR();
QString MESE_APR();
QString MESE_MAG();
QString MESE_GIU();
QString MESE_LUG();
QString MESE_AGO();
QString MESE_SET();
QString MESE_OTT();
QString MESE_NOV();
QString MESE_DIC();
QString ERR_NO_DATASET();
QString ERR_BREAK();
QString EXPORTING_DATA();
QString IMPORTING_DATA();
QString PROPERTY_REQUIRED();
QString TEXT_FILTER();
QString XML_FILTER();
QString INI_FILTER();
QString EXT_FILES_FILTER();
QString ALL_FILES_FILTER();
QString ALL_IMAGES_FILTER();
QString ALL_DOCS_FILTER();
QString DEFAULT_DIALOG_TITLE();
QString SLibXML2NotIncluded();
QString UNSUPPORTED_FILE();
QString LOAD_CAPTION();
QString SAVE_CAPTION();
QString SHOW_CAPTION();
QString DELETE_CAPTION();
QString LOAD_FROM_FILE();
QString SAVE_TO_FILE();
QString SHOW_CONTENT();
QString DELETE_CONTENT();
QString LOOKUP_CAPTION();
QString CLEAR_CAPTION();
QString INPUT_VALUE_CAPTION();
QString ADD_ELEMENT();
QString REMOVE_ELEMENT();
QString DELETE_ALL();
QString OPEN_SELECTION();
QString ERR_VALUE_ALREADY_EXISTS();

// The name of month 1..12 in the language of the first call; empty for any other number.
QString GetMonthName(int month);
// Forgets the month names (the unit's finalisation).
void FinalizeMonthNames();

// Six upper-case hexadecimal digits: red (the lowest byte), green, blue; the highest byte is
// ignored.
QString ColorToRGBHex(int color);
// The reverse; a text that is not 6 characters long after trimming gives 0, a pair that is not
// hexadecimal raises EConvertError.
int RGBHexToColor(const QString& text);

// The value of a published string property; empty for a property of another kind or none.
QString GetStrPropIfPublished(TObject* component, const QString& propName);
// Sets a published string property (a short string keeps 255 characters); a property of
// another kind, or none, is left alone.
void SetStrPropIfPublished(TObject* component, const QString& propName, const QString& value);

// Widens the year of the process-wide short date format to four digits.
void SetFourDigitYearFormat();

}  // namespace corvix::VtCommonMessages
