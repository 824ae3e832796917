// The stream content of the class metadatas, and the model's files and resources.
#include "PermaModel.h"
#include "PermaRegistry.h"
#include "PermaStreams.h"
#include "PermaXml.h"

#include "Files.h"
#include "PermaMessages.h"

#include <QFile>

namespace corvix {

namespace {

// The same name is used as the resource written by SaveToResFile and as the one looked up by
// InitializePermaModel, where LoadModelResource upper-cases it.
const QString ModelResourceName = QStringLiteral("PermaObjects.Model");
const QString AttributeMetadatasTag = QStringLiteral("AttributeMetadatas");

// The metadata collections made by the streams. The class list takes the argument (a TPersistent)
// as its owner; an attribute list is always read into its class, so one made on its own has none.
template <class T>
class TPermaMetadatasInfo : public TPermaCollectionInfo {
public:
    TPermaMetadatasInfo() : TPermaCollectionInfo(&T::staticMetaObject) {}
    TPersistent* MakeInstance(void* arg) const override
    {
        // The branch is chosen at compile time, so each registered info creates only its own
        // collection type.
        if constexpr (std::is_same_v<T, TPermaClassMetadatas>)
            return new T(static_cast<TPersistent*>(arg));
        else
            return new T(nullptr);
    }
};

// A class metadata's XML element holds its attribute list inside an element "AttributeMetadatas",
// empty when the class has none.
class TPermaClassMetadataInfo : public TPermaCollectionItemInfoOf<TPermaClassMetadata> {
public:
    // The start and end tags are always written, and the nested list is converted only when the
    // reader is not at the end of the list. XmlToBinaryContent depends on the element being
    // present even when it is empty.
    void BinaryToXmlContent(TPermaBinaryToTextConverter* converter) const override
    {
        converter->ConvertProperties();
        converter->Producer()->WriteStartTag(AttributeMetadatasTag);
        if (!converter->Reader()->EndOfList())
            converter->Convert();
        converter->Producer()->WriteEndTag();
    }

