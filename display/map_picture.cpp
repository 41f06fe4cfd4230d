#include "display/map_picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include "platform/bmp_layout.h"

// libjpeg's header needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

MapFileKind MapKindOfPath(const std::string& path) {
  if (path.size() < 3) return MapFileKind::Unknown;
  std::string ext = path.substr(path.size() - 3);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "bmp") return MapFileKind::Bitmap;
  if (ext == "jpg" || ext == "peg") return MapFileKind::Jpeg;
  return MapFileKind::Unknown;
}

namespace {

bool SizeAccepted(int64_t w, int64_t h) {
  return w > 0 && h > 0 && w <= kMaxMapSide && h <= kMaxMapSide && w * h <= kMaxMapPixels;
}

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back into
// RunJpegDecode. Warnings mostly mean image data is missing or corrupt (a stream that ends early, a
// resync, a marker inside the data) and fail the decode; a few concern only the headers.
struct JpegErrors {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  bool harmful;
};

// Bytes skipped before a marker, an unknown JFIF version, an unknown Adobe transform: other decoders
// show such a picture whole, and so do we once every scanline has decoded.
bool HarmlessJpegWarning(int code) {
  return code == JWRN_EXTRANEOUS_DATA || code == JWRN_JFIF_MAJOR || code == JWRN_ADOBE_XFORM;
}

void JpegErrorExit(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<JpegErrors*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, e->message);
  std::longjmp(e->jump, 1);
}

void JpegEmitMessage(j_common_ptr cinfo, int level) {
  auto* e = reinterpret_cast<JpegErrors*>(cinfo->err);
  if (level < 0 && !e->harmful && !HarmlessJpegWarning(cinfo->err->msg_code)) {
    e->harmful = true;
    (*cinfo->err->format_message)(cinfo, e->message);
  }
}

// One channel of a CMYK pixel to RGB. An Adobe file stores the inks inverted (0 = full ink).
inline uint32_t InkToChannel(uint32_t ink, uint32_t black, bool adobe) {
  return adobe ? (ink * black + 127) / 255 : ((255 - ink) * (255 - black) + 127) / 255;
}

void CmykRowToRgb(const uint8_t* cmyk, QRgb* row, size_t width, bool adobe) {
  for (size_t x = 0; x < width; ++x, cmyk += 4) {
    const uint32_t k = cmyk[3];
    row[x] = qRgb(static_cast<int>(InkToChannel(cmyk[0], k, adobe)), static_cast<int>(InkToChannel(cmyk[1], k, adobe)),
                  static_cast<int>(InkToChannel(cmyk[2], k, adobe)));
  }
}

// The only function with setjmp. Nothing here owns a resource: the caller holds the picture and the
// row buffer and destroys the decompressor whatever the result.
bool RunJpegDecode(jpeg_decompress_struct* cinfo, JpegErrors* errors, const uint8_t* data, size_t size,
                   QImage* picture, std::vector<uint8_t>* inks) {
  if (setjmp(errors->jump) != 0) return false;
  jpeg_create_decompress(cinfo);
  jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(cinfo, TRUE);
  if (!SizeAccepted(cinfo->image_width, cinfo->image_height)) {
    std::snprintf(errors->message, sizeof errors->message, "picture too large");
    return false;
  }
  // Print-ready pictures hold inks: they come out as CMYK (YCCK converted by the library) and are
  // turned into RGB here, as no RGB output is offered for them.
  const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
  cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;  // BGRX: the memory order of RGB32 on little-endian
  jpeg_start_decompress(cinfo);
  *picture = QImage(static_cast<int>(cinfo->output_width), static_cast<int>(cinfo->output_height),
                    QImage::Format_RGB32);
  if (picture->isNull()) {
    std::snprintf(errors->message, sizeof errors->message, "out of memory");
    return false;
  }
  if (cmyk) inks->resize(size_t{cinfo->output_width} * 4);
  while (cinfo->output_scanline < cinfo->output_height) {
    const int y = static_cast<int>(cinfo->output_scanline);
    JSAMPROW row = cmyk ? inks->data() : picture->scanLine(y);
    if (jpeg_read_scanlines(cinfo, &row, 1) != 1) break;
    if (cmyk)
      CmykRowToRgb(inks->data(), reinterpret_cast<QRgb*>(picture->scanLine(y)), cinfo->output_width,
                   cinfo->saw_Adobe_marker);
  }
  if (cinfo->output_scanline < cinfo->output_height) {
    std::snprintf(errors->message, sizeof errors->message, "picture data incomplete");
    return false;
  }
  jpeg_finish_decompress(cinfo);
  return !errors->harmful;
}

}  // namespace

bool DecodeJpegMap(const uint8_t* data, size_t size, QImage& out, std::string& error) {
  if (data == nullptr || size == 0) {
    error = "empty file";
    return false;
  }
  jpeg_decompress_struct cinfo{};
  JpegErrors errors{};
  cinfo.err = jpeg_std_error(&errors.mgr);
  errors.mgr.error_exit = JpegErrorExit;
  errors.mgr.emit_message = JpegEmitMessage;
  QImage picture;
  std::vector<uint8_t> inks;
  const bool ok = RunJpegDecode(&cinfo, &errors, data, size, &picture, &inks);
  jpeg_destroy_decompress(&cinfo);
  if (!ok) {
    error = errors.message[0] ? errors.message : "invalid JPEG data";
    return false;
  }
  out = picture;
  return true;
}

bool DecodeBitmapMap(const uint8_t* data, size_t size, QImage& out, std::string& error) {
  // The image reader knows neither the 52- nor the 56-byte header that some programs write, and shows
  // colour masks wider than eight bits black.
  std::string plain;
  if (BmpForImageReader(data, size, plain)) {
    data = reinterpret_cast<const uint8_t*>(plain.data());
    size = plain.size();
  }
  if (data == nullptr || !BmpRowsComplete(data, size)) {
    error = "incomplete bitmap";
    return false;
  }
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "BMP");
  const QSize s = reader.size();
  // A bitmap stored top row first states a negative height; the picture is as tall as its absolute value.
  const int64_t w = s.width(), h = s.height() < 0 ? -int64_t{s.height()} : s.height();
  if (w <= 0 || h <= 0) {
    error = "invalid bitmap";
    return false;
  }
  if (!SizeAccepted(w, h)) {
    error = "picture too large";
    return false;
  }
  QImage picture;
  if (!reader.read(&picture)) {
    error = reader.errorString().toStdString();
    return false;
  }
  out = picture.convertToFormat(QImage::Format_RGB32);
  return true;
}
