#pragma once
// The page designer over the library: settings per kind, marks stamped and removed on the pages
// of its document, previews on scratch copies of a page.

#include "engine/PageDesignSettings.h"
#include "engine/PdfPageDesigner.h"
#include "engine/mupdf/design/MuDesignFonts.h"
#include "engine/mupdf/design/MuDesignSources.h"
#include "engine/mupdf/design/MuDesignStorage.h"

#include <array>
#include <map>
#include <string>

class MuDocument;
struct DesignSpace;
class MuPage;

class MuPageDesigner final : public IPdfEnginePageDesigner {
public:
    explicit MuPageDesigner(MuDocument& doc);
    ~MuPageDesigner() override;

    void Begin(int editing) override { m_editing = editing; }
    IPdfEngineDocument* GetDocument() const override;
    void SetSource(int kind, int type, const QString& text, const QString& path, const QByteArray& password,
                   int pageIndex) override;
    int GetSourceType(int kind) const override;
    QString GetFileName(int kind) const override;
    QString GetSourceText(int kind) const override { return ValidKind(kind) ? m_kinds[kind].sourceText : QString(); }
    int GetPageIndex(int kind) const override;
    QByteArray GetSourcePassword(int kind) const override;
    void SetColor(int kind, int color) override;
    int GetColor(int kind) const override;
    void SetAppearance(int kind, float scale, float rotation, float opacity) override;
    void GetAppearance(int kind, float* scale, float* rotation, float* opacity) const override;
    void SetPosition(int kind, int front, int unit, int hAlign, float hValue, int vAlign, float vValue) override;
    void GetPosition(int kind, int* front, int* unit, int* hAlign, float* hValue, int* vAlign,
                     float* vValue) const override;
    void SetVisibility(int kind, int onScreen, int onPrint) override;
    void GetVisibility(int kind, int* onScreen, int* onPrint) const override;
    void SetFixedPrint(int kind, int fixed) override;
    int GetFixedPrint(int kind) const override { return ValidKind(kind) ? m_kinds[kind].fixedPrint : 0; }
    void SetPageRange(int kind, int start, int end, int odd, int even) override;
    void GetPageRange(int kind, int* start, int* end, int* odd, int* even) const override;
    void SetMargins(int kind, float left, float right, float top, float bottom) override;
    void GetMargins(int kind, float* left, float* right, float* top, float* bottom) const override;
    void SetFont(int kind, const QString& face, float size, int charset, int flags) override;
    int GetFont(int kind, float* size, int* charset, int* flags) const override;
    QString GetFontName(int kind) const override;
    void SetHeaderTexts(int kind, const QString& left, const QString& center, const QString& right) override;
    void SetFooterTexts(int kind, const QString& left, const QString& center, const QString& right) override;
    QString GetHeaderLeft(int kind) const override { return Text(kind, 0); }
    QString GetHeaderCenter(int kind) const override { return Text(kind, 1); }
    QString GetHeaderRight(int kind) const override { return Text(kind, 2); }
    QString GetFooterLeft(int kind) const override { return Text(kind, 3); }
    QString GetFooterCenter(int kind) const override { return Text(kind, 4); }
    QString GetFooterRight(int kind) const override { return Text(kind, 5); }
    void SetBatesNumber(int digits, qint64 start, const QString& prefix, const QString& suffix) override;
    int GetBatesDigits() const override { return m_common.batesDigits; }
    qint64 GetBatesStart() const override { return m_common.batesStart; }
    QString GetBatesPrefix() const override { return m_common.batesPrefix; }
    QString GetBatesSuffix() const override { return m_common.batesSuffix; }
    void SetDate(int year, int month, int day) override;
    void SetDateFormat(int format) override;
    void SetPageNumberFormat(int startPage, int format) override;
    int PageHasBackground(int page, int load) override { return PageHas(page, kDesignBackground, load); }
    int PageHasWatermark(int page, int load) override { return PageHas(page, kDesignWatermark, load); }
    int PageHasHeaderFooter(int page, int load) override { return PageHas(page, kDesignHeaderFooter, load); }
    int PageHasBates(int page, int load) override { return PageHas(page, kDesignBates, load); }
    int FindMarkedPage(int kind, int loadSettings) override;
    int CanStamp(int kind) const override;
    int HasContent(int kind) const override;
    int CheckSource(int kind, QString* reason) override;
    int GetSourcePageCount(int kind, int* locked) override;
    int ApplyToPage(IPdfEnginePage* page, int pageIndex, int kind) override;
    int RemoveFromPage(IPdfEnginePage* page, int kind) override;
    QImage RenderPreview(int pageIndex, int kind, int stamp, int width, int height) override;
    std::unique_ptr<IPdfPreviewCopy> CopyForPreview(int pageIndex, int kind, int stamp) override;
    PdfRectF GetVisiblePageSize(int pageIndex) const override;

    // Drops library objects before the library context goes.
    void Shutdown();
    // Takes over another designer's settings of one kind and the settings every kind shares.
    void CopyDesignOf(const MuPageDesigner& other, int kind);

private:
    static bool ValidKind(int kind) { return kind >= 0 && kind < kDesignKindCount; }
    PageDesignSettings* Edit(int kind);
    QString Text(int kind, int slot) const { return ValidKind(kind) ? m_kinds[kind].texts[slot] : QString(); }
    int PageHas(int page, int kind, int load);
    // The settings stored in a mark, unless the kind was already set in this run.
    void LoadSettingsOf(fz_context* ctx, pdf_obj* mark, int kind);
    // The page when it belongs to this designer's document, with its page object; else null.
    MuPage* OwnPage(IPdfEnginePage* page, pdf_obj** pageObj) const;
    // Builds and registers the kind's mark on a page object of `pdf` (the document or a scratch copy).
    void Stamp(fz_context* ctx, pdf_document* pdf, pdf_obj* pageObj, int pageIndex, int pageCount, int kind);
    pdf_obj* SettingsObject(fz_context* ctx, pdf_document* pdf, int kind);
    // The content of one kind's form, drawn into buf in design space, its resources into res.
    // The six position texts of the header and footer or of the Bates number.
    void DrawHeaderFooter(fz_context* ctx, pdf_document* pdf, pdf_obj* res, fz_buffer* buf, const DesignSpace& d,
                          int kind, int pageIndex, int pageCount);
    void DrawWatermark(fz_context* ctx, pdf_document* pdf, pdf_obj* res, fz_buffer* buf, const DesignSpace& d);
    void DrawBackground(fz_context* ctx, pdf_document* pdf, pdf_obj* res, fz_buffer* buf, const DesignSpace& d);
    bool BackgroundUsesSource() const;

    MuDocument& m_doc;
    int m_editing = 0;
    std::array<PageDesignSettings, kDesignKindCount> m_kinds;
    PageDesignCommon m_common;
    mu::design::DesignFonts m_fonts;
    mu::design::SharedStreams m_streams;
    mu::design::DesignSources m_sources;
    std::map<std::string, mu::design::MadeObject> m_sharedForms; // forms that pages share

    unsigned m_serial = 1; // grows with every change of a setting
    struct SettingsCache {
        pdf_document* doc = nullptr;
        unsigned serial = 0;
        pdf_obj* ref = nullptr;
    };
    std::array<SettingsCache, kDesignKindCount> m_settingsObjects;
};
