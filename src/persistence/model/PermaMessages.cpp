/*
 * Keeps a registry that maps each message constant to its English text, and picks the text to show
 * for the current language. Registered holds the pairs in order and is filled from EnglishTexts on
 * its first use. EnglishByMessage indexes the same pairs by the address of their Italian text.
 * RegisterPermaMessageTexts adds to both together, so the two stay in step. PermaMessageText reads
 * the index and otherwise keeps the text it was given, so a message with no pair shows as written
 * in every language; SLoadMetadataFailed and the run-time library texts are examples.
 */
#include "PermaMessages.h"

#include "VtMultiLanguage.h"

#include <unordered_map>

namespace corvix {

namespace {

using namespace permamsg;

// The English texts of the framework's Italian messages (those written in English are so in
// every language).
constexpr TPermaMessagePair EnglishTexts[] = {
    // Model, streams and the XML form
    {SClassNotRegistered, u"Class %s not registered"},
    {SClassNotExpected, u"Class %s not valid. Expected %s"},
    {SInvalidDateTime, u"Invalid date/time: %s"},
    {SUnsupportedType, u"Unsupported type: %s"},
    {SUnexpectedAttributeClass, u"Unexpected class for the attribute %s('%s') in the class %s. It should have been %s"},
    {SUnexpectedAttributeCategory,
     u"Unexpected category of the attribute %s for %s('%s') in the class %s. It should have been %s"},
    {SAttributeNotIndexed, u"The attribute %s('%s') in the class %s is not indexed"},
    {SClassNotStreamable, u"The class %s cannot be streamed: "},
    {SUnexpectedClass, u"Unexpected class %s. Expected class %s"},
    {SInvalidPropertyValue, u"Invalid property value"},
    {SStreamNotAssigned, u"Stream not assigned"},
    {SInvalidToken, u"Invalid token '%s'"},
    {SInvalidValueType, u"Invalid value type: '%s'"},
    {SCharacterNotInXml, u"The value of '%s' holds the character %s, which XML cannot hold"},
    {SInvalidEntity, u"Invalid entity '&%s;'"},
    {SUnexpectedTag, u"Unexpected tag '<%s>'"},
    {SNestedTooDeeply, u"Objects nested too deeply"},
    {STagExpected, u"Tag %s expected instead of %s"},
    {SInvalidAttributeValue, u"Invalid value \"%s\" for the attribute %s('%s')"},
    {SNotAssigned, u"[Not assigned]"},
    {SInvalidCharacter, u"Invalid character '%s' (#%d). Valid characters are '%s'"},

    // Object query language
    {SUnexpectedToken, u"Unexpected token '%s'. Expected token '%s'"},
    {SMissingExpression, u"Missing expression before the token '%s'"},
    {SMissingSubquery, u"Missing subquery"},
    {SMissingSpecifier, u"Specifier not defined"},
    {SMissingClassRef, u"Missing class reference"},
    {SAttributeNotFound, u"Attribute '%s' not found for the class %s "},
    {SMissingUsingAttribute, u"Missing USING attribute"},
    {SUsingAttributeMetadata, u"Cannot get the metadata of the USING attribute ('%s')"},
    {SCommandNotAssigned, u"Object command not assigned"},
    {STranslatorNotAssigned, u"Translator not assigned"},

    // Objects and attributes
    {SMetadataMismatch, u"Metadata mismatch for the attribute %s('%s')"},
    {SMetadataNotAssigned, u"Metadata not assigned for the attribute %s('%s')"},
    {SAttributeAccess, u"The attribute %s('%s') cannot be accessed as type: %s"},
    {SAttributeConversion, u"Error converting the value for the attribute %s('%s'): \"%s\""},
    {SCharacterNotInCodePage, u"The character '%s' cannot be represented in the system code page"},
    {SGraphicFormatNotSupported, u"Graphic file format not supported"},
    {SGraphicClassNotSupported, u"Graphic class not supported"},
    {SInvalidObjectClass, u"Object of the class %s not valid in the attribute %s('%s'). Class %s required"},
    {SInvalidObjectConnector, u"Invalid connector for the object %s('%s') in the attribute %s('%s')"},
    {SObjectNotAllowed, u"Persistent object %s('%s') not allowed."},
    {SOwnerRecursion, u"Owner recursion of the object %s('%s')"},
    {SOperationNotSupported, u"Operation (%s) not supported for the attribute %s('%s'). Reason: %s."},
    {SObjectNotAssigned, u"Object not assigned in the attribute %s('%s')"},
    {SIndexOutOfBounds, u"Index out of bounds (%d)"},
    {SInvalidConstructorArgument, u"Invalid argument for the class %s. Expected argument class: %s."},
    {SInvalidId, u"Invalid Id ('%s') for the object of the class %s"},
    {SFinalizationFailed, u"Finalization failed for the object %s('%s'): \"%s\""},
    {SInitializationFailed, u"Initialization failed for the object of the class %s: \"%s\""},
    {SMethodNotFound, u"Method '%s' not found for the class %s"},
    {SDefaultContainerNotFound, u"Default container not found for the class %s"},
    {SContainerNotFound, u"Container: '%s' not found for the class %s"},
    {SDefaultContainerNotSpecified, u"Default container not specified for the class %s"},
    {SModelMetadataNotFound, u"Metadata not found in the model for the class %s"},
    {SObjectNotAvailable, u"Object not available!"},

    // Storage, cache, connectors and brokers
    {SStoreWithoutConnector, u"Cannot store the object %s('%s'): connector not assigned"},
    {SUnrecoverableError, u"Unrecoverable error for the object %s('%s'): \"%s\""},
    {SRetrieveRefused, u"Cannot retrieve the object %s('%s')"},
    {SStoreRefused, u"Cannot store the object %s('%s')"},
    {SDisposeRefused, u"Cannot delete the object %s('%s')"},
    {SRefreshRefused, u"Cannot retrieve the data of the object %s('%s')"},
    {SRetrieveError, u"Error retrieving the object %s('%s'): \"%s\""},
    {SStoreError, u"Error storing the object %s('%s'): \"%s\""},
    {SDisposeError, u"Error disposing of the object %s('%s'): \"%s\""},
    {SRefreshError, u"Error refreshing the object %s('%s'): \"%s\""},
    {SAnotherInstance, u"Another instance of the object %s('%s') is already in memory"},
    {SBrokerNotAssigned, u"Broker not assigned"},
    {SConnectorNotAssigned, u"Connector not assigned"},
    {SConnectionNotAssigned, u"Connection not assigned"},
    {SQueryNotAssigned, u"Query not assigned"},
    {SNotSupported, u"Feature not supported"},
    {SCatalogNotDefined, u"Catalog not defined for %s"},
    {SBuildStepNotSupported, u"The database creation step \"%s\" is not supported"},
    {SClassNotValid, u"Class %s not valid"},
    {SBrokerCannotBuild, u"The broker %s cannot build the database"},
    {SClassNotStorable, u"The class %s cannot be stored"},
    {SDisposedElsewhere, u"The object %s('%s') has been disposed of by another session"},
    {SStorageNameOutside, u"Invalid storage name: '%s' leaves the repository folder"},
    {SIdOutsideFolder, u"Invalid Id for the object %s('%s'): the file name would leave the folder %s"},
    {SCannotDeleteFile, u"Cannot delete the file \"%s\""},
    {SFileLoadError, u"Error loading the file \"%s\": %s"},
    {SObjectExists, u"An object %s('%s') already exists in the storage %s"},

    // Translation to SQL and evaluation of conditions
    {STablePathNotFound, u"Table path %s not found"},
    {SAttributeNotSearchable, u"Cannot search on the attribute %s.%s"},
    {SClassNotSearchable, u"Class %s cannot be searched"},
    {SAttributeNotSearchableInClass, u"The attribute %s('%s') in the class %s cannot be searched"},
    {SSubContextNotFound, u"SubContext object not found for the subquery ('%s')"},
    {SParentContextNotFound, u"Parent context object not found for the subquery ('%s')"},
    {SUsingNotReference, u"The attribute ('%s') is not a reference: the USING attribute must be a reference."},
    {SNotEvaluable, u"Condition cannot be evaluated: %s"},
    {SNotLogicalValue, u"'%s' is not a logical value"},
    {SArithmeticOverflow, u"Arithmetic overflow in %s %s %s"},
    {SDivisionByZero, u"Division by zero"},
    {SEmptyCondition, u"empty condition"},
    {SConstant, u"constant %s"},
    {SPathThroughContainer, u"path %s through the container %s"},
    {SPathNotReference, u"path %s: %s is not a reference"},
    {SExistsWithoutPath, u"EXISTS without a USING attribute that is a path"},
    {SParameterNotAssigned, u"Parameter '%s' not assigned"},

    // Business objects
    {SLookupClassNotRegistered, u"the class %s is not registered"},
    {SLookupClassNotPersistent, u"the class %s does not descend from TPermaObject"},
    {SQueryTakesNoParameters, u"The query of the class %s takes no parameters"},
    {SInvalidOrderBy, u"Invalid ordering: %s"},
    {SMultiPartOwner, u"Error assigning the MultiPart Owner"},
    {SCloneMasterAttribute, u"Error while cloning: cannot determine the MasterAttribName for the container %s"},
    {SCheckingClass, u"Checking the integrity of the class %s"},
    {SCheckingDetails, u"Checking the details of %s: %s"},
};

// Function-local static, built from EnglishTexts on the first call. The framework's pairs
// therefore come first, and registered pairs follow in the order they were added. Callers get this
// same vector by reference and append to it.
std::vector<TPermaMessagePair>& Registered()
{
    static std::vector<TPermaMessagePair> pairs(std::begin(EnglishTexts), std::end(EnglishTexts));
    return pairs;
}

// The English text of each registered message, by the address of its Italian text.
std::unordered_map<const char16_t*, const char16_t*>& EnglishByMessage()
{
    // Built once, on the first call, from whatever Registered holds at that moment; later
    // additions reach it only through RegisterPermaMessageTexts. The key is the pointer, not the
    // text. A permamsg constant is an inline variable with one address in the whole program, so
    // the same constant finds its entry from any file, while an equal text in another array does
    // not.
    static std::unordered_map<const char16_t*, const char16_t*> english = [] {
        std::unordered_map<const char16_t*, const char16_t*> byMessage;
        for (const TPermaMessagePair& pair : Registered())
            byMessage.emplace(pair.italian, pair.english);
        return byMessage;
    }();
    return english;
}

}  // namespace

// Only the pointers are kept, not the texts. Pairs come from the consteval constructor, so both
// pointers refer to arrays of static storage and stay valid for the program's life.
void RegisterPermaMessageTexts(std::span<const TPermaMessagePair> pairs)
{
    for (const TPermaMessagePair& pair : pairs) {
        // The map is asked first, and only a message it did not yet hold is appended to
        // Registered. A later pair for a message already known, the framework's included, is
        // dropped without notice, and the vector gets no duplicate.
        if (EnglishByMessage().emplace(pair.italian, pair.english).second)
            Registered().push_back(pair);
    }
}

// Returns a copy, so callers can keep or change the result without touching the registry.
std::vector<TPermaMessagePair> PermaMessageTexts()
{
    return Registered();
}

QString PermaMessageText(const char16_t* message)
{
    // The index is consulted only in a language other than Italian; in Italian the constant's own
    // text is used.
    if (GetCurrentLanguage() != mlItalian) {
        const auto found = EnglishByMessage().find(message);
        // A message without a pair keeps the text it was given.
        if (found != EnglishByMessage().end())
            message = found->second;
    }
    // fromUtf16 without a size reads up to the terminating zero, which ends every char16_t array
    // literal in permamsg.
    return QString::fromUtf16(message);
}

}  // namespace corvix