    void XmlToBinaryContent(TPermaTextToBinaryConverter* converter) const override
    {
        TPermaXMLProcessor* processor = converter->Processor();
        // After the properties the next tag must be AttributeMetadatas. Any other name raises
        // EAssertionFailed, which reports both the expected name and the name found.
        converter->ConvertProperties(StartTagText(AttributeMetadatasTag));
        const QString tag = processor->ReadTagName();
        if (tag != AttributeMetadatasTag)
            throw EAssertionFailed(PermaMessage(permamsg::STagExpected, AttributeMetadatasTag, tag));
        // The nested list is converted only when the next token is a tag other than the closing
        // AttributeMetadatas tag, compared without regard to case. An empty element goes straight
        // to SkipTag.
        if (processor->Token() == xtAnyTag &&
            processor->PeekTag().compare(EndTagText(AttributeMetadatasTag), Qt::CaseInsensitive) != 0)
            converter->Convert();
        processor->SkipTag();
    }
};

// The class metadatas read from the stream into a new list; the caller's list is untouched
// when reading fails.
std::unique_ptr<TPermaClassMetadatas> ReadClassMetadatas(TStream* stream, TPermaStreamFormat format)
{
    // Registration must come first so the reader can map stored class names to the metadata types
    // and their infos.
    RegisterPermaModelClasses();
    auto classes = std::make_unique<TPermaClassMetadatas>();
    // On failure the new list is freed by the unique_ptr and null is returned.
    if (!ReadObjectInFormat(stream, format, classes.get()))
        return nullptr;
    return classes;
}

}  // namespace

void TPermaClassMetadata::ReadContent(TPermaReader* reader)
{
    reader->ReadProperties(this);
    // This mirrors WriteContent, which writes the nested list only when HasAttributeMetadatas is
    // true, so a class without attributes is stored with no nested object.
    if (!reader->EndOfList())
        reader->ReadObject(GetAttributeMetadatas(), this);
}

void TPermaClassMetadata::WriteContent(TPermaWriter* writer)
{
    writer->WriteProperties(this);
    if (HasAttributeMetadatas())
        writer->WriteObject(attributeMetadatas_.get());
}

void TPermaModel::LoadFromStream(TStream* stream, TPermaStreamFormat format)
{
    // ReplaceClassMetadatas is called only after a successful read. A null result leaves the
    // model's current classes in place.
    if (std::unique_ptr<TPermaClassMetadatas> classes = ReadClassMetadatas(stream, format))
        ReplaceClassMetadatas(classes.get());
}

void TPermaModel::SaveToStream(TStream* stream, TPermaStreamFormat format)
{
    RegisterPermaModelClasses();
    WriteObjectInFormat(stream, format, GetClassMetadatas());
}

void TPermaModel::LoadFromFile(const QString& fileName, TPermaStreamFormat format)
{
    TFileStream stream(fileName, fmOpenRead);
    LoadFromStream(&stream, format);
}

void TPermaModel::SaveToFile(const QString& fileName, TPermaStreamFormat format)
{
    // The whole stream is built in memory before WriteFileAtomic is called, so an exception while
    // streaming means no file write is started.
    TMemoryStream stream;
    SaveToStream(&stream, format);
    WriteFileAtomic(fileName, stream.Memory());
}

void TPermaModel::LoadFromResFile(const QString& fileName)
{
    RegisterPermaModelClasses();
    TPermaFileStream stream(fileName, fmOpenRead);
    // The header must be read before the object. No success result is checked here:
    // ReplaceClassMetadatas runs whenever ReadObjectRes returns.
    stream.ReadResourceFileHeader();
    auto classes = std::make_unique<TPermaClassMetadatas>();
    stream.ReadObjectRes(classes.get());
    ReplaceClassMetadatas(classes.get());
}

void TPermaModel::SaveToResFile(const QString& fileName)
{
    RegisterPermaModelClasses();
    auto memory = std::make_unique<TMemoryStream>();
    // The raw pointer is taken before release() hands the memory stream to TPermaStream, so the
    // written bytes can still be read while stream is in scope.
    TMemoryStream* bytes = memory.get();
    TPermaStream stream(memory.release(), true);
    stream.WriteResourceFileHeader();
    stream.WriteObjectRes(ModelResourceName, GetClassMetadatas());
    WriteFileAtomic(fileName, bytes->Memory());
}

void TPermaModel::MergeFromResFile(const QString& fileName)
{
    // Loading into a temporary model means the current classes are changed only by MergeFrom. The
    // temporary model is discarded on return.
    TPermaModel loaded;
    loaded.LoadFromResFile(fileName);
    MergeFrom(loaded.GetClassMetadatas());
}

void RegisterPermaModelClasses()
{
    // A function-local static is initialised only once, even with concurrent callers, so any code
    // path may call this freely. Attribute metadata is registered without a custom info.
    static const bool registered = [] {
        RegisterPermaClass<TPermaClassMetadata>(std::make_unique<TPermaClassMetadataInfo>());
        RegisterPermaClass<TPermaAttributeMetadata>();
        RegisterPermaClass<TPermaClassMetadatas>(std::make_unique<TPermaMetadatasInfo<TPermaClassMetadatas>>());
        RegisterPermaClass<TPermaAttributeMetadatas>(std::make_unique<TPermaMetadatasInfo<TPermaAttributeMetadatas>>());
        return true;
    }();
    (void)registered;
}

bool LoadModelResource(TPermaModel* model, const QString& resName)
{
    // This builds a Qt resource path. For example, "PermaObjects.Model" becomes ":/" + RT_RCDATA +
    // "/PERMAOBJECTS.MODEL".
    const QString path = QStringLiteral(":/%1/%2").arg(TPermaResourceStream::RT_RCDATA, resName.toUpper());
    // Returns false for a null model or a missing resource. Otherwise the resource is read in
    // binary format.
    if (!model || !QFile::exists(path))
        return false;
    TPermaResourceStream stream(path);
    model->LoadFromStream(&stream, sfBinary);
    return true;
}

void InitializePermaModel()
{
    RegisterPermaModelClasses();
    // The result is ignored, so a missing resource leaves the global model as it was.
    LoadModelResource(GetClassModel(), ModelResourceName);
}

}  // namespace corvix
