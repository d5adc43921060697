// What the layout view asks of the core beside evaluation: the cut files and the PDF of the sheet
// it shows, and a nesting run on demand with other options, watched and stoppable.
#pragma once

#include <string>

#include "fabrication/fabrication_types.h"
#include "session/view_evaluator.h"
#include "support/json.h"

namespace varkel {

// A sheet as the page holds it (the layout of a manufacturing result, each item's part given by
// {id, label}); DocumentError when it has the wrong shape.
SheetRecord sheetRecordFromJson(const Json& value);

// {text, mediaType} of the sheet in `args.sheet` written as `args.format` ("svg" with part labels,
// or "dxf").
Json sheetFileJson(const Json& args);

// {base64} of the one-page PDF of `args.sheet` for the model named `args.modelName`, in
// `args.language` ("en" or Spanish).
Json sheetPdfJson(const Json& args);

// Nesting options as the optimise dialog sends them: mode "quick", "maximum" or "remnant",
// allowRotate, gap held to 0..30 mm. DocumentError for anything else.
NestingOptions nestingOptionsFromJson(const Json& value);

// The layout of the result's parts (those the kerf leaves whole) on the document's sheets under
// these options, as the page reads layouts: {sheets, unplaced, usage}. The control hears the
// progress of long searches and may stop them; the best layout found so far is returned then.
Json nestResultJson(const Document& doc, const ViewResult& result, const NestingOptions& options,
                    const NestingControl* control = nullptr);

}  // namespace varkel
