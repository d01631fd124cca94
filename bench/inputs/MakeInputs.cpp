// Writes the benchmarks' inputs: bench_MakeInputs <text.pdf> <pages> [<images.pdf> <pages> <width> <height>]
#include "bench/inputs/BenchFiles.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // the JPEG writer is a Qt image plug-in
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
