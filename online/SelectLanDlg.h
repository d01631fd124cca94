#pragma once
// "Select Language": the languages the OCR service recognises, as a list with check boxes. OK
// hands back the checked languages' keys in list order, each followed by ","; the choice is
// remembered and checked again next time.
#include "resources/ResourceIds.h"
#include "ui/controls/SkinnedDialogFrame.h"

#include <QString>

class QListWidget;

struct OcrLanguage {
    const char* key; // what the service expects
    UINT textId;     // the name shown
};
// The 29 languages in list order.
extern const OcrLanguage OcrLanguageTable[29];

// What the OCR request sends for a choice: the choice, or "English" when nothing was checked.
QString OcrLanguagesOrDefault(const QString& chosen);
// The keys last checked in the language dialog, as it stores them; empty when none.
QString RememberedOcrLanguages();

class CSelectLanDlg : public CSkinnedDialogFrame {
    Q_OBJECT
public:
    // Where the last choice is kept.
    static constexpr const char* kSettingSection = "CmnSettings\\OCR";
    static constexpr const char* kSettingName = "Languages";

    explicit CSelectLanDlg(CWnd* parent = nullptr);

    QString m_strLanguages; // the result after IDOK

    QListWidget* GetList() const { return m_list; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    QListWidget* m_list = nullptr; // child window
};
