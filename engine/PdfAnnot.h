#pragma once
// The annotations of one page. IPdfEnginePage::GetAnnotList makes a list (the caller releases it);
// the list owns its annotation objects, which stay valid until the list is released, also after
// they were removed from the page (so that ReinsertById can bring them back with the same id).
//
// Coordinates are page points (origin bottom left). Annotation colours are COLORREF values
// (0x00BBGGRR), as the annotation code and its stored defaults use them. Dates are PDF date text
// ("D:YYYYMMDDHHmmSS+HH'mm'"). Every operation takes the document's lock.
//
// Int results: a count, index, size or code where the method's comment says so; Is/Has/Can
// queries answer nonzero for yes; every other call returns 1 when done and 0 when refused or
// failed. Objects a New/Create/Clone/Get...List call returns are the caller's to give back with
// Release; objects a plain Get returns stay their owner's unless the comment says otherwise.

#include "engine/EngineTypes.h"
#include <QByteArray>
#include <QString>
#include <cstdint>

class IPdfEnginePage;
class IPdfEngineMatrix;
class IPdfEngineBitmap;
class IPdfEngineWindowsDevice;
class IPdfEngineXmlElement;
class IPdfEngineDocument;
class IPdfEngineRenderContext;

// Type codes of GetType and IPdfEngineAnnotList::Create.
enum PdfAnnotType : int {
    kPdfAnnotNone = 0,
    kPdfAnnotNote = 1,
    kPdfAnnotLink = 2,
    kPdfAnnotFreeText = 3,
    kPdfAnnotLine = 4,
    kPdfAnnotSquare = 5,
    kPdfAnnotCircle = 6,
    kPdfAnnotPolygon = 7,
    kPdfAnnotPolyline = 8,
    kPdfAnnotInk = 9,
    kPdfAnnotHighlight = 10,
    kPdfAnnotUnderline = 11,
    kPdfAnnotSquiggly = 12,
    kPdfAnnotStrikeOut = 13,
    kPdfAnnotCaret = 14,
    kPdfAnnotStamp = 15,
    kPdfAnnotPopup = 16,
    kPdfAnnotFileAttachment = 17,
    kPdfAnnotSound = 18,
    kPdfAnnotMovie = 19,
    kPdfAnnotWidget = 20,
    kPdfAnnotScreen = 21,
    kPdfAnnotTrapNet = 22,
    kPdfAnnotPrinterMark = 23,
    kPdfAnnotWatermark = 24,
    kPdfAnnot3D = 25,
    kPdfAnnotReplace = 26,
    kPdfAnnotHighlightArea = 27,
    kPdfAnnotTextBox = 28,
};

// The shapes drawn with a pen (a line, a box, an ellipse, a polygon or polyline, ink): their border
// width and colour are the user's to change.
inline bool IsShapeAnnotType(int type) { return type >= kPdfAnnotLine && type <= kPdfAnnotInk; }

// Annotation flags (the PDF /F bits).
enum PdfAnnotFlags : int {
    kPdfAnnotFlagInvisible = 1,
    kPdfAnnotFlagHidden = 2,
    kPdfAnnotFlagPrint = 4,
    kPdfAnnotFlagNoZoom = 8,
    kPdfAnnotFlagNoRotate = 16,
    kPdfAnnotFlagNoView = 32,
    kPdfAnnotFlagReadOnly = 64,
    kPdfAnnotFlagLocked = 128,
};

// Whether an annotation with these flags appears on screen: hidden and no-view ones are neither
// drawn nor found under the pointer.
inline bool IsAnnotShownOnScreen(int flags) { return (flags & (kPdfAnnotFlagHidden | kPdfAnnotFlagNoView)) == 0; }

// Border styles of SetBorderStyle (0 counts as solid).
enum PdfAnnotBorderStyle : int {
    kPdfBorderSolid = 1,
    kPdfBorderBeveled = 2,
    kPdfBorderInset = 3,
    kPdfBorderUnderline = 4,
    kPdfBorderDashed = 5,
};

