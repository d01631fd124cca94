/*
 * Checks the arguments, runs libjpeg over the pixel rows into a memory buffer and returns a copy
 * of the bytes. Encode makes the library calls and turns a library error into false; EncodeJpeg
 * holds the buffer across that call.
 */
#include "engine/JpegEncoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

extern "C" {
#include <jpeglib.h>
}

namespace {

// libjpeg reports errors through error_exit, whose default ends the process: jump back instead.
struct JumpingErrors {
    // Must stay the first member: libjpeg keeps a pointer to it, which ErrorExit casts back to the
    // whole struct.
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void ErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<JumpingErrors*>(info->err)->jump, 1); }

void NoMessages(j_common_ptr) {}

// Holds no object with a destructor between setjmp and the end, as longjmp requires.
bool Encode(const std::uint8_t* pixels, int width, int height, int stride, int components, int quality,
            unsigned char** out, unsigned long* size)
{
    jpeg_compress_struct info;
    JumpingErrors errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = ErrorExit;
    errors.base.output_message = NoMessages;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    // The caller passes a null buffer and size 0, so libjpeg allocates the memory with malloc,
    // which is why std::free is used on it.
    jpeg_mem_dest(&info, out, size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    // Set before jpeg_set_defaults, which picks the file's colour space from it.
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    info.optimize_coding = TRUE;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // Multiplied as size_t because int could overflow: row 50000 at stride 60000 starts at
        // byte 3000000000.
        JSAMPROW row = const_cast<JSAMPROW>(pixels + std::size_t(info.next_scanline) * std::size_t(stride));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

QByteArray EncodeJpeg(const std::uint8_t* pixels, int width, int height, int stride, int components, int quality)
{
    // 65500 is libjpeg's own limit per side. An RGB row 10 pixels wide needs a stride of at least
    // 30.
    if (!pixels || width <= 0 || height <= 0 || width > 65500 || height > 65500 ||
        (components != 1 && components != 3) || stride < width * components || quality < 1 || quality > 100)
        return {};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool ok = Encode(pixels, width, height, stride, components, quality, &buffer, &size);
    QByteArray result;
    if (ok && buffer && size > 0)
        result = QByteArray(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return result;
}
