#pragma once

#include <QString>

#include <memory>

class QSaveFile;

namespace corvix {

// A file written whole or not at all, in as many pieces as the writer likes: the bytes go to a
// temporary file beside it, which takes the file's place on Commit. Dropped uncommitted, the
// temporary file goes and the file keeps its old content. Every failure raises EFCreateError
// "Cannot create file \"%s\". %s", as WriteFileAtomic does.
class TAtomicFile {
public:
    explicit TAtomicFile(const QString& fileName);
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    void Write(const char* data, qsizetype size);
    void Commit();

private:
    [[noreturn]] void Fail();

    QString fileName_;
    std::unique_ptr<QSaveFile> file_;
};

}  // namespace corvix
