#pragma once

// A small dictionary folder for the help generator's tests, with every kind of topic in it: the
// ordinary class TCustomer (CUSTOMER, help number 1) with the fields CODE and CATEGORY (a
// reference to TCategory) and NOHELP (help number 0), an index, a relation to CATEGORY and a
// trigger; the embedded class TAddress (2); the system class TCategory (3) with records; the
// class THidden with help number 0; the stored procedure SpTotals and the view ViCustomers.
// CUSTOMER's description holds "{", "}" and "\", its note a Windows path.

#include "VtHelpProject.h"

#include <QString>

namespace corvix::test {

void WriteHelpDictionary(const QString& root);

// The empty help project of a template: the title given, "[ApplicationName]" in the output
// file's name, no topics, no contents.
THelpPrjOptions EmptyHelpTemplate(const QString& title, const QString& localeId = QStringLiteral("0x410"));

// The four empty templates the sample folder ships: file name and title.
struct THelpTemplateFile {
    const char* FileName;
    const char* Title;
    const char* LocaleId;
};
inline constexpr THelpTemplateFile SampleHelpTemplates[] = {
    {"HelpVuoto.hsc", "[ApplicationName] - Modello Dati", "0x410"},
    {"EmptyHelp.hsc", "[ApplicationName] - Data Model", "0x409"},
    {"FunzioniVuoto.hsc", "[ApplicationName] - Guida Utente", "0x410"},
    {"FunctionsEmpty.hsc", "[ApplicationName] - User Guide", "0x409"},
};

}  // namespace corvix::test
