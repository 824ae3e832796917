#pragma once

// The translation repository the program ships: the definition list and the form files of the
// designer's windows, harvested from the windows themselves by the translators' update mode and
// given their English texts.

#include <QString>

namespace corvix {

// Writes the definition list into a repository folder, harvests every designer window's form
// file for English there, and fills in the English texts of the records that have none. Answers
// the originals found without an English text (empty when every text is translated).
QStringList HarvestTranslationRepository(const QString& folder);

// The English of an Italian text of the windows; empty when there is none.
QString WindowTextInEnglish(const QString& italian);

}  // namespace corvix
