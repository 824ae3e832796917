#pragma once

#include <QString>

// Messages of the database manager, each in the current language. The three without an English
// text give their Italian text to an English user whom no message file translates them for.
namespace corvix::DQxDbManager {

QString MsgErrorPrefix();
QString MsgWarningPrefix();
QString MsgVerificaTabellaFallita();
QString MsgImportFileXmlFallito();
QString MsgVerificaClasse();
QString MsgCreaTabella();
QString MsgCreaRelazioniClasse();
QString MsgEliminaRelazioniClasse();
QString MsgSvuotaTabella();
QString MsgEsportaTabellaXml();
QString MsgCreaStrutturaTabella();
QString MsgCreaAggiornaTabellaFallita();
QString MsgEliminaVista();
QString MsgEliminaSp();
QString MsgEliminaTabella();
QString MsgCreaVista();
QString MsgCreaSp();
QString MsgEliminazioneVistaFallita();
QString MsgCreazioneVistaFallita();
QString MsgEliminazioneSpFallita();
QString MsgCreazioneSpFallita();
QString MsgEliminazioneRelazioneFallita();
QString MsgCreaRelazione();
QString MsgCreazioneRelazioneFallita();
QString MsgEliminaTrigger();
QString MsgEliminazioneTriggerFallita();
QString MsgCreaTrigger();
QString MsgCreazioneTriggerFallita();
QString MsgOperazioneVistaNonConsentita();
QString MsgImportazioneCds();
QString MsgDbVersionNotFound();
QString MsgErrorIniParams();
QString MsgErrorImportTable();
QString MsgAggiornaCampiDataZero();
QString MsgExecScript();
QString MsgExecScriptFallitaConMotivo();
QString MsgCopiaTabellaFallita();

}  // namespace corvix::DQxDbManager
