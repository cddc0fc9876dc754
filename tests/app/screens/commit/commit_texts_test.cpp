/*
 * Checks the wording and the grouping the commit flow derives from its data, without any window.
 * One test turns lists of delete kinds into committed entries and compares the snackbar sentence
 * and the undo answer; the other builds a scan summary whose lists overlap and checks which
 * section label and usage tab win. Both run a table of cases against the same English texts.
 */
#include "screens/commit/commit_texts.h"

#include <gtest/gtest.h>

#include "l10n/app_localizations.h"
#include "screens/commit/commit_categories.h"

namespace zandel {
namespace {

// Looked up once, on the first call, and kept for the whole run, so the returned reference stays
// valid for the callers.
const AppLocalizations& english() {
  static const AppLocalizations table = AppLocalizations::lookup(LocaleTag::parse(QStringLiteral("en")));
  return table;
}

CommittedDeletes entriesOf(std::initializer_list<DeleteKind> kinds) {
  CommittedDeletes entries;
  std::int64_t id = 1;
  for (DeleteKind kind : kinds)
    entries << makeCommittedDelete(QStringLiteral("e%1").arg(id), PhotoDto{.id = id++}, kind);
  return entries;
}

TEST(CommitSnackbarText, OneSentencePerKindWithTheSystemTrashFirst) {
  struct Case {
    std::initializer_list<DeleteKind> kinds;
    const char* text;
    bool undoable;
  };
  // The kinds are given out of sentence order on purpose. In the first case Zandel's Trash comes
  // first in the list but second in the text; in the third the permanent delete comes first but is
  // named last. That third case also shows that one restorable photo among permanent ones is
  // enough for undo.
  const Case cases[] = {
      {{DeleteKind::zandelTrash, DeleteKind::systemTrash, DeleteKind::systemTrash},
       "2 photos moved to the desktop trash. 1 photo moved to Zandel\u2019s Trash.",
       true},
      {{DeleteKind::permanent, DeleteKind::permanent}, "2 photos permanently deleted.", false},
      {{DeleteKind::permanent, DeleteKind::zandelTrash},
       "1 photo moved to Zandel\u2019s Trash. 1 photo permanently deleted.",
       true},
      {{DeleteKind::appleLibrary}, "1 photo moved to Recently Deleted in Photos.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const CommittedDeletes entries = entriesOf(c.kinds);
    EXPECT_EQ(commitSnackbarText(english(), entries), QString::fromUtf8(c.text));
    EXPECT_EQ(commitCanBeUndone(entries), c.undoable);
  }
}

// Exact copies win over every other list; the first non-exact group decides
// between similar and bursts.
TEST(CommitCategories, SectionAndUsageTabFollowTheSummaryInItsOrder) {
  // The overlaps carry the test. Photo 1 is both an exact duplicate and a screenshot, and photo 3
  // is in the burst group 2 and the plain group 3, so group 2 decides for it. Photo 5 is known
  // just from the low-quality set passed below, and photo 6 is in no list.
  ScanSummaryDto summary;
  summary.groups = makeWireList<GroupDto>({
      GroupDto{.id = 1, .kind = "exact_duplicate", .photos = makeWireList<PhotoDto>({PhotoDto{.id = 1}})},
      GroupDto{.id = 2,
               .kind = "similar",
               .isBurst = true,
               .photos = makeWireList<PhotoDto>({PhotoDto{.id = 2}, PhotoDto{.id = 3}})},
      GroupDto{.id = 3, .kind = "similar", .photos = makeWireList<PhotoDto>({PhotoDto{.id = 3}})},
  });
  summary.screenshots = makeWireList<PhotoDto>({PhotoDto{.id = 1}, PhotoDto{.id = 4}});

  struct Case {
    std::int64_t id;
    const char* label;
    UsageTab withBurstTab;
    UsageTab withoutBurstTab;
  };
  const Case cases[] = {
      {1, "Exact duplicates / everything else", UsageTab::exact, UsageTab::exact},
      {2, "Similar group", UsageTab::bursts, UsageTab::similar},
      {3, "Similar group", UsageTab::bursts, UsageTab::similar},
      {4, "Screenshots", UsageTab::screenshots, UsageTab::screenshots},
      {5, "Low quality", UsageTab::quality, UsageTab::quality},
      {6, "Exact duplicates / everything else", UsageTab::other, UsageTab::other},
  };
  // The last argument says whether there is a burst tab; without one, photos 2 and 3 count as
  // similar.
  const CommitCategories bursts(summary, {5}, true);
  const CommitCategories noBursts(summary, {5}, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const PhotoDto photo{.id = c.id};
    EXPECT_EQ(bursts.categoryLabel(photo, english()), QString::fromUtf8(c.label));
    EXPECT_EQ(bursts.usageTabOf(photo), c.withBurstTab);
    EXPECT_EQ(noBursts.usageTabOf(photo), c.withoutBurstTab);
  }
}

}  // namespace
}  // namespace zandel