// Line ending styles of lines and polylines (SetLineEndings), in the order of the PDF names
// None, Square, Circle, Diamond, OpenArrow, ClosedArrow, Butt, ROpenArrow, RClosedArrow, Slash.
enum PdfLineEnding : int {
    kPdfLineEndNone = 0,
    kPdfLineEndSquare,
    kPdfLineEndCircle,
    kPdfLineEndDiamond,
    kPdfLineEndOpenArrow,
    kPdfLineEndClosedArrow,
    kPdfLineEndButt,
    kPdfLineEndROpenArrow,
    kPdfLineEndRClosedArrow,
    kPdfLineEndSlash,
    kPdfLineEndCount
};

// Link highlight modes of SetHighlightMode.
enum PdfAnnotHighlightMode : int {
    kPdfHighlightNone = 0,
    kPdfHighlightInvert = 1,
    kPdfHighlightOutline = 2,
    kPdfHighlightPush = 3
};

// Which date SetDate / GetDate address.
enum PdfAnnotDate : int { kPdfAnnotCreationDate = 0, kPdfAnnotModDate = 1 };

// A place in a document: 0-based page, kind (1 = the point (left, top) at a zoom factor; 0 = the
// top of the page, for places that name no top). A zoom of 0 means "keep the current one".
struct PdfDestination {
    int page = 0;
    int kind = 1;
    float left = 0;
    float top = 0;
    float zoom = 0;
    float reserved = 0;
};

// An annotation's entries as they stood at one moment, kept outside its document (see
// IPdfEngineAnnot::SaveState); given back with Release.
class IPdfEngineAnnotState {
public:
    virtual void Release() = 0;

protected:
    virtual ~IPdfEngineAnnotState() = default;
};

class IPdfEngineAnnot {
public:
    // The type code (PdfAnnotType).
    virtual int GetType() const = 0;
    // Variant within the type: for a line, 1 when either end is an arrow head.
    virtual int GetSubtype() const = 0;
    // Positive, unique within the document and stable for the annotation's life (also across
    // removal and re-insertion).
    virtual int GetId() const = 0;

    // After UpdateAppearance, notes and file attachments take the size of their icon and stamps
    // the proportions of their picture, centred in the rectangle they were given.
    virtual int GetRect(PdfRectF* rect) const = 0;
    virtual int SetRect(const PdfRectF& rect) = 0;
    // Nonzero when the page point lies on the annotation: near the stroke of lines, polylines and
    // ink, inside the marked quads of text markups, inside the rectangle of everything else. An
    // annotation that is not drawn (hidden or no-view) is never hit.
    virtual int HitTest(float x, float y) const = 0;
    // Moves the annotation with all its geometry; the appearance moves along unchanged.
    virtual int Move(float dx, float dy) = 0;

    // Geometry points. SetPoints takes: 2 corners of the rectangle for box-like types; the two
    // ends of a line; the vertices of a polygon or polyline; one stroke of an ink annotation;
    // 4 points per quad (left-top, right-top, left-bottom, right-bottom) for text markups.
    // GetVertices gives the same form back (box-like types: left-bottom, right-top).
    virtual int SetPoints(const PdfPointF* points, int count, int reserved) = 0;
    virtual int GetVertexCount() const = 0;
    virtual int GetVertices(PdfPointF* points, int count) const = 0;
    // Start and end point of the marked text of a text markup (middle of the first quad's left
    // edge, middle of the last quad's right edge); 0 without quads.
    virtual int GetMarkupEnds(PdfPointF* first, PdfPointF* last) const = 0;

