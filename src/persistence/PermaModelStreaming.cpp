// The stream content of the class metadatas, and the model's files and resources.
#include "PermaModel.h"
#include "PermaRegistry.h"
#include "PermaStreams.h"

#include "Files.h"

#include <QFile>

namespace corvix {

namespace {

const QString ModelResourceName = QStringLiteral("PermaObjects.Model");

// The class metadatas read from the stream into a new list; the caller's list is untouched
// when reading fails.
std::unique_ptr<TPermaClassMetadatas> ReadClassMetadatas(TStream* stream, TPermaStreamFormat format)
{
    RegisterPermaModelClasses();
    auto classes = std::make_unique<TPermaClassMetadatas>();
    if (!ReadObjectInFormat(stream, format, classes.get()))
        return nullptr;
    return classes;
}

}  // namespace

void TPermaClassMetadata::ReadContent(TPermaReader* reader)
{
    reader->ReadProperties(this);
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
    TMemoryStream stream;
    SaveToStream(&stream, format);
    WriteFileAtomic(fileName, stream.Memory());
}

void TPermaModel::LoadFromResFile(const QString& fileName)
{
    RegisterPermaModelClasses();
    TPermaFileStream stream(fileName, fmOpenRead);
    stream.ReadResourceFileHeader();
    auto classes = std::make_unique<TPermaClassMetadatas>();
    stream.ReadObjectRes(classes.get());
    ReplaceClassMetadatas(classes.get());
}

void TPermaModel::SaveToResFile(const QString& fileName)
{
    RegisterPermaModelClasses();
    auto memory = std::make_unique<TMemoryStream>();
    TMemoryStream* bytes = memory.get();
    TPermaStream stream(memory.release(), true);
    stream.WriteResourceFileHeader();
    stream.WriteObjectRes(ModelResourceName, GetClassMetadatas());
    WriteFileAtomic(fileName, bytes->Memory());
}

void TPermaModel::MergeFromResFile(const QString& fileName)
{
    TPermaModel loaded;
    loaded.LoadFromResFile(fileName);
    MergeFrom(loaded.GetClassMetadatas());
}

bool LoadModelResource(TPermaModel* model, const QString& resName)
{
    const QString path = QStringLiteral(":/%1/%2").arg(TPermaResourceStream::RT_RCDATA, resName.toUpper());
    if (!model || !QFile::exists(path))
        return false;
    TPermaResourceStream stream(path);
    model->LoadFromStream(&stream, sfBinary);
    return true;
}

void InitializePermaModel()
{
    RegisterPermaModelClasses();
    LoadModelResource(GetClassModel(), ModelResourceName);
}

}  // namespace corvix
