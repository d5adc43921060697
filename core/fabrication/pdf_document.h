// A libharu document that throws on every error and writes the same bytes for the same drawing.
#pragma once

#include <hpdf.h>

#include <string>
#include <string_view>

#include "support/errors.h"

namespace varkel {

// A PDF could not be written; the message names libharu's error and detail codes.
VARKEL_ERROR_CLASS(PdfError)

inline constexpr double kPointsPerMm = 72 / 25.4;

// Owns one libharu document. Errors inside libharu surface as PdfError thrown from the call that
// met them, so no drawing step can fail unnoticed. Text properties take UTF-8.
class PdfDocument {
 public:
  PdfDocument();
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  HPDF_Doc handle() const { return doc_; }
  // A page of the given size in millimetres.
  HPDF_Page addPage(double widthMm, double heightMm);
  // One of the fourteen standard fonts ("Helvetica", "Helvetica-Bold", ...) in WinAnsi encoding.
  HPDF_Font standardFont(const char* name);
  // A document property such as HPDF_INFO_TITLE; characters outside Windows-1252 are folded.
  void setInfo(HPDF_InfoType type, std::string_view utf8);
  // The whole file, uncompressed so the native and WebAssembly builds write the same bytes.
  std::string bytes();

 private:
  HPDF_Doc doc_ = nullptr;
};

// Text for HPDF_Page_ShowText and friends with a standard font: Windows-1252 bytes, never NUL.
std::string pdfText(std::string_view utf8);

}  // namespace varkel
