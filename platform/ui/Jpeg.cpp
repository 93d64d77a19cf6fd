/*
 * Converts between packed RGB rows and JPEG bytes through libjpeg, and builds the TJPEGImage
 * graphic on top. Fatal libjpeg errors longjmp back into the calling function, which frees libjpeg
 * state and raises an exception with libjpeg's message. TJPEGImage keeps only the compressed bytes
 * as its content and decodes them lazily into a cached TBitmap. Assign and LoadFromStream replace
 * the bytes and drop or refill that cache.
 */
#include "platform/ui/Jpeg.h"

#include "platform/base/Exception.h"

#include <QImage>

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace orv::platform::ui {

namespace {

// libjpeg reports fatal errors through a callback that must not return:
// jump back to the caller, which turns it into our exception.
struct ErrorManager
{
    // pub must stay the first member, since ErrorExit casts libjpeg's jpeg_error_mgr pointer back
    // to the whole ErrorManager.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg's message is formatted into our buffer before the jump, because its state is destroyed
// on the other side.
void ErrorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Installed only for decompression, so warnings about damaged but readable data are dropped
// instead of printed.
void SilentWarning(j_common_ptr, int) {}

} // namespace

std::string JpegCompress(const unsigned char* rgb, int width, int height, int quality, bool grayscale)
{
    jpeg_compress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    // setjmp returns nonzero only when ErrorExit jumps back. The memory destination may already
    // have allocated out, so it is freed here too.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(out);
        throw base::Exception(std::string("JPEG error: ") + err.message);
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    // Input is always 3 bytes a pixel. Grayscale changes only the colour space that is written.
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // jpeg_set_defaults resets the colour space, so the grayscale choice must follow it.
    if (grayscale)
        jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // Rows are read straight from the caller's buffer: with width 100, row 2 starts 2 * 100 *
        // 3 = 600 bytes in.
        JSAMPROW row = const_cast<JSAMPROW>(rgb + static_cast<size_t>(cinfo.next_scanline) * width * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // libjpeg's buffer is copied into the string and then freed, so the result owns its bytes.
    std::string result(reinterpret_cast<char*>(out), outSize);
    std::free(out);
    return result;
}

std::string JpegDecompress(const std::string& data, int& width, int& height)
{
    // Empty data raises before libjpeg is set up.
    if (data.empty())
        throw base::Exception("JPEG error: empty image data");
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    err.pub.emit_message = SilentWarning;
    // Declared before setjmp and only grown after it, so it is valid on the jump.
    std::string pixels;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        throw base::Exception(std::string("JPEG error: ") + err.message);
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    jpeg_read_header(&cinfo, TRUE);
    // Forcing RGB output makes every source, grayscale included, come out as 3 bytes a pixel.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    width = static_cast<int>(cinfo.output_width);
    height = static_cast<int>(cinfo.output_height);
    // The buffer is sized only after the header is read, when the output size is known.
    pixels.resize(static_cast<size_t>(width) * height * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(pixels.data()) + static_cast<size_t>(cinfo.output_scanline) * width * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return pixels;
}

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

// Decode runs once: a non-null m_bitmap marks it as done, even when there was no data and the
// bitmap stays empty. m_bitmap is mutable, so const accessors can fill it.
void TJPEGImage::Decode() const
{
    if (m_bitmap)
        return;
    m_bitmap = std::make_unique<TBitmap>();
    if (m_data.empty())
        return;
    int w = 0, h = 0;
    std::string rgb = JpegDecompress(m_data, w, h);
    // The QImage only wraps rgb with a stride of w * 3 bytes; SetPixels takes the copy before rgb
    // goes out of scope.
    QImage img(reinterpret_cast<const uchar*>(rgb.data()), w, h, w * 3, QImage::Format_RGB888);
    m_bitmap->SetPixels(img); // copies
}

int TJPEGImage::Width() const
{
    Decode();
    return m_bitmap->Width();
}

int TJPEGImage::Height() const
{
    Decode();
    return m_bitmap->Height();
}

void TJPEGImage::SetCompressionQuality(int quality)
{
    // Out-of-range values are clamped: 150 becomes 100 and 0 becomes 1.
    m_quality = std::clamp(quality, 1, 100);
}

void TJPEGImage::SetGrayscale(bool grayscale)
{
    m_grayscale = grayscale;
}

void TJPEGImage::Assign(const TBitmap& bitmap)
{
    const QImage* img = bitmap.Pixels();
    // A bitmap with no pixels empties the image.
    if (!img) {
        m_data.clear();
        m_bitmap.reset();
        return;
    }
    // Rows are repacked because QImage pads each scan line to 4 bytes: a 5-pixel row holds 15
    // bytes of pixels but takes 16 bytes in the image, while JpegCompress expects rows back to
    // back.
    QImage rgb = img->convertToFormat(QImage::Format_RGB888);
    std::string packed;
    packed.reserve(static_cast<size_t>(rgb.width()) * rgb.height() * 3);
    for (int y = 0; y < rgb.height(); ++y)
        packed.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), static_cast<size_t>(rgb.width()) * 3);
    m_data = JpegCompress(reinterpret_cast<const unsigned char*>(packed.data()), rgb.width(), rgb.height(), m_quality,
                          m_grayscale);
    // The cached bitmap is dropped, so the next access decodes the new JPEG bytes and shows any
    // compression loss.
    m_bitmap.reset();
}

void TJPEGImage::LoadFromStream(base::TStream& stream)
{
    std::string data = stream.ReadAll();
    int w = 0, h = 0;
    std::string rgb = JpegDecompress(data, w, h); // validates before anything changes
    // The cache is filled from the same decode, so a later Decode does not decode again.
    m_data = std::move(data);
    m_bitmap = std::make_unique<TBitmap>();
    QImage img(reinterpret_cast<const uchar*>(rgb.data()), w, h, w * 3, QImage::Format_RGB888);
    m_bitmap->SetPixels(img);
}

void TJPEGImage::SaveToStream(base::TStream& stream) const
{
    // The stored bytes are written unchanged; quality and grayscale apply only when a bitmap is
    // compressed.
    stream.WriteString(m_data);
}

const QImage* TJPEGImage::Pixels() const
{
    Decode();
    return m_bitmap->Pixels();
}

const TBitmap& TJPEGImage::Bitmap() const
{
    Decode();
    return *m_bitmap;
}

} // namespace orv::platform::ui
