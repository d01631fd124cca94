#pragma once
// The line between the search form and its results: while a search reads the document, how many
// pages it has read with a bar that fills; when it has ended, how many results it found.

#include "platform/Wnd.h"

#include <QLocale>
#include <QPointer>

class CBrxEdt_FindResultView;

struct FindSearchState {
    bool searched = false; // a search was made
    bool running = false;
    bool stopped = false; // the user ended it before its last page
    int pagesRead = 0, pagesToRead = 0, unreadable = 0, results = 0;
};

// The line's text for a state, numbers written as the locale writes them; empty before the
// first search.
QString FindStatusText(const FindSearchState& state, const QLocale& locale = QLocale());

FindSearchState FindSearchStateOf(const CBrxEdt_FindResultView& view);

class CFindResultStatus : public CWnd {
    Q_OBJECT
public:
    explicit CFindResultStatus(QWidget* parent, CBrxEdt_FindResultView* results);
    // The height the line needs at a width, its text wrapped.
    int PreferredHeight(int width) const;
    QString GetText() const { return m_text; }

signals:
    // The text now needs another height.
    void HeightChanged();

protected:
    void OnPaint() override;

private:
    void Refresh();
    QRect TextRect(int width, const QString& text) const;

    QPointer<CBrxEdt_FindResultView> m_results;
    FindSearchState m_state;
    QString m_text;
};
