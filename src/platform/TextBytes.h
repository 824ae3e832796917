#pragma once

#include "TextCodecs.h"

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

namespace corvix {

// Appends the text's bytes in the encoding to `out`, as EncodeText writes them.
void AppendEncoded(QByteArray& out, QStringView text, TEncoding encoding);
// Writes the text's Windows-1252 bytes at `out`, one per character ("?" for a character the code
// page has not), as AppendEncoded writes them for ANSI; returns the end of what it wrote.
char* WriteAnsiBytes(char* out, QStringView text);

// The bytes of a text file built in one growing buffer: each piece is encoded as it is added,
// so the whole text never exists as a QString. Windows-1252 (ANSI, Default), ASCII and UTF-8;
// ASCII literals are copied as they stand, which every one of these encodings writes alike.
class TTextBytes {
public:
    explicit TTextBytes(TEncoding encoding = TEncoding::ANSI);

    void Reserve(qsizetype bytes) { bytes_.reserve(bytes); }
    TTextBytes& operator<<(QStringView text)
    {
        AppendEncoded(bytes_, text, encoding_);
        return *this;
    }
    TTextBytes& operator<<(const QString& text) { return *this << QStringView(text); }
    TTextBytes& operator<<(QLatin1StringView ascii)
    {
        bytes_.append(ascii.data(), ascii.size());
        return *this;
    }
    TTextBytes& operator<<(const char* ascii) { return *this << QLatin1StringView(ascii); }
    TTextBytes& operator<<(char ascii)
    {
        bytes_.append(ascii);
        return *this;
    }
    TTextBytes& operator<<(QChar c) { return *this << QStringView(&c, 1); }
    TTextBytes& operator<<(char16_t c) { return *this << QChar(c); }
    // The decimal digits of a number.
    TTextBytes& operator<<(qint64 number);
    TTextBytes& operator<<(int number) { return *this << qint64(number); }

    qsizetype Size() const { return bytes_.size(); }
    const QByteArray& Bytes() const { return bytes_; }
    QByteArray Take() { return std::move(bytes_); }

private:
    TEncoding encoding_;
    QByteArray bytes_;
};

}  // namespace corvix
