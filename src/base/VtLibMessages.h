/*
 * Declares the message functions of the VtLibMessages unit. Each returns its text in the language
 * that is current when it is called, so a result kept across a language change stays in the old
 * language.
 */
#pragma once

#include <QString>

// Messages of the unit, each in the current language.
namespace corvix::VtLibMessages {

QString IMMAGINI_NON_COMPATIBILI();
QString FILE_NOT_FOUND();
QString ERR_MAX_LENGTH();
QString ERR_NUM_VALUES();
// The seven weekday abbreviations, Sunday through Saturday.
QString GIORNO_DO();
QString GIORNO_LU();
QString GIORNO_MA();
QString GIORNO_ME();
QString GIORNO_GI();
QString GIORNO_VE();
QString GIORNO_SA();
QString TIME_LABEL();
QString LAYOUT_CAMPI();
QString IMAGE_NOT_FOUND();
QString ERR_NO_CHANGE_DIR();
QString ERR_READONLY_FIELD();
QString ERR_NO_EDITING_DATASET();
QString STR_SEARCH();
QString STR_SEARCH_VALUE();
QString STR_SEARCH_KEYS();
QString STR_SEARCH_OPTIONS();
QString STR_CASE_SENSITIVE();
QString STR_EXACT_MATCH();
QString STR_OPTIONS();
QString STR_SELECT();
QString STR_ABOUT();
// Holds four integer placeholders for the caller to fill.
QString STR_VERSION();
QString STR_MEMORY_AVAIL();
QString STR_ORE();
QString STR_MINUTI();
QString STR_SECONDI();
QString CHANGE_STYLE();
QString ERR_OP_INTERROTTA();
// A whole number outside the integers' range.
QString ERR_INTEGER_RANGE();

}  // namespace corvix::VtLibMessages
