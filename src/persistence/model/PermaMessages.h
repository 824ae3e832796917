/*
 * Declares the framework's message texts as constants whose placeholders are "%s" or "%d",
 * together with the means to show them. TPermaMessagePair ties a constant to its English text, and
 * when compiled it checks that both have the same placeholders in the same order.
 * RegisterPermaMessageTexts stores such pairs. PermaMessage checks its argument types through its
 * TPermaMessageText parameter, passes the constant to PermaMessageText, which looks it up by
 * address, and then has Format fill the placeholders. The framework's pairs are in place at first
 * use, and levels above add theirs by registering.
 */
#pragma once

#include "FormatText.h"

#include <QString>
#include <QVariant>
#include <cstddef>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

namespace corvix {

// The framework's messages: Italian fixed texts (their English ones are in PermaMessages.cpp)
// whose "%s" (text) and "%d" (integer) are filled in by PermaMessage.
namespace permamsg {

// Model, streams and the XML form
inline constexpr char16_t SClassNotRegistered[] = u"Classe %s non registrata";
inline constexpr char16_t SClassNotExpected[] = u"Classe %s non valida. Attesa %s";
// Raised by CompactTextToDateTime with the rejected text as its argument, when the text has none
// of the lengths 8, 9 or 17.
inline constexpr char16_t SInvalidDateTime[] = u"Date/time non valido: %s";
inline constexpr char16_t SUnsupportedType[] = u"Tipo non supportato: %s";
inline constexpr char16_t SUnexpectedAttributeClass[] =
    u"Classe inaspettata per l'attributo %s('%s') nella classe %s. Avrebbe dovuto essere %s";
inline constexpr char16_t SUnexpectedAttributeCategory[] =
    u"Categoria dell'attributo %s inaspettata per %s('%s') nella classe %s. Avrebbe dovuto essere %s";
inline constexpr char16_t SAttributeNotIndexed[] = u"L'attributo %s('%s') nella classe %s non è indicizzato";
// Ends in ": " and has no placeholder, so PermaMessage takes no argument for it, and its English
// pair must have no placeholder either.
inline constexpr char16_t SClassNotStreamable[] = u"La classe %s non è serializzabile: ";
inline constexpr char16_t SUnexpectedClass[] = u"Classe %s inattesa. Prevista classe %s";
inline constexpr char16_t SInvalidPropertyValue[] = u"Valore della proprietà non valido";
inline constexpr char16_t SStreamNotAssigned[] = u"Stream non assegnato";
inline constexpr char16_t SInvalidToken[] = u"Token non valido '%s'";
inline constexpr char16_t SInvalidValueType[] = u"Tipo di valore non valido: '%s'";
inline constexpr char16_t SCharacterNotInXml[] =
    u"Il valore di '%s' contiene il carattere %s, che XML non può contenere";
// The placeholder sits between "&" and ";", so the shown text wraps the argument as "&name;".
inline constexpr char16_t SInvalidEntity[] = u"Entità non valida '&%s;'";
inline constexpr char16_t SUnexpectedTag[] = u"Tag non atteso '<%s>'";
inline constexpr char16_t SNestedTooDeeply[] = u"Annidamento di oggetti troppo profondo";
inline constexpr char16_t STagExpected[] = u"Tag %s atteso invece di %s";
inline constexpr char16_t SInvalidAttributeValue[] = u"Valore non valido \"%s\" per l'attributo %s('%s')";
inline constexpr char16_t SNotAssigned[] = u"[Non assegnato]";
// Mixes kinds. Its pair must give "%s", "%d" and "%s" in that order, because TPermaMessagePair
// compares the letters one by one.
inline constexpr char16_t SInvalidCharacter[] = u"Carattere non valido '%s' (#%d). Caratteri validi sono '%s'";

// Object query language
inline constexpr char16_t SUnexpectedToken[] = u"Token '%s' inatteso. Previsto token '%s'";
inline constexpr char16_t SMissingExpression[] = u"Espressione mancante prima del token '%s'";
inline constexpr char16_t SMissingSubquery[] = u"Subquery mancante";
inline constexpr char16_t SMissingSpecifier[] = u"Specifica non definita";
inline constexpr char16_t SMissingClassRef[] = u"Riferimento alla classe mancante";
inline constexpr char16_t SAttributeNotFound[] = u"Attributo '%s' non trovato per la classe %s ";
inline constexpr char16_t SMissingUsingAttribute[] = u"Attributo USING mancante";
inline constexpr char16_t SUsingAttributeMetadata[] = u"Impossibile ottenere i metadati per l'attributo USING ('%s')";
inline constexpr char16_t SCommandNotAssigned[] = u"Comando dell'oggetto non assegnato";
inline constexpr char16_t STranslatorNotAssigned[] = u"Traduttore non assegnato";

// Objects and attributes
inline constexpr char16_t SMetadataMismatch[] = u"Disallineamento dei metadata per l'attributo %s('%s')";
inline constexpr char16_t SMetadataNotAssigned[] = u"Metadata non assegnato per l'attributo %s('%s')";
inline constexpr char16_t SAttributeAccess[] = u"Non è possibile accedere all'attributo %s('%s') come tipo: %s";
inline constexpr char16_t SAttributeConversion[] = u"Errore nel convertire il valore per l'attributo %s('%s'): \"%s\"";
inline constexpr char16_t SCharacterNotInCodePage[] =
    u"Il carattere '%s' non è rappresentabile nella code page del sistema";
inline constexpr char16_t SGraphicFormatNotSupported[] = u"Formato file grafico non supportato";
inline constexpr char16_t SGraphicClassNotSupported[] = u"Classe grafica non supportata";
inline constexpr char16_t SInvalidObjectClass[] =
    u"Oggetto della classe %s non valido nell'attributo %s('%s'). Richiesta classe %s";
inline constexpr char16_t SInvalidObjectConnector[] =
    u"Connettore non valido per l'oggetto %s('%s') nell'attributo %s('%s')";
inline constexpr char16_t SObjectNotAllowed[] = u"Oggetto persistente %s('%s') non permesso.";
inline constexpr char16_t SOwnerRecursion[] = u"Ricorsione del proprietario dell'oggetto %s('%s')";
inline constexpr char16_t SOperationNotSupported[] =
    u"Operazione (%s) non supportata per l'attributo %s('%s'). Ragione: %s.";
inline constexpr char16_t SObjectNotAssigned[] = u"Oggetto non assegnato nell'attributo %s('%s')";
// "%d" takes an integer argument, where "%s" takes a text.
inline constexpr char16_t SIndexOutOfBounds[] = u"Indice fuori dai limiti (%d)";
inline constexpr char16_t SInvalidConstructorArgument[] =
    u"Argomento non valido per la classe %s. Argomento della classe atteso: %s.";
inline constexpr char16_t SInvalidId[] = u"Id non valido ('%s') per l'oggetto della classe %s";
inline constexpr char16_t SFinalizationFailed[] = u"Finalizzazione fallita per l'oggetto %s('%s'): \"%s\"";
inline constexpr char16_t SInitializationFailed[] = u"Inizializzazione fallita per l'oggetto della classe %s: \"%s\"";
inline constexpr char16_t SMethodNotFound[] = u"Metodo '%s' non trovato per la classe %s";
inline constexpr char16_t SDefaultContainerNotFound[] = u"Contenitore di default non trovato per la classe %s";
inline constexpr char16_t SContainerNotFound[] = u"Contenitore: '%s' non trovato per la classe %s";
inline constexpr char16_t SDefaultContainerNotSpecified[] = u"Contenitore di default non specificato per la classe %s";
inline constexpr char16_t SModelMetadataNotFound[] = u"Metadata non trovati nel modello per la classe %s";
inline constexpr char16_t SObjectNotAvailable[] = u"Oggetto non disponibile!";

// Storage, cache, connectors and brokers
inline constexpr char16_t SStoreWithoutConnector[] =
    u"Impossibile memorizzare l'oggetto %s('%s'): connettore non assegnato";
inline constexpr char16_t SUnrecoverableError[] = u"Errore irreversibile per l'oggetto %s('%s'): \"%s\"";
inline constexpr char16_t SRetrieveRefused[] = u"Impossibile recuperare l'oggetto %s('%s')";
inline constexpr char16_t SStoreRefused[] = u"Impossibile memorizzare l'oggetto %s('%s')";
inline constexpr char16_t SDisposeRefused[] = u"Impossibile cancellare l'oggetto %s('%s')";
inline constexpr char16_t SRefreshRefused[] = u"Impossibile recuperare i dati per l'oggetto %s('%s')";
inline constexpr char16_t SRetrieveError[] = u"Errore nel recupero dell'oggetto %s('%s'): \"%s\"";
inline constexpr char16_t SStoreError[] = u"Errore durante la memorizzazione dell'oggetto %s('%s'): \"%s\"";
inline constexpr char16_t SDisposeError[] = u"Errore di disposizione dell'oggetto %s('%s'): \"%s\"";
inline constexpr char16_t SRefreshError[] = u"Errore nell'aggiornamento dell'oggetto %s('%s'): \"%s\"";
inline constexpr char16_t SAnotherInstance[] = u"Un'altra istanza dell'oggetto %s('%s') è già in memoria";
inline constexpr char16_t SBrokerNotAssigned[] = u"Broker non assegnato";
inline constexpr char16_t SConnectorNotAssigned[] = u"Connettore non assegnato";
inline constexpr char16_t SConnectionNotAssigned[] = u"Connessione non assegnata";
inline constexpr char16_t SQueryNotAssigned[] = u"Query non assegnata";
inline constexpr char16_t SNotSupported[] = u"Funzionalità non supportata";
inline constexpr char16_t SCatalogNotDefined[] = u"Catalogo non definito per %s";
inline constexpr char16_t SBuildStepNotSupported[] = u"Lo step \"%s\" di creazione del database non è supportato";
inline constexpr char16_t SClassNotValid[] = u"Classe %s non valida";
inline constexpr char16_t SBrokerCannotBuild[] = u"Il broker %s non sa costruire il database";
inline constexpr char16_t SClassNotStorable[] = u"La classe %s non è memorizzabile";
inline constexpr char16_t SDisposedElsewhere[] = u"L'oggetto %s('%s') è stato disposto da un'altra sessione";
inline constexpr char16_t SStorageNameOutside[] =
    u"Nome di archivio non valido: '%s' esce dalla cartella del repository";
inline constexpr char16_t SIdOutsideFolder[] =
    u"Id non valido per l'oggetto %s('%s'): il nome del file uscirebbe dalla cartella %s";
inline constexpr char16_t SCannotDeleteFile[] = u"Impossibile eliminare il file \"%s\"";
inline constexpr char16_t SFileLoadError[] = u"Errore nel caricamento del file \"%s\": %s";
inline constexpr char16_t SObjectExists[] = u"Esiste già un oggetto %s('%s') nell'archivio %s";

// Translation to SQL and evaluation of conditions
inline constexpr char16_t STablePathNotFound[] = u"Table path %s non trovato";
inline constexpr char16_t SAttributeNotSearchable[] = u"Impossibile effettuare una ricerca sull'attributo %s.%s";
inline constexpr char16_t SClassNotSearchable[] = u"Classe %s non ricercabile";
inline constexpr char16_t SAttributeNotSearchableInClass[] = u"L'attributo %s('%s') nella classe %s non è ricercabile";
inline constexpr char16_t SSubContextNotFound[] = u"Oggetto SubContext non trovato per la subquery ('%s')";
inline constexpr char16_t SParentContextNotFound[] = u"Oggetto del contesto padre non trovato per la subquery ('%s')";
inline constexpr char16_t SUsingNotReference[] =
    u"L'attributo ('%s') non è un reference: l'attributo USING deve essere un reference.";
inline constexpr char16_t SNotEvaluable[] = u"Condizione non valutabile: %s";
inline constexpr char16_t SNotLogicalValue[] = u"'%s' non è un valore logico";
inline constexpr char16_t SArithmeticOverflow[] = u"Overflow aritmetico in %s %s %s";
inline constexpr char16_t SDivisionByZero[] = u"Divisione per zero";
inline constexpr char16_t SEmptyCondition[] = u"condizione vuota";
inline constexpr char16_t SConstant[] = u"costante %s";
inline constexpr char16_t SPathThroughContainer[] = u"percorso %s attraverso il contenitore %s";
inline constexpr char16_t SPathNotReference[] = u"percorso %s: %s non è un riferimento";
inline constexpr char16_t SExistsWithoutPath[] = u"EXISTS senza un attributo USING che sia un percorso";
inline constexpr char16_t SParameterNotAssigned[] = u"Parametro '%s' non assegnato";

// Business objects
inline constexpr char16_t SLookupClassNotRegistered[] = u"la classe %s non è registrata";
inline constexpr char16_t SLookupClassNotPersistent[] = u"la classe %s non deriva da TPermaObject";
// Already in English and listed in no pair, so PermaMessageText returns it unchanged in every
// language.
inline constexpr char16_t SLoadMetadataFailed[] = u"[LoadMetadata]: Failed to load MetaData";
inline constexpr char16_t SQueryTakesNoParameters[] = u"La query della classe %s non accetta parametri";
inline constexpr char16_t SInvalidOrderBy[] = u"Ordinamento non valido: %s";
inline constexpr char16_t SMultiPartOwner[] = u"Errore in assegnazione MultiPart Owner";
inline constexpr char16_t SCloneMasterAttribute[] =
    u"Errore durante la clonazione: Impossibile determinare il MasterAttribName per il contenitore %s";
inline constexpr char16_t SCheckingClass[] = u"Verifica integrità della classe %s";
inline constexpr char16_t SCheckingDetails[] = u"Verifica dettagli di %s: %s";

// The run-time library's texts, where the framework raises the library's errors itself
inline constexpr char16_t SStreamReadError[] = u"Stream read error";
inline constexpr char16_t SStreamWriteError[] = u"Stream write error";
inline constexpr char16_t SObjectsNestedTooDeeply[] = u"Objects nested too deeply";
inline constexpr char16_t SPropertyDoesNotExist[] = u"Property %s does not exist";
inline constexpr char16_t SResourceNotFound[] = u"Resource %s not found";
inline constexpr char16_t SClassNotFound[] = u"Class %s not found";
inline constexpr char16_t SAbstractError[] = u"Abstract Error";
inline constexpr char16_t SInvalidCast[] = u"Invalid class typecast";
inline constexpr char16_t SRangeError[] = u"Range check error";
inline constexpr char16_t SListIndexError[] = u"List index out of bounds (%d)";
inline constexpr char16_t SInvalidFloat[] = u"'%s' is not a valid floating point value";
inline constexpr char16_t SInvalidInteger[] = u"'%s' is not a valid integer value";
inline constexpr char16_t SInvalidIntegerNumber[] = u"%s is not a valid integer value";
inline constexpr char16_t SInvalidCurrencyNumber[] = u"%s is not a valid currency value";
// Thrown by ObjectMatchesPathValues when several paths get a value that is not an array.
inline constexpr char16_t SVariantTypeCast[] = u"Invalid variant type conversion";
// Thrown by ObjectMatchesPathValues when the loop reaches a path that has no element in the array
// of values.
inline constexpr char16_t SVariantArrayBounds[] = u"Variant or safe array index out of bounds";
inline constexpr char16_t SVariantConversion[] = u"Could not convert variant of type (%s) into type (%s)";
inline constexpr char16_t SCannotCreateDirectory[] = u"Cannot create directory %s";
inline constexpr char16_t SCannotOpenFile[] = u"Cannot open file \"%s\". %s";
inline constexpr char16_t SCommandIndexOutOfBounds[] = u"Command index out of bounds.";
inline constexpr char16_t SPropertiesIndexOutOfRange[] = u"%s: Index out of range";
inline constexpr char16_t SPropertiesInstanceUnassigned[] = u"%s: Instance unassigned";

}  // namespace permamsg

// A message of permamsg taking arguments of the types Args, checked when compiled.
template <class... Args>
using TPermaMessageText = TFormatText<Args...>;

namespace format_detail {

// The type letter of the first placeholder of text at or after i ("%%" is none), moving i past
// it; zero when there is none left. Only the constructor of TPermaMessagePair calls it, when
// compiled; it is constexpr rather than consteval because clang 14 takes a consteval call with
// the constructor's locals for an immediate invocation of its own, and refuses it.
constexpr char16_t NextPlaceholder(std::u16string_view text, std::size_t& i)
{
    // Scans from i, and each call resumes where the last one stopped, so successive calls return
    // the placeholders in order. For "%s('%s')" the first call returns 's' and leaves i at 2, the
    // second returns 's' with i at 6, and the third returns 0.
    for (; i < text.size(); ++i) {
        if (text[i] != u'%')
            continue;
        // "%%" is an escaped percent sign. i now sits on the second "%", and the loop's ++i steps
        // past it without returning.
        if (++i < text.size() && text[i] == u'%')
            continue;
        // Flags, widths and precisions are skipped, such as the "5.2" in "%5.2d", so only the
        // letter 'd' is returned.
        while (i < text.size() && (text[i] == u'-' || text[i] == u'.' || (text[i] >= u'0' && text[i] <= u'9')))
            ++i;
        // A "%" at the very end, or one followed only by digits, dots or dashes, yields '?'. Two
        // texts therefore agree there only if both end that way.
        return i < text.size() ? text[i++] : u'?';
    }
    return 0;
}

}  // namespace format_detail

// A message's Italian text (the constant of permamsg, or of the levels above) and its English
// text, made when compiled, when it checks that both take the same arguments in the same order.
struct TPermaMessagePair {
    // consteval: each pair is built and checked while compiling, and an argument that is not a
    // constant is refused. N and M count the terminating zero.
    template <std::size_t N, std::size_t M>
    consteval TPermaMessagePair(const char16_t (&italianText)[N], const char16_t (&englishText)[M])
        : italian(italianText), english(englishText)
    {
        // N - 1 and M - 1 drop the terminating zero, so the scan never treats it as text.
        const std::u16string_view it(italianText, N - 1), en(englishText, M - 1);
        std::size_t i = 0, e = 0;
        // Each round reads one placeholder from each text, and the loop ends only when both run
        // out in the same round. Italian "%s('%s')" against English "%s" gives 's' and 's', then
        // 's' against 0, which is a mismatch.
        for (;;) {
            const char16_t kind = format_detail::NextPlaceholder(it, i);
            // A difference in letter or in count reaches MessageArgumentsDoNotMatch during the
            // constant evaluation of the constructor.
            if (kind != format_detail::NextPlaceholder(en, e))
                format_detail::MessageArgumentsDoNotMatch();
            // kind is tested only after the comparison, so 0 here means both texts are exhausted
            // together.
            if (kind == 0)
                break;
        }
    }
    // The key of the English lookup, compared by address. It must be the permamsg constant itself,
    // or a constant of a level above, not a copy of its text.
    const char16_t* italian;
    // Shown instead of italian whenever the current language is not Italian.
    const char16_t* english;
};

// Adds English texts to those of the framework's messages (a level above registers its own).
void RegisterPermaMessageTexts(std::span<const TPermaMessagePair> pairs);
// Every message with an English text, the framework's first.
std::vector<TPermaMessagePair> PermaMessageTexts();
// The message's text in the current language: its English text, when it has one, unless the
// current language is Italian.
QString PermaMessageText(const char16_t* message);

// The message with its arguments filled in: PermaMessage(permamsg::SClassNotRegistered, name).
template <class... Args>
QString PermaMessage(TPermaMessageText<std::type_identity_t<Args>...> message, const Args&... args)
{
    // std::type_identity_t stops Args from being deduced from message. Args therefore come from
    // args alone, and message is then converted to TFormatText of those types, which checks them.
    // With no arguments the text is returned without going through Format.
    if constexpr (sizeof...(Args) == 0)
        return PermaMessageText(message.Data());
    else
        return Format(PermaMessageText(message.Data()), {format_detail::Arg(args)...});
}

}  // namespace corvix
