/*
 * Turns a QTextDocument into one comparable line by walking its blocks: the block format becomes
 * short property words and the fragments become quoted runs. Adjacent fragments whose described
 * attributes are equal merge into one run, so a split that changes nothing visible compares equal.
 * Lengths are converted from pixels to twips.
 */
#pragma once

#include <QColor>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <cmath>

namespace corvix::test {

// A document as a line that tests compare: paragraphs joined by " / ", each its non-default
// properties ("centre li720 fi-360 tx1440 bullet: ", indents and tab stops in twips) and its
// runs, each "text"{b i u s fs20 Family #rrggbb} (a tab shown as \t, a line break as \n; font
// size in half points, shown when set and not 12 points).
inline QString DescribeDocument(const QTextDocument& document)
{
    // A pixel counts as 15 twips, rounded: 48 pixels gives 720.
    auto twips = [](double pixels) { return QString::number(std::lround(pixels * 15)); };
    auto attributes = [](const QTextCharFormat& f) {
        QStringList a;
        // Bold only when a weight is set explicitly and is at least DemiBold.
        if (f.hasProperty(QTextFormat::FontWeight) && f.fontWeight() >= QFont::DemiBold)
            a << QStringLiteral("b");
        if (f.fontItalic())
            a << QStringLiteral("i");
        if (f.fontUnderline())
            a << QStringLiteral("u");
        if (f.fontStrikeOut())
            a << QStringLiteral("s");
        // An unset size reads as not above 0 and is left out; 10 points gives fs20.
        if (f.fontPointSize() > 0 && f.fontPointSize() != 12)
            a << QStringLiteral("fs%1").arg(std::lround(f.fontPointSize() * 2));
        const QStringList families = f.fontFamilies().toStringList();
        // Only the first family is shown.
        if (!families.isEmpty())
            a << families.first();
        // A colour appears only when a foreground brush is set.
        if (f.foreground().style() != Qt::NoBrush)
            a << f.foreground().color().name();
        return a.join(u' ');
    };
    QStringList paragraphs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat f = block.blockFormat();
        QStringList props;
        // Only the horizontal bits are kept, and centre is tested first; left alignment adds
        // nothing.
        const Qt::Alignment alignment = f.alignment() & Qt::AlignHorizontal_Mask;
        if (alignment & Qt::AlignHCenter)
            props << QStringLiteral("centre");
        else if (alignment & Qt::AlignRight)
            props << QStringLiteral("right");
        else if (alignment & Qt::AlignJustify)
            props << QStringLiteral("justify");
        if (f.leftMargin() != 0)
            props << QStringLiteral("li") + twips(f.leftMargin());
        if (f.textIndent() != 0)
            props << QStringLiteral("fi") + twips(f.textIndent());
        if (f.rightMargin() != 0)
            props << QStringLiteral("ri") + twips(f.rightMargin());
        // Stops keep their order and are joined by commas: stops at 96 and 192 pixels give
        // tx1440,2880.
        if (!f.tabPositions().isEmpty()) {
            QStringList tabs;
            for (const QTextOption::Tab& tab : f.tabPositions())
                tabs << twips(tab.position);
            props << QStringLiteral("tx") + tabs.join(u',');
        }
        // A decimal list is "numbered"; any other list style is "bullet".
        if (const QTextList* list = block.textList())
            props << (list->format().style() == QTextListFormat::ListDecimal ? QStringLiteral("numbered")
                                                                             : QStringLiteral("bullet"));
        QStringList runs;
        QString text;
        QString attrs;
        bool any = false;
        // A run is emitted only after some fragment was seen; attrs is kept, to compare against
        // the next fragment.
        auto flush = [&] {
            if (any)
                runs << u'"' + text + u'"' + (attrs.isEmpty() ? QString() : u'{' + attrs + u'}');
            text.clear();
        };
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString a = attributes(fragment.charFormat());
            // A change of attributes closes the pending run; equal attributes extend it.
            if (any && a != attrs)
                flush();
            attrs = a;
            any = true;
            QString t = fragment.text();
            t.replace(u'\t', QLatin1String("\\t")).replace(QChar::LineSeparator, QLatin1String("\\n"));
            text += t;
        }
        flush();
        // An empty block still shows "", so the paragraph count is kept.
        if (runs.isEmpty())
            runs << QStringLiteral("\"\"");
        paragraphs << (props.isEmpty() ? QString() : props.join(u' ') + QStringLiteral(": ")) + runs.join(u' ');
    }
    return paragraphs.join(QLatin1String(" / "));
}

}  // namespace corvix::test
