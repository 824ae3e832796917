// Shared pieces of the unit maker's texts.

#include "VtUnitMakerText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace corvix::unitmaker {

using namespace corvix::vtunitmaker_enums;

void TLineWriter::Grow(qsizetype bytes)
{
    const qsizetype capacity = std::max(used_ + bytes, std::max<qsizetype>(capacity_ * 2, 4096));
    auto data = std::make_unique_for_overwrite<char[]>(size_t(capacity));
    if (used_ > 0)
        std::memcpy(data.get(), data_.get(), size_t(used_));
    data_ = std::move(data);
    capacity_ = capacity;
}

TLineWriter& TLineWriter::Encoded(QStringView text)
{
    QByteArray bytes;
    AppendEncoded(bytes, text, TEncoding::ANSI);
    return *this << QLatin1StringView(bytes);
}

TLineWriter& TLineWriter::operator<<(int number)
{
    char* p = Room(12);
    used_ = std::to_chars(p, p + 12, number).ptr - data_.get();
    return *this;
}

void TLineWriter::Flush()
{
    if (sink_ && used_ > 0) {
        sink_(data_.get(), used_);
        spilled_ += used_;
        used_ = 0;
    }
}

bool IsBlank(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c <= u' '; });
}

template <class Out>
void WritePascalString(Out& out, QStringView text)
{
    if (text.isEmpty()) {
        out << "''";
        return;
    }
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c < u' ' || c == u'\''; })) {
        out << '\'' << text << '\'';  // the common case: one quoted run
        return;
    }
    bool quoted = false;
    qsizetype run = 0;  // start of the characters not yet written
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < u' ') {
            out << text.sliced(run, i - run);
            if (quoted)
                out << '\'';
            quoted = false;
            out << '#' << int(c.unicode());
            run = i + 1;
            continue;
        }
        if (!quoted) {
            out << text.sliced(run, i - run) << '\'';
            run = i;
        }
        quoted = true;
        if (c == u'\'') {
            out << text.sliced(run, i + 1 - run) << '\'';
            run = i + 1;
        }
    }
    out << text.sliced(run);
    if (quoted)
        out << '\'';
}

template void WritePascalString(TLineWriter&, QStringView);
template void WritePascalString(TStringOut&, QStringView);

QString PascalString(const QString& text)
{
    TStringOut out;
    WritePascalString(out, text);
    return out.Take();
}

QString FormatLimit(double value)
{
    TStringOut out;
    WriteLimit(out, value);
    return out.Take();
}

QString UnitNameOf(const QString& name)
{
    return name.endsWith(u".pas", Qt::CaseInsensitive) ? name.chopped(4) : name;
}

bool IsWritten(const TVtPOAttribute& attribute)
{
    return !attribute.AttributeName().isEmpty();
}

QList<const TVtPOAttribute*> WrittenAttributes(const TVtPOClass& poClass)
{
    QList<const TVtPOAttribute*> attributes;
    const TVtPOAttributes& list = *poClass.AttributeList();
    attributes.reserve(list.Count());
    for (int i = 0; i < list.Count(); ++i)
        if (IsWritten(*list.Items(i)))
            attributes << list.Items(i);
    return attributes;
}

}  // namespace corvix::unitmaker
