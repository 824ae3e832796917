#pragma once

#include <QString>

// Messages of the rich-text editor, each in the current language.
namespace corvix::FRichEditEditor {

QString DEFAULTFILENAME();
QString SALVARE_MODIFICHE();
QString CONFERMA_SOVRASCRIVERE();
QString LINEA_COLONNA();
QString MODIFICATO();

}  // namespace corvix::FRichEditEditor
