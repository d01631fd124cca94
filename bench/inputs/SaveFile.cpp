// A full save through the engine, as a whole process: bench_SaveFile <in.pdf> <out.pdf>
// (garbage collected and compressed, as the program's full save writes it).
#include "engine/PdfEngine.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s in.pdf out.pdf\n", argv[0]);
        return 2;
    }
    PDF_LoadSDK();
    IPdfEngineDocument* doc = PDSDK_NewDocument();
    bool ok = doc->Load(QString::fromLocal8Bit(argv[1]), 0) == kPdfLoadOk;
    IPdfEngineCreator* creator = PDSDK_NewCreator();
    ok = ok && creator->Begin(doc, 12) && creator->SaveAs(QString::fromLocal8Bit(argv[2]), nullptr, nullptr);
    creator->Release();
    PDSDK_ReleaseDocument(doc);
    PDF_UnLoadSDK();
    if (!ok)
        std::fprintf(stderr, "the save failed\n");
    return ok ? 0 : 1;
}
