#include "VtMultiLanguageMessages.h"

#include "VtMultiLanguage.h"

namespace corvix::VtMultiLanguageMessages {

namespace {

// The compiled text for the current language: Italian and English users get their own text,
// users of any other language the text of the source language.
QString CompiledText(const QString& italianText, const QString& englishText)
{
    switch (GetCurrentLanguage()) {
    case mlItalian:
        return italianText;
    case mlEnglish:
        return englishText;
    default:
        switch (GetOriginalLanguage()) {
        case mlItalian:
            return italianText;
        case mlEnglish:
            return englishText;
        default:
            return {};
        }
    }
}

}  // namespace

QString STR_ITA() { return CompiledText(QStringLiteral("Italiano"), QStringLiteral("Italian")); }
QString STR_ENG() { return CompiledText(QStringLiteral("Inglese"), QStringLiteral("English")); }
QString STR_DEU() { return CompiledText(QStringLiteral("Tedesco"), QStringLiteral("German")); }
QString STR_ESP() { return CompiledText(QStringLiteral("Spagnolo"), QStringLiteral("Spanish")); }
QString STR_FRA() { return CompiledText(QStringLiteral("Francese"), QStringLiteral("French")); }
QString STR_PTG() { return CompiledText(QStringLiteral("Portoghese"), QStringLiteral("Portuguese")); }

}  // namespace corvix::VtMultiLanguageMessages
