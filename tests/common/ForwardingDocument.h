/*
 * Passes each call, arguments and result unchanged, to one wrapped document and keeps no state
 * besides the pointer to it. Only calls made on the wrapper meet a subclass's overrides: what the
 * inner document calls on itself, and what is done through the pages, organiser, designer or
 * outline it returns, goes past them.
 */
#pragma once
// An engine document that hands every call to another one: a test overrides the calls it needs
// to change (a gate before a read, an organiser that refuses) and keeps the real document's
// behaviour for the rest. Header only: the test program links the engine itself.

#include "engine/PdfDocument.h"

namespace vtest {

// The wrapped document must outlive this object, whose end neither closes nor deletes it. When the
// interface gains a method, forward it here too: if it has a default body, that body would
// otherwise run without a word instead of the real document's.
class ForwardingDocument : public IPdfEngineDocument {
public:
    // `doc` is not owned.
    explicit ForwardingDocument(IPdfEngineDocument* doc) : doc_(doc) {}

    int Load(const QString& path, int flag) override { return doc_->Load(path, flag); }
    void SetPassword(const QByteArray& utf8) override { doc_->SetPassword(utf8); }
    int Authenticate(const char* bytes, int length, int wantOwner) override
    {
        return doc_->Authenticate(bytes, length, wantOwner);
    }
    int IsOwnerAccess() const override { return doc_->IsOwnerAccess(); }
    int IsEncrypted() const override { return doc_->IsEncrypted(); }
    int IsMetadataEncrypted() const override { return doc_->IsMetadataEncrypted(); }
    int GetSecurityInfo(int* algorithm, int* keyLengthBytes, int* encryptMetadata) const override
    {
        return doc_->GetSecurityInfo(algorithm, keyLengthBytes, encryptMetadata);
    }
    int GetPermissions() const override { return doc_->GetPermissions(); }
    // Closes the real document, also for whoever holds it directly.
    void Close(int flag) override { doc_->Close(flag); }
    int IsLoaded() const override { return doc_->IsLoaded(); }
    QString GetPath() const override { return doc_->GetPath(); }
    void SetStaysOpen() override { doc_->SetStaysOpen(); }
    // The source is handed on as it is. If it is a wrapper too, the calls made on it go through
    // that wrapper's overrides.
    int TakeSecurityOf(IPdfEngineDocument* source) override { return doc_->TakeSecurityOf(source); }
    int IsProtected() const override { return doc_->IsProtected(); }
    QByteArray GetProtectionPassword() const override { return doc_->GetProtectionPassword(); }
    PdfProtection GetProtection() const override { return doc_->GetProtection(); }
    int CreateNew(float width, float height, int count) override { return doc_->CreateNew(width, height, count); }
    int GetPageCount() const override { return doc_->GetPageCount(); }
    int GetPageSizes(int count, float* widths, float* heights) const override
    {
        return doc_->GetPageSizes(count, widths, heights);
    }
    // Goes straight to the inner method and not through GetPageSizes above, so a test that gates
    // or changes page sizes has to override both.
    int GetPageSizeRange(int first, int count, float* widths, float* heights) const override
    {
        return doc_->GetPageSizeRange(first, count, widths, heights);
    }
    // The page belongs to the inner document, so changing what a page does takes an override that
    // returns another page. FindPageByHandle is a second way to the same pages and needs the same
    // override.
    IPdfEnginePage* GetPage(int index) override { return doc_->GetPage(index); }
    IPdfEnginePage* FindPageByHandle(PdfPageHandle handle) override { return doc_->FindPageByHandle(handle); }
    IPdfEnginePageOrganizer* GetPageOrganizer() override { return doc_->GetPageOrganizer(); }
    IPdfEnginePageDesigner* GetPageDesigner() override { return doc_->GetPageDesigner(); }
    IPdfEngineOutline* GetOutline() override { return doc_->GetOutline(); }
    int SetModDate(const char* pdfDate) override { return doc_->SetModDate(pdfDate); }
    QString GetInfo(const char* key) const override { return doc_->GetInfo(key); }
    QString GetPdfVersion() const override { return doc_->GetPdfVersion(); }
    int SetInfo(const char* key, const QString& value) override { return doc_->SetInfo(key, value); }
    int IsDirty() const override { return doc_->IsDirty(); }
    int WasRepaired() const override { return doc_->WasRepaired(); }
    int GetUnreadablePageCount() const override { return doc_->GetUnreadablePageCount(); }
    void CheckPages() override { doc_->CheckPages(); }
    PdfPageTreeMend GetPageTreeMend() const override { return doc_->GetPageTreeMend(); }
    // The inner document keeps the notice and calls it directly; the wrapper does not see it fire.
    void SetPageTreeMendNotice(std::function<void()> notice) override
    {
        doc_->SetPageTreeMendNotice(std::move(notice));
    }
    void CallOffRecordings() override { doc_->CallOffRecordings(); }
    void ResumeRecordings() override { doc_->ResumeRecordings(); }
    // Acts on the real document, as Unhold does, so an override of one usually needs its
    // counterpart changed as well to keep the pair balanced.
    int HoldIfFree() override { return doc_->HoldIfFree(); }
    void Unhold() override { doc_->Unhold(); }

protected:
    // Lets an override do its own part and then make the real call. The pointer itself is private,
    // so a subclass cannot switch documents midway.
    IPdfEngineDocument* Inner() const { return doc_; }

private:
    IPdfEngineDocument* doc_;
};

} // namespace vtest
