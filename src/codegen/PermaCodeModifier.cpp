#include "PermaCodeModifier.h"

namespace corvix {

namespace {

bool IsBlankOrTab(QChar ch)
{
    return ch == u' ' || ch == u'\t';
}

}  // namespace

TPermaCodeModifier::TPermaCodeModifier(QString& Source, TPermaCodeProject* BaseProject)
    : source_(Source), baseProject_(BaseProject)
{
    const qsizetype lineFeed = source_.indexOf(u'\n');
    lineBreak_ = lineFeed > 0 && source_.at(lineFeed - 1) != u'\r' ? QStringLiteral("\n") : QStringLiteral("\r\n");
    Load();
}

TPermaCodeModifier::~TPermaCodeModifier() = default;

void TPermaCodeModifier::Load()
{
    reader_.reset();
    module_ = nullptr;
    project_.reset();
    shiftLog_.Clear();
    project_ = std::make_unique<TPermaCodeProject>();
    module_ = project_->LoadModule(source_, QString(), scImplementation);
    module_->AttachShiftLog(&shiftLog_);
    reader_ = std::make_unique<TPermaCodeReader>(source_);
    SetCursorPos(cursor_);
}

void TPermaCodeModifier::ReleaseText()
{
    if (reader_)
        reader_->SetText(QString());
}

void TPermaCodeModifier::AttachText()
{
    if (reader_)
        reader_->SetText(source_);
}

void TPermaCodeModifier::SetCursorPos(qint64 value)
{
    cursor_ = qBound<qint64>(0, value, source_.size());
}

void TPermaCodeModifier::MoveCursor(qint64 Count)
{
    SetCursorPos(cursor_ + Count);
}

QChar TPermaCodeModifier::NextChar() const
{
    return cursor_ < source_.size() ? source_.at(cursor_) : QChar();
}

QString TPermaCodeModifier::ReadToken()
{
    reader_->Restore({1, 1, cursor_});
    const QString token = reader_->ReadToken();
    cursor_ = reader_->Here().Offset;
    return token;
}

bool TPermaCodeModifier::SkipSpace()
{
    reader_->Restore({1, 1, cursor_});
    const bool end = reader_->SkipSpace();
    cursor_ = reader_->Here().Offset;
    return end;
}

bool TPermaCodeModifier::Skip(const QString& Str)
{
    const qsizetype at = source_.indexOf(Str, cursor_, Qt::CaseInsensitive);
    if (at < 0)
        return false;
    cursor_ = at + Str.size();
    return true;
}

bool TPermaCodeModifier::SkipLine()
{
    return Skip(QStringLiteral("\n"));
}

void TPermaCodeModifier::SkipText()
{
    while (cursor_ < source_.size() && !TPermaCodeReader::IsBlank(source_.at(cursor_)))
        ++cursor_;
}

bool TPermaCodeModifier::FindText(const QString& Text, bool Back)
{
    qsizetype at = -1;
    if (!Back)
        at = source_.indexOf(Text, cursor_, Qt::CaseInsensitive);
    else if (cursor_ - Text.size() >= 0)
        at = source_.lastIndexOf(Text, cursor_ - Text.size(), Qt::CaseInsensitive);
    if (at < 0 || Text.isEmpty())
        return false;
    cursor_ = at;
    return true;
}

bool TPermaCodeModifier::EnterComment(bool Back)
{
    if (!Back) {
        reader_->Restore({1, 1, cursor_});
        const bool entered = reader_->EnterComment();
        cursor_ = reader_->Here().Offset;
        return entered;
    }
    qint64 at = cursor_;
    while (at > 0 && TPermaCodeReader::IsBlank(source_.at(at - 1)))
        --at;
    if (at == 0 || source_.at(at - 1) != u'}')
        return false;
    const qsizetype open = at >= 2 ? source_.lastIndexOf(u'{', at - 2) : -1;
    if (open < 0)
        return false;
    cursor_ = open + 1;
    return true;
}

qint64 TPermaCodeModifier::ColumnOf(qint64 Pos) const
{
    const qsizetype start = Pos > 0 ? source_.lastIndexOf(u'\n', Pos - 1) + 1 : 0;
    return Pos - start;
}

QString TPermaCodeModifier::IndentationAt(qint64 Pos) const
{
    const qint64 start = Pos - ColumnOf(Pos);
    qint64 end = start;
    while (end < Pos && IsBlankOrTab(source_.at(end)))
        ++end;
    return source_.mid(start, end - start);
}

void TPermaCodeModifier::Change(qint64 Pos, qint64 Len, const QString& Str)
{
    if (Len == 0 && Str.isEmpty())
        return;
    ReleaseText();
    const auto attach = Finally([&] { AttachText(); });
    TEdit edit{Pos, source_.mid(Pos, Len), Str.size()};
    source_.replace(Pos, Len, Str);
    log_.append(std::move(edit));
    // The model's offsets follow when they are next asked for.
    if (Len > 0)
        shiftLog_.Add(Pos, -Len, insertMode_ == imBefore);
    if (!Str.isEmpty())
        shiftLog_.Add(Pos, Str.size(), insertMode_ == imBefore);
}

QString TPermaCodeModifier::Wrapped(const QString& Str) const
{
    if (Str.contains(u'\n'))
        return Str;
    const QString indent = IndentationAt(cursor_);
    qint64 column = ColumnOf(cursor_) + 1;
    // A break needs a separator before it: the first piece stays at the cursor unless one stands
    // there.
    bool canBreak = cursor_ > 0 && (IsBlankOrTab(source_.at(cursor_ - 1)) || source_.at(cursor_ - 1) == u',');
    // The pieces end after a run of blanks, tabs and commas outside strings and comments.
    QStringList pieces;
    QString piece;
    QChar closing;
    for (qsizetype i = 0; i < Str.size(); ++i) {
        const QChar ch = Str[i];
        piece += ch;
        if (!closing.isNull()) {
            if (ch == closing)
                closing = QChar();
            continue;
        }
        if (ch == u'\'')
            closing = u'\'';
        else if (ch == u'{')
            closing = u'}';
        else if ((ch == u' ' || ch == u'\t' || ch == u',') &&
                 (i + 1 == Str.size() || !(Str[i + 1] == u' ' || Str[i + 1] == u'\t' || Str[i + 1] == u','))) {
            pieces.append(std::exchange(piece, {}));
        }
    }
    if (!piece.isEmpty())
        pieces.append(piece);
    QString out;
    for (QString item : pieces) {
        qsizetype length = item.size();
        while (length > 0 && IsBlankOrTab(item[length - 1]))
            --length;
        if (canBreak && column > indent.size() + 1 && column + length - 1 > 80) {
            while (!out.isEmpty() && IsBlankOrTab(out.back()))
                out.chop(1);
            out += lineBreak_ + indent;
            column = indent.size() + 1;
            while (!item.isEmpty() && IsBlankOrTab(item.front()))
                item.remove(0, 1);
        }
        out += item;
        column += item.size();
        canBreak = true;
    }
    return out;
}

void TPermaCodeModifier::InsertText(const QString& Str, bool Wrap)
{
    QString text = Str;
    if (lineBreak_ != QStringLiteral("\r\n"))
        text.replace(QStringLiteral("\r\n"), lineBreak_);
    if (Wrap)
        text = Wrapped(text);
    Change(cursor_, 0, text);
    cursor_ += text.size();
}

void TPermaCodeModifier::InsertNewLine(const TPermaTextPos& IndentPos)
{
    InsertText(lineBreak_ + IndentationAt(IndentPos.Offset));
}

void TPermaCodeModifier::InsertNewLine(int Count)
{
    QString text;
    for (int i = 0; i < Count; ++i)
        text += lineBreak_;
    InsertText(text);
}

void TPermaCodeModifier::InsertObjectText(TPermaCodeObject* AObject, int IndentLevel)
{
    if (!AObject)
        return;
    const QString text = ObjectText(AObject, IndentLevel);
    // Written where it goes: the insertion moves none of its offsets.
    const qsizetype from = shiftLog_.Count();
    Change(cursor_, 0, text);
    AObject->SkipShifts(from);
    cursor_ += text.size();
}

void TPermaCodeModifier::DeleteText(qint64 Len)
{
    Len = qMin(Len, source_.size() - cursor_);
    if (Len > 0)
        Change(cursor_, Len, {});
}

void TPermaCodeModifier::DeleteTo(qint64 Pos)
{
    DeleteText(Pos - cursor_);
}

void TPermaCodeModifier::DeleteFrom(qint64 Pos)
{
    const qint64 end = cursor_;
    SetCursorPos(Pos);
    DeleteText(end - cursor_);
}

void TPermaCodeModifier::ReplaceText(qint64 Len, const QString& Str)
{
    QString text = Str;
    if (lineBreak_ != QStringLiteral("\r\n"))
        text.replace(QStringLiteral("\r\n"), lineBreak_);
    Change(cursor_, qBound<qint64>(0, Len, source_.size() - cursor_), text);
    cursor_ += text.size();
}

void TPermaCodeModifier::EraseObject(TPermaCodeObject* AObject)
{
    if (!AObject || !AObject->IsFiled())
        return;
    SetCursorPos(AObject->StartPos().Offset);
    DeleteText(AObject->EndPos().Offset - AObject->StartPos().Offset);
}

void TPermaCodeModifier::DeleteObject(TPermaCodeObject* AObject)
{
    if (!AObject)
        return;
    EraseObject(AObject);
    if (TPermaCodeObject* owner = AObject->Owner())
        owner->DestroyObject(AObject);
    else
        delete AObject;
}

void TPermaCodeModifier::ReplaceObjectText(TPermaCodeObject* AObject)
{
    if (!AObject || !AObject->IsFiled())
        return;
    EraseObject(AObject);
    InsertObjectText(AObject, 0);
}

bool TPermaCodeModifier::CloseGap()
{
    qint64 at = cursor_;
    while (at > 0 && (IsBlankOrTab(source_.at(at - 1)) || source_.at(at - 1) == u'\r'))
        --at;
    if (at == 0 || source_.at(at - 1) != u'\n')
        return false;
    qint64 end = cursor_;
    while (end < source_.size() && IsBlankOrTab(source_.at(end)))
        ++end;
    if (source_.mid(end, 2) == QStringLiteral("\r\n"))
        end += 2;
    else if (end < source_.size() && source_.at(end) == u'\n')
        end += 1;
    else {
        cursor_ = qMin<qint64>(end + 1, source_.size());
        return false;
    }
    cursor_ = at;
    DeleteText(end - at);
    return true;
}

void TPermaCodeModifier::UndoTo(qsizetype Count)
{
    ReleaseText();
    for (qsizetype i = log_.size() - 1; i >= Count; --i) {
        const TEdit& edit = log_[i];
        source_.replace(edit.Pos, edit.InsertedLength, edit.Removed);
    }
    log_.resize(Count);
    Load();
}

}  // namespace corvix

// The meta-objects of this unit compile here, apart from other units that share enumerator names.
#include "moc_PermaCodeModifier.cpp"
