// Writes the benchmarks' inputs:
//   bench_MakeInputs <text.pdf> <pages> [<images.pdf> <pages> <width> <height>]
//   bench_MakeInputs --font <file.ttf> <text.pdf> <pages>   (the text in one embedded, shared font)
#include "bench/inputs/BenchFiles.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // the JPEG writer is a Qt image plug-in
    if (argc == 5 && std::strcmp(argv[1], "--font") == 0) {
        if (bench::MakeTextPdf(QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]), QString::fromLocal8Bit(argv[2])))
            return 0;
        std::fprintf(stderr, "cannot write %s with %s\n", argv[3], argv[2]);
        return 1;
    }
    if (argc != 3 && argc != 7) {
        std::fprintf(stderr, "usage: %s text.pdf pages [images.pdf pages width height]\n", argv[0]);
        return 2;
    }
    if (!bench::MakeTextPdf(QString::fromLocal8Bit(argv[1]), std::atoi(argv[2]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    if (argc == 7 && !bench::MakeImagePdf(QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                                          std::atoi(argv[6]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
