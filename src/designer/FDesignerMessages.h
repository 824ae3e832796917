#pragma once

// The texts the designer's windows build in code, each in the current language.

#include <QString>

namespace corvix::FDesignerMessages {

// "Tabella: %s": the caption of the field-list dialog of a table.
QString MsgCaptionTabella();
// "Impossibile leggere il file %s: %s".
QString MsgErrLetturaLog();
// "Impossibile salvare il file %s: %s".
QString MsgErrScritturaLog();
// "Impossibile stampare: %s".
QString MsgErrStampa();
// "Errore inatteso del programma: %s".
QString MsgErrInatteso();

}  // namespace corvix::FDesignerMessages
