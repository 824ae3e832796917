#pragma once

// The XML form of the object streams: a producer that writes indented elements, a processor
// that reads tags and data, and the converters between the binary and the XML form.

#include "PermaStreams.h"
#include "Reflection.h"

#include <QStringList>
#include <QVarLengthArray>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvix {

enum TPermaXMLToken { xtNone, xtStartTag, xtEndTag, xtAnyTag, xtData };

// Spaces of indentation per open element; 0 writes the whole document on one line.
extern quint8 XmlIndentationSize;

QString StartTagText(const QString& name);
QString EndTagText(const QString& name);

// Writes UTF-8 XML to a stream, or appends it to a byte array; buffered output reaches a stream on
// Eof, Flush and destruction. Texts are encoded straight into the output.
class TPermaXMLProducer {
public:
    explicit TPermaXMLProducer(TStream* stream);
    // Appends to bytes, which must outlive the producer; there is no stream.
    explicit TPermaXMLProducer(QByteArray* bytes);

    TStream* Stream() const { return stream_; }
    void WriteStartTag(const QString& tag);
    // The same for a tag given as its bytes, each 7-bit (a name made into bytes once for many
    // elements).
    void WriteAsciiStartTag(QByteArrayView tag);
    // An element of that tag holding data, whole: what WriteAsciiStartTag, WriteAsciiData and
    // WriteEndTag write one after another.
    void WriteAsciiElement(QByteArrayView tag, QByteArrayView data);
    // Closes the innermost open element.
    void WriteEndTag();
    // A whole element as it was read (SkipKept), written as it stands where the next element goes.
    void WriteKeptElement(QStringView xml);
    void WriteData(QStringView data);
    void WriteData(const QString& data) { WriteData(QStringView(data)); }
    // Bytes of 7-bit text, written as they are (numbers, words).
    void WriteAsciiData(QByteArrayView data);
    // Writes data with " & ' < > as entity references; EPermaError for a character XML cannot hold.
    void WriteEscapedData(QStringView data);
    void WriteEscapedData(const QString& data) { WriteEscapedData(QStringView(data)); }
    // The innermost open element; EListError when none is open.
    QString CurrentTag() const;
    qint64 Position() const;
    void SetPosition(qint64 value);
    bool Eof();
    void Flush();

private:
    // Most pieces are a few bytes into room the buffer already has: copied in place, inline.
    void Put(const char* data, qsizetype size)
    {
        if (bytes_) {
            QByteArray::DataPointer& d = bytes_->data_ptr();
            // One byte more than the piece, for the closing null.
            if (!d.needsDetach() && d.freeSpaceAtEnd() > size) {
                char* at = d.data() + d.size;
                std::memcpy(at, data, size_t(size));
                d.size += size;
                at[size] = '\0';
                return;
            }
        }
        PutGrowing(data, size);
    }
    void PutGrowing(const char* data, qsizetype size);
    // Writes a piece of size bytes that compose lays out at the place it is given: in the room
    // the byte array has, or through a buffer of its own.
    template <class Compose>
    void PutComposed(qsizetype size, Compose&& compose);
    // The UTF-8 form of text, as QString::toUtf8 gives it.
    void PutUtf8(QStringView text);
    // EListError when no element is open.
    void RequireOpenElement() const;

    TStream* stream_ = nullptr;
    QByteArray* bytes_ = nullptr;
    std::optional<TAbstractWriter> writer_;
    // The open elements' tags as written, one after another; tagEnds_ holds where each ends. A
    // tag that is not 7-bit is kept as given too (wideTags_, by its depth), for CurrentTag.
    std::string tagBytes_;
    QVarLengthArray<qsizetype, 8> tagEnds_;
    std::vector<std::pair<qsizetype, QString>> wideTags_;
    int indentationSize_;
    TPermaXMLToken last_ = xtNone;
};

// Reads tags and data of UTF-16LE XML from a stream. The rest of the stream is read at once on
// first use and scanned in memory; Flush and the destructor hand the unread bytes back.
class TPermaXMLProcessor {
public:
    explicit TPermaXMLProcessor(TStream* stream);
    // Reads the text itself (positions count two bytes a character); there is no stream.
    explicit TPermaXMLProcessor(const QString& text);
    TPermaXMLProcessor(const TPermaXMLProcessor&) = delete;
    TPermaXMLProcessor& operator=(const TPermaXMLProcessor&) = delete;
    ~TPermaXMLProcessor();