    // Ink only: nonzero when a stroke passes through the page rectangle (never for a hidden
    // one); cuts away the parts of
    // the strokes inside it (strokes left with fewer than two points go); fits all strokes into
    // a rectangle.
    virtual int HitsInkRect(const PdfRectF& rect) const = 0;
    virtual int EraseInkRect(const PdfRectF& rect) = 0;
    virtual int ScaleToRect(const PdfRectF& rect) = 0;
    // Ink only: the number of strokes, with the point count of each stroke in counts (at most max
    // filled; counts may be null). GetVertices gives the strokes' points one after another;
    // SetInkStrokes writes them back that way, one stroke per count (strokes of fewer than two
    // points are dropped).
    virtual int GetStrokeCounts(int* counts, int max) const = 0;
    virtual int SetInkStrokes(const PdfPointF* points, const int* counts, int strokes) = 0;

    // The pop-up, an object of the same list (not released by the caller), or null.
    virtual IPdfEngineAnnot* GetPopup() const = 0;
    // Links the pop-up both ways (/Popup here, /Parent there); null removes the link.
    virtual int SetPopup(IPdfEngineAnnot* popup) = 0;
    // The annotation this one replies to (/IRT), an object of the same list, or null.
    virtual IPdfEngineAnnot* GetReplyTarget() const = 0;

    // The flag bits (PdfAnnotFlags); SetFlags replaces them all, 1 when written.
    virtual int GetFlags() const = 0;
    virtual int SetFlags(int flags) = 0;
    // The annotation's unique name (/NM). On a note, a standard icon name ("Comment", "Key",
    // "Help" ...) chooses the icon instead.
    virtual QString GetName() const = 0;
    virtual int SetName(const QString& name) = 0;
    virtual QByteArray GetDate(int which) const = 0;
    virtual int SetDate(const QByteArray& pdfDate, int which) = 0;
    // Indexed texts: 0 the creation date, 1 the modification date (as text).
    virtual QString GetIndexedText(int index) const = 0;
    virtual QString GetAuthor() const = 0;
    virtual int SetAuthor(const QString& author) = 0;
    virtual QString GetSubject() const = 0;
    virtual int SetSubject(const QString& subject) = 0;
    virtual QString GetContents() const = 0;
    // SetContents drops the rich text, which would contradict the new plain text.
    virtual int SetContents(const QString& contents, int reserved = 0) = 0;
    // The rich text (/RC, XHTML), empty when there is none; SetRichContents writes it as given
    // (empty removes it).
    virtual QString GetRichContents() const = 0;
    virtual int SetRichContents(const QString& xhtml) = 0;

    // Colours: 0 when the annotation has none.
    virtual int GetColor(std::uint32_t* colorref) const = 0;
    virtual int SetColor(std::uint32_t colorref) = 0;
    virtual int GetInteriorColor(std::uint32_t* colorref) const = 0;
    virtual int SetInteriorColor(std::uint32_t colorref) = 0;
    virtual float GetOpacity() const = 0;
    virtual int SetOpacity(float opacity) = 0;
    virtual float GetBorderWidth() const = 0;
    virtual int SetBorderWidth(float width) = 0;
    virtual int GetBorderStyle() const = 0;
    virtual int SetBorderStyle(int style) = 0;
    virtual int SetHighlightMode(int mode) = 0;
    // The link's highlight mode (/H); kPdfHighlightInvert, the default, when it names none.
    virtual int GetHighlightMode() const = 0;
    // The ending styles (PdfLineEnding) of a line's or polyline's first and last point; 0 for
    // other types or a style out of range. Get answers None for each end the file leaves out.
    virtual int GetLineEndings(int* start, int* end) const = 0;
    // The icon a note shows (/Name, for example "Comment" or "Note"); 0 for other types.
    virtual int SetIconName(const QByteArray& name) = 0;
    virtual int SetLineEndings(int start, int end) = 0;

    // Actions. The web address is UTF-8. Setting one action replaces any other action or
    // destination. GetUri / GetLaunchFile are empty when the annotation has no such action.
    virtual int SetUriAction(const QByteArray& utf8Uri) = 0;
    virtual QByteArray GetUri() const = 0;
    virtual int SetLaunchAction(const QString& path) = 0;
    virtual QString GetLaunchFile() const = 0;
    virtual int SetDestination(const PdfDestination& dest) = 0;
    // Nonzero when the annotation leads to a place in its document.
    virtual int GetDestination(PdfDestination* dest) const = 0;

