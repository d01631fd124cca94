#include "annot/AnnotClipboard.h"

#include "engine/EngineXml.h"
#include "engine/PdfAnnot.h"
#include "platform/ClipboardData.h"

#include <cmath>

const QString kAnnotClipboardMimeType = QStringLiteral("application/x-vorelpdfxml");

namespace {

// Pages are at most 200 inches a side, times the largest user unit anyone writes.
constexpr float kMaxPageHeight = 14400.0f * 75.0f;

// The element's type code, 0 when the attribute is missing or not a whole number.
int TypeOf(IPdfEngineXmlElement* e)
{
    bool ok = false;
    const int type = e->GetAttribute(QStringLiteral("Type")).trimmed().toInt(&ok);
    return ok ? type : 0;
}

bool IsAnnotElement(IPdfEngineXmlElement* e)
{
    return e && e->GetName() == QLatin1String("Annot") && e->HasAttribute(QStringLiteral("Dict"));
}

// "PageHeight": false when present but unusable; 0 when absent.
bool PageHeightOf(IPdfEngineXmlElement* e, float* height)
{
    *height = 0;
    if (!e->HasAttribute(QStringLiteral("PageHeight")))
        return true;
    bool ok = false;
    const float h = e->GetAttribute(QStringLiteral("PageHeight")).trimmed().toFloat(&ok);
    if (!ok || !std::isfinite(h) || h <= 0 || h > kMaxPageHeight)
        return false;
    *height = h;
    return true;
}

} // namespace

IPdfEngineXmlElement* AppendElementCopy(IPdfEngineXmlElement* parent, IPdfEngineXmlElement* element)
{
    if (!parent || !element)
        return nullptr;
    IPdfEngineXmlElement* copy = parent->AddChild(element->GetPrefix(), element->GetName());
    if (!copy)
        return nullptr;
    for (int i = 0; i < element->GetAttributeCount(); ++i) {
        const QString name = element->GetAttributeName(i);
        copy->SetAttribute(name, element->GetAttribute(name));
    }
    return copy;
}

bool WriteAnnotClipboard(IPdfEngineXmlElement* root)
{
    if (!root)
        return false;
    const int size = root->Serialize(nullptr, -1);
    if (size <= 0)
        return false;
    QByteArray bytes(size + 1, '\0');
    if (root->Serialize(bytes.data(), size) <= 0)
        return false;
    return SetClipboardBytes(kAnnotClipboardMimeType, bytes);
}

bool ParseAnnotClipboard(const QByteArray& bytes, AnnotClipContent* out)
{
    out->entries.clear();
    out->root.reset();
    if (bytes.isEmpty() || bytes.size() > kMaxAnnotClipboardBytes)
        return false;
    XmlRoot root(PDSDK_ParseXmlFromBuf(bytes.constData(), size_t(bytes.size())));
    if (!root || root->GetName() != QLatin1String("Annots") || !root->GetPrefix().isEmpty())
        return false;
    const int count = root->GetChildCount();
    if (count > kMaxAnnotClipboardChildren)
        return false;
    std::vector<AnnotClipEntry> entries;
    for (int i = 0; i < count; ++i) {
        IPdfEngineXmlElement* e = root->GetChild(i);
        const int type = IsAnnotElement(e) ? TypeOf(e) : 0;
        // A pop-up on its own, or an element of no usable type, is passed over.
        if (type <= kPdfAnnotNone || type == kPdfAnnotPopup || type > kPdfAnnotTextBox)
            continue;
        AnnotClipEntry entry;
        entry.annot = e;
        const bool heightOk = PageHeightOf(e, &entry.pageHeight);
        // Only an element of type 16 right after an annotation is its pop-up.
        if (i + 1 < count) {
            IPdfEngineXmlElement* next = root->GetChild(i + 1);
            if (IsAnnotElement(next) && TypeOf(next) == kPdfAnnotPopup) {
                entry.popup = next;
                ++i;
            }
        }
        if (heightOk)
            entries.push_back(entry);
    }
    if (entries.empty())
        return false;
    out->root = std::move(root);
    out->entries = std::move(entries);
    return true;
}

bool ReadAnnotClipboard(AnnotClipContent* out)
{
    QByteArray bytes;
    if (!GetClipboardBytes(kAnnotClipboardMimeType, kMaxAnnotClipboardBytes, &bytes))
        return false;
    // The writer ends the text with a zero byte.
    while (!bytes.isEmpty() && bytes.back() == '\0')
        bytes.chop(1);
    return ParseAnnotClipboard(bytes, out);
}
