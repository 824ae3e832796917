#include "PermaCodeModifier.h"

#include "TextBytes.h"

#include <QtMath>

#include <algorithm>
#include <array>
#include <cstring>

namespace corvix {

namespace {

bool IsBlankOrTab(QChar ch)
{
    return ch == u' ' || ch == u'\t';
}

// How many blanks and tabs start line.
qsizetype LeadingBlanks(QStringView line)
{
    qsizetype blanks = 0;
    while (blanks < line.size() && IsBlankOrTab(line[blanks]))
        ++blanks;
    return blanks;
}

// Where the last line feed of text stands, -1 for none: looked for from the end, as the text is
// mostly a line's start, a few characters.
qsizetype LastLineFeed(QStringView text)
{
    for (qsizetype i = text.size(); i-- > 0;)
        if (text[i] == u'\n')
            return i;
    return -1;
}

// Where edit i of a list lands once those before it are made: edit j stands at start(j) in the
// text before them all and changes its length by delta(j), which moves what stands behind it. It
// is compared with each before it: the list is the edits of one change.
template <typename Start, typename Delta>
qint64 PlacedAfterEarlier(qsizetype i, Start start, Delta delta)
{
    qint64 at = start(i);
    for (qsizetype j = 0; j < i; ++j)
        if (start(j) < start(i))
            at += delta(j);
    return at;
}

}  // namespace

TPermaCodeModifier::TPermaCodeModifier(QString& source, TPermaCodeProject* baseProject)
    : source_(source), baseProject_(baseProject)
{
    const qsizetype lineFeed = source_.indexOf(u'\n');
    lineBreak_ = lineFeed > 0 && source_.at(lineFeed - 1) != u'\r' ? QStringLiteral("\n") : QStringLiteral("\r\n");
    writer_ = std::make_unique<TPermaCodeWriter>();
    // Room for the edits to come in the text's own block, made before the unit's model takes
    // the memory behind it: once it has, a text outgrowing its block moves whole into pages the
    // system has yet to give, one fault a page.
    if (!source_.data_ptr().needsDetach())
        source_.reserve(source_.size() + source_.size() / 8 + 1024);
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

void TPermaCodeModifier::ReleaseText() const
{
    if (reader_)
        reader_->SetText(QString());
}

void TPermaCodeModifier::AttachText() const
{
    if (reader_)
        reader_->SetText(source_);
}

void TPermaCodeModifier::SetCursorPos(qint64 value)
{
    cursor_ = qBound<qint64>(0, value, TextSize());
}

void TPermaCodeModifier::MoveCursor(qint64 count)
{
    SetCursorPos(cursor_ + count);
}

QChar TPermaCodeModifier::NextChar() const
{
    return CharAt(cursor_);
}

QString TPermaCodeModifier::ReadToken()
{
    MakeHeld();
    reader_->Restore({1, 1, cursor_});
    const QString token = reader_->ReadToken();
    cursor_ = reader_->Here().Offset;
    return token;
}

bool TPermaCodeModifier::SkipSpace()
{
    MakeHeld();
    reader_->Restore({1, 1, cursor_});
    const bool end = reader_->SkipSpace();
    cursor_ = reader_->Here().Offset;
    return end;
}

bool TPermaCodeModifier::Skip(const QString& str)
{
    return SkipPast([&](qsizetype from) { return source_.indexOf(str, from, Qt::CaseInsensitive); }, str.size());
}

bool TPermaCodeModifier::SkipLine()
{
    return SkipPast([&](qsizetype from) { return source_.indexOf(u'\n', from); }, 1);
}

void TPermaCodeModifier::SkipText()
{
    MakeHeld();
    while (cursor_ < source_.size() && !TPermaCodeReader::IsBlank(source_.at(cursor_)))
        ++cursor_;
}

bool TPermaCodeModifier::FindText(const QString& text, bool back)
{
    MakeHeld();
    qsizetype at = -1;
    if (!back)
        at = source_.indexOf(text, cursor_, Qt::CaseInsensitive);
    else if (cursor_ - text.size() >= 0)
        at = source_.lastIndexOf(text, cursor_ - text.size(), Qt::CaseInsensitive);
    if (at < 0 || text.isEmpty())
        return false;
    cursor_ = at;
    return true;
}

bool TPermaCodeModifier::EnterComment(bool back)
{
    MakeHeld();
    if (!back) {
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

qint64 TPermaCodeModifier::ColumnOf(qint64 pos) const
{
    if (held_.empty()) {
        const qsizetype start = pos > 0 ? source_.lastIndexOf(u'\n', pos - 1) + 1 : 0;
        return pos - start;
    }
    // The runs before pos, searched back from the one that holds the character before it.
    if (pos <= 0)
        return pos;
    for (size_t run = RunOf(pos - 1);; --run) {
        qint64 at = 0;
        const QStringView text = Run(run, at);
        const qsizetype lineFeed = LastLineFeed(text.first(qMin<qint64>(text.size(), pos - at)));
        if (lineFeed >= 0)
            return pos - (at + lineFeed + 1);
        if (run == 0)
            return pos;
    }
}

QString TPermaCodeModifier::IndentationAt(qint64 pos) const
{
    const qint64 start = pos - ColumnOf(pos);
    if (!held_.empty() && start < pos) {
        // Read from the run that holds the line up to pos, when one does.
        qint64 runAt = 0;
        const QStringView run = Run(RunOf(pos - 1), runAt);
        if (runAt <= start) {
            const QStringView line = run.sliced(start - runAt, pos - start);
            return line.first(LeadingBlanks(line)).toString();
        }
    }
    qint64 end = start;
    while (end < pos && IsBlankOrTab(CharAt(end)))
        ++end;
    return TextMid(start, end - start);
}

bool TPermaCodeModifier::LineStartsAt(size_t run) const
{
    // The runs before it that hold no text (deletions, edits side by side) are passed by.
    for (size_t before = run; before-- > 0;) {
        qint64 at = 0;
        const QStringView text = Run(before, at);
        if (!text.isEmpty())
            return text.back() == u'\n';
    }
    return true;
}

QStringView TPermaCodeModifier::LineBlanks(qint64 pos, qint64& column)
{
    // Read in place when one run of the text holds the line up to pos, as it mostly does: the
    // line feed before it is in the run, or ends the text before the run.
    if (pos > 0) {
        qint64 at = 0;
        const size_t run = held_.empty() ? 0 : RunOf(pos - 1);
        const QStringView text = held_.empty() ? QStringView(source_).first(pos) : Run(run, at).first(pos - at);
        const qsizetype lineFeed = LastLineFeed(text);
        if (lineFeed >= 0 || at == 0 || LineStartsAt(run)) {
            const QStringView line = text.sliced(lineFeed + 1);
            column = line.size();
            return line.first(LeadingBlanks(line));
        }
    }
    // Else the line starts in a run before: its blanks are read there, unless they run past it.
    column = ColumnOf(pos);
    const qint64 start = pos - column;
    if (column > 0 && start >= 0 && start < TextSize()) {
        qint64 at = 0;
        const QStringView run = held_.empty() ? QStringView(source_) : Run(RunOf(start), at);
        const QStringView line = run.sliced(start - at).first(qMin<qint64>(run.size() - (start - at), column));
        const qsizetype blanks = LeadingBlanks(line);
        if (blanks < line.size() || line.size() == column)
            return line.first(blanks);
    }
    blanks_ = IndentationAt(pos);
    return blanks_;
}

void TPermaCodeModifier::Change(qint64 pos, qint64 len, const QString& str)
{
    if (!putOff_.empty()) {
        qint64 end = pos + len;
        MakePutOff(&pos, &end);
        len = end - pos;
    }
    if (len == 0 && str.isEmpty())
        return;
    // Room for a change's entries at once, rather than growing the log (and moving it) step by step.
    if (log_.capacity() == 0)
        log_.reserve(64);
    if (holdDepth_ > 0) {
        // An insertion removes nothing, and reads nothing.
        TEdit edit{pos, len > 0 && !KeepRemoved(pos, len) ? RemovedText(pos, len) : QString(), str.size()};
        Hold(pos, len, str);
        log_.append(std::move(edit));
    } else {
        // The text is let go of whole before it changes, the removed texts kept copied out first.
        MakeRemoved();
        ReleaseText();
        const auto attach = Finally([&] { AttachText(); });
        TEdit edit{pos, source_.mid(pos, len), str.size()};
        source_.replace(pos, len, str);
        log_.append(std::move(edit));
    }
    // The model's offsets follow when they are next asked for.
    shiftLog_.AddReplacement(pos, len, str.size(), insertMode_ == imBefore);
}

QString TPermaCodeModifier::RemovedText(qint64 pos, qint64 len) const
{
    // Behind the text of the last held edit, as the names of a pass in text order stand, the text
    // stands as it is, moved by them all.
    if (len > 0 && BehindHeld(pos)) {
        const qint64 from = pos - heldDelta_;
        if (from >= 0 && from + len <= source_.size()) {
            const QChar* removed = source_.constData() + from;
            if (!log_.isEmpty() && log_.constLast().Removed.size() == len &&
                std::memcmp(log_.constLast().Removed.constData(), removed, size_t(len) * sizeof(QChar)) == 0)
                return log_.constLast().Removed;
            return QString(removed, len);
        }
    }
    return TextMid(pos, len);
}

bool TPermaCodeModifier::KeepRemoved(qint64 pos, qint64 len)
{
    // A text without a block of its own (raw data) may not stay as it is.
    if (len <= 0 || pos < 0 || !source_.data_ptr().d_ptr())
        return false;
    // Where it stands in the text as it is: behind the held edits, moved by them all, as the names
    // of a pass in text order stand; else in a run of it between them.
    qint64 from = pos - heldDelta_;
    if (!BehindHeld(pos)) {
        // The run of the text as it is between the held edit whose text starts at pos or before
        // it and the next.
        const auto next = std::upper_bound(held_.begin(), held_.end(), pos,
                                           [](qint64 at, const THeld& held) { return at < held.At; });
        const THeld* prior = next != held_.begin() ? &*(next - 1) : nullptr;
        const qint64 runAt = prior ? prior->At + prior->Text.size() : 0;
        if (pos < runAt)
            return false;
        const qint64 runFrom = prior ? prior->Base + prior->Removed : 0;
        if (pos - runAt + len > (next != held_.end() ? next->Base : source_.size()) - runFrom)
            return false;
        from = runFrom + (pos - runAt);
    }
    if (from + len > source_.size())
        return false;
    // Those kept from an earlier text are copied out before this one is kept.
    if (keptText_.constData() != source_.constData() || keptText_.size() != source_.size()) {
        MakeRemoved();
        keptText_ = source_;
    }
    if (keptRemoved_.capacity() == 0)
        keptRemoved_.reserve(16);
    keptRemoved_.push_back({log_.size(), from, len});
    return true;
}

void TPermaCodeModifier::CopyKeptRemoved() const
{
    for (const TKeptRemoved& kept : keptRemoved_) {
        const QStringView text = QStringView(keptText_).sliced(kept.From, kept.Length);
        QString& removed = log_[kept.Entry].Removed;
        // The entry before's string when it is the same text, as the names a rename replaces are.
        if (kept.Entry > 0 && QStringView(log_.at(kept.Entry - 1).Removed) == text)
            removed = log_.at(kept.Entry - 1).Removed;
        else
            removed = text.toString();
    }
    keptRemoved_.clear();
    keptText_ = QString();
}

void TPermaCodeModifier::KeepRemovedApart() const
{
    qsizetype size = 0;
    for (const TKeptRemoved& kept : keptRemoved_)
        size += kept.Length;
    QString apart(size, Qt::Uninitialized);
    QChar* out = apart.data();
    for (TKeptRemoved& kept : keptRemoved_) {
        std::memcpy(out, keptText_.constData() + kept.From, size_t(kept.Length) * sizeof(QChar));
        kept.From = out - apart.constData();
        out += kept.Length;
    }
    keptText_ = std::move(apart);
}

QString TPermaCodeModifier::Wrapped(const QString& str) const
{
    if (str.contains(u'\n'))
        return str;
    const QString indent = IndentationAt(cursor_);
    qint64 column = ColumnOf(cursor_) + 1;
    // A break needs a separator before it: the first piece stays at the cursor unless one stands
    // there.
    const QChar before = cursor_ > 0 ? CharAt(cursor_ - 1) : QChar();
    bool canBreak = cursor_ > 0 && (IsBlankOrTab(before) || before == u',');
    // The pieces end after a run of blanks, tabs and commas outside strings and comments.
    QStringList pieces;
    QString piece;
    QChar closing;
    for (qsizetype i = 0; i < str.size(); ++i) {
        const QChar ch = str[i];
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
                 (i + 1 == str.size() || !(str[i + 1] == u' ' || str[i + 1] == u'\t' || str[i + 1] == u','))) {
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

void TPermaCodeModifier::InsertText(const QString& str, bool wrap)
{
    QString text = str;
    if (lineBreak_ != QStringLiteral("\r\n"))
        text.replace(QStringLiteral("\r\n"), lineBreak_);
    if (wrap)
        text = Wrapped(text);
    Change(cursor_, 0, text);
    cursor_ += text.size();
}

void TPermaCodeModifier::InsertNewLine(const TPermaTextPos& indentPos)
{
    InsertText(lineBreak_ + IndentationAt(indentPos.Offset));
}

void TPermaCodeModifier::InsertNewLine(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += lineBreak_;
    InsertText(text);
}

void TPermaCodeModifier::InsertObjectText(TPermaCodeObject* object, int indentLevel)
{
    if (!object)
        return;
    const QString text = ObjectText(object, indentLevel);
    // Written where it goes: the insertion moves none of its offsets.
    const qsizetype from = shiftLog_.Count();
    Change(cursor_, 0, text);
    object->SkipShifts(from);
    cursor_ += text.size();
}

void TPermaCodeModifier::InsertObjectText(TPermaCodeObject* object, int indentLevel, QStringView before,
                                          QStringView after)
{
    const qsizetype lastBreak = before.lastIndexOf(u'\n');
    InsertObjectText(object, indentLevel,
                     lastBreak >= 0 ? before.size() - lastBreak - 1 : ColumnOf(cursor_) + before.size(), {before},
                     {after});
}

void TPermaCodeModifier::InsertObjectText(TPermaCodeObject* object, int indentLevel, qint64 column,
                                          std::initializer_list<QStringView> before,
                                          std::initializer_list<QStringView> after)
{
    qsizetype beforeSize = 0;
    for (const QStringView part : before)
        beforeSize += part.size();
    qsizetype afterSize = 0;
    for (const QStringView part : after)
        afterSize += part.size();
    WriteObjectAt(object, indentLevel, column, cursor_ + beforeSize);
    // The object's text comes between the others as the writer takes it: one string, kept by the
    // edit as it is.
    const QString text = writer_->JoinedDataString(before, after);
    // Written where it goes: the insertion moves none of its offsets.
    const qsizetype from = shiftLog_.Count();
    Change(cursor_, 0, text);
    object->SkipShifts(from);
    cursor_ += text.size() - afterSize;
}

void TPermaCodeModifier::DeleteText(qint64 len)
{
    len = qMin(len, TextSize() - cursor_);
    if (len > 0)
        Change(cursor_, len, {});
}

void TPermaCodeModifier::DeleteTo(qint64 pos)
{
    DeleteText(pos - cursor_);
}

void TPermaCodeModifier::DeleteFrom(qint64 pos)
{
    const qint64 end = cursor_;
    SetCursorPos(pos);
    DeleteText(end - cursor_);
}

void TPermaCodeModifier::ReplaceText(qint64 len, const QString& str)
{
    QString text = str;
    if (lineBreak_ != QStringLiteral("\r\n"))
        text.replace(QStringLiteral("\r\n"), lineBreak_);
    Change(cursor_, qBound<qint64>(0, len, TextSize() - cursor_), text);
    cursor_ += text.size();
}

void TPermaCodeModifier::ReplaceEach(std::span<const qint64> positions, qint64 len, const QString& str)
{
    QString text = str;
    if (lineBreak_ != QStringLiteral("\r\n"))
        text.replace(QStringLiteral("\r\n"), lineBreak_);
    const qint64 delta = text.size() - len;
    const auto count = qsizetype(positions.size());
    bool inOrder = true;
    for (qsizetype i = 0; i < count; ++i) {
        const qint64 pos = positions[size_t(i)];
        if (pos < 0 || len < 0 || pos + len > TextSize())
            throw EPermaCodeError(QStringLiteral("Cannot replace %1 characters at %2").arg(len).arg(pos), {1, 1, pos},
                                  esFatal);
        inOrder = inOrder && (i == 0 || pos >= positions[size_t(i - 1)] + len);
    }
    // Where each goes once those before it in the list are made, as ReplaceText finds it; out of
    // order (never so in the class edits), each is compared with those before it.
    for (qsizetype i = 0; !inOrder && i < count; ++i)
        for (qsizetype j = 0; j < i; ++j)
            if (positions[size_t(i)] < positions[size_t(j)] + len && positions[size_t(j)] < positions[size_t(i)] + len)
                throw EPermaCodeError(
                    QStringLiteral("Cannot replace %1 characters at %2 twice").arg(len).arg(positions[size_t(i)]),
                    {1, 1, positions[size_t(i)]}, esFatal);
    // Each is logged, and shifts the model's offsets, as if made on its own; the text moves once
    // for them all, with any other edits held.
    HoldEdits(true);
    const auto make = Finally([&] { HoldEdits(false); });
    if (inOrder) {
        HoldEach(positions, len, text);
        return;
    }
    for (qsizetype i = 0; i < count; ++i)
        ReplaceAt(PlacedAfterEarlier(
                      i, [&](qsizetype j) { return positions[size_t(j)]; }, [&](qsizetype) { return delta; }),
                  len, text);
}

void TPermaCodeModifier::ReplaceAt(qint64 pos, qint64 len, const QString& str)
{
    SetCursorPos(pos);
    Change(pos, len, str);
    cursor_ += str.size();
}

void TPermaCodeModifier::EraseObject(TPermaCodeObject* object)
{
    if (!object || !object->IsFiled())
        return;
    SetCursorPos(object->StartPos().Offset);
    DeleteText(object->EndPos().Offset - object->StartPos().Offset);
}

void TPermaCodeModifier::DeleteObject(TPermaCodeObject* object)
{
    if (!object)
        return;
    EraseObject(object);
    if (TPermaCodeObject* owner = object->Owner())
        owner->DestroyObject(object);
    else
        delete object;
}

void TPermaCodeModifier::DeleteLines(qint64 from, qint64 to, int gaps)
{
    if (!putOff_.empty() || putOffDepth_ > 0) {
        qint64 start = from;
        qint64 end = to;
        // Read where no deletion put off stands, it is what it would be with them made.
        if (LinesRange(start, end, gaps) == gaps && end > start && end <= TextSize() &&
            std::none_of(putOff_.begin(), putOff_.end(),
                         [&](const TPutOff& cut) { return cut.From <= end + 1 && start - 1 <= cut.To; })) {
            if (putOffDepth_ > 0) {
                // Room for a change's deletions at once, rather than growing step by step.
                if (putOff_.capacity() == 0)
                    putOff_.reserve(16);
                putOff_.push_back({start, end, insertMode_ == imBefore});
                cursor_ = start;
                return;
            }
        }
        MakePutOff(&from, &to);
    }
    int closed = LinesRange(from, to, gaps);
    SetCursorPos(from);
    DeleteText(to - from);
    // A gap not found leaves the cursor where CloseGap leaves it, for the next.
    for (; closed < gaps; ++closed)
        CloseGap();
}

int TPermaCodeModifier::LinesRange(qint64& from, qint64& to, int gaps) const
{
    // The lines the gaps close run on from the range, each as CloseGap finds it with the text
    // before taken out.
    int closed = 0;
    const qint64 size = TextSize();
    // The text read a run at a time (the text itself while no edit is held): the range's ends
    // mostly stand in one run or in runs a step apart, stepped to rather than searched for.
    QStringView run = held_.empty() ? QStringView(source_) : QStringView();
    qint64 runAt = 0;
    size_t runIndex = 0;
    bool placed = held_.empty();
    const auto charAt = [&](qint64 pos) {
        if (!placed) {
            runIndex = RunOf(pos);
            run = Run(runIndex, runAt);
            placed = true;
        }
        while (pos < runAt)
            run = Run(--runIndex, runAt);
        while (pos >= runAt + run.size())
            run = Run(++runIndex, runAt);
        return run[pos - runAt];
    };
    // Each character read once: ch is the one before at, then the one at end.
    QChar ch;
    for (; closed < gaps; ++closed) {
        qint64 at = from;
        // Once a gap is closed, the range starts behind a line break, where the next starts too.
        if (closed == 0) {
            while (at > 0 && (IsBlankOrTab(ch = charAt(at - 1)) || ch == u'\r'))
                --at;
            if (at == 0 || ch != u'\n')
                break;
        }
        qint64 end = to;
        while (end < size && IsBlankOrTab(ch = charAt(end)))
            ++end;
        if (end >= size)
            break;
        if (ch == u'\r' && end + 1 < size && charAt(end + 1) == u'\n')
            end += 2;
        else if (ch == u'\n')
            end += 1;
        else
            break;
        from = at;
        to = end;
    }
    return closed;
}

void TPermaCodeModifier::PutOffDeletions(bool on)
{
    putOffDepth_ += on ? 1 : -1;
    if (putOffDepth_ == 0)
        MakePutOff();
}

void TPermaCodeModifier::MakePutOff(qint64* from, qint64* to)
{
    if (putOff_.empty())
        return;
    std::vector<TPutOff> cuts;
    cuts.swap(putOff_);
    // The list keeps its room for the next deletions put off.
    const auto keep = Finally([&] {
        if (putOff_.empty()) {
            cuts.clear();
            putOff_.swap(cuts);
        }
    });
    // Logged, and the model's offsets shifted, as if each had been made on its own, where those
    // before it in the list leave it; the offsets the caller holds and the cursor follow.
    const qsizetype from0 = shiftLog_.Count();
    const qsizetype logged = log_.size();
    for (size_t i = 0; i < cuts.size(); ++i) {
        const qint64 length = cuts[i].To - cuts[i].From;
        const qint64 at = PlacedAfterEarlier(
            qsizetype(i), [&](qsizetype j) { return cuts[size_t(j)].From; },
            [&](qsizetype j) { return -(cuts[size_t(j)].To - cuts[size_t(j)].From); });
        log_.append({at, KeepRemoved(cuts[i].From, length) ? QString() : TextMid(cuts[i].From, length), 0});
        shiftLog_.Add(at, -length, cuts[i].AtPos);
    }
    // The text moves once for them all, with any edits held.
    if (!HoldPutOff(cuts)) {
        MakeRemoved();
        for (size_t i = 0; i < cuts.size(); ++i) {
            const TEdit& edit = log_[logged + qsizetype(i)];
            Hold(edit.Pos, edit.Removed.size(), {});
        }
    }
    const auto follow = [&](qint64& pos) {
        TPermaTextPos moved{1, 1, pos};
        for (qsizetype i = from0; i < shiftLog_.Count(); ++i)
            TPermaCodeShiftLog::Apply(shiftLog_.Shifts(i), moved);
        pos = moved.Offset;
    };
    if (from)
        follow(*from);
    if (to)
        follow(*to);
    follow(cursor_);
    if (holdDepth_ == 0)
        MakeHeld();
}

bool TPermaCodeModifier::HoldPutOff(const std::vector<TPutOff>& cuts)
{
    // The deletions in text order; a few, as one change makes.
    constexpr size_t most = 16;
    const size_t count = cuts.size();
    if (count > most)
        return false;
    std::array<size_t, most> order;
    for (size_t i = 0; i < count; ++i) {
        size_t j = i;
        for (; j > 0 && cuts[order[j - 1]].From > cuts[i].From; --j)
            order[j] = order[j - 1];
        order[j] = i;
    }
    // Those that touch the text of a held edit are left to Hold, which joins them with it. The
    // deletions stand apart from one another by two characters at least, so none comes to touch
    // one by another's going first.
    std::array<bool, most> made{};
    const size_t pieces = held_.size();
    size_t piece = 0;
    size_t apart = 0;
    qint64 removed = 0;
    for (size_t i = 0; i < count; ++i) {
        const TPutOff& cut = cuts[order[i]];
        while (piece < pieces && held_[piece].At + held_[piece].Text.size() < cut.From)
            ++piece;
        if (piece < pieces && held_[piece].At <= cut.To)
            continue;
        made[order[i]] = true;
        ++apart;
        removed += cut.To - cut.From;
    }
    if (apart > 0) {
        read_ = {};
        ReserveHeld();
        heldDelta_ -= removed;
        // Merged in from the back: each piece moves back by the deletions before it.
        held_.resize(pieces + apart);
        piece = pieces;
        for (size_t i = count; i-- > 0;) {
            const TPutOff& cut = cuts[order[i]];
            if (!made[order[i]])
                continue;
            for (; piece > 0 && held_[piece - 1].At > cut.From; --piece) {
                THeld& moved = held_[piece - 1 + apart];
                moved = held_[piece - 1];
                moved.At -= removed;
            }
            const qint64 length = cut.To - cut.From;
            removed -= length;
            --apart;
            // The growth of the held edits before it.
            const THeld* prior = piece > 0 ? &held_[piece - 1] : nullptr;
            const qint64 before = prior ? prior->At + prior->Text.size() - prior->Base - prior->Removed : 0;
            held_[piece + apart] = THeld{cut.From - before, length, {}, cut.From - removed};
        }
    }
    // The others in the order made, each where those made already leave it.
    for (size_t i = 0; i < count; ++i) {
        if (made[i])
            continue;
        qint64 at = cuts[i].From;
        for (size_t j = 0; j < count; ++j)
            if (made[j] && cuts[j].From < cuts[i].From)
                at -= cuts[j].To - cuts[j].From;
        Hold(at, cuts[i].To - cuts[i].From, {});
        made[i] = true;
    }
    return true;
}

size_t TPermaCodeModifier::RunOf(qint64 pos) const
{
    // The held edits whose text starts at pos or before it.
    const auto after =
        std::upper_bound(held_.begin(), held_.end(), pos, [](qint64 at, const THeld& held) { return at < held.At; });
    const size_t count = size_t(after - held_.begin());
    if (count == 0)
        return 0;
    const THeld& held = held_[count - 1];
    return pos < held.At + held.Text.size() ? 2 * count - 1 : 2 * count;
}

QStringView TPermaCodeModifier::Run(size_t run, qint64& at) const
{
    const size_t index = run / 2;
    if (run % 2 == 1) {
        at = held_[index].At;
        return held_[index].Text;
    }
    const THeld* prior = index > 0 ? &held_[index - 1] : nullptr;
    at = prior ? prior->At + prior->Text.size() : 0;
    const qint64 from = prior ? prior->Base + prior->Removed : 0;
    const qint64 to = index < held_.size() ? held_[index].Base : source_.size();
    return QStringView(source_).sliced(from, to - from);
}

QChar TPermaCodeModifier::HeldCharAt(qint64 pos) const
{
    if (pos < 0 || pos >= TextSize())
        return {};
    read_ = Run(RunOf(pos), readAt_);
    return read_[pos - readAt_];
}

qint64 TPermaCodeModifier::LineEndAt(qint64 pos) const
{
    pos = qMax<qint64>(pos, 0);
    for (size_t run = RunOf(pos); run <= 2 * held_.size(); ++run) {
        qint64 at = 0;
        const QStringView text = Run(run, at);
        const qint64 from = qMax(pos - at, qint64(0));
        if (from < text.size()) {
            const qint64 end = from + RunBeforeLineEnd(text.data() + from, text.size() - from);
            if (end < text.size())
                return at + end;
        }
    }
    return TextSize();
}

QString TPermaCodeModifier::TextMid(qint64 pos, qint64 len) const
{
    if (len <= 0)
        return {};
    // Behind the text of the last held edit, the text stands as it is, moved by them all.
    if (BehindHeld(pos))
        return source_.mid(pos - heldDelta_, len);
    const qint64 end = qMin(pos + len, TextSize());
    pos = qMax<qint64>(pos, 0);
    if (pos >= end)
        return {};
    // Made to size, the runs copied in.
    QString text(end - pos, Qt::Uninitialized);
    QChar* out = text.data();
    for (size_t run = RunOf(pos); pos < end; ++run) {
        qint64 at = 0;
        const QStringView view = Run(run, at);
        const qint64 to = qMin(end, at + view.size());
        if (pos < to) {
            std::memcpy(out, view.data() + (pos - at), size_t(to - pos) * sizeof(QChar));
            out += to - pos;
            pos = to;
        }
    }
    return text;
}

void TPermaCodeModifier::HoldEdits(bool on)
{
    holdDepth_ += on ? 1 : -1;
    if (holdDepth_ == 0)
        MakeHeld();
}

void TPermaCodeModifier::ReserveHeld()
{
    // Room for the edits of a change at once, rather than growing (and moving them) step by step.
    if (held_.capacity() == 0) {
        held_.reserve(64);
        // Fewer texts than edits: a rename's batch shares one.
        heldTexts_.reserve(16);
    }
}

void TPermaCodeModifier::Hold(qint64 pos, qint64 len, const QString& str)
{
    const qint64 growth = str.size() - len;
    read_ = {};
    ReserveHeld();
    // Behind the text of the last one, as the edits of a pass in text order come, it goes last.
    if (held_.empty() || held_.back().At + held_.back().Text.size() < pos) {
        held_.push_back(THeld{pos - heldDelta_, len, KeepHeldText(str), pos});
        heldDelta_ += growth;
        return;
    }
    // The held edits whose text touches pos..pos + len become one with it: from the first whose
    // text ends at pos or behind it to the last whose text starts at pos + len or before it.
    const auto first = std::lower_bound(held_.begin(), held_.end(), pos,
                                        [](const THeld& held, qint64 at) { return held.At + held.Text.size() < at; });
    const auto last = first == held_.end() || first->At > pos + len
                          ? first
                          : std::upper_bound(first, held_.end(), pos + len,
                                             [](qint64 at, const THeld& held) { return at < held.At; });
    // The growth of the held edits before the first.
    const qint64 before = first != held_.end() ? first->At - first->Base : heldDelta_;
    THeld joined{pos - before, len, {}, pos};
    if (first != last) {
        const THeld& head = *first;
        const THeld& tail = *(last - 1);
        const qint64 start = qMin(pos, head.At);
        const qint64 tailEnd = tail.At + tail.Text.size();
        const qint64 end = qMax(pos + len, tailEnd);
        // The growth of the held edits up to the last.
        const qint64 through = tailEnd - tail.Base - tail.Removed;
        joined.Base = start < pos || pos == head.At ? head.Base : pos - before;
        const qint64 baseEnd = end > pos + len || end == tailEnd ? tail.Base + tail.Removed : pos + len - through;
        joined.Removed = baseEnd - joined.Base;
        // Where the joined edits leave no text around pos..pos + len, str is their text as it is.
        joined.Text = KeepHeldText(start == pos && end == pos + len
                                       ? str
                                       : TextMid(start, pos - start) + str + TextMid(pos + len, end - pos - len));
        joined.At = start;
    } else {
        joined.Text = KeepHeldText(str);
    }
    // The text behind it moves by its growth.
    heldDelta_ += growth;
    for (auto behind = last; behind != held_.end(); ++behind)
        behind->At += growth;
    if (first == last) {
        held_.insert(first, std::move(joined));
        return;
    }
    *first = std::move(joined);
    held_.erase(first + 1, last);
}

void TPermaCodeModifier::HoldEach(std::span<const qint64> positions, qint64 len, const QString& str)
{
    if (positions.empty())
        return;
    const qint64 growth = str.size() - len;
    const bool atPos = insertMode_ == imBefore;
    // Room for a change's entries and held edits, taken once for them all.
    if (log_.capacity() == 0)
        log_.reserve(64);
    ReserveHeld();
    // The text put in, kept once for them all.
    QStringView kept;
    // The text taken out, shared by those that take out the same, as the names of a rename mostly
    // do.
    QString taken;
    read_ = {};
    for (size_t i = 0; i < positions.size();) {
        const qint64 pos = positions[i] + qint64(i) * growth;
        // Only what stands behind the text of every held edit, apart from it, is held here; the
        // others as Hold holds them.
        if (len == 0 || !putOff_.empty() || (!held_.empty() && held_.back().At + held_.back().Text.size() >= pos)) {
            ReplaceAt(pos, len, str);
            ++i;
            continue;
        }
        // So are those behind it up to one that touches the one before, logged together.
        size_t end = i + 1;
        while (end < positions.size() && positions[end] > positions[end - 1] + len)
            ++end;
        if (kept.isNull() && !str.isEmpty())
            kept = heldTexts_.emplace_back(str);
        const qsizetype logged = log_.size();
        log_.resize(logged + qsizetype(end - i));
        TEdit* edit = log_.data() + logged;
        for (; i < end; ++i, ++edit) {
            const qint64 at = positions[i] + qint64(i) * growth;
            // Behind them all, the text stands as it is, moved by them all.
            const qint64 from = at - heldDelta_;
            if (taken.size() != len ||
                std::memcmp(taken.constData(), source_.constData() + from, size_t(len) * sizeof(QChar)) != 0)
                taken = RemovedText(at, len);
            held_.push_back(THeld{from, len, kept, at});
            heldDelta_ += growth;
            edit->Pos = at;
            edit->Removed = taken;
            edit->InsertedLength = str.size();
            shiftLog_.AddReplacement(at, len, str.size(), atPos);
            cursor_ = at + str.size();
        }
    }
}

void TPermaCodeModifier::MakeHeld() const
{
    if (held_.empty())
        return;
    std::vector<THeld> pieces;
    pieces.swap(held_);
    // The list keeps its room for the next edits held.
    const auto keep = Finally([&] {
        pieces.clear();
        held_.swap(pieces);
        heldTexts_.clear();
    });
    const qint64 delta = std::exchange(heldDelta_, 0);
    ReleaseText();
    const auto attach = Finally([&] { AttachText(); });
    const qsizetype oldSize = source_.size();
    const qsizetype newSize = oldSize + delta;
    // The text behind each piece moves by the growth of the pieces up to it, which is where the
    // piece's text ends less where it ends in the text as it stands.
    const size_t count = pieces.size();
    const auto moved = [&](size_t i) {
        return pieces[i].At + pieces[i].Text.size() - pieces[i].Base - pieces[i].Removed;
    };
    const auto put = [&](QChar* data, size_t i) {
        if (!pieces[i].Text.isEmpty())
            std::memcpy(data + pieces[i].At, pieces[i].Text.constData(), size_t(pieces[i].Text.size()) * sizeof(QChar));
    };
    const bool fits = source_.capacity() - source_.data_ptr().freeSpaceAtBegin() >= newSize;
    // Removed texts kept in the text go to a block of their own when it can change in place.
    if (fits && !keptRemoved_.empty() && keptText_.constData() == source_.constData())
        KeepRemovedApart();
    if (source_.data_ptr().needsDetach() || !fits) {
        // A text shared with another string, or outgrowing its block, goes to a new block run by
        // run, in one pass where detaching or growing the block would copy it whole first. A grown
        // block keeps the room growing gives.
        QString made;
        made.reserve(newSize > oldSize ? qsizetype(qNextPowerOfTwo(quint64(newSize))) : newSize);
        made.resize(newSize);
        const QChar* from = source_.constData();
        QChar* data = made.data();
        // Each piece's text, then the run behind it up to the next, which follows it at once.
        std::memcpy(data, from, size_t(pieces.front().Base) * sizeof(QChar));
        for (size_t i = 0; i < count; ++i) {
            const THeld& piece = pieces[i];
            QChar* out = data + piece.At;
            if (!piece.Text.isEmpty()) {
                std::memcpy(out, piece.Text.constData(), size_t(piece.Text.size()) * sizeof(QChar));
                out += piece.Text.size();
            }
            const qint64 runStart = piece.Base + piece.Removed;
            const qint64 runEnd = i + 1 < count ? pieces[i + 1].Base : oldSize;
            std::memcpy(out, from + runStart, size_t(runEnd - runStart) * sizeof(QChar));
        }
        source_.swap(made);
        return;
    }
    // In its own block, only the text behind the first piece moves, in one pass: the runs that go
    // back front to back, then those that go forth back to front.
    if (newSize > oldSize)
        source_.resize(newSize);
    QChar* data = source_.data();
    const auto move = [&](size_t i) {
        const qint64 from = pieces[i].Base + pieces[i].Removed;
        const qint64 to = i + 1 < count ? pieces[i + 1].Base : oldSize;
        std::memmove(data + from + moved(i), data + from, size_t(to - from) * sizeof(QChar));
    };
    for (size_t i = 0; i < count; ++i)
        if (moved(i) < 0)
            move(i);
    for (size_t i = count; i-- > 0;)
        if (moved(i) > 0)
            move(i);
    for (size_t i = 0; i < count; ++i)
        put(data, i);
    if (newSize < oldSize)
        source_.resize(newSize);
}

void TPermaCodeModifier::EraseObjectLines(TPermaCodeObject* object, int gaps)
{
    if (object && object->IsFiled()) {
        DeleteLines(object->StartPos().Offset, object->EndPos().Offset, gaps);
        return;
    }
    for (int i = 0; i < gaps; ++i)
        CloseGap();
}

void TPermaCodeModifier::DeleteObjectLines(TPermaCodeObject* object, int gaps)
{
    EraseObjectLines(object, gaps);
    if (!object)
        return;
    if (TPermaCodeObject* owner = object->Owner())
        owner->DestroyObject(object);
    else
        delete object;
}

void TPermaCodeModifier::ReplaceObjectText(TPermaCodeObject* object)
{
    if (!object || !object->IsFiled())
        return;
    EraseObject(object);
    InsertObjectText(object, 0);
}

bool TPermaCodeModifier::CloseGap()
{
    // It reads at the cursor.
    MakePutOff();
    MakeHeld();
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

void TPermaCodeModifier::UndoTo(qsizetype count)
{
    MakeHeld();
    MakeRemoved();
    ReleaseText();
    for (qsizetype i = log_.size() - 1; i >= count; --i) {
        const TEdit& edit = log_[i];
        source_.replace(edit.Pos, edit.InsertedLength, edit.Removed);
    }
    log_.resize(count);
    putOff_.clear();
    Load();
}

}  // namespace corvix

// The meta-objects of this unit compile here, apart from other units that share enumerator names.
#include "moc_PermaCodeModifier.cpp"
