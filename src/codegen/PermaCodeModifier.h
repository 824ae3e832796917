#pragma once

#include "PermaCodeClasses.h"
#include "PermaCodeProject.h"
#include "PermaCodeRoutines.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <span>
#include <vector>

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

    // Reads source (kept by reference) into the private project; a text that cannot be read
    // raises the reader's EPermaCodeError.
    TPermaCodeModifier(QString& source, TPermaCodeProject* baseProject = nullptr);
    TPermaCodeModifier(const TPermaCodeModifier&) = delete;
    TPermaCodeModifier& operator=(const TPermaCodeModifier&) = delete;
    ~TPermaCodeModifier() override;

    // The text with every change made (held edits are made first).
    QString& Source() const
    {
        MakeHeld();
        return source_;
    }
    TPermaCodeProject* Project() const { return project_.get(); }
    TPermaCodeModule* Module() const { return module_; }
    TPermaCodeProject* BaseProject() const { return baseProject_; }
    TPermaCodeInsertMode InsertMode() const { return insertMode_; }
    void SetInsertMode(TPermaCodeInsertMode value) { insertMode_ = value; }
    // The unit's own line break: line feed alone when its first line ends so.
    const QString& LineBreak() const { return lineBreak_; }

    qint64 CursorPos() const { return cursor_; }
    void SetCursorPos(qint64 value);
    // Forward over count characters as they stand, or back.
    void MoveCursor(qint64 count);
    QChar NextChar() const;
    QString ReadToken();
    bool SkipSpace();
    // Behind the next occurrence of str (any case); false, not moving, when there is none.
    bool Skip(const QString& str);
    // To the start of the next line (after a line feed, alone or after a carriage return).
    bool SkipLine();
    // Forward up to the next white-space character, comments not skipped.
    void SkipText();
    // Forward: to the start of the next match; backward: of the last match that ends at the
    // cursor or before. Not found: false, the cursor where it was.
    bool FindText(const QString& text, bool back);
    // Forward: the reader's; backward: just after the "{" of a comment that ends, after white
    // space, right before the cursor.
    bool EnterComment(bool back);

    // Carriage return and line feed in str become the unit's line break. Wrapping breaks the
    // text at blanks, tabs and commas outside strings and comments, so that lines stay within
    // column 80, continuing indented like the cursor's line.
    void InsertText(const QString& str, bool wrap = false);
    // A line break and the indentation of the line on which indentPos stands, up to it.
    void InsertNewLine(const TPermaTextPos& indentPos);
    void InsertNewLine(int count);
    // The object written at the cursor, indentLevel steps in; its span is where it was put.
    void InsertObjectText(TPermaCodeObject* object, int indentLevel);
    // The same with before and after it, in one change; the cursor ends behind the object.
    void InsertObjectText(TPermaCodeObject* object, int indentLevel, QStringView before, QStringView after);
    void DeleteText(qint64 len);
    void DeleteTo(qint64 pos);
    void DeleteFrom(qint64 pos);
    void ReplaceText(qint64 len, const QString& str);
    // ReplaceText at each of the offsets, all in the text as it stands and none within len of
    // another, in list order; the text moves in one pass for them all, or with the edits held.
    // The cursor ends behind the last.
    void ReplaceEach(std::span<const qint64> positions, qint64 len, const QString& str);
    void EraseObject(TPermaCodeObject* object);
    void DeleteObject(TPermaCodeObject* object);
    // From the cursor at from, to - from characters deleted and CloseGap called gaps times; the
    // text they take out is taken out in one change where it is one run.
    void DeleteLines(qint64 from, qint64 to, int gaps);
    // EraseObject and DeleteObject followed by CloseGap gaps times, in the same way.
    void EraseObjectLines(TPermaCodeObject* object, int gaps);
    void DeleteObjectLines(TPermaCodeObject* object, int gaps);
    void ReplaceObjectText(TPermaCodeObject* object);
    // Removes the blank line the cursor stands on; false when there is none.
    bool CloseGap();

    // --- Class edits ---------------------------------------------------------------------
    // Each fails whole: on an error the text and the model are as before it.

    // The unit's class of that name.
    TPermaCodeClass* FindClass(const QString& name) const;
    void AddClass(TPermaCodeClass* cls);
    void ChangeClass(TPermaCodeClassChangeInfo& changeInfo, TPermaCodeClass* newClass);
    void DeleteClass(TPermaCodeClass* cls);
    void ChangeClassName(TPermaCodeClass* cls, const QString& newName);
    void ChangeClassBase(TPermaCodeClass* cls, const QString& newBase);
    void ChangeClassMetadata(TPermaCodeClass* oldClass, TPermaCodeClass* newClass);
    TPermaCodeAttribute* AddAttribute(TPermaCodeClass* cls, TPermaCodeAttribute* tmpl);
    void ChangeAttribute(TPermaCodeClass* cls, const QString& name, TPermaCodeAttribute* tmpl);
    void DeleteAttribute(TPermaCodeAttribute* attribute);
    TPermaCodeField* AddField(TPermaCodeClass* cls, TPermaCodeField* tmpl);
    TPermaCodeMethod* AddMethod(TPermaCodeClass* cls, TPermaCodeMethod* tmpl);
    TPermaCodeProperty* AddProperty(TPermaCodeClass* cls, TPermaCodeProperty* tmpl);
    TPermaCodeProc* AddProc(TPermaCodeProc* tmpl);
    void DeleteField(TPermaCodeMember* field);
    void DeleteMember(TPermaCodeMember* member);
    void DeleteMethod(TPermaCodeMethod* method);
    void DeleteProperty(TPermaCodeProperty* prop);
    void DeleteProc(TPermaCodeProc* proc);
    void AddUses(const QStringList& unitNames, TPermaCodeScope scope);
    void RemoveUses(const QStringList& unitNames, TPermaCodeScope scope);
    // Empties the names the interface uses clause holds.
    void AdjustForUnitNamesInInterface(QStringList& unitNames);
    void UpdateClassForward(TPermaCodeClass* oldClass, TPermaCodeClass* newClass);
    void UpdateClassRegistration(TPermaCodeClass* oldClass, TPermaCodeClass* newClass);
    void UpdateUnit();
    // The names of the unit's persistent classes after an edit from oldClass to newClass, in
    // name order.
    QStringList PersistentClassNames(TPermaCodeClass* oldClass, TPermaCodeClass* newClass);

    const QList<TEdit>& EditLog() const
    {
        MakeRemoved();
        return log_;
    }
    // Undoes the logged changes after the first count, newest first, and reads the model
    // afresh from the text.
    void UndoTo(qsizetype count);
    // The characters of the text at the offset's line before it.
    qint64 ColumnOf(qint64 pos) const;
    // The tabs and blanks that start the line on which pos stands, up to pos.
    QString IndentationAt(qint64 pos) const;

