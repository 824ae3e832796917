#pragma once

// The texts the designer's windows build in code, each in the current language; one with
// placeholders is filled in by calling it with its arguments.

#include "FormatText.h"

#include <QString>

namespace corvix::FDesignerMessages {

// "Tabella: %s": the caption of the field-list dialog of a table.
TMessageFormat<QString> MsgCaptionTabella();
// "Impossibile leggere il file %s: %s".
TMessageFormat<QString, QString> MsgErrLetturaLog();
// "Impossibile salvare il file %s: %s".
TMessageFormat<QString, QString> MsgErrScritturaLog();
// "Impossibile stampare: %s".
TMessageFormat<QString> MsgErrStampa();
// "Errore inatteso del programma: %s".
TMessageFormat<QString> MsgErrInatteso();

}  // namespace corvix::FDesignerMessages
