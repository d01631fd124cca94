#pragma once
// The quick print: the whole document on a printer at once, with the printer's own settings and
// no dialog, on the calling thread.

#include "print/PrintJob.h"

class CPrinterManager;

class CQuickPrintJob : public CPrintJob {
public:
    // 1 printed; 0 when no printer or sheet could be had, or the run failed (GetErrorText).
    int Run();
    CPrinterManager* m_pPrinters = nullptr; // not owned
};