    // The annotation as an XML element "Annot" (type code, and its dictionary in PDF syntax
    // without page links, pop-up links or appearance); the caller releases it. Null on failure.
    virtual IPdfEngineXmlElement* ToXml() const = 0;

    // Rebuilds the appearance after property changes.
    virtual int UpdateAppearance() = 0;
    // The annotation's own entries as they stand, appearance streams included (everything but its
    // links to its page, pop-up, parent and the note it replies to, its actions, layer, structure
    // and attached file), copied out of the document so that the copy outlives saves and
    // re-binding; the caller releases it. Null on failure.
    virtual IPdfEngineAnnotState* SaveState() const = 0;
    // Puts a saved state back: every own entry as it was saved, own entries added since removed,
    // the links left as they are; the appearance comes back as saved, not rebuilt. 0 for a state
    // of an annotation of another type.
    virtual int RestoreState(const IPdfEngineAnnotState* state) = 0;
    // Draws the annotation with `matrix` (page points -> device pixels). Hidden annotations and
    // pop-ups draw nothing.
    virtual int DrawToDevice(IPdfEnginePage* page, IPdfEngineWindowsDevice* device, const IPdfEngineMatrix* matrix,
                             int reserved, const PdfRenderOptions& options) = 0;
    // The same into a bitmap; 1 when drawn, 0 when the annotation or the bitmap cannot be used.
    virtual int DrawToBitmap(IPdfEnginePage* page, IPdfEngineBitmap* bitmap, const IPdfEngineMatrix* matrix,
                             int reserved) = 0;
    // Adds the annotation to a render context as it is when the context renders; `matrix` maps page
    // points to the bitmap (null: the matrix given to Render). Flags are the caller's to check.
    virtual int AddToRender(IPdfEnginePage* page, IPdfEngineRenderContext* context, const IPdfEngineMatrix* matrix) = 0;

protected:
    virtual ~IPdfEngineAnnot() = default;
};

class IPdfEngineAnnotList {
public:
    virtual void Release() = 0;
    // The number of annotations on the page (GetAt indexes 0 .. count - 1).
    virtual int GetCount() = 0;
    // Annotation at a position of the page's /Annots order (links and pop-ups included).
    virtual IPdfEngineAnnot* GetAt(int index) = 0;
    // Appends a new annotation of a type code; null for a type that cannot be made (none,
    // widget, multimedia and the codes 22 to 28).
    virtual IPdfEngineAnnot* Create(int type) = 0;
    // Takes the annotation off the page; the object stays valid for ReinsertById.
    virtual int Remove(IPdfEngineAnnot* annot) = 0;
    virtual IPdfEngineAnnot* GetById(int id) = 0;
    virtual int RemoveById(int id) = 0;
    // Puts a removed annotation back at a position (clamped to the list).
    virtual int ReinsertById(int position, int id) = 0;
    virtual int IndexOf(const IPdfEngineAnnot* annot) = 0;
    // Puts an annotation made by PDSDK_NewAnnotFromXML (for this list's document) at the end of
    // the page and builds its appearance; the list owns it from then on. 0 for an annotation that
    // already belongs to a list or to another document.
    virtual int Add(IPdfEngineAnnot* annot) = 0;

protected:
    virtual ~IPdfEngineAnnotList() = default;
};

// An annotation made from an element written by IPdfEngineAnnot::ToXml, in `doc` but on no page
// yet: add it to a list of that document, or give it back with PDSDK_ReleaseAnnot. References to
// other objects in the element are dropped. Null when the element holds no usable annotation.
IPdfEngineAnnot* PDSDK_NewAnnotFromXML(IPdfEngineXmlElement* element, IPdfEngineDocument* doc);
// Frees an annotation from PDSDK_NewAnnotFromXML that was never added to a list.
void PDSDK_ReleaseAnnot(IPdfEngineAnnot* annot);
