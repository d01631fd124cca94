#pragma once
// The fonts installed on the machine and the mapping of fonts named in PDF files to them (or to
// one of the 14 standard PDF fonts). Filled once on first use; user-interface thread only.

#include "app/fonts/InstalledFaces.h"
#include "platform/LogFont.h"

#include <memory>
#include <vector>

// The names an engine font reports; each may be empty.
struct PdfFontNames {
    QString name;
    QString familyName;
    QString faceName;
    bool subset = false;
};

// What a PDF font maps to: a standard font number (0..13) or an index into the font list.
struct PdfFontMatch {
    enum Kind { kNone, kStandard, kInstalled };
    Kind kind = kNone;
    int number = -1;

    bool operator==(const PdfFontMatch&) const = default;
};

// Receiver of ApplyFont: the engine text objects of the page designer and the content editor.
class IFontApplyTarget {
public:
    virtual ~IFontApplyTarget() = default;
    virtual int SetFontFromDescription(const LOGFONTW& font, int reserved, int embed) = 0;
    virtual int SetStandardFont(const QString& name, int embed) = 0;
};

class CBrxEdtFontManager {
public:
    struct FontRecord {
        int key = 0; // 14 and above: installed
        LOGFONTW logFont;
        QString postScriptName;
    };

    explicit CBrxEdtFontManager(int ansiCodePage = SystemAnsiCodePage());
    virtual ~CBrxEdtFontManager();
    CBrxEdtFontManager(const CBrxEdtFontManager&) = delete;
    CBrxEdtFontManager& operator=(const CBrxEdtFontManager&) = delete;

    virtual int FindFont(const QString& faceName) const;
    virtual int FindFontByKey(int charset) const;
    virtual PdfFontMatch MapPdfFont(const PdfFontNames& font, int charset, int ignored, bool italic, bool bold,
                                    bool cjkFallback, bool useSubstitutes) const;
    virtual QString LookupRealName(const QString& name) const;
    virtual int ApplyFont(IFontApplyTarget* target, int index) const;
    virtual int GetFontCount() const;
    virtual const LOGFONTW* GetFontInfo(int index) const;
    // A face for the character set (or the code page) that is installed here: the classic
    // face when present, else an open stand-in, else the first face of that character set.
    virtual QString GetDefaultFontForCharset(int charset) const;
    virtual QString GetDefaultFontForCodePage() const;

    // Reads the installed faces (once, by the services registry on first use).
    void EnumInstalledFonts();
    // Builds the list from given faces: the code page's character set first, then the others,
    // each in face-name order; at-sign faces and repeated names skipped.
    void AddFaces(const std::vector<InstalledFace>& faces);

    const FontRecord* GetRecord(int index) const;
    int GetCodePage() const { return m_codePage; }

private:
    QString InstalledFaceFor(const QString& face, int charset) const;
    int MatchInstalled(const QString& face, int charset) const;
    int FindFamilyOfPostScriptName(const QString& name) const;

    int m_codePage;
    std::vector<std::unique_ptr<FontRecord>> m_fonts;
};