    TStream* Stream() const { return stream_; }
    // What follows the blanks here, without moving: xtAnyTag, xtData, or xtNone at the end.
    TPermaXMLToken Token();
    // The next tag with its angle brackets and without its attributes.
    QString ReadTag();
    // Reads the next tag as ReadTag does, without answering it.
    void SkipTag();
    // The tag's name; an end tag's keeps its slash.
    QString ReadTagName();
    QString PeekTag();
    QString PeekTagName();
    // The same names as views of the text read, good until the processor moves to another part
    // of its stream (SetPosition outside the text read, Flush): they cost no copy.
    QStringView ReadTagNameView();
    QStringView PeekTagNameView();
    // Whether the next tag is the end tag of the element `name`, compared as PeekTag and
    // EndTagText(name) would be, without regard to case.
    bool AtEndTagOf(QStringView name);
    // The text up to the next '<', entities decoded, blanks kept.
    QString ReadData();
    // The same, written to the stream as UTF-16LE.
    void ReadData(TStream* stream);
    // Reads the element that starts here with all its content.
    void Skip();
    // The same, answering the element's text from its "<" to its end (empty when the processor
    // reads a stream it has not loaded).
    QString SkipKept();
    // Reads a processing instruction (such as the XML declaration) that follows.
    void SkipProcessingInstruction();
    qint64 Position() const;
    void SetPosition(qint64 value);
    bool Eof() const;
    // Hands the unread bytes back to the stream.
    void Flush();

private:
    // Reads the stream from its position, unless done.
    void Load() const;
    QChar ReadChar();
    QChar PeekChar();
    void SkipBlanks();
    std::pair<qsizetype, qsizetype> PassTag();
    // Scans the tag that follows once (a second call at the same place finds it remembered),
    // without moving.
    void ScanTag();
    QStringView ScannedTagName() const { return QStringView(text_).mid(lastTagStart_ + 1, lastTagLength_ - 1); }
    // Moves up to the next character that is one of `stops`; reading past the end raises.
    qsizetype SkipTo(const char16_t* stops);
    // The character of the entity whose '&' was read.
    QString ReadEntity();

    TStream* stream_;
    // The text read, from the stream position base_; at_ is the next character.
    mutable QString text_;
    mutable qint64 base_ = 0;
    mutable qsizetype at_ = 0;
    mutable bool loaded_ = false;
    // The tag scanned last, from where its reading started (lastTagAt_) to its end: peeking, then
    // reading it scans it once. lastTagStart_ is its '<', lastTagLength_ the length of '<' and its
    // name; its texts are made when first asked for.
    QString lastTag_;
    QString lastTagName_;
    mutable qsizetype lastTagAt_ = -1;
    qsizetype lastTagEnd_ = 0;
    qsizetype lastTagStart_ = 0;
    qsizetype lastTagLength_ = 0;
};

// Reads objects from their XML form straight into their attributes, with no binary form between:
// for the classes whose info reads XML itself (ReadsXml); the others go through the converter.
class TPermaXMLObjectReader {
public:
    // Reads the text itself, from its start.
    explicit TPermaXMLObjectReader(const QString& text) : text_(text), processor_(text_) {}

    TPermaXMLProcessor* Processor() { return &processor_; }
    // One object element from here, as TPermaReader::ReadObject reads one from the binary form:
    // into obj when given (its class or a descendant must be named), else into a new object made
    // by the class's MakeInstance with arg, whose class must derive from expected when given.
    TPersistent* ReadObject(TPersistent* obj, void* arg = nullptr, TClass expected = nullptr);
    // The data up to the next tag, entities decoded; empty when a tag follows at once.
    QString ReadText();
    // Whether an end tag comes next.
    bool AtEndTag();
    // The class name and Id of a referenced object's element, as a reference keeps them; the
    // element's other content is passed over.
    std::pair<QString, QString> ReadReference();

private:
    QString text_;
    TPermaXMLProcessor processor_;
    size_t depth_ = 0;
};

// The base of the converters: the stack of the classes being converted.
class TPermaConverter {
public:
    virtual ~TPermaConverter() = default;

    TClass ObjectClass() const { return classes_.empty() ? nullptr : classes_.back(); }
    QString ObjectClassName() const { return classes_.empty() ? QString() : ClassNameOf(classes_.back()); }
    virtual TStream* InputStream() const = 0;
    virtual TStream* OutputStream() const = 0;
    // One object.
    void Convert() { DoConvert(); }
    // The properties of the current object.
    void ConvertProperties() { DoConvertProperties(); }

    // Pushes a class for its lifetime, also when the conversion fails.
    class ClassScope {
    public:
        ClassScope(TPermaConverter& converter, TClass cls);
        ~ClassScope() { converter_.classes_.pop_back(); }
        ClassScope(const ClassScope&) = delete;
        ClassScope& operator=(const ClassScope&) = delete;

