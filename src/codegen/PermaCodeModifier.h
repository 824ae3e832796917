#pragma once

#include "PermaCodeClasses.h"
#include "PermaCodeProject.h"
#include "PermaCodeRoutines.h"

#include <QList>
#include <QString>

#include <memory>

namespace corvix {

class TPermaCodeModifierEnums {
    Q_GADGET
public:
    enum TPermaCodeInsertMode { imBefore, imAfter };
    Q_ENUM(TPermaCodeInsertMode)
};

using TPermaCodeInsertMode = TPermaCodeModifierEnums::TPermaCodeInsertMode;
using enum TPermaCodeModifierEnums::TPermaCodeInsertMode;

// Edits the text of one unit in place and keeps the unit's model (a module of a private
// project) exact: every insertion or deletion shifts the spans behind it. Every change is
// logged, so that a failed edit can be undone.
class TPermaCodeModifier : public TObject {
    Q_GADGET
    CORVIX_CLASS
public:
    // One change of the text: at Pos, Removed taken out and InsertedLength characters put in.
    struct TEdit {
        qint64 Pos = 0;
        QString Removed;
        qint64 InsertedLength = 0;
    };

    // Reads Source (kept by reference) into the private project; a text that cannot be read
    // raises the reader's EPermaCodeError.
    TPermaCodeModifier(QString& Source, TPermaCodeProject* BaseProject = nullptr);
    TPermaCodeModifier(const TPermaCodeModifier&) = delete;
    TPermaCodeModifier& operator=(const TPermaCodeModifier&) = delete;
    ~TPermaCodeModifier() override;

    QString& Source() const { return source_; }
    TPermaCodeProject* Project() const { return project_.get(); }
    TPermaCodeModule* Module() const { return module_; }
    TPermaCodeProject* BaseProject() const { return baseProject_; }
    TPermaCodeInsertMode InsertMode() const { return insertMode_; }
    void SetInsertMode(TPermaCodeInsertMode value) { insertMode_ = value; }
    // The unit's own line break: line feed alone when its first line ends so.
    const QString& LineBreak() const { return lineBreak_; }

    qint64 CursorPos() const { return cursor_; }
    void SetCursorPos(qint64 value);
    // Forward over Count characters as they stand, or back.
    void MoveCursor(qint64 Count);
    QChar NextChar() const;
    QString ReadToken();
    bool SkipSpace();
    // Behind the next occurrence of Str (any case); false, not moving, when there is none.
    bool Skip(const QString& Str);
    // To the start of the next line (after a line feed, alone or after a carriage return).
    bool SkipLine();
    // Forward up to the next white-space character, comments not skipped.
    void SkipText();
    // Forward: to the start of the next match; backward: of the last match that ends at the
    // cursor or before. Not found: false, the cursor where it was.
    bool FindText(const QString& Text, bool Back);
    // Forward: the reader's; backward: just after the "{" of a comment that ends, after white
    // space, right before the cursor.
    bool EnterComment(bool Back);

    // Carriage return and line feed in Str become the unit's line break. Wrapping breaks the
    // text at blanks, tabs and commas outside strings and comments, so that lines stay within
    // column 80, continuing indented like the cursor's line.
    void InsertText(const QString& Str, bool Wrap = false);
    // A line break and the indentation of the line on which IndentPos stands, up to it.
    void InsertNewLine(const TPermaTextPos& IndentPos);
    void InsertNewLine(int Count);
    // The object written at the cursor, IndentLevel steps in; its span is where it was put.
    void InsertObjectText(TPermaCodeObject* AObject, int IndentLevel);
    void DeleteText(qint64 Len);
    void DeleteTo(qint64 Pos);
    void DeleteFrom(qint64 Pos);
    void ReplaceText(qint64 Len, const QString& Str);
    void EraseObject(TPermaCodeObject* AObject);
    void DeleteObject(TPermaCodeObject* AObject);
    void ReplaceObjectText(TPermaCodeObject* AObject);
    // Removes the blank line the cursor stands on; false when there is none.
    bool CloseGap();

    // --- Class edits ---------------------------------------------------------------------
    // Each fails whole: on an error the text and the model are as before it.

