#pragma once
// Annotations on the clipboard ("VorelPDFXML"): an XML root "Annots" whose children are the
// engine's "Annot" elements, each followed by its pop-up's element when it has one, with the
// "PageIndex", "PageWidth" and "PageHeight" of the page it was copied from. Any program may write
// the format, so reading checks everything before anything is pasted.

#include "engine/EngineHandles.h"
#include "engine/EngineXml.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

extern const QString kAnnotClipboardMimeType;
constexpr qsizetype kMaxAnnotClipboardBytes = 8 * 1024 * 1024;
constexpr int kMaxAnnotClipboardChildren = 10000;

// One annotation to paste: its element and its pop-up's (or null), and the height of the page it
// came from (0 when unknown).
struct AnnotClipEntry {
    IPdfEngineXmlElement* annot = nullptr;
    IPdfEngineXmlElement* popup = nullptr;
    float pageHeight = 0;
};

struct AnnotClipContent {
    XmlRoot root;
    std::vector<AnnotClipEntry> entries;
};

// Puts the serialised root on the clipboard (followed by one zero byte); false when it could not.
bool WriteAnnotClipboard(IPdfEngineXmlElement* root);
// What the clipboard holds in the format; false when nothing usable (then nothing may change).
bool ReadAnnotClipboard(AnnotClipContent* out);
// The check of ReadAnnotClipboard on bytes.
bool ParseAnnotClipboard(const QByteArray& bytes, AnnotClipContent* out);

// Appends a copy of `element` (attributes only: the engine's annotation elements have no
// children) to `parent`; the copy, or null.
IPdfEngineXmlElement* AppendElementCopy(IPdfEngineXmlElement* parent, IPdfEngineXmlElement* element);
