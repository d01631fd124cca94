#pragma once
// One annotation: its dictionary, and the library's annotation object for it when the library
// keeps one (every type but links and pop-ups). Geometry is written to the dictionary in PDF
// user space directly; appearances are rebuilt by the library.

#include "engine/PdfAnnot.h"
#include "engine/mupdf/MuPdf.h"
#include <QImage>
#include <vector>

class MuDocMutex;

class MuAnnotList;

class MuAnnot final : public IPdfEngineAnnot {
public:
    MuAnnot(MuAnnotList* list, fz_context* ctx, pdf_obj* obj);
    ~MuAnnot() override;

    int GetType() const override { return m_code; }
    int GetSubtype() const override;
    int GetId() const override { return m_id; }
    int GetRect(PdfRectF* rect) const override;
    int SetRect(const PdfRectF& rect) override;
    int HitTest(float x, float y) const override;
    int Move(float dx, float dy) override;
    int SetPoints(const PdfPointF* points, int count, int reserved) override;
    int GetVertexCount() const override;
    int GetVertices(PdfPointF* points, int count) const override;
    int GetMarkupEnds(PdfPointF* first, PdfPointF* last) const override;
    int HitsInkRect(const PdfRectF& rect) const override;
    int EraseInkRect(const PdfRectF& rect) override;
    int ScaleToRect(const PdfRectF& rect) override;
    int GetStrokeCounts(int* counts, int max) const override;
    int SetInkStrokes(const PdfPointF* points, const int* counts, int strokes) override;
    IPdfEngineAnnot* GetPopup() const override;
    int SetPopup(IPdfEngineAnnot* popup) override;
    IPdfEngineAnnot* GetReplyTarget() const override;
    int GetFlags() const override;
    int SetFlags(int flags) override;
    QString GetName() const override;
    int SetName(const QString& name) override;
    QByteArray GetDate(int which) const override;
    int SetDate(const QByteArray& pdfDate, int which) override;
    QString GetIndexedText(int index) const override;
    QString GetAuthor() const override;
    int SetAuthor(const QString& author) override;
    QString GetSubject() const override;
    int SetSubject(const QString& subject) override;
    QString GetContents() const override;
    int SetContents(const QString& contents, int reserved) override;
    QString GetRichContents() const override;
    int SetRichContents(const QString& xhtml) override;
    int GetColor(std::uint32_t* colorref) const override;
    int SetColor(std::uint32_t colorref) override;
    int GetInteriorColor(std::uint32_t* colorref) const override;
    int SetInteriorColor(std::uint32_t colorref) override;
    float GetOpacity() const override;
    int SetOpacity(float opacity) override;
    float GetBorderWidth() const override;
    int SetBorderWidth(float width) override;
    int GetBorderStyle() const override;
    int SetBorderStyle(int style) override;
    int SetHighlightMode(int mode) override;
    int GetHighlightMode() const override;
    int GetLineEndings(int* start, int* end) const override;
    int SetLineEndings(int start, int end) override;
    int SetIconName(const QByteArray& name) override;
    int SetUriAction(const QByteArray& utf8Uri) override;
    QByteArray GetUri() const override;
    int SetLaunchAction(const QString& path) override;
    QString GetLaunchFile() const override;
    int SetDestination(const PdfDestination& dest) override;
    int GetDestination(PdfDestination* dest) const override;
    IPdfEngineXmlElement* ToXml() const override;
    int UpdateAppearance() override;
    IPdfEngineAnnotState* SaveState() const override;
    int RestoreState(const IPdfEngineAnnotState* state) override;
    int DrawToDevice(IPdfEnginePage* page, IPdfEngineWindowsDevice* device, const IPdfEngineMatrix* matrix,
                     int reserved, const PdfRenderOptions& options) override;
    int DrawToBitmap(IPdfEnginePage* page, IPdfEngineBitmap* bitmap, const IPdfEngineMatrix* matrix,
                     int reserved) override;
    int AddToRender(IPdfEnginePage* page, IPdfEngineRenderContext* context, const IPdfEngineMatrix* matrix) override;

    struct LinkBorder {
        PdfRectF rect;
        float width = 0;
        float rgb[3] = {0, 0, 0};
        float alpha = 1;
        int style = kPdfBorderSolid;
    };

    pdf_obj* Object() const { return m_obj; }
    MuAnnotList* List() const { return m_list; }
    // The lock of the document the annotation belongs to; null before a list adopts it.
    MuDocMutex* ChangeMutex() const;
    void Adopt(MuAnnotList* list) { m_list = list; }
    // The library's annotation object for this dictionary on its page, or null (document lock
    // held).
    pdf_annot* Live(fz_context* ctx) const;
    // Draws into `image`, whose pixel (0, 0) is device point `origin`; `pageToDevice` maps page
    // points to device pixels.
    bool Render(QImage& image, QPoint origin, fz_matrix pageToDevice) const;
    // Device bounds of the drawing under `pageToDevice` (empty when nothing would be drawn).
    QRect DeviceBounds(fz_matrix pageToDevice) const;

private:
    // False for an annotation its flags keep off the screen (hidden, no-view): it is neither drawn
    // nor found under the pointer.
    bool Shown() const;
    // The drawing over device rectangle `bounds` on a transparent ground; null when it fails.
    QImage RenderLayer(const QRect& bounds, fz_matrix pageToDevice) const;
    template <class F> bool Edit(F&& f, bool dirty = true);
    template <class F> bool Read(F&& f) const;
    using Strokes = std::vector<std::vector<PdfPointF>>;
    Strokes ReadInk() const;
    bool WriteInk(const Strokes& strokes);
    // What a link's visible frame needs; false when it shows none.
    bool LinkBorderOf(LinkBorder* border) const;

    MuAnnotList* m_list; // null until a list adopts an annotation made from XML
    pdf_obj* m_obj;
    int m_id;
    int m_code;
};
