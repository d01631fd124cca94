#include "edit/EditRefusals.h"

#include "app/Language.h"
#include "resources/ResourceIds.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

struct Refusal {
    const char* engineText; // "%1": a number the engine puts in
    UINT textId;
};

constexpr Refusal kRefusals[] = {
    {"The text is used as a clipping path.", IDS_REFUSE_CLIPPING},
    {"The text object also holds tags, replacement text, graphics or state changes that editing would lose.",
     IDS_REFUSE_FOREIGN},
    {"The text uses a Type 3 font.", IDS_REFUSE_TYPE3},
    {"Vertical text cannot be edited.", IDS_REFUSE_VERTICAL},
    {"The text is invisible (for example recognised text over a scanned image).", IDS_REFUSE_INVISIBLE},
    {"The text changes its transformation inside a text object.", IDS_REFUSE_MOVED},
    {"The text has an unusual size, scaling or spacing.", IDS_REFUSE_UNUSUAL_SIZE},
    {"The text is painted with a pattern.", IDS_REFUSE_PATTERN},
    {"The font has no usable encoding or ToUnicode map for its characters.", IDS_REFUSE_NO_UNICODE},
    {"Right-to-left text cannot be edited.", IDS_REFUSE_RIGHT_TO_LEFT},
    {"Text with combining marks cannot be edited.", IDS_REFUSE_COMBINING},
    {"Skewed text cannot be edited.", IDS_REFUSE_SKEWED},
    {"Mirrored text cannot be edited.", IDS_REFUSE_MIRRORED},
    {"The text is in a hidden layer.", IDS_REFUSE_HIDDEN_LAYER},
    {"The page content has %1 damaged operators.", IDS_REFUSE_DAMAGED_OPERATORS},
    {"The page content has %1 operators with a wrong number of operands.", IDS_REFUSE_BAD_OPERANDS},
    {"A token of the page content is split between two streams.", IDS_REFUSE_SPLIT_TOKEN},
    {"The paragraph is no longer on the page.", IDS_REFUSE_GONE},
};

} // namespace

QString TranslateEditRefusal(const QString& engineReason)
{
    for (const Refusal& r : kRefusals) {
        QStringList parts = QString::fromUtf8(r.engineText).split(QStringLiteral("%1"));
        for (QString& part : parts)
            part = QRegularExpression::escape(part);
        const QString pattern = parts.join(QStringLiteral("([0-9]+)"));
        const QRegularExpressionMatch m =
            QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(engineReason);
        if (m.hasMatch())
            return m.lastCapturedIndex() >= 1 ? LoadLangString(r.textId).arg(m.captured(1)) : LoadLangString(r.textId);
    }
    return engineReason;
}

QStringList KnownEditRefusals()
{
    QStringList texts;
    for (const Refusal& r : kRefusals)
        texts << QString::fromUtf8(r.engineText);
    return texts;
}

QString EditRefusalMessage(const QString& engineReason)
{
    return LoadLangString(IDS_REFUSE_EDIT).arg(TranslateEditRefusal(engineReason));
}
