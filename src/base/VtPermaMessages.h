#pragma once

#include "FormatText.h"

#include <QString>

// Messages of the unit, each in the current language.
namespace corvix::VtPermaMessages {

QString STR_ID_DESC();
QString STR_DX_DESC();
QString ERR_CLASSE_RIF();
QString ERR_SELECT();
QString FILTER_XML();
QString IMPORT_TITLE();
QString EXPORT_TITLE();
QString ERR_ID_NOT_FOUND();
QString ERR_FIELD_REQUIRED();
// "Errore durante la memorizzazione dell'oggetto %s('%s'): \"%s\"" (class, Id, cause).
QString ERR_STORE_OBJECT();
QString ERR_INTEGER_MIN_MAX();
QString ERR_FLOAT_MIN_MAX();
QString ERR_DATE_MIN_MAX();
QString ERR_STRING_TOO_LONG();
QString ERR_UNIDIR_DATASET();
// A failed store whose rollback failed too: the store's error, then the rollback's.
TMessageFormat<QString, QString> ERR_ROLLBACK_FAILED();
// The journal of the changes an XML repository's store makes (the journal's file, the reason).
TMessageFormat<QString, QString> ERR_JOURNAL_WRITE();
// Another program stores in the folder.
TMessageFormat<QString> ERR_JOURNAL_BUSY();
// The folder put back after an interrupted store, and the changes undone.
TMessageFormat<QString, int> JOURNAL_RESTORED();
// An incomplete journal that changed nothing, thrown away.
TMessageFormat<QString> JOURNAL_DISCARDED();
// A journal another program is still writing, left alone.
TMessageFormat<QString> JOURNAL_IN_USE();
// The folder could not be put back (the folder, the reason, the journal kept).
TMessageFormat<QString, QString, QString> ERR_JOURNAL_RESTORE();
// A file changed or deleted by another program since this one last read or wrote it (the file).
TMessageFormat<QString> FILE_CHANGED_OUTSIDE();
TMessageFormat<QString> FILE_DELETED_OUTSIDE();
// The question before such a file is written or deleted all the same (one of the two above).
TMessageFormat<QString> ASK_STORE_OVER_OUTSIDE_CHANGE();
TMessageFormat<QString> ASK_DELETE_OVER_OUTSIDE_CHANGE();
// The refusal when the answer is no, or no one is asked (one of the two above).
TMessageFormat<QString> ERR_OUTSIDE_CHANGE_KEPT();

}  // namespace corvix::VtPermaMessages
