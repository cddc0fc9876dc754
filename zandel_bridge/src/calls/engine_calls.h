// Handlers of the engine calls other than the trash: scan, regroup, decisions
// and RAW previews. Each takes its call's argument record and returns its
// result; the dispatcher reads and writes them.
#pragma once

#include "dispatch/dispatcher.h"
#include "wire/calls/count_kept_photos_call.h"
#include "wire/calls/extract_raw_preview_bytes_call.h"
#include "wire/calls/recluster_photos_call.h"
#include "wire/calls/reset_kept_photos_call.h"
#include "wire/calls/scan_library_call.h"
#include "wire/calls/set_decision_call.h"

namespace zandel::engine {

std::int64_t countKeptPhotos(const NoArguments& arguments, CallContext& context);
std::vector<std::uint8_t> extractRawPreviewBytes(const ExtractRawPreviewBytesCall::Arguments& arguments,
                                                 CallContext& context);
RegroupResultDto reclusterPhotos(const ReclusterPhotosCall::Arguments& arguments, CallContext& context);
std::int64_t resetKeptPhotos(const NoArguments& arguments, CallContext& context);
// Posts the scan's events to the stream port of its arguments.
void scanLibrary(const ScanLibraryCall::Arguments& arguments, CallContext& context);
void setDecision(const SetDecisionCall::Arguments& arguments, CallContext& context);

}  // namespace zandel::engine
