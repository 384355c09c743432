/*
 * Checks how many files are converted at once for a given plan, processor count and optional
 * number of jobs. The plans are made from bare names, with no file created, and each width
 * returned is compared with a table.
 */
#include "BatchWidth.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace plumo;

namespace {

std::vector<PlannedItem> planOf(const QStringList& names) {
    std::vector<PlannedItem> plan;
    for (const QString& name : names)
        plan.push_back({u"/in/"_s + name, u"/out/"_s + name + u".x"_s, false});
    return plan;
}

}  // namespace

TEST(BatchWidth, OnePerProcessorForPhotosTwoWithMediaOrWhatIsAsked) {
    const QStringList photos{u"a.jpg"_s, u"b.heic"_s, u"c.png"_s};
    // A job count that is given wins over the other rules: 9 with a clip in the plan gives 9, and
    // 64 on 4 processors gives 64. Without one, 0 processors still gives 1.
    const struct {
        QStringList names;
        int processors;
        std::optional<int> jobs;
        int width;
    } cases[] = {
        {photos, 15, std::nullopt, 15},
        {photos, 1, std::nullopt, 1},
        {photos, 0, std::nullopt, 1},
        {photos + QStringList{u"clip.mov"_s}, 15, std::nullopt, 2},
        {photos + QStringList{u"song.flac"_s}, 15, std::nullopt, 2},
        {QStringList{u"clip.mkv"_s}, 1, std::nullopt, 1},
        {photos + QStringList{u"clip.mov"_s}, 15, 9, 9},
        {photos, 4, 64, 64},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cli::batchWidth(planOf(c.names), c.processors, c.jobs), c.width)
            << c.names.join(u' ').toStdString() << " on " << c.processors;
    }
    // A video that is skipped converts nothing: the photos get every processor.
    std::vector<PlannedItem> plan = planOf(photos + QStringList{u"clip.mov"_s});
    plan.back().output.reset();
    EXPECT_EQ(cli::batchWidth(plan, 15, std::nullopt), 15);
}
