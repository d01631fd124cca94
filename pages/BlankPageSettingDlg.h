#pragma once
// The settings of a new blank document: title, page size, orientation and number of pages.

#include "platform/Dialog.h"

#include <vector>

struct PageSizeEntry {
    QString name;
    int width = 0; // hundredths of a point
    int height = 0;
};

// The sizes of the language text (name, width, height per three lines); entry 0 is the custom size.
std::vector<PageSizeEntry> ParsePageSizeTable(const QString& text);

class CBlankPageSettingDlg : public CDialogEx {
    Q_OBJECT
public:
    static constexpr int kMaxPages = 1000;
    static constexpr double kMinInches = 1.0, kMaxInches = 200.0;

    explicit CBlankPageSettingDlg(CWnd* parent = nullptr);

    float m_fWidth = 612;   // out, points
    float m_fHeight = 792;  // out, points
    int m_nPageCount = 1;   // out
    QString m_strTitle;     // out, without ".pdf"
    int m_nOrientation = 0; // 0 portrait, 1 landscape

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    CWnd* CreateControl(const DialogControlTemplate& item) override;

private:
    void OnSizeChosen();
    void ShowCustomSize(bool show);

    std::vector<PageSizeEntry> m_sizes;
};

// Asks for the settings and opens the new blank document in a window (the new-blank commands).
void CreateBlankDocumentFromDialog(CWnd* owner);
