// libharu set up to throw, to write no clock or random data, and to hand the file back as bytes.
#include "fabrication/pdf_document.h"

#include "fabrication/latin_text.h"
#include "support/js_number.h"

namespace varkel {

namespace {

std::string hexCode(unsigned long value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string digits;
  do {
    digits.insert(digits.begin(), kDigits[value % 16]);
    value /= 16;
  } while (value != 0);
  while (digits.size() < 4) digits.insert(digits.begin(), '0');
  return "0x" + digits;
}

// libharu is C, but a C++ exception unwinds through it safely on both targets; throwing stops
// the drawing at the faulty step instead of leaving a half-written document behind.
void HPDF_STDCALL throwPdfError(HPDF_STATUS error, HPDF_STATUS detail, void*) {
  throw PdfError("no pude escribir el PDF (error " + hexCode(error) + " de libharu, detalle " +
                 jsNumber(static_cast<double>(detail)) + ")");
}

// Calls that report failure only through their result still must not pass silently.
void check(HPDF_STATUS status) {
  if (status != HPDF_OK) throwPdfError(status, 0, nullptr);
}

template <typename T>
T checked(T value) {
  if (value == nullptr) throwPdfError(HPDF_FAILD_TO_ALLOC_MEM, 0, nullptr);
  return value;
}

}  // namespace

PdfDocument::PdfDocument() {
  doc_ = checked(HPDF_New(throwPdfError, nullptr));
  try {
    // Info strings are written as UTF-16 through this encoder, so accents in titles survive.
    check(HPDF_SetCurrentEncoder(doc_, "WinAnsiEncoding"));
    // The default names the library and its version; a fixed text keeps the output reproducible.
    setInfo(HPDF_INFO_PRODUCER, "VoduvaRarari");
  } catch (...) {
    HPDF_SetErrorHandler(doc_, nullptr);
    HPDF_Free(doc_);
    throw;
  }
}

PdfDocument::~PdfDocument() {
  // Freeing must not throw from a destructor, even after a failed step left an error set.
  HPDF_SetErrorHandler(doc_, nullptr);
  HPDF_Free(doc_);
}

HPDF_Page PdfDocument::addPage(double widthMm, double heightMm) {
  HPDF_Page page = checked(HPDF_AddPage(doc_));
  check(HPDF_Page_SetWidth(page, static_cast<HPDF_REAL>(widthMm * kPointsPerMm)));
  check(HPDF_Page_SetHeight(page, static_cast<HPDF_REAL>(heightMm * kPointsPerMm)));
  return page;
}

HPDF_Font PdfDocument::standardFont(const char* name) {
  return checked(HPDF_GetFont(doc_, name, "WinAnsiEncoding"));
}

void PdfDocument::setInfo(HPDF_InfoType type, std::string_view utf8) {
  check(HPDF_SetInfoAttr(doc_, type, pdfText(utf8).c_str()));
}

std::string PdfDocument::bytes() {
  check(HPDF_SaveToStream(doc_));
  HPDF_UINT32 size = HPDF_GetStreamSize(doc_);
  std::string out(size, '\0');
  // Reading exactly the stream's size; asking for more would raise an end-of-stream error.
  if (size > 0) {
    check(HPDF_ReadFromStream(doc_, reinterpret_cast<HPDF_BYTE*>(out.data()), &size));
  }
  out.resize(size);
  return out;
}

std::string pdfText(std::string_view utf8) { return toWindows1252(utf8); }

}  // namespace varkel