private:
    class TTransaction;
    friend class TTransaction;
    class TNameSet;

    void Load();
    // The text of the object written indentLevel steps in at the cursor's column.
    QString ObjectText(TPermaCodeObject* object, int indentLevel) const;
    // The same written at that column (from 0) and offset.
    QString ObjectTextAt(TPermaCodeObject* object, int indentLevel, qint64 column, qint64 offset) const;
    // The object written so into the writer, where ObjectTextAt takes it from.
    void WriteObjectAt(TPermaCodeObject* object, int indentLevel, qint64 column, qint64 offset) const;
    // InsertObjectText with before and after, each given in parts, the object's column (from 0)
    // known.
    void InsertObjectText(TPermaCodeObject* object, int indentLevel, qint64 column,
                          std::initializer_list<QStringView> before, std::initializer_list<QStringView> after);
    // Reads an object of cls from the text at pos into owner.
    TPermaCodeObject* ReadObjectAt(const TPermaCodeObjectClass& cls, TPermaCodeObject* owner, qint64 pos);
    void Extend(TPermaCodeObject* object, qint64 start, qint64 end);
    // DeleteMember, DeleteMethod and DeleteProperty within the transaction of the edit that
    // makes them (null: nothing).
    void RemoveMember(TPermaCodeMember* member);
    void RemoveMethod(TPermaCodeMethod* method);
    void RemoveProperty(TPermaCodeProperty* prop);
    // The member's own text and object, as DeleteMember takes out one without routine or
    // accessors; its division goes with its last member. field: whether it is a field.
    void RemoveMemberText(TPermaCodeMember* member, bool field);
    // A brace comment right before the cursor whose first token is name: deleted with two gaps.
    bool DeleteNamedCommentBefore(const QString& name);
    void InsertMember(TPermaCodeClass* cls, TPermaCodeMember* member, TPermaCodeMember* prior, TPermaCodeMember* next);
    TPermaCodeProc* AddProcNamed(TPermaCodeProc* tmpl, const QString& name);
    // AddField, between the neighbours found already (when found).
    TPermaCodeField* AddFieldNear(TPermaCodeClass* cls, TPermaCodeField* tmpl, TPermaCodeMember* prior,
                                  TPermaCodeMember* next, bool found);
    // AddProperty, with field (when given) added first, all looked for in one pass.
    TPermaCodeProperty* AddPropertyAndField(TPermaCodeClass* cls, TPermaCodeProperty* tmpl, TPermaCodeField* field);
    // AddMethod, with what it needs from the class's members found already.
    TPermaCodeMethod* AddMethodNear(TPermaCodeClass* cls, TPermaCodeMethod* tmpl,
                                    const TPermaCodeClass::TMethodsNear& near);
    // The members AddAttribute adds, for a caller that makes the class's attributes itself.
    void AddAttributeMembers(TPermaCodeClass* cls, TPermaCodeAttribute* tmpl);
    // The span of the registration call in the initialization section, and the names it holds.
    bool FindRegistration(qint64& start, qint64& end, QStringList* names = nullptr);
    TPermaCodeSection* UsesSection(TPermaCodeScope scope);
    void DeleteUses(TPermaCodeUsesClause* clause, TPermaCodeUses* uses);
    // Whether every class a class's base link may reach has a base class name: the project's, or
    // without one, the unit's.
    bool EveryClassBased() const;
    // The unit's persistent classes, in the unit's order.
    QList<TPermaCodeClass*> PersistentClasses(bool* readRegistration = nullptr);
    QStringList PersistentClassNames(const QList<TPermaCodeClass*>& classes, TPermaCodeClass* oldClass,
                                     TPermaCodeClass* newClass);
    // PersistentClassNames(classes, oldClass, newClass) made from names, those of
    // PersistentClassNames(classes, nullptr, nullptr), without sorting them again.
    QStringList EditedClassNames(const QStringList& names, const QList<TPermaCodeClass*>& classes,
                                 TPermaCodeClass* oldClass, TPermaCodeClass* newClass);
    // The persistent classes and their sorted names before an edit, as the registration's upkeep
    // found them without reading the registration, for the forwards' upkeep right after it.
    struct TKnownClasses {
        QList<TPermaCodeClass*> Classes;
        QStringList Names;
        bool Valid = false;
        // Found by a rename, which may have read the registration.
        bool ReadRegistration = false;
        // The renamed class's forward, left in the text by the rename for the update at the end.
        TPermaCodeType* Forward = nullptr;
        // The names the registration's update made of these for its old and new class, which the
        // forwards' update of the same edit takes as they are.
        std::optional<QStringList> Edited;
        const TPermaCodeClass* EditedOld = nullptr;
        const TPermaCodeClass* EditedNew = nullptr;
    };
    // known, when valid on entry, holds the classes as they would be found once the registration
    // is taken out.
    void UpdateClassRegistration(TPermaCodeClass* oldClass, TPermaCodeClass* newClass, TKnownClasses* known);
    // putOff: the classes found by a rename within the same edit that left its update of the
    // forwards to this one, which makes it first unless leaving it out gives the same text.
    void UpdateClassForward(TPermaCodeClass* oldClass, TPermaCodeClass* newClass, const TKnownClasses& known);
    void UpdateClassForward(TPermaCodeClass* oldClass, TPermaCodeClass* newClass, const TKnownClasses& known,
                            const TKnownClasses& putOff);
    // The count of forwards laid out as UpdateClassForward writes them (the paragraph's first
    // items, one line each in name order after its first line, then an empty line), all of the
    // current names the paragraph has; 0 when there are none or they are laid out otherwise.
    // A renamed forward counts with the current ones.
    int ForwardLinesLaidOut(TPermaCodeTypes* types, const TNameSet& current, TPermaCodeType* renamed = nullptr) const;
    // The rename; with putOff, the forwards' update is left to the caller's, and putOff is given
    // the classes it would have been made from and the old forward, which stays in the text.
    void ChangeClassName(TPermaCodeClass* cls, const QString& newName, TKnownClasses* putOff);
    // Forwards laid out as ForwardLinesLaidOut asks become those of names by taking out and
    // putting in only the lines that differ; false, changing nothing, when they are laid out
    // otherwise or names are too few to be written. laidOut, unless negative, is what
    // ForwardLinesLaidOut has just answered for them.
    bool UpdateForwardLines(TPermaCodeTypes* types, const TNameSet& current, const QStringList& names,
                            TPermaCodeType* renamed = nullptr, int laidOut = -1);
    // A forward declaration of the class in the interface's first type paragraph, or none.
    TPermaCodeObject* FindForward(const QString& name) const;
    TPermaCodeClass* BaseClassOf(TPermaCodeClass* cls) const;
    void AddBaseClassUnit(TPermaCodeClass* cls);
    // Lets go of the text before changing it (so that it is not copied), then reads it again.
    void ReleaseText() const;
    void AttachText() const;
    void Change(qint64 pos, qint64 len, const QString& str);
    // TextMid for the log: the last entry's string when it is the same text, as the names a
    // rename replaces mostly are.
    QString RemovedText(qint64 pos, qint64 len) const;
    // The removed text of the entry the log takes next, len characters at pos, kept as where it
    // stands in the text when it stands in one run of it: copied out only when the log is read.
    // False, keeping nothing, when it does not.
    bool KeepRemoved(qint64 pos, qint64 len);
    // The removed texts kept so copied into their entries; the text they were read from let go.
    void MakeRemoved() const
    {
        if (!keptRemoved_.empty())
            CopyKeptRemoved();
    }
    void CopyKeptRemoved() const;
    // The removed texts kept copied, one after another, into a text of their own, which keptText_
    // becomes: the text they were taken from is then free to change in place.
    void KeepRemovedApart() const;
    // Widens from and to by the lines gaps closes, as DeleteLines does; the count found.
    int LinesRange(qint64& from, qint64& to, int gaps) const;
    // While on (counted), DeleteLines leaves the text, the log and the model's offsets as they
    // are and keeps the range, unless it reads where one kept stands; the kept ones are made in
    // one pass over the text when it is turned off, or before any other change, with the offsets
    // given and the cursor following them.
    void PutOffDeletions(bool on);
    void MakePutOff(qint64* from = nullptr, qint64* to = nullptr);
    // While on (counted), a change is logged and shifts the model's offsets at once, but the text
    // keeps it back with the others, to make them all in one pass over it when it is turned off or
    // anything reads the text other than through TextSize, CharAt and TextMid, which read it as
    // if they were made.
    void HoldEdits(bool on);
    void MakeHeld() const;
    void Hold(qint64 pos, qint64 len, const QString& str);
    // ReplaceAt each of the offsets, in text order and none within len of another, each moved by
    // those before it, while edits are held.
    void HoldEach(std::span<const qint64> positions, qint64 len, const QString& str);
    // Change at pos, the cursor then behind what is put in.
    void ReplaceAt(qint64 pos, qint64 len, const QString& str);
    qint64 TextSize() const { return source_.size() + heldDelta_; }
    // Whether pos stands behind the text of every held edit, where the text stands as it is, moved
    // by them all (heldDelta_).
    bool BehindHeld(qint64 pos) const { return held_.empty() || held_.back().At + held_.back().Text.size() <= pos; }
    // Behind the match find gives (in the text as it stands, from where the cursor stands in it),
    // length characters long; false, not moving, when there is none.
    template <typename Find>
    bool SkipPast(Find find, qsizetype length)
    {
        // Behind the held edits, the text is read where it stands.
        if (!BehindHeld(cursor_))
            MakeHeld();
        const qsizetype at = find(cursor_ - heldDelta_);
        if (at < 0)
            return false;
        cursor_ = at + heldDelta_ + length;
        return true;
    }
    QChar CharAt(qint64 pos) const
    {
        if (held_.empty())
            return pos >= 0 && pos < source_.size() ? source_.at(pos) : QChar();
        // Read on from the run read last, mostly.
        if (pos >= readAt_ && pos < readAt_ + read_.size())
            return read_[pos - readAt_];
        return HeldCharAt(pos);
    }
    QChar HeldCharAt(qint64 pos) const;
    // Where the line holding pos ends: its line break, or the end of the text.
    qint64 LineEndAt(qint64 pos) const;
    QString TextMid(qint64 pos, qint64 len) const;
    // The text as held edits leave it is a row of runs: the text as it stands before the first
    // (run 0), the first's text (run 1), the text between it and the second (run 2), and so on to
    // the text behind the last (run 2 * count). The run that holds pos: the last when pos is
    // behind them all.
    size_t RunOf(qint64 pos) const;
    // The run, with where it starts in the text as held edits leave it.
    QStringView Run(size_t run, qint64& at) const;
    // Whether a line starts where the run does.
    bool LineStartsAt(size_t run) const;
    QString Wrapped(const QString& str) const;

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
    // Mutable: removed texts kept are copied into it when it is read.
    mutable QList<TEdit> log_;
    // A log entry whose removed text is Length characters of keptText_ at From.
    struct TKeptRemoved {
        qsizetype Entry = 0;
        qint64 From = 0;
        qint64 Length = 0;
    };
    mutable std::vector<TKeptRemoved> keptRemoved_;
    // The text as it stood when those were kept, shared with it so that it stays as it was, or
    // their own text.
    mutable QString keptText_;
    int transactionDepth_ = 0;
    // Deletions put off: their ranges in the text as it stands, in the order made.
    struct TPutOff {
        qint64 From = 0;
        qint64 To = 0;
        bool AtPos = false;
    };
    std::vector<TPutOff> putOff_;
    int putOffDepth_ = 0;
    // The deletions MakePutOff makes, held as Hold holds each in turn: those that touch the text
    // of no edit held in one pass over the held edits. False, holding none, when they are many.
    bool HoldPutOff(const std::vector<TPutOff>& cuts);
    // Edits held: from Base in the text as it stands, Removed characters out and Text in, which
    // starts at At in the text as they leave it; in text order, none touching another. Text is a
    // string of heldTexts_, so that a piece moves as its bytes when one goes in before it.
    struct THeld {
        qint64 Base = 0;
        qint64 Removed = 0;
        QStringView Text;
        qint64 At = 0;
    };
    mutable std::vector<THeld> held_;
    // The held pieces' texts, kept until the edits are made.
    mutable std::vector<QString> heldTexts_;
    // Room for a change's held edits, taken once.
    void ReserveHeld();
    // An empty text (a deletion's) needs no keeping.
    QStringView KeepHeldText(const QString& text)
    {
        return text.isEmpty() ? QStringView() : QStringView(heldTexts_.emplace_back(text));
    }
    mutable qint64 heldDelta_ = 0;
    // The run CharAt read last while edits are held, and where it starts.
    mutable QStringView read_;
    mutable qint64 readAt_ = 0;
    int holdDepth_ = 0;
    // Writes the objects' texts, one after another.
    std::unique_ptr<TPermaCodeWriter> writer_;
    // What goes before or after an inserted member or routine, made here in room kept.
    QString lead_;
    QStringView Lead(QStringView first, QStringView second, QStringView third = {});
    // The tabs and blanks that start the line on which pos stands, up to pos: read in place in the
    // text, else made in blanks_; column: pos's column, as ColumnOf tells it. Taken before the text
    // changes.
    QStringView LineBlanks(qint64 pos, qint64& column);
    QString blanks_;
};

}  // namespace corvix

// The log's entries move as their bytes when the log grows.
Q_DECLARE_TYPEINFO(corvix::TPermaCodeModifier::TEdit, Q_RELOCATABLE_TYPE);