    // The unit's class of that name.
    TPermaCodeClass* FindClass(const QString& Name) const;
    void AddClass(TPermaCodeClass* AClass);
    void ChangeClass(TPermaCodeClassChangeInfo& ChangeInfo, TPermaCodeClass* NewClass);
    void DeleteClass(TPermaCodeClass* AClass);
    void ChangeClassName(TPermaCodeClass* AClass, const QString& NewName);
    void ChangeClassBase(TPermaCodeClass* AClass, const QString& NewBase);
    void ChangeClassMetadata(TPermaCodeClass* OldClass, TPermaCodeClass* NewClass);
    TPermaCodeAttribute* AddAttribute(TPermaCodeClass* AClass, TPermaCodeAttribute* Template);
    void ChangeAttribute(TPermaCodeClass* AClass, const QString& Name, TPermaCodeAttribute* Template);
    void DeleteAttribute(TPermaCodeAttribute* Attribute);
    TPermaCodeField* AddField(TPermaCodeClass* AClass, TPermaCodeField* Template);
    TPermaCodeMethod* AddMethod(TPermaCodeClass* AClass, TPermaCodeMethod* Template);
    TPermaCodeProperty* AddProperty(TPermaCodeClass* AClass, TPermaCodeProperty* Template);
    TPermaCodeProc* AddProc(TPermaCodeProc* Template);
    void DeleteField(TPermaCodeMember* Field);
    void DeleteMember(TPermaCodeMember* Member);
    void DeleteMethod(TPermaCodeMethod* Method);
    void DeleteProperty(TPermaCodeProperty* Prop);
    void DeleteProc(TPermaCodeProc* Proc);
    void AddUses(const QStringList& UnitNames, TPermaCodeScope Scope);
    void RemoveUses(const QStringList& UnitNames, TPermaCodeScope Scope);
    // Empties the names the interface uses clause holds.
    void AdjustForUnitNamesInInterface(QStringList& UnitNames);
    void UpdateClassForward(TPermaCodeClass* OldClass, TPermaCodeClass* NewClass);
    void UpdateClassRegistration(TPermaCodeClass* OldClass, TPermaCodeClass* NewClass);
    void UpdateUnit();
    // The names of the unit's persistent classes after an edit from OldClass to NewClass, in
    // name order.
    QStringList PersistentClassNames(TPermaCodeClass* OldClass, TPermaCodeClass* NewClass);

    const QList<TEdit>& EditLog() const { return log_; }
    // Undoes the logged changes after the first Count, newest first, and reads the model
    // afresh from the text.
    void UndoTo(qsizetype Count);
    // The characters of the text at the offset's line before it.
    qint64 ColumnOf(qint64 Pos) const;
    // The tabs and blanks that start the line on which Pos stands, up to Pos.
    QString IndentationAt(qint64 Pos) const;

private:
    class TTransaction;
    friend class TTransaction;

    void Load();
    // The text of the object written IndentLevel steps in at the cursor's column.
    QString ObjectText(TPermaCodeObject* AObject, int IndentLevel) const;
    // Reads an object of Class from the text at Pos into Owner.
    TPermaCodeObject* ReadObjectAt(const TPermaCodeObjectClass& Class, TPermaCodeObject* Owner, qint64 Pos);
    void Extend(TPermaCodeObject* AObject, qint64 Start, qint64 End);
    // A brace comment right before the cursor whose first token is Name: deleted with two gaps.
    bool DeleteNamedCommentBefore(const QString& Name);
    void InsertMember(TPermaCodeClass* AClass, TPermaCodeMember* Member, TPermaCodeMember* Prior,
                      TPermaCodeMember* Next);
    TPermaCodeProc* AddProcNamed(TPermaCodeProc* Template, const QString& Name);
    // The span of the registration call in the initialization section, and the names it holds.
    bool FindRegistration(qint64& Start, qint64& End, QStringList* Names = nullptr);
    TPermaCodeSection* UsesSection(TPermaCodeScope Scope);
    void DeleteUses(TPermaCodeUsesClause* Clause, TPermaCodeUses* Uses);
    // A forward declaration of the class in the interface's first type paragraph, or none.
    TPermaCodeObject* FindForward(const QString& Name) const;
    TPermaCodeClass* BaseClassOf(TPermaCodeClass* AClass) const;
    void AddBaseClassUnit(TPermaCodeClass* AClass);
    // Lets go of the text before changing it (so that it is not copied), then reads it again.
    void ReleaseText();
    void AttachText();
    void Change(qint64 Pos, qint64 Len, const QString& Str);
    QString Wrapped(const QString& Str) const;

    QString& source_;
    TPermaCodeProject* baseProject_;
    // Outlives the project, whose objects follow it.
    TPermaCodeShiftLog shiftLog_;
    std::unique_ptr<TPermaCodeProject> project_;
    TPermaCodeModule* module_ = nullptr;
    std::unique_ptr<TPermaCodeReader> reader_;
    qint64 cursor_ = 0;
    TPermaCodeInsertMode insertMode_ = imBefore;
    QString lineBreak_;
    QList<TEdit> log_;
    int transactionDepth_ = 0;
};

}  // namespace corvix
