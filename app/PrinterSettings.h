#pragma once
// The settings a print job hands to a printer, every field explicit. The application keeps the
// last ones used (memory only), so the next print starts on the same printer.

#include <QPageSize>
#include <QString>

enum class PrintDuplex : int { Simplex = 1, LongEdge = 2, ShortEdge = 3 };

struct PrinterSettings {
    QString name;
    int orientation = 1; // 1 portrait, 2 landscape
    QPageSize pageSize = QPageSize(QPageSize::A4);
    int copies = 1;
    bool collate = false;
    bool color = true;
    PrintDuplex duplex = PrintDuplex::Simplex;
    int paperSource = -1; // the printer's own choice
};
