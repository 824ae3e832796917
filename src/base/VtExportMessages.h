#pragma once

#include "FormatText.h"

#include <QString>

// Messages of the dataset exports, imports and workbooks, each in the current language.
namespace corvix::VtExportMessages {

QString INVALID_SHEET_NAME();
QString SHEET_NOT_FOUND();
QString INVALID_WORKBOOK();
QString INVALID_XML_CHAR();
// The workbook file and the reason.
TMessageFormat<QString, QString> WORKBOOK_NOT_WRITTEN();
// The cell ("B7"), the sheet and the reason.
TMessageFormat<QString, QString, QString> INVALID_CELL_VALUE();

}  // namespace corvix::VtExportMessages