    private:
        TPermaConverter& converter_;
    };

protected:
    virtual void DoConvert() = 0;
    virtual void DoConvertProperties() = 0;

private:
    std::vector<TClass> classes_;
};

class TPermaBinaryToTextConverter : public TPermaConverter {
public:
    TPermaBinaryToTextConverter(TStream* input, TStream* output);
    // Writes through producer, which must outlive the converter.
    TPermaBinaryToTextConverter(TStream* input, TPermaXMLProducer* producer);

    TPermaXMLProducer* Producer() { return producer_; }
    TPermaReader* Reader() { return &reader_; }
    TStream* InputStream() const override { return reader_.Stream(); }
    TStream* OutputStream() const override { return producer_->Stream(); }
    // Hands the produced bytes to the output and the unread ones back to the input.
    void Flush();

protected:
    void DoConvert() override;
    void DoConvertProperties() override;

private:
    QString ValueText(const QString& propName);

    TPermaReader reader_;
    std::optional<TPermaXMLProducer> ownProducer_;
    TPermaXMLProducer* producer_;
};

class TPermaTextToBinaryConverter : public TPermaConverter {
public:
    TPermaTextToBinaryConverter(TStream* input, TStream* output);
    // Converts the text itself; InputStream is then null.
    TPermaTextToBinaryConverter(const QString& input, TStream* output);

    TPermaXMLProcessor* Processor() { return &processor_; }
    TPermaWriter* Writer() { return &writer_; }
    TStream* InputStream() const override { return processor_.Stream(); }
    TStream* OutputStream() const override { return writer_.Stream(); }
    // Property elements until the next tag is stopTag (without case), then the end marker.
    void ConvertProperties(const QString& stopTag);
    using TPermaConverter::ConvertProperties;
    void Flush();

protected:
    void DoConvert() override;
    void DoConvertProperties() override { ConvertProperties(EndTagText(ObjectClassName())); }

private:
    void ConvertProperty(const TPropInfo* prop);

    TPermaXMLProcessor processor_;
    TPermaWriter writer_;
};

// One object from input's position, binary to UTF-8 XML.
void ConvertBinaryToXml(TStream* input, TStream* output);
// One object from UTF-16LE XML to binary; a leading processing instruction is skipped.
void ConvertXmlToBinary(TStream* input, TStream* output);
// The object from position on (as TPermaXMLProcessor(input) counts positions); answers the
// position after it.
qint64 ConvertXmlToBinary(const QString& input, TStream* output, qint64 position = 0);

// The binary form, or the XML form (UTF-8, an XML declaration is skipped; from the stream's
// position to its end). The XML form of a class whose info reads XML is read in one pass.
// arg goes to the class's MakeInstance as ReadObjectFromStream passes it.
TPersistent* ReadObjectInFormat(TStream* stream, TPermaStreamFormat format, TPersistent* obj = nullptr,
                                void* arg = nullptr);
void WriteObjectInFormat(TStream* stream, TPermaStreamFormat format, TPersistent* obj);
// Reads an object from its XML form in UTF-8, as ReadObjectInFormat does from a stream of it;
// the text is decoded into `text`, whose room is kept for the next object.
TPersistent* ReadObjectFromXml(QByteArrayView utf8, QString& text, TPersistent* obj = nullptr, void* arg = nullptr);

// The XML form of an object (its element, with no declaration), appended to bytes: straight from
// the object when its class info writes XML (WritesXml), else converted from the binary form. An
// object that cannot be written appends nothing.
void AppendObjectXml(QByteArray& bytes, TPersistent* obj);
// A name or a text as the binary form gives it back: the same text, but for a character UTF-8
// cannot carry (a lone surrogate), which comes back as UTF-8 replaces it. A name beyond 255
// bytes of UTF-8 raises EWriteError as writing it does.
QString StreamedName(const QString& name);
QString StreamedText(const QString& text);

// Number texts of the XML form: a full stop as decimal separator; reading also takes a comma.
QString FloatToXmlText(double value);
// The same text as bytes into `text`; answers its length.
constexpr qsizetype kFloatXmlChars = 48;
qsizetype FloatToXmlChars(double value, char (&text)[kFloatXmlChars]);
double XmlTextToFloat(const QString& text);
QString CurrencyToXmlText(Currency value);
// EPermaError "Il valore di '<name>' contiene il carattere U+0001, che XML non può contenere" for a
// text holding a character XML 1.0 cannot hold, not even as a reference.
void CheckXmlValue(QStringView text, const QString& name);
// Whether each character of text is 7-bit, one XML holds and none it writes as an entity; if
// so, out holds it a byte a character (the bytes WriteEscapedData writes).
bool NarrowPlainXml(char* out, QStringView text);
Currency XmlTextToCurrency(const QString& text);

}  // namespace corvix
