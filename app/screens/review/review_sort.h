// The orders of the review: photos inside a group or a flat tab, and groups by
// the chosen sort mode. Each is a strict weak order; a missing key sorts last
// in both directions, and every sort is stable.
#pragma once

#include <vector>

#include "services/settings/app_settings.h"
#include "wire/group_dto.h"
#include "wire/photo_dto.h"

namespace zandel {

// Suggested keepers first, then by capture time (earlier first, none last).
bool reviewPhotoLess(const PhotoDto& a, const PhotoDto& b);
void sortForReview(std::vector<PhotoDto>& photos);

// Date ascending; every other mode descending.
bool defaultAscending(ReviewSortMode mode);
// The exact tab has no similarity: it sorts by date instead.
ReviewSortMode exactSortMode(ReviewSortMode mode);

// Stable sort of groups by the mode's key (computed over every photo of a
// group, removed ones included).
void sortGroups(std::vector<GroupDto>& groups, ReviewSortMode mode, bool ascending);

}  // namespace zandel
