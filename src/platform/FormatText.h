#pragma once

// Message texts checked against their arguments when compiled.

#include "Formats.h"

#include <QString>
#include <QVariant>

#include <cstddef>
#include <string_view>
#include <type_traits>

namespace corvix {

namespace format_detail {

enum class TArgKind { Text, Integer, Float };

template <class T>
constexpr TArgKind ArgKind()
{
    using U = std::remove_cvref_t<std::decay_t<T>>;
    if constexpr (std::is_integral_v<U> && !std::is_same_v<U, bool> && !std::is_same_v<U, char>)
        return TArgKind::Integer;
    else if constexpr (std::is_floating_point_v<U>)
        return TArgKind::Float;
    else
        return TArgKind::Text;
}

// Not constexpr: reached while a message is checked, it stops the compilation.
void MessageArgumentsDoNotMatch();

inline QVariant Arg(const QString& text)
{
    return text;
}
inline QVariant Arg(QStringView text)
{
    return text.toString();
}
inline QVariant Arg(QLatin1StringView text)
{
    return QString(text);
}
inline QVariant Arg(const char* text)
{
    return QString::fromUtf8(text);
}
inline QVariant Arg(QChar c)
{
    return QString(c);
}
template <class Number, std::enable_if_t<std::is_arithmetic_v<Number>, int> = 0>
QVariant Arg(Number value)
{
    if constexpr (std::is_floating_point_v<Number>)
        return double(value);
    else
        return qint64(value);
}

}  // namespace format_detail

// A format text taking arguments of the types Args; made when compiled, when it checks that its
// placeholders take exactly these arguments ("%s" a text, "%d" an integer, "%f" and the other
// float types a number; "%%" is a "%"). An empty text stands for a missing one and takes any.
template <class... Args>
class TFormatText {
public:
    template <std::size_t N>
    consteval TFormatText(const char16_t (&text)[N]) : text_(text, N - 1)
    {
        Check();
    }
    QString Text() const { return QString::fromUtf16(text_.data(), qsizetype(text_.size())); }
    // The text, ended by a zero as the literal it was made from.
    const char16_t* Data() const { return text_.data(); }

private:
    consteval void Check() const
    {
        using format_detail::TArgKind;
        if (text_.empty())
            return;
        constexpr TArgKind kinds[] = {format_detail::ArgKind<Args>()..., TArgKind::Text};
        std::size_t arg = 0;
        for (std::size_t i = 0; i < text_.size(); ++i) {
            if (text_[i] != u'%')
                continue;
            if (++i < text_.size() && text_[i] == u'%')
                continue;
            while (i < text_.size() && (text_[i] == u'-' || text_[i] == u'.' || (text_[i] >= u'0' && text_[i] <= u'9')))
                ++i;
            if (i >= text_.size() || arg >= sizeof...(Args))
                format_detail::MessageArgumentsDoNotMatch();
            const TArgKind kind = kinds[arg++];
            const char16_t type = text_[i];
            const bool fits = type == u's'   ? kind == TArgKind::Text
                              : type == u'd' ? kind == TArgKind::Integer
                                             : (type == u'f' || type == u'g' || type == u'n' || type == u'e') &&
                                                   kind == TArgKind::Float;
            if (!fits)
                format_detail::MessageArgumentsDoNotMatch();
        }
        if (arg != sizeof...(Args))
            format_detail::MessageArgumentsDoNotMatch();
    }

    std::u16string_view text_;
};

// A message text found when the program runs (a translation, say) whose compiled texts were
// checked against the argument types Args; filling it in takes exactly these arguments:
//     TMessageFormat<QString, int> message = ...;  message(name, count)
// It is also the text itself, for the places that show or compare it whole. Passing it to
// Format() unchecked does not compile.
template <class... Args>
class TMessageFormat : public QString {
public:
    explicit TMessageFormat(QString text) : QString(std::move(text)) {}
    QString operator()(const Args&... args) const
    {
        if constexpr (sizeof...(Args) == 0)
            return *this;
        else
            return corvix::Format(*this, {format_detail::Arg(args)...});
    }
};

template <class... Args>
QString Format(const TMessageFormat<Args...>& message, const QVariantList& args) = delete;

}  // namespace corvix
