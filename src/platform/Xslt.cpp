/*
 * Runs an XSLT transformation through libxml2 and libxslt. ApplyXslt first sets process-wide
 * loaders that refuse every external entity and stylesheet document. It then parses both texts as
 * UTF-8, compiles the stylesheet and runs it with file and network access forbidden. Finally it
 * decodes the serialised output by the stylesheet's declared encoding. While a call runs,
 * TErrorCapture routes engine diagnostics into a thread-local text, and any failing step raises
 * EOleError with those diagnostics attached. unique_ptr deleters free each engine object on every
 * exit path.
 */
#include "Xslt.h"

#include "Exceptions.h"

#include <QStringDecoder>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxslt/documents.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <cstdarg>
#include <memory>
#include <mutex>

namespace corvix {

namespace {

// The messages the engine reports during one call.
thread_local QString engineMessages;

void AddEngineMessage(const QString& text)
{
    if (!engineMessages.isEmpty())
        engineMessages += QLatin1String("; ");
    engineMessages += text;
}

void CollectStructuredError(void*, xmlErrorPtr error)
{
    if (!error || !error->message)
        return;
    const QString text = QString::fromUtf8(error->message).trimmed();
    // The line number is prefixed only when the engine knows it.
    AddEngineMessage(error->line > 0 ? QStringLiteral("line %1: %2").arg(QString::number(error->line), text) : text);
}

void CollectGenericError(void*, const char* format, ...)
{
    // vsnprintf cuts longer messages to fit the buffer and always ends the text.
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    const QString text = QString::fromUtf8(buffer).trimmed();
    // Whitespace-only fragments add nothing to the message.
    if (!text.isEmpty())
        AddEngineMessage(text);
}

xmlParserInputPtr RefuseExternalEntity(const char*, const char*, xmlParserCtxtPtr)
{
    // Returning null stops the parser from loading any external entity or DTD.
    return nullptr;
}

xmlDocPtr RefuseDocument(const xmlChar*, xmlDictPtr, int, void*, xsltLoadType)
{
    // Returning null for every load means xsl:import, xsl:include and document() find nothing.
    return nullptr;
}

void InitEngine()
{
    static std::once_flag once;
    // call_once installs the global loaders a single time, even when several threads make their
    // first call at once.
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(RefuseExternalEntity);
        xsltSetLoaderFunc(RefuseDocument);
    });
}

// Routes the engine's messages into engineMessages for the duration of one call.
class TErrorCapture {
public:
    TErrorCapture()
    {
        // Clears messages left by an earlier call on this thread.
        engineMessages.clear();
        xmlSetStructuredErrorFunc(nullptr, CollectStructuredError);
        xmlSetGenericErrorFunc(nullptr, CollectGenericError);
        xsltSetGenericErrorFunc(nullptr, CollectGenericError);
    }
    ~TErrorCapture()
    {
        // The destructor unhooks the handlers on every exit, including an exception thrown by
        // RaiseEngineError.
        xmlSetStructuredErrorFunc(nullptr, nullptr);
        xmlSetGenericErrorFunc(nullptr, nullptr);
        xsltSetGenericErrorFunc(nullptr, nullptr);
    }
};

[[noreturn]] void RaiseEngineError(const QString& what)
{
    QString message = what;
    if (!engineMessages.isEmpty())
        message += QLatin1String(": ") + engineMessages;
    throw EOleError(message);
}

struct TDocFree {
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};
struct TStyleFree {
    void operator()(xsltStylesheetPtr style) const { xsltFreeStylesheet(style); }
};
struct TContextFree {
    void operator()(xsltTransformContextPtr context) const { xsltFreeTransformContext(context); }
};
struct TSecurityFree {
    void operator()(xsltSecurityPrefsPtr prefs) const { xsltFreeSecurityPrefs(prefs); }
};
using TDoc = std::unique_ptr<xmlDoc, TDocFree>;

// NONET forbids network fetches while parsing; NOWARNING keeps warnings out of the collected
// messages.
constexpr int ParseOptions = XML_PARSE_NONET | XML_PARSE_NOWARNING;

TDoc ParseUtf8(const QString& text, const char* url)
{
    // The text is re-encoded as UTF-8 and declared so, which overrides any encoding in its XML
    // declaration.
    const QByteArray bytes = text.toUtf8();
    return TDoc(xmlReadMemory(bytes.constData(), bytes.size(), url, "UTF-8", ParseOptions));
}

std::unique_ptr<xsltSecurityPrefs, TSecurityFree> NoFileNoNetwork()
{
    std::unique_ptr<xsltSecurityPrefs, TSecurityFree> prefs(xsltNewSecurityPrefs());
    for (xsltSecurityOption option : {XSLT_SECPREF_READ_FILE, XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY,
                                      XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK})
        xsltSetSecurityPrefs(prefs.get(), option, xsltSecurityForbid);
    return prefs;
}

QString DecodeOutput(const xmlChar* bytes, int length, const xmlChar* encoding)
{
    const QByteArray data(reinterpret_cast<const char*>(bytes), length);
    if (encoding) {
        // Uses the encoding named by the stylesheet's output element; with no name, or one Qt does
        // not know, the output is read as UTF-8.
        QStringDecoder decoder(reinterpret_cast<const char*>(encoding));
        if (decoder.isValid())
            return decoder.decode(data);
    }
    return QString::fromUtf8(data);
}

}  // namespace

QString ApplyXslt(const QString& xml, const QString& xsl)
{
    InitEngine();
    TErrorCapture capture;

    TDoc document = ParseUtf8(xml, "document.xml");
    if (!document)
        RaiseEngineError(QStringLiteral("Invalid XML document"));
    TDoc styleDocument = ParseUtf8(xsl, "stylesheet.xsl");
    if (!styleDocument)
        RaiseEngineError(QStringLiteral("Invalid XSL stylesheet"));
    // The stylesheet owns its document once parsed.
    std::unique_ptr<xsltStylesheet, TStyleFree> style(xsltParseStylesheetDoc(styleDocument.get()));
    // Ownership passes only when a stylesheet comes back; otherwise styleDocument still frees the
    // document.
    if (style)
        styleDocument.release();
    // A stylesheet can be returned with compile errors counted, so those errors are rejected too.
    if (!style || style->errors > 0)
        RaiseEngineError(QStringLiteral("Invalid XSL stylesheet"));

    std::unique_ptr<xsltTransformContext, TContextFree> context(xsltNewTransformContext(style.get(), document.get()));
    if (!context)
        RaiseEngineError(QStringLiteral("XSL transformation failed"));
    const auto security = NoFileNoNetwork();
    xsltSetCtxtSecurityPrefs(security.get(), context.get());
    TDoc result(xsltApplyStylesheetUser(style.get(), document.get(), nullptr, nullptr, nullptr, context.get()));
    // A run stopped by an error can still hand back a document, so the context's state is checked
    // as well.
    if (!result || context->state != XSLT_STATE_OK)
        RaiseEngineError(QStringLiteral("XSL transformation failed"));

    xmlChar* output = nullptr;
    int length = 0;
    // The result is serialised according to the stylesheet's output method and encoding.
    if (xsltSaveResultToString(&output, &length, result.get(), style.get()) < 0)
        RaiseEngineError(QStringLiteral("XSL transformation failed"));
    const QString text = DecodeOutput(output, length, style->encoding);
    // The buffer comes from libxml and is freed with xmlFree once it has been copied into the
    // QString.
    xmlFree(output);
    return text;
}

}  // namespace corvix
