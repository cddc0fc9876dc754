// The four grouping limits of the scan options, and what they mean here.
#pragma once

namespace zandel::engine {

// Two measures compare photos:
// - hash distance d (0..1): share of differing bits of the two perceptual
//   hashes; 0 is the same picture, ~0.5 unrelated pictures;
// - visual similarity s (0..1): correlation of the grey miniatures weighted by
//   how alike the colour layouts are; 1 is the same picture.
//
// Two photos anywhere in the library (found through the hash index) are copies
// of one picture (re-encoded, resized, slightly cropped or brightened) when
// d <= tight (rounded up to whole steps of the hash: distances are even bit
// counts) and s >= nearDuplicate. Two photos shot next to each other (near
// in capture order within a folder) show the same scene when d <= loose and
// s >= moderate; a group only ever holds photos that pass that second test
// pairwise, so unrelated photos never chain into one group.
//
// A higher similar-sensitivity raises tight and loose and lowers moderate and
// nearDuplicate: every test lets more pairs through.
struct VisualLimits {
  double tight = 0.15;          // largest hash distance of copies of one picture
  double loose = 0.38;          // largest hash distance of shots of one scene
  double moderate = 0.82;       // smallest similarity of shots of one scene
  double nearDuplicate = 0.90;  // smallest similarity of copies of one picture
};

}  // namespace zandel::engine
